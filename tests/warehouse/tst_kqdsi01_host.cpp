// The warehouse master end to end in moxhost on the demo company, with the
// application server started by a session bus of the test's own: a clerk
// adds a warehouse and finds it in the database and in the daily income
// report's warehouse picker, a required field is refused, two windows
// change the same warehouse and the second save is told of the conflict,
// and two programs numbering new warehouses at once both save every one.

#include "base/Radical.h"
#include "base/RadicalD.h"
#include "base/urClientDataSet.h"
#include "controls/RPControls.h"
#include "controls/urEdit.h"
#include "demo/DemoInstallation.h"
#include "host/PluginEntry.h"
#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "outside/host_app/MainForm.h"
#include "platform/core/Application.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuardedApplication.h"

#include "tests/support/CompanyDatabases.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemModel>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDate>
#include <QDir>
#include <QHash>
#include <QKeyEvent>
#include <QLibrary>
#include <QPointer>
#include <QProcess>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::Control;
using TestSupport::OnModal;
using TestSupport::PressKey;
using TestSupport::ProcessDeferredDeletes;

const QString kCompany = u"DEMO2"_s; // the daily income report shows warehouses there
const QString kConflict = u"資料存檔失敗，可能已被其他使用者修改，系統將重新讀取資料。"_s;

// Hidden windows of the same name are passed over, so a closed window still waiting for its
// deletion is not found. The result is also nullptr when the visible window is not a TfrmRadical.
TfrmRadical *FindWindow(const QString &objectName)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() == objectName && window->isVisible())
            return qobject_cast<TfrmRadical *>(window);
    }
    return nullptr;
}

// Takes nullptr and passes it on, so that one check of the result covers a missing window, data
// module and data set.
TClientDataSet *MasterOf(const TfrmRadical *window)
{
    return window && window->DataModule() ? window->DataModule()->Master() : nullptr;
}

// A failed check here returns from this helper only: the test is marked as failed, but its next
// line still runs.
void Click(TfrmRadical *window, QStringView button)
{
    auto *b = Control<TRPButton>(window, button);
    QVERIFY2(b && b->isEnabled(), qPrintable(button.toString()));
    QTest::mouseClick(b, Qt::LeftButton);
}

// The edit must accept input, so btnAdd or btnChange has to be clicked before; a read-only edit
// fails the test.
void Type(TfrmRadical *window, QStringView edit, const QString &text)
{
    auto *e = Control<TurCustomDBEdit>(window, edit);
    QVERIFY2(e && !e->ReadOnly(), qPrintable(edit.toString()));
    // With two windows open the other one may be active, and the edit gets real focus only in the
    // active window.
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    // The selection makes the first character replace the old content; without it the text would
    // be added to the old value.
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    // Chinese text comes as key events with text, as an input method sends it.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &release);
    }
}

THostOptions HostOptions(const QString &install)
{
    THostOptions options;
    options.Install = install;
    options.Company = kCompany;
    options.User = u"ADMIN"_s;
    return options;
}

// The company database of the installation.
QSqlDatabase CompanyDatabase(const THostSession &session)
{
    return const_cast<THostSession &>(session).Database().Sql();
}

