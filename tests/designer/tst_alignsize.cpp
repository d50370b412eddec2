/*
 * Checks aligning and sizing on plain child widgets, with tables that give the geometry before, a
 * code for each direction and the geometry expected after. The dialog tests press the buttons of
 * the real forms and check the codes handed back, which are the same ones that AlignControls and
 * SizeControls take. Asking for a choice blocks until the dialog closes, so the OnModal callback
 * that operates it must be set up before the call. The widgets are never shown, as their geometry
 * can be set and read without that.
 */
#include "designer/AlignF.h"
#include "designer/RadioGroup.h"
#include "designer/SizeF.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

using TRects = QList<QRect>;

// The alignment and size operations of the designer's context menu and
// their two dialogs.
class tst_AlignSize : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void alignControls_data();
    void alignControls();
    void alignOnDifferentParents();
    void sizeControls_data();
    void sizeControls();
    void alignmentDialogStartsUnchanged();
    void sizeDialog();
    void sizeDialogRefusesBadNumber();
};

// The codes as the rows use them: 0 leaves a direction alone, 1 is left, 2 top, 3 centre, 4 right,
// 5 bottom, 6 equal spacing and 7 centring in the container. For 1 to 5 the first control of the
// list stays put and the others follow it.
void tst_AlignSize::alignControls_data()
{
    QTest::addColumn<TRects>("before");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<TRects>("after");

    const TRects three = {{10, 5, 20, 10}, {40, 30, 20, 10}, {100, 12, 20, 10}};
    QTest::newRow("left sides") << three << 1 << 0 << TRects{{10, 5, 20, 10}, {10, 30, 20, 10}, {10, 12, 20, 10}};
    QTest::newRow("tops") << three << 0 << 2 << TRects{{10, 5, 20, 10}, {40, 5, 20, 10}, {100, 5, 20, 10}};
    // The controls span 10 to 120 and take up 60 of those 110 pixels, which leaves 50 for two
    // gaps. The middle one goes to 10 + 20 + 25 = 55, and the outer ones stay.
    QTest::newRow("space equally: gap 25")
        << three << 6 << 0 << TRects{{10, 5, 20, 10}, {55, 30, 20, 10}, {100, 12, 20, 10}};
    // Spacing goes by position, not by list order: the last entry lies between the other two and
    // is the one that moves, while the result keeps the order of the list.
    QTest::newRow("space equally, unsorted list") << TRects{{100, 0, 20, 10}, {10, 0, 20, 10}, {40, 0, 20, 10}} << 6
                                                  << 0 << TRects{{100, 0, 20, 10}, {10, 0, 20, 10}, {55, 0, 20, 10}};
    // The first right edge is 100 + 50 = 150, so a control 30 wide starts at 120.
    QTest::newRow("right sides") << TRects{{100, 0, 50, 10}, {0, 20, 30, 10}} << 4 << 0
                                 << TRects{{100, 0, 50, 10}, {120, 20, 30, 10}};
    // Halves are cut off: (50 - 31) / 2 = 9.5 gives x = 109, and (20 - 9) / 2 = 5.5 gives y = 5.
    QTest::newRow("centres") << TRects{{100, 0, 50, 20}, {0, 40, 31, 9}} << 3 << 3
                             << TRects{{100, 0, 50, 20}, {109, 5, 31, 9}};
    QTest::newRow("bottoms") << TRects{{0, 10, 5, 30}, {0, 0, 5, 12}} << 0 << 5
                             << TRects{{0, 10, 5, 30}, {0, 28, 5, 12}};
    // Container 200 × 100: the average centre (65 div 2, 30 div 2) moves to (100, 50).
    QTest::newRow("centre in the container")
        << TRects{{0, 0, 20, 10}, {40, 20, 30, 10}} << 7 << 7 << TRects{{68, 35, 20, 10}, {108, 55, 30, 10}};
    // One control has no neighbour to keep a gap to, so it must stay where it is.
    QTest::newRow("single control spaced") << TRects{{10, 10, 5, 5}} << 6 << 6 << TRects{{10, 10, 5, 5}};
    QTest::newRow("no change") << three << 0 << 0 << three;
}

void tst_AlignSize::alignControls()
{
    QFETCH(TRects, before);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(TRects, after);
    QWidget container;
    // The centring row depends on this size: its controls all shift by 100 - 32 = 68 and 50 - 15 =
    // 35, which keeps their distance from each other.
    container.resize(200, 100);
    QList<QWidget *> controls;
    for (const QRect &rect : before) {
        auto *control = new QWidget(&container);
        control->setGeometry(rect);
        controls.append(control);
    }
    AlignF::AlignControls(controls, horizontal, vertical);
    TRects result;
    for (const QWidget *control : controls)
        result.append(control->geometry());
    QCOMPARE(result, after);
}

void tst_AlignSize::alignOnDifferentParents()
{
    // The two controls sit in different bands of one form, and their positions count from their
    // own band.
    QWidget form;
    auto *bandA = new QWidget(&form);
    auto *bandB = new QWidget(&form);
    auto *a = new QWidget(bandA);
    auto *b = new QWidget(bandB);
    a->setGeometry(10, 0, 20, 10);
    b->setGeometry(50, 3, 20, 10);
    // Spacing or centring across bands does nothing at all, not even the other direction.
    AlignF::AlignControls({a, b}, 7, 2);
    AlignF::AlignControls({a, b}, 1, 6);
    // Had the other direction been carried out, b would now have y = 0 from the first call or x =
    // 10 from the second.
    QCOMPARE(b->geometry(), QRect(50, 3, 20, 10));
    // Plain alignment works across bands.
    AlignF::AlignControls({a, b}, 1, 0);
    QCOMPARE(b->x(), 10);
    // An empty list has no first control to align to; the call must simply return.
    AlignF::AlignControls({}, 1, 2);
}

