// The daily income report's options window Toptkqdrp11, created through the
// module's StartPlug as the host does: its controls, the lookups behind F2,
// the product type and calendar settings, and the parameter array.

#include "tst_rpbaseopt_windows.h"

#include "base/Radical.h"
#include "conditions/urConditionStorage.h"
#include "controls/urChkBox.h"
#include "controls/urEdit.h"
#include "controls/urPage.h"
#include "host/PluginEntry.h"
#include "platform/core/Application.h"
#include "platform/core/TypInfo.h"
#include "platform/os/DynamicModule.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuardedApplication.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::Control;
using TestSupport::PressKey;
using TestSupport::ProcessDeferredDeletes;

} // namespace

// The module is loaded once for the whole run, while init and cleanup give each test function, and
// each row of its data, a new folder and a new host. A test gets its window from Open, reaches the
// controls by name, and reads the outcome from the window itself or from the form requests the
// host recorded.
class tst_Kqdrp11o : public QObject
{
    Q_OBJECT

private:
    DynamicModule m_module;
    // Points into the loaded module, so it is of use only after initTestCase has resolved it.
    PluginEntry::TStartPlugProc m_startPlug = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TOptionsHost> m_host;
    TScriptedDialogService *m_dialogs = nullptr;
    // Guarded pointers: a window already gone by the end of a test reads as null here, and
    // cleanup's delete then does nothing.
    QList<QPointer<QWidget>> m_windows;

    // Needs the folder made by init. DA2 is the default because the warehouse edits are shown for
    // it, and most tests work with those or with the dates beside them.
    TOptionsContext Context(const QString &productType = u"DA2"_s) const
    {
        TOptionsContext context;
        context.Root = m_dir->path() + u'/';
        context.ProgramName = u"KQDRP11"_s;
        context.ProductType = productType;
        return context;
    }

    // StartPlug, the context through Metaphor, and onVkShowIt, as the host does.
    TRPBaseOpt *Open(const TOptionsContext &context)
    {
        // The host's handle makes it the owner of the window. The name passed here has no effect
        // on the result: startPlug finds the window called optkqdrp11. The short string is a
        // temporary that lives until the call has returned.
        const quintptr handle =
            m_startPlug(PluginEntry::ComponentHandle(m_host.get()), PluginEntry::MakeShortString("ignored").Data());
        TComponent *component = PluginEntry::HandleToComponent(handle);
        auto *window = component ? qobject_cast<TRPBaseOpt *>(component->Self()) : nullptr;
        if (!window)
            return nullptr;
        // Recorded before anything else is done with the window, so cleanup deletes it whatever
        // happens later in the test.
        m_windows.append(window);
        // The context goes in before the window is shown. Product type, calendar and separator all
        // travel in it, and the tests look at their effect as soon as Open returns.
        TypInfo::SetPropValue(window, "Metaphor", OptionsHost::Context(context));
        QString result;
        TypInfo::GetPropValue(window, "onVkShowIt").value<TMethod>().Call<TVkShowit>(Radical::ShowChild, result);
        window->activateWindow();
        // Only a warning, since tests that set values directly can do without the focus. Those
        // that press keys or follow the tab order depend on an active window.
        if (!QTest::qWaitForWindowActive(window))
            qWarning("the options window did not become active");
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Static, so the folder outlives this function; the two environment variables go on naming
        // it until the program ends.
        static QTemporaryDir registry;
        qputenv("MOX_REGISTRY_USER_DIR", QFile::encodeName(registry.path() + u"/user"_s));
        qputenv("MOX_REGISTRY_MACHINE_DIR", QFile::encodeName(registry.path() + u"/machine"_s));
        const QString module = QDir(qEnvironmentVariable("MOX_BUILD_DIR")).filePath(u"bin/kqdrp11"_s);
        // A failure here or at the entry point ends the run, as Qt Test runs no test function
        // after a failed initTestCase. Open can therefore call m_startPlug without a check.
        QVERIFY2(m_module.load(module, DynamicModule::Residence::Resident), qPrintable(m_module.errorString()));
        m_startPlug = m_module.resolveAs<PluginEntry::TStartPlugProc>(PluginEntry::StartPlugName);
        QVERIFY(m_startPlug);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        for (const QString &folder : {u"RPTFORMAT"_s, u"modify"_s, u"LASTCND"_s, u"TEMP"_s})
            QDir(m_dir->path()).mkpath(folder);
        // A new host has no form requests yet, which is why the lookup tests can expect a count of
        // exactly 1 after one key press.
        m_host = std::make_unique<TOptionsHost>();
        m_dialogs = TestSupport::UseScriptedDialogs();
    }

