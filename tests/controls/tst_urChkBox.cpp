/*
 * Drives a checkbox by mouse, keyboard, property name and direct calls, and checks its state,
 * events, pictures and layout. Tests that need focus or input put the box into a shown, active
 * window, with TClickLog as the OnClick handler noting the state at the moment of the event. The
 * picture and layout tests use a box without a parent and read pixels or rectangles from it.
 */
#include "controls/urChkBox.h"
#include "platform/core/TypInfo.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class TClickLog : public QObject
{
    Q_OBJECT
public:
    QList<int> states;
    TurCheckBox *box = nullptr;
    // Reads the state while the event runs, which is what reveals whether the toggle came first.
    // The box member must be set before an event can arrive.
    void Click(QObject *) { states.append(box->State()); }
};

// Builds a 28 x 14 picture of two square cells, columns 0 to 13 in the first colour and 14 to 27
// in the second.
QImage TwoCells(QColor first, QColor second)
{
    QImage image(28, 14, QImage::Format_RGB32);
    image.fill(first);
    for (int y = 0; y < 14; ++y)
        for (int x = 14; x < 28; ++x)
            image.setPixelColor(x, y, second);
    // The bottom-left pixel sets the transparent colour. Left in the first colour, it would make
    // the whole first cell transparent.
    image.setPixelColor(0, 13, Qt::white); // the transparent colour
    return image;
}

} // namespace

