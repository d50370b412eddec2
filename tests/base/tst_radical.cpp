/*
 * Exercises TfrmRadical and the Radical helper functions against a fake host, with scripted
 * dialogs and redirected settings folders. TTestHost is made the application's main form; windows
 * send it SQL, code lookups, version and message requests and form calls, which it records and
 * answers from values that a test fills in beforehand. A typical test creates a window, gives it a
 * context XML through SetMetaphor, drives it, and compares the recorded requests with the window's
 * state. Host records and the dialog script are emptied before each test. Windows are tracked in
 * guarded pointers because several tests let them destroy themselves; cleanup deletes those that
 * remain.
 */
#include "radical_windows.h"

#include "base/Radical.h"
#include "base/urADODataSet.h"
#include "base/urCommon.h"
#include "controls/urDBGrid.h"
#include "controls/urEdit.h"
#include "host/HostEvents.h"
#include "host/LibRTTI.h"
#include "host/LibXML.h"
#include "host/urDecoder.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/Font.h"
#include "platform/core/MethodTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/os/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A record set in the XML persistence form the host answers with; every column is text.
QString RecordSet(const QStringList &columns, const QList<QStringList> &rows)
{
    // Attribute values are written between apostrophes, so an apostrophe has to be escaped as
    // well. It is replaced after toHtmlEscaped, otherwise the ampersand of &apos; would itself be
    // escaped.
    const auto escaped = [](QString value) { return value.toHtmlEscaped().replace(u'\'', u"&apos;"_s); };
    QString text = u"<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'"
                   " xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
                   " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
                   "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>"_s;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Column names go into the text unescaped, so they must be valid XML attribute names.
        // rs:number counts from 1 while the loop counts from 0.
        text += u"<s:AttributeType name='"_s + columns.at(i) + u"' rs:number='"_s + QString::number(i + 1)
                + u"' rs:nullable='true'><s:datatype dt:type='string' dt:maxLength='255'/></s:AttributeType>"_s;
    }
    text += u"<s:extends type='rs:rowbase'/></s:ElementType></s:Schema><rs:data>"_s;
    for (const QStringList &row : rows) {
        text += u"<z:row"_s;
        // A row shorter than the column list leaves its last attributes out, and values beyond the
        // last column are dropped. columnLayoutApplied relies on this when it passes a single
        // value for three columns.
        for (qsizetype i = 0; i < columns.size() && i < row.size(); ++i)
            text += u' ' + columns.at(i) + u"='"_s + escaped(row.at(i)) + u'\'';
        text += u"/>"_s;
    }
    return text + u"</rs:data></xml>"_s;
}

// The answer to the check for the program-use log objects.
QString LogObjects(int count)
{
    // A count of 1 gives a row for SaveToMOXBUE alone, a count of 2 gives both objects, and 0
    // gives a record set without rows. Tests use 2 to switch logging on and 1 to show that a
    // single object is not enough.
    QList<QStringList> rows;
    const QStringList names = {u"SaveToMOXBUE"_s, u"MOXBUE"_s};
    for (int i = 0; i < count; ++i)
        rows.append({names.value(i), u"U"_s});
    return RecordSet({u"name"_s, u"xtype"_s}, rows);
}

// Compared character by character with what the window sends, so the double space after FROM and
// the uneven spacing in the condition matter. It also serves as a prefix in SqlAnswers.
const QString kLogCheck = u"SELECT * FROM  sysobjects WHERE (name = 'SaveToMOXBUE' or  name = 'MOXBUE' )"_s;

} // namespace

/// The host's main form: answers requests from tables and records them.
class TTestHost : public QWidget, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TMethod OnLoadData READ OnLoadData WRITE SetOnLoadData)
    Q_PROPERTY(TMethod OnLoadForm READ OnLoadForm WRITE SetOnLoadForm)
    Q_PROPERTY(TMethod onAppExcep READ onAppExcep WRITE SetonAppExcep)

public:
    // QWidget has to come first among the bases because moc expects the QObject base there. The
    // component side gets this object as its QObject and has no owner; m_host owns the whole.
    TTestHost() : QWidget(nullptr), TComponent(this, nullptr)
    {
        // Binds the handlers before the object becomes the main form. The published properties
        // then hand them out by name through the meta-object.
        m_loadData = TMethod::Bind(this, &TTestHost::LoadData);
        m_loadForm = TMethod::Bind(this, &TTestHost::LoadForm);
        m_appExcep = TMethod::Bind(this, &TTestHost::AppExcep);
    }

    TMethod OnLoadData() const { return m_loadData; }
    void SetOnLoadData(const TMethod &m) { m_loadData = m; }
    TMethod OnLoadForm() const { return m_loadForm; }
    void SetOnLoadForm(const TMethod &m) { m_loadForm = m; }
    TMethod onAppExcep() const { return m_appExcep; }
    void SetonAppExcep(const TMethod &m) { m_appExcep = m; }

    // Plays the host's data service. The kind selects the list that records the request and the
    // answer that is returned; kinds not listed leave Result as the caller passed it.
    void LoadData(QObject *, int Kind, const QString &Request, QString &Result)
    {
        switch (Kind) {
        case HostEvents::rkSql: {
            // Thrown before the statement is recorded, so a failed statement does not show up in
            // Sqls.
            if (FailSql)
                throw Exception(u"database gone"_s);
            // Takes the bare SQL text out of its CDATA wrapper. The dot also matches line breaks,
            // so statements of several lines are captured whole; a request without the wrapper
            // would be recorded as an empty string.
            static const QRegularExpression cdata(u"<SQL><!\\[CDATA\\[(.*)\\]\\]></SQL>"_s,
                                                  QRegularExpression::DotMatchesEverythingOption);
            const QString sql = cdata.match(Request).captured(1);
            Sqls.append(sql);
            // The first matching prefix wins, so a longer, more specific prefix has to stand
            // before a shorter one that it starts with. Without a match Result stays as it came
            // in.
            for (const auto &[prefix, answer] : std::as_const(SqlAnswers)) {
                if (sql.startsWith(prefix)) {
                    Result = answer;
                    break;
                }
            }
            break;
        }
        case HostEvents::rkCode:
            CodeRequests.append(Request);
            Result = CodeAnswer;
            break;
        case HostEvents::rkVersionText:
            VersionRequests.append(Request);
            Result = VersionText;
            break;
        case HostEvents::rkMessage:
            // An ID that is not in the table gives an empty text. messageByID uses this to reach
            // the fallback text for undefined messages.
            Result = Messages.value(Request);
            break;
        default:
            break;
        }
    }

    void LoadForm(const QString &FormName, QObject *, QString &Result, const QString &Params, int Mode)
    {
        // Forms and FormModes grow together, so the same index in both lists describes one call.
        Forms.append({FormName, Params});
        FormModes.append(Mode);
        Result = FormAnswer;
    }

    void AppExcep(QObject *, const Exception &E) { Exceptions.append(E.Message()); }

    void Reset()
    {
        // Clears the records together with the prepared answers, so no answer of one test can
        // reach the next. The bound handlers stay as they are, and so does FailSql: a test that
        // sets that flag has to set it back itself.
        Sqls.clear();
        SqlAnswers.clear();
        CodeRequests.clear();
        CodeAnswer.clear();
        VersionRequests.clear();
        VersionText.clear();
        Messages.clear();
        Forms.clear();
        FormModes.clear();
        FormAnswer.clear();
        Exceptions.clear();
    }

    /// SQL texts sent, in order.
    QStringList Sqls;
    /// The answer to an SQL text that starts with the prefix (first match).
    QList<std::pair<QString, QString>> SqlAnswers;
    QStringList CodeRequests;
    QString CodeAnswer;
    QStringList VersionRequests;
    QString VersionText;
    // Maps a message ID to its format text.
    QHash<QString, QString> Messages;
    // Pairs of form name and parameter block, in call order.
    QList<std::pair<QString, QString>> Forms;
    QList<int> FormModes;
    QString FormAnswer;
    QStringList Exceptions;
    // While true, every SQL request throws instead of being recorded and answered.
    bool FailSql = false;

private:
    TMethod m_loadData;
    TMethod m_loadForm;
    TMethod m_appExcep;
};

/// A window of a program of its own (this executable is no plug-in module).
class TfrmStandalone : public TfrmRadical
{
    Q_OBJECT
public:
    explicit TfrmStandalone(TComponent *owner) : TfrmRadical(owner) {}
};

// Slots without a _data suffix run as tests in the order they are declared; a slot with the suffix
// supplies the rows for the test of the same name. initTestCase runs once before them, while init
// and cleanup run around every test and every data row.
class tst_Radical : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void creation();
    void metaphorSetsCaptionAndRights();
    void contextThatDoesNotParseKeepsTheOldOne();
    void rightsFromAppPower_data();
    void rightsFromAppPower();
    void programId();
    void dateSeparator_data();
    void dateSeparator();
    void standaloneStart();
    void showStyles();
    void modalShowReturnsValueOnOk();
    void showAsChildCentres();
    void messageByID();
    void messageByIDFormatErrors();
    void programUseLog();
    void securityProgramLogsTheMasterFields();
    void closeRemovesRunningProgramRow();
    void closeWithoutProgramNameUsesProgramId();
    void closeFailureIsReportedAndTheWindowCloses();
    void enterActsAsTabAndEscCloses();
    void functionKeys();
    void versionKey_data();
    void versionKey();
    void buttonEditDialogActsAsHotKey();
    void studyFiles();
    void colors();
    void openLookupParameterBlock();
    void openLookupHostForm_data();
    void openLookupHostForm();
    void openHostFormEx();
    void lookupByCodeSpreadsIntoControls();
    void controlValueIntoDataField();
    void editControls();
    void fieldTextsFromProductIni();
    void columnLayoutQueries();
    void gridFieldTexts();
    void columnLayoutApplied();
    void enterInGrids();