    void cleanup()
    {
        // The windows go first, then the deletions still pending, and only then the host that owns
        // them and the folder their files are in. Qt Test calls cleanup after a failed test too,
        // so the next one starts without leftovers.
        for (const QPointer<QWidget> &window : std::as_const(m_windows))
            delete window.data();
        m_windows.clear();
        ProcessDeferredDeletes();
        m_host.reset();
        m_dir.reset();
    }

    void startPlug()
    {
        TRPBaseOpt *w = Open(Context());
        QVERIFY(w);
        QCOMPARE(w->ClassName(), u"Toptkqdrp11"_s);
        QCOMPARE(w->Name(), u"optkqdrp11"_s);
        QCOMPARE(w->MarginSection(), u"optkqdrp11"_s);
        QCOMPARE(w->ProgramId(), u"KQDRP11"_s);
        // The cast gives both sides the same pointer type, which QCOMPARE requires.
        QCOMPARE(w->Owner(), static_cast<TComponent *>(m_host.get()));
        QCOMPARE(QString::fromLatin1(w->LayoutClass()->className()), u"Tfmtkqdrp11"_s);
        // The file is named after the class, Toptkqdrp11, and not after the window's own name.
        QCOMPARE(w->ConditionFile(), m_dir->path() + u"/LASTCND/C01/Toptkqdrp11.xml"_s);
        // A second window beside the first takes the next free name.
        TRPBaseOpt *second = Open(Context());
        QCOMPARE(second->Name(), u"optkqdrp11_1"_s);
        // It reads the same margin settings.
        QCOMPARE(second->MarginSection(), u"optkqdrp11"_s);
        // An owner handle that names no component still gives a window.
        const quintptr orphan = m_startPlug(0, nullptr);
        QVERIFY(orphan);
        // This window was not made through Open, so it is not in m_windows and has no owner to
        // delete it; the test has to do so itself.
        delete PluginEntry::HandleToComponent(orphan)->Self();
    }

