// The daily income report on the desktop, as a clerk meets it in moxhost on
// the demo company with the host's real calendar and picker windows: the
// window that pressed F2 is active again afterwards, a mistyped date says so
// and keeps the focus, the first condition field has the focus on opening,
// the pickers show captions, the preview turns pages with the keyboard,
// zooms with Ctrl+wheel, finds text and shows a page strip, save dialogs
// suggest a file name, and window sizes are remembered. Pictures of the
// windows go to the build folder's tests/artefacts for a look by eye.

#include "tst_rpbaseopt_windows.h"

#include "controls/SpeedButton.h"
#include "controls/urEdit.h"
#include "controls/urPictureStore.h"
#include "demo/DemoInstallation.h"
#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "outside/host_app/MainForm.h"
#include "outside/host_app/PickerDialog.h"
#include "platform/core/Application.h"
#include "platform/reports/QRPageStrip.h"
#include "platform/reports/QRPreview.h"
#include "platform/reports/QRPrinter.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuardedApplication.h"
#include "report/RPFindBar.h"
#include "report/RPPreviewF.h"
#include "report/RPToolbarT.h"
#include "tests/support/OptionsWindow.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::Control;
using TestSupport::FindOptionsWindow;
using TestSupport::OnModal;
using TestSupport::PressKey;
using TestSupport::ProcessDeferredDeletes;

} // namespace

