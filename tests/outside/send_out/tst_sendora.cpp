// The send-out library stand-in: the message format of its e-mail files, and
// the module itself loaded from an installation's BIN folder: e-mail as an
// ".eml" file with the HTML export attached, fax as page pictures with a job
// ticket, the hooks, and what it logs.

#include "outside/send_out/MimeMessage.h"
#include "report/contracts/SendOut.h"

#include "platform/os/Big5.h"
#include "platform/os/DynamicModule.h"
#include "platform/os/Files.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRExportHTML.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Forms.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Decodes the encoded words of a header text.
QString DecodeHeader(const QByteArray &text)
{
    // Matches base64 words in UTF-8 only; an encoded word of another kind would stay in the text
    // as it is.
    static const QRegularExpression word(u"=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="_s);
    // Collects bytes and converts them once at the end, so a character split between two encoded
    // words would still decode.
    QByteArray out;
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = word.globalMatch(QString::fromLatin1(text));
    const QByteArray whitespace = " \r\n";
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QByteArray between = text.mid(at, match.capturedStart() - at);
        bool blank = true;
        for (char c : std::as_const(between))
            blank = blank && whitespace.contains(c);
        // Blanks between two encoded words only separate them and are dropped, as the mail
        // standard requires. Text before the first word is kept in any case.
        if (!blank || at == 0)
            out += between;
        out += QByteArray::fromBase64(match.captured(1).toLatin1());
        at = match.capturedEnd();
    }
    out += text.mid(at);
    return QString::fromUtf8(out);
}

// A message file split into its header block and its parts (headers, body).
struct TParsedMessage
{
    QByteArray Headers;
    QList<std::pair<QByteArray, QByteArray>> Parts;

    QByteArray Header(const QByteArray &name) const { return Field(Headers, name); }

    // Returns the first field of that name, matched with exact case, or an empty array if there is
    // none.
    static QByteArray Field(const QByteArray &headers, const QByteArray &name)
    {
        // Unfolded: continuation lines start with a blank.
        const QList<QByteArray> lines = QByteArray(headers).replace("\r\n ", " ").split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith(QByteArray(name + ": ")))
                return line.mid(name.size() + 2).trimmed();
        }
        return {};
    }

    static TParsedMessage Parse(const QByteArray &data)
    {
        TParsedMessage message;
        const qsizetype end = data.indexOf("\r\n\r\n");
        // Keeps the CR LF of the last header line but not the blank line after it.
        message.Headers = data.left(end + 2);
        const QByteArray type = Field(message.Headers, "Content-Type");
        const qsizetype b = type.indexOf("boundary=\"");
        // The 10 is the length of boundary=" and skips to the value, which runs to the next quote.
        const QByteArray boundary = type.mid(b + 10, type.indexOf('"', b + 10) - b - 10);
        // The line break before a boundary belongs to the delimiter, so a part's body does not end
        // in an extra CR LF.
        const QByteArray delimiter = "\r\n--" + boundary;
        qsizetype pos = data.indexOf(delimiter);
        while (pos >= 0) {
            const qsizetype start = pos + delimiter.size();
            // Two dashes after the boundary mark the end of the message.
            if (data.mid(start, 2) == "--")
                break;
            const qsizetype next = data.indexOf(delimiter, start);
            // Skips the CR LF that ends the boundary line, which is why the length is also 2
            // shorter.
            const QByteArray part = data.mid(start + 2, next - start - 2);
            const qsizetype split = part.indexOf("\r\n\r\n");
            // The headers keep their last line end (+2); the body starts behind the blank line
            // (+4).
            message.Parts.append({part.left(split + 2), part.mid(split + 4)});
            pos = next;
        }
        return message;
    }
};

// A report of one page per row of Texts, on a form that owns it.
class TReportForm : public TForm
{
public:
    // Builds the report and prepares it at once, so that its pages exist when a test hands it to
    // the library.
    explicit TReportForm(int pages) : TForm(nullptr)
    {
        Report = new TQuickRep(this, this);
        Report->SetReportTitle(u"收入日報表"_s);
        auto *band = new TQRBand(this, Report);
        band->SetBandType(TQRCustomBand::rbDetail);
        // Puts each detail row on a page of its own, which makes the number of rows the number of
        // pages.
        band->SetForceNewPage(true);
        band->SetHeight(30);
        auto *label = new TQRLabel(this, band);
        label->SetCaption(u"測試頁"_s);
        // With pages = 2 the calls answer true, true, false. The counter is never reset, so a
        // later run of the same report would get no rows.
        Report->SetOnNeedData(TMethod::FromCallable<TQuickRep::TQROnNeedDataEvent>(
            this, this, [this, pages](QObject *, bool &more) { more = m_rows++ < pages; }));
        Report->Prepare();
    }
    TQuickRep *Report;

private:
    int m_rows = 0;
};

