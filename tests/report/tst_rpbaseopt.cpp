#include "tst_rpbaseopt_windows.h"

#include "base/Radical.h"
#include "base/urCommon.h"
#include "conditions/urConditionStorage.h"
#include "controls/SpeedButton.h"
#include "controls/urChkBox.h"
#include "controls/urEdit.h"
#include "controls/urPage.h"
#include "report/RPBaseFmtF.h"
#include "report/RPToolbarT.h"

#include "platform/core/Application.h"
#include "platform/os/Files.h"
#include "platform/reports/QRPage.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuardedApplication.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

using TRecive = QList<std::pair<QString, QString>>;

namespace {

using TestSupport::PressKey;
using TestSupport::ProcessDeferredDeletes;
using TestSupport::WriteFile;

// The scripted dialogs, also keeping the whole request of every file dialog.
class TRecordingDialogs : public TScriptedDialogService
{
public:
    // Stores the request before handing it on, so a dialog that is then cancelled still counts as
    // asked. Tests use the size of the list to tell whether an action got as far as choosing a
    // file.
    QString SaveFileName(const TFileDialogRequest &request, int &filterIndex) override
    {
        SaveRequests.append(request);
        return TScriptedDialogService::SaveFileName(request, filterIndex);
    }
    QList<TFileDialogRequest> SaveRequests;
};

// Compared as a whole string in two places, the SQL answer set in init() and StatementCount(). If
// the window's statement differs by one character, the report gets no rows and the counts stay at
// zero.
const QString kReportSql = u"select TESTCOL from TESTROWS"_s;

} // namespace