private:
    // Builds a context document for SetMetaphor. appInfo holds the attributes of the AppInfo
    // element and extra holds further elements; both are inserted as raw XML, so the caller has to
    // pass text that is already well formed.
    QString Context(const QString &appInfo, const QString &extra = {}) const;
    // Creates a window as the host would, finishes its creation and registers it for cleanup.
    TfrmRadicalTest *NewWindow();
    QStringList SqlsAfter(const QString &marker) const;

    // Holds the redirected settings and the ini and video files that the tests write. The folder
    // is removed when the test object is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<TTestHost> m_host;
    TScriptedDialogService *m_dialogs = nullptr;
    // Guarded pointers turn null when a window deletes itself, so cleanup can delete each entry
    // without freeing a window twice.
    QList<QPointer<QWidget>> m_windows;
    // The computer name as the code under test would report it. closeRemovesRunningProgramRow
    // needs it to build the expected SQL.
    QString m_computer;
};

void tst_Radical::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Redirects the configuration and both registry folders into the temporary directory before
    // the host and any window exist, so the tests neither read nor change the settings of the user
    // who runs them.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(u"config"_s).toLocal8Bit());
    qputenv("MOX_REGISTRY_USER_DIR", m_dir.filePath(u"user"_s).toLocal8Bit());
    qputenv("MOX_REGISTRY_MACHINE_DIR", m_dir.filePath(u"machine"_s).toLocal8Bit());
    // Message boxes are answered from a script and recorded. A real box would wait for a user and
    // stop the run.
    m_dialogs = TestSupport::UseScriptedDialogs();
    m_host = std::make_unique<TTestHost>();
    // Must happen before the first window is created: the window's decoder takes the application's
    // main form as its host, which creation checks.
    Application()->SetMainForm(m_host.get());
    m_computer = urCommon::ComputerName(u"VK"_s);
    Radical::RegisterMethods();
}

void tst_Radical::init()
{
    // Runs before each data row too, so rows of a table-driven test do not see each other's
    // requests or dialogs.
    m_host->Reset();
    m_dialogs->Clear();
}