// A child program of the collision test: opens the warehouse window in a
// host session and adds count warehouses as fast as it can; prints the
// codes it saved, one a line, and any message it was shown.
int SaveWarehouses(const QString &install, int count)
{
    // Installed before the session starts, so that messages from the start on are collected and
    // can be printed below.
    TScriptedDialogService *answers = TestSupport::UseScriptedDialogs();
    THostSession session(HostOptions(install));
    QString error;
    // Exit code 2 means that no session started, 3 that the warehouse window did not open with
    // data. A refused save still ends with 0; the parent notices it by the missing "saved" lines.
    if (!session.Start(&error)) {
        qInfo("start: %s", qPrintable(error));
        return 2;
    }
    session.ShowMainForm();
    Q_EMIT session.MainForm()->OpenRequested(u"KQDSI01"_s);
    TfrmRadical *window = FindWindow(u"frmKQDSI01"_s);
    TClientDataSet *master = MasterOf(window);
    if (!master || !master->Active()) {
        qInfo("no warehouse window: %s", qPrintable(answers->Messages().join(u" | "_s)));
        return 3;
    }
    // The process id keeps the rows of the two programs apart: process 4711 writes P4711-0,
    // P4711-1 and so on.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    for (int i = 0; i < count; ++i) {
        Control<TRPButton>(window, u"btnAdd")->click();
        master->FieldByName(u"DDA002")->SetAsString(u"P%1-%2"_s.arg(pid).arg(i));
        master->FieldByName(u"DDA003")->SetAsString(u"collision %1 %2"_s.arg(pid).arg(i));
        Control<TRPButton>(window, u"btnSave")->click();
        // A save counts only when the data set is back in dsBrowse with no change left over.
        // Otherwise the loop ends, since the next btnAdd would start from an unfinished record.
        if (master->State() != dsBrowse || master->ChangeCount() > 0)
            break;
        qInfo("saved %s", qPrintable(master->FieldByName(u"DDA001")->AsString()));
    }
    // The parent test fails on the word "message" anywhere in this output, so each message shown
    // is reported even if the saves succeeded.
    for (const QString &message : answers->Messages())
        qInfo("message %s", qPrintable(message));
    // The window is closed and deleted while its session still exists; the session ends only on
    // return.
    window->close();
    ProcessDeferredDeletes();
    return 0;
}

} // namespace

