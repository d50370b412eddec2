// The preview window: its controls, the zoom and page boxes with their
// fallbacks, the page buttons and status panels, the paper information, the
// send menu, printing through the print set-up, saving through the filter
// library (and the saved-report format with "/q"), and the modal preview of
// a report format. A picture of the window is kept in the build folder
// (artifacts/rppreview.png) for a look by eye.
//
// The program runs with "/Q" among its arguments (see main).

#include "LayoutHost.h"
#include "OutputFixture.h"

#include "report/RPOutputF.h"
#include "report/RPPreviewF.h"

#include "platform/core/Application.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRExportFilterLibrary.h"
#include "platform/reports/QRExportSavedReport.h"
#include "platform/reports/QRPreview.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuardedApplication.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::ReadAll;

// Counts page objects in the raw bytes of the file. The character after "/Page" is part of each
// pattern so that the page tree's "/Type /Pages" is not counted as a page. A file that cannot be
// opened gives -1, which the print test uses to tell "nothing printed" from "no pages".
int PdfPageCount(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    return int(data.count("/Type /Page\n") + data.count("/Type /Page ") + data.count("/Type /Page/")
               + data.count("/Type /Page>"));
}

} // namespace

class tst_RPPreview : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TOutputInstallation> m_install;
    std::unique_ptr<TLayoutHost> m_host;
    std::unique_ptr<TOutputOwner> m_owner;
    std::unique_ptr<TfmtOutputTest> m_layout;
    TScriptedDialogService *m_dialogs = nullptr;

    // A preview of the test layout's pages, as the format shows it; owned by the layout.
    TRPPreview *Preview(int pages)
    {
        // Assigning the new layout destroys the previous one together with its preview, so a
        // pointer from an earlier call must not be used after a second one. The pages are prepared
        // before the window is made, which then opens on the first of them.
        m_layout = OutputFixture::NewLayout(*m_owner, *m_host, pages);
        if (!m_layout || !TRPOutput::Of(*m_layout).PreparePages())
            qFatal("the test layout cannot be prepared");
        return RPPreviewF::CreatePreview(*m_layout);
    }

    // Shows the window and gives it the keyboard.
    static bool Activate(TRPPreview *preview)
    {
        // Key clicks and focus checks work only in an active window, so tests that type call this
        // first. The wait gives up after a while and returns false, which the callers check.
        preview->SetWindowState(TForm::wsNormal);
        preview->show();
        preview->activateWindow();
        return QTest::qWaitForWindowActive(preview);
    }