// Qt Test runs init() and cleanup() around every data row, so the members below hold the state of
// a single row. The slots declared under Q_SLOTS are found through the meta-object, and a slot
// whose name ends in _data supplies the rows for the slot of the same name without that ending.
class tst_RPBaseOpt : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TOptionsHost> m_host;
    // Borrowed pointer: ownership goes to the dialog service in init(). It is valid until the next
    // init() installs another service, and is reassigned in that same step.
    TRecordingDialogs *m_dialogs = nullptr;
    // Read by the SQL answer at the moment a statement arrives, not when the answer is installed.
    // A test can therefore change the rows between two actions on the same window.
    QList<QStringList> m_rows;
    // Guarded pointers, because some windows free themselves after closing or after printing on
    // their own. Their entries become null, and deleting null in cleanup() does nothing.
    QList<QPointer<TTestReportOpt>> m_windows;

    // Ends with a slash, so file and folder names are appended directly, as in Root() +
    // "TEMP/old.xls".
    QString Root() const { return m_dir->path() + u'/'; }

    TOptionsContext Context() const
    {
        TOptionsContext context;
        context.Root = Root();
        return context;
    }

    // Builds the window in the order the tests rely on: construction, AfterConstruction(), the
    // context, then showing. The window is registered in m_windows before the later steps, so
    // cleanup() finds it whatever they do. It may come back hidden, and already due for deletion,
    // when the context made it print by itself; callers that expect this hold the result in a
    // QPointer.
    TTestReportOpt *Open(const TOptionsContext &context, qint32 showStyle = Radical::ShowChild)
    {
        auto *window = new TTestReportOpt(m_host.get());
        m_windows.append(window);
        window->AfterConstruction();
        window->SetMetaphor(OptionsHost::Context(context));
        QString result;
        window->DoShowIt(showStyle, result);
        // Key presses and focus changes need an active window. A failed activation only warns, so
        // tests that use no keyboard can still pass on a platform that is slow to activate.
        if (window->isVisible()) {
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window))
                qWarning("the options window did not become active");
        }
        return window;
    }

    // Counts the exact report statement in the host's record, so other SQL does not disturb it.
    // Zero means that an action stopped before reading data, and two means that the report was
    // built twice.
    int StatementCount() const { return int(m_host->ReportStatements().count(kReportSql)); }

    // Previews through the tool bar; true when a page viewer was shown.
    bool Preview(TTestReportOpt *window, const std::function<void(QWidget *)> &whileShown = {})
    {
        bool shown = false;
        // The callback refers to local variables of this method. It runs while DoToolbarAction()
        // is still on the stack, because a modal window blocks the caller until it closes.
        QPointer<QTimer> watch = OptionsHost::OnNextModal([&](QWidget *modal) {
            shown = true;
            if (whileShown)
                whileShown(modal);
        });
        window->DoToolbarAction(window->Toolbar(), 17);
        // When no modal window came up, the timer is still waiting and has to go now; otherwise a
        // later modal window would call back into locals that no longer exist. The QPointer covers
        // the other case, where the timer has already deleted itself.
        delete watch.data();
        return shown;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Static, so the folder stays until the program ends. All tests share it, unlike m_dir,
        // and a registry value written by one test is still there for the next.
        static QTemporaryDir registry;
        // Set before the first window exists, so that registry access in the tests goes to the
        // temporary folder. encodeName() turns the path into the byte form that the file system
        // expects.
        qputenv("MOX_REGISTRY_USER_DIR", QFile::encodeName(registry.path() + u"/user"_s));
        qputenv("MOX_REGISTRY_MACHINE_DIR", QFile::encodeName(registry.path() + u"/machine"_s));
    }

    // The folders come first, then the host with its answers and messages, then the dialogs. The
    // static settings at the end outlive a window and a test, so they are put back here too.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        for (const QString &folder : {u"RPTFORMAT"_s, u"modify"_s, u"LASTCND"_s, u"TEMP"_s, u"FAX"_s})
            QDir(m_dir->path()).mkpath(folder);
        m_host = std::make_unique<TOptionsHost>();
        m_rows = {{u"A"_s}, {u"B"_s}};
        // Captures this rather than a copy of the rows, which is what lets emptyResult() refill
        // m_rows and preview again. Any other statement gets an empty string.
        m_host->SetSqlAnswer([this](const QString &sql) {
            return sql == kReportSql ? OptionsHost::RecordSet({u"TESTCOL"_s}, m_rows) : QString();
        });
        m_host->SetMessage(u"120001001"_s, u"查無資料"_s);
        // The %s is replaced by the code the user typed, and signinAndNote() compares the finished
        // text, for example with [ZZ] in the brackets.
        m_host->SetMessage(u"120001002"_s, u"簽核代號 [%s] 不存在"_s);
        m_host->SetMessage(u"120001003"_s, u"註記代號 [%s] 不存在"_s);
        m_host->SetMessage(u"110001032"_s, u"報表含有圖片"_s);
        m_host->SetMessage(u"120001009"_s, u"檔案 [%s] 已經存在"_s);
        auto dialogs = std::make_unique<TRecordingDialogs>();
        // The raw pointer has to be taken before the move, since the unique_ptr is empty
        // afterwards.
        m_dialogs = dialogs.get();
        Dialogs::SetService(std::move(dialogs));
        TTestLayout::PictureCount = 0;
        TQRPrinterSettings::SetPrintToPdfFile({});
    }

    void cleanup()
    {
        // Windows go before the host, because each was constructed with a pointer to it.
        // std::as_const keeps the loop from detaching the list.
        for (const QPointer<TTestReportOpt> &window : std::as_const(m_windows))
            delete window.data();
        m_windows.clear();
        // Runs deletions that closed windows left in the event queue while the host and the folder
        // still exist. After m_host.reset() such a destructor could reach a dead host.
        ProcessDeferredDeletes();
        m_host.reset();
        m_dir.reset();
        TQRPrinterSettings::SetPrintToPdfFile({});
    }

    // ---- context and creation

    void window()
    {
        TTestReportOpt *w = Open(Context());
        QCOMPARE(w->Name(), u"RPBaseOpt"_s);
        QCOMPARE(w->Caption(), u"測試報表"_s);
        // Looks the controls up by name, since the other tests reach them the same way through
        // Control(). The name is passed to QVERIFY2 as its message, so a failure says which one is
        // absent.
        for (const char *name :
             {"pnlToolbar",    "pgPageCtrl",  "tbsBase",   "lblStyleName",  "cboStyleName", "pnlFixStyle",
              "tbsSigninNote", "edtSigninID", "edtSignin", "edtNoteID",     "mmoNote",      "tbsDesign",
              "lblNew",        "lblStep1",    "lblStep2",  "lblStep3",      "lblStand",     "cboFile",
              "edDesign",      "btnNew",      "lblCust",   "cboDesignCust", "BtnExpend",    "pnlNew",
              "chkDesign",     "cboDesign",   "btnDesign", "lblText_D1",    "lblText_D2",   "CondStore",
              "urADODataSet1"})
            QVERIFY2(w->FindComponent(QString::fromLatin1(name)), name);
        QCOMPARE(w->Control<TTabSheet>(u"tbsBase")->Caption(), u"選項條件"_s);
        QCOMPARE(w->Control<TTabSheet>(u"tbsSigninNote")->Caption(), u"簽核/註記"_s);
        QCOMPARE(w->Control<TTabSheet>(u"tbsDesign")->Caption(), u"建立新自訂格式"_s);
        QCOMPARE(w->Control<TurButtonEdit>(u"edtSigninID")->Caption(), u"簽核"_s);
        QCOMPARE(w->Control<TurButtonEdit>(u"edtNoteID")->Caption(), u"註記"_s);
        QCOMPARE(w->Control<TurCheckBox>(u"chkDesign")->Caption(), u"使用自訂格式列印"_s);
        // The style box is hidden; the fixed-style panel takes its place.
        QVERIFY(w->Control<QWidget>(u"cboStyleName")->isHidden());
        QVERIFY(!w->Control<QWidget>(u"pnlFixStyle")->isHidden());
        // The fax and e-mail buttons stay hidden without send-out flags.
        QVERIFY(w->Toolbar()->btnSendFax->isHidden());
        QVERIFY(w->Toolbar()->btnSendMail->isHidden());
        QCOMPARE(w->Toolbar()->parentWidget(), w->Control<QWidget>(u"pnlToolbar"));
        QCOMPARE(w->Toolbar()->pos(), QPoint(2, 2));
        // Every condition-storage item of the base, then the ones added once the context came.
        QCOMPARE(
            w->ConditionStorage()->Items(),
            QStringList({u"cboStyleName.Text"_s, u"edtSigninID.Text"_s, u"edtNoteID.Text"_s, u"chkDesign.checked"_s,
                         u"cboDesign.text"_s, u"edtSignin.Text"_s, u"mmoNote.Lines.Strings"_s}));
        QVERIFY(!w->AutoRun());
    }

    void contextFields_data()
    {
        QTest::addColumn<bool>("withFolders");
        QTest::newRow("folders") << true;
        QTest::newRow("no PathInfo entries") << false;
    }

    void contextFields()
    {
        QFETCH(bool, withFolders);
        TOptionsContext context = Context();
        // With an empty root the expected folder texts are empty strings instead of bare relative
        // names such as "RPTFORMAT/". The condition folder is then just the company, "C01".
        if (!withFolders)
            context.Root.clear();
        context.IsROC = true;
        context.Separator = u"-"_s;
        TTestReportOpt *w = Open(context);
        const QString root = withFolders ? Root() : QString();
        // Starts from a marker text to tell two cases apart. An index that sets an empty text,
        // like otUnused, returns an empty string, while an unknown one, like 42, leaves the marker
        // untouched.
        const auto text = [w](int index) {
            QString value = u"unchanged"_s;
            w->GetOwnerText(index, value);
            return value;
        };
        QCOMPARE(text(TRPLayoutOwner::otProgramName), u"TESTRP"_s);
        QCOMPARE(text(TRPLayoutOwner::otUnused), QString());
        QCOMPARE(text(TRPLayoutOwner::otCompanyID), u"C01"_s);
        QCOMPARE(text(TRPLayoutOwner::otCompanyName), u"測試公司"_s);
        QCOMPARE(text(TRPLayoutOwner::otUserID), u"U01"_s);
        QCOMPARE(text(TRPLayoutOwner::otUserName), u"測試員"_s);
        QCOMPARE(text(TRPLayoutOwner::otInstallDir), root);
        QCOMPARE(text(TRPLayoutOwner::otOutputDir1), withFolders ? root + u"RPTFORMAT/"_s : QString());
        QCOMPARE(text(TRPLayoutOwner::otOutputDir2), withFolders ? root + u"FAX/"_s : QString());
        QCOMPARE(text(TRPLayoutOwner::otTempDir), withFolders ? root + u"TEMP/"_s : QString());
        QCOMPARE(text(42), u"unchanged"_s);
        // Folders without a final separator get one; the company follows the last-conditions folder.
        QCOMPARE(w->CustomDir(), withFolders ? root + u"modify/"_s : QString());
        QCOMPARE(w->ConditionDir(), withFolders ? root + u"LASTCND/C01"_s : u"C01"_s);
        QCOMPARE(w->ConditionFile(), w->ConditionDir() + u"/TTestReportOpt.xml"_s);
        QVERIFY(w->IsROC());
        QCOMPARE(w->DateSeparator(), u"-"_s);
        QCOMPARE(w->OwnerRights(), TUserRights(0x03FF));
        QCOMPARE(w->Connector(), w->Decoder());
        QCOMPARE(w->OwnerCaption(), u"測試報表"_s);
    }

    // ---- rights and shortcuts

    void rights_data()
    {
        QTest::addColumn<QString>("appPower");
        QTest::addColumn<int>("rights");
        QTest::addColumn<bool>("output");
        QTest::newRow("nine T") << u"TTTTTTTTT"_s << 0x03FF << true;
        // The F in sixth place takes 0x40 away from 0x03FF, which leaves 0x03BF, so the sixth
        // letter governs bit 6 counted from zero. In the row above, nine letters are enough to set
        // all ten low bits.
        QTest::newRow("sixth letter F") << u"TTTTTFTTTT"_s << 0x03BF << false;
    }

    void rights()
    {
        QFETCH(QString, appPower);
        QFETCH(int, rights);
        QFETCH(bool, output);
        TOptionsContext context = Context();
        context.AppPower = appPower;
        // Guarded, because the Escape key at the end of the test frees the window and the last
        // check asks whether the pointer became null.
        QPointer<TTestReportOpt> w = Open(context);
        QCOMPARE(int(w->Rights()), rights);
        TtobReport *toolbar = w->Toolbar();
        for (int i = 0; i < TtobReport::ButtonCount; ++i) {
            const auto button = TtobReport::TButton(i);
            // The close button stays enabled without output rights, so such a user can still leave
            // the window; every other button follows the right.
            QCOMPARE(toolbar->Button(button)->isEnabled(), button == TtobReport::bClose || output);
        }

        // F8 previews.
        m_host->ClearRecords();
        bool previewed = false;
        // Preview() is not used here because it calls the tool bar action directly, and this check
        // has to go through the key handling. The watch is deleted right after the key for the
        // same reason as there.
        QPointer<QTimer> watch = OptionsHost::OnNextModal([&](QWidget *) { previewed = true; });
        PressKey(w, Qt::Key_F8);
        delete watch.data();
        QCOMPARE(previewed, output);
        QCOMPARE(StatementCount(), output ? 1 : 0);
        // The offscreen platform does not hand the activation back after a modal window.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));

        // Ctrl+Alt+W asks for a Word file; W alone does nothing.
        m_dialogs->SaveRequests.clear();
        PressKey(w, Qt::Key_W);
        QVERIFY(m_dialogs->SaveRequests.isEmpty());
        PressKey(w, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
        // No answer is scripted for this dialog. The request alone proves that the shortcut
        // worked, since it is recorded before the scripted service is consulted.
        QCOMPARE(m_dialogs->SaveRequests.size(), output ? 1 : 0);
        if (output)
            QCOMPARE(m_dialogs->SaveRequests.first().Filter, u"Word File(*.rtf)|*.rtf"_s);

        // Escape closes, whatever the rights.
        PressKey(w, Qt::Key_Escape);
        // Closing only schedules the deletion, so the event queue has to be worked off before the
        // pointer can turn null.
        ProcessDeferredDeletes();
        QVERIFY(!w);
    }

    void printerSetupButton_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("visible");
        QTest::newRow("TRUE") << u"TRUE"_s << true;
        // The stored value is compared with its case: only "TRUE" in capitals shows the button.
        QTest::newRow("true in lower case") << u"true"_s << false;
        QTest::newRow("none") << QString() << false;
    }

    void printerSetupButton()
    {
        QFETCH(QString, value);
        QFETCH(bool, visible);
        // Stored before Open(), because the test checks the button right after the window comes up
        // and does nothing to refresh it.
        urCommon::RegistryString(u"\\Software\\Orvanta\\MOX"_s, u"ShowPrinterSetup"_s, value, false);
        TTestReportOpt *w = Open(Context());
        QCOMPARE(!w->Toolbar()->btnPrinterSetup->isHidden(), visible);
        // The row has no gap.
        QCOMPARE(w->Toolbar()->btnPrint->x(), visible ? w->Toolbar()->btnPrinterSetup->width() : 0);
        // The registry folder is shared by the whole run, so the value is emptied again for the
        // tests that follow.
        urCommon::RegistryString(u"\\Software\\Orvanta\\MOX"_s, u"ShowPrinterSetup"_s, QString(), false);
    }

    void designRights_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("designCuser");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no design rights") << u"F"_s << u"F"_s << false;
        QTest::newRow("design") << u"T"_s << u"F"_s << true;
        // Either right opens the page for new formats, but the design button in the tool bar needs
        // the first one. This row therefore expects the page visible and btnDesign hidden.
        QTest::newRow("custom design only") << u"F"_s << u"T"_s << true;
        QTest::newRow("lower-case t") << u"t"_s << u"t"_s << false;
    }

    void designRights()
    {
        QFETCH(QString, design);
        QFETCH(QString, designCuser);
        QFETCH(bool, shown);
        TOptionsContext context = Context();
        context.Design = design;
        context.DesignCuser = designCuser;
        TTestReportOpt *w = Open(context);
        QCOMPARE(w->Control<TTabSheet>(u"tbsDesign")->TabVisible(), shown);
        QCOMPARE(!w->Control<QWidget>(u"pnlNew")->isHidden(), shown);
        QCOMPARE(!w->Control<QWidget>(u"btnNew")->isHidden(), shown);
        // The panel for new formats adds 70 to the height: 343 without it, 413 with it. The width
        // stays the same in both cases.
        QCOMPARE(w->height(), shown ? 343 + 70 : 343);
        QCOMPARE(w->width(), 469);
        QCOMPARE(!w->Toolbar()->btnDesign->isHidden(), design == u"T");
        QCOMPARE(w->CanDesign(), design == u"T");
        QCOMPARE(w->CanDesignCustom(), designCuser == u"T");
        // The custom format box and its button follow chkDesign.
        auto *check = w->Control<TurCheckBox>(u"chkDesign");
        // Without stored conditions chkDesign starts unchecked, so the box is disabled until the
        // click. The design rights play no part in this, and the check runs in every row.
        QVERIFY(!w->Control<QWidget>(u"cboDesign")->isEnabled());
        check->Click();
        QVERIFY(w->Control<QWidget>(u"cboDesign")->isEnabled());
        QVERIFY(w->Control<QWidget>(u"btnDesign")->isEnabled());
    }

    // ---- opened by another program

    void autoRun_data()
    {
        // The columns hold what the calling program passed, the stored setting (T or F), and three
        // expectations: whether the window prints at once, whether it asked for the settings, and
        // whether the stored conditions were loaded. The test compares the last one only in rows
        // that do not print.
        QTest::addColumn<TRecive>("recive");
        QTest::addColumn<QString>("autoSetting");
        QTest::addColumn<bool>("prints");
        QTest::addColumn<bool>("settingsAsked");
        QTest::addColumn<bool>("conditionsLoaded");
        // The parameter wins over the setting in both directions. Here 1 prints although the
        // setting is F, and in the next row 0 opens the window although the setting is T.
        QTest::newRow("parameter 1 prints at once")
            << TRecive{{u"_Parent"_s, u"PARENT"_s}, {u"_ParamCount"_s, u"1"_s}, {u"_ParamValue1"_s, u"1"_s}} << u"F"_s
            << true << true << false;
        QTest::newRow("parameter 0 decides over the setting")
            << TRecive{{u"_Parent"_s, u"PARENT"_s}, {u"_ParamCount"_s, u"1"_s}, {u"_ParamValue1"_s, u"0"_s}} << u"T"_s
            << false << true << true;
        QTest::newRow("setting T without parameters")
            << TRecive{{u"_Parent"_s, u"PARENT"_s}} << u"T"_s << true << true << true;
        // Parameters without _Parent do not start a run and do not cause the settings to be read.
        // They still keep the stored conditions out, whereas the next row, with nothing passed at
        // all, loads them.
        QTest::newRow("parameter without a parent")
            << TRecive{{u"_ParamCount"_s, u"1"_s}, {u"_ParamValue1"_s, u"1"_s}} << u"T"_s << false << false << false;
        QTest::newRow("not opened by a program") << TRecive{} << u"T"_s << false << false << true;
    }

    void autoRun()
    {
        QFETCH(TRecive, recive);
        QFETCH(QString, autoSetting);
        QFETCH(bool, prints);
        QFETCH(bool, settingsAsked);
        QFETCH(bool, conditionsLoaded);
        // Stored conditions name note N09; the program's settings name note N01 and sign-off S01.
        QVERIFY(WriteFile(Root() + u"LASTCND/C01/TTestReportOpt.xml"_s,
                          "<MOX Version=\"1.00\"><Condition><edtNoteID Property=\"Text\" Value=\"N09\"/>"
                          "</Condition></MOX>"));
        // The setting is captured by value, because the host keeps this answer until cleanup(),
        // after the locals of the test are gone.
        m_host->SetCodeAnswer([autoSetting](const TCodePacket &packet) {
            // The settings request arrives as "MOXCCA " with a trailing blank, as the check
            // further down spells out, so the name is trimmed before it is compared.
            const QString table = packet.Name.trimmed();
            if (table == u"MOXCCA")
                return OptionsHost::RecordSet({u"CCA003"_s, u"CCA004"_s, u"CCA005"_s, u"CCA006"_s},
                                              {{autoSetting, u"N01"_s, u"S01"_s, QString()}});
            if (table == u"MOXDIA")
                return OptionsHost::RecordSet({u"DIA003"_s, u"DIA004"_s, u"DIA005"_s, u"DIA006"_s, u"DIA007"_s},
                                              {{u"總經理"_s, u"經理"_s, u"主管"_s, u"會計"_s, u"製表"_s}});
            if (table == u"MOXDJA")
                return OptionsHost::RecordSet({u"DJA002"_s, u"DJA003"_s, u"DJA004"_s},
                                              {{u"第一行"_s, u"第二行"_s, u"第三行"_s}});
            return QString();
        });
        const QString pdf = Root() + u"TEMP/auto.pdf"_s;
        // Has to be set before Open(), since a window that prints by itself does so while it is
        // being shown.
        TQRPrinterSettings::SetPrintToPdfFile(pdf);
        TOptionsContext context = Context();
        context.Recive = recive;
        QPointer<TTestReportOpt> w = Open(context, Radical::ShowModal + 1); // a child window, unless it prints
        // The window must survive its own printing until control is back here, because the
        // following checks read its counters and edits. Only the deferred delete at the end may
        // remove it.
        QVERIFY(w);
        QCOMPARE(w->Prints, prints ? 1 : 0);
        QCOMPARE(w->AutoRun(), prints);
        QCOMPARE(QFileInfo::exists(pdf), prints);
        QCOMPARE(w->isVisible(), !prints);
        bool asked = false;
        for (const TCodePacket &packet : m_host->CodeRequests()) {
            // Compares with the trailing blank and does not trim, so the form of the request is
            // tested too. The id and the filter by program name are checked only when such a
            // request was made, and asked then tells whether it should have been.
            if (packet.Name == u"MOXCCA ") {
                asked = true;
                QCOMPARE(packet.Id, u"001"_s);
                QCOMPARE(packet.Filter, u"CCA002='TESTRP'"_s);
            }
        }
        QCOMPARE(asked, settingsAsked);
        if (!prints)
            QCOMPARE(w->Control<TurButtonEdit>(u"edtNoteID")->Text(), conditionsLoaded ? u"N09"_s : QString());
        else
            QCOMPARE(w->Control<TurButtonEdit>(u"edtSigninID")->Text(), u"S01"_s);
        // A window that printed by itself is freed without ever being shown.
        ProcessDeferredDeletes();
        QCOMPARE(!w, prints);
    }

    // ---- stored conditions

    void conditionsRoundTrip()
    {
        // Gives the custom list an entry: the part between "TTestLayout_" and ".dat" becomes the
        // format name, here Mine.
        QVERIFY(WriteFile(Root() + u"modify/TTestLayout_Mine.dat"_s, "object fmtTest: TTestLayout\nend\n"));
        m_host->SetCodeAnswer([](const TCodePacket &packet) {
            if (packet.Name == u"MOXDIA" && packet.Filter == u"DIA001='S01'")
                return OptionsHost::RecordSet({u"DIA003"_s, u"DIA004"_s}, {{u"總經理"_s, u"經理"_s}});
            return QString();
        });
        TTestReportOpt *w = Open(Context());
        w->Control<TurButtonEdit>(u"edtSigninID")->SetText(u"S01"_s);
        w->Control<TurCheckBox>(u"chkDesign")->SetChecked(true);
        w->Control<TRPComboBox>(u"cboDesign")->SetText(u"Mine"_s);
        w->Control<TRPMemo>(u"mmoNote")->SetText(u"Note one\r\nNote two"_s);
        w->SaveConditions();
        QFile file(w->ConditionFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        QVERIFY2(stored.startsWith("<MOX Version=\"1.00\"><Condition>"), stored.constData());
        // Note lines typed by hand are kept too.
        QVERIFY2(stored.contains("<mmoNote Property=\"Lines.Strings\" Value=\"Note one&#13;&#10;Note two\"/>"),
                 stored.constData());
        QVERIFY(stored.contains("<chkDesign Property=\"checked\" Value=\"True\"/>"));
        QVERIFY(stored.contains("<cboDesign Property=\"text\" Value=\"Mine\"/>"));
        // The first window is fully gone before the second opens, so what the second shows can
        // only have come from the file.
        w->close();
        ProcessDeferredDeletes();

        TTestReportOpt *again = Open(Context());
        QCOMPARE(again->Control<TurButtonEdit>(u"edtSigninID")->Text(), u"S01"_s);
        QCOMPARE(again->Control<TRPEdit>(u"edtSignin")->Text(), u"總經理;;經理;;;;;;"_s);
        QVERIFY(again->Control<TurCheckBox>(u"chkDesign")->Checked());
        QCOMPARE(again->Control<TRPComboBox>(u"cboDesign")->Text(), u"Mine"_s);
        QVERIFY(again->Control<QWidget>(u"cboDesign")->isEnabled());

        // Another company does not see them.
        TOptionsContext other = Context();
        // The company is part of the condition folder, so this window looks below LASTCND/C02,
        // where nothing was saved.
        other.CompanyId = u"C02"_s;
        TTestReportOpt *elsewhere = Open(other);
        QCOMPARE(elsewhere->Control<TurButtonEdit>(u"edtSigninID")->Text(), QString());
    }

    void badConditionFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not XML") << QByteArray("<MOX Version=\"1.00\"><Condition><edtNoteID");
        // The version is compared as text: "1.0" is not "1.00", and the file is passed over
        // although its content is otherwise in order.
        QTest::newRow("another version") << QByteArray(
            "<MOX Version=\"1.0\"><Condition><edtNoteID Property=\"Text\" Value=\"N09\"/></Condition></MOX>");
        QTest::newRow("another root") << QByteArray(
            "<XOM Version=\"1.00\"><Condition><edtNoteID Property=\"Text\" Value=\"N09\"/></Condition></XOM>");
        QTest::newRow("no Condition") << QByteArray(
            "<MOX Version=\"1.00\"><edtNoteID Property=\"Text\" Value=\"N09\"/></MOX>");
        QTest::newRow("empty file") << QByteArray();
    }

    void badConditionFiles()
    {
        QFETCH(QByteArray, content);
        QVERIFY(WriteFile(Root() + u"LASTCND/C01/TTestReportOpt.xml"_s, content));
        TTestReportOpt *w = Open(Context());
        QVERIFY(w->isVisible());
        QCOMPARE(w->Control<TurButtonEdit>(u"edtNoteID")->Text(), QString());
        // A file that cannot be used is ignored quietly. The user sees neither a message nor an
        // error, just a window with empty edits.
        QVERIFY(m_dialogs->Messages().isEmpty());
        QVERIFY(m_host->Exceptions().isEmpty());
    }

    void conditionFolderNotCreatable()
    {
        // The last-conditions folder would have to be made below a file.
        QVERIFY(WriteFile(Root() + u"blocker"_s, "a file"));
        TOptionsContext context = Context();
        // Replaces the folder that would otherwise be derived from the root; the other folders
        // stay usable, so only storing the conditions fails.
        context.LastCnd = Root() + u"blocker/LASTCND/"_s;
        TTestReportOpt *w = Open(context);
        // Failing to store the conditions must not stop the report: the user is warned once, and
        // the preview and its statement still take place.
        QVERIFY(Preview(w));
        QCOMPARE(StatementCount(), 1);
        const QList<TDialogRecord> records = m_dialogs->Records();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().text, w->ConditionFile() + u" 無法產生\n查詢條件將不會被儲存"_s);
        QCOMPARE(records.first().flags, MB_OK | MB_ICONWARNING);
    }

    // ---- running

    void previewAndRerun()
    {
        TTestReportOpt *w = Open(Context());
        int shown = 0;
        // Guarded, so that the end of the test can prove the first layout was deleted and not
        // merely replaced.
        QPointer<TRPBaseFmt> first;
        QVERIFY(Preview(w, [&](QWidget *) {
            ++shown;
            first = w->Layout();
            QVERIFY(first);
            QCOMPARE(first->Owner(), static_cast<TComponent *>(w));
            QCOMPARE(first->State(), quint8(TRPBaseFmt::stPreviewing));
            // As after a drill-down: the report is built and shown once more.
            first->SetRerun(true);
            OptionsHost::OnNextModal([&](QWidget *) {
                ++shown;
                QVERIFY(w->Layout() != first);
            });
        }));
        QCOMPARE(shown, 2);
        // Each round reads the data again, hence two statements, while the window's own counter
        // Previews goes up by one for the whole action.
        QCOMPARE(StatementCount(), 2);
        QVERIFY(!w->Layout());
        QVERIFY(!first);
        QCOMPARE(TTestLayout::LastParams, QVariant(QVariantList{u"test"_s}));
        QCOMPARE(w->Previews, 1);
    }

    void printToPdf()
    {
        const QString pdf = Root() + u"TEMP/print.pdf"_s;
        // With a PDF target set, action 4 writes the file and needs no printer. The printer name
        // stays empty, which shows that the target is not taken for a printer choice.
        TQRPrinterSettings::SetPrintToPdfFile(pdf);
        TTestReportOpt *w = Open(Context());
        w->DoToolbarAction(w->Toolbar(), 4);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(!w->Layout());
        QCOMPARE(w->PrinterName(), QString());
        // Every action stored the conditions first.
        QVERIFY(QFileInfo::exists(w->ConditionFile()));
    }

    // A print that reaches no printer says so; the printer set-up dialog is
    // the dialog service's, so scripts answer it.
    void printerSetupAndNoPrinter()
    {
        TTestReportOpt *w = Open(Context());
        m_dialogs->AnswerPrinter(u"LaserJet 4"_s);
        w->DoToolbarAction(w->Toolbar(), 16);
        QCOMPARE(w->PrinterName(), u"LaserJet 4"_s);
        // Only one answer was scripted, so the second dialog finds none and counts as cancelled.
        w->DoToolbarAction(w->Toolbar(), 16); // cancelled: the choice stays
        QCOMPARE(w->PrinterName(), u"LaserJet 4"_s);
        QCOMPARE(m_dialogs->Records().last().kind, TDialogRecord::PrinterSetup);

        // init() cleared the PDF target, so action 4 would go to a real printer here. The rest of
        // the test makes sense only where none is installed.
        if (!TQRPrinterSettings::PrinterNames().isEmpty())
            QSKIP("a printer is installed here");
        w->DoToolbarAction(w->Toolbar(), 4);
        QCOMPARE(m_dialogs->Messages(), QStringList{u"沒有安裝印表機，報表無法列印！"_s});
        QVERIFY(!w->Layout());
    }

    void noParameters()
    {
        TTestReportOpt *w = Open(Context());
        // Stands for a window that refuses its input. The action must end before the statement is
        // sent, so neither a viewer nor a query may appear.
        w->ParamsResult = false;
        QVERIFY(!Preview(w));
        QCOMPARE(StatementCount(), 0);
    }

    void emptyResult()
    {
        // The statement is still answered, but with a record set that has no rows. That is a
        // different case from noParameters(), where no statement is sent.
        m_rows.clear();
        TTestReportOpt *w = Open(Context());
        QVERIFY(!Preview(w));
        QCOMPARE(m_dialogs->Messages(), QStringList{u"查無資料"_s});
        QCOMPARE(m_dialogs->Records().first().flags, MB_OK | MB_ICONEXCLAMATION);
        // The layout stays until the next action, which starts afresh.
        QPointer<TRPBaseFmt> left = w->Layout();
        QVERIFY(left);
        m_rows = {{u"C"_s}};
        QVERIFY(Preview(w));
        QVERIFY(!left);
        QVERIFY(!w->Layout());
    }

    void customFormatMissing()
    {
        TTestReportOpt *w = Open(Context());
        // The custom folder is empty, so there is no format to use. Actions 17, 20 and 18 each
        // stop with a message of their own, in that order, before a save dialog or a statement.
        w->Control<TurCheckBox>(u"chkDesign")->SetChecked(true);
        QVERIFY(!Preview(w));
        w->DoToolbarAction(w->Toolbar(), 20);
        w->DoToolbarAction(w->Toolbar(), 18);
        QCOMPARE(m_dialogs->Messages(),
                 QStringList({u"找不到自訂格式檔,請先[建立格式檔]!"_s, u"請選擇要匯出檔案的自訂格式"_s,
                              u"請選擇要輸出圖檔的自訂格式"_s}));
        QVERIFY(m_dialogs->SaveRequests.isEmpty());
        QCOMPARE(StatementCount(), 0);
    }

    void margins()
    {
        // The file lies in a folder named after the user id, and its section after the window's
        // name; with another section name the values would not be found.
        QVERIFY(WriteFile(Root() + u"RPTFORMAT/U01/MarginSettings.ini"_s,
                          "[RPBaseOpt]\r\nLeft Margin=20\r\nTop Margin=15\r\nZoomToA4=T\r\nPrintTotalCount=T\r\n"
                          "PrintBlack=T\r\n"));
        TTestReportOpt *w = Open(Context());
        QCOMPARE(w->MarginSection(), u"RPBaseOpt"_s);
        // The checks run inside the callback because the layout exists only while the viewer is
        // open; after Preview() returns, Layout() is null.
        QVERIFY(Preview(w, [w](QWidget *) {
            const TQRPage *page = w->Layout()->QuickRep1()->Page();
            QCOMPARE(page->LeftMarginMM(), 20.0);
            QCOMPARE(page->TopMarginMM(), 15.0);
            QCOMPARE(page->PaperSize(), TQRPage::A4);
            QVERIFY(w->Layout()->PrintTotalCount());
            QVERIFY(w->Layout()->PrintBlack());
        }));
    }

    void marginFolderNotCreatable()
    {
        // "RPTFORMAT" is a file: the user's margin folder cannot be made below it.
        QDir(Root()).rmdir(u"RPTFORMAT"_s);
        QVERIFY(WriteFile(Root() + u"RPTFORMAT"_s, "a file"));
        TTestReportOpt *w = Open(Context());
        // Takes the expected margin from an untouched layout instead of a fixed number, so the
        // test holds when the layout's default margin changes.
        const std::unique_ptr<TRPBaseFmt> fresh = RPBaseFmtF::CreateLayout(u"TTestLayout", nullptr);
        const double ownMargin = fresh->QuickRep1()->Page()->LeftMarginMM();
        QVERIFY(Preview(w, [w, ownMargin](QWidget *) {
            QCOMPARE(w->Layout()->QuickRep1()->Page()->LeftMarginMM(), ownMargin);
            QVERIFY(!w->Layout()->PrintTotalCount());
        }));
        const QStringList messages = m_dialogs->Messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(u"為了儲存設定條件須建立目錄\r目錄路徑："_s),
                 qPrintable(messages.first()));
    }

    void exportQuestions_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("fileAsked");
        QTest::newRow("no pictures") << 0 << QList<int>{} << 0 << true;
        QTest::newRow("two pictures, yes twice") << 2 << QList<int>{IDYES, IDYES} << 2 << true;
        // One "no" ends the export: the second question and the file dialog must not follow. The
        // row also shows that the questions come before the file is chosen.
        QTest::newRow("two pictures, first no") << 2 << QList<int>{IDNO} << 1 << false;
    }

    void exportQuestions()
    {
        QFETCH(int, pictures);
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        QFETCH(bool, fileAsked);
        TTestLayout::PictureCount = pictures;
        TTestReportOpt *w = Open(Context());
        // The answers are queued up front and used up in the order in which the questions appear,
        // because the action blocks until it is done.
        for (int answer : answers)
            m_dialogs->AnswerMessage(answer);
        m_dialogs->AnswerFile(QString()); // cancelled
        w->DoToolbarAction(w->Toolbar(), 23);
        QCOMPARE(int(m_dialogs->Messages().count(u"報表含有圖片"_s)), questions);
        QCOMPARE(m_dialogs->SaveRequests.size(), fileAsked ? 1 : 0);
        if (fileAsked) {
            const TFileDialogRequest &request = m_dialogs->SaveRequests.first();
            QCOMPARE(request.Filter, u"Text File(*.txt)|*.txt"_s);
            QCOMPARE(request.DefaultExt, u"txt"_s);
            QCOMPARE(request.InitialDir, Root() + u"TEMP/"_s);
        }
        // The file dialog was cancelled or never reached, and data is read only after a file has
        // been chosen, so there is no statement in any row.
        QCOMPARE(StatementCount(), 0);
    }

    void exportToExistingFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("statements");
        QTest::newRow("overwrite") << IDYES << 1;
        QTest::newRow("keep") << IDNO << 0;
    }

    void exportToExistingFile()
    {
        QFETCH(int, answer);
        QFETCH(int, statements);
        const QString file = Root() + u"TEMP/old.xls"_s;
        QVERIFY(WriteFile(file, "old"));
        TTestReportOpt *w = Open(Context());
        m_dialogs->AnswerFile(file);
        // Answers the question whether to overwrite, which comes after the file was chosen and
        // before data is read. With IDNO the statement count therefore stays at zero.
        m_dialogs->AnswerMessage(answer);
        w->DoToolbarAction(w->Toolbar(), 21);
        QCOMPARE(m_dialogs->SaveRequests.first().Filter, u"Excel File(*.xls)|*.xls"_s);
        QStringList messages{u"檔案 [%1] 已經存在"_s.arg(file)};
        if (answer == IDYES)
            messages.append(u"匯出檔案"_s + file + u"成功!"_s);
        QCOMPARE(m_dialogs->Messages(), messages);
        QCOMPARE(StatementCount(), statements);
        QVERIFY(!w->Layout());
        // Replaced by a workbook, or left as it was.
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // read(8) returns at most eight bytes, so the untouched file gives just the three letters
        // "old". Both comparisons are made in each row: the file is either the new workbook or
        // exactly what it was.
        const QByteArray head = written.read(8);
        QCOMPARE(head == QByteArray::fromHex("d0cf11e0a1b11ae1"), answer == IDYES);
        QCOMPARE(head == "old", answer != IDYES);
    }

    void pictures()
    {
        TTestReportOpt *w = Open(Context());
        m_dialogs->AnswerFile(Root() + u"TEMP/page.jpg"_s);
        w->DoToolbarAction(w->Toolbar(), 18);
        const TFileDialogRequest &request = m_dialogs->SaveRequests.first();
        QCOMPARE(request.Filter, u"BMP File(*.bmp)|*.bmp|JPEG File(*.jpg)|*.jpg|GIF File(*.gif)|*.gif"_s);
        QCOMPARE(request.DefaultExt, u"bmp"_s);
        QCOMPARE(StatementCount(), 1);
        QVERIFY(!w->Layout());
    }

    void sendingNeedsTheFlags()
    {
        TTestReportOpt *w = Open(Context());
        // The plain context carries no send-out flags, so actions 24 and 25 must do nothing even
        // when called directly, without their hidden buttons.
        w->DoToolbarAction(w->Toolbar(), 24);
        w->DoToolbarAction(w->Toolbar(), 25);
        QCOMPARE(StatementCount(), 0);
        w->DoToolbarAction(w->Toolbar(), 99); // no such action
        QCOMPARE(StatementCount(), 0);
    }

    // ---- formats

    void styleLists()
    {
        // Written out of order and in mixed case to test sorting and matching. The extra info file
        // and the file of another layout must not show up as styles: the first has the wrong
        // extension, the second the wrong prefix.
        for (const QString &name : {u"TTestLayout.dat"_s, u"TTestLayout_B.dat"_s, u"TTestLayout_A.dat"_s,
                                    u"ttestlayout_lower.DAT"_s, u"TTestLayout_AAddtionInfo.xml"_s, u"Other_X.dat"_s})
            QVERIFY(WriteFile(Root() + u"RPTFORMAT/"_s + name, "x"));
        QVERIFY(WriteFile(Root() + u"modify/TTestLayout_C.dat"_s, "x"));
        QVERIFY(WriteFile(Root() + u"modify/TTestLayout_CAddtionInfo.xml"_s, "x"));
        TTestReportOpt *w = Open(Context());
        // Name order; C.dat gives the empty style.
        const QStringList standard = {QString(), u"A"_s, u"B"_s, u"lower"_s};
        QCOMPARE(w->Control<TRPComboBox>(u"cboStyleName")->Items(), standard);
        QCOMPARE(w->Control<TRPComboBox>(u"cboDesign")->Items(), QStringList{u"C"_s});
        // This list joins both folders, so C from the custom folder is sorted in between B and
        // lower.
        QCOMPARE(w->Control<TRPComboBox>(u"cboFile")->Items(),
                 QStringList({QString(), u"A"_s, u"B"_s, u"C"_s, u"lower"_s}));
        QCOMPARE(w->Control<TRPComboBox>(u"cboFile")->Text(), QString());
        QCOMPARE(w->Control<TRPComboBox>(u"cboDesign")->Text(), u"C"_s);

        auto *style = w->Control<TRPComboBox>(u"cboStyleName");
        style->SetText(u"A"_s);
        QCOMPARE(w->StandardFormatFile(), Root() + u"RPTFORMAT/TTestLayout_A.dat"_s);
        QCOMPARE(w->CurrentAddtionFile(), Root() + u"RPTFORMAT/TTestLayout_AAddtionInfo.xml"_s);
        // A style found in the custom folder comes from there.
        style->SetText(u"C"_s);
        QCOMPARE(w->StandardFormatFile(), Root() + u"modify/TTestLayout_C.dat"_s);
        QCOMPARE(w->CurrentAddtionFile(), Root() + u"modify/TTestLayout_CAddtionInfo.xml"_s);
        style->SetText(QString());
        QCOMPARE(w->StandardFormatFile(), Root() + u"RPTFORMAT/TTestLayout.dat"_s);
        // Listed ignoring case, and found so.
        style->SetText(u"lower"_s);
        QCOMPARE(w->StandardFormatFile(), Root() + u"RPTFORMAT/ttestlayout_lower.DAT"_s);
        // A name never leads out of its folder.
        style->SetText(u"../../etc/x"_s);
        // The slashes become underscores, so "../../etc/x" turns into ".._.._etc_x" and remains
        // part of a single file name. The path is returned although no such file exists.
        QCOMPARE(w->StandardFormatFile(), Root() + u"RPTFORMAT/TTestLayout_.._.._etc_x.dat"_s);

        QCOMPARE(w->CustomFormatFile(), Root() + u"modify/TTestLayout_C.dat"_s);
        QVERIFY(w->CustomFormatExists());
        // An index of -1 clears the text, and an empty custom name does not count as an existing
        // format.
        w->Control<TRPComboBox>(u"cboDesign")->SetItemIndex(-1);
        QVERIFY(!w->CustomFormatExists());
        w->Control<TurCheckBox>(u"chkDesign")->SetChecked(true);
        // With the custom format ticked but none chosen, the path falls back to the standard
        // folder with an empty style. The odd text still standing in cboStyleName has no influence
        // on it.
        QCOMPARE(w->CurrentAddtionFile(), Root() + u"RPTFORMAT/TTestLayout_AddtionInfo.xml"_s);
    }

    void standardFormatWithoutFiles()
    {
        TTestReportOpt *w = Open(Context());
        QCOMPARE(w->Control<TRPComboBox>(u"cboFile")->Items(), QStringList{TRPBaseOpt::StandardFormatCaption()});
        QCOMPARE(w->Control<TRPComboBox>(u"cboFile")->Text(), u"標準格式"_s);
        QVERIFY(w->Control<TRPComboBox>(u"cboDesign")->Items().isEmpty());
        // The lists take no typed keys.
        auto *box = w->Control<TRPComboBox>(u"cboFile");
        // A drop-down list would normally jump to an entry that starts with the typed letter; the
        // text must stay as it is.
        QTest::keyClick(box, Qt::Key_X);
        QCOMPARE(box->Text(), u"標準格式"_s);
    }

    // ---- sign-off and note

    void signinAndNote()
    {
        m_host->SetCodeAnswer([](const TCodePacket &packet) {
            if (packet.Name == u"MOXDIA" && packet.Filter == u"DIA001='S01'")
                return OptionsHost::RecordSet({u"DIA003"_s, u"DIA004"_s, u"DIA005"_s, u"DIA006"_s, u"DIA007"_s},
                                              {{u"總經理"_s, u"經理"_s, QString(), u"會計"_s, u"製表"_s}});
            // The quote in the code N'1 has to be doubled inside the filter, otherwise it would
            // end the SQL literal early. Only the doubled form gets an answer here.
            if (packet.Name == u"MOXDJA" && packet.Filter == u"DJA001='N''1'")
                return OptionsHost::RecordSet({u"DJA002"_s, u"DJA003"_s, u"DJA004"_s},
                                              {{u"第一行"_s, u"第二行"_s, u"第三行"_s}});
            return QString();
        });
        TTestReportOpt *w = Open(Context());
        // The edits lie on this page, and a widget on a hidden page cannot take the focus, so the
        // lookups on leaving an edit would not run.
        w->Control<TurPageControl>(u"pgPageCtrl")->SetActivePage(w->Control<TTabSheet>(u"tbsSigninNote"));
        auto *signinId = w->Control<TurButtonEdit>(u"edtSigninID");
        auto *noteId = w->Control<TurButtonEdit>(u"edtNoteID");
        auto *signin = w->Control<TRPEdit>(u"edtSignin");
        auto *note = w->Control<TRPMemo>(u"mmoNote");

        // Typing a code and leaving the edit looks it up.
        signinId->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(signinId, u"S01"_s);
        noteId->setFocus(Qt::TabFocusReason);
        // The third title is empty and keeps its place, which is why four semicolons stand between
        // the second and the fourth.
        QCOMPARE(signin->Text(), u"總經理;;經理;;;;會計;;製表"_s);
        QTest::keyClicks(noteId, u"N'1"_s);
        signinId->setFocus(Qt::TabFocusReason);
        QCOMPARE(note->Lines(), QStringList({u"第一行"_s, u"第二行"_s, u"第三行"_s}));
        QVERIFY(m_dialogs->Messages().isEmpty());

        // An unknown code is told and emptied.
        signinId->SetText(QString());
        signinId->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(signinId, u"ZZ"_s);
        noteId->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_dialogs->Messages(), QStringList{u"簽核代號 [ZZ] 不存在"_s});
        QCOMPARE(m_dialogs->Records().first().flags, MB_OK | MB_ICONEXCLAMATION);
        QCOMPARE(signinId->Text(), QString());
        QCOMPARE(signin->Text(), QString());

        // F2 opens the lookup windows.
        m_host->AnswerForm(u"UWcommon"_s, u"S02\t董事長\t總經理"_s);
        signinId->setFocus(Qt::TabFocusReason);
        PressKey(w, Qt::Key_F2);
        QCOMPARE(m_host->FormRequests().size(), 1);
        const TOptionsHost::TFormRequest &request = m_host->FormRequests().first();
        QCOMPARE(request.Param(u"TableName"), u"MOXDIA"_s);
        QCOMPARE(request.Param(u"SeqID"), u"001"_s);
        QCOMPARE(request.Param(u"ReturnFields"), u"DIA001\tDIA003\tDIA004\tDIA005\tDIA006\tDIA007\t"_s);
        QCOMPARE(request.Param(u"MultiSelected"), u"False"_s);
        QCOMPARE(signinId->Text(), u"S02"_s);
        QCOMPARE(signin->Text(), u"董事長;;總經理"_s);

        m_host->AnswerForm(u"UWcommon"_s, u"N02\tL1\t\tL3"_s);
        noteId->setFocus(Qt::TabFocusReason);
        PressKey(w, Qt::Key_F2);
        QCOMPARE(m_host->FormRequests().last().Param(u"TableName"), u"MOXDJA"_s);
        QCOMPARE(m_host->FormRequests().last().Param(u"ReturnFields"), u"DJA001\tDJA002\tDJA003\tDJA004\t"_s);
        QCOMPARE(noteId->Text(), u"N02"_s);
        // The empty field between L1 and L3 stays as an empty line, so the note keeps its layout;
        // the preview below expects it as two line breaks in a row.
        QCOMPARE(note->Lines(), QStringList({u"L1"_s, QString(), u"L3"_s}));

        // The layout gets the titles and the lines.
        QVERIFY(Preview(w, [w](QWidget *) {
            QCOMPARE(w->Layout()->SigninText(), u"董事長;;總經理"_s);
            QCOMPARE(w->Layout()->GetNoteText(), u"L1\r\n\r\nL3"_s);
        }));
    }

    // ---- the standard controls

    void comboBox()
    {
        // Declared before the boxes that get a pointer to it, so it is destroyed after them.
        TOptionsHost owner;
        TRPComboBox box(&owner);
        box.SetStyle(TRPComboBox::csDropDownList);
        box.SetSorted(true);
        // A text set before the list holds it is kept and found once it does.
        box.SetText(u"b"_s);
        QCOMPARE(box.Text(), u"b"_s);
        QCOMPARE(box.ItemIndex(), -1);
        box.SetItems({u"c"_s, u"B"_s, u"a"_s, u"b"_s});
        QCOMPARE(box.Items(), QStringList({u"a"_s, u"B"_s, u"b"_s, u"c"_s}));
        // The order ignores case, but the search for the kept text does not: "b" is found at index
        // 2, behind "B" at index 1.
        QCOMPARE(box.ItemIndex(), 2);
        box.AddItem(u"Ab"_s);
        QCOMPARE(box.Items(), QStringList({u"a"_s, u"Ab"_s, u"B"_s, u"b"_s, u"c"_s}));
        // "Ab" is sorted in ahead of the chosen entry and moves it from index 2 to 3. The choice
        // has to follow the text and not stay on the old index, which now holds "B".
        QCOMPARE(box.Text(), u"b"_s);
        box.SetItemIndex(0);
        QCOMPARE(box.Text(), u"a"_s);
        box.SetItemIndex(-1);
        QCOMPARE(box.Text(), QString());
        // Adding to a box without a choice chooses nothing.
        TRPComboBox empty(&owner);
        empty.SetStyle(TRPComboBox::csDropDownList);
        empty.AddItem(u"x"_s);
        QCOMPARE(empty.ItemIndex(), -1);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("withoutExtension");
        QTest::newRow("bmp") << u"/tmp/page.bmp"_s << u"/tmp/page"_s;
        QTest::newRow("jpeg") << u"/tmp/page.JPG"_s << u"/tmp/page"_s;
        QTest::newRow("gif, two dots") << u"/tmp/a.b.gif"_s << u"/tmp/a.b"_s;
        // Only a dot after the last path separator starts an extension; cutting at the last dot
        // alone would leave "/tmp/x".
        QTest::newRow("dot in a folder only") << u"/tmp/x.d/page"_s << u"/tmp/x.d/page"_s;
        // A name that begins with its only dot has no extension, otherwise nothing would be left
        // of the file name.
        QTest::newRow("leading dot") << u"/tmp/.page"_s << u"/tmp/.page"_s;
        QTest::newRow("system path") << u"C:\\TEMP\\page.gif"_s << u"C:\\TEMP\\page"_s;
    }

    void fileNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, withoutExtension);
        QCOMPARE(RPBaseOptF::WithoutExtension(fileName), withoutExtension);
    }

    void suggestedFileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("name");
        QTest::newRow("ROC range") << u"收入日報表"_s << u"113/01/05"_s << u"113/01/31"_s
                                   << u"收入日報表 113-01-05~113-01-31.xls"_s;
        QTest::newRow("western, hyphens")
            << u"收入日報表"_s << u"2024-01-05"_s << u"2024-01-31"_s << u"收入日報表 2024-01-05~2024-01-31.xls"_s;
        QTest::newRow("open upper bound")
            << u"收入日報表"_s << u"113/01/05"_s << QString() << u"收入日報表 113-01-05~.xls"_s;
        // An upper bound made only of blanks counts as empty, so the name has neither a range nor
        // the "~".
        QTest::newRow("no range") << u"收入日報表"_s << QString() << u"  "_s << u"收入日報表.xls"_s;
        // Each character that a file name cannot hold becomes one hyphen, while the blank stays:
        // "A/B:" gives "A-B-", and the three signs after C give three hyphens.
        QTest::newRow("unsafe title") << u"A/B: C*?\\"_s << QString() << QString() << u"A-B- C---.xls"_s;
        // Without a title and a range the result is empty, not a bare ".xls", so a caller can tell
        // that there is nothing to suggest.
        QTest::newRow("nothing at all") << QString() << QString() << QString() << QString();
    }

    void suggestedFileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, name);
        QCOMPARE(RPBaseOptF::ReportFileName(title, from, to, u"xls"_s), name);
    }
};

// Written out by hand instead of using QTEST_MAIN, because the tests run under
// TGuardedApplication. The application is created before the test object and outlives it, as
// widgets need one to exist. The return value of qExec() is not zero when a test failed, and it
// becomes the exit code.
int main(int argc, char **argv)
{
    TGuardedApplication app(argc, argv);
    tst_RPBaseOpt test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_rpbaseopt.moc"