// Runs each test in a host session of its own, on installations that initTestCase() creates once.
// Rows that a test changes stay changed for the tests after it, and Qt Test runs the slots in the
// order declared, so that order matters: the first test counts five warehouses, the delete test
// removes W02 and W04, and the server test needs the name of W03 that the conflict test later
// overwrites.
class tst_Kqdsi01Host : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the session goes before the bus, the database and
    // this folder, which it uses.
    QTemporaryDir m_dir;
    QHash<QString, QString> m_installs; ///< by backend: "sqlite", "postgresql"
    TPgTestDatabase m_pgDatabase;
    TPrivateBus m_bus;
    // Not owned here: the dialog system holds the service, and cleanup() only clears what it
    // recorded.
    TScriptedDialogService *m_dialogs = nullptr;
    std::unique_ptr<THostSession> m_session;

    // The installation of the backend of the test row.
    QString Install()
    {
        // QFETCH needs a test with a backend column, so tests without a _data function look up
        // "sqlite" themselves. An empty result means that this backend has no installation.
        QFETCH(QString, backend);
        return m_installs.value(backend);
    }

    // A desktop session with the warehouse window open.
    TfrmRadical *OpenWarehouses(const QString &install)
    {
        // cleanup() has ended the session before; otherwise the new one would be built while the
        // old one still exists.
        m_session = std::make_unique<THostSession>(HostOptions(install));
        if (!m_session->Start())
            return nullptr;
        m_session->ShowMainForm();
        // The window is looked up right after the signal, so opening has to be finished when the
        // emit returns.
        Q_EMIT m_session->MainForm()->OpenRequested(u"KQDSI01"_s);
        return FindWindow(u"frmKQDSI01"_s);
    }

    // Reads the warehouse straight from the database, past the window's data set, to show what was
    // really stored. Index 0 is DDA002, 1 is DDA003, 2 is DDA004, then DDA901 and DDA903. An
    // unknown code or a failed query gives an empty list. It uses the connection of m_session, so
    // a session must be running.
    QStringList Row(const QString &code)
    {
        QSqlQuery q(CompanyDatabase(*m_session));
        q.prepare(u"SELECT DDA002, DDA003, DDA004, DDA901, DDA903 FROM MOXDDA WHERE DDA001 = ?"_s);
        q.addBindValue(code);
        if (!q.exec() || !q.next())
            return {};
        QStringList values;
        for (int i = 0; i < 5; ++i)
            values.append(q.value(i).toString());
        return values;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // A skip in initTestCase() skips every test of the class, as none of them can do without
        // the bus.
        if (!m_bus.Start(&error))
            MOX_SKIP_OR_FAIL(qPrintable(error));
        // Has to come before the installation is created and before any session or child program
        // starts, as they take the folders from the environment.
        TestSupport::UsePrivateRegistry(m_dir);
        TDemoOptions options;
        options.Out = m_dir.filePath(u"sqlite"_s);
        options.Lines = 50;
        options.Companies = {kCompany};
        options.ModulesFrom = TestSupport::BuildDir() + u"/bin"_s;
        QVERIFY2(DemoInstallation::Create(options, &error), qPrintable(error));
        m_installs.insert(u"sqlite"_s, options.Out);
        // The options are used again with only the folder and the database changed, so both
        // backends get the same demo data. Without MOX_PG_HOST there is no "postgresql" entry, and
        // the tests of that row skip or, under CI, fail.
        if (!qEnvironmentVariableIsEmpty("MOX_PG_HOST")) {
            QVERIFY2(m_pgDatabase.Create(u"tst_kqdsi01"_s, &error), qPrintable(error));
            options.Out = m_dir.filePath(u"postgresql"_s);
            options.Database = m_pgDatabase.ConnectionString();
            QVERIFY2(DemoInstallation::Create(options, &error), qPrintable(error));
            m_installs.insert(u"postgresql"_s, options.Out);
        }
        m_dialogs = TestSupport::UseScriptedDialogs();
    }

    void cleanupTestCase() { m_pgDatabase.Drop(); }

    void cleanup()
    {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (qobject_cast<TfrmRadical *>(window) && window->isVisible())
                window->close();
        }
        // The first round deletes the closed windows while their session is alive; the second one
        // deletes what the end of the session left behind.
        ProcessDeferredDeletes();
        m_session.reset();
        ProcessDeferredDeletes();
        // Cleared last, so that messages raised while the windows close do not count against the
        // next test, which may expect none.
        m_dialogs->Clear();
    }

    void addedWarehouseIsStoredAndPicked_data() { TCompanyDatabases::AddBackends(); }
    void addedWarehouseIsStoredAndPicked()
    {
        const QString install = Install();
        if (install.isEmpty())
            MOX_SKIP_OR_FAIL("no PostgreSQL server: set MOX_PG_HOST (and MOX_PG_PORT, MOX_PG_USER)");
        TfrmRadical *window = OpenWarehouses(install);
        QVERIFY(window);
        TClientDataSet *master = MasterOf(window);
        QVERIFY(master && master->Active());
        // Exact numbers hold because this test is the first to touch each installation.
        QCOMPARE(master->RecordCount(), 5);
        QCOMPARE(master->FieldByName(u"DDA001")->AsString(), u"W01"_s);

        Click(window, u"btnAdd");
        // A new code is W, the year and five digits: in 2025 the first one is W202500001. The demo
        // codes W01 to W05 do not advance the number.
        const QString code = u"W"_s + QString::number(QDate::currentDate().year()) + u"00001"_s;
        QCOMPARE(master->State(), dsInsert);
        QCOMPARE(Control<TurCustomDBEdit>(window, u"edDDA001")->Text(), code);
        // The code is assigned by the program, so the clerk cannot type over it.
        QVERIFY(Control<TurCustomDBEdit>(window, u"edDDA001")->ReadOnly());
        Type(window, u"edDDA002", u"新竹倉"_s);
        Type(window, u"edDDA003", u"新竹物流倉"_s);
        Type(window, u"edDDA004", u"新竹縣湖口鄉工業一路3號"_s);
        Click(window, u"btnSave");
        // Checked before the state, because the text of an unexpected message says why the save
        // failed.
        QVERIFY2(m_dialogs->Messages().isEmpty(), qPrintable(m_dialogs->Messages().join(u'\n')));
        QCOMPARE(master->State(), dsBrowse);
        QCOMPARE(master->RecordCount(), 6);
        QCOMPARE(master->FieldByName(u"DDA001")->AsString(), code);
        // The last two values, DDA901 and DDA903, are both the user that HostOptions() logs in
        // with.
        QCOMPARE(Row(code),
                 (QStringList{u"新竹倉"_s, u"新竹物流倉"_s, u"新竹縣湖口鄉工業一路3號"_s, u"ADMIN"_s, u"ADMIN"_s}));
        QVERIFY(window->grab().save(TestSupport::Artefact(u"kqdsi01_host.png"_s)));

        // The action is in the program-use log.
        QSqlQuery log(CompanyDatabase(*m_session));
        QVERIFY(log.exec(u"SELECT BUE004 FROM MOXBUE WHERE BUE002 = 'KQDSI01' AND BUE006 = '3A'"_s));
        QVERIFY(log.next());
        QCOMPARE(log.value(0).toString(), code);

        // The daily income report's warehouse picker lists it.
        window->close();
        ProcessDeferredDeletes();
        Q_EMIT m_session->MainForm()->OpenRequested(u"KQDRP11"_s);
        TfrmRadical *report = FindWindow(u"optkqdrp11"_s);
        QVERIFY(report);
        report->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(report));
        QStringList picked;
        // The watch has to start before F2 is sent, as the modal picker runs inside PressKey().
        // The callback reads the rows and closes the picker with Escape; left open, it would hold
        // up the test. So picked is filled when PressKey() returns, and capturing local variables
        // by reference works.
        OnModal([&](QWidget *modal) {
            const QAbstractItemModel *rows = modal->findChild<QTableView *>()->model();
            for (int r = 0; r < rows->rowCount(); ++r)
                picked.append(rows->index(r, 0).data().toString() + u' ' + rows->index(r, 1).data().toString());
            QTest::keyClick(modal->focusWidget(), Qt::Key_Escape);
        });
        // PressKey() sends the key to the focused control, so the focus decides which edit opens
        // its picker.
        auto *store = Control<TurButtonEdit>(report, u"edStoreId01");
        store->setFocus(Qt::TabFocusReason);
        PressKey(report, Qt::Key_F2);
        // Each picked entry is the code and the short name, such as "W202500001 新竹倉". The failure
        // text adds the messages and whether the edit is visible, to tell a missing row from a
        // picker that never opened.
        QVERIFY2(picked.contains(code + u" 新竹倉"_s),
                 qPrintable(picked.join(u", "_s) + u" / "_s + m_dialogs->Messages().join(u", "_s)
                            + (store->isVisible() ? u" visible"_s : u" hidden"_s)));
    }

    void deleteAsksAndRemovesTheWarehouse()
    {
        const QString install = m_installs.value(u"sqlite"_s);
        TfrmRadical *window = OpenWarehouses(install);
        QVERIFY(window);
        TClientDataSet *master = MasterOf(window);
        QSqlQuery q(CompanyDatabase(*m_session));
        // Two rows that differ only in the warehouse: the one of W02 has to go with it, the one of
        // W01 shows that no more than that is deleted.
        QVERIFY(q.exec(u"INSERT INTO MOXBGA (BGA001, BGA002) VALUES ('KQDSI01', 'W02'), ('KQDSI01', 'W01')"_s));

        // Answered no, nothing happens.
        QVERIFY(master->Locate(u"DDA001"_s, u"W02"_s, {}));
        // The answer is set before the click, because the question is asked and answered while the
        // click is handled.
        m_dialogs->AnswerMessage(IDNO);
        Click(window, u"btnDelete");
        // Five values mean that the row is still there; a deleted warehouse gives an empty list.
        QCOMPARE(Row(u"W02"_s).size(), 5);
        QCOMPARE(m_dialogs->Records().constLast().text, u"確定要刪除倉庫 [W02 桃園倉] 嗎？"_s);

        // Answered yes, the warehouse and its MOXBGA rows go; the window shows the next one.
        const int before = master->RecordCount();
        m_dialogs->AnswerMessage(IDYES);
        Click(window, u"btnDelete");
        QVERIFY(Row(u"W02"_s).isEmpty());
        QCOMPARE(master->RecordCount(), before - 1);
        QCOMPARE(master->FieldByName(u"DDA001")->AsString(), u"W03"_s);
        QVERIFY(q.exec(u"SELECT BGA002 FROM MOXBGA WHERE BGA001 = 'KQDSI01'"_s) && q.next());
        QCOMPARE(q.value(0).toString(), u"W01"_s);
        // Exactly one row is left, so the row of W02 is gone and not merely sorted behind.
        QVERIFY(!q.next());
        QVERIFY(q.exec(u"SELECT BUE006 FROM MOXBUE WHERE BUE002 = 'KQDSI01' AND BUE004 = 'W02'"_s) && q.next());
        QCOMPARE(q.value(0).toString(), u"5A"_s);

        // A warehouse another user deleted meanwhile: nothing else is deleted,
        // and the window no longer shows it.
        QVERIFY(q.exec(u"DELETE FROM MOXDDA WHERE DDA001 = 'W04'"_s));
        // The row was deleted past the window, whose data set still holds W04 as read and can
        // therefore find it.
        QVERIFY(master->Locate(u"DDA001"_s, u"W04"_s, {}));
        m_dialogs->Clear();
        m_dialogs->AnswerMessage(IDYES);
        Click(window, u"btnDelete");
        QCOMPARE(m_dialogs->Messages().constLast(), kConflict);
        // W05 is the neighbour of the missing row: it must survive in the database, and in the
        // window after the data are read again.
        QCOMPARE(Row(u"W05"_s).size(), 5);
        QVERIFY(!master->Locate(u"DDA001"_s, u"W04"_s, {}));
        QVERIFY(master->Locate(u"DDA001"_s, u"W05"_s, {}));
    }

    void serverGoneMidSessionKeepsTheEdits()
    {
        const QString install = m_installs.value(u"sqlite"_s);
        TfrmRadical *window = OpenWarehouses(install);
        QVERIFY(window);
        TClientDataSet *master = MasterOf(window);
        QVERIFY(master->Locate(u"DDA001"_s, u"W03"_s, {}));
        Click(window, u"btnChange");
        Type(window, u"edDDA003", u"伺服器不在時輸入"_s);

        // The server this test's bus started goes away.
        const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(u"ZevuRoror.Proxy"_s);
        QVERIFY(pid.isValid());
        // SIGKILL leaves the server no chance to finish or sign off. Because the bus is private,
        // this is never a server of the user's desktop.
        QVERIFY(::kill(pid_t(pid.value()), SIGKILL) == 0);
        // The bus gives up the name only when it notices the lost connection, so the save waits
        // for that.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(u"ZevuRoror.Proxy"_s).value());

        Click(window, u"btnSave");
        QCOMPARE(m_dialogs->Messages().size(), 1);
        QVERIFY2(m_dialogs->Messages().constFirst().startsWith(u"無法連線到應用程式伺服器"_s),
                 qPrintable(m_dialogs->Messages().constFirst()));
        // The typed name is still there to save later; nothing reached the database.
        QCOMPARE(master->FieldByName(u"DDA003")->AsString(), u"伺服器不在時輸入"_s);
        QVERIFY(window->DataModule()->HasPendingChanges());
        // Row() asks the database directly and needs no server. Value 1 is DDA003, still the name
        // from before the typing.
        QCOMPARE(Row(u"W03"_s).value(1), u"台中倉庫"_s);
        QVERIFY(Control<TRPButton>(window, u"btnSave")->isEnabled());
        // Cancelled, the warehouse shows as it was read.
        Click(window, u"btnCancel");
        QCOMPARE(master->FieldByName(u"DDA003")->AsString(), u"台中倉庫"_s);
        QVERIFY(!window->DataModule()->HasPendingChanges());
    }

    void closingWithUnsavedChangesAsks()
    {
        const QString install = m_installs.value(u"sqlite"_s);
        TfrmRadical *window = OpenWarehouses(install);
        QVERIFY(window);
        QVERIFY(MasterOf(window)->Locate(u"DDA001"_s, u"W01"_s, {}));
        Click(window, u"btnChange");
        Type(window, u"edDDA002", u"改過"_s);
        // The first answer keeps the window open with its edit, the second lets it close.
        m_dialogs->AnswerMessage(IDNO);
        window->close();
        QVERIFY(window->isVisible());
        m_dialogs->AnswerMessage(IDYES);
        // Closing may delete the window during ProcessDeferredDeletes(). The QPointer turns null
        // then, so the check below accepts a deleted window as well as a hidden one.
        QPointer<TfrmRadical> closing = window;
        window->close();
        ProcessDeferredDeletes();
        QVERIFY(!closing || !closing->isVisible());
        // Value 0 is DDA002: the typed short name was dropped with the window.
        QCOMPARE(Row(u"W01"_s).value(0), u"總倉"_s);
    }

    void requiredNameIsAskedFor()
    {
        const QString install = m_installs.value(u"sqlite"_s);
        TfrmRadical *window = OpenWarehouses(install);
        QVERIFY(window);
        TClientDataSet *master = MasterOf(window);
        const int before = master->RecordCount();
        Click(window, u"btnAdd");
        // Only DDA003 is filled; DDA002 stays empty and is the field that the message must name.
        Type(window, u"edDDA003", u"沒有簡稱的倉庫"_s);
        Click(window, u"btnSave");
        QCOMPARE(m_dialogs->Messages(), QStringList{u"欄位 [倉庫簡稱] 不可空白，請輸入資料！"_s});
        // A refused save keeps the new record open, so the missing name can still be entered.
        QCOMPARE(master->State(), dsInsert);
        // Cancelling leaves the warehouses as they were.
        Click(window, u"btnCancel");
        QCOMPARE(master->State(), dsBrowse);
        QCOMPARE(master->RecordCount(), before);
        // Read-only again shows that the window itself has left its input mode, not just the data
        // set.
        QVERIFY(Control<TurCustomDBEdit>(window, u"edDDA002")->ReadOnly());
    }

    void secondSaveOfAChangedWarehouseIsAConflict_data() { TCompanyDatabases::AddBackends(); }
    void secondSaveOfAChangedWarehouseIsAConflict()
    {
        const QString install = Install();
        if (install.isEmpty())
            MOX_SKIP_OR_FAIL("no PostgreSQL server: set MOX_PG_HOST (and MOX_PG_PORT, MOX_PG_USER)");
        TfrmRadical *first = OpenWarehouses(install);
        QVERIFY(first);
        // A second window of the program, as the host makes it, with the same context.
        QLibrary module(install + u"/BIN/libkqdsi01.so"_s);
        // The library stays loaded when the QLibrary object goes, as it is never unloaded here;
        // the code of the second window lives in it.
        auto startPlug = reinterpret_cast<PluginEntry::TStartPlugProc>(module.resolve(PluginEntry::StartPlugName));
        QVERIFY2(startPlug, qPrintable(module.errorString()));
        // The main form travels as a plain integer, and such a cast adjusts no address.
        // AsComponent() therefore turns the object into the component pointer first.
        auto *second = reinterpret_cast<TfrmRadical *>(
            startPlug(reinterpret_cast<quintptr>(AsComponent(static_cast<QObject *>(m_session->MainForm()))), nullptr));
        QVERIFY(second);
        // The context is handed over before the window is shown, since showing it opens the data
        // that the next check expects.
        second->SetMetaphor(first->Metaphor());
        QString ret;
        second->DoShowIt(Radical::ShowChild, ret);
        QVERIFY(MasterOf(second) && MasterOf(second)->Active());

        // Both windows start editing before either one saves, so both hold W03 with its old name.
        // If the second began after the first save, it would read the new name and there would be
        // no conflict.
        for (TfrmRadical *window : {first, second}) {
            QVERIFY(MasterOf(window)->Locate(u"DDA001"_s, u"W03"_s, {}));
            Click(window, u"btnChange");
        }
        Type(first, u"edDDA003", u"台中第一倉"_s);
        Click(first, u"btnSave");
        // The first save must pass without a word, so that the single message checked below can
        // only come from the second.
        QVERIFY2(m_dialogs->Messages().isEmpty(), qPrintable(m_dialogs->Messages().join(u'\n')));
        Type(second, u"edDDA003", u"台中第二倉"_s);
        Click(second, u"btnSave");
        QCOMPARE(m_dialogs->Messages(), QStringList{kConflict});
        // The second window shows the warehouse as the first saved it.
        QCOMPARE(MasterOf(second)->State(), dsBrowse);
        QCOMPARE(MasterOf(second)->FieldByName(u"DDA001")->AsString(), u"W03"_s);
        QCOMPARE(MasterOf(second)->FieldByName(u"DDA003")->AsString(), u"台中第一倉"_s);
        QCOMPARE(Row(u"W03"_s).value(1), u"台中第一倉"_s);
        second->close();
    }

    void twoProgramsNumberAtOnce_data() { TCompanyDatabases::AddBackends(); }
    void twoProgramsNumberAtOnce()
    {
        const QString install = Install();
        if (install.isEmpty())
            MOX_SKIP_OR_FAIL("no PostgreSQL server: set MOX_PG_HOST (and MOX_PG_PORT, MOX_PG_USER)");
        constexpr int count = 6;
        QList<std::shared_ptr<QProcess>> children;
        // The children are this same test program, sent by main() into SaveWarehouses(). Both are
        // started before either is waited for, so that they number at the same time.
        for (int i = 0; i < 2; ++i) {
            // A QProcess cannot be copied, so the list holds shared pointers. If a check fails and
            // the test returns early, destroying them also ends children still running.
            auto child = std::make_shared<QProcess>();
            // qInfo() normally writes to standard error; merged, its lines arrive in readAll() as
            // well.
            child->setProcessChannelMode(QProcess::MergedChannels);
            child->start(QCoreApplication::applicationFilePath(),
                         {u"--save-warehouses"_s, install, QString::number(count)});
            children.append(child);
        }
        QSet<QString> codes;
        for (const auto &child : std::as_const(children)) {
            QVERIFY(child->waitForFinished(180000));
            const QString output = QString::fromLocal8Bit(child->readAll());
            QCOMPARE(child->exitCode(), 0);
            QVERIFY2(!output.contains(u"message"_s), qPrintable(output));
            // One line is left for each saved warehouse. From "saved W202500007" the code after
            // the blank goes into the set.
            const QStringList saved = output.split(u'\n').filter(u"saved "_s);
            QVERIFY2(saved.size() == count, qPrintable(output));
            for (const QString &line : saved)
                codes.insert(line.section(u"saved "_s, 1).trimmed());
        }
        // The set keeps a code once, so two programs with six warehouses each must give 12; a
        // number handed out twice would give fewer.
        QCOMPARE(codes.size(), 2 * count);
        // Row() needs a session, and this one starts only after both children have ended.
        m_session = std::make_unique<THostSession>(HostOptions(install));
        QVERIFY(m_session->Start());
        // The description starting with "collision" shows that the stored row is one the children
        // wrote; a missing row gives an empty text and fails too.
        for (const QString &code : std::as_const(codes))
            QVERIFY2(Row(code).value(1).startsWith(u"collision"_s), qPrintable(code));
    }
};

int main(int argc, char **argv)
{
    TGuardedApplication app(argc, argv);
    // Tested before Qt Test sees the arguments, which would reject the unknown switch. Four
    // arguments are the program, the switch, the installation folder and the count. The
    // application object exists already, as the child opens windows too.
    if (argc >= 4 && qstrcmp(argv[1], "--save-warehouses") == 0)
        return SaveWarehouses(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
    tst_Kqdsi01Host test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kqdsi01_host.moc"