private Q_SLOTS:
    void initTestCase() { OutputFixture::RegisterClasses(); }

    void init()
    {
        m_install = std::make_unique<TOutputInstallation>();
        QVERIFY(m_install->IsValid());
        m_host = std::make_unique<TLayoutHost>();
        // The window gets its texts by number from the host. These three are the title of the save
        // dialog, the question about pictures and the question about replacing a file; the %s in
        // the last one takes the full file name.
        m_host->SetMessage(u"120001007"_s, u"儲存報表檔案"_s);
        m_host->SetMessage(u"110001032"_s, u"報表含有圖片，匯出檔案時無法輸出圖片，是否繼續匯出？"_s);
        m_host->SetMessage(u"120001009"_s, u"檔案 [%s] 已經存在，是否覆蓋？"_s);
        m_owner = std::make_unique<TOutputOwner>(m_install->Root());
        m_dialogs = TestSupport::UseScriptedDialogs();
    }

    void cleanup()
    {
        // The print set-up is static and would outlast the test, while the callbacks set below
        // capture that test's local variables by reference. It is therefore cleared first, before
        // anything they refer to goes.
        TRPPreview::SetPrintSetup({});
        // Frees the preview along with the layout that owns it, and has to come before the owner
        // and the host the layout was made with.
        m_layout.reset();
        m_owner.reset();
        m_host.reset();
        m_install.reset();
        Dialogs::SetService(nullptr);
        m_dialogs = nullptr;
    }

    // ---- the window

    void controls()
    {
        TRPPreview *preview = Preview(3);
        QCOMPARE(preview->Caption(), u"預覽"_s);
        QVERIFY(preview->KeyPreview());
        QCOMPARE(preview->Position(), TForm::poScreenCenter);
        QCOMPARE(preview->ReportFormat(), m_layout.get());
        QCOMPARE(preview->Report(), m_layout->QuickRep1());
        QStringList items;
        for (int i = 0; i < preview->cboZoom->count(); ++i)
            items.append(preview->cboZoom->itemText(i));
        // The list is ordered from large to small and holds bare numbers, as the percent sign is
        // in the label. Its largest and smallest entries are also the limits for a typed zoom.
        QCOMPARE(items, (QStringList{u"200"_s, u"150"_s, u"100"_s, u"75"_s, u"50"_s, u"20"_s}));
        QCOMPARE(preview->lblScale->text(), u"  縮放比率(%)"_s);
        QCOMPARE(preview->lblPageNo->text(), u"  頁次："_s);
        // The page buttons carry their own captions over their actions'.
        QCOMPARE(preview->btnFirstPage->text(), u"首頁"_s);
        QCOMPARE(preview->btnPreviousPage->text(), u"上頁"_s);
        QCOMPARE(preview->btnNextPage->text(), u"下頁"_s);
        QCOMPARE(preview->btnLastPage->text(), u"末頁"_s);
        QCOMPARE(preview->actFirstPage->text(), u"第一頁"_s);
        QCOMPARE(preview->actZoomToPage->text(), u"整頁"_s);
        QCOMPARE(preview->actZoomToPage->toolTip(), u"自動縮放至整頁"_s);
        QCOMPARE(preview->actZoomToWidth->toolTip(), u"自動縮放至頁寬"_s);
        QCOMPARE(preview->btnZoomToPage->text(), u"整頁"_s);
        QCOMPARE(preview->btnSend->text(), u"傳送"_s);
        QCOMPARE(preview->btnPrint->text(), u"列印"_s);
        QCOMPARE(preview->ToolButton1->text(), u"儲存"_s);
        QCOMPARE(preview->btnExit->text(), u"離開"_s);
        QCOMPARE(preview->mnuEMail->text(), u"電子郵件"_s);
        QCOMPARE(preview->mnuFax->text(), u"傳真"_s);
        QCOMPARE(preview->moPaperSize->toPlainText().split(u'\n').size(), 28);
        QCOMPARE(preview->moUnits->toPlainText().split(u'\n'),
                 (QStringList{u"MM"_s, u"Inches"_s, u"Pixels"_s, u"Characters"_s, u"Native"_s}));
        QCOMPARE(preview->cboZoom->currentText(), u"100"_s);
        // The box and the preview control each hold the zoom, so both are checked: they have to
        // agree from the start, without the user touching the box.
        QCOMPARE(preview->QRPreview->Zoom(), 100);
        QCOMPARE(preview->StatusPanel0->text(), u"1 / 3"_s);
    }

    void unboundWindow()
    {
        // Before a printer object is bound, and for a report without pages,
        // the page box shows 0.
        TRPPreview preview(nullptr);
        QCOMPARE(preview.edtPageNo->text(), u"0"_s);
        TQRPrinter empty;
        // A printer object that exists but holds no pages is a different case from none at all.
        // GotoPage(1) then has no page to go to and must show 0 and not the number asked for.
        preview.QRPreview->SetQRPrinter(&empty);
        preview.GotoPage(1);
        QCOMPARE(preview.edtPageNo->text(), u"0"_s);
        preview.UpdatePageState();
        for (QToolButton *button :
             {preview.btnFirstPage, preview.btnPreviousPage, preview.btnNextPage, preview.btnLastPage})
            QVERIFY(!button->isEnabled());
        // With no pages the position panel stays empty instead of showing something like "0 / 0".
        QCOMPARE(preview.StatusPanel0->text(), QString());
        // No report: printing does nothing.
        preview.actPrintExecute(nullptr);
    }

    void paperInfo_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("text");
        QTest::newRow("A4 in millimetres")
            << int(TQRPage::A4) << int(TQuickRep::MM) << 0 << u" 紙張格式 : A4 ( 297 x 210 / MM ) "_s;
        QTest::newRow("Letter in inches")
            << int(TQRPage::Letter) << int(TQuickRep::Inches) << 0 << u" 紙張格式 : Letter ( 11 x 8.5 / Inches ) "_s;
        // The text gives the paper's own height and width, so turning the page does not swap them:
        // A4 reads 297 x 210 in both orientations. The numbers are converted to the report's unit
        // without trailing zeros, such as 8.5 and 11 for Letter.
        QTest::newRow("A4 landscape") << int(TQRPage::A4) << int(TQuickRep::MM) << 1
                                      << u" 紙張格式 : A4 ( 297 x 210 / MM ) "_s;
    }

    void paperInfo()
    {
        QFETCH(int, paper);
        QFETCH(int, units);
        QFETCH(int, orientation);
        QFETCH(QString, text);
        // Builds the layout directly because units, paper and orientation have to be set before
        // SetReport reads them. No pages are needed, so the pass that Preview() would run is left
        // out.
        m_layout = OutputFixture::NewLayout(*m_owner, *m_host, 1);
        TQuickRep *report = m_layout->QuickRep1();
        report->SetUnits(TQuickRep::TQRUnit(units));
        report->Page()->SetPaperSize(TQRPage::TQRPaperSize(paper));
        report->Page()->SetOrientation(TQRPage::TPrinterOrientation(orientation));
        TRPPreview preview(m_layout.get());
        preview.SetReport(report);
        QCOMPARE(preview.StatusPanel1->text(), text);
        // Shown once.
        preview.SetReport(report);
        QCOMPARE(preview.StatusPanel1->text(), text);
    }

    // ---- zoom and pages

    void zoomBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("chosen"); // chosen from the list, else typed and left
        QTest::addColumn<int>("zoom");
        // A typed number is held within 20 to 200, so 500 becomes 200 and 5 becomes 20. Text that
        // is no number gives 100. A value between the limits is taken as it is, even if the list
        // lacks it, like 120.
        QTest::newRow("500 left") << u"500"_s << false << 200;
        QTest::newRow("5 left") << u"5"_s << false << 20;
        QTest::newRow("letters left") << u"abc"_s << false << 100;
        QTest::newRow("120 left") << u"120"_s << false << 120;
        QTest::newRow("item 75 chosen") << u"75"_s << true << 75;
        QTest::newRow("item 20 chosen") << u"20"_s << true << 20;
    }

    void zoomBox()
    {
        QFETCH(QString, text);
        QFETCH(bool, chosen);
        QFETCH(int, zoom);
        TRPPreview *preview = Preview(3);
        QVERIFY(Activate(preview));
        if (chosen) {
            const int index = preview->cboZoom->findText(text);
            QVERIFY(index >= 0);
            preview->cboZoom->setCurrentIndex(index);
            // QComboBox emits activated only when a user picks an item, not when the index is set
            // in code, so the test sends the signal itself to reach the window's handler.
            Q_EMIT preview->cboZoom->activated(index);
        } else {
            preview->cboZoom->setFocus();
            QTRY_VERIFY(preview->cboZoom->hasFocus());
            // The box already shows "100"; selecting it first makes the typed text replace it.
            // Otherwise the digits would be added to the old ones.
            preview->cboZoom->lineEdit()->selectAll();
            QTest::keyClicks(preview->cboZoom->lineEdit(), text);
            // Enter moves on, which leaves the box.
            QTest::keyClick(preview->cboZoom->lineEdit(), Qt::Key_Return);
            QVERIFY(!preview->cboZoom->hasFocus());
        }
        QCOMPARE(preview->QRPreview->Zoom(), zoom);
        // The box is written back with the zoom really used, so a value that was cut or refused
        // does not stay on display.
        QCOMPARE(preview->cboZoom->currentText(), QString::number(zoom));
    }

    void zoomFallbacks_data()
    {
        // The two columns belong to two functions: the first turns text into a number and falls
        // back to 100, the second also keeps the result within the smallest and largest list
        // entry. So "-5" gives -5 and 20, while "12.5" is not a whole number and gives 100 in
        // both.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("unbounded");
        QTest::addColumn<int>("bounded");
        QTest::newRow("500") << u"500"_s << 500 << 200;
        QTest::newRow("200") << u"200"_s << 200 << 200;
        QTest::newRow("20") << u"20"_s << 20 << 20;
        QTest::newRow("19") << u"19"_s << 19 << 20;
        QTest::newRow("-5") << u"-5"_s << -5 << 20;
        QTest::newRow("empty") << QString() << 100 << 100;
        QTest::newRow("12.5") << u"12.5"_s << 100 << 100;
        QTest::newRow("letters") << u"x"_s << 100 << 100;
    }

    void zoomFallbacks()
    {
        QFETCH(QString, text);
        QFETCH(int, unbounded);
        QFETCH(int, bounded);
        QCOMPARE(TRPPreview::ZoomOfText(text), unbounded);
        QCOMPARE(TRPPreview::BoundedZoomOfText(text, TRPPreview::ZoomItems), bounded);
    }

    void pageBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        // Numbers outside the report go to the nearest page, so 0 and -3 give 1 and 99 gives 5.
        // Text that is no number changes nothing, which with the start on page 3 leaves 3.
        QTest::newRow("0") << u"0"_s << 1;
        QTest::newRow("-3") << u"-3"_s << 1;
        QTest::newRow("beyond the last") << u"99"_s << 5;
        QTest::newRow("4") << u"4"_s << 4;
        QTest::newRow("a letter keeps the page") << u"a"_s << 3;
        QTest::newRow("empty keeps the page") << QString() << 3;
    }

    void pageBox()
    {
        QFETCH(QString, text);
        QFETCH(int, page);
        TRPPreview *preview = Preview(5);
        QVERIFY(Activate(preview));
        // Starts in the middle, so that keeping the current page can be told from falling back to
        // the first or the last.
        preview->GotoPage(3);
        preview->edtPageNo->setFocus();
        QTRY_VERIFY(preview->edtPageNo->hasFocus());
        preview->edtPageNo->clear();
        QTest::keyClicks(preview->edtPageNo, text);
        // This is the Enter key of the number pad; the zoom box is tested with the main Return
        // key. Both have to move the focus on, because leaving the box is what applies its text.
        QTest::keyClick(preview->edtPageNo, Qt::Key_Enter);
        QVERIFY(!preview->edtPageNo->hasFocus());
        QCOMPARE(preview->QRPreview->PageNumber(), page);
        QCOMPARE(preview->edtPageNo->text(), QString::number(page));
        QCOMPARE(preview->StatusPanel0->text(), u"%1 / 5"_s.arg(page));
    }

    void pageButtons_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("back");    // first and previous enabled
        QTest::addColumn<bool>("forward"); // next and last enabled
        // A report of one page is on its first and last page at once, so both directions are off.
        // Page 3 of 5 is the case with both on.
        QTest::newRow("page 1 of 1") << 1 << 1 << false << false;
        QTest::newRow("page 1 of 5") << 5 << 1 << false << true;
        QTest::newRow("page 3 of 5") << 5 << 3 << true << true;
        QTest::newRow("page 5 of 5") << 5 << 5 << true << false;
    }

    void pageButtons()
    {
        QFETCH(int, pages);
        QFETCH(int, page);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        TRPPreview *preview = Preview(pages);
        preview->GotoPage(page);
        QCOMPARE(preview->StatusPanel0->text(), u"%1 / %2"_s.arg(page).arg(pages));
        QCOMPARE(preview->btnFirstPage->isEnabled(), back);
        QCOMPARE(preview->btnPreviousPage->isEnabled(), back);
        QCOMPARE(preview->btnNextPage->isEnabled(), forward);
        QCOMPARE(preview->btnLastPage->isEnabled(), forward);
        // Only the buttons are switched, never the actions.
        QVERIFY(preview->actFirstPage->isEnabled() && preview->actLastPage->isEnabled());
    }

    void pageMoves()
    {
        TRPPreview *preview = Preview(5);
        // The clicks go 5, 4, 1, 2, so that each button makes a move that can be seen. The page
        // box and the panel are checked at the end to show that they follow the buttons too.
        preview->btnLastPage->click();
        QCOMPARE(preview->QRPreview->PageNumber(), 5);
        preview->btnPreviousPage->click();
        QCOMPARE(preview->QRPreview->PageNumber(), 4);
        preview->btnFirstPage->click();
        QCOMPARE(preview->QRPreview->PageNumber(), 1);
        preview->btnNextPage->click();
        QCOMPARE(preview->QRPreview->PageNumber(), 2);
        QCOMPARE(preview->edtPageNo->text(), u"2"_s);
        QCOMPARE(preview->StatusPanel0->text(), u"2 / 5"_s);
    }

    void fitting()
    {
        TRPPreview *preview = Preview(2);
        // A fixed size makes the fitted zoom predictable: in a window wider than high, a portrait
        // page is limited by the height, so fitting the width afterwards must give a larger zoom.
        preview->resize(900, 700);
        preview->show();
        preview->btnZoomToPage->click();
        QCOMPARE(preview->QRPreview->ZoomState(), TQRPreview::zsZoomToFit);
        const int fit = preview->QRPreview->Zoom();
        QVERIFY(fit > 20 && fit < 100);
        // The fitted zoom is rarely an entry of the list, yet the box has to show it as a number.
        QCOMPARE(preview->cboZoom->currentText(), QString::number(fit));
        preview->btnZoomToWidth->click();
        QCOMPARE(preview->QRPreview->ZoomState(), TQRPreview::zsZoomToWidth);
        QVERIFY(preview->QRPreview->Zoom() > fit);
        QCOMPARE(preview->cboZoom->currentText(), QString::number(preview->QRPreview->Zoom()));
        // A zoom of the box ends fitting.
        preview->SetZoom(150);
        QCOMPARE(preview->QRPreview->ZoomState(), TQRPreview::zsDefault);
        // The fit action is checked while it is in force, so setting a zoom has to release it as
        // well as the state of the preview control.
        QVERIFY(!preview->actZoomToWidth->isChecked());
    }

    void sendFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("mail");
        QTest::addColumn<bool>("fax");
        QTest::newRow("0") << 0 << false << false << false;
        // The flags are bits: 1 allows e-mail and 2 allows fax, so 3 allows both. The button is
        // enabled as soon as one of them is set, while each menu item follows its own bit.
        QTest::newRow("1 e-mail") << 1 << true << true << false;
        QTest::newRow("2 fax") << 2 << true << false << true;
        QTest::newRow("3 both") << 3 << true << true << true;
    }

    void sendFlags()
    {
        QFETCH(int, flags);
        QFETCH(bool, button);
        QFETCH(bool, mail);
        QFETCH(bool, fax);
        TRPPreview preview(nullptr);
        preview.SetSendOutFlags(flags);
        QCOMPARE(preview.btnSend->isEnabled(), button);
        QCOMPARE(preview.mnuEMail->isEnabled(), mail);
        QCOMPARE(preview.mnuFax->isEnabled(), fax);
    }

    void sendMenu()
    {
        QVERIFY(m_install->InstallModule(QStringLiteral(SENDORA_MODULE), u"Sendora"_s));
        TRPPreview *preview = Preview(2);
        m_layout->Recipients = {u"boss@example.com"_s, u"02-2345-6789"_s};
        // The list of the pages shown is the one of the pass that made them.
        QVERIFY(TRPOutput::Of(*m_layout).PreparePages());
        // The pass just made replaced the report's printer object, so the window is bound to the
        // new one. Preview() had run its pass before the recipients were set, and its pages would
        // go with an empty list.
        preview->QRPreview->SetQRPrinter(m_layout->QuickRep1()->QRPrinter());
        QVERIFY(preview->btnSend->isEnabled());
        preview->mnuEMail->trigger();
        // The list mixes an address and a phone number. Each way of sending takes the entries it
        // can use, so one mail and one fax come out of the same list.
        QCOMPARE(QDir(m_install->Path(u"OUTBOX"_s)).entryList(QDir::Files).size(), 1);
        preview->mnuFax->trigger();
        QCOMPARE(QDir(m_install->Path(u"FAX"_s)).entryList({u"*.txt"_s}, QDir::Files).size(), 1);
    }

    void escapeCloses()
    {
        // The window deletes itself when it closes, so the test holds it in a QPointer, which
        // turns null then. The deletion is not immediate, which is why the last check waits for
        // it.
        QPointer<TRPPreview> preview = Preview(1);
        QVERIFY(Activate(preview));
        QWidget *focus = QApplication::focusWidget();
        // The key goes to the control that has the focus if that belongs to the preview, as with a
        // real key press, and otherwise to the window. Either way the window must see it, wherever
        // the cursor is.
        QTest::keyClick(focus && focus->window() == preview ? focus : preview.data(), Qt::Key_Escape);
        QVERIFY(preview->isHidden());
        // Closing frees the window.
        QTRY_VERIFY(!preview);
    }

    // ---- print

    void print_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("pages");
        QTest::newRow("all pages") << true << 0 << 0 << 3;
        QTest::newRow("pages 2 to 3") << true << 2 << 3 << 2;
        // Nothing is written when the set-up is cancelled, so the page count is the -1 that
        // PdfPageCount gives for a missing file.
        QTest::newRow("cancelled") << false << 0 << 0 << -1;
    }

    void print()
    {
        QFETCH(bool, confirm);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, pages);
        TRPPreview *preview = Preview(3);
        const QString pdf = m_install->Path(u"print.pdf"_s);
        int setupPages = 0;
        // The callback takes the place of the system's print dialog: it fills in the printer and
        // returns true to print or false for a cancel. It also checks that it was given the
        // preview as parent; any other window counts as a cancel and makes the printing rows fail.
        TRPPreview::SetPrintSetup([&](QPrinter &printer, int pageCount, QWidget *parent) {
            setupPages = pageCount;
            if (parent != preview || !confirm)
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // Two copies are asked for, yet the expected counts stay at 3 and 2 pages. The number
            // of copies is passed on as a setting and does not repeat the pages in the PDF.
            printer.setCopyCount(2);
            if (from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            }
            return true;
        });
        // Gives the format a known state, so that the check below shows the change to printing on
        // a confirmed set-up and no change on a cancelled one.
        m_layout->SetState(TRPBaseFmt::stPreviewing);
        preview->btnPrint->click();
        QCOMPARE(setupPages, 3);
        QCOMPARE(PdfPageCount(pdf), pages);
        QCOMPARE(m_layout->State(), quint8(confirm ? TRPBaseFmt::stPrinting : TRPBaseFmt::stPreviewing));
        if (confirm) {
            // The choices stay with the report's printer settings.
            const TQRPrinterSettings *settings = m_layout->QuickRep1()->PrinterSettings();
            // A range of 0 to 0 stands for the whole report, as in the first row.
            QCOMPARE(settings->FirstPage(), from);
            QCOMPARE(settings->LastPage(), to);
            QCOMPARE(settings->Copies(), 2);
        }
    }

    void printUsesTheFormatsPage()
    {
        // The pages shown and printed are the format's as its owner set it
        // up for the run: paper and margins.
        m_layout = OutputFixture::NewLayout(*m_owner, *m_host, 1);
        m_layout->QuickRep1()->Page()->SetPaperSize(TQRPage::Letter);
        m_layout->QuickRep1()->Page()->SetLeftMargin(30);
        // The pass has to follow the changes of paper and margin, because the finished pages keep
        // the positions they were laid out with. That is why this test does not use Preview(),
        // which prepares the pages straight away.
        QVERIFY(TRPOutput::Of(*m_layout).PreparePages());
        TRPPreview *preview = RPPreviewF::CreatePreview(*m_layout);
        const TQRDocument &document = preview->QRPreview->QRPrinter()->Document();
        // Starts far beyond any page, so the first text item always replaces it. If the page held
        // no text the value would stay and the comparison below would fail.
        double left = 1e9;
        for (const TQRPageItem &item : document.Page(0).Items) {
            if (item.Kind == TQRItemKind::Text)
                left = std::min<double>(left, item.Left);
        }
        // Positions in the document are in points, 72 to an inch. A margin of 30 mm is 85.04
        // points, and 85.04 * 25.4 / 72 brings it back to 30.
        QCOMPARE(qRound(left * 25.4 / 72), 30);
        const QString pdf = m_install->Path(u"letter.pdf"_s);
        TRPPreview::SetPrintSetup([&](QPrinter &printer, int, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        preview->btnPrint->click();
        // Letter: 612 x 792 points.
        QVERIFY(ReadAll(pdf).contains("/MediaBox [0 0 612 792]"));
    }

    // ---- save

    void saveFilter()
    {
        // The library lists the filters of the formats that exist.
        Preview(1);
        const QString library = TQRExportFilterLibrary::Instance().SaveDialogFilterString();
        QVERIFY(library.startsWith(u"Report File (*.QRP)|*.QRP|"_s));
        QStringList saved;
        // A filter string is a row of descriptions and patterns in turn, separated by "|", so
        // entries can move only as pairs. With false the saved-report pair is taken out and handed
        // back through the last argument; with true it is put at the end, so that it is no longer
        // the first choice offered.
        const QString four = TRPPreview::SaveFilter(library, false, &saved);
        QCOMPARE(four, u"Word RTF Document (*.rtf)|*.rtf|Excel Spreadsheet (*.xls)|*.xls|"
                       "Text File (*.txt)|*.txt|HTML Document (*.htm)|*.htm"_s);
        QCOMPARE(saved, (QStringList{u"Report File (*.QRP)"_s, u"*.QRP"_s}));
        QCOMPARE(TRPPreview::SaveFilter(library, true), four + u"|Report File (*.QRP)|*.QRP"_s);
        // "/Q" is among this program's arguments.
        QVERIFY(TRPPreview::SavedReportSwitch());
    }

    void save_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("rich text") << u"rep.rtf"_s << QByteArray("{\\rtf1");
        QTest::newRow("text") << u"rep.txt"_s << QByteArray();
        QTest::newRow("saved report") << u"rep.QRP"_s << QByteArray("MOXQRP\r\n");
    }

    void save()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, start);
        TRPPreview *preview = Preview(3);
        const QString fileName = m_install->Path(file);
        // The answer is queued before the click, because the click runs the whole save, dialog
        // included, before it returns.
        m_dialogs->AnswerFile(fileName);
        preview->ToolButton1->click();
        QCOMPARE(m_dialogs->Records().constFirst().kind, TDialogRecord::SaveFile);
        QCOMPARE(m_dialogs->Records().constFirst().text, u"儲存報表檔案"_s);
        // The window's own message has no exclamation mark at the end, unlike the one TRPOutput
        // shows for an export. The two texts are separate and must not be merged.
        QCOMPARE(m_dialogs->Messages(), QStringList{u"匯出檔案"_s + fileName + u"成功"_s});
        QVERIFY(ReadAll(fileName).startsWith(start));
        if (file.endsWith(u".QRP"_s)) {
            TQRDocument document;
            // Reads the file back instead of trusting its first bytes: the saved report must load
            // again with all three pages.
            QVERIFY(QRExportSavedReport::Load(fileName, document));
            QCOMPARE(document.PageCount(), 3);
        }
    }

    void saveOverExisting_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no keeps the file") << int(IDNO);
        QTest::newRow("yes replaces it") << int(IDYES);
    }

    void saveOverExisting()
    {
        QFETCH(int, answer);
        TRPPreview *preview = Preview(2);
        const QString fileName = m_install->Path(u"old.rtf"_s);
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
        old.close();
        m_dialogs->AnswerFile(fileName);
        // Both answers are queued up front: the file name goes to the save dialog, the other one
        // to the question that follows it because the file exists.
        m_dialogs->AnswerMessage(answer);
        preview->ToolButton1->click();
        QStringList expected{u"檔案 ["_s + fileName + u"] 已經存在，是否覆蓋？"_s};
        if (answer == IDYES)
            expected.append(u"匯出檔案"_s + fileName + u"成功"_s);
        QCOMPARE(m_dialogs->Messages(), expected);
        // Record 0 is the save dialog and record 1 the question. Masking with MB_YESNO checks the
        // buttons and leaves the icon open.
        QCOMPARE(m_dialogs->Records().at(1).flags & MB_YESNO, MB_YESNO);
        QCOMPARE(ReadAll(fileName).startsWith("{\\rtf1"), answer == IDYES);
        if (answer == IDNO)
            QCOMPARE(ReadAll(fileName), QByteArray("old contents"));
    }

    void savePictures_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("yes, yes: the dialog follows") << QList<int>{IDYES, IDYES} << 2 << true;
        // A no ends the save there and then: no second question and no file dialog. The dialog
        // comes only after each question was answered with yes.
        QTest::newRow("no to the first stops at once") << QList<int>{IDNO} << 1 << false;
        QTest::newRow("yes, no") << QList<int>{IDYES, IDNO} << 2 << false;
    }

    void savePictures()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        QFETCH(bool, dialog);
        TRPPreview *preview = Preview(1);
        // Two enabled pictures ask; a disabled one does not.
        for (int i = 0; i < 3; ++i) {
            // The pictures are added after the pages were prepared. They are asked about all the
            // same, since the save looks at the format's controls at that moment and not at the
            // finished pages.
            auto *image = new TQRImage(m_layout.get(), m_layout->bndDetail);
            image->SetName(u"imgPicture%1"_s.arg(i));
            // Pictures 0 and 2 stay enabled and number 1 is switched off, which gives two
            // questions for three pictures.
            image->SetEnabled(i != 1);
        }
        for (int answer : std::as_const(answers))
            m_dialogs->AnswerMessage(answer);
        preview->ToolButton1->click();
        const QList<TDialogRecord> records = m_dialogs->Records();
        int asked = 0;
        for (const TDialogRecord &record : records) {
            if (record.kind == TDialogRecord::Message
                && record.text == u"報表含有圖片，匯出檔案時無法輸出圖片，是否繼續匯出？"_s) {
                ++asked;
                QCOMPARE(record.caption, u"預覽"_s);
                QCOMPARE(record.flags, MB_YESNO);
            }
        }
        QCOMPARE(asked, questions);
        QCOMPARE(records.constLast().kind == TDialogRecord::SaveFile, dialog);
    }

    void saveFails()
    {
        TRPPreview *preview = Preview(2);
        QFile blocker(m_install->Path(u"TEMP/x"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString fileName = m_install->Path(u"TEMP/x/rep.rtf"_s);
        m_dialogs->AnswerFile(fileName);
        preview->ToolButton1->click();
        QCOMPARE(m_dialogs->Messages(), QStringList{u"匯出檔案"_s + fileName + u"失敗"_s});
        QCOMPARE(QDir(m_install->Path(u"TEMP"_s)).entryList(QDir::Files), QStringList{u"x"_s});
        // The window stays usable.
        preview->btnNextPage->click();
        QCOMPARE(preview->QRPreview->PageNumber(), 2);
        // Cancelling the dialog saves nothing and says nothing.
        m_dialogs->Clear();
        // An empty name is how the scripted service reports a cancelled file dialog.
        m_dialogs->AnswerFile(QString());
        preview->ToolButton1->click();
        QVERIFY(m_dialogs->Messages().isEmpty());
    }

    // ---- the format's preview

    void previewReport()
    {
        m_layout = OutputFixture::NewLayout(*m_owner, *m_host, 3);
        QPointer<TRPPreview> shown;
        QString position;
        // Once the modal window shows: what it shows, then its exit button.
        QTimer poll;
        // PreviewReport blocks until the modal window is closed, so the test cannot go on after
        // calling it. The timer runs inside the modal loop, finds the window there and closes it;
        // without it the call would never return.
        connect(&poll, &QTimer::timeout, this, [&] {
            const QList<QWidget *> windows = QApplication::topLevelWidgets();
            for (QWidget *window : windows) {
                auto *preview = qobject_cast<TRPPreview *>(window);
                if (preview && preview->isVisible() && preview->IsModal()) {
                    // Stopped before the click so that a further tick cannot handle the closing
                    // window a second time. The panel's text is copied first as well, since the
                    // window is gone by the time it is compared.
                    poll.stop();
                    shown = preview;
                    position = preview->StatusPanel0->text();
                    preview->btnExit->click();
                }
            }
        });
        poll.start(10);
        QVERIFY(RPPreviewF::PreviewReport(*m_layout));
        QCOMPARE(position, u"1 / 3"_s);
        // The window and the pages are gone afterwards.
        QVERIFY(!m_layout->QuickRep1()->QRPrinter());
        QTRY_VERIFY(!shown);
    }

    void picture()
    {
        TRPPreview *preview = Preview(3);
        preview->SetWindowState(TForm::wsNormal);
        preview->resize(1000, 640);
        preview->show();
        // Page 2 of 3 puts the buttons of both directions in their enabled state for the picture.
        preview->GotoPage(2);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        // Without the variable the picture goes below the current folder. The folder is created if
        // needed, because saving an image does not create one.
        const QString folder = QDir(qEnvironmentVariable("MOX_BUILD_DIR", u"."_s)).filePath(u"artifacts"_s);
        QDir().mkpath(folder);
        QVERIFY(preview->grab().save(folder + u"/rppreview.png"_s));
    }
};

int main(int argc, char **argv)
{
    // The saved-report format is offered only with "/q" on the command line.
    std::vector<char *> arguments(argv, argv + argc);
    char saved[] = "/Q";
    arguments.push_back(saved);
    // Qt's application object keeps a reference to the count and uses the argument array while it
    // lives, so both are locals declared before it and outlast it.
    int count = int(arguments.size());
    TGuardedApplication app(count, arguments.data());
    tst_RPPreview test;
    // The test runner gets the original arguments without the added switch. It takes words it does
    // not know for names of test functions and would stop at "/Q".
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rppreview.moc"