// A positive number is a size in pixels, 0 takes the size of the first control, -1 leaves the
// direction alone, -2 takes the smallest and -3 the largest. Width and height are worked out
// independently.
void tst_AlignSize::sizeControls_data()
{
    QTest::addColumn<QList<QSize>>("before");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<QSize>>("after");
    using S = QList<QSize>;
    const S three = {{30, 10}, {50, 14}, {40, 12}};
    QTest::newRow("smallest of three") << three << -2 << -1 << S{{30, 10}, {30, 14}, {30, 12}};
    QTest::newRow("largest height") << three << -1 << -3 << S{{30, 14}, {50, 14}, {40, 14}};
    QTest::newRow("typed sizes") << three << 25 << 8 << S{{25, 8}, {25, 8}, {25, 8}};
    QTest::newRow("typed 0: the first one's") << three << 0 << -1 << S{{30, 10}, {30, 14}, {30, 12}};
    // With one control the smallest and largest size are both its own, so only a typed size can
    // change it.
    QTest::newRow("one control shrunk: unchanged") << S{{30, 10}} << -2 << -3 << S{{30, 10}};
    QTest::newRow("one control typed") << S{{30, 10}} << 44 << 0 << S{{44, 10}};
}

void tst_AlignSize::sizeControls()
{
    QFETCH(QList<QSize>, before);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<QSize>, after);
    QWidget container;
    QList<QWidget *> controls;
    for (const QSize &size : before) {
        auto *control = new QWidget(&container);
        control->resize(size);
        controls.append(control);
    }
    SizeF::SizeControls(controls, width, height);
    QList<QSize> result;
    for (const QWidget *control : controls)
        result.append(control->size());
    QCOMPARE(result, after);
}

void tst_AlignSize::alignmentDialogStartsUnchanged()
{
    // Neither value is a code the dialog can return, so the checks prove that both were written.
    int horizontal = -1;
    int vertical = -1;
    TestSupport::OnModal([](QWidget *modal) {
        auto *form = qobject_cast<TAlignmentForm *>(modal);
        QVERIFY(form);
        QCOMPARE(form->Caption(), u"對齊方式"_s);
        // Button positions are not the codes: position 3 here stands for code 4, and position 4 in
        // the vertical group for code 6.
        form->HorizontalAlignment->Button(3)->click(); // 右邊
        form->VerticalAlignment->Button(4)->click();   // 間隔相同
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    QVERIFY(AlignF::AskAlignment(horizontal, vertical));
    QCOMPARE(horizontal, 4);
    QCOMPARE(vertical, 6);

    // A second opening shows "不改變" in both groups; Cancel gives no change.
    TestSupport::OnModal([](QWidget *modal) {
        auto *form = qobject_cast<TAlignmentForm *>(modal);
        QCOMPARE(form->HorizontalAlignment->ItemIndex(), 0);
        QCOMPARE(form->VerticalAlignment->ItemIndex(), 0);
        QTest::keyClick(form, Qt::Key_Escape);
    });
    QVERIFY(!AlignF::AskAlignment(horizontal, vertical));
    // Cancelling also writes the variables: the 4 from the first opening is replaced by 0, the
    // code for no change.
    QCOMPARE(horizontal, 0);
}

void tst_AlignSize::sizeDialog()
{
    int width = 0;
    int height = 0;
    TestSupport::OnModal([](QWidget *modal) {
        auto *form = qobject_cast<TSizeForm *>(modal);
        QVERIFY(form);
        QCOMPARE(form->HorizontalSize->ItemIndex(), 0);
        form->HorizontalSize->Button(1)->click(); // 縮至最小
        // Typing into the height selects "高度:" without a click on it.
        QTest::keyClicks(form->SizeHeight, u"24"_s);
        QCOMPARE(form->VerticalSize->ItemIndex(), 3);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    QVERIFY(SizeF::AskSize(width, height));
    // Button 1 comes back as -2, the code SizeControls reads as the smallest size.
    QCOMPARE(width, -2);
    QCOMPARE(height, 24); // typed after the "0" the edit starts with
}

void tst_AlignSize::sizeDialogRefusesBadNumber()
{
    // The service belongs to Dialogs from the next line on; the raw pointer is kept only to read
    // the messages. The scripted service records the message, so no real message box waits for a
    // click.
    auto *script = new TScriptedDialogService;
    auto previous = Dialogs::SetService(std::unique_ptr<TDialogService>(script));
    int width = 0;
    int height = 0;
    TestSupport::OnModal([](QWidget *modal) {
        auto *form = qobject_cast<TSizeForm *>(modal);
        form->SizeWidth->setText(u"abc"_s);
        form->HorizontalSize->SetItemIndex(3);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    QVERIFY(!SizeF::AskSize(width, height));
    // Refused input gives -1, no change, in both directions. The 0 they started with would have
    // meant the size of the first control.
    QCOMPARE(width, -1);
    QCOMPARE(height, -1);
    QCOMPARE(script->Messages(), QStringList{u"'abc' is not a valid integer value"_s});
    // The messages are read before this line because script must not be used once its service has
    // been replaced.
    Dialogs::SetService(std::move(previous));
}

QTEST_MAIN(tst_AlignSize)
#include "tst_alignsize.moc"
