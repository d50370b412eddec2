/*
 * Loads plugin modules and calls their exported entry with an owner handle and a short string,
 * then exercises the helpers behind that entry directly in this process. A handle is a number that
 * turns back into a TComponent pointer, with 0 standing for no component. The failures tried here
 * must end in zero or null and leave the owner's component count unchanged. A scripted dialog
 * service is in place before each test function, so a test can also assert that no dialog was
 * recorded.
 */
#include "host/PluginEntry.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/os/DynamicModule.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/TestSupport.h"

#include <QTest>
#include <QWidget>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Used by createPlugin() through the class registry. QWidget is the first base, so it is already
// constructed when TComponent receives this.
class TLocalWindow : public QWidget, public TComponent
{
    Q_OBJECT
public:
    explicit TLocalWindow(TComponent *owner) : TComponent(this, owner) {}
};

// Never registered, so creation by meta-object must fail for it while the template form still
// works.
class TUnregisteredWindow : public QWidget, public TComponent
{
    Q_OBJECT
public:
    explicit TUnregisteredWindow(TComponent *owner) : TComponent(this, owner) {}
};

// An owner without an owner of its own; its ComponentCount() shows whether a window was attached
// or left behind.
class TOwner : public TComponentObject
{
    Q_OBJECT
public:
    TOwner() : TComponentObject(nullptr) {}
};

} // namespace

class tst_PluginEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function, so m_dialogs is set before any of them reads
    // its records.
    void init();
    void exportedEntryCreatesTheWindow();
    void failedConstructionReturnsZero();
    void createPlugin();
    void shortStrings();
    void handles();

private:
    TScriptedDialogService *m_dialogs = nullptr;
};

void tst_PluginEntry::init()
{
    m_dialogs = TestSupport::UseScriptedDialogs();
}

void tst_PluginEntry::exportedEntryCreatesTheWindow()
{
    // Declared before the owner and so destroyed after it: whatever the owner still holds goes
    // before the module object does.
    DynamicModule module;
    QVERIFY2(module.load(QStringLiteral(MOX_TEST_PLUGIN_OK)), qPrintable(module.errorString()));
    const auto startPlug = module.resolveAs<PluginEntry::TStartPlugProc>(PluginEntry::StartPlugName);
    QVERIFY2(startPlug, qPrintable(module.errorString()));

    TOwner owner;
    const PluginEntry::TShortString params = PluginEntry::MakeShortString("KQDRP11 /x");
    const quintptr handle = startPlug(PluginEntry::ComponentHandle(&owner), params.Data());
    QVERIFY(handle != 0);
    TComponent *window = PluginEntry::HandleToComponent(handle);
    QVERIFY(window);
    QCOMPARE(window->ClassName(), u"TTestPluginWindow"_s);
    QCOMPARE(window->Owner(), &owner);
    QCOMPARE(owner.ComponentCount(), 1);
    auto *widget = qobject_cast<QWidget *>(window->Self());
    // The entry only creates the window; showing it is left to the caller.
    QVERIFY(widget && !widget->isVisible());
    delete window;

    // Without an owner and without parameters.
    const quintptr alone = startPlug(0, nullptr);
    QVERIFY(alone != 0);
    TComponent *second = PluginEntry::HandleToComponent(alone);
    QVERIFY(second && !second->Owner());
    delete second;
    QVERIFY(m_dialogs->Records().isEmpty());
}

void tst_PluginEntry::failedConstructionReturnsZero()
{
    DynamicModule module;
    QVERIFY2(module.load(QStringLiteral(MOX_TEST_PLUGIN_THROWING)), qPrintable(module.errorString()));
    const auto startPlug = module.resolveAs<PluginEntry::TStartPlugProc>(PluginEntry::StartPlugName);
    QVERIFY2(startPlug, qPrintable(module.errorString()));

    TOwner owner;
    const PluginEntry::TShortString params = PluginEntry::MakeShortString("x");
    // The exception must not cross the exported entry: the caller sees 0.
    QCOMPARE(startPlug(PluginEntry::ComponentHandle(&owner), params.Data()), quintptr(0));
    QCOMPARE(owner.ComponentCount(), 0);
    // A second try works the same: the failed window left no name behind.
    QCOMPARE(startPlug(PluginEntry::ComponentHandle(&owner), params.Data()), quintptr(0));
    QCOMPARE(owner.ComponentCount(), 0);
    QVERIFY(m_dialogs->Records().isEmpty());
}

