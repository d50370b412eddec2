// The output channels: pictures (BMP here, JPEG and GIF through the picture
// library), the conversion's progress and cancel, export files, sending by
// e-mail and fax through the send-out library, and the send-out log.

#include "LayoutHost.h"
#include "OutputFixture.h"

#include "report/RPConvPicF.h"
#include "report/RPOutputF.h"

#include "platform/core/Application.h"
#include "platform/os/Big5.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRPage.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"
#include "report/contracts/BmpToFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Counts the dialog windows that show while it lives.
class TShownDialogs : public QObject
{
public:
    // Installed on the application object, the filter sees events before their receivers do, so
    // the counter needs no handle on the window it waits for. The application must already exist,
    // and windows shown before construction or after destruction are not counted.
    TShownDialogs() { qApp->installEventFilter(this); }
    ~TShownDialogs() override { qApp->removeEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // testFlag holds only when all bits of Qt::Dialog are set, so a plain top-level window
        // with just the Window bit is not counted. Qt::Tool contains the same bits and would
        // count. A child widget's show event is sorted out by isWindow.
        if (event->type() == QEvent::Show && widget && widget->isWindow() && widget->windowFlags().testFlag(Qt::Dialog))
            ++Count;
        // Returning false lets the event travel on to its receiver; the filter counts without
        // changing what the application does.
        return false;
    }
};

// Presses the cancel button of the conversion progress window once it shows
// a given page position.
class TCancelAt : public QObject
{
public:
    explicit TCancelAt(const QString &state) : m_state(state) { qApp->installEventFilter(this); }
    ~TCancelAt() override { qApp->removeEventFilter(this); }
    bool Pressed() const { return m_pressed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<TfrmConvPic *>(watched);
        // The label has to equal the wanted text exactly, for example "2/5", and the check runs on
        // a paint event, when the window is up and its position has been set. The pressed flag is
        // set before the click because click() runs the connected slots at once, and a repaint
        // during them would come back into this filter and press again.
        if (!m_pressed && window && event->type() == QEvent::Paint && window->lblState->text() == m_state) {
            m_pressed = true;
            window->btnCancel->click();
        }
        return false;
    }

private:
    QString m_state;
    bool m_pressed = false;
};

