// The send-out library "Sendora" (BIN module libSendora.so). E-mail is
// written as a message file into the installation's outbox folder "OUTBOX",
// for a mail transport to pick up; fax writes the pages as fax-resolution
// pictures with a job ticket into the installation's fax folder "FAX". The
// installation is the folder above the BIN folder the module was loaded from.

#include "outside/send_out/MimeMessage.h"
#include "report/contracts/SendOut.h"

#include "platform/os/Big5.h"
#include "platform/os/Files.h"
#include "platform/os/TextFile.h"
#include "platform/reports/QRExport.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <dlfcn.h>

#include <cctype>
#include <type_traits>

using namespace Qt::StringLiterals;

// Turns a report into files for other programs to pick up: either one message file with the HTML
// export attached, or monochrome page pictures plus a text ticket. GetSendOutComp creates the
// component, whose QueryInterface yields the interface, and a job then enters at SendOut. There
// hook1 gets the recipients first, Mail or Fax filters them and writes the files, and hook2 gets
// the resulting text. An empty text means that no recipient was usable and that Mail or Fax
// stopped before making a folder or file. Other results, failures included, come back as log text.
extern "C" Q_DECL_EXPORT TSendOutComp *GetSendOutComp();
// C linkage leaves the signature out of the symbol name, so a mismatch with SendOut::TEntry would
// go unnoticed when the symbol is looked up at run time. This check turns it into a build error.
static_assert(std::is_same_v<decltype(&GetSendOutComp), SendOut::TEntry>);

namespace {

constexpr int FaxDpi = 200;

// The installation: the folder above the module's own folder (BIN).
QString InstallationFolder()
{
    // dladdr names the shared object that holds GetSendOutComp, so the result depends neither on
    // the working directory nor on the host program's place. A module at
    // /srv/app/BIN/libSendora.so gives "/srv/app/".
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&GetSendOutComp), &info) == 0 || !info.dli_fname)
        return {};
    QDir bin = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir();
    bin.cdUp();
    return bin.absolutePath() + u'/';
}

// A folder of the installation, created when missing; empty when it cannot be.
QString JobFolder(const QString &name)
{
    const QString installation = InstallationFolder();
    if (installation.isEmpty())
        return {};
    const QString folder = installation + name + u'/';
    return QDir().mkpath(folder) ? folder : QString();
}

// A stem for the files of one job that no file in the folder starts with yet.
QString JobStem(const QString &folder, const QString &extension)
{
    // The stamp goes down to the millisecond. When stamp + extension is already taken, the loop
    // tries "-2", "-3" and so on until a name is free. Only the given extension is looked at, so
    // callers pass that of the file that stands for the whole job.
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss-zzz"_s);
    QString stem = stamp;
    for (int n = 2; QFileInfo::exists(folder + stem + extension); ++n)
        stem = stamp + u'-' + QString::number(n);
    return stem;
}

// QSaveFile collects the data in a temporary file and puts it under the final name on commit.
// Leaving early on a failed open or short write drops the temporary file, so a half-written
// message never shows up in the outbox.
bool WriteFile(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return false;
    return Files::commit(file);
}

// The charset an HTML file declares in its head; Big5, the system's, when none.
QByteArray HtmlCharset(const QByteArray &html)
{
    // Only the first 2048 bytes are searched, in lower case so that "CHARSET=" matches too.
    // Lowering keeps the length, so positions found in head also hold in html, from which the name
    // is cut in its own spelling.
    const QByteArray head = html.left(2048).toLower();
    const qsizetype at = head.indexOf("charset=");
    if (at < 0)
        return "Big5";
    // Skips the 8 characters of "charset=" and an opening quote. For charset="utf-8" the scan then
    // stops at the closing quote and yields utf-8; for charset=big5> it stops at the bracket.
    qsizetype start = at + 8;
    while (start < head.size() && (head.at(start) == '"' || head.at(start) == '\''))
        ++start;
    qsizetype end = start;
    // The cast to uchar matters: std::isalnum is undefined for the negative values that bytes
    // above 0x7F have where char is signed.
    while (end < head.size() && (std::isalnum(uchar(head.at(end))) || head.at(end) == '-' || head.at(end) == '_'))
        ++end;
    const QByteArray charset = html.mid(start, end - start);
    return charset.isEmpty() ? QByteArray("Big5") : charset;
}

// A text of one line: line breaks and other control characters become blanks.
QString OneLine(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    return text;
}