    void controls()
    {
        TRPBaseOpt *w = Open(Context());
        const auto *base = Control<QWidget>(w, u"tbsBase");
        const struct
        {
            const char16_t *name;
            const char16_t *caption;
        } edits[] = {
            {u"edStoreId01", u"倉庫"}, {u"edStoreId02", u"~"}, {u"edDate01", u"銷貨日期"}, {u"edDate02", u"~"}};
        for (const auto &[name, caption] : edits) {
            auto *edit = Control<TurEditControl>(w, name);
            QVERIFY(edit);
            // The edits must sit directly on the page, not in a panel within it.
            QCOMPARE(edit->parentWidget(), base);
            QCOMPARE(edit->Caption(), QString::fromUtf16(caption));
            QCOMPARE(edit->HotKey(), quint16(113));
            // With an empty OnDialog the hot key would have nothing to call. The tests calendar
            // and warehousePicker follow the call through for one edit of each kind.
            QVERIFY(!TypInfo::GetPropValue(edit, "OnDialog").value<TMethod>().IsEmpty());
        }
        // Ten characters hold a western date with its separators: 2024/01/05 is 4 + 1 + 2 + 1 + 2.
        QCOMPARE(Control<TurDateEdit>(w, u"edDate01")->MaxLength(), 10);
        QVERIFY(Control<TurButtonEdit>(w, u"edStoreId01"));
        for (const auto &[name, caption] :
             {std::pair{u"chk01", u"列印單筆合計"}, std::pair{u"chk02", u"列印當日累計"}}) {
            auto *box = Control<TurCheckBox>(w, name);
            QCOMPARE(box->Caption(), QString::fromUtf16(caption));
            // Both boxes start ticked, so the test params unticks just the second and expects
            // true, then false.
            QVERIFY(box->Checked());
        }
        // The comparison covers the order as well as the names. Each entry is a control and its
        // property, the same pair the condition file stores as an element and its Property
        // attribute.
        QCOMPARE(
            w->ConditionStorage()->Items(),
            QStringList({u"cboStyleName.Text"_s, u"edtSigninID.Text"_s, u"edtNoteID.Text"_s, u"cboDesignCust.Text"_s,
                         u"cboDesign.Text"_s, u"edStoreId01.Text"_s, u"edStoreId02.Text"_s, u"edDate01.Text"_s,
                         u"edDate02.Text"_s, u"chkDesign.checked"_s, u"edtSignin.Text"_s, u"mmoNote.Lines.Strings"_s}));

        // Tab order: the warehouses, the dates, the two boxes.
        Control<QWidget>(w, u"edStoreId01")->setFocus(Qt::TabFocusReason);
        for (const char16_t *next : {u"edStoreId02", u"edDate01", u"edDate02", u"chk01", u"chk02"}) {
            PressKey(w, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), Control<QWidget>(w, next));
        }
    }

    void productType_data()
    {
        QTest::addColumn<QString>("productType");
        QTest::addColumn<bool>("stores");
        QTest::newRow("DA2") << u"DA2"_s << true;
        QTest::newRow("DA1") << u"DA1"_s << false;
        // A product type the window does not know is treated like DA1: no warehouses.
        QTest::newRow("another") << u"DA9"_s << false;
    }

    void productType()
    {
        QFETCH(QString, productType);
        QFETCH(bool, stores);
        // Stored warehouses are put into the parameters even while they are hidden.
        QVERIFY(QDir(m_dir->path()).mkpath(u"LASTCND/C01"_s));
        // Written before the window opens, because the stored conditions are read on opening. Only
        // the first edit of each pair is in the file, so the second value of both pairs is
        // expected empty.
        QFile file(m_dir->path() + u"/LASTCND/C01/Toptkqdrp11.xml"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<MOX Version=\"1.00\"><Condition><edStoreId01 Property=\"Text\" Value=\"W01\"/>"
                   "<edDate01 Property=\"Text\" Value=\"20240105\"/></Condition></MOX>");
        file.close();
        TRPBaseOpt *w = Open(Context(productType));
        // isHidden tells whether the edit itself was hidden, whatever the state of the page around
        // it; isVisible would depend on the parents too.
        QCOMPARE(!Control<QWidget>(w, u"edStoreId01")->isHidden(), stores);
        QCOMPARE(!Control<QWidget>(w, u"edStoreId02")->isHidden(), stores);
        // The caption is a widget of its own and has to disappear together with its edit.
        QCOMPARE(!Control<TurEditControl>(w, u"edStoreId01")->EditLabel()->isHidden(), stores);
        QVariant params;
        QVERIFY(w->GetReportParams(params));
        // The parameter array holds the date pair at index 0 and the warehouse pair at index 1,
        // and hiding the warehouses must not shift or empty either.
        QCOMPARE(params.toList().value(1), QVariant(QVariantList{u"W01"_s, QString()}));
        QCOMPARE(params.toList().value(0), QVariant(QVariantList{u"20240105"_s, QString()}));
    }

    void dateDisplay_data()
    {
        QTest::addColumn<bool>("roc");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("dateType");
        QTest::addColumn<QString>("shown");
        QTest::newRow("western") << false << u"/"_s << int(urEdit::dtsAD) << u"2024/01/05"_s;
        // The ROC year is the western year less 1911, so 2024 becomes 113.
        QTest::newRow("ROC with a hyphen") << true << u"-"_s << int(urEdit::dtsTaiwan) << u"113-01-05"_s;
        QTest::newRow("no separator keeps the slash") << true << QString() << int(urEdit::dtsTaiwan) << u"113/01/05"_s;
    }

    void dateDisplay()
    {
        QFETCH(bool, roc);
        QFETCH(QString, separator);
        QFETCH(int, dateType);
        QFETCH(QString, shown);
        TOptionsContext context = Context();
        context.IsROC = roc;
        context.Separator = separator;
        TRPBaseOpt *w = Open(context);
        for (const char16_t *name : {u"edDate01", u"edDate02"}) {
            auto *edit = Control<TurDateEdit>(w, name);
            QCOMPARE(int(edit->DateType()), dateType);
            // The text set and read back is the bare yyyymmdd form; only EditText follows the
            // calendar and the separator. Stored conditions and parameters thus stay the same
            // whatever the display.
            edit->SetText(u"20240105"_s);
            QCOMPARE(edit->EditText(), shown);
            QCOMPARE(edit->Text(), u"20240105"_s);
        }
    }

    void params_data()
    {
        QTest::addColumn<QString>("typed1");
        QTest::addColumn<QString>("typed2");
        QTest::addColumn<QString>("date1");
        QTest::addColumn<QString>("date2");
        QTest::newRow("a range") << u"20240105"_s << u"20240131"_s << u"20240105"_s << u"20240131"_s;
        // A range typed the wrong way round is passed on as typed, not swapped.
        QTest::newRow("reversed") << u"20240131"_s << u"20240105"_s << u"20240131"_s << u"20240105"_s;
        // 202401 has no day and 20240231 is no day of the calendar; both must arrive as empty
        // strings.
        QTest::newRow("partial date") << u"202401"_s << u"20240231"_s << QString() << QString();
        QTest::newRow("open") << QString() << QString() << QString() << QString();
    }

    void params()
    {
        QFETCH(QString, typed1);
        QFETCH(QString, typed2);
        QFETCH(QString, date1);
        QFETCH(QString, date2);
        TRPBaseOpt *w = Open(Context());
        auto *edit1 = Control<TurDateEdit>(w, u"edDate01");
        auto *edit2 = Control<TurDateEdit>(w, u"edDate02");
        // The dates are typed key by key, and the focus then moves on to chk01, so each edit has
        // also been left before the parameters are read.
        edit1->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit1, typed1);
        edit2->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit2, typed2);
        Control<QWidget>(w, u"chk01")->setFocus(Qt::TabFocusReason);
        Control<TurButtonEdit>(w, u"edStoreId01")->SetText(u"W02"_s);
        // The leading space is deliberate: the value expected below still has it, so warehouse
        // codes are not trimmed.
        Control<TurButtonEdit>(w, u"edStoreId02")->SetText(u" W04"_s);
        Control<TurCheckBox>(w, u"chk02")->SetChecked(false);
        QVariant params;
        QVERIFY(w->GetReportParams(params));
        // The order is part of the contract with the report: dates, warehouses, chk01, chk02, the
        // last two as plain booleans.
        const QVariantList expected{QVariantList{date1, date2}, QVariantList{u"W02"_s, u" W04"_s}, true, false};
        QCOMPARE(params, QVariant(expected));
    }

    void calendar()
    {
        TRPBaseOpt *w = Open(Context());
        auto *edit = Control<TurDateEdit>(w, u"edDate01");
        edit->setFocus(Qt::TabFocusReason);
        // The answer has to be in place before the key press, since the form is asked for and
        // answered while the key is being handled.
        m_host->AnswerForm(u"UWCALENDAR"_s, u"20240110"_s);
        PressKey(w, Qt::Key_F2);
        QCOMPARE(m_host->FormRequests().size(), 1);
        TOptionsHost::TFormRequest request = m_host->FormRequests().first();
        QCOMPARE(request.Form, u"UWCALENDAR"_s);
        QCOMPARE(request.Param(u"_ParamCount"), u"1"_s);
        // The calendar is handed the date the edit holds: empty this time, 20240110 on the second
        // request below.
        QCOMPARE(request.Param(u"_ParamValue1"), QString());
        QCOMPARE(request.Param(u"_Parent"), u"KQDRP11"_s);
        QCOMPARE(edit->Text(), u"20240110"_s);

        // The edit's button does the same; a cancelled calendar leaves the date.
        auto *button = edit->EditButton();
        QVERIFY(button);
        // No answer was prepared for this request, so it counts as cancelled.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_host->FormRequests().size(), 2);
        QCOMPARE(m_host->FormRequests().last().Param(u"_ParamValue1"), u"20240110"_s);
        QCOMPARE(edit->Text(), u"20240110"_s);
    }

    void warehousePicker()
    {
        TRPBaseOpt *w = Open(Context());
        // The second edit is used on purpose: the last check, that edStoreId01 is still empty,
        // shows that the answer goes to the edit that asked for it.
        auto *edit = Control<TurButtonEdit>(w, u"edStoreId02");
        edit->setFocus(Qt::TabFocusReason);
        m_host->AnswerForm(u"UWcommon"_s, u"W03"_s);
        PressKey(w, Qt::Key_F2);
        QCOMPARE(m_host->FormRequests().size(), 1);
        const TOptionsHost::TFormRequest &request = m_host->FormRequests().first();
        QCOMPARE(request.Param(u"TableName"), u"MOXDDA"_s);
        QCOMPARE(request.Param(u"SeqID"), u"001"_s);
        QCOMPARE(request.Param(u"ParamValues"), QString());
        QCOMPARE(request.Param(u"ReturnFields"), u"DDA001\t"_s);
        QCOMPARE(request.Param(u"MultiSelected"), u"False"_s);
        QCOMPARE(edit->Text(), u"W03"_s);
        QCOMPARE(Control<TurButtonEdit>(w, u"edStoreId01")->Text(), QString());
    }

    void signinLookupIsInherited()
    {
        TRPBaseOpt *w = Open(Context());
        Control<QWidget>(w, u"pgPageCtrl")->setFocus();
        // The sign-in edit is on another page, which must be the active one before the edit can
        // take the focus and receive F2.
        Control<TurPageControl>(w, u"pgPageCtrl")->SetActivePage(Control<TTabSheet>(w, u"tbsSigninNote"));
        Control<QWidget>(w, u"edtSigninID")->setFocus(Qt::TabFocusReason);
        PressKey(w, Qt::Key_F2);
        QCOMPARE(m_host->FormRequests().size(), 1);
        QCOMPARE(m_host->FormRequests().first().Param(u"TableName"), u"MOXDIA"_s);
    }
};

int main(int argc, char **argv)
{
    TGuardedApplication app(argc, argv);
    // Declared after the application, so the test object is destroyed before it.
    tst_Kqdrp11o test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kqdrp11o.moc"