void tst_Radical::cleanup()
{
    // Deleting a null pointer does nothing, so windows that have already destroyed themselves need
    // no special case.
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    // Carries out deletions that were requested with deleteLater but are still waiting, so no
    // leftover window lives on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString tst_Radical::Context(const QString &appInfo, const QString &extra) const
{
    // The user is admin, the company C01 and the product type DA2. PathInfo has no Custom
    // attribute here, so tests that need a product ini file write their own document instead.
    return u"<MOX><ConnectInfo ConnectString=\"cs\"/><UsrInfo ID=\"admin\" Name=\"管理者\"/>"
           "<CompanyInfo ID=\"C01\" ProductType=\"DA2\"/><PathInfo Install=\""_s
           + m_dir.path() + u"/install/\"/><AppInfo "_s + appInfo + u"/>"_s + extra + u"</MOX>"_s;
}

TfrmRadicalTest *tst_Radical::NewWindow()
{
    auto *window = new TfrmRadicalTest(nullptr);
    // Creation is finished by this explicit call, not by the constructor. Tests whose controls
    // must exist before that step, such as colors and editControls, construct the window
    // themselves instead of calling NewWindow.
    window->AfterConstruction();
    m_windows.append(window);
    return window;
}

// The SQL texts sent after the last one that starts with marker.
QStringList tst_Radical::SqlsAfter(const QString &marker) const
{
    QStringList after;
    for (const QString &sql : m_host->Sqls) {
        if (sql.startsWith(marker))
            after.clear();
        else
            after.append(sql);
    }
    return after;
}

// Checks the state of a new window before it has a context: its defaults, its link to the host,
// and the events and properties the host reaches by name.
void tst_Radical::creation()
{
    TfrmRadicalTest *window = NewWindow();
    // The test window counts as a library module, in contrast to TfrmStandalone. That difference
    // decides whether creation supplies a default context, as standaloneStart shows.
    QVERIFY(Radical::IsLibraryModule(window->metaObject()));
    QCOMPARE(window->Caption(), u"frmRadical"_s);
    QVERIFY(window->KeyPreview());
    QCOMPARE(window->size(), QSize(607, 457));
    QVERIFY(window->Decoder());
    QCOMPARE(window->Decoder()->Owner(), static_cast<TComponent *>(window));
    QCOMPARE(window->Decoder()->HostForm(), static_cast<QObject *>(m_host.get()));
    // The host's exception handler is the application's.
    QCOMPARE(Application()->OnException(), window->Decoder()->OnAppExcep());
    QVERIFY(!Application()->OnException().IsEmpty());

    // The host reaches the show and exception events by name.
    const TMethod show = LibRTTI::GetEventProp(window, "onVkShowIt");
    // The signature is checked because the event is later called through an untyped TMethod, as
    // showStyles does.
    QVERIFY(show.HasSignature<TVkShowit>());
    QCOMPARE(show.Data(), static_cast<QObject *>(window));
    const TMethod excep = LibRTTI::GetEventProp(window, "getExcep");
    // Starts non-empty so that the check below proves that the handler ran and emptied it.
    QString text = u"x"_s;
    QVERIFY(excep.Call<TgetExceptionMsg>(window, text));
    QVERIFY(text.isEmpty());
    QVERIFY(LibRTTI::HasPublishedProp(window, "FormStyle"));
    QVERIFY(LibRTTI::HasPublishedProp(window, "Visible"));
    // Nothing is sent before the window is shown.
    QVERIFY(m_host->Sqls.isEmpty());
}

void tst_Radical::metaphorSetsCaptionAndRights()
{
    TfrmRadicalTest *window = NewWindow();
    const QString context = Context(u"Caption=\"收入日報表\" Name=\"kqdrp11\" AppPower=\"TFFFFTFFTF\""_s);
    QVERIFY(LibRTTI::SetStrPropValue(window, "Metaphor", context));
    QCOMPARE(window->Caption(), u"收入日報表"_s);
    // The T's stand at characters 1, 6 and 9. Characters 6 and 9 together give 0x0060, as the row
    // for output and cost shows, and character 1 adds 0x0001, which makes 0x0061.
    QCOMPARE(window->Rights(), TUserRights(0x0061));
    QCOMPARE(window->Metaphor(), context);
    QCOMPARE(window->Decoder()->GetValue(TurDecoder::UsrInfo, u"ID"_s), u"admin"_s);
}

void tst_Radical::contextThatDoesNotParseKeepsTheOldOne()
{
    TfrmRadicalTest *window = NewWindow();
    const QString context = Context(u"Caption=\"收入日報表\" AppPower=\"TTTTTTTTTT\""_s);
    window->SetMetaphor(context);
    // AppInfo is never closed, so parsing fails. The checks that follow show that a failed
    // document changes nothing: caption, text, rights and decoder values all remain those of the
    // previous context.
    QVERIFY_THROWS_EXCEPTION(EXmlError, window->SetMetaphor(u"<MOX><AppInfo Caption=\"x\"></MOX>"_s));
    QCOMPARE(window->Caption(), u"收入日報表"_s);
    QCOMPARE(window->Metaphor(), context);
    QCOMPARE(window->Rights(), TUserRights(0x03FF));
    QCOMPARE(window->Decoder()->GetValue(TurDecoder::AppInfo, u"Caption"_s), u"收入日報表"_s);

    // An empty text keeps the document and takes its values again.
    window->Decoder()->SetValue(TurDecoder::AppInfo, u"Caption"_s, false, u"日報"_s);
    window->SetMetaphor(QString());
    QCOMPARE(window->Caption(), u"日報"_s);
    QCOMPARE(window->Rights(), TUserRights(0x03FF));
}

void tst_Radical::rightsFromAppPower_data()
{
    QTest::addColumn<QString>("appPower");
    QTest::addColumn<int>("rights");
    QTest::newRow("ten T") << u"TTTTTTTTTT"_s << 0x03FF;
    // A text of fewer than ten characters has no character for sale, and then sale is granted.
    // Nine T's give 0x01FF, and the missing tenth adds 0x0200, which makes 0x03FF.
    QTest::newRow("nine T: sale granted by the short text") << u"TTTTTTTTT"_s << 0x03FF;
    QTest::newRow("empty: sale only") << QString() << 0x0200;
    // This text has ten characters, so the rule for short texts does not apply, and only a capital
    // T grants a right.
    QTest::newRow("lower-case t grants nothing") << u"tttttttttt"_s << 0x0000;
    QTest::newRow("output and cost, no sale") << u"FFFFFTFFTF"_s << 0x0060;
    QTest::newRow("all F") << u"FFFFFFFFFF"_s << 0x0000;
    // Characters 3 to 5 map to the bits in reverse order: 3 to bit 4, 4 to bit 3 and 5 to bit 2.
    // Treating the text as a plain bit string would swap the rights of characters 3 and 5.
    QTest::newRow("character 3 is bit 4") << u"FFTFFFFFFF"_s << 0x0010;
    QTest::newRow("character 4 is bit 3") << u"FFFTFFFFFF"_s << 0x0008;
    QTest::newRow("character 5 is bit 2") << u"FFFFTFFFFF"_s << 0x0004;
    QTest::newRow("character 10 is sale") << u"FFFFFFFFFT"_s << 0x0200;
    QTest::newRow("longer text: bits 10-15 never set") << u"TTTTTTTTTTTTTTTT"_s << 0x03FF;
}

void tst_Radical::rightsFromAppPower()
{
    QFETCH(QString, appPower);
    QFETCH(int, rights);
    // The mapping is checked twice, first through the helper and then through a window's context,
    // so that both paths have to agree.
    QCOMPARE(int(Radical::RightsFromAppPower(appPower)), rights);

    TfrmRadicalTest *window = NewWindow();
    window->SetMetaphor(Context(u"AppPower=\""_s + appPower + u'"'));
    QCOMPARE(int(window->Rights()), rights);
}

void tst_Radical::programId()
{
    // The first four characters are dropped and the rest is put in upper case: Toptkqdrp11 loses
    // Topt and becomes KQDRP11. A name with fewer than four characters, such as Tfr, gives an
    // empty ID.
    QCOMPARE(Radical::ProgramIdOf(u"Toptkqdrp11"_s), u"KQDRP11"_s);
    QCOMPARE(Radical::ProgramIdOf(u"Tfr"_s), QString());
    TfrmRadicalTest *window = NewWindow();
    // The ID comes from the class name: TfrmRadicalTest without Tfrm, in upper case.
    QCOMPARE(window->ProgramId(), u"RADICALTEST"_s);
}

void tst_Radical::dateSeparator_data()
{
    QTest::addColumn<QString>("caa003");
    QTest::addColumn<QString>("separator");
    QTest::newRow("hyphen") << u"-"_s << u"-"_s;
    QTest::newRow("slash") << u"/"_s << u"/"_s;
    QTest::newRow("dot keeps the slash") << u"."_s << u"/"_s;
    QTest::newRow("empty keeps the slash") << QString() << u"/"_s;
}

void tst_Radical::dateSeparator()
{
    QFETCH(QString, caa003);
    QFETCH(QString, separator);
    // The separator belongs to the process, not to a window. Setting it first makes each row
    // independent of what earlier tests left behind, and the rows that keep the slash depend on
    // it.
    Radical::SetDateSeparator(u"/"_s);
    TfrmRadicalTest *window = NewWindow();
    window->SetMetaphor(Context(u"AppPower=\"T\""_s, u"<CommonInfo CAA003=\""_s + caa003 + u"\"/>"_s));
    QString ret;
    // ShowFree initialises the window without displaying it and schedules its deletion, so the
    // window is not used after this call.
    window->DoShowIt(Radical::ShowFree, ret);
    QCOMPARE(Radical::DateSeparator(), separator);
    Radical::SetDateSeparator(u"/"_s);
}

// A window outside a library module receives no context from a host, so AfterConstruction supplies
// one itself and initialises the window at once. The user is then VK, every right is granted, and
// the install and system folders are that of the executable.
void tst_Radical::standaloneStart()
{
    m_host->SqlAnswers = {{kLogCheck, LogObjects(2)}};
    // Built by hand instead of through NewWindow, so that the test can check that nothing is sent
    // before AfterConstruction.
    auto *window = new TfrmStandalone(nullptr);
    m_windows.append(window);
    QVERIFY(!Radical::IsLibraryModule(window->metaObject()));
    QVERIFY(m_host->Sqls.isEmpty());
    window->AfterConstruction();
    TurDecoder *decoder = window->Decoder();
    QCOMPARE(decoder->GetValue(TurDecoder::UsrInfo, u"ID"_s), u"VK"_s);
    QCOMPARE(decoder->GetValue(TurDecoder::AppInfo, u"AppPower"_s), u"TTTTTTTTTT"_s);
    QCOMPARE(window->Rights(), TUserRights(0x03FF));
    QCOMPARE(window->Caption(), u"frmRadical"_s);
    const QString folder = QCoreApplication::applicationDirPath() + u'/';
    QCOMPARE(decoder->GetValue(TurDecoder::PathInfo, u"Install"_s), folder);
    QCOMPARE(decoder->GetValue(TurDecoder::PathInfo, u"System"_s), folder);
    // Initialised: the open is logged.
    QCOMPARE(m_host->Sqls.value(0), kLogCheck);
    // The program name in the log is the class name without its first four letters, in upper case.
    // 2A is the action logged when a window opens; closing logs 2C.
    QVERIFY(m_host->Sqls.value(1).startsWith(u"exec dbo.SaveToMOXBUE @BUE002='STANDALONE'"_s));
    QVERIFY(m_host->Sqls.value(1).contains(u"@BUE006='2A'"_s));
    // A second creation request does nothing.
    const qsizetype sent = m_host->Sqls.size();
    window->AfterConstruction();
    QCOMPARE(m_host->Sqls.size(), sent);
}

// Goes through the show styles that need no user. Each block tracks its window with a QPointer or
// through m_windows, to tell whether the request destroyed it.
void tst_Radical::showStyles()
{
    m_host->SqlAnswers = {{kLogCheck, LogObjects(2)}};
    {
        TfrmRadicalTest *window = NewWindow();
        QPointer<TfrmRadicalTest> alive(window);
        window->SetMetaphor(Context(u"Name=\"kqdrp11\""_s));
        window->SetReturnValue(u"picked"_s);
        QString ret = u"old"_s;
        // Calls the event as the host does, found by name and with the result passed by reference.
        // ShowReturn initialises the window, replaces the old text with the return value, and
        // never displays the window.
        LibRTTI::GetEventProp(window, "onVkShowIt").Call<TVkShowit>(Radical::ShowReturn, ret);
        QCOMPARE(ret, u"picked"_s);
        QCOMPARE(window->InitCount, 1);
        QVERIFY(!window->isVisible());
        // The window destroys itself through deleteLater, which takes effect only when that event
        // is delivered. Without this call the pointer would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
    }
    {
        TfrmRadicalTest *window = NewWindow();
        QPointer<TfrmRadicalTest> alive(window);
        window->SetReturnValue(u"picked"_s);
        QString ret = u"old"_s;
        window->DoShowIt(Radical::ShowFree, ret);
        // ShowFree empties the result even though the window had a return value; only ShowReturn
        // hands it over here.
        QVERIFY(ret.isEmpty());
        QVERIFY(!window->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
    }
    {
        // PrepareShow refusing closes the window without initialising it.
        TfrmRadicalTest *window = NewWindow();
        QPointer<TfrmRadicalTest> alive(window);
        window->PrepareResult = false;
        QString ret;
        window->DoShowIt(Radical::ShowModal, ret);
        QCOMPARE(window->InitCount, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
    }
    {
        // Other styles leave the window created and hidden.
        TfrmRadicalTest *window = NewWindow();
        QString ret;
        window->DoShowIt(7, ret);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The stored entry is a guarded pointer, so this proves that the window survived the
        // delivery of pending deletions.
        QVERIFY(m_windows.last());
        QVERIFY(!window->isVisible());
        QCOMPARE(window->ShowStyle(), 7);
    }
}

// Runs a modal show twice, closed once with OK and once with Cancel. Only OK passes the return
// value on; Cancel leaves the result empty.
void tst_Radical::modalShowReturnsValueOnOk()
{
    for (const int result : {int(TForm::mrOk), int(TForm::mrCancel)}) {
        TfrmRadicalTest *window = NewWindow();
        QPointer<TfrmRadicalTest> alive(window);
        window->SetReturnValue(u"A01"_s);
        // DoShowIt does not return until the window is closed, so the closing step has to be
        // queued beforehand. The zero timer fires inside the modal loop, when the window is
        // already visible.
        QTimer::singleShot(0, window, [window, result] {
            QVERIFY(window->isVisible());
            window->SetModalResult(result);
        });
        QString ret;
        window->DoShowIt(Radical::ShowModal, ret);
        QCOMPARE(ret, result == TForm::mrOk ? u"A01"_s : QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
    }
}

void tst_Radical::showAsChildCentres()
{
    TfrmRadicalTest *window = NewWindow();
    window->resize(401, 301);
    QString ret;
    window->DoShowIt(Radical::ShowChild, ret);
    QVERIFY(window->isVisible());
    QCOMPARE(window->FormStyle(), TfrmRadical::fsMDIChild);
    const QRect screen = window->screen()->geometry();
    // The height counts 120 pixels more than the window has, which places the window 60 pixels
    // above the true centre. On a screen of 800 by 600 the position is (199, 89), since 399 / 2
    // and 179 / 2 are rounded down.
    QCOMPARE(window->pos(), QPoint((screen.width() - 401) / 2, (screen.height() - (301 + 120)) / 2));
    QCOMPARE(window->size(), QSize(401, 301));
}

void tst_Radical::messageByID()
{
    TfrmRadicalTest *window = NewWindow();
    window->SetMetaphor(Context(u"Caption=\"收入日報表\""_s));
    m_host->Messages.insert(u"120001002"_s, u"簽核代碼 %s 不存在，共 %d 筆"_s);

    // The answer must be set before the call, because the scripted dialog returns immediately.
    m_dialogs->AnswerMessage(IDOK);
    QCOMPARE(Radical::ShowMessageByID(window, u"120001002"_s, {u"A'01"_s, 3}, MB_OK | MB_ICONEXCLAMATION), IDOK);
    m_dialogs->AnswerMessage(IDNO);
    // This ID has no text at the host, so the fallback text with the ID appears. The caption
    // passed here replaces the window's own caption, which the first call used.
    QCOMPARE(Radical::ShowMessageByID(window, u"999999999"_s, {}, MB_YESNO, u"注意"_s), IDNO);

    const QList<TDialogRecord> &records = m_dialogs->Records();
    QCOMPARE(records.size(), 2);
    // Arguments are inserted as they are. The apostrophe is not doubled, unlike in the SQL texts.
    QCOMPARE(records.at(0).text, u"簽核代碼 A'01 不存在，共 3 筆"_s);
    QCOMPARE(records.at(0).caption, u"收入日報表"_s);
    QCOMPARE(records.at(0).flags, MB_OK | MB_ICONEXCLAMATION);
    QCOMPARE(records.at(1).text, u"Message ID[999999999] not define"_s);
    QCOMPARE(records.at(1).caption, u"注意"_s);
    QCOMPARE(records.at(1).flags, MB_YESNO);
}

void tst_Radical::messageByIDFormatErrors()
{
    TfrmRadicalTest *window = NewWindow();
    m_host->Messages.insert(u"110000001"_s, u"%s and %s"_s);
    m_host->Messages.insert(u"110000002"_s, u"%d rows"_s);
    m_host->Messages.insert(u"110000003"_s, u"%5.1f|%-4s|%.3d|%1:s%%"_s);
    // Too few arguments, and in the next line an argument of the wrong type, raise an error before
    // any box appears, which the empty record list confirms.
    QVERIFY_THROWS_EXCEPTION(EConvertError, Radical::ShowMessageByID(window, u"110000001"_s, {u"one"_s}));
    QVERIFY_THROWS_EXCEPTION(EConvertError, Radical::ShowMessageByID(window, u"110000002"_s, {u"many"_s}));
    QVERIFY(m_dialogs->Records().isEmpty());
    // %5.1f rounds 2.26 to 2.3 and pads it to five characters, %-4s pads ab on the right, and %.3d
    // fills 7 up to 007. %1:s picks the argument with index 1, counted from 0, which is ab again,
    // and %% gives one percent sign.
    Radical::ShowMessageByID(window, u"110000003"_s, {2.26, u"ab"_s, 7});
    QCOMPARE(m_dialogs->Messages(), QStringList{u"  2.3|ab  |007|ab%"_s});
}

void tst_Radical::programUseLog()
{
    TfrmRadicalTest *window = NewWindow();
    // The nine values go in order to BUE002 to BUE008, then BUE901 and BUE903. Two of them contain
    // an apostrophe, which must appear doubled in the SQL.
    const TLogValues values = {u"KQ'DRP11"_s, {}, {}, u"PC1"_s, u"2A"_s, {}, {}, u"ad'min"_s, u"admin"_s};

    // Without both log objects nothing is logged, and the check repeats.
    m_host->SqlAnswers = {{kLogCheck, LogObjects(1)}};
    window->LogProgramUse(values);
    m_host->SqlAnswers = {};
    window->LogProgramUse(values);
    // Two calls make two checks and no log entry. A failed check is not remembered, so logging
    // starts as soon as both objects exist.
    QCOMPARE(m_host->Sqls, QStringList({kLogCheck, kLogCheck}));
    QVERIFY(!window->LogChecked());

    m_host->Sqls.clear();
    m_host->SqlAnswers = {{kLogCheck, LogObjects(2)}};
    window->LogProgramUse(values);
    window->LogProgramUse(values);
    const QString exec = u"exec dbo.SaveToMOXBUE @BUE002='KQ''DRP11', @BUE003='', @BUE004='', "
                         "@BUE005='PC1', @BUE006='2A', @BUE007='', @BUE008='', @BUE901='ad''min', "
                         "@BUE903='admin'"_s;
    // Once both objects have been found, the window remembers it: the check is sent once and each
    // call then sends only its own entry.
    QCOMPARE(m_host->Sqls, QStringList({kLogCheck, exec, exec}));
    QVERIFY(window->LogChecked());

    // A security program without a data module logs the entry alone.
    m_host->Sqls.clear();
    // The window already knows that the log objects exist, so the single statement is the entry
    // itself and not another check.
    window->LogProgramUse({u"MOXSC001"_s, {}, {}, u"PC1"_s, u"4A"_s, {}, {}, u"u"_s, u"u"_s});
    QCOMPARE(m_host->Sqls.size(), 1);
    QVERIFY(m_host->Sqls.at(0).contains(u"@BUE006='4A'"_s));
}

// For programs whose ID starts as MOXSC010 does here, the actions 4A and 4B also log the current
// master record, one entry per field. Field name and value travel in BUE003 and BUE004, and the
// action changes to 6A or 6B.
void tst_Radical::securityProgramLogsTheMasterFields()
{
    m_host->SqlAnswers = {{kLogCheck, LogObjects(2)}};
    TfrmRadicalTest *window = NewWindow();
    window->SetMetaphor(u"<MOX><ConnectInfo ConnectString=\"cs1\"/><UsrInfo ID=\"u1\"/>"
                        "<AppInfo Caption=\"x\"/><CommonInfo CAA002=\"T\" CAA003=\"-\"/></MOX>"_s);
    auto *module = new TdmRadicalTest(window);
    auto *master = new TurADODataSet(module);
    QVERIFY(master->LoadFromText(RecordSet({u"SCA001"_s, u"SCA002"_s}, {{u"U9"_s, u"O'Neil"_s}})));
    module->SetMaster(master);
    // Assigned before the show, because initialisation picks up the data module and passes it the
    // user, the connect string and the date separator from the context.
    window->Module = module;
    QString ret;
    window->DoShowIt(7, ret); // initialised, kept hidden
    QCOMPARE(window->DataModule(), static_cast<TdmRadical *>(module));
    QVERIFY(module->IsROC());
    QCOMPARE(module->DateSeparator(), u"-"_s);
    QCOMPARE(module->UserID(), u"u1"_s);
    QCOMPARE(module->ConnectString(), u"cs1"_s);

    for (const auto &[action, fieldAction] : {std::pair{u"4A"_s, u"6A"_s}, std::pair{u"4B"_s, u"6B"_s}}) {
        // Drops what the show, or the previous round, has sent. The check for the log objects was
        // made during the show, so it does not appear again below.
        m_host->Sqls.clear();
        window->LogProgramUse({u"MOXSC010"_s, {}, {}, u"PC"_s, action, {}, {}, u"u1"_s, u"u1"_s});
        const auto exec = [](const QString &v1, const QString &v2, const QString &v4) -> QString {
            return u"exec dbo.SaveToMOXBUE @BUE002='MOXSC010', @BUE003="_s + v1 + u", @BUE004="_s + v2
                   + u", @BUE005='PC', @BUE006="_s + v4 + u", @BUE007='', @BUE008='', @BUE901='u1', @BUE903='u1'"_s;
        };
        // One master row with two fields gives three statements: the entry itself with empty
        // BUE003 and BUE004, then SCA001 with U9, then SCA002 with O'Neil, whose apostrophe is
        // doubled.
        QCOMPARE(m_host->Sqls, QStringList({exec(u"''"_s, u"''"_s, u'\'' + action + u'\''),
                                            exec(u"'SCA001'"_s, u"'U9'"_s, u'\'' + fieldAction + u'\''),
                                            exec(u"'SCA002'"_s, u"'O''Neil'"_s, u'\'' + fieldAction + u'\'')}));
    }
    // Other actions of a security program log the entry alone.
    m_host->Sqls.clear();
    window->LogProgramUse({u"MOXSC010"_s, {}, {}, u"PC"_s, u"2A"_s, {}, {}, u"u1"_s, u"u1"_s});
    QCOMPARE(m_host->Sqls.size(), 1);
}

void tst_Radical::closeRemovesRunningProgramRow()
{
    m_host->SqlAnswers = {{kLogCheck, LogObjects(2)}};
    TfrmRadicalTest *window = NewWindow();
    QPointer<TfrmRadicalTest> alive(window);
    window->SetMetaphor(u"<MOX><UsrInfo ID=\"ad'min\"/><AppInfo Name=\"kqdrp11\" Caption=\"x\"/></MOX>"_s);
    QString ret;
    // Opening the window also finds the log objects, which is why closing needs no check of its
    // own.
    window->DoShowIt(Radical::ShowChild, ret);
    m_host->Sqls.clear();
    window->Close();
    // The computer name depends on the machine that runs the test, so it is quoted here in the
    // same way as the code under test quotes it.
    const QString quotedComputer = u'\'' + QString(m_computer).replace(u'\'', u"''"_s) + u'\'';
    // The row is removed first and the close is logged afterwards. The row is found by computer,
    // user and the AppInfo name in upper case, whereas the log entry uses the program ID taken
    // from the class name.
    QCOMPARE(m_host->Sqls.value(0),
             u"DELETE FROM MOXBWA WHERE BWA001="_s + quotedComputer + u" AND BWA002='ad''min' AND BWA003='KQDRP11'"_s);
    QCOMPARE(m_host->Sqls.value(1), u"exec dbo.SaveToMOXBUE @BUE002='RADICALTEST', @BUE003='', "
                                    "@BUE004='', @BUE005="_s
                                        + quotedComputer
                                        + u", @BUE006='2C', @BUE007='', @BUE008='', "
                                          "@BUE901='ad''min', @BUE903='ad''min'"_s);
    QCOMPARE(m_host->Sqls.size(), 2); // the log objects were found when the window opened
    QVERIFY(!window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive.isNull());
}

void tst_Radical::closeWithoutProgramNameUsesProgramId()
{
    TfrmRadicalTest *window = NewWindow();
    window->SetMetaphor(u"<MOX><UsrInfo ID=\"u1\"/><AppInfo Caption=\"x\"/></MOX>"_s);
    // Shown directly and not through DoShowIt, so the window was never initialised and the log
    // objects have not been looked for. Closing therefore sends the check itself.
    window->show();
    window->Close();
    QVERIFY(m_host->Sqls.value(0).endsWith(u" AND BWA002='u1' AND BWA003='RADICALTEST'"_s));
    // The log objects are missing: only the check follows.
    QCOMPARE(m_host->Sqls.mid(1), QStringList{kLogCheck});
}

void tst_Radical::closeFailureIsReportedAndTheWindowCloses()
{
    TfrmRadicalTest *window = NewWindow();
    QPointer<TfrmRadicalTest> alive(window);
    window->SetMetaphor(Context(u"Name=\"kqdrp11\""_s));
    window->show();
    // Set only around the close. It has to be switched off again here, because Reset does not
    // touch it and later tests would fail on their first SQL.
    m_host->FailSql = true;
    window->Close();
    m_host->FailSql = false;
    // The host's exception handler got the error; the window closed all the same.
    QCOMPARE(m_host->Exceptions, QStringList{u"database gone"_s});
    QVERIFY(!window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive.isNull());
}

void tst_Radical::enterActsAsTabAndEscCloses()
{
    TfrmRadicalTest *window = NewWindow();
    QPointer<TfrmRadicalTest> alive(window);
    // The focus follows the order in which the controls are created: first, second, memo.
    auto *first = new QLineEdit(window);
    auto *second = new QLineEdit(window);
    auto *memo = new QPlainTextEdit(window);
    first->move(0, 0);
    second->move(0, 30);
    memo->move(0, 60);
    window->show();
    // Focus checks mean something only in an active window, so the keyboard tests wait for
    // activation before they send keys.
    QVERIFY(QTest::qWaitForWindowActive(window));

    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), second);
    // The Enter key of the number pad has its own key code and must act in the same way as Return.
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), memo);
    // A control of several lines needs Enter for itself: the key inserts a line break and the
    // focus stays. Escape still closes the window from there.
    QTest::keyClicks(memo, u"ab"_s);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, u"c"_s);
    QCOMPARE(memo->toPlainText(), u"ab\nc"_s);
    QCOMPARE(QApplication::focusWidget(), memo);

    QTest::keyClick(memo, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive.isNull());
}

