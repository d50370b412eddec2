/*
 * Writes a mail message as bytes and reads mailboxes from text. ToBytes puts out the headers, then
 * each part in base64 between boundary lines, with CRLF as the line end throughout. Names, subject
 * and file names pass through helpers that blank out control characters and encode what is not
 * printable ASCII, so that a text cannot break out of its header line. ParseMailbox goes the other
 * way and accepts one mailbox per line.
 */
#include "outside/send_out/MimeMessage.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QRegularExpression>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// The longest base64 line that MIME allows, not counting the CRLF.
constexpr qsizetype Base64LineLength = 76;
// "=?UTF-8?B?" + 60 base64 characters + "?=" is 72, within the 75 allowed.
constexpr qsizetype EncodedWordBytes = 45;

bool IsPrintableAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

bool HasControl(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Texts of one line: line breaks and other control characters become blanks.
QString OneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    return line;
}

// Packs the text into words of at most 45 UTF-8 bytes, joined by folded line breaks; readers drop
// the space between adjacent encoded words. Fifty letters of two bytes each give words of 22, 22
// and 6 letters, since a 23rd would make 46 bytes. An empty text gives an empty result.
QByteArray EncodedWords(const QString &text)
{
    QList<QByteArray> words;
    QByteArray chunk;
    const auto flush = [&] {
        if (!chunk.isEmpty())
            words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
        chunk.clear();
    };
    // Whole characters only: a word never splits a UTF-8 sequence.
    for (qsizetype i = 0; i < text.size();) {
        // Both halves of a surrogate pair are converted together; a half on its own has no UTF-8
        // form.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        if (chunk.size() + bytes.size() > EncodedWordBytes)
            flush();
        chunk += bytes;
        i += length;
    }
    flush();
    return words.join("\r\n ");
}

// Takes ASCII only, because each character is cut to one byte; both callers check that first.
QByteArray QuotedString(const QString &text)
{
    QByteArray quoted = "\"";
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            quoted += '\\';
        quoted += char(c.unicode());
    }
    return quoted + '"';
}

// A name as a header holds it: an atom phrase, a quoted string or encoded words.
QByteArray EncodeName(const QString &name)
{
    if (!IsPrintableAscii(name))
        return EncodedWords(name);
    // The class has no comma or full stop, so Ann Lee stays bare while "Lee, Ann" gets quotes.
    static const QRegularExpression atoms(u"^[A-Za-z0-9!#$%&'*+/=?^_`{|}~ -]+$"_s);
    return atoms.match(name).hasMatch() ? name.toLatin1() : QuotedString(name);
}

// A file name parameter: the RFC 2231 form for readers that know it, and an
// encoded word, which most mail clients read as well.
QByteArray FileNameParameters(const QByteArray &name, const QString &fileName)
{
    const QString clean = OneLine(fileName);
    if (IsPrintableAscii(clean))
        return "; " + name + '=' + QuotedString(clean);
    // The fold between encoded words is reduced to a blank, as the value stands inside quotes on
    // one line.
    return "; " + name + "*=UTF-8''" + clean.toUtf8().toPercentEncoding() + "; " + name + "=\""
           + EncodedWords(clean).replace("\r\n ", " ") + '"';
}

} // namespace

QByteArray TMimeMessage::Boundary() const
{
    if (!m_boundary.isEmpty())
        return m_boundary;
    // A boundary made from the content cannot occur in it: base64 and the
    // headers never hold "=_" followed by the hash's hexadecimal digits.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The same subject, message id and part data give the same boundary, so the output can be
    // repeated. A boundary that was set beforehand takes precedence.
    hash.addData(m_subject.toUtf8());
    hash.addData(m_messageId);
    for (const TPart &part : m_parts)
        hash.addData(part.Data);
    return "=_Part_" + hash.result().toHex().left(24);
}