class tst_urChkBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each list holds the states after three activations of a new, unchecked box. With graying
    // allowed the first one leads to cbGrayed, and only the next to cbChecked.
    void clicksCycleTheStates_data()
    {
        QTest::addColumn<bool>("allowGrayed");
        QTest::addColumn<QList<int>>("states");
        QTest::newRow("two states") << false
                                    << QList<int>{TurCheckBox::cbChecked, TurCheckBox::cbUnchecked,
                                                  TurCheckBox::cbChecked};
        QTest::newRow("three states") << true
                                      << QList<int>{TurCheckBox::cbGrayed, TurCheckBox::cbChecked,
                                                    TurCheckBox::cbUnchecked};
    }
    void clicksCycleTheStates()
    {
        QFETCH(bool, allowGrayed);
        QFETCH(QList<int>, states);

        QWidget window;
        auto *box = new TurCheckBox(nullptr, &window);
        box->SetCaption(u"列印單筆合計"_s);
        box->SetAllowGrayed(allowGrayed);
        TClickLog log;
        log.box = box;
        box->SetOnClick(TMethod::Bind(&log, &TClickLog::Click));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Keyboard focus belongs to the active window, so without this the wait for hasFocus could
        // time out.
        QApplication::setActiveWindow(&window);
        QTest::mouseClick(box, Qt::LeftButton);
        QTRY_VERIFY(box->hasFocus()); // a click takes the focus
        // Space has to advance the cycle just as a click does; it supplies the second entry of the
        // list.
        QTest::keyClick(box, Qt::Key_Space);
        QTest::mouseClick(box, Qt::LeftButton);
        // OnClick comes after the toggle.
        QCOMPARE(log.states, states);
    }

    void checkedAndStateByName()
    {
        TurCheckBox box(nullptr);
        QCOMPARE(box.size(), QSize(97, 17));
        QVERIFY(box.focusPolicy() & Qt::TabFocus);
        QVERIFY(TypInfo::SetPropValue(&box, u"State", u"cbGrayed"_s));
        // Grayed does not count as checked, so Checked() is true for cbChecked alone.
        QVERIFY(!box.Checked());
        // The lower-case name still finds the property, and setting it to true moves the box from
        // grayed to checked.
        QVERIFY(TypInfo::SetPropValue(&box, u"checked", true));
        QCOMPARE(box.State(), TurCheckBox::cbChecked);
        box.SetChecked(false);
        QCOMPARE(box.State(), TurCheckBox::cbUnchecked);
    }

    void acceleratorTogglesWithoutOnClick()
    {
        QWidget window;
        auto *box = new TurCheckBox(nullptr, &window);
        box->SetCaption(u"使用自訂格式列印(&D)"_s);
        TClickLog log;
        log.box = box;
        box->SetOnClick(TMethod::Bind(&log, &TClickLog::Click));
        auto *other = new TurCheckBox(nullptr, &window);
        other->move(0, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        // Focus starts on the other box, so finding it on the first one later shows that Alt+D
        // moved it.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QTest::keyClick(other, Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(box->hasFocus());
        QVERIFY(box->Checked());
        QVERIFY(log.states.isEmpty());
        box->setEnabled(false);
        QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);
        // The box was checked before it was disabled, so a toggle would show here as unchecked.
        QVERIFY(box->Checked());
    }

    void disabledBoxShowsTheSecondCell()
    {
        TurCheckBox box(nullptr);
        box.resize(97, 17);
        box.SetCheckedGlyph(TwoCells(Qt::red, Qt::blue));
        // The number of cells follows from the picture's shape: 28 / 14 = 2 here, and 14 / 14 = 1
        // for the single picture below.
        QCOMPARE(box.CheckedNumGlyphs(), 2);
        box.SetChecked(true);
        // Grabs the box anew on each call, so it sees the current state. The point (5, 5) lies
        // inside a 14 x 14 cell, away from the white corner pixel.
        auto cellColor = [&box] {
            const QImage shot = box.grab().toImage();
            return shot.pixelColor(box.GlyphRect().topLeft() + QPoint(5, 5));
        };
        QCOMPARE(cellColor(), QColor(Qt::red));
        box.setEnabled(false);
        QCOMPARE(cellColor(), QColor(Qt::blue));
        // A one-cell picture shows its only cell either way.
        QImage single(14, 14, QImage::Format_RGB32);
        single.fill(Qt::green);
        single.setPixelColor(0, 13, Qt::white);
        box.SetCheckedGlyph(single);
        QCOMPARE(box.CheckedNumGlyphs(), 1);
        QCOMPARE(cellColor(), QColor(Qt::green));
        // No picture: the built-in one again.
        box.SetCheckedGlyph(QImage());
        QCOMPARE(box.CheckedGlyph().size(), QSize(19, 14));
    }

    void layoutFollowsAlignment()
    {
        TurCheckBox box(nullptr);
        box.resize(120, 20);
        box.SetCaption(u"A&B"_s);
        // Taken from the box's own font, so the expected numbers hold whatever font the machine
        // supplies.
        const QFontMetrics metrics(box.font());
        QCOMPARE(box.GlyphRect().topLeft(), QPoint(0, (20 - 14) / 2));
        QRect caption = box.CaptionRect();
        QCOMPARE(caption.left(), 19 + 4);
        // The & marks the accelerator and takes no room, so its width is subtracted.
        // QRect::right() is inclusive, so the rectangle is one pixel wider than the text: a text
        // of 16 gives 23 to 39, which is 17 columns.
        QCOMPARE(caption.right(), 19 + 4 + metrics.horizontalAdvance(u"A&B"_s) - metrics.horizontalAdvance(u'&'));
        // The caption sits 2 pixels above the centred position: with a font height of 16 in a box
        // of 20 it starts at 2 - 2 = 0.
        QCOMPARE(caption.top(), (20 - metrics.height()) / 2 - 2);
        box.SetAlignment(TurCheckBox::taLeftJustify);
        // With taLeftJustify the picture moves to the right edge, at 120 - 19 = 101, and the
        // caption starts 1 pixel from the left.
        QCOMPARE(box.GlyphRect().left(), 120 - 19);
        QCOMPARE(box.CaptionRect().left(), 1);
    }
};

QTEST_MAIN(tst_urChkBox)
#include "tst_urChkBox.moc"