// F2, F3 and F12 go to the window's key methods together with the control that has the focus,
// whether or not that control is a hot-key edit. The test window stores each call in KeyCalls.
void tst_Radical::functionKeys()
{
    TfrmRadicalTest *window = NewWindow();
    auto *edit = new THotKeyEdit(window, window);
    edit->SetName(u"edStoreId01"_s);
    auto *inner = new QLineEdit(window);
    inner->move(0, 40);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F2);
    QTest::keyClick(edit, Qt::Key_F3);
    QTest::keyClick(edit, Qt::Key_F12);
    inner->setFocus();
    QTest::keyClick(inner, Qt::Key_F2);
    QCOMPARE(window->KeyCalls.size(), 4);
    QCOMPARE(window->KeyCalls.at(0).Name, u"F2"_s);
    // The key is passed as a virtual key code, where F1 is 112, F2 is 113 and F3 is 114.
    QCOMPARE(window->KeyCalls.at(0).Key, quint16(113));
    QCOMPARE(window->KeyCalls.at(0).Control.data(), edit);
    QCOMPARE(window->KeyCalls.at(1).Name, u"F3"_s);
    QCOMPARE(window->KeyCalls.at(2).Name, u"F12"_s);
    QCOMPARE(window->KeyCalls.at(3).Control.data(), inner);
    // The keys were consumed by the window.
    QVERIFY(edit->text().isEmpty());
    // F10 without help videos does nothing visible.
    QTest::keyClick(inner, Qt::Key_F10);
    QVERIFY(window->isVisible());
}

