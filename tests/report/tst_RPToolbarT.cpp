/*
 * Tests the report tool bar: its buttons as built, their layout in a row, and the ways an action
 * is started. Clicks and shortcuts both end in the OnAction handler with an action code, which
 * TActionLog records so that a test can compare the sequence. Rights decide which buttons are
 * enabled, and visibility also decides whether a shortcut works. A shortcut that is used sets the
 * key to 0, and one that is not leaves it for the owner. Each test builds its own tool bar, so no
 * state passes from one to the next.
 */
#include "controls/SpeedButton.h"
#include "platform/core/Exception.h"
#include "report/RPToolbarT.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The rights word of an AppPower text: character n grants its bit when it is "T".
quint16 RightsOf(const QString &appPower)
{
    // Position in the text and bit number differ: the sixth character, index 5, sets bit 6, which
    // is the 0x40 that several tests pass to SetRights directly.
    static const int bits[10] = {0, 1, 4, 3, 2, 6, 7, 8, 5, 9};
    quint16 rights = 0;
    for (int i = 0; i < 10; ++i) {
        // Characters missing from a short text count as not granted, except the tenth, which
        // counts as granted. An empty text therefore gives 0x200, and "TTT" sets bits 0, 1, 4 and
        // 9, which is 0x213.
        if (i < appPower.size() ? appPower.at(i) == u'T' : i == 9)
            rights |= quint16(1u << bits[i]);
    }
    return rights;
}

// An action handler that notes its calls in order and can be told to throw, for testing what the
// tool bar does around the call.
class TActionLog : public QObject
{
    Q_OBJECT
public:
    // The enabled state is sampled during the call, because the tool bar is enabled again
    // afterwards and the state could not be read later.
    struct Entry
    {
        QObject *sender;
        int code;
        bool senderEnabled;
    };
    QList<Entry> entries;
    bool raise = false;

    void Action(QObject *sender, int code)
    {
        // A sender that is no widget gives null here and is recorded as not enabled.
        auto *widget = qobject_cast<QWidget *>(sender);
        // Added before the throw, so a failing action is logged too.
        entries.append({sender, code, widget && widget->isEnabled()});
        if (raise)
            throw Exception(u"failed"_s);
    }
    QList<int> Codes() const
    {
        QList<int> codes;
        for (const Entry &e : entries)
            codes.append(e.code);
        return codes;
    }
};

} // namespace

