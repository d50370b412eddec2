// Custom formats of the daily income report in moxhost on the demo company:
// creating formats in the options window (every message of its failure
// table, names that would leave their folder), design rights, designing a
// format and saving it, printing with it (the PDF shows every change),
// broken format files, a format SQL with too few columns, and the SQL
// services of the designer, whose statements the host runs read-only; and
// the whole designer path with real mouse and key events.

#include "tst_rpbaseopt_windows.h"

#include "base/urADODataSet.h"
#include "controls/urChkBox.h"
#include "controls/urEdit.h"
#include "controls/urPage.h"
#include "designer/AlignF.h"
#include "designer/ColorBox.h"
#include "designer/FontDlg.h"
#include "designer/RPDesignPropF.h"
#include "designer/RPsetaddSQL.h"
#include "designer/RadioGroup.h"
#include "designer/VKDesigner.h"
#include "outside/host_app/HostDatabase.h"
#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "outside/host_app/MainForm.h"
#include "platform/core/Colors.h"
#include "platform/core/Font.h"
#include "platform/os/Big5.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuardedApplication.h"
#include "report/RPBaseFmtF.h"
#include "tests/support/ExternalReaders.h"
#include "tests/support/HostDemo.h"
#include "tests/support/OptionsWindow.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using ExportTest::TPdfWord;
using TestSupport::BuildDir;
using TestSupport::Control;
using TestSupport::FindOptionsWindow;
using TestSupport::ProcessDeferredDeletes;
using TestSupport::ReadAll;

const QString kLayoutClass = u"Tfmtkqdrp11"_s;

const TPdfWord *FindWord(const QList<TPdfWord> &words, const QString &text)
{
    for (const TPdfWord &w : words) {
        if (w.Text.startsWith(text))
            return &w;
    }
    return nullptr;
}

} // namespace