// The hooks a report format gives the library: they record what they get;
// the first may change the recipients.
class THookFormat : public QObject
{
public:
    // Both hooks append here with the prefix 1: or 2:, so one list shows their texts and also
    // their order.
    QStringList Calls;
    QString ReplaceRecipients;

    void Hook1(QObject *, QString &Text)
    {
        Calls.append(u"1:"_s + Text);
        // Text is a reference: what is assigned here goes back to the library as the new
        // recipients.
        if (!ReplaceRecipients.isEmpty())
            Text = ReplaceRecipients;
    }
    void Hook2(QObject *, QString &Text) { Calls.append(u"2:"_s + Text); }

    // A static function, so that it can be passed as a plain pointer. The format comes back as a
    // QObject, and the cast holds only if it really is a THookFormat.
    static void GetHooks(QObject *format, TMethod &hook1, TMethod &hook2)
    {
        auto *self = static_cast<THookFormat *>(format);
        // Only the addresses of these two variables matter: they give each hook a key of its own.
        static const char key1 = 0;
        static const char key2 = 0;
        // The callables hold a bare pointer to the format, which therefore has to outlive the
        // send.
        hook1 = TMethod::FromCallable<SendOut::TSendOutHookEvent>(
            self, &key1, [self](QObject *s, QString &t) { self->Hook1(s, t); });
        hook2 = TMethod::FromCallable<SendOut::TSendOutHookEvent>(
            self, &key2, [self](QObject *s, QString &t) { self->Hook2(s, t); });
    }
};

} // namespace