void tst_Radical::versionKey_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("shown");
    QTest::newRow("Ctrl+Alt+V") << int(Qt::ControlModifier | Qt::AltModifier) << true;
    // The combination has to match exactly: Shift in addition to Ctrl and Alt already suppresses
    // the version box.
    QTest::newRow("Ctrl+Shift+Alt+V") << int(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier) << false;
    QTest::newRow("Alt+V") << int(Qt::AltModifier) << false;
    QTest::newRow("V") << int(Qt::NoModifier) << false;
}

void tst_Radical::versionKey()
{
    QFETCH(int, modifiers);
    QFETCH(bool, shown);
    TfrmRadicalTest *window = NewWindow();
    window->SetMetaphor(Context(u"Name=\"kqdrp11\" HelpContext=\"5301\""_s));
    // Ends with a line break because the window appends the help context directly behind the
    // host's text.
    m_host->VersionText = u"kqdrp11 1.0.0.3\r\n"_s;
    auto *edit = new QLineEdit(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::KeyboardModifiers(modifiers));
    if (shown) {
        QCOMPARE(m_host->VersionRequests, QStringList{u"kqdrp11"_s});
        QCOMPARE(m_dialogs->Messages(), QStringList{u"kqdrp11 1.0.0.3\r\nHelpContextID=5301"_s});
    } else {
        QVERIFY(m_host->VersionRequests.isEmpty());
        QVERIFY(m_dialogs->Records().isEmpty());
    }
}

void tst_Radical::buttonEditDialogActsAsHotKey()
{
    TfrmRadicalTest *window = NewWindow();
    auto *withKey = new THotKeyEdit(window, window);
    // 114 is the virtual key code of F3, which is why the button leads to the F3 method below.
    withKey->SetHotKey(114);
    auto *plain = new QLineEdit(window);
    plain->move(0, 40);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    plain->setFocus();

    // The button acts as the edit's hot key pressed in the edit.
    window->urDBButtonEditDialog(withKey);
    QCOMPARE(window->KeyCalls.size(), 1);
    QCOMPARE(window->KeyCalls.at(0).Name, u"F3"_s);
    QCOMPARE(window->KeyCalls.at(0).Control.data(), withKey);
    QCOMPARE(window->focusWidget(), withKey);

    // Without a hot key it acts as F2, on the control that has the focus.
    plain->setFocus();
    window->urDBButtonEditDialog(plain);
    QCOMPARE(window->KeyCalls.size(), 2);
    QCOMPARE(window->KeyCalls.at(1).Name, u"F2"_s);
    QCOMPARE(window->KeyCalls.at(1).Control.data(), plain);

    // The handler is found by name, as component texts name it.
    const TMethod handler = MethodTable::FindMethod(window, u"urDBButtonEditDialog");
    QVERIFY(handler.Call<TNotifyEvent>(withKey));
    QCOMPARE(window->KeyCalls.size(), 3);
}

