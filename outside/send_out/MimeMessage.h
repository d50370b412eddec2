#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

/// A mailbox of a message header: a display name (may be empty) and an address.
struct TMailbox
{
    QString Name;
    QString Address;
};

/// An e-mail message in the Internet message format with MIME (RFC 5322,
/// RFC 2045 to 2047, RFC 2231), as a mail client reads it from a ".eml" file:
/// a multipart/mixed body whose parts are base64-encoded, header texts that
/// are not ASCII as UTF-8 encoded words, CR LF line ends.
class TMimeMessage
{
public:
    /// One part of the body.
    struct TPart
    {
        QByteArray MediaType; ///< "text/plain", "text/html", ...
        QByteArray Charset;   ///< declared for text parts; empty for none
        QByteArray Data;      ///< the content, as it is to arrive
        QString FileName;     ///< an attachment's file name; empty: an inline part
    };

    void SetFrom(const TMailbox &from) { m_from = from; }
    void AddTo(const TMailbox &to) { m_to.append(to); }
    void SetSubject(const QString &subject) { m_subject = subject; }
    void SetDate(const QDateTime &date) { m_date = date; }
    /// The identifier without the angle brackets ("x@host").
    void SetMessageId(const QByteArray &id) { m_messageId = id; }
    /// A header field of the sender's own ("X-Mailer"); value ASCII.
    void AddHeader(const QByteArray &name, const QByteArray &value) { m_extra.append({name, value}); }
    void AddPart(const TPart &part) { m_parts.append(part); }
    /// The boundary between parts; one is made from the message's content when empty.
    void SetBoundary(const QByteArray &boundary) { m_boundary = boundary; }

    /// The message as a file holds it.
    QByteArray ToBytes() const;

private:
    QByteArray Boundary() const;

    TMailbox m_from;
    QList<TMailbox> m_to;
    QString m_subject;
    QDateTime m_date;
    QByteArray m_messageId;
    QList<std::pair<QByteArray, QByteArray>> m_extra;
    QList<TPart> m_parts;
    QByteArray m_boundary;
};

/// Encodings of the message format.
namespace MimeMessage {

/// A header text: unchanged when it is printable ASCII, else UTF-8 encoded
/// words ("=?UTF-8?B?...?="), each at most 75 characters, separated by
/// folding white space. Line breaks never survive.
QByteArray EncodeHeaderText(const QString &text);

/// A mailbox as a header holds it: "name <address>" (the name quoted or
/// encoded as needed) or the bare address.
QByteArray FormatMailbox(const TMailbox &mailbox);

/// Base64 in lines of 76 characters, each ended by CR LF.
QByteArray Base64Lines(const QByteArray &data);

/// The date of a "Date:" header (RFC 5322, numeric zone).
QByteArray FormatDate(const QDateTime &date);

/// A recipient line ("name <address>" or "address"), or nullopt when it holds
/// no valid address or anything that could break a header (line breaks,
/// control characters, a second address).
std::optional<TMailbox> ParseMailbox(const QString &line);

} // namespace MimeMessage