// Plain files only, sorted by name, without their folder. Subfolders are left out, which lets
// tests list the installation root although it holds BIN, LOG and others. A folder that does not
// exist gives an empty list, the same as an empty one.
QStringList FileNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Reads a whole log as Big5 and splits it at CR LF. A file that cannot be opened gives an empty
// list, so callers cannot tell a missing log from an empty one by this result alone.
QStringList LogLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = Big5::decode(file.readAll());
    QStringList lines = text.split(u"\r\n"_s);
    // Each log line ends with CR LF, so the split leaves an empty piece at the end: "a\r\nb\r\n"
    // gives "a", "b" and "". Dropping that piece makes the list's size the number of lines; an
    // empty file likewise ends as an empty list.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class tst_RPOutput : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, unlike the installation below, which init makes anew for
    // each test function and data row.
    QTemporaryDir m_userData;
    std::unique_ptr<TOutputInstallation> m_install;
    std::unique_ptr<TLayoutHost> m_host;
    std::unique_ptr<TOutputOwner> m_owner;
    // Not deleted here. The pointer is set by init and cleared by cleanup together with the
    // service itself, so it may be used only between the two.
    TScriptedDialogService *m_dialogs = nullptr;

    // A failed query ends the program through qFatal, since QVERIFY contains a plain return and
    // cannot stand in a function that returns a value. The caller owns the layout as a local, so
    // it is destroyed before cleanup takes away the owner and the host it was built on.
    std::unique_ptr<TfmtOutputTest> Layout(int pages)
    {
        auto layout = OutputFixture::NewLayout(*m_owner, *m_host, pages);
        if (!layout)
            qFatal("the test layout's query failed");
        return layout;
    }

    // The messages shown since the dialog service was set.
    QStringList Messages() const { return m_dialogs->Messages(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Redirected files go below the test's own per-user folder.
        qputenv("XDG_DATA_HOME", m_userData.path().toLocal8Bit());
        qunsetenv("USERPROFILE");
        OutputFixture::RegisterClasses();
    }

    void init()
    {
        // The installation comes first because the owner is built on its root folder. The scripted
        // dialog service stands in for real message boxes, which would otherwise wait for a user;
        // it starts without records, so Messages() covers just the current test.
        m_install = std::make_unique<TOutputInstallation>();
        QVERIFY(m_install->IsValid());
        m_host = std::make_unique<TLayoutHost>();
        m_owner = std::make_unique<TOutputOwner>(m_install->Root());
        m_dialogs = TestSupport::UseScriptedDialogs();
    }

    void cleanup()
    {
        // Taken down in the reverse order of init: the owner goes before the host and the
        // installation whose root it was given. The dialog service is unset last, so a message
        // raised during the teardown still meets the scripted one.
        m_owner.reset();
        m_host.reset();
        m_install.reset();
        Dialogs::SetService(nullptr);
        m_dialogs = nullptr;
    }

    // ---- pictures

    void pictureFiles_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QStringList>("files");
        const QString none;
        // The module column is empty for BMP, and the test then installs no library at all; that
        // the conversion still succeeds shows that this format does not depend on it. The rows for
        // formats 1 and 2 copy the picture library into the installation first.
        QTest::newRow("BMP written here") << 0 << none << QStringList{u"rep1.bmp"_s, u"rep2.bmp"_s, u"rep3.bmp"_s};
        QTest::newRow("GIF by the library")
            << 2 << QStringLiteral(VKBMPTOFILE_MODULE) << QStringList{u"rep1.gif"_s, u"rep2.gif"_s, u"rep3.gif"_s};
        QTest::newRow("JPEG by the library")
            << 1 << QStringLiteral(VKBMPTOFILE_MODULE) << QStringList{u"rep1.jpg"_s, u"rep2.jpg"_s, u"rep3.jpg"_s};
    }

    void pictureFiles()
    {
        QFETCH(int, format);
        QFETCH(QString, module);
        QFETCH(QStringList, files);
        if (!module.isEmpty())
            QVERIFY(m_install->InstallModule(module, u"VKBmpToFile"_s));
        const auto layout = Layout(3);
        // A folder of its own keeps the later listing to the pictures alone. Comparing the
        // complete list with the expected names therefore also shows that no temporary or surplus
        // file stays behind.
        QDir().mkpath(m_install->Path(u"Out"_s));
        // The chosen name's extension was cut by the options window; the
        // page number and the format's extension follow the base name.
        QVERIFY(layout->ConvertToPictures(m_install->Path(u"Out/rep"_s), format));
        QCOMPARE(FileNames(m_install->Path(u"Out"_s)), files);
        QCOMPARE(Messages(), QStringList{u"轉圖檔成功! 共有3個圖檔"_s});
        QCOMPARE(m_dialogs->Records().constLast().caption, layout->Caption());
        for (const QString &file : std::as_const(files)) {
            const QImage picture(m_install->Path(u"Out/"_s + file));
            // A4 is 210 x 297 mm. At 96 dpi that is 210 / 25.4 * 96 = 793.7 and 297 / 25.4 * 96 =
            // 1122.5, rounded to 794 x 1123. No resolution is set here, so this is also the size
            // at the default.
            QCOMPARE(picture.size(), QSize(794, 1123));
        }
        // The pages prepared for the conversion are gone, the format is enabled.
        QVERIFY(!layout->QuickRep1()->QRPrinter());
        QVERIFY(layout->isEnabled());
        QVERIFY(!TRPOutput::Of(*layout).ConvProgress());
    }

    void libraryArguments()
    {
        // The library gets the bitmap, the format, the name without extension
        // in a 256-byte buffer, and the buffer size, in this order.
        QVERIFY(m_install->InstallModule(QStringLiteral(BMPRECORDER_MODULE), u"VKBmpToFile"_s));
        // The recording module finds its file through the environment variable, so this has to be
        // set before the conversion calls it. It opens the file for appending, which is why three
        // pages leave three lines in page order.
        const QString record = m_install->Path(u"record.txt"_s);
        qputenv("MOX_BMP_RECORD", record.toLocal8Bit());
        const auto layout = Layout(3);
        QVERIFY(TRPOutput::Of(*layout).ConvertToPictures(u"D:\\Out\\rep"_s, TRPOutput::pfGIF));
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each line holds format, name, buffer size and bitmap size, separated by tabs. The name
        // arrives with the page number already added but without extension: "D:\Out\rep" becomes
        // "D:\Out\rep1" for the first page.
        QCOMPARE(QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{u"2\tD:\\Out\\rep1\t256\t794x1123"_s, u"2\tD:\\Out\\rep2\t256\t794x1123"_s,
                              u"2\tD:\\Out\\rep3\t256\t794x1123"_s}));
        // The buffer comes back with the name the library gave the file.
        QString name = u"D:\\Out\\x"_s;
        // Calls the entry directly to look at the returned name. The recorder copies ".jpg" behind
        // the eight characters of "D:\Out\x", terminator included, and the call hands the changed
        // buffer back through the name argument.
        QCOMPARE(TRPOutput::Of(*layout).CallBmpToFile(QImage(8, 8, QImage::Format_RGB32), TRPOutput::pfJPEG, name), 0);
        QCOMPARE(name, u"D:\\Out\\x.jpg"_s);
        name = u"D:\\Out\\fail"_s;
        // The recorder fails for names ending in "fail", and its code is expected back unchanged
        // rather than turned into a plain yes or no.
        QCOMPARE(TRPOutput::Of(*layout).CallBmpToFile(QImage(8, 8, QImage::Format_RGB32), TRPOutput::pfGIF, name),
                 int(BmpToFile::WriteFailed));
        qunsetenv("MOX_BMP_RECORD");
    }

    void pictureSize_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("size");
        QTest::newRow("A4 at 96 dpi") << int(TQRPage::A4) << 96 << QSize(794, 1123);
        QTest::newRow("dpi below 1 is 96") << int(TQRPage::A4) << 0 << QSize(794, 1123);
        // Sizes are rounded to the nearest pixel. A4 at 200 dpi gives 1653.5 x 2338.6, so 1654 x
        // 2339; A5, 148 x 210 mm, gives 419.5 x 595.3 at 72 dpi, so 420 x 595. Letter comes out
        // even: 8.5 x 11 inches times 96 is 816 x 1056.
        QTest::newRow("A4 at 200 dpi") << int(TQRPage::A4) << 200 << QSize(1654, 2339);
        QTest::newRow("Letter at 96 dpi") << int(TQRPage::Letter) << 96 << QSize(816, 1056);
        QTest::newRow("A5 at 72 dpi") << int(TQRPage::A5) << 72 << QSize(420, 595);
    }

    void pictureSize()
    {
        QFETCH(int, paper);
        QFETCH(int, dpi);
        QFETCH(QSize, size);
        const auto layout = Layout(1);
        layout->QuickRep1()->Page()->SetPaperSize(TQRPage::TQRPaperSize(paper));
        TRPOutput &output = TRPOutput::Of(*layout);
        output.SetPictureDPI(dpi);
        // SavePagePicture works on pages that already exist, so the pass has to run first, and the
        // paper size has to be set before the pass. ConvertToPictures does this preparation
        // itself.
        QVERIFY(output.PreparePages());
        const QString base = m_install->Path(u"page"_s);
        // The page is counted from 1. Unlike ConvertToPictures this call adds just the extension
        // and no page number, so the base "page" becomes "page.bmp" and not "page1.bmp".
        QVERIFY(output.SavePagePicture(base, TRPOutput::pfBMP, 1));
        QCOMPARE(QImage(base + u".bmp"_s).size(), size);
        // A page beyond the last one gives no picture.
        QVERIFY(!output.SavePagePicture(m_install->Path(u"beyond"_s), TRPOutput::pfBMP, 2));
        QVERIFY(!QFile::exists(m_install->Path(u"beyond.bmp"_s)));
    }

    void marginsInPictures()
    {
        // The pictures are the pages as the format's margins placed them.
        const auto first = [](const QImage &picture) {
            // Walks column by column from the left and returns the first one with a pixel darker
            // than middle grey, which is where the printed text begins. A blank picture, or one
            // that could not be loaded, gives -1 and fails the range check below.
            for (int x = 0; x < picture.width(); ++x) {
                for (int y = 0; y < picture.height(); ++y) {
                    if (qGray(picture.pixel(x, y)) < 128)
                        return x;
                }
            }
            return -1;
        };
        int left[2] = {};
        for (int i = 0; i < 2; ++i) {
            const auto layout = Layout(1);
            layout->QuickRep1()->Page()->SetLeftMargin(i == 0 ? 10 : 30);
            // The trailing underscore keeps the run's number apart from the page number the
            // conversion adds: the two runs write "margin0_1.bmp" and "margin1_1.bmp".
            const QString base = m_install->Path(u"margin%1_"_s.arg(i));
            QVERIFY(TRPOutput::Of(*layout).ConvertToPictures(base, TRPOutput::pfBMP));
            left[i] = first(QImage(base + u"1.bmp"_s));
        }
        // A left margin of 10 mm is 10 / 25.4 * 96 = 37.8 pixels, so no ink may start before
        // column 37. The upper limit leaves room for the distance between the margin and the first
        // dark pixel, which is why the exact check compares the two runs instead.
        QVERIFY2(left[0] >= 37 && left[0] < 60, qPrintable(QString::number(left[0])));
        // 20 mm more at 96 dpi: 76 pixels.
        QVERIFY2(std::abs(left[1] - left[0] - 76) <= 1, qPrintable(u"%1 %2"_s.arg(left[0]).arg(left[1])));
    }

    void cancelAfterPage2()
    {
        const auto layout = Layout(5);
        const TCancelAt cancel(u"2/5"_s);
        QVERIFY(!TRPOutput::Of(*layout).ConvertToPictures(m_install->Path(u"rep"_s), TRPOutput::pfBMP));
        QVERIFY(cancel.Pressed());
        // The page on display when the button is pressed is still finished, and pictures already
        // written are kept; pages 3 to 5 are never started. A cancelled conversion returns false
        // and reports the same message as a failed one.
        QCOMPARE(FileNames(m_install->Root()), (QStringList{u"rep1.bmp"_s, u"rep2.bmp"_s}));
        QCOMPARE(Messages(), QStringList{u"轉圖檔失敗!"_s});
        QVERIFY(layout->isEnabled());
    }

    void pictureFailures_data()
    {
        QTest::addColumn<QString>("module"); // copied as the picture library; "" none
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("base"); // below the installation
        QTest::addColumn<QString>("firstMessage");
        const QString none;
        QTest::newRow("library missing") << none << 2 << u"rep"_s << u"Can't found DLL file %1BIN/libVKBmpToFile.so"_s;
        QTest::newRow("library does not load") << u"junk"_s << 2 << u"rep"_s << u"Load DLL Error "_s;
        QTest::newRow("name longer than 250 bytes")
            << QStringLiteral(VKBMPTOFILE_MODULE) << 2 << QString(260, u'x') << QString();
        // The limit counts bytes, not characters: these 130 characters take two bytes each in Big5
        // and so make 260, although a count of characters would pass.
        QTest::newRow("Chinese name longer than 250 bytes")
            << QStringLiteral(VKBMPTOFILE_MODULE) << 1 << QString(130, u'報') << QString();
        QTest::newRow("BMP target not writable") << none << 0 << u"LOG/x/rep"_s << QString();
        QTest::newRow("GIF target not writable")
            << QStringLiteral(VKBMPTOFILE_MODULE) << 2 << u"LOG/x/rep"_s << QString();
    }

    void pictureFailures()
    {
        QFETCH(QString, module);
        QFETCH(int, format);
        QFETCH(QString, base);
        QFETCH(QString, firstMessage);
        if (module == u"junk"_s) {
            QFile junk(m_install->Path(u"BIN/libVKBmpToFile.so"_s));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a module");
        } else if (!module.isEmpty()) {
            QVERIFY(m_install->InstallModule(module, u"VKBmpToFile"_s));
        }
        // A file where the target's folder should be: nothing can be written there.
        QFile blocker(m_install->Path(u"LOG/x"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Taken before the conversion, so that the comparison at the end shows that neither a
        // picture nor a partial file was added, whatever the installation held from the start.
        const QStringList before = FileNames(m_install->Root());
        const auto layout = Layout(2);
        QVERIFY(!TRPOutput::Of(*layout).ConvertToPictures(m_install->Path(base), format));
        QStringList expected;
        if (!firstMessage.isEmpty())
            expected.append(firstMessage.contains(u"%1"_s) ? firstMessage.arg(m_install->Root()) : firstMessage);
        expected.append(u"轉圖檔失敗!"_s);
        QStringList messages = Messages();
        // The number at the end of this message comes from the system's loader and is not fixed.
        // The pattern checks its form, then the message is cut back to the constant part so that
        // the comparison of the complete list below works for this row too.
        if (firstMessage.startsWith(u"Load DLL Error"_s) && !messages.isEmpty()) {
            QVERIFY2(QRegularExpression(u"^Load DLL Error -?\\d+$"_s).match(messages.constFirst()).hasMatch(),
                     qPrintable(messages.constFirst()));
            messages[0] = firstMessage;
        }
        QCOMPARE(messages, expected);
        if (!firstMessage.isEmpty()) {
            // Library errors come with a message box of their own before the general failure
            // message. Rows without such a first message skip this check, because their first
            // record is already the general one.
            QCOMPARE(m_dialogs->Records().constFirst().caption, u"Error"_s);
            QCOMPARE(m_dialogs->Records().constFirst().flags, MB_OK | MB_ICONERROR);
        }
        // No picture and no half-written file anywhere.
        QCOMPARE(FileNames(m_install->Root()), before);
        QCOMPARE(FileNames(m_install->Path(u"LOG"_s)), QStringList{u"x"_s});
        QVERIFY(layout->isEnabled());
    }

    // ---- export files

    void exportFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("start");
        // An empty start matches any contents, since text and HTML have no fixed opening bytes
        // here. Those two kinds are checked by looking for a line of the report in the decoded
        // text instead.
        QTest::newRow("text") << 0 << u"rep.txt"_s << QByteArray();
        QTest::newRow("rich text") << 1 << u"rep.rtf"_s << QByteArray("{\\rtf1");
        QTest::newRow("Excel") << 2 << u"rep.xls"_s << QByteArray("\xD0\xCF\x11\xE0", 4);
        QTest::newRow("HTML") << 3 << u"rep.htm"_s << QByteArray();
    }

    void exportFiles()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QByteArray, start);
        const auto layout = Layout(2);
        const QString fileName = m_install->Path(file);
        QVERIFY(layout->ExportToFile(fileName, kind));
        QCOMPARE(Messages(), QStringList{u"匯出檔案"_s + fileName + u"成功!"_s});
        QCOMPARE(m_dialogs->Records().constFirst().caption, layout->Caption());
        QFile written(fileName);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray data = written.readAll();
        QVERIFY(data.startsWith(start));
        if (kind == 0 || kind == 3)
            QVERIFY(Big5::decode(data).contains(u"line 2"_s));
    }

    void exportFailures()
    {
        const auto layout = Layout(2);
        // A target that cannot be written: the failure message, no file.
        QFile blocker(m_install->Path(u"TEMP/x"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString fileName = m_install->Path(u"TEMP/x/rep.rtf"_s);
        // The blocker is a file named like the folder the export wants, so no folder can be made
        // and nothing can be opened below it. This works whatever rights the user running the
        // tests has, unlike a write-protected folder.
        QVERIFY(!TRPOutput::Of(*layout).ExportToFile(fileName, TRPOutput::ekRichText));
        QCOMPARE(Messages(), QStringList{u"匯出檔案"_s + fileName + u"失敗!"_s});
        QCOMPARE(FileNames(m_install->Path(u"TEMP"_s)), QStringList{u"x"_s});
        // A kind without filter: false and no message.
        m_dialogs->Clear();
        // The kinds with a filter are 0 to 3. For any other number the export returns before it
        // touches the target or reports anything, so the caller gets false and has to tell the
        // user itself.
        QVERIFY(!TRPOutput::Of(*layout).ExportToFile(m_install->Path(u"rep.x"_s), 7));
        QVERIFY(Messages().isEmpty());
        QVERIFY(!QFile::exists(m_install->Path(u"rep.x"_s)));
    }

    // ---- sending

    void sendMail()
    {
        QVERIFY(m_install->InstallModule(QStringLiteral(SENDORA_MODULE), u"Sendora"_s));
        const auto layout = Layout(2);
        // One recipient carries a Chinese display name and one is a bare address, so both forms go
        // through the header, the log line and the hooks.
        layout->Recipients = {u"王小明 <ming@example.com>"_s, u"sales@example.com"_s};
        TRPOutput &output = TRPOutput::Of(*layout);
        QVERIFY(layout->SendOut(TRPOutput::skEMail));
        const QStringList outbox = FileNames(m_install->Path(u"OUTBOX"_s));
        QCOMPARE(outbox.size(), 1);
        QVERIFY(outbox.constFirst().endsWith(u".eml"_s));
        // The HTML export went to the temporary folder under the report title.
        QVERIFY(QFile::exists(m_install->Path(u"TEMP/收入日報表.HTM"_s)));
        QFile mail(m_install->Path(u"OUTBOX/"_s + outbox.constFirst()));
        QVERIFY(mail.open(QIODevice::ReadOnly));
        const QByteArray message = mail.readAll();
        QVERIFY(message.contains("\r\nMIME-Version: 1.0\r\n"));
        // A header may hold only ASCII, so the Chinese display name is written as a Base64 encoded
        // word in UTF-8. The plain address follows in the same message unencoded.
        QVERIFY(message.contains("To: =?UTF-8?B?"));
        QVERIFY(message.contains("sales@example.com"));
        QVERIFY(message.contains("Content-Type: text/html; charset="));
        QVERIFY(!output.SendOutLogOpen());

        const QStringList lines = LogLines(m_install->Path(u"LOG/Sendout.Log"_s));
        QCOMPARE(lines.size(), 1);
        const QStringList fields = lines.constFirst().split(u'\t');
        // A log line has five fields separated by tabs: the time, three fixed values that identify
        // the sender and the report, and the free text. The text can be compared whole only
        // because it never contains a tab itself; sendOutLog covers that.
        QCOMPARE(fields.size(), 5);
        QVERIFY(QRegularExpression(u"^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"_s).match(fields.at(0)).hasMatch());
        QCOMPARE(fields.mid(1, 3), (QStringList{u"U01"_s, u"C01"_s, u"KQDRP11"_s}));
        // Display names are dropped for the log and the bare addresses joined with semicolons. The
        // same text ends with the name of the message file, which ties a log line to its mail.
        QVERIFY(fields.at(4).contains(u"ming@example.com;sales@example.com"_s));
        QVERIFY(fields.at(4).contains(outbox.constFirst()));
        // The library called both hooks of the format.
        QCOMPARE(layout->HookCalls.size(), 2);
        // The first hook sees the recipients just as the format gave them, one per line and with
        // display names. The second runs after the sending and gets the same text that went into
        // the log's last field.
        QCOMPARE(layout->HookCalls.at(0), u"1:王小明 <ming@example.com>\nsales@example.com"_s);
        QCOMPARE(layout->HookCalls.at(1), u"2:"_s + fields.at(4));
    }

    void sendFax()
    {
        QVERIFY(m_install->InstallModule(QStringLiteral(SENDORA_MODULE), u"Sendora"_s));
        const auto layout = Layout(3);
        layout->Recipients = {u"02-2345-6789"_s};
        QVERIFY(layout->SendOut(TRPOutput::skFax));
        const QStringList fax = FileNames(m_install->Path(u"FAX"_s));
        // Three page pictures and one text file. Sorted by name, "-P001.png" and its followers
        // come before ".txt", so index 0 is the first page and index 3 the text file that the log
        // line names.
        QCOMPARE(fax.size(), 4);
        QVERIFY(fax.at(0).endsWith(u"-P001.png"_s));
        QVERIFY(fax.at(3).endsWith(u".txt"_s));
        const QImage page(m_install->Path(u"FAX/"_s + fax.at(0)));
        // Fax pages are drawn at 200 dpi, giving 1654 x 2339 for A4, independent of the 96 dpi
        // that pictures use by default.
        QCOMPARE(page.size(), QSize(1654, 2339));
        const QStringList lines = LogLines(m_install->Path(u"LOG/Sendout.Log"_s));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.constFirst().endsWith(u"] 3 頁 傳至 02-2345-6789: FAX/"_s + fax.at(3)));
    }

    void sendRefused_data()
    {
        QTest::addColumn<bool>("library");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("logged");
        QTest::newRow("empty list: nothing opened, nothing called")
            << true << 1 << QStringList() << false << QStringList() << false;
        QTest::newRow("kind 3") << true << 3 << QStringList{u"a@b.c"_s} << false << QStringList() << false;
        QTest::newRow("library missing") << false << 1 << QStringList{u"a@b.c"_s} << false
                                         << QStringList{u"Load DLL Error Sendora.dll"_s} << false;
        // Neither entry counts as an address, the second because of the line break inside it.
        // SendOut still returns true here: the library was called and ran through, there was
        // merely nobody left to send to. The result alone does not say that something was sent.
        QTest::newRow("nothing sent: no log line")
            << true << 1 << QStringList{u"not an address"_s, u"x@y.z\r\nBcc: z@z.z"_s} << true << QStringList()
            << false;
        QTest::newRow("no fax number") << true << 2 << QStringList{u"a@b.c"_s} << true << QStringList() << false;
    }

    void sendRefused()
    {
        QFETCH(bool, library);
        QFETCH(int, kind);
        QFETCH(QStringList, recipients);
        QFETCH(bool, result);
        QFETCH(QStringList, messages);
        QFETCH(bool, logged);
        if (library)
            QVERIFY(m_install->InstallModule(QStringLiteral(SENDORA_MODULE), u"Sendora"_s));
        QFile::remove(m_install->Path(u"LOG/Sendout.Log"_s));
        const auto layout = Layout(1);
        layout->Recipients = recipients;
        TRPOutput &output = TRPOutput::Of(*layout);
        QCOMPARE(layout->SendOut(kind), result);
        QCOMPARE(Messages(), messages);
        if (!messages.isEmpty())
            QCOMPARE(m_dialogs->Records().constFirst().caption, u"Error"_s);
        // LogLines gives an empty list for a missing log and for an empty one, so this check asks
        // whether a line was written, not whether the log was opened. That difference is checked
        // through SendOutLogPath below.
        QCOMPARE(!LogLines(m_install->Path(u"LOG/Sendout.Log"_s)).isEmpty(), logged);
        // An empty list or a refused kind does not even open the log.
        if (recipients.isEmpty() || kind == 3)
            QVERIFY(output.SendOutLogPath().isEmpty());
        QVERIFY(!QDir(m_install->Path(u"OUTBOX"_s)).exists() || FileNames(m_install->Path(u"OUTBOX"_s)).isEmpty());
        QVERIFY(FileNames(m_install->Path(u"FAX"_s)).isEmpty());
    }

    void sendOutLog()
    {
        const auto layout = Layout(1);
        TRPOutput &output = TRPOutput::Of(*layout);
        // Closed: nothing is written.
        output.WriteSendOutLog(u"lost"_s);
        output.OpenSendOutLog();
        QVERIFY(output.SendOutLogOpen());
        QCOMPARE(output.SendOutLogPath(), m_install->Path(u"LOG/Sendout.Log"_s));
        output.WriteSendOutLog(u"first"_s);
        // CR, LF and tab are each replaced by one space, so the CR LF pair leaves two. Without
        // this a text could break the rule of one line per entry and five fields per line.
        output.WriteSendOutLog(u"two\r\nlines\tand a tab"_s);
        output.CloseSendOutLog();
        // Opening again must continue the existing file. The three lines found below are the two
        // of the first round and this one, and the text written while the log was closed is not
        // among them.
        output.OpenSendOutLog();
        output.WriteSendOutLog(u"傳真"_s);
        output.CloseSendOutLog();
        // The write test leaves nothing behind.
        QCOMPARE(FileNames(m_install->Path(u"LOG"_s)), QStringList{u"Sendout.Log"_s});
        const QStringList lines = LogLines(m_install->Path(u"LOG/Sendout.Log"_s));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).section(u'\t', 4), u"first"_s);
        QCOMPARE(lines.at(1).section(u'\t', 4), u"two  lines and a tab"_s);
        QCOMPARE(lines.at(2).section(u'\t', 4), u"傳真"_s);

        // A LOG folder that cannot be written: the per-user redirection.
        QVERIFY(QDir(m_install->Path(u"LOG"_s)).removeRecursively());
        // The folder is replaced by a file of the same name, so opening the log can neither use it
        // nor create it. The log then counts as open all the same, at a path below the test's user
        // folder, and its lines go there.
        QFile blocker(m_install->Path(u"LOG"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        output.OpenSendOutLog();
        QVERIFY(output.SendOutLogOpen());
        QVERIFY(output.SendOutLogPath().startsWith(m_userData.path()));
        QVERIFY(output.SendOutLogPath().endsWith(u"/LOG/Sendout.Log"_s));
        output.WriteSendOutLog(u"redirected"_s);
        output.CloseSendOutLog();
        QCOMPARE(LogLines(output.SendOutLogPath()).size(), 1);
    }

    // ---- preparation

    void preparePages()
    {
        const auto layout = Layout(3);
        QWidget other;
        other.show();
        m_owner->show();
        m_owner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
        // Both flags start with the opposite of what is expected, so the checks below fail if the
        // preview handler never runs.
        bool otherEnabledDuring = true;
        bool ownerEnabledDuring = false;
        // The format's own preview handler still runs, before the progress binds.
        int previews = 0;
        static const char key = 0;
        layout->QuickRep1()->SetOnPreview(TMethod::FromCallable<TNotifyEvent>(layout.get(), &key, [&](QObject *) {
            ++previews;
            otherEnabledDuring = other.isEnabled();
            ownerEnabledDuring = m_owner->isEnabled();
        }));
        // Kept for comparison after the pass. PreparePages takes part in the preview event while
        // it runs and has to leave the format's own handler in place afterwards, or the next run
        // of the report would call the wrong one.
        const TMethod handler = layout->QuickRep1()->OnPreview();
        TRPOutput &output = TRPOutput::Of(*layout);
        QVERIFY(!output.PagesReady());
        // A pass shorter than half a second shows no progress window.
        TShownDialogs shown;
        QVERIFY(output.PreparePages());
        QCOMPARE(shown.Count, 0);
        QVERIFY(output.PagesReady());
        // The pages stay with the report after the pass, ready for pictures, preview or print.
        // ConvertToPictures, by contrast, removes the pages it prepared when it is done.
        QCOMPARE(layout->QuickRep1()->QRPrinter()->PageCount(), 3);
        QCOMPARE(previews, 1);
        // During the pass other windows are disabled so that the user cannot start anything there,
        // but the window that started it stays enabled. Afterwards the others must be usable
        // again.
        QVERIFY(!otherEnabledDuring);
        QVERIFY(ownerEnabledDuring);
        QVERIFY(other.isEnabled());
        QVERIFY(layout->QuickRep1()->OnPreview() == handler);
        // The window that started the pass is the active one again.
        QCOMPARE(QApplication::activeWindow(), m_owner.get());
    }
};

// Supplies main with an application object, which the event filters and the windows need. The moc
// file has to be included below because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(tst_RPOutput)
#include "tst_rpoutput.moc"