// A fax number: digits with "+", "-", blanks and parentheses, at least three digits.
bool IsFaxNumber(const QString &line)
{
    int digits = 0;
    for (const QChar c : line) {
        // isDigit also accepts digits of other scripts, such as full-width ones. The limit of 0x80
        // sends those to the branch below, which refuses the line. "(02) 12-34" passes with six
        // digits, "+1-2" fails with two.
        if (c.isDigit() && c.unicode() < 0x80)
            ++digits;
        else if (c != u'+' && c != u'-' && c != u' ' && c != u'(' && c != u')')
            return false;
    }
    return digits >= 3;
}

class TSendora final : public TSendOutComp, public ISendOut
{
public:
    ISendOut *QueryInterface(const char *InterfaceId) override
    {
        // Hands out this same object under its second base, so the interface pointer is valid only
        // as long as the component lives.
        return InterfaceId && qstrcmp(InterfaceId, SendOut::InterfaceId) == 0 ? this : nullptr;
    }

    // HtmlFilter belongs to this call and is destroyed when it returns. Mail gets a plain pointer
    // to it and has read the exported file by then.
    void SendOut(TQuickRep *Report, const QString &ReportTitle, const QStringList &SendOutList, bool IsFax,
                 const QString &TempDir, std::unique_ptr<TQRExportFilter> HtmlFilter, QObject *ReportFormat,
                 SendOut::TGetSendOutHooks GetSendOutHooks, const QString &ProgramName, bool SendOption,
                 QString &LogText) override
    {
        Q_UNUSED(TempDir);
        LogText.clear();
        // The title becomes one line of the fax ticket as well as the mail subject, and a line
        // break in it would start a further ticket line.
        const QString Title = OneLine(ReportTitle);
        // Nothing may escape into the caller, which knows only the text to log.
        try {
            TMethod hook1;
            TMethod hook2;
            if (GetSendOutHooks && ReportFormat)
                GetSendOutHooks(ReportFormat, hook1, hook2);
            // The hook gets the recipients as one text, which is split again only afterwards, so
            // the lists are built from what the text holds then. An entry that itself contains a
            // line break counts as several recipients.
            QString recipients = SendOutList.join(u'\n');
            hook1.Call<SendOut::TSendOutHookEvent>(ReportFormat, recipients);
            const QStringList lines = recipients.split(u'\n');
            LogText = IsFax ? Fax(Report, Title, lines, ProgramName, SendOption)
                            : Mail(Report, Title, lines, HtmlFilter.get(), ProgramName, SendOption);
            if (!LogText.isEmpty())
                hook2.Call<SendOut::TSendOutHookEvent>(ReportFormat, LogText);
        } catch (const std::exception &e) {
            LogText = Failure(IsFax, Title, QString::fromUtf8(e.what()));
        } catch (...) {
            LogText = Failure(IsFax, Title, u"unknown error"_s);
        }
    }

private:
    // Mail and Fax return this text instead of throwing, and SendOut uses it for exceptions, so
    // the log has one form of failure for both ways of sending.
    static QString Failure(bool isFax, const QString &title, const QString &reason)
    {
        return (isFax ? u"傳真 ["_s : u"電子郵件 ["_s) + title + u"] 失敗: "_s + reason;
    }