void tst_PluginEntry::createPlugin()
{
    TOwner owner;
    RegisterClass<TLocalWindow>();
    TComponent *registered = PluginEntry::CreatePlugin(TLocalWindow::staticMetaObject, &owner);
    QVERIFY(registered);
    QCOMPARE(registered->ClassName(), u"TLocalWindow"_s);
    QCOMPARE(registered->Owner(), &owner);
    // Creation by meta-object depends on the registration, so the call that just succeeded now
    // gives null.
    ClassRegistry::UnregisterClass(u"TLocalWindow");
    QCOMPARE(PluginEntry::CreatePlugin(TLocalWindow::staticMetaObject, &owner), nullptr);
    QCOMPARE(PluginEntry::CreatePlugin(TUnregisteredWindow::staticMetaObject, &owner), nullptr);

    TComponent *templated = PluginEntry::CreatePlugin<TUnregisteredWindow>(&owner);
    QVERIFY(templated);
    // The registered window from above and the templated one; the two null results added nothing.
    QCOMPARE(owner.ComponentCount(), 2);

    // One exception derives from std::exception and one is a plain int, so a handler for
    // std::exception alone would let the second escape.
    const auto throwsStd = [](TComponent *) -> TComponent * { throw std::runtime_error("no memory"); };
    const auto throwsOther = [](TComponent *) -> TComponent * { throw 42; };
    QCOMPARE(PluginEntry::CreatePlugin(throwsStd, &owner), nullptr);
    QCOMPARE(PluginEntry::CreatePlugin(throwsOther, &owner), nullptr);
    QCOMPARE(PluginEntry::CreatePlugin(ClassRegistry::TComponentFactory(), &owner), nullptr);
    QCOMPARE(owner.ComponentCount(), 2);
    QVERIFY(m_dialogs->Records().isEmpty());
}

void tst_PluginEntry::shortStrings()
{
    // The length is held in one byte, so of 300 characters 255 stay and 45 are cut.
    const QByteArray long300(300, 'x');
    const PluginEntry::TShortString cut = PluginEntry::MakeShortString(long300);
    QCOMPARE(cut.Length(), 255);
    QCOMPARE(cut.Text(), QByteArray(255, 'x'));

    // The first byte is the length: 3 takes a, b and c and leaves out d. The array has room for
    // the length byte and 255 characters.
    unsigned char raw[256] = {3, 'a', 'b', 'c', 'd'};
    QCOMPARE(PluginEntry::CopyShortString(raw).Text(), QByteArray("abc"));
    QCOMPARE(PluginEntry::CopyShortString(nullptr).Length(), 0);
    QCOMPARE(PluginEntry::MakeShortString({}).Text(), QByteArray());
}

void tst_PluginEntry::handles()
{
    TOwner owner;
    QCOMPARE(PluginEntry::ComponentHandle(nullptr), quintptr(0));
    QCOMPARE(PluginEntry::HandleToComponent(0), nullptr);
    QCOMPARE(PluginEntry::HandleToComponent(PluginEntry::ComponentHandle(&owner)), &owner);
    // A live QObject that is no TComponent: its address is not 0, yet it must give null.
    QObject plain;
    QCOMPARE(PluginEntry::HandleToComponent(reinterpret_cast<quintptr>(&plain)), nullptr);
}

// The windows are widgets and need the QApplication this macro creates.
QTEST_MAIN(tst_PluginEntry)
#include "tst_pluginentry.moc"