class tst_RPToolbarT : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonsAsDesigned()
    {
        TtobReport toolbar(nullptr);
        QCOMPARE(toolbar.Name(), u"tobReport"_s);
        QCOMPARE(toolbar.size(), QSize(474, 53));
        // This list and the three below are parallel and follow the order of TButton. A new button
        // needs an entry at the same index in each of them, and the hint formula in the loop has
        // to fit it as well.
        const QStringList names = {u"btnPrinterSetup"_s, u"btnPrint"_s,    u"btnPreview"_s,   u"btnOLAP"_s,
                                   u"btnConvPic"_s,      u"btnConvWord"_s, u"btnConvExcel"_s, u"btnConvHTML"_s,
                                   u"btnConvText"_s,     u"btnSendFax"_s,  u"btnSendMail"_s,  u"btnDesign"_s,
                                   u"btnMargin"_s,       u"btnClose"_s};
        const QStringList captions = {u"設定"_s, u"列印"_s, u"預覽"_s, u"圖表"_s, u"轉圖"_s, u"Word"_s, u"Excel"_s,
                                      u"HTML"_s, u"Text"_s, u"傳真"_s, u"郵件"_s, u"設計"_s, u"設定"_s, u"離開"_s};
        const QList<int> codes = {16, 4, 17, 26, 18, 20, 21, 22, 23, 24, 25, 19, 61, 12};
        const QList<bool> visible = {true,  true,  true,  false, true,  true, true,
                                     false, false, false, false, false, true, true};
        // The buttons are the sole components of the tool bar, and the loop relies on component i
        // being button i.
        QCOMPARE(toolbar.ComponentCount(), int(TtobReport::ButtonCount));
        for (int i = 0; i < TtobReport::ButtonCount; ++i) {
            TSpeedButton *button = toolbar.Button(TtobReport::TButton(i));
            QCOMPARE(toolbar.Components(i), button);
            QCOMPARE(toolbar.FindComponent(names.at(i)), button);
            QCOMPARE(button->Caption(), captions.at(i));
            // The hint number ends in the button's index padded to two digits, so index 3 gives
            // 120002003. The last two are swapped: btnMargin, index 12, has 13 and btnClose, index
            // 13, has 12.
            QCOMPARE(button->Hint(), u"1200020%1"_s.arg(i < 12 ? i : (i == 12 ? 13 : 12), 2, 10, QChar(u'0')));
            QCOMPARE(TtobReport::ActionCode(TtobReport::TButton(i)), codes.at(i));
            // The tool bar is not shown in this test, so isVisible() would be false throughout.
            // Visible() gives the button's own setting.
            QCOMPARE(button->Visible(), visible.at(i));
            QCOMPARE(button->size(), QSize(32, 38));
        }
        QVERIFY(!toolbar.btnPreview->ShowHint());
        QVERIFY(toolbar.btnPrint->ShowHint());
    }

    void rowHasNoGaps()
    {
        TtobReport toolbar(nullptr);
        QCOMPARE(toolbar.btnPrinterSetup->pos(), QPoint(0, 0));
        QCOMPARE(toolbar.btnPrint->pos(), QPoint(32, 0));
        // The chart button between preview, at 64, and this one is hidden and takes no room, so
        // this one stands at 96 and not at 128.
        QCOMPARE(toolbar.btnConvPic->pos(), QPoint(96, 0));
        // With setup hidden and design shown, the row is print, preview, picture, Word, Excel,
        // design, margin, close, which puts design at place 5.
        toolbar.btnPrinterSetup->hide();
        toolbar.btnDesign->show();
        toolbar.Refresh();
        toolbar.ArrangeButtons();
        QCOMPARE(toolbar.btnPrint->pos(), QPoint(0, 0));
        QCOMPARE(toolbar.btnPreview->pos(), QPoint(32, 0));
        QCOMPARE(toolbar.btnDesign->pos(), QPoint(5 * 32, 0));
        QCOMPARE(toolbar.btnMargin->pos(), QPoint(6 * 32, 0));
        QCOMPARE(toolbar.btnClose->pos(), QPoint(7 * 32, 0));
    }

    void rights_data()
    {
        QTest::addColumn<QString>("appPower");
        QTest::addColumn<bool>("output");

        // The sixth character alone decides the outcome. Lower-case letters grant nothing because
        // RightsOf compares with a capital T, and the empty text leaves bit 9 set, which does not
        // enable output.
        QTest::newRow("all T") << u"TTTTTTTTTT"_s << true;
        QTest::newRow("sixth F") << u"TTTTTFTTTT"_s << false;
        QTest::newRow("only sixth T") << u"FFFFFTFFFF"_s << true;
        QTest::newRow("lower-case t") << u"tttttttttt"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void rights()
    {
        QFETCH(QString, appPower);
        QFETCH(bool, output);

        TtobReport toolbar(nullptr);
        TActionLog log;
        toolbar.SetOnAction(TMethod::Bind(&log, &TActionLog::Action));
        toolbar.btnDesign->show();
        toolbar.SetRights(RightsOf(appPower));
        QCOMPARE(toolbar.Rights(), RightsOf(appPower));
        for (int i = 0; i < TtobReport::ButtonCount; ++i) {
            const bool enabled = toolbar.Button(TtobReport::TButton(i))->isEnabled();
            // Close stays enabled whatever the rights are, so the user can always leave. Hidden
            // buttons are checked here as well.
            QCOMPARE(enabled, i == TtobReport::bClose || output);
        }
        // A disabled button's shortcut does nothing and leaves the key to the owner.
        quint16 key = 119; // F8
        toolbar.KeyDown(key, {});
        // KeyDown takes the key by reference: 0 means it was used, and an unchanged value means it
        // is still free for the owner.
        QCOMPARE(key, quint16(output ? 0 : 119));
        key = 27;
        toolbar.KeyDown(key, {});
        QCOMPARE(key, quint16(0));
        // Escape is logged in both cases. F8 precedes it when output is allowed.
        QCOMPARE(log.Codes(), output ? QList<int>({17, 12}) : QList<int>({12}));
    }

    void shortcuts_data()
    {
        // Keys are virtual-key codes: 27 is Escape, 112 is F1, and letters have the code of their
        // capital, such as 87 for W. The expected codes are the action codes checked in
        // buttonsAsDesigned.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("code"); // 0: nothing, key kept

        const int none = 0;
        const int ctrlAlt = int(ssCtrl | ssAlt);
        QTest::newRow("Escape closes") << 27 << none << 12;
        QTest::newRow("Shift+Escape closes") << 27 << int(ssShift) << 12;
        QTest::newRow("F6 pictures") << 117 << none << 18;
        QTest::newRow("F7 prints") << 118 << none << 4;
        QTest::newRow("F8 previews") << 119 << none << 17;
        // Ctrl alone does not change F8, but Ctrl+Alt turns it into the Word shortcut, so the
        // combined case has to be told apart from the plain key.
        QTest::newRow("Ctrl+F8 previews") << 119 << int(ssCtrl) << 17;
        QTest::newRow("Ctrl+Alt+F8 Word") << 119 << ctrlAlt << 20;
        QTest::newRow("Ctrl+Alt+W Word") << 87 << ctrlAlt << 20;
        QTest::newRow("W alone nothing") << 87 << none << 0;
        // Letter shortcuts want exactly Ctrl+Alt. One more bit in the shift state, be it Shift or
        // a mouse button, makes the key do nothing.
        QTest::newRow("Ctrl+Shift+Alt+W nothing") << 87 << int(ssCtrl | ssAlt | ssShift) << 0;
        QTest::newRow("Ctrl+Alt+W with mouse button nothing") << 87 << int(ssCtrl | ssAlt | ssLeft) << 0;
        QTest::newRow("Ctrl+Alt+P setup") << 80 << ctrlAlt << 16;
        QTest::newRow("Ctrl+Alt+F1 setup") << 112 << ctrlAlt << 16;
        QTest::newRow("Ctrl+Alt+X Excel") << 88 << ctrlAlt << 21;
        QTest::newRow("Ctrl+Alt+F9 Excel") << 120 << ctrlAlt << 21;
        QTest::newRow("F9 alone nothing") << 120 << none << 0;
        QTest::newRow("Ctrl+Alt+M margins") << 77 << ctrlAlt << 61;
        QTest::newRow("Ctrl+Alt+pad minus margins") << 109 << ctrlAlt << 61;
        // These buttons are hidden in a new tool bar. The test grants all ten rights, so it is
        // visibility that stops the shortcut here.
        QTest::newRow("Ctrl+Alt+F hidden fax") << 70 << ctrlAlt << 0;
        QTest::newRow("Ctrl+Alt+S hidden mail") << 83 << ctrlAlt << 0;
        QTest::newRow("Ctrl+Alt+D hidden design") << 68 << ctrlAlt << 0;
        QTest::newRow("Ctrl+Alt+H hidden HTML") << 72 << ctrlAlt << 0;
        QTest::newRow("Ctrl+Alt+T hidden text") << 84 << ctrlAlt << 0;
        QTest::newRow("Ctrl+Alt+G hidden chart") << 71 << ctrlAlt << 0;
        QTest::newRow("Enter nothing") << 13 << none << 0;
    }
    void shortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, shift);
        QFETCH(int, code);

        TtobReport toolbar(nullptr);
        TActionLog log;
        toolbar.SetOnAction(TMethod::Bind(&log, &TActionLog::Action));
        toolbar.SetRights(RightsOf(u"TTTTTTTTTT"_s));
        quint16 k = quint16(key);
        toolbar.KeyDown(k, TShiftState(shift));
        QCOMPARE(k, quint16(code ? 0 : key));
        QCOMPARE(log.Codes(), code ? QList<int>{code} : QList<int>{});
    }

    void shortcutsOfShownButtons()
    {
        TtobReport toolbar(nullptr);
        TActionLog log;
        toolbar.SetOnAction(TMethod::Bind(&log, &TActionLog::Action));
        toolbar.SetRights(0x40);
        // Shown after the rights are set, to check that a button which was hidden at that moment
        // works once it appears.
        for (TSpeedButton *button : {toolbar.btnSendFax, toolbar.btnSendMail, toolbar.btnDesign, toolbar.btnConvHTML,
                                     toolbar.btnConvText, toolbar.btnOLAP})
            button->show();
        // The codes come in pairs of capital and small letter, 70 and 102 being F and f. Each
        // action is therefore expected twice in a row.
        for (quint16 key : {70, 102, 83, 115, 68, 100, 72, 104, 84, 116, 71, 103}) {
            quint16 k = key;
            toolbar.KeyDown(k, TShiftState(ssCtrl | ssAlt));
            QCOMPARE(k, quint16(0));
        }
        QCOMPARE(log.Codes(), (QList<int>{24, 24, 25, 25, 19, 19, 22, 22, 23, 23, 26, 26}));
    }

    void keysFromQtEvents()
    {
        TtobReport toolbar(nullptr);
        TActionLog log;
        toolbar.SetOnAction(TMethod::Bind(&log, &TActionLog::Action));
        toolbar.SetRights(0x40);
        toolbar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
        // Goes through real Qt key events, so the translation from Qt keys and modifiers into
        // codes and shift state is covered too, which direct KeyDown calls skip.
        QTest::keyClick(&toolbar, Qt::Key_F8);
        QTest::keyClick(&toolbar, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(&toolbar, Qt::Key_W);
        // The keypad modifier makes this the pad minus, which the shortcut table lists as 109. The
        // W without modifiers before it adds no code, hence three codes for four keys.
        QTest::keyClick(&toolbar, Qt::Key_Minus, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
        QCOMPARE(log.Codes(), (QList<int>{17, 20, 61}));
    }

    void buttonsGiveTheirCodeWithTheToolbarDisabledMeanwhile()
    {
        TtobReport toolbar(nullptr);
        TActionLog log;
        toolbar.SetRights(0x40);
        // Without OnAction a click does nothing.
        QTest::mouseClick(toolbar.btnPrint, Qt::LeftButton);
        toolbar.SetOnAction(TMethod::Bind(&log, &TActionLog::Action));
        toolbar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
        QTest::mouseClick(toolbar.btnPrint, Qt::LeftButton);
        QTest::mouseClick(toolbar.btnMargin, Qt::LeftButton);
        // Two codes for three clicks: the click made before OnAction was set left nothing behind.
        QCOMPARE(log.Codes(), (QList<int>{4, 61}));
        QCOMPARE(log.entries.at(0).sender, &toolbar);
        // Disabled while the action runs, so a second click cannot start another action in the
        // middle of it, and enabled again by the next line.
        QVERIFY(!log.entries.at(0).senderEnabled);
        QVERIFY(toolbar.isEnabled());

        // An action that raises still enables the tool bar again.
        log.raise = true;
        // Called directly and not by a click, because Qt does not support exceptions thrown out of
        // event handlers.
        QVERIFY_THROWS_EXCEPTION(Exception, toolbar.DoAction(&toolbar, 17));
        QVERIFY(toolbar.isEnabled());
        // A sender that is no tool bar is not touched.
        log.raise = false;
        // The log is a QObject but no widget, so there is nothing to disable or enable. The call
        // must still pass it on as the sender.
        toolbar.DoAction(&log, 4);
        QCOMPARE(log.entries.constLast().sender, &log);
    }

    void actionMayFreeTheToolbar()
    {
        auto *toolbar = new TtobReport(nullptr);
        // Becomes null when the tool bar is deleted, so the test can check that without touching
        // the freed object.
        QPointer<TtobReport> guard(toolbar);
        struct TCloser : QObject
        {
            TtobReport *toolbar = nullptr;
            // Deletes the tool bar while its own KeyDown is still on the stack. After the action
            // returns, neither KeyDown nor DoAction may use a member of the tool bar.
            void Action(QObject *, int) { delete toolbar; }
        } closer;
        closer.toolbar = toolbar;
        toolbar->SetOnAction(TMethod::Bind(&closer, &TCloser::Action));
        toolbar->SetRights(0x40);
        quint16 key = 27;
        toolbar->KeyDown(key, {});
        QVERIFY(guard.isNull());
        // The key is the caller's variable, so it can still be marked as used after the tool bar
        // is gone.
        QCOMPARE(key, quint16(0));
    }

    void stateAndKeyHandler()
    {
        TtobReport toolbar(nullptr);
        // A new tool bar has no key handler; setting the state installs one.
        QVERIFY(toolbar.OnKeyDown().IsEmpty());
        toolbar.SetState(5);
        QCOMPARE(toolbar.ToolbarState(), quint8(5));
        QVERIFY(!toolbar.OnKeyDown().IsEmpty());
        // ReapplyState is a request and not a state of its own, so the 5 set before is kept.
        toolbar.SetState(TfraToolbar::ReapplyState);
        QCOMPARE(toolbar.ToolbarState(), quint8(5));
        toolbar.SetLayoutValue(42);
        QCOMPARE(toolbar.LayoutValue(), 42);
        QCOMPARE(toolbar.ToolbarState(), quint8(5));

        // A key handler the owner set first stays.
        TtobReport other(nullptr);
        TActionLog log;
        // The handler sets 1, which differs both from 0, a key used by the tool bar, and from 27,
        // a key nobody handled. The last check therefore proves that this handler ran and the tool
        // bar's own did not.
        const TMethod own =
            TMethod::FromCallable<TKeyEvent>(&log, &log, [](QObject *, quint16 &key, TShiftState) { key = 1; });
        other.SetOnKeyDown(own);
        other.SetRights(0x40);
        QCOMPARE(other.OnKeyDown(), own);
        quint16 key = 27;
        other.KeyDown(key, {});
        QCOMPARE(key, quint16(1));
    }

    void picture()
    {
        TtobReport toolbar(nullptr);
        toolbar.SetRights(0x40);
        toolbar.btnDesign->show();
        toolbar.ArrangeButtons();
        toolbar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
        // The picture is written for people to look at and is not compared with anything. Without
        // MOX_BUILD_DIR it goes below the current folder.
        const QString folder = QDir(qEnvironmentVariable("MOX_BUILD_DIR", u"."_s)).filePath(u"artifacts"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(toolbar.grab().save(QDir(folder).filePath(u"report_toolbar.png"_s)));
    }

    void arrangeLists()
    {
        TfraToolbar toolbar(nullptr);
        // Declared after their parent, so they are destroyed first and take themselves out of its
        // child list. In the opposite order the parent would delete objects that live on the
        // stack.
        QWidget a(&toolbar), b(&toolbar), c(&toolbar);
        a.resize(10, 5);
        b.resize(20, 5);
        c.resize(30, 5);
        b.hide();
        toolbar.LeftItems() = {{u"a"_s, &a}, {u"b"_s, &b}};
        toolbar.RightItems() = {{u"c"_s, &c}};
        toolbar.Refresh();
        QCOMPARE(a.x(), 0);
        // The right list follows directly after the visible left items: a is 10 wide and b is
        // hidden, so c starts at 10. With b shown it would be 30.
        QCOMPARE(c.x(), 10);
    }
};

QTEST_MAIN(tst_RPToolbarT)
#include "tst_RPToolbarT.moc"