    static QString Mail(TQuickRep *report, const QString &title, const QStringList &lines, TQRExportFilter *filter,
                        const QString &programName, bool sendOption)
    {
        QList<TMailbox> to;
        // Lines that do not parse as a mailbox are dropped without a word in the log; the rest
        // still get the message. With none left, the empty result tells SendOut to skip hook2.
        for (const QString &line : lines) {
            if (const std::optional<TMailbox> mailbox = MimeMessage::ParseMailbox(line))
                to.append(*mailbox);
        }
        if (to.isEmpty())
            return {};
        if (!report || !filter)
            return Failure(false, title, u"no report or no HTML export"_s);
        QString error;
        if (!QRExport::ExportReport(*report, *filter, &error))
            return Failure(false, title, error);
        // The export is read back as raw bytes, without text mode or decoding, because HtmlCharset
        // must label exactly the bytes that are attached.
        QFile html(filter->FileName());
        if (!html.open(QIODevice::ReadOnly))
            return Failure(false, title, html.errorString());
        const QByteArray page = html.readAll();
        html.close();

        const QString folder = JobFolder(u"OUTBOX"_s);
        if (folder.isEmpty())
            return Failure(false, title, u"the outbox folder cannot be made"_s);
        const QString stem = JobStem(folder, u".eml"_s);

        TMimeMessage message;
        message.SetFrom({programName.isEmpty() ? u"MOX"_s : programName, u"mox@localhost"_s});
        for (const TMailbox &mailbox : std::as_const(to))
            message.AddTo(mailbox);
        message.SetSubject(title);
        message.SetDate(QDateTime::currentDateTime());
        // The stem consists of digits and hyphens, so Latin-1 loses nothing, and the identifier
        // can be matched to the file name in the outbox.
        message.SetMessageId(stem.toLatin1() + ".sendora@localhost");
        message.AddHeader("X-Mailer", "Sendora");
        message.AddHeader("X-Sendora-Option", sendOption ? "1" : "0");
        // Both values are filled in by a single arg call, which does not scan inserted text again.
        // A title containing "%2" therefore stays as it is.
        const QString body = u"報表：%1\r\n程式：%2\r\n報表內容請見附件。\r\n"_s.arg(title, programName);
        message.AddPart({"text/plain", "UTF-8", body.toUtf8(), {}});
        // The page is attached without conversion and the charset is only declared. The file name
        // is what makes this part an attachment, while the text part above has none and is shown
        // inline.
        message.AddPart({"text/html", HtmlCharset(page), page, QFileInfo(filter->FileName()).fileName()});
        const QString fileName = folder + stem + u".eml"_s;
        if (!WriteFile(fileName, message.ToBytes()))
            return Failure(false, title, u"the message file cannot be written"_s);

        QStringList addresses;
        for (const TMailbox &mailbox : std::as_const(to))
            addresses.append(mailbox.Address);
        return u"電子郵件 ["_s + title + u"] 寄給 "_s + addresses.join(u';') + u": OUTBOX/"_s + stem + u".eml"_s;
    }

    static QString Fax(TQuickRep *report, const QString &title, const QStringList &lines, const QString &programName,
                       bool sendOption)
    {
        QStringList numbers;
        for (const QString &line : lines) {
            if (IsFaxNumber(line.trimmed()))
                numbers.append(line.trimmed());
        }
        if (numbers.isEmpty())
            return {};
        // Fax does not prepare or export the report; it needs the pages of a run that has already
        // finished. A null report takes the same way out as one without pages.
        const TQRPrinter *printer = report ? report->QRPrinter() : nullptr;
        if (!printer || printer->Status() != TQRPrinter::mpFinished || printer->PageCount() < 1)
            return Failure(true, title, u"the report has no pages"_s);
        const QString folder = JobFolder(u"FAX"_s);
        if (folder.isEmpty())
            return Failure(true, title, u"the fax folder cannot be made"_s);
        const QString stem = JobStem(folder, u".txt"_s);

        const int pages = printer->PageCount();
        for (int page = 1; page <= pages; ++page) {
            // Pages count from 1. Threshold conversion makes each pixel plain black or white
            // instead of imitating grey with dot patterns, which keeps text edges sharp at one bit
            // per pixel.
            const QImage image =
                printer->PageImage(page, FaxDpi).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
            // Three-digit padding gives "-P001.png", "-P002.png", so sorting by name keeps page
            // order up to page 999.
            QSaveFile file(folder + stem + u"-P"_s + QString::number(page).rightJustified(3, u'0') + u".png"_s);
            // The tests run left to right, so a page is committed only after its picture was
            // written in full. On failure the pages committed before stay in the folder, but the
            // job gets no ticket.
            if (!file.open(QIODevice::WriteOnly) || !QImageWriter(&file, "png").write(image) || !Files::commit(file))
                return Failure(true, title, u"page %1 cannot be written"_s.arg(page));
        }
        QStringList ticket = {u"TITLE="_s + title, u"PROGRAM="_s + programName, u"PAGES="_s + QString::number(pages),
                              u"OPTION="_s + (sendOption ? u"1"_s : u"0"_s)};
        // One TO line for each accepted number, in the order given; a number listed twice appears
        // twice.
        for (const QString &number : std::as_const(numbers))
            ticket.append(u"TO="_s + number);
        // The ticket comes last: a job is complete once its ticket exists.
        if (!TextFile::writeLines(folder + stem + u".txt"_s, ticket))
            return Failure(true, title, u"the job ticket cannot be written"_s);
        return u"傳真 ["_s + title + u"] "_s + QString::number(pages) + u" 頁 傳至 "_s + numbers.join(u';')
               + u": FAX/"_s + stem + u".txt"_s;
    }
};

} // namespace

TSendOutComp *GetSendOutComp()
{
    // An exception must not leave through the C entry point, so a failed construction is reported
    // as nullptr, which the caller has to check for.
    try {
        return new TSendora;
    } catch (...) {
        return nullptr;
    }
}