// The tests share one temporary installation and run in the order they are declared, and that
// order matters. mail() expects exactly one file in OUTBOX, so it must come before
// mailHookChangesRecipients(), which adds another. In the same way fax() expects only its own four
// files in FAX. A new test that sends something belongs after these, or has to compare the folder
// before and after as nothingToSend() does.
class tst_Sendora : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_install;
    // Declared after m_install and so destroyed before it: the module object goes first, then the
    // folder with its file.
    DynamicModule m_module;
    SendOut::TEntry m_entry = nullptr;

    QString Path(const QString &relative) const { return m_install.filePath(relative); }

    // Sorted by name. A folder that does not exist yet gives an empty list, so tests may ask
    // before anything has been sent.
    QStringList Files(const QString &folder) const { return QDir(Path(folder)).entryList(QDir::Files, QDir::Name); }

    // One send through a new object of the module.
    QString Send(TQuickRep *report, const QStringList &list, bool fax, THookFormat *format = nullptr)
    {
        std::unique_ptr<TSendOutComp> object(m_entry());
        // Belongs to object and is not deleted separately; it is valid only as long as object
        // lives.
        ISendOut *sendOut = object->QueryInterface(SendOut::InterfaceId);
        std::unique_ptr<TQRExportFilter> html;
        // Only e-mail gets an export filter; for a fax the pointer stays null.
        if (!fax)
            html = std::make_unique<TgtQRHTMLExportFilter>(Path(u"TEMP/收入日報表.HTM"_s));
        // Starts with a text, so a test that expects an empty log also proves that the library
        // cleared it.
        QString log = u"old"_s;
        // The filter is handed over for good, while report and format stay with the caller.
        // Without a format there is no hook function either.
        sendOut->SendOut(report, u"收入日報表"_s, list, fax, Path(u"TEMP/"_s), std::move(html), format,
                         format ? &THookFormat::GetHooks : nullptr, u"KQDRP11"_s, true, log);
        return log;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_install.isValid());
        // OUTBOX and FAX are left out on purpose of the check: the library has to create them when
        // it first writes there.
        for (const QString &folder : {u"BIN"_s, u"TEMP"_s})
            QVERIFY(QDir().mkpath(Path(folder)));
        // The library works in the installation it was loaded from.
        QVERIFY(Files::copyFileOver(QStringLiteral(SENDORA_MODULE), Path(u"BIN/libSendora.so"_s)));
        // Only libSendora.so exists in BIN; the loader has to find it under the .dll name.
        QVERIFY2(m_module.load(Path(u"BIN/Sendora.dll"_s)), qPrintable(m_module.errorString()));
        m_entry = m_module.resolveAs<SendOut::TEntry>(SendOut::EntryName);
        QVERIFY(m_entry);
    }

    // ---- the message format

    void headerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("encoded");
        QTest::newRow("ASCII stays") << u"Daily income"_s << false;
        QTest::newRow("Chinese") << u"收入日報表"_s << true;
        // 61 characters of 3 bytes each are 183 bytes, or 244 in base64, so the text cannot fit
        // one encoded word and has to be split and folded.
        QTest::newRow("long Chinese") << QString(60, u'報') + u"表"_s << true;
        QTest::newRow("outside Big5") << u"堃喆 report"_s << true;
    }

    // Checks the form of the header and then decodes it again, so any split must still give back
    // the full text.
    void headerText()
    {
        QFETCH(QString, text);
        QFETCH(bool, encoded);
        const QByteArray header = MimeMessage::EncodeHeaderText(text);
        QCOMPARE(header.startsWith("=?UTF-8?B?"), encoded);
        // 75 characters is the mail standard's limit for one encoded word. trimmed() takes off the
        // CR and the blank that starts a folded line.
        for (const QByteArray &line : header.split('\n'))
            QVERIFY2(line.trimmed().size() <= 75, line.constData());
        QCOMPARE(DecodeHeader(header), text);
    }

    void headerBreaks()
    {
        // Line breaks never reach a header: no field can be added through a text.
        const QByteArray subject = MimeMessage::EncodeHeaderText(u"Report\r\nBcc: x@example.com"_s);
        // The words of the injected field may stay as part of the subject; without a line break
        // they cannot start a field.
        QVERIFY(!subject.contains('\r') && !subject.contains('\n'));
        const QByteArray name = MimeMessage::FormatMailbox({u"A\r\nBcc: x@example.com"_s, u"a@example.com"_s});
        QVERIFY(!name.contains('\r') && !name.contains('\n'));
    }

    void mailbox_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("address") << u"a.b@example.com"_s << true << QString() << u"a.b@example.com"_s;
        QTest::newRow("blanks around") << u"  a@example.com "_s << true << QString() << u"a@example.com"_s;
        QTest::newRow("name and address") << u"Wang <w@example.com>"_s << true << u"Wang"_s << u"w@example.com"_s;
        // A comma inside quotes is part of the name and does not separate addresses; the quotes
        // themselves are removed.
        QTest::newRow("quoted name") << u"\"Wang, Ming\" <w@example.com>"_s << true << u"Wang, Ming"_s
                                     << u"w@example.com"_s;
        QTest::newRow("Chinese name") << u"王小明 <w@example.com>"_s << true << u"王小明"_s << u"w@example.com"_s;
        QTest::newRow("empty") << QString() << false << QString() << QString();
        QTest::newRow("no address") << u"not an address"_s << false << QString() << QString();
        // One line is one mailbox, so a list is refused as a whole and not cut down to its first
        // address.
        QTest::newRow("two addresses") << u"a@example.com, b@example.com"_s << false << QString() << QString();
        QTest::newRow("header injection")
            << u"a@example.com\r\nBcc: b@example.com"_s << false << QString() << QString();
        QTest::newRow("unclosed bracket") << u"Wang <w@example.com"_s << false << QString() << QString();
        QTest::newRow("double at") << u"a@@example.com"_s << false << QString() << QString();
        // A part of a domain name cannot start with a hyphen.
        QTest::newRow("bad domain") << u"a@-example.com"_s << false << QString() << QString();
        // Must fail here, as recipient lists can mix fax numbers with mail addresses.
        QTest::newRow("fax number") << u"02-2345-6789"_s << false << QString() << QString();
    }

    void mailbox()
    {
        QFETCH(QString, line);
        QFETCH(bool, valid);
        QFETCH(QString, name);
        QFETCH(QString, address);
        const std::optional<TMailbox> mailbox = MimeMessage::ParseMailbox(line);
        QCOMPARE(mailbox.has_value(), valid);
        // A refused line has no mailbox to look into, so name and address are compared for the
        // valid rows only.
        if (mailbox) {
            QCOMPARE(mailbox->Name, name);
            QCOMPARE(mailbox->Address, address);
        }
    }

    void message()
    {
        TMimeMessage message;
        message.SetFrom({u"MOX"_s, u"mox@localhost"_s});
        message.AddTo({u"王小明"_s, u"w@example.com"_s});
        message.AddTo({QString(), u"s@example.com"_s});
        message.SetSubject(u"收入日報表"_s);
        // A fixed offset of 28800 seconds gives +0800 whatever time zone the machine is in.
        message.SetDate(QDateTime(QDate(2026, 1, 5), QTime(8, 4, 3), QTimeZone(8 * 3600)));
        message.SetMessageId("1@localhost");
        QByteArray binary;
        // Because 7 is odd, i * 7 takes all 256 byte values in the first 256 steps, among them
        // zero, CR and LF, which the encoding has to carry unharmed.
        for (int i = 0; i < 1000; ++i)
            binary += char(i * 7);
        message.AddPart({"text/plain", "UTF-8", u"內容"_s.toUtf8(), {}});
        message.AddPart({"application/octet-stream", {}, binary, u"報表.bin"_s});
        const QByteArray bytes = message.ToBytes();
        // Every line ends in CR LF and stays short.
        for (const QByteArray &line : bytes.split('\n')) {
            // Splitting at LF leaves the CR on each line; only the piece behind the last line end
            // may be empty.
            QVERIFY(line.isEmpty() || line.endsWith('\r'));
            QVERIFY(line.size() <= 400);
        }
        const TParsedMessage parsed = TParsedMessage::Parse(bytes);
        QCOMPARE(parsed.Header("Date"), QByteArray("Mon, 5 Jan 2026 08:04:03 +0800"));
        // Recipients share one To field, separated by commas, and one without a name is written as
        // the bare address.
        QCOMPARE(DecodeHeader(parsed.Header("To")), u"王小明 <w@example.com>, s@example.com"_s);
        QCOMPARE(parsed.Header("MIME-Version"), QByteArray("1.0"));
        QCOMPARE(parsed.Parts.size(), 2);
        QCOMPARE(TParsedMessage::Field(parsed.Parts.at(0).first, "Content-Type"),
                 QByteArray("text/plain; charset=UTF-8"));
        QCOMPARE(QByteArray::fromBase64(parsed.Parts.at(0).second), u"內容"_s.toUtf8());
        QCOMPARE(QByteArray::fromBase64(parsed.Parts.at(1).second), binary);
        // At most 76 base64 characters, plus the CR that the split leaves on the line.
        for (const QByteArray &line : parsed.Parts.at(1).second.split('\n'))
            QVERIFY(line.size() <= 77);
        QVERIFY(TParsedMessage::Field(parsed.Parts.at(1).first, "Content-Disposition")
                    .startsWith("attachment; filename*=UTF-8''%E5%A0%B1%E8%A1%A8.bin"));
    }

    // ---- the module

    void interface()
    {
        std::unique_ptr<TSendOutComp> object(m_entry());
        QVERIFY(object);
        QVERIFY(object->QueryInterface(SendOut::InterfaceId));
        // This is the identifier of COM's IUnknown: even that is refused, so callers can ask for
        // the send-out interface only.
        QVERIFY(!object->QueryInterface("{00000000-0000-0000-C000-000000000046}"));
        QVERIFY(!object->QueryInterface(nullptr));
    }

    void mail()
    {
        TReportForm form(2);
        THookFormat format;
        // The middle entry is no address. It has to be skipped without stopping the send to the
        // other two.
        const QString log =
            Send(form.Report, {u"王小明 <w@example.com>"_s, u"junk"_s, u"s@example.com"_s}, false, &format);
        const QStringList outbox = Files(u"OUTBOX"_s);
        QCOMPARE(outbox.size(), 1);
        QCOMPARE(log, u"電子郵件 [收入日報表] 寄給 w@example.com;s@example.com: OUTBOX/"_s + outbox.constFirst());
        // The first hook sees the list as given, joined by line breaks and still with junk in it.
        // The second one gets the finished log line, so it runs after the message is written.
        QCOMPARE(format.Calls, (QStringList{u"1:王小明 <w@example.com>\njunk\ns@example.com"_s, u"2:"_s + log}));

        QFile file(Path(u"OUTBOX/"_s + outbox.constFirst()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const TParsedMessage message = TParsedMessage::Parse(file.readAll());
        QCOMPARE(DecodeHeader(message.Header("Subject")), u"收入日報表"_s);
        QCOMPARE(DecodeHeader(message.Header("To")), u"王小明 <w@example.com>, s@example.com"_s);
        QVERIFY(message.Header("Content-Type").startsWith("multipart/mixed; boundary="));
        // The first part is the message's own body, the second the attached report.
        QCOMPARE(message.Parts.size(), 2);
        // The HTML export is attached as it was written, with its charset.
        QFile html(Path(u"TEMP/收入日報表.HTM"_s));
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QByteArray page = html.readAll();
        QVERIFY(Big5::decode(page).contains(u"測試頁"_s));
        // Compares the raw bytes: the Big5 page must not be converted on its way into the message.
        QCOMPARE(QByteArray::fromBase64(message.Parts.at(1).second), page);
        const QByteArray type = TParsedMessage::Field(message.Parts.at(1).first, "Content-Type");
        QVERIFY2(type.startsWith("text/html; charset=big5"), type.constData());
        QVERIFY(TParsedMessage::Field(message.Parts.at(1).first, "Content-Disposition").startsWith("attachment"));
    }

    // The replaced text must be what the library parses and sends to, so the log names the new
    // address instead of the one passed in.
    void mailHookChangesRecipients()
    {
        TReportForm form(1);
        THookFormat format;
        format.ReplaceRecipients = u"other@example.com"_s;
        const QString log = Send(form.Report, {u"w@example.com"_s}, false, &format);
        QVERIFY(log.contains(u"寄給 other@example.com:"_s));
    }

    void fax()
    {
        TReportForm form(3);
        // The mail address in the middle is left out, and the numbers keep their spelling, with
        // blanks and brackets.
        const QString log = Send(form.Report, {u"02-2345-6789"_s, u"a@example.com"_s, u"+886 (2) 1234"_s}, true);
        const QStringList files = Files(u"FAX"_s);
        QCOMPARE(files.size(), 4);
        // '-' sorts before '.', so the ticket comes after the pages. Cutting off ".txt" leaves the
        // stem all four names share.
        const QString stem = files.constLast().chopped(4);
        QCOMPARE(files,
                 (QStringList{stem + u"-P001.png"_s, stem + u"-P002.png"_s, stem + u"-P003.png"_s, stem + u".txt"_s}));
        QCOMPARE(log, u"傳真 [收入日報表] 3 頁 傳至 02-2345-6789;+886 (2) 1234: FAX/"_s + stem + u".txt"_s);
        const QImage page(Path(u"FAX/"_s + files.constFirst()));
        QCOMPARE(page.size(), QSize(1654, 2339));
        // One bit per pixel: the pages are pure black and white.
        QCOMPARE(page.depth(), 1);
        QFile ticket(Path(u"FAX/"_s + files.constLast()));
        QVERIFY(ticket.open(QIODevice::ReadOnly));
        // The ticket is Big5 text with CR LF line ends and one TO line for each accepted number,
        // in the order given.
        QCOMPARE(
            Big5::decode(ticket.readAll()),
            u"TITLE=收入日報表\r\nPROGRAM=KQDRP11\r\nPAGES=3\r\nOPTION=1\r\nTO=02-2345-6789\r\nTO=+886 (2) 1234\r\n"_s);
    }

    void nothingToSend_data()
    {
        QTest::addColumn<bool>("fax");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("log");
        QTest::newRow("no address") << false << QStringList{u"02-2345-6789"_s} << QString();
        // Digits alone are not enough: "12" is not accepted as a fax number.
        QTest::newRow("no fax number") << true << QStringList{u"a@example.com"_s, u"12"_s} << QString();
        QTest::newRow("empty list") << false << QStringList() << QString();
    }

    void nothingToSend()
    {
        QFETCH(bool, fax);
        QFETCH(QStringList, list);
        QFETCH(QString, log);
        // Earlier tests have left files in both folders, so the listings are compared before and
        // after instead of being expected empty.
        const QStringList outbox = Files(u"OUTBOX"_s);
        const QStringList faxes = Files(u"FAX"_s);
        TReportForm form(1);
        QCOMPARE(Send(form.Report, list, fax), log);
        QCOMPARE(Files(u"OUTBOX"_s), outbox);
        QCOMPARE(Files(u"FAX"_s), faxes);
    }

    void failures()
    {
        // A report without pages, or none: the log says it failed, nothing is written.
        const QStringList faxes = Files(u"FAX"_s);
        // The recipients are valid in both calls, so that the missing report is what makes the
        // send fail. Only the start of the log is compared, since the reason follows it.
        QVERIFY(Send(nullptr, {u"02-2345-6789"_s}, true).startsWith(u"傳真 [收入日報表] 失敗: "_s));
        QVERIFY(Send(nullptr, {u"a@example.com"_s}, false).startsWith(u"電子郵件 [收入日報表] 失敗: "_s));
        QCOMPARE(Files(u"FAX"_s), faxes);
    }
};

// The forms, reports and page images need a GUI application object, so the guiless main would not
// do here.
QTEST_MAIN(tst_Sendora)
#include "tst_sendora.moc"