// Every test opens a session of its own through Open and leaves it to cleanup, while the demo
// installation and the scripted dialog service from initTestCase serve them all. A modal window
// blocks the key press that opens it, so a test first registers a handler with OnModal, then
// presses the key. The handler works the modal window, copies what it sees into the test's locals
// and closes the window, and most checks follow once the key press has returned.
class tst_Kqdrp11oDesktop : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_install;
    // Not owned here. The test that swaps the dialog service keeps the scripted one alive in a
    // local and puts it back, so cleanup can still use this pointer.
    TScriptedDialogService *m_dialogs = nullptr;
    std::unique_ptr<THostSession> m_session;
    // Turns null by itself when the window is deleted, so cleanup copes with a test that closed
    // the window or never got one.
    QPointer<TRPBaseOpt> m_window;

    // A desktop session of the company with the report's window open and active.
    bool Open(const QString &company)
    {
        THostOptions options;
        options.Install = m_install;
        options.Company = company;
        options.User = u"ADMIN"_s;
        // The new session is built before the assignment destroys an old one. A test that opens
        // twice therefore has to reset m_session first, as mainFormKeepsItsGeometry does.
        m_session = std::make_unique<THostSession>(options);
        if (!m_session->Start())
            return false;
        m_session->ShowMainForm();
        // The form's own signal is emitted directly, so no control of the main form has to be
        // operated to reach the report.
        Q_EMIT m_session->MainForm()->OpenRequested(u"KQDRP11"_s);
        m_window = FindOptionsWindow();
        if (!m_window)
            return false;
        // Activation is only a request to the window system. The wait matters because the focus
        // checks and key presses in the tests need an active window.
        m_window->activateWindow();
        return QTest::qWaitForWindowActive(m_window);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_install = m_dir.filePath(u"install"_s);
        TDemoOptions options;
        options.Out = m_install;
        // previewKeysSearchAndStrip needs more than three pages and clicks the third, so this
        // number can't be lowered freely.
        options.Lines = 600;
        options.ModulesFrom = qEnvironmentVariable("MOX_BUILD_DIR", QDir::currentPath()) + u"/bin"_s;
        QString error;
        // A failure here makes Qt Test leave out all the test functions, so they can rely on a
        // complete installation.
        QVERIFY2(DemoInstallation::Create(options, &error), qPrintable(error));
        // moxhost finds the button picture library beside itself in bin/; this
        // test program lives in tests/.
        urPictureStore::SetInstallDir(options.ModulesFrom);
        m_dialogs = TestSupport::UseScriptedDialogs();
    }

    void cleanup()
    {
        // Runs after every test function, a failed one too. The window goes first, then its
        // session, and pending deletions are carried out after each step so that nothing of this
        // test lives on into the next.
        if (m_window)
            m_window->close();
        ProcessDeferredDeletes();
        m_session.reset();
        ProcessDeferredDeletes();
        // Records and answers left over would spoil the next test: saveDialogsSuggestAName counts
        // on exactly one record.
        m_dialogs->Clear();
    }

    void firstFieldHasTheFocus_data()
    {
        // Each row pairs a company with the object name of the field that should have the focus,
        // since the two companies' windows begin with different fields.
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("field");
        QTest::newRow("DA2: the first warehouse") << u"DEMO2"_s << u"edStoreId01"_s;
        QTest::newRow("DA1: the first date") << u"DEMO1"_s << u"edDate01"_s;
    }

    void firstFieldHasTheFocus()
    {
        QFETCH(QString, company);
        QFETCH(QString, field);
        QVERIFY(Open(company));
        // Open has already waited for the activation, so a plain comparison is enough. Without an
        // active window Qt would report no focus widget at all.
        QCOMPARE(QApplication::focusWidget(), Control<QWidget>(m_window, field));
        // The window stays above the main form.
        QCOMPARE(m_window->windowHandle()->transientParent(), m_session->MainForm()->windowHandle());
        QVERIFY(m_window->grab().save(TestSupport::ArtefactDir() + u"/desktop_options_"_s + company + u".png"_s));
        // The tool bar's tooltips are the messages' texts; every button has a glyph of its own.
        TtobReport *toolbar = m_window->Toolbar();
        // The button itself carries only a message number; HintText gives the words for it.
        QCOMPARE(toolbar->btnPrint->Hint(), u"120002001"_s);
        QCOMPARE(toolbar->HintText(TtobReport::bPrint), u"列印報表"_s);
        QCOMPARE(toolbar->HintText(TtobReport::bConvExcel), u"將報表轉成 Excel 檔"_s);
        // A help event made by hand asks for the tooltip without moving the real mouse. It needs
        // the same point twice, in the button's coordinates and in the screen's.
        QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), toolbar->btnPrint->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(toolbar->btnPrint, &hover);
        QTRY_COMPARE(QToolTip::text(), u"列印報表"_s);
        // Copies of one image share their cache key, so the set reaches ButtonCount only if no two
        // buttons return the same shared image. The pixels themselves are not compared.
        QSet<qint64> glyphs;
        for (int b = 0; b < TtobReport::ButtonCount; ++b) {
            const QImage glyph = toolbar->Button(TtobReport::TButton(b))->Glyph();
            QVERIFY2(!glyph.isNull(), qPrintable(toolbar->Button(TtobReport::TButton(b))->Name()));
            glyphs.insert(glyph.cacheKey());
        }
        QCOMPARE(glyphs.size(), int(TtobReport::ButtonCount));
        QVERIFY(toolbar->grab().save(TestSupport::ArtefactDir() + u"/desktop_toolbar.png"_s));
    }

    void f2HandsTheActivationBack()
    {
        QVERIFY(Open(u"DEMO2"_s));
        auto *store1 = Control<TurButtonEdit>(m_window, u"edStoreId01");
        auto *date1 = Control<TurDateEdit>(m_window, u"edDate01");

        // The picker: captions, no audit columns, a title in words; Esc closes it.
        QString title;
        QStringList headers;
        int hiddenColumns = 0;
        // Registered before F2 is pressed, because PressKey comes back only when the picker has
        // closed. The locals captured by reference are read after that.
        OnModal([&](QWidget *modal) {
            auto *view = modal->findChild<QTableView *>();
            title = modal->windowTitle();
            // The model counts hidden columns as well: the four captions and four hidden columns
            // checked below make eight in all.
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                if (view->isColumnHidden(c))
                    ++hiddenColumns;
                else
                    headers.append(view->model()->headerData(c, Qt::Horizontal).toString());
            }
            modal->grab().save(TestSupport::ArtefactDir() + u"/desktop_picker.png"_s);
            // Escape comes last, since the view and its model can't be relied on once the picker
            // closes.
            QTest::keyClick(modal->focusWidget(), Qt::Key_Escape);
        });
        store1->setFocus(Qt::TabFocusReason);
        PressKey(m_window, Qt::Key_F2);
        // The window system hands the activation back in its own time, hence the retrying check.
        // The focus widget is settled once the window is active.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(m_window));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(store1));
        QCOMPARE(title, u"資料選擇 - 倉庫資料"_s);
        QCOMPARE(headers, QStringList({u"倉庫代號"_s, u"倉庫簡稱"_s, u"倉庫名稱"_s, u"倉庫地址"_s}));
        QCOMPARE(hiddenColumns, 4);

        // The picker again: Down in its search line and Enter choose the second warehouse.
        OnModal([](QWidget *modal) {
            // The picker starts on the first warehouse, so a single Down reaches the second, W02.
            QTest::keyClick(modal->focusWidget(), Qt::Key_Down);
            QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
        });
        // The focus needs no setting here: the check after Escape has shown that it is still in
        // the first warehouse field.
        PressKey(m_window, Qt::Key_F2);
        QCOMPARE(store1->Text(), u"W02"_s);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(m_window));

        // The calendar, in ROC years, chosen with Enter.
        QString year;
        OnModal([&](QWidget *modal) {
            // The year is read before Enter, which closes the calendar.
            year = modal->findChild<QLineEdit *>()->text();
            modal->grab().save(TestSupport::ArtefactDir() + u"/desktop_calendar.png"_s);
            QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
        });
        date1->setFocus(Qt::TabFocusReason);
        // The date is typed in ROC years: 113 + 1911 = 2024, so 1130105 is 5 January 2024 and Text
        // gives 20240105. The calendar must open on the typed year, not on the current one.
        QTest::keyClicks(date1, u"1130105"_s);
        PressKey(m_window, Qt::Key_F2);
        QCOMPARE(year, u"民國 113 年"_s);
        QCOMPARE(date1->Text(), u"20240105"_s);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(m_window));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(date1));
    }

    void mistypedDateSaysSoAndKeepsTheFocus()
    {
        QVERIFY(Open(u"DEMO2"_s));
        auto *date1 = Control<TurDateEdit>(m_window, u"edDate01");
        auto *date2 = Control<TurDateEdit>(m_window, u"edDate02");
        date1->setFocus(Qt::TabFocusReason);
        // ROC year 113 is 2024, a leap year, so February ends on the 29th. 1130231 doesn't exist,
        // while 1130229 further down does.
        QTest::keyClicks(date1, u"1130231"_s);
        PressKey(m_window, Qt::Key_Tab);
        // Tab may first move the focus on before it is brought back, so the check retries. The
        // rejected text is gone afterwards, and the next typing starts in an empty field.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(date1));
        QCOMPARE(date1->Text(), QString());
        QTRY_VERIFY2(QToolTip::text().contains(u"113/02/31"_s), qPrintable(QToolTip::text()));
        // A good date leaves as before.
        QTest::keyClicks(date1, u"1130229"_s);
        PressKey(m_window, Qt::Key_Tab);
        // Lets a delayed return of the focus happen before the comparison. A retrying check could
        // pass too early, at the moment when the second field briefly has the focus.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(date2));
        QCOMPARE(date1->Text(), u"20240229"_s);
    }

    void previewKeysSearchAndStrip()
    {
        QVERIFY(Open(u"DEMO1"_s));
        int pages = 0;
        QStringList seen;
        OnModal([&](QWidget *modal) {
            auto *preview = qobject_cast<TRPPreview *>(modal);
            // A failed check returns from here: the preview closes in any case.
            const auto closePreview = qScopeGuard([modal] { modal->close(); });
            // This leaves only the handler, not the test function. The closing guard stands before
            // it, so even a modal window of another kind is closed.
            QVERIFY(preview);
            QTRY_VERIFY(preview->isActiveWindow());
            TQRPreview *viewer = preview->QRPreview;
            pages = viewer->PageCount();
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(viewer));
            QCOMPARE(preview->PageStrip->model()->rowCount(), pages);
            // Keys go to whichever widget has the focus at that moment, and the page reached is
            // noted after each one. From page 1 the seven calls give 2, 3, 2, last, last, 1 and 2.
            const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
                QTest::keyClick(QApplication::focusWidget(), k, m);
                seen.append(QString::number(viewer->PageNumber()));
            };
            key(Qt::Key_PageDown);
            key(Qt::Key_PageDown);
            key(Qt::Key_PageUp);
            key(Qt::Key_End, Qt::ControlModifier);
            key(Qt::Key_PageDown); // stays on the last page
            key(Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(preview->PageStrip->CurrentPage(), 1);
            // The zoom box keeps its zoom while the pages turn.
            preview->cboZoom->setFocus();
            // With the focus in the zoom box, Page Down could also step through the box's list. It
            // has to turn page 1 to page 2 and leave the zoom at 100.
            key(Qt::Key_PageDown);
            QCOMPARE(viewer->Zoom(), 100);
            // The page panel is as wide as its widest text.
            const QString widest = QString::number(pages) + u" / "_s + QString::number(pages);
            QVERIFY(preview->StatusPanel0->width() >= preview->StatusPanel0->fontMetrics().horizontalAdvance(widest));

            // Ctrl+wheel zooms in steps, within the zoom box's range.
            QWheelEvent wheel(QPointF(50, 50), viewer->viewport()->mapToGlobal(QPointF(50, 50)), {}, {0, 120},
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            // An angle delta of 120 is one notch of an ordinary wheel, and one notch takes the
            // zoom from 100 to 110.
            QCoreApplication::sendEvent(viewer->viewport(), &wheel);
            QCOMPARE(viewer->Zoom(), 110);
            QCOMPARE(preview->cboZoom->currentText(), u"110"_s);

            // A click in the strip goes to that page.
            const QModelIndex third = preview->PageStrip->model()->index(2, 0);
            // Model rows count from 0, so row 2 is page 3. The click goes to the viewport because
            // visualRect gives viewport coordinates.
            QTest::mouseClick(preview->PageStrip->viewport(), Qt::LeftButton, {},
                              preview->PageStrip->visualRect(third).center());
            QCOMPARE(viewer->PageNumber(), 3);

            // Ctrl+F finds a goods code, whatever its case.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
            QVERIFY(preview->FindBar->isVisible());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(preview->FindBar->Edit()));
            QTest::keyClicks(preview->FindBar->Edit(), u"g00047"_s);
            QTest::keyClick(preview->FindBar->Edit(), Qt::Key_Return);
            // Pages count from 1 here; 0 means that nothing is highlighted, as the search without
            // a hit shows below.
            const int firstHit = viewer->HighlightPage();
            QVERIFY(firstHit > 0);
            QCOMPARE(viewer->PageNumber(), firstHit);
            QVERIFY(preview->FindBar->Result().startsWith(u"第 "_s));
            preview->resize(1200, 800);
            QCoreApplication::processEvents();
            preview->grab().save(TestSupport::ArtefactDir() + u"/desktop_preview_search.png"_s);
            // The next hit may be on the same page, so the page is only required not to go back.
            // Shift+F3 must then return to the page of the first hit.
            QTest::keyClick(preview->FindBar->Edit(), Qt::Key_F3);
            QVERIFY(viewer->HighlightPage() >= firstHit);
            QTest::keyClick(preview->FindBar->Edit(), Qt::Key_F3, Qt::ShiftModifier);
            QCOMPARE(viewer->HighlightPage(), firstHit);
            // Setting the text replaces the old search words at once; Enter starts the new search.
            preview->FindBar->Edit()->setText(u"no such text anywhere"_s);
            QTest::keyClick(preview->FindBar->Edit(), Qt::Key_Return);
            QCOMPARE(viewer->HighlightPage(), 0);
            QCOMPARE(preview->FindBar->Result(), u"找不到「no such text anywhere」"_s);
        });
        PressKey(m_window, Qt::Key_F8);
        // The count stays 0 if the preview never came up. The messages recorded instead then tell
        // why.
        QVERIFY2(pages > 3, qPrintable(m_dialogs->Messages().join(u'\n')));
        QCOMPARE(seen,
                 QStringList({u"2"_s, u"3"_s, u"2"_s, QString::number(pages), QString::number(pages), u"1"_s, u"2"_s}));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(m_window));
    }

    void saveDialogsSuggestAName()
    {
        QVERIFY(Open(u"DEMO2"_s));
        Control<TurDateEdit>(m_window, u"edDate01")->SetText(u"20240105"_s);
        Control<TurDateEdit>(m_window, u"edDate02")->SetText(u"20240131"_s);
        m_dialogs->AnswerFile(QString()); // cancelled
        PressKey(m_window, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(m_dialogs->Records().size(), 1);
        // For a file dialog the record's caption holds the suggested name. 2024 - 1911 = 113, so
        // the western dates set above appear in it as ROC dates.
        QCOMPARE(m_dialogs->Records().first().caption, u"收入日報表 113-01-05~113-01-31.xls"_s);
    }

    void qtDialogsSpeakTheInstallationsLanguage()
    {
        // The demo installation says zh_TW: Qt's own file dialog, as the
        // export opens it, has Chinese buttons and the suggested file name.
        QVERIFY(Open(u"DEMO2"_s));
        Control<TurDateEdit>(m_window, u"edDate01")->SetText(u"20240105"_s);
        // SetService hands back the service it replaces. This local owns the scripted one until
        // the guard below returns it, also after a failed check; otherwise m_dialogs would point
        // to a deleted object.
        std::unique_ptr<TDialogService> scripted = Dialogs::SetService(std::make_unique<TQtDialogService>());
        const auto restore = qScopeGuard([&] { Dialogs::SetService(std::move(scripted)); });
        QStringList buttons;
        QString fileName;
        OnModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return;
            // The dialog may contain buttons that it keeps hidden, and only those a clerk can see
            // count.
            for (const QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->isVisible())
                    buttons.append(button->text());
            }
            // fileNameEdit is the name Qt gives the field inside its own file dialog, so this
            // lookup works only while that dialog is used and not the platform's.
            if (auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s))
                fileName = name->text();
            dialog->resize(760, 480);
            dialog->grab().save(TestSupport::ArtefactDir() + u"/desktop_file_dialog_zh_TW.png"_s);
            // Rejecting the dialog ends the export without a file.
            dialog->reject();
        });
        PressKey(m_window, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY2(buttons.contains(u"儲存(&S)"_s) || buttons.contains(u"儲存"_s), qPrintable(buttons.join(u", "_s)));
        QVERIFY2(buttons.contains(u"取消"_s), qPrintable(buttons.join(u", "_s)));
        // Only the first date was set, so nothing stands between the tilde and the extension.
        QCOMPARE(fileName, u"收入日報表 113-01-05~.rtf"_s);
    }

    void mainFormKeepsItsGeometry()
    {
        QVERIFY(Open(u"DEMO1"_s));
        m_session->MainForm()->setGeometry(120, 80, 900, 640);
        // Read back instead of taken from the call above, since a minimum size of the form may
        // have changed it.
        const QSize size = m_session->MainForm()->size();
        m_window->close();
        ProcessDeferredDeletes();
        m_session->MainForm()->hide();
        // The first session has to end before Open builds the second one, so that the size can
        // only come from what was stored. Only the size is compared, not the position.
        m_session.reset();
        QVERIFY(Open(u"DEMO1"_s));
        QCOMPARE(m_session->MainForm()->size(), size);
    }
};

int main(int argc, char **argv)
{
    // Widgets need the application object, so it is created before the test and destroyed after
    // it, when any session the test still held is gone.
    TGuardedApplication app(argc, argv);
    tst_Kqdrp11oDesktop test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kqdrp11o_desktop.moc"