class tst_Kqdrp11oFormats : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_install;
    TScriptedDialogService *m_dialogs = nullptr;
    std::unique_ptr<THostSession> m_session;
    QPointer<TRPBaseOpt> m_window;

    QString Custom(const QString &name) const { return m_install + u"/modify/"_s + kLayoutClass + name; }

    TRPBaseOpt *OpenWindow(const QString &user)
    {
        CloseWindow();
        m_session.reset();
        THostOptions options;
        options.Install = m_install;
        options.Company = u"DEMO2"_s;
        options.User = user;
        m_session = std::make_unique<THostSession>(options);
        QString error;
        if (!m_session->Start(&error)) {
            qWarning("%s", qPrintable(error));
            return nullptr;
        }
        Q_EMIT m_session->MainForm()->OpenRequested(u"KQDRP11"_s);
        m_window = FindOptionsWindow();
        if (m_window) {
            Control<TurDateEdit>(m_window, u"edDate01")->SetText(u"20240101"_s);
            Control<TurDateEdit>(m_window, u"edDate02")->SetText(u"20240131"_s);
        }
        return m_window;
    }

    void CloseWindow()
    {
        if (m_window)
            m_window->close();
        ProcessDeferredDeletes();
    }

    // btnNew with a source and a name, as a user chooses and types them.
    void CreateFormat(const QString &source, const QString &name)
    {
        Control<TRPComboBox>(m_window, u"cboFile")->SetText(source);
        Control<TurEdit>(m_window, u"edDesign")->SetText(name);
        m_window->btnNewClick(nullptr);
    }

    void UseFormat(const QString &name)
    {
        Control<TurCheckBox>(m_window, u"chkDesign")->SetChecked(true);
        m_window->chkDesignClick(nullptr);
        Control<TRPComboBox>(m_window, u"cboDesign")->SetText(name);
    }

    QString PrintToPdf(const QString &name)
    {
        const QString pdf = m_dir.filePath(name);
        QFile::remove(pdf);
        TQRPrinterSettings::SetPrintToPdfFile(pdf);
        m_window->DoToolbarAction(nullptr, 4);
        TQRPrinterSettings::SetPrintToPdfFile({});
        return pdf;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_install = TestSupport::CreateHostDemo(m_dir, 300, &error);
        QVERIFY2(!m_install.isEmpty(), qPrintable(error));
        m_dialogs = TestSupport::UseScriptedDialogs();
    }

    void cleanup() { m_dialogs->Clear(); }

    void cleanupTestCase()
    {
        CloseWindow();
        m_session.reset();
    }

    // Every edge case and message of creating a format, in the order a user
    // would meet them in one window.
    void createFormats()
    {
        QVERIFY(OpenWindow(u"ADMIN"_s));
        const QString standard = TRPBaseOpt::StandardFormatCaption();
        struct TCase
        {
            const char *what;
            QString source;
            QString name;
            int answer;      // to a question, 0 when none is expected
            QString message; // "" when no message is expected
            QString file;    // the format file that must exist afterwards, or ""
            QString listed;  // the entry of cboDesign chosen afterwards, or ""
        };
        const QList<TCase> cases = {
            {"empty name", standard, u"   "_s, 0, u"無法建立自訂格式名稱!\r\n請輸入格式名稱。"_s, {}, {}},
            {"from the standard, trailing blanks", standard, u"A  "_s, 0, {}, u"_A.dat"_s, u"A"_s},
            {"from A named B", u"A"_s, u"B"_s, 0, u"自訂格式檔建立完成。"_s, u"_AB.dat"_s, u"AB"_s},
            {"exists, not replaced", standard, u"A"_s, IDNO, u"此自訂格式檔已存在,是否覆蓋之?"_s, u"_A.dat"_s, {}},
            {"exists, replaced", standard, u"A"_s, IDYES, u"此自訂格式檔已存在,是否覆蓋之?"_s, u"_A.dat"_s, u"A"_s},
            {"from a custom format", u"AB"_s, u"C"_s, 0, u"自訂格式檔建立完成。"_s, u"_ABC.dat"_s, u"ABC"_s},
        };
        for (const TCase &c : cases) {
            m_dialogs->Clear();
            if (c.answer)
                m_dialogs->AnswerMessage(c.answer);
            CreateFormat(c.source, c.name);
            const QStringList messages = m_dialogs->Messages();
            if (c.message.isEmpty())
                QVERIFY2(messages.isEmpty(), qPrintable(QString::fromLatin1(c.what) + u": "_s + messages.join(u'|')));
            else
                QVERIFY2(messages.value(0) == c.message, c.what);
            if (!c.file.isEmpty()) {
                QVERIFY2(QFileInfo::exists(Custom(c.file)), c.what);
                QVERIFY2(QFileInfo::exists(Custom(c.file.chopped(4) + u"AddtionInfo.xml"_s)), c.what);
            }
            if (!c.listed.isEmpty())
                QCOMPARE(Control<TRPComboBox>(m_window, u"cboDesign")->Text(), c.listed);
        }
        // The copy of the standard format is the live layout: headers only,
        // and an added-information document without controls or SQL.
        const QString format = Big5::decode(ReadAll(Custom(u"_A.dat"_s)));
        QVERIFY(format.startsWith(u"inherited fmtkqdrp11: Tfmtkqdrp11\r\n"_s));
        QVERIFY(!format.contains(u" = "_s));
        const QString addtion = Big5::decode(ReadAll(Custom(u"_AAddtionInfo.xml"_s)));
        QVERIFY(!addtion.contains(u"addtion_"_s));
        QVERIFY(!addtion.contains(u"<SQL>"_s));

        // Names that would take the files out of their folder, or that no
        // file system takes, are refused; nothing is written anywhere.
        const QStringList before = QDir(m_install + u"/modify"_s).entryList(QDir::Files);
        for (const QString &name : {u"../x"_s, u"/etc/x"_s, u"a\\b"_s, u"c:d"_s, QString(300, u'長')}) {
            m_dialogs->Clear();
            CreateFormat(standard, name);
            QVERIFY2(m_dialogs->Messages().value(0).startsWith(u"無法建立自訂格式名稱!"_s), qPrintable(name.left(20)));
        }
        QCOMPARE(QDir(m_install + u"/modify"_s).entryList(QDir::Files), before);
        QVERIFY(!QFileInfo::exists(m_install + u"/x.dat"_s));
        QVERIFY(!QFileInfo::exists(m_install + u"/Tfmtkqdrp11_.._x.dat"_s));
    }

    // Without either design right the design tab and panel are hidden and the
    // window keeps its height; with them the window grows by the panel.
    void designRights()
    {
        TRPBaseOpt *viewer = OpenWindow(u"VIEWER"_s);
        QVERIFY(viewer);
        QVERIFY(!Control<TTabSheet>(viewer, u"tbsDesign")->TabVisible());
        QVERIFY(Control<QWidget>(viewer, u"pnlNew")->isHidden());
        const int plainHeight = viewer->height();
        TRPBaseOpt *admin = OpenWindow(u"ADMIN"_s);
        QVERIFY(admin);
        QVERIFY(Control<TTabSheet>(admin, u"tbsDesign")->TabVisible());
        QVERIFY(!Control<QWidget>(admin, u"pnlNew")->isHidden());
        QCOMPARE(admin->height(), plainHeight + 70);
        // chkDesign enables the custom format controls.
        auto *chk = Control<TurCheckBox>(admin, u"chkDesign");
        chk->SetChecked(false);
        admin->chkDesignClick(nullptr);
        QVERIFY(!Control<QWidget>(admin, u"btnDesign")->isEnabled());
        chk->SetChecked(true);
        admin->chkDesignClick(nullptr);
        QVERIFY(Control<QWidget>(admin, u"btnDesign")->isEnabled());
        QVERIFY(admin->grab().save(TestSupport::Artefact(u"tst_kqdrp11o_formats_admin.png"_s)));
    }

    // A format designed in the designer and saved on "120001000", then
    // printed: the PDF shows the moved and re-captioned labels and the added
    // ones; answering No keeps the file.
    void designSaveAndPrint()
    {
        QVERIFY(OpenWindow(u"ADMIN"_s));
        CreateFormat(TRPBaseOpt::StandardFormatCaption(), u"P"_s);
        UseFormat(u"P"_s);
        const QString standardPdf = PrintToPdf(u"standard.pdf"_s);
        const QList<TPdfWord> standardWords = ExportTest::PdfWords(standardPdf).value(0);
        const TPdfWord *standardCaption = FindWord(standardWords, u"起訖倉庫："_s);
        QVERIFY2(standardCaption, qPrintable(m_dialogs->Messages().join(u'|')));

        // Designing with an empty choice is refused.
        Control<TRPComboBox>(m_window, u"cboDesign")->SetItemIndex(-1);
        m_window->btnDesignClick(nullptr);
        QCOMPARE(m_dialogs->Messages().value(0), u"請選擇要設計的自訂格式"_s);
        QVERIFY(!m_window->Layout());
        m_dialogs->Clear();
        UseFormat(u"P"_s);

        m_window->btnDesignClick(nullptr);
        TRPBaseFmt *layout = m_window->Layout();
        QVERIFY(layout);
        QVERIFY(m_window->Designer()->Active());
        QCOMPARE(layout->State(), quint8(TRPBaseFmt::stDesigning));
        QVERIFY(!m_window->isEnabled());
        // What a user does in the designer and the property editor.
        auto *caption = Control<TQRLabel>(layout, u"QRLabel11");
        caption->SetCaption(u"倉庫範圍："_s);
        caption->SetLeft(caption->Left() + 200);
        Control<TQRLabel>(layout, u"QRLabel12")->SetColor(clYellow);
        auto *added = new TQRLabel(layout, Control<QWidget>(layout, u"bndPageHeader"));
        added->SetName(u"addtion_QRLabe1"_s);
        added->SetCaption(u"自訂標題"_s);
        added->SetBounds(600, 64, 120, 17);
        added->show();
        // The property editor keeps the list of added controls while designing.
        TAddedControlList controls = m_window->PropEditor()->AddedControls();
        controls.append({added->Name(), added});
        m_window->PropEditor()->SetAddedControls(controls);
        // Closing the designed window ends designing and asks whether to save.
        m_dialogs->AnswerMessage(IDYES);
        layout->close();
        ProcessDeferredDeletes();
        QVERIFY(!m_window->Designer()->Active());
        QVERIFY(m_dialogs->Messages().value(0).contains(u"是否儲存格式檔"_s));
        QVERIFY(!m_window->Layout());
        QVERIFY(m_window->isEnabled());
        m_dialogs->Clear();

        const QString pdf = PrintToPdf(u"custom.pdf"_s);
        QVERIFY2(m_dialogs->Messages().isEmpty(), qPrintable(m_dialogs->Messages().join(u'|')));
        const QList<TPdfWord> words = ExportTest::PdfWords(pdf).value(0);
        const TPdfWord *moved = FindWord(words, u"倉庫範圍："_s);
        QVERIFY(moved);
        QVERIFY(!FindWord(words, u"起訖倉庫："_s));
        QVERIFY2(qAbs(moved->Box.left() - standardCaption->Box.left() - 150.0) < 2.0, // 200 px at 96 dpi
                 qPrintable(u"%1 %2"_s.arg(moved->Box.left()).arg(standardCaption->Box.left())));
        QCOMPARE(moved->Box.top(), standardCaption->Box.top());
        QVERIFY(FindWord(words, u"自訂標題"_s));
        QVERIFY(QProcess::execute(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf,
                                                  TestSupport::Artefact(u"tst_kqdrp11o_formats_custom"_s)})
                == 0);

        // Exports use the format too.
        const QString text = m_dir.filePath(u"custom.txt"_s);
        m_dialogs->AnswerFile(text);
        m_window->DoToolbarAction(nullptr, 23);
        const QString exported = Big5::decode(ReadAll(text));
        QVERIFY2(exported.contains(u"倉庫範圍："_s) && exported.contains(u"自訂標題"_s),
                 qPrintable(exported.left(400)));
        QVERIFY(!exported.contains(u"起訖倉庫："_s));

        // Designing again and answering No leaves the stored format alone.
        const QByteArray stored = ReadAll(Custom(u"_P.dat"_s));
        m_window->btnDesignClick(nullptr);
        QVERIFY(m_window->Layout());
        QVERIFY(Control<TQRLabel>(m_window->Layout(), u"addtion_QRLabe1"));
        Control<TQRLabel>(m_window->Layout(), u"QRLabel11")->SetLeft(0);
        m_dialogs->AnswerMessage(IDNO);
        m_window->Layout()->close();
        ProcessDeferredDeletes();
        QCOMPARE(ReadAll(Custom(u"_P.dat"_s)), stored);
    }

    // A format file that does not read, and a format SQL that gives fewer
    // columns than the layout prints: the user is told, nothing crashes.
    void badFormats()
    {
        QVERIFY(OpenWindow(u"ADMIN"_s));
        CreateFormat(TRPBaseOpt::StandardFormatCaption(), u"Bad"_s);
        UseFormat(u"Bad"_s);
        QFile file(Custom(u"_Bad.dat"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("inherited fmtkqdrp11: Tfmtkqdrp11\r\n  inherited QuickRep1: TQuickRep\r\n    Zoom = 'x'\r\n");
        file.close();
        const QString pdf = PrintToPdf(u"bad.pdf"_s);
        const QString message = m_dialogs->Messages().value(0);
        QVERIFY2(message.startsWith(u"自訂格式無法套用,報表將以標準格式列印。"_s), qPrintable(message));
        QVERIFY(message.contains(Custom(u"_Bad.dat"_s)));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(FindWord(ExportTest::PdfWords(pdf).value(0), u"起訖倉庫："_s));
        m_dialogs->Clear();

        CreateFormat(TRPBaseOpt::StandardFormatCaption(), u"Few"_s);
        UseFormat(u"Few"_s);
        QFile addtion(Custom(u"_FewAddtionInfo.xml"_s));
        QVERIFY(addtion.open(QIODevice::WriteOnly | QIODevice::Truncate));
        addtion.write("<?xml version=\"1.0\" encoding=\"Big5\" ?><AddtionInfo><AdddtionComp/><AddtionSQL>"
                      "<SQL>select KEA001, KEA003 from WVTKEA</SQL></AddtionSQL></AddtionInfo>");
        addtion.close();
        PrintToPdf(u"few.pdf"_s);
        const QString few = m_dialogs->Messages().value(0);
        QVERIFY2(few.startsWith(u"自訂格式的 SQL 缺少報表需要的欄位: "_s), qPrintable(few));
        QVERIFY(few.contains(u"KEB006"_s));
        QVERIFY(!m_window->Layout() || m_window->isEnabled());
    }

    // The whole designer path as a user walks it, with real mouse and key
    // events: a new format from the standard one, a column label dragged with
    // snap, a label resized by its right handle, two labels aligned, a
    // caption and a font colour set in the property editor, a label added
    // and another deleted, a format SQL tried against the host; closed and
    // saved, printed with the format, and designed again.
    void designerWalk()
    {
        QVERIFY(OpenWindow(u"ADMIN"_s));
        CreateFormat(TRPBaseOpt::StandardFormatCaption(), u"W"_s);
        UseFormat(u"W"_s);
        const QList<TPdfWord> standard = ExportTest::PdfWords(PrintToPdf(u"walk-standard.pdf"_s)).value(0);
        const TPdfWord *customer = FindWord(standard, u"客戶簡稱"_s);
        QVERIFY(customer);
        m_dialogs->Clear();

        m_window->btnDesignClick(nullptr);
        TRPBaseFmt *layout = m_window->Layout();
        QVERIFY(layout);
        TVKFormDesigner *designer = m_window->Designer()->Designer();
        TfrmRPDesignProp *editor = m_window->PropEditor();
        QVERIFY(designer->Active());
        QVERIFY(editor && editor->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(layout));
        // Every other window is disabled while designing.
        QVERIFY(!m_window->isEnabled());
        QVERIFY(!m_session->MainForm()->isEnabled());
        QVERIFY(layout->isEnabled() && editor->isEnabled());
        QVERIFY2(!editor->FieldList().isEmpty(), qPrintable(m_window->SQLError()));

        const auto click = [](QWidget *w, Qt::KeyboardModifiers mods = {}) {
            QTest::mousePress(w, Qt::LeftButton, mods, QPoint(4, 4));
            QTest::mouseRelease(w, Qt::LeftButton, mods, QPoint(4, 4));
        };
        // A column label 20 pixels right: it moves two grid steps.
        auto *lblCustomer = Control<TQRLabel>(layout, u"QRLabel3");
        QTest::mousePress(lblCustomer, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseMove(lblCustomer, QPoint(24, 4));
        QTest::mouseRelease(lblCustomer, Qt::LeftButton, {}, QPoint(24, 4));
        QCOMPARE(lblCustomer->Left(), 248 + 16);
        // The item name column 30 pixels wider by its right handle, snapped.
        auto *lblItem = Control<TQRLabel>(layout, u"QRLabel5");
        click(lblItem);
        TCHandle *right = designer->Handles()->Handle(5);
        const QPoint to = lblItem->mapToGlobal(QPoint(204 + 30, 8));
        QTest::mousePress(right, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseMove(right, right->mapFromGlobal(to));
        QTest::mouseRelease(right, Qt::LeftButton, {}, right->mapFromGlobal(to));
        const int itemWidth = lblItem->Width();
        QVERIFY2(itemWidth > 204 + 20 && itemWidth <= 204 + 34, qPrintable(QString::number(itemWidth)));
        QCOMPARE(lblItem->mapTo(layout, QPoint(itemWidth, 0)).x() % 8, 0);
        // The date text three grid steps right by keyboard, then aligned left to the warehouse text.
        auto *lblStore = Control<TQRLabel>(layout, u"lblStore");
        auto *lblDate = Control<TQRLabel>(layout, u"lblDate");
        click(lblDate);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(layout, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(lblDate->Left(), 80 + 24);
        click(lblStore);
        click(lblDate, Qt::ShiftModifier);
        QCOMPARE(designer->Selection(), (QList<QWidget *>{lblStore, lblDate}));
        QTimer::singleShot(0, qApp, [] {
            auto *dialog = qobject_cast<TAlignmentForm *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->HorizontalAlignment->Button(1)->click(); // 左邊
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        });
        // Through the context menu, as a user opens it.
        QTest::mouseClick(lblDate, Qt::RightButton, {}, QPoint(4, 4));
        QMenu *menu = designer->DesignerMenu();
        QVERIFY(menu->isVisible());
        menu->actions().at(4)->trigger(); // "元件對齊(&A)..."
        menu->hide();
        QCOMPARE(lblDate->Left(), lblStore->Left());

        // The item number caption and its font colour in the property editor.
        auto *lblPart = Control<TQRLabel>(layout, u"QRLabel4");
        click(lblPart);
        QCOMPARE(editor->Component(), lblPart);
        auto *caption = qobject_cast<QLineEdit *>(editor->Editor(u"Caption"_s));
        caption->selectAll();
        QTest::keyClicks(caption, u"PartNo"_s);
        QCOMPARE(lblPart->Caption(), u"PartNo"_s);
        QTimer::singleShot(0, qApp, [] {
            auto *dialog = qobject_cast<TFontDlg *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->cboColor->SetColour(clRed);
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(qobject_cast<QPushButton *>(editor->Editor(u"Font"_s)), Qt::LeftButton);
        QCOMPARE(lblPart->Font()->Color(), clRed);

        // Two labels added to the page header; the second deleted again.
        auto *header = Control<QWidget>(layout, u"bndPageHeader");
        editor->PageControl()->setCurrentIndex(TfrmRPDesignProp::pgCreate);
        for (const QPoint at : {QPoint(400, 48), QPoint(520, 48)}) {
            QTest::mouseClick(editor->CreateButton(1), Qt::LeftButton);
            QTest::mousePress(header, Qt::LeftButton, {}, at);
            QTest::mouseRelease(header, Qt::LeftButton, {}, at);
        }
        QCOMPARE(editor->AddedControls().size(), 2);
        auto *added = Control<TQRLabel>(layout, u"addtion_QRLabe1");
        QVERIFY(added);
        QCOMPARE(added->pos(), QPoint(400, 48));
        editor->PageControl()->setCurrentIndex(TfrmRPDesignProp::pgText);
        click(added);
        caption->selectAll();
        QTest::keyClicks(caption, u"Added"_s);
        click(Control<QWidget>(layout, u"addtion_QRLabe2"));
        QTest::keyClick(layout, Qt::Key_Delete);
        QCOMPARE(editor->AddedControls().size(), 1);
        QVERIFY(!Control<QWidget>(layout, u"addtion_QRLabe2"));

        // The format's own SQL: the layout's, tried against the host, then taken.
        int testRows = -1;
        QTimer::singleShot(0, qApp, [&testRows] {
            auto *dialog = qobject_cast<TfrmSetSQL *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->memAddSQL->setPlainText(dialog->memOrgSQL->toPlainText());
            QTest::mouseClick(dialog->btnTestSQL, Qt::LeftButton);
            testRows = dialog->urADODataSet1->Active() ? dialog->urADODataSet1->RecordCount() : 0;
            QTest::mouseClick(dialog->btnSuer, Qt::LeftButton);
        });
        QTest::keyClick(layout, Qt::Key_Space, Qt::AltModifier);
        QVERIFY2(testRows > 0, qPrintable(m_dialogs->Messages().join(u'|')));
        QVERIFY(editor->AddedSQL().contains(u"/*where*/"_s));
        QVERIFY(editor->isVisible());
        QVERIFY(QDir().mkpath(BuildDir() + u"/tests/artefacts"_s));
        QVERIFY(layout->grab().save(TestSupport::Artefact(u"tst_kqdrp11o_designer.png"_s)));
        QVERIFY(editor->grab().save(TestSupport::Artefact(u"tst_kqdrp11o_designer_editor.png"_s)));

        // Closing the designed window: "120001000", Yes saves.
        m_dialogs->Clear();
        m_dialogs->AnswerMessage(IDYES);
        layout->close();
        QTRY_VERIFY(!m_window->Designer()->Active());
        ProcessDeferredDeletes();
        QVERIFY(m_window->isEnabled());
        QVERIFY(m_session->MainForm()->isEnabled());
        QVERIFY(!m_window->PropEditor());
        m_dialogs->Clear();

        // Printed with the format: every change at its place.
        const QString pdf = PrintToPdf(u"walk-custom.pdf"_s);
        QVERIFY2(m_dialogs->Messages().isEmpty(), qPrintable(m_dialogs->Messages().join(u'|')));
        const QList<TPdfWord> words = ExportTest::PdfWords(pdf).value(0);
        const TPdfWord *movedCustomer = FindWord(words, u"客戶簡稱"_s);
        QVERIFY(movedCustomer);
        QVERIFY2(qAbs(movedCustomer->Box.left() - customer->Box.left() - 12.0) < 1.0, // 16 px at 96 dpi
                 qPrintable(u"%1 %2"_s.arg(movedCustomer->Box.left()).arg(customer->Box.left())));
        QVERIFY(FindWord(words, u"PartNo"_s));
        QVERIFY(!FindWord(words, u"品號"_s));
        QVERIFY(FindWord(words, u"Added"_s));
        QVERIFY(QProcess::execute(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf,
                                                  TestSupport::Artefact(u"tst_kqdrp11o_designer_pdf"_s)})
                == 0);

        // Designed again: the saved state.
        m_window->btnDesignClick(nullptr);
        layout = m_window->Layout();
        QVERIFY(layout);
        QCOMPARE(Control<TQRLabel>(layout, u"QRLabel3")->Left(), 248 + 16);
        QCOMPARE(Control<TQRLabel>(layout, u"QRLabel5")->Width(), itemWidth);
        QCOMPARE(Control<TQRLabel>(layout, u"QRLabel4")->Caption(), u"PartNo"_s);
        QCOMPARE(Control<TQRLabel>(layout, u"QRLabel4")->Font()->Color(), clRed);
        QCOMPARE(Control<TQRLabel>(layout, u"lblDate")->Left(), Control<TQRLabel>(layout, u"lblStore")->Left());
        QCOMPARE(Control<TQRLabel>(layout, u"addtion_QRLabe1")->Caption(), u"Added"_s);
        QVERIFY(!Control<QWidget>(layout, u"addtion_QRLabe2"));
        QVERIFY(m_window->PropEditor()->AddedSQL().contains(u"/*where*/"_s));
        QCOMPARE(m_window->PropEditor()->AddedControls().size(), 1);
        m_dialogs->AnswerMessage(IDNO);
        layout->close();
        QTRY_VERIFY(!m_window->Designer()->Active());
        ProcessDeferredDeletes();
    }

    // The designer's SQL services: the substring test, the field list without
    // the record-keeping columns, the tester, and the host's read-only run
    // that refuses what the substring test lets through.
    void sqlServices()
    {
        QVERIFY(OpenWindow(u"ADMIN"_s));
        QVERIFY(!TRPBaseOpt::IsSafeSQL(u"select LASTUPDATE from MOXDDA"_s));
        QVERIFY(!TRPBaseOpt::IsSafeSQL(u"select 1; drop table MOXDDA"_s));
        QVERIFY(TRPBaseOpt::IsSafeSQL(u"select DDA001 from MOXDDA"_s));

        QString fields;
        QVERIFY2(m_window->GetFieldList(u"select * from MOXDDA /*where*/"_s, fields), qPrintable(m_window->SQLError()));
        const QStringList names = fields.split(u"\r\n"_s);
        QVERIFY(names.contains(u"DDA001"_s));
        QVERIFY(!fields.contains(u"901"_s));
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
        QVERIFY(!m_window->GetFieldList(u"select * from MOXNONE"_s, fields));
        QVERIFY(fields.isEmpty());

        QString answer;
        QVERIFY(!m_window->TestSQL(u"   "_s, answer));
        QVERIFY(!m_window->TestSQL(u"update MOXDDA set DDA003 = 'x'"_s, answer));
        QVERIFY(m_window->TestSQL(u"select DDA001 from MOXDDA"_s, answer));
        QVERIFY(answer.size() >= 5);

        // Writes the substring test does not see are refused by the host.
        THostDatabase &db = m_session->Database();
        const int warehouses = db.Query(u"SELECT count(*) FROM MOXDDA"_s).Rows.value(0).value(0).toInt();
        for (const QString &sql : {u"create table EVIL (A int)"_s, u"replace into MOXDDA (DDA001) values ('ZZ')"_s,
                                   u"select 1 as A; commit; create table EVIL (A int)"_s}) {
            QVERIFY2(!m_window->TestSQL(sql, answer), qPrintable(sql));
            QVERIFY2(!m_window->GetFieldList(sql, fields), qPrintable(sql));
        }
        QVERIFY(!db.HasTable(u"EVIL"_s));
        QCOMPARE(db.Query(u"SELECT count(*) FROM MOXDDA"_s).Rows.value(0).value(0).toInt(), warehouses);
        // The program-use log, which is not typed by a user, still writes.
        QVERIFY(db.Query(u"SELECT count(*) FROM MOXBUE"_s).Rows.value(0).value(0).toInt() > 0);
    }
};

int main(int argc, char **argv)
{
    TGuardedApplication app(argc, argv);
    tst_Kqdrp11oFormats test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kqdrp11o_formats.moc"