void tst_Radical::studyFiles()
{
    const QString root = m_dir.filePath(u"videos"_s);
    QVERIFY(QDir().mkpath(root + u"/KQ/wmv"_s));
    for (const QString &name : {u"a.wmv"_s, u"b.wmv"_s}) {
        // Empty files are enough, because only their existence matters.
        QFile file(root + u"/KQ/wmv/"_s + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The stored list names three files, of which missing.wmv does not exist and must be left out
    // of the result.
    m_host->SqlAnswers = {{u"SELECT BCA002"_s, RecordSet({u"BCA002"_s, u"BCA027"_s, u"BCA028"_s},
                                                         {{u"kqdrp11"_s, u"KQ"_s, u"a.wmv;missing.wmv;b.wmv"_s}})}};
    TfrmRadicalTest *window = NewWindow();
    window->SetMetaphor(Context(u"Name=\"kq'drp11\""_s));

    // Without a folder in the registry value there are no videos and no query.
    urCommon::RegistryString(u"\\Software\\Orvanta\\MOX"_s, u"Study"_s, u"player"_s, false);
    QVERIFY(window->LoadStudyFiles().isEmpty());
    QVERIFY(m_host->Sqls.isEmpty());

    // The folder of the value is the video root.
    urCommon::RegistryString(u"\\Software\\Orvanta\\MOX"_s, u"Study"_s, root + u"/Study.exe"_s, false);
    // Each file that exists appears in quotes and is followed by a semicolon, the last one
    // included. The path is the root, the folder from BCA027, wmv and the file name, joined with
    // backslashes.
    const QString expected = u'"' + root + u"\\KQ\\wmv\\a.wmv\";\""_s + root + u"\\KQ\\wmv\\b.wmv\";"_s;
    QCOMPARE(window->LoadStudyFiles(), expected);
    // The program name keeps its lower case here, unlike in the row that is removed on close.
    QCOMPARE(m_host->Sqls, QStringList{u"SELECT BCA002,BCA027,BCA028 FROM MOXBCA where BCA002= 'kq''drp11'"_s});

    // A value ending in the separator names the root itself.
    urCommon::RegistryString(u"\\Software\\Orvanta\\MOX"_s, u"Study"_s, root + u'/', false);
    QCOMPARE(window->LoadStudyFiles(), expected);

    // An empty file list gives no videos.
    m_host->SqlAnswers = {
        {u"SELECT BCA002"_s, RecordSet({u"BCA002"_s, u"BCA027"_s, u"BCA028"_s}, {{u"kqdrp11"_s, u"KQ"_s, QString()}})}};
    QVERIFY(window->LoadStudyFiles().isEmpty());
    m_host->SqlAnswers = {};
    QVERIFY(window->LoadStudyFiles().isEmpty());
    // The value lives in the redirected registry, which all tests of this run share, so it is
    // emptied again.
    urCommon::RegistryString(u"\\Software\\Orvanta\\MOX"_s, u"Study"_s, QString(), false);
}

// Colours are applied during AfterConstruction, so the controls must exist and have their names
// before that call.
void tst_Radical::colors()
{
    auto *window = new TfrmRadicalTest(nullptr);
    m_windows.append(window);
    auto *named = new THotKeyEdit(window, window);
    named->SetName(u"edName"_s);
    auto *unnamed = new THotKeyEdit(window, window);
    auto *label = new TFieldLabel(window, window);
    label->SetName(u"lblName"_s);
    window->AfterConstruction();
    QCOMPARE(window->Color(), TColor(0x00D6DFCC));     // FormColor
    QCOMPARE(named->Color(), TColor(clWhite));         // CommonFieldColor
    QCOMPARE(named->LabelColor(), TColor(0x00292F22)); // FontColor
    // An edit without a name is passed over and keeps -1, its value for no colour set.
    QCOMPARE(unnamed->Color(), -1);
    QCOMPARE(unnamed->LabelColor(), -1);
    Q_UNUSED(label);
}

void tst_Radical::openLookupParameterBlock()
{
    TfrmRadicalTest *window = NewWindow();
    window->SetMetaphor(Context(u"Name=\"kqdrp11\" AppPower=\"TTTTTFTTTT\""_s));
    auto *edit = new THotKeyEdit(window, window);
    edit->setText(u"A<01]]>"_s);
    // The window is not shown, yet it remembers which child last asked for the focus. The lookup
    // takes its Value element from that edit.
    edit->setFocus();
    m_host->FormAnswer = u"A01\t倉庫一\rA02\t倉庫二"_s;
    QString result = u"old"_s;
    window->OpenLookup(u"MOXDEA"_s, u"001"_s, {u"p1"_s, u"p2"_s}, {u"DEA001"_s, u"DEA002"_s}, false, result);
    QCOMPARE(result, m_host->FormAnswer);
    QCOMPARE(window->Lookups, QStringList{u"MOXDEA|001"_s});
    QCOMPARE(m_host->Forms.size(), 1);
    QCOMPARE(m_host->Forms.at(0).first, u"UWgoods"_s);
    QCOMPARE(m_host->FormModes, QList<int>{1});
    // Each list entry is followed by a tab, the last one too. The text ]]> would end a CDATA
    // section, so the value is split after ]] and continued in a second section that starts with
    // the > sign.
    QCOMPARE(m_host->Forms.at(0).second, u"<TableName><![CDATA[MOXDEA]]></TableName>"
                                         "<SeqID><![CDATA[001]]></SeqID>"
                                         "<ParamValues><![CDATA[p1\tp2\t]]></ParamValues>"
                                         "<ReturnFields><![CDATA[DEA001\tDEA002\t]]></ReturnFields>"
                                         "<MultiSelected><![CDATA[False]]></MultiSelected>"
                                         "<MPowerKind><![CDATA[TTTTTFTTTT]]></MPowerKind>"
                                         "<Value><![CDATA[A<01]]]]><![CDATA[>]]></Value>"_s);

    // A new lookup starts a new block; without an edit the value is empty.
    m_host->FormAnswer.clear();
    // Moves the focus away from the edit, so no control supplies a starting value and the Value
    // element stays empty.
    window->setFocus();
    edit->clearFocus();
    window->OpenLookup(u"XYZ"_s, u"002"_s, {}, {u"X"_s}, true, result);
    QVERIFY(result.isEmpty());
    QCOMPARE(m_host->Forms.at(1).second,
             u"<TableName><![CDATA[XYZ]]></TableName><SeqID><![CDATA[002]]></SeqID>"
             "<ParamValues><![CDATA[]]></ParamValues><ReturnFields><![CDATA[X\t]]></ReturnFields>"
             "<MultiSelected><![CDATA[True]]></MultiSelected>"
             "<MPowerKind><![CDATA[TTTTTFTTTT]]></MPowerKind><Value><![CDATA[]]></Value>"_s);
}

void tst_Radical::openLookupHostForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("programName");
    QTest::addColumn<bool>("crmWindow");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("form");
    QTest::newRow("goods") << u"MOXDEA"_s << u"kqdrp11"_s << false << u"MOXDEA"_s << u"UWgoods"_s;
    // A form name after the hyphen overrides the choice by table, and only the part before the
    // hyphen is sent as the table name. With nothing after the hyphen the choice by table applies
    // again.
    QTest::newRow("explicit form") << u"MOXDEA-UWmine"_s << u"kqdrp11"_s << false << u"MOXDEA"_s << u"UWmine"_s;
    QTest::newRow("empty form name") << u"MOXDEA-"_s << u"kqdrp11"_s << false << u"MOXDEA"_s << u"UWgoods"_s;
    QTest::newRow("customers") << u"MOXDFA"_s << u"kqdrp11"_s << false << u"MOXDFA"_s << u"UWcust"_s;
    QTest::newRow("customers of CRM") << u"MOXDHA"_s << u"kqdrp11"_s << true << u"MOXDHA"_s << u"UWCrmcust"_s;
    QTest::newRow("suppliers") << u"MOXDGA"_s << u"kqdrp11"_s << false << u"MOXDGA"_s << u"UWsupply"_s;
    // The same table leads to different forms: the name of the calling program decides between
    // UWsupply and UWSUPPLY-PZL.
    QTest::newRow("suppliers of PZL") << u"MOXDGA"_s << u"pzl010"_s << false << u"MOXDGA"_s << u"UWSUPPLY-PZL"_s;
    QTest::newRow("partners") << u"KQDFJA"_s << u"kqdrp11"_s << false << u"KQDFJA"_s << u"UWPARTNER"_s;
    QTest::newRow("any other") << u"MOXDDA"_s << u"kqdrp11"_s << false << u"MOXDDA"_s << u"UWcommon"_s;
}

void tst_Radical::openLookupHostForm()
{
    QFETCH(QString, name);
    QFETCH(QString, programName);
    QFETCH(bool, crmWindow);
    QFETCH(QString, table);
    QFETCH(QString, form);
    // For the table MOXDHA the kind of window matters, so that row uses a CRM window. Neither
    // window has had AfterConstruction called; a lookup needs just the context.
    TfrmRadical *window = crmWindow ? static_cast<TfrmRadical *>(new TfrmCRMTest(nullptr))
                                    : static_cast<TfrmRadical *>(new TfrmRadicalTest(nullptr));
    m_windows.append(window);
    window->SetMetaphor(Context(u"Name=\""_s + programName + u'"'));
    QString result;
    window->OpenLookup(name, u"001"_s, {}, {}, false, result);
    QCOMPARE(m_host->Forms.size(), 1);
    QCOMPARE(m_host->Forms.at(0).first, form);
    QVERIFY(m_host->Forms.at(0).second.startsWith(u"<TableName><![CDATA["_s + table + u"]]></TableName>"_s));
}

void tst_Radical::openHostFormEx()
{
    TfrmRadicalTest *window = NewWindow();
    window->SetMetaphor(Context(u"Name=\"kqdrp11\" AppPower=\"TTTTTTTTTT\""_s));
    m_host->FormAnswer = u"20240131"_s;
    QString result;
    // Key names and key values are parallel lists. They are written as numbered pairs starting at
    // 1, after a count that tells the receiver how many to read; the parameters follow in the same
    // manner.
    window->OpenHostFormEx(u"UWPROG"_s, {u"K1"_s, u"K2"_s}, {u"v1"_s, u"v2"_s}, {u"p1"_s}, result);
    QCOMPARE(result, u"20240131"_s);
    QCOMPARE(m_host->Forms.at(0).second,
             u"<_Parent><![CDATA[kqdrp11]]></_Parent><_ParentLimit><![CDATA[TTTTTTTTTT]]></_ParentLimit>"
             "<_KeyCount><![CDATA[2]]></_KeyCount>"
             "<_KeyName1><![CDATA[K1]]></_KeyName1><_KeyValue1><![CDATA[v1]]></_KeyValue1>"
             "<_KeyName2><![CDATA[K2]]></_KeyName2><_KeyValue2><![CDATA[v2]]></_KeyValue2>"
             "<_ParamCount><![CDATA[1]]></_ParamCount><_ParamValue1><![CDATA[p1]]></_ParamValue1>"_s);
    // The short form sends no keys. One empty parameter still counts as a parameter, so the count
    // is 1 and its element is present but empty.
    window->OpenHostForm(u"UWCALENDAR"_s, {QString()}, result);
    QCOMPARE(m_host->Forms.at(1).first, u"UWCALENDAR"_s);
    QCOMPARE(m_host->Forms.at(1).second,
             u"<_Parent><![CDATA[kqdrp11]]></_Parent><_ParentLimit><![CDATA[TTTTTTTTTT]]></_ParentLimit>"
             "<_KeyCount><![CDATA[0]]></_KeyCount><_ParamCount><![CDATA[1]]></_ParamCount>"
             "<_ParamValue1><![CDATA[]]></_ParamValue1>"_s);
}

void tst_Radical::lookupByCodeSpreadsIntoControls()
{
    TfrmRadicalTest *window = NewWindow();
    m_host->CodeAnswer = RecordSet({u"DIA001"_s, u"DIA003"_s, u"DIA004"_s},
                                   {{u"A"_s, u"經理"_s, u"會計"_s}, {u"B"_s, u"主任"_s, u"出納"_s}});
    QString result;
    window->LookupByCode(u"MOXDIA"_s, u"001"_s, {u"v<1"_s}, {u"DIA003"_s, u"DIA009"_s, u"DIA004"_s}, u"DIA001='A'"_s,
                         result);
    // Columns are separated by tabs and rows by carriage returns, in the order of the requested
    // fields. DIA009 is not in the answer and leaves an empty column, so the later values keep
    // their positions.
    QCOMPARE(result, u"經理\t\t會計\r主任\t\t出納"_s);
    // The filter travels in a CDATA section, while the values are escaped as ordinary XML text:
    // v<1 becomes v&lt;1.
    QCOMPARE(m_host->CodeRequests,
             QStringList{u"<MOX><Code Name=\"MOXDIA\" ID=\"001\" MaxRows=\"-1\" OrderBy=\"\"/>"
                         "<Filter><![CDATA[DIA001='A']]></Filter><Values><Value1>v&lt;1</Value1></Values></MOX>"_s});

    auto *edit = new THotKeyEdit(window, window);
    auto *caption = new TFieldLabel(window, window);
    auto *third = new THotKeyEdit(window, window);
    third->setText(u"keep?"_s);
    // Only the first row is spread over the controls. The empty middle column empties the label,
    // and the third edit loses its old text.
    window->FillControls(result, edit, caption, third);
    QCOMPARE(edit->text(), u"經理"_s);
    QCOMPARE(caption->text(), QString());
    QCOMPARE(third->text(), u"會計"_s);

    // One value: the others are emptied. An empty text changes nothing.
    window->FillControls(u"A01"_s, edit, caption, third);
    QCOMPARE(edit->text(), u"A01"_s);
    QCOMPARE(third->text(), QString());
    window->FillControls(QString(), edit, nullptr, nullptr);
    QCOMPARE(edit->text(), u"A01"_s);
    // A missing control is no error: the call reports false, and FillControls accepts null in its
    // place.
    QVERIFY(!TfrmRadical::SetControlValue(nullptr, u"x"_s));

    // No rows, or an answer that is no record set: an empty result.
    m_host->CodeAnswer = RecordSet({u"DIA001"_s}, {});
    window->LookupByCode(u"MOXDIA"_s, u"001"_s, {}, {u"DIA001"_s}, QString(), result);
    QVERIFY(result.isEmpty());
    m_host->CodeAnswer = u"FALSE"_s;
    window->LookupByCode(u"MOXDIA"_s, u"001"_s, {}, {u"DIA001"_s}, QString(), result);
    QVERIFY(result.isEmpty());
}

// For an edit bound to a data field the value goes into the data set, from where the control would
// normally show it.
void tst_Radical::controlValueIntoDataField()
{
    TfrmRadicalTest *window = NewWindow();
    auto *dataSet = new TurADODataSet(window);
    QVERIFY(dataSet->LoadFromText(RecordSet({u"DDA001"_s, u"DDA002"_s}, {{u"A01"_s, u"總倉"_s}})));
    auto *source = new TDataSource(window);
    source->SetDataSet(dataSet);
    auto *bound = new TDataEdit(window, window);
    bound->SetDataSource(source);
    bound->SetDataField(u"DDA002"_s);
    auto *missing = new TDataEdit(window, window);
    missing->SetDataSource(source);
    missing->SetDataField(u"DDA009"_s);
    missing->setText(u"keep"_s);

    // A field can be written only while its data set is in edit mode, so that state has to be set
    // first.
    dataSet->Edit();
    window->FillControls(u"北倉\t新值"_s, bound, missing);
    QCOMPARE(dataSet->FieldByName(u"DDA002")->AsString(), u"北倉"_s);
    // The field is written, not the control's own text.
    QVERIFY(bound->text().isEmpty());
    // The data set has no field DDA009, so the second value is dropped and the edit keeps its
    // text.
    QCOMPARE(missing->text(), u"keep"_s);
}

void tst_Radical::editControls()
{
    const QString custom = m_dir.filePath(u"custom-edits"_s);
    QVERIFY(QDir().mkpath(custom));
    IniFile ini;
    // The key is the field name followed by CAP for the caption or VIS for the visibility, in the
    // section FIELD. The file is named after the product type of the context and lies in its
    // Custom folder.
    ini.writeString(u"FIELD"_s, u"DDA001CAP"_s, u"倉庫"_s);
    QVERIFY(ini.saveAs(custom + u"/DA1.ini"_s));

    auto *window = new TfrmRadicalTest(nullptr);
    m_windows.append(window);
    auto *store = new TurButtonEdit(window, window);
    store->SetName(u"edStoreId01"_s);
    // Connects the button by the handler's name before creation is finished, as a stored component
    // description would.
    store->SetOnDialog(MethodTable::FindMethod(window, u"urDBButtonEditDialog"));
    auto *date = new TurDateEdit(window, window);
    date->SetName(u"edDate01"_s);
    date->move(0, 40);
    auto *mask = new TurMaskEdit(window, window);
    mask->move(0, 80);
    window->AfterConstruction();

    // Colours of the named edits from the colour settings.
    QCOMPARE(store->Color(), TColor(clWhite));
    QCOMPARE(store->LabelColor(), TColor(0x00292F22));
    // The font colour of the settings goes to the label of the edit. The edit's own font stays at
    // -1.
    QCOMPARE(store->Font()->Color(), TColor(-1));
    QCOMPARE(date->Color(), TColor(clWhite));
    QCOMPARE(date->EditLabel()->Font()->Color(), TColor(0x00292F22));
    QVERIFY(mask->Color() != TColor(clWhite)); // no name: not coloured

    // The caption of a mask edit is its label's text.
    window->SetMetaphor(u"<MOX><CompanyInfo ProductType=\"DA1\"/><PathInfo Custom=\""_s + custom
                        + u"\"/><AppInfo Caption=\"x\"/></MOX>"_s);
    window->ApplyFieldText(mask, nullptr, u"DDA001"_s);
    QCOMPARE(mask->EditLabel()->Caption(), u"倉庫"_s);

    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // F2 in the edit reaches KeyF2 once; the window takes the key.
    date->setFocus();
    store->setFocus();
    QTest::keyClick(store, Qt::Key_F2);
    QCOMPARE(window->KeyCalls.size(), 1);
    QCOMPARE(window->KeyCalls.at(0).Control.data(), store);
    // The button acts as the hot key pressed in its edit.
    date->setFocus();
    QVERIFY(store->EditButton());
    // The focus is on the date edit before the click. That it ends on store shows that the button
    // brings its own edit into focus before it triggers the hot key.
    QTest::mouseClick(store->EditButton(), Qt::LeftButton);
    QCOMPARE(window->KeyCalls.size(), 2);
    QCOMPARE(window->KeyCalls.at(1).Name, u"F2"_s);
    QCOMPARE(window->KeyCalls.at(1).Control.data(), store);
    QCOMPARE(QApplication::focusWidget(), store);
}

void tst_Radical::fieldTextsFromProductIni()
{
    const QString custom = m_dir.filePath(u"custom"_s);
    QVERIFY(QDir().mkpath(custom));
    IniFile ini;
    ini.writeString(u"FIELD"_s, u"DDA001CAP"_s, u"倉庫代號"_s);
    // Written in lower case: any value other than the exact text TRUE hides the control. A missing
    // VIS key leaves the visibility alone, and a missing CAP key leaves the text alone.
    ini.writeString(u"FIELD"_s, u"DDA002VIS"_s, u"true"_s);
    ini.writeString(u"FIELD"_s, u"DDA003CAP"_s, u"名稱"_s);
    ini.writeString(u"FIELD"_s, u"DDA003VIS"_s, u"TRUE"_s);
    QVERIFY(ini.saveAs(custom + u"/DA2.ini"_s));

    TfrmRadicalTest *window = NewWindow();
    auto *captioned = new TFieldLabel(window, window);
    captioned->SetDataField(u"DDA001"_s);
    auto *hidden = new TFieldLabel(window, window);
    hidden->SetDataField(u"DDA002"_s);
    hidden->setText(u"原"_s);
    auto *shown = new TFieldLabel(window, window);
    shown->SetDataField(u"DDA003"_s);
    // Hidden beforehand so that the TRUE entry has something to change.
    shown->hide();
    auto *unbound = new TFieldLabel(window, window);
    unbound->setText(u"無"_s);

    // Without a product ini file nothing changes.
    window->ApplyTexts();
    QVERIFY(captioned->text().isEmpty());

    window->SetMetaphor(u"<MOX><CompanyInfo ProductType=\"DA2\"/><PathInfo Custom=\""_s + custom
                        + u"\"/><AppInfo Caption=\"x\"/></MOX>"_s);
    QVERIFY(window->Decoder()->ProductIni());
    window->ApplyTexts();
    QCOMPARE(captioned->text(), u"倉庫代號"_s);
    // The window itself is never shown in this test, so the check uses the control's own
    // visibility flag, which does not depend on its parent.
    QVERIFY(captioned->Visible()); // no VIS key: unchanged
    QCOMPARE(hidden->text(), u"原"_s);
    QVERIFY(!hidden->Visible()); // "true" is not "TRUE"
    QCOMPARE(shown->text(), u"名稱"_s);
    QVERIFY(shown->Visible());
    QCOMPARE(unbound->text(), u"無"_s);
}

// Column layouts are stored per user, program, grid and a flag for hidden fields, F for the shown
// ones and T for the hidden ones. Each load first checks that the table MOXBCB exists and returns
// nothing if it does not.
void tst_Radical::columnLayoutQueries()
{
    TfrmRadicalTest *window = NewWindow();
    window->SetMetaphor(Context(u"Name=\"kq'drp11\""_s));
    const QString table = u"SELECT * FROM  sysobjects where (name ='MOXBCB')"_s;

    // Without the table only the check is sent.
    TFieldSettings settings = window->LoadFieldSettings(u"grMain"_s, u"F"_s);
    QVERIFY(settings.empty());
    QCOMPARE(m_host->Sqls, QStringList{table});

    m_host->Sqls.clear();
    // The layout query starts with a space and writes Select in mixed case, so its prefix cannot
    // be confused with that of the table check.
    m_host->SqlAnswers = {{table, RecordSet({u"name"_s}, {{u"MOXBCB"_s}})},
                          {u" Select * from MOXBCB"_s, RecordSet({u"BCB001"_s, u"BCB003"_s, u"BCB007"_s, u"BCB008"_s},
                                                                 {{u"admin"_s, u"DDA002"_s, u"1"_s, u"T"_s},
                                                                  {u"admin"_s, u"DDA001"_s, u"2"_s, u"F"_s}})}};
    settings = window->LoadFieldSettings(u"gr'Main"_s, u"F"_s);
    QCOMPARE(m_host->Sqls.value(1), u" Select * from MOXBCB where BCB001='admin' and BCB002='kq''drp11' and BCB005='F'"
                                    " and BCB004= 'gr''Main' order by BCB007 "_s);
    QCOMPARE(settings.size(), size_t(2));
    QCOMPARE(settings[0].FieldName, u"DDA002"_s);
    // Data holds the position from BCB007 and the fixed mark from BCB008. It is present for shown
    // fields and null for hidden ones, so it must be tested before use.
    QVERIFY(settings[0].Data);
    QCOMPARE(settings[0].Data->FOrder, 1);
    QCOMPARE(settings[0].Data->FFixed, u"T"_s);
    QCOMPARE(settings[1].Data->FFieldName, u"DDA001"_s);

    // Hidden fields carry no layout data; without a grid there is no grid condition.
    m_host->Sqls.clear();
    settings = window->LoadFieldSettings(QString(), u"T"_s);
    QCOMPARE(m_host->Sqls.value(1), u" Select * from MOXBCB where BCB001='admin' and BCB002='kq''drp11' and BCB005='T'"
                                    " order by BCB007 "_s);
    QCOMPARE(settings.size(), size_t(2));
    QVERIFY(!settings[0].Data);

    // The host's answers for a missing table and for no data.
    for (const QString &answer : {u"TABLE NO EXIST"_s, u"NOT DATA"_s}) {
        // The host can report a failure as an ordinary record set with one column named Result.
        // Such an answer must not be read as layout rows, so the settings come back empty.
        m_host->SqlAnswers[1].second = RecordSet({u"Result"_s}, {{answer}});
        QVERIFY(window->LoadFieldSettings(QString(), u"F"_s).empty());
    }
}

namespace {

// A grid of the window over a data set of text fields.
TurDBGrid *NewGrid(TfrmRadical *window, const QString &name, const QStringList &fields)
{
    // The data set, source and grid belong to the window and go away with it. On a load failure
    // null is returned, which the callers test before they use the grid.
    auto *dataSet = new TurADODataSet(window);
    // Uses the field names as the values of a single row, so the grid has one row whose cells can
    // take the focus.
    if (!dataSet->LoadFromText(RecordSet(fields, {fields})))
        return nullptr;
    auto *source = new TDataSource(window);
    source->SetDataSet(dataSet);
    auto *grid = new TurDBGrid(window, window);
    grid->SetName(name);
    grid->SetDataSource(source);
    return grid;
}

QStringList FieldOrder(const TDataSet *dataSet)
{
    QStringList names;
    // Reads the fields by index, which is the order that a column layout changes.
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        names.append(dataSet->Fields(i)->FieldName());
    return names;
}

} // namespace

void tst_Radical::gridFieldTexts()
{
    const QString custom = m_dir.filePath(u"custom-grid"_s);
    QVERIFY(QDir().mkpath(custom));
    IniFile ini;
    ini.writeString(u"FIELD"_s, u"DDA001CAP"_s, u"倉庫"_s);
    ini.writeString(u"FIELD"_s, u"DDA002VIS"_s, u"FALSE"_s);
    QVERIFY(ini.saveAs(custom + u"/DA3.ini"_s));

    TfrmRadicalTest *window = NewWindow();
    // Both grids hold the same fields and are built in the same way; the name gdMaster is what
    // excludes the second one from the field texts.
    TurDBGrid *detail = NewGrid(window, u"grDetail"_s, {u"DDA001"_s, u"DDA002"_s});
    TurDBGrid *master = NewGrid(window, u"gdMaster"_s, {u"DDA001"_s, u"DDA002"_s});
    QVERIFY(detail && master);
    window->SetMetaphor(u"<MOX><CompanyInfo ProductType=\"DA3\"/><PathInfo Custom=\""_s + custom
                        + u"\"/><AppInfo Caption=\"x\"/></MOX>"_s);
    window->ApplyTexts();
    // For a grid the texts go to the fields of its data set: CAP sets the display label and VIS
    // the visibility of the field, and not of the grid.
    QCOMPARE(detail->DataSet()->FieldByName(u"DDA001")->DisplayLabel(), u"倉庫"_s);
    QVERIFY(!detail->DataSet()->FieldByName(u"DDA002")->Visible());
    QVERIFY(!detail->isHidden()); // a grid itself stays visible
    // The master grid keeps its fields as they are.
    QCOMPARE(master->DataSet()->FieldByName(u"DDA001")->DisplayLabel(), u"DDA001"_s);
    QVERIFY(master->DataSet()->FieldByName(u"DDA002")->Visible());
}

void tst_Radical::columnLayoutApplied()
{
    TfrmRadicalTest *window = NewWindow();
    window->SetMetaphor(Context(u"Name=\"kqdrp11\""_s));
    TurDBGrid *grid = NewGrid(window, u"grMain"_s, {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s});
    QVERIFY(grid);
    TDataSet *dataSet = grid->DataSet();
    TField *hiddenByProvider = dataSet->FieldByName(u"D");
    // The provider marks D as hidden and D is in fact hidden, while E carries the same mark but is
    // still visible. The two cases show how the mark and the stored rows are weighed against each
    // other.
    hiddenByProvider->SetProviderFlags(TProviderFlags(pfInUpdate | pfHidden));
    hiddenByProvider->SetVisible(false);
    dataSet->FieldByName(u"B")->SetVisible(false);
    dataSet->FieldByName(u"E")->SetProviderFlags(TProviderFlags(pfInUpdate | pfHidden));
    // Starts with a value that differs from the expected 2, so the check below proves that the
    // layout sets it.
    grid->SetFixedCols(3);

    const QString query = u" Select * from MOXBCB where BCB001='admin' and BCB002='kqdrp11' and BCB005="_s;
    const QStringList columns = {u"BCB003"_s, u"BCB007"_s, u"BCB008"_s};
    // The prefixes contain the hidden flag and the grid name, so the query for shown fields and
    // the one for hidden fields get different answers. The row for E has a field name only, since
    // hidden fields have no position.
    m_host->SqlAnswers = {
        {u"SELECT * FROM  sysobjects where (name ='MOXBCB')"_s, RecordSet({u"name"_s}, {{u"MOXBCB"_s}})},
        {query + u"'F' and BCB004= 'grMain'"_s,
         RecordSet(
             columns,
             {{u"C"_s, u"0"_s, u"T"_s}, {u"B"_s, u"1"_s, u"T"_s}, {u"A"_s, u"2"_s, u"F"_s}, {u"D"_s, u"3"_s, u"F"_s}})},
        {query + u"'T' and BCB004= 'grMain'"_s, RecordSet(columns, {{u"E"_s}})},
    };
    window->ApplyLayout(grid);
    // Shown fields take their stored positions; two fixed columns.
    QCOMPARE(FieldOrder(dataSet), QStringList({u"C"_s, u"B"_s, u"A"_s, u"D"_s, u"E"_s}));
    QCOMPARE(grid->FixedCols(), 2);
    QVERIFY(dataSet->FieldByName(u"B")->Visible());
    // A field the provider hides stays hidden when a shown row names it; a
    // hidden row hides its field whatever the provider says.
    QVERIFY(!hiddenByProvider->Visible());
    QVERIFY(!dataSet->FieldByName(u"E")->Visible());
    QVERIFY(dataSet->FieldByName(u"C")->Visible());
}

void tst_Radical::enterInGrids()
{
    TfrmRadicalTest *window = NewWindow();
    auto *before = new QLineEdit(window);
    TurDBGrid *grid = NewGrid(window, u"grMain"_s, {u"A"_s, u"B"_s});
    QVERIFY(grid);
    grid->move(0, 30);
    auto *after = new QLineEdit(window);
    after->move(0, 200);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Enter is first used to get into the grid, which shows that the grid takes part in the normal
    // order of controls. Inside it the key moves from column 0 to column 1.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
    // Sets a known starting cell, so that the column reached afterwards is certain to come from
    // the Enter key.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // In a grid Enter moves to the next cell, not to the next control.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
    QCOMPARE(grid->currentIndex().column(), 1);
}

// Creates the QApplication and runs the slots of tst_Radical. The moc output is included below
// because classes with Q_OBJECT are declared in a source file and not in a header.
QTEST_MAIN(tst_Radical)
#include "tst_radical.moc"