QByteArray TMimeMessage::ToBytes() const
{
    const QByteArray boundary = Boundary();
    QByteArray out;
    out += "From: " + MimeMessage::FormatMailbox(m_from) + "\r\n";
    if (!m_to.isEmpty()) {
        QList<QByteArray> to;
        for (const TMailbox &mailbox : m_to)
            to.append(MimeMessage::FormatMailbox(mailbox));
        out += "To: " + to.join(",\r\n ") + "\r\n";
    }
    out += "Subject: " + MimeMessage::EncodeHeaderText(m_subject) + "\r\n";
    // Without a valid date the current time is used, so two calls may then differ.
    out += "Date: " + MimeMessage::FormatDate(m_date.isValid() ? m_date : QDateTime::currentDateTime()) + "\r\n";
    if (!m_messageId.isEmpty())
        out += "Message-ID: <" + m_messageId + ">\r\n";
    for (const auto &[name, value] : m_extra)
        out += name + ": " + value + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    out += "\r\nThis is a multi-part message in MIME format.\r\n";
    for (const TPart &part : m_parts) {
        // The line break before the dashes belongs to the boundary, not to the part's data.
        out += "\r\n--" + boundary + "\r\n";
        out += "Content-Type: " + part.MediaType;
        if (!part.Charset.isEmpty())
            out += "; charset=" + part.Charset;
        if (!part.FileName.isEmpty())
            out += FileNameParameters("name", part.FileName);
        // Text parts are base64 too, which keeps lines short and the boundary out of the content.
        out += "\r\nContent-Transfer-Encoding: base64\r\n";
        if (!part.FileName.isEmpty())
            out += "Content-Disposition: attachment" + FileNameParameters("filename", part.FileName) + "\r\n";
        out += "\r\n" + MimeMessage::Base64Lines(part.Data);
    }
    // The two dashes at the end mark the last boundary.
    out += "\r\n--" + boundary + "--\r\n";
    return out;
}

namespace MimeMessage {

QByteArray EncodeHeaderText(const QString &text)
{
    const QString line = OneLine(text);
    return IsPrintableAscii(line) ? line.toLatin1() : EncodedWords(line);
}

QByteArray FormatMailbox(const TMailbox &mailbox)
{
    const QString name = OneLine(mailbox.Name).trimmed();
    const QByteArray address = mailbox.Address.toLatin1();
    return name.isEmpty() ? address : EncodeName(name) + " <" + address + '>';
}

QByteArray Base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Room for the line breaks as well: 100 bytes encode to 136 characters, and 136 + 2 + 2 = 140
    // is just what two lines take. Empty data gives no line.
    out.reserve(encoded.size() + encoded.size() / Base64LineLength * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += Base64LineLength)
        out += encoded.mid(i, Base64LineLength) + "\r\n";
    return out;
}

QByteArray FormatDate(const QDateTime &date)
{
    // The C locale keeps day and month names English, as mail headers require.
    const QLocale c = QLocale::c();
    const int offset = date.offsetFromUtc();
    // The sign is written separately, so hours and minutes come from the absolute offset: -12600
    // seconds are 210 minutes, written as -0330.
    const int minutes = std::abs(offset) / 60;
    return c.toString(date, u"ddd, d MMM yyyy HH:mm:ss "_s).toLatin1() + (offset < 0 ? '-' : '+')
           + QByteArray::number(minutes / 60).rightJustified(2, '0')
           + QByteArray::number(minutes % 60).rightJustified(2, '0');
}

std::optional<TMailbox> ParseMailbox(const QString &line)
{
    // Checked before trimming, so a line break at the end is refused instead of being cut off.
    if (HasControl(line))
        return std::nullopt;
    static const QRegularExpression address(
        u"^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"_s);
    const QString text = line.trimmed();
    TMailbox mailbox;
    const qsizetype open = text.lastIndexOf(u'<');
    if (open >= 0) {
        if (!text.endsWith(u'>'))
            return std::nullopt;
        // Drops both brackets: in "A <b>", open is 2 and the size 5, which leaves one character.
        mailbox.Address = text.mid(open + 1, text.size() - open - 2).trimmed();
        mailbox.Name = text.left(open).trimmed();
        if (mailbox.Name.size() >= 2 && mailbox.Name.startsWith(u'"') && mailbox.Name.endsWith(u'"'))
            mailbox.Name = mailbox.Name.mid(1, mailbox.Name.size() - 2);
        // Only one outer pair of quotes is removed; a name with a further quote or bracket is
        // refused.
        if (mailbox.Name.contains(u'<') || mailbox.Name.contains(u'>') || mailbox.Name.contains(u'"'))
            return std::nullopt;
    } else {
        mailbox.Address = text;
    }
    // The pattern admits ASCII only, so FormatMailbox can write a parsed address as Latin-1
    // without loss. An empty address does not match.
    if (!address.match(mailbox.Address).hasMatch())
        return std::nullopt;
    return mailbox;
}

} // namespace MimeMessage
