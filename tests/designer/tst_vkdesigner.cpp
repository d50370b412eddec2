/*
 * Tests the form designer by sending mouse and key events to a small live window. TLayout builds a
 * form with a report, two bands and three labels and switches the designer on; TRecorder notes the
 * broadcasts it hears; Click and Drag produce the gestures. Each test makes its own TLayout and
 * then compares selection, geometry, handles and the number of broadcasts. The expected numbers
 * come from the fixed coordinates set in TLayout and from the grid of 8 pixels, so changing either
 * means recalculating them.
 */
#include "designer/AlignF.h"
#include "designer/RadioGroup.h"
#include "designer/VKDesigner.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Forms.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::ArtefactDir;

// Hears the designer's broadcasts.
class TRecorder : public IDesignListener
{
public:
    // Listens from construction on. Made after TLayout, it does not hear what was sent while the
    // window was set up, so the counts start at zero.
    TRecorder() { VKDesigner::RegisterDesignListener(this); }
    void DesignMessage(TDesignMessage &Message) override
    {
        messages.append(Message.Msg);
        // A message may come without a selection; an empty list is stored then, so both lists keep
        // the same length and an index means the same message in each.
        selections.append(Message.Selection ? *Message.Selection : QList<QWidget *>());
    }
    int Count(int msg) const { return int(messages.count(msg)); }
    void Clear()
    {
        messages.clear();
        selections.clear();
    }
    QList<int> messages;
    QList<QList<QWidget *>> selections;
};

// A control that counts the clicks it sees.
class TClickCounter : public QWidget, public TComponent
{
public:
    TClickCounter(TComponent *owner, QWidget *parent) : QWidget(parent), TComponent(this, owner) {}
    int clicks = 0;

protected:
    // Swallows the press without passing it on, so the count shows just what reached the control
    // itself.
    void mousePressEvent(QMouseEvent *) override { ++clicks; }
};

// A designed window: a report with two bands and labels, as a layout has them.
struct TLayout
{
    // Owner of the report, bands, labels and designer created below; the raw pointers only refer
    // to them and are valid as long as the form is.
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TQuickRep *report = nullptr;
    TQRBand *header = nullptr;
    TQRBand *detail = nullptr;
    TQRLabel *lblA = nullptr;
    TQRLabel *lblB = nullptr;
    TQRLabel *lblC = nullptr;
    TVKDesigner *designer = nullptr;
    // Goes up at each switching on or off, the one in the constructor included, so a finished
    // TLayout starts at 1.
    int activeChanges = 0;

    TLayout()
    {
        form->SetName(u"fmtTest"_s);
        form->resize(640, 400);
        report = new TQuickRep(form.get(), form.get());
        report->SetName(u"QuickRep1"_s);
        // With bands at (10, 20) and (10, 120) in the report, lblA begins at x = 12 + 10 + 19 = 41
        // and y = 12 + 20 + 10 = 42 in the window. The bands are 80 high and do not overlap.
        report->setGeometry(12, 12, 600, 360);
        header = Band(u"bndHeader"_s, 20);
        detail = Band(u"bndDetail"_s, 120);
        lblA = Label(header, u"lblA"_s, 19, 10);
        lblB = Label(header, u"lblB"_s, 140, 30);
        lblC = Label(detail, u"lblC"_s, 60, 20);
        designer = new TVKDesigner(form.get());
        // Set before SetActive, or the first activation would not be counted. The handler captures
        // this object's address, so a TLayout has to stay where it was built.
        designer->SetOnActiveChanged(
            TMethod::FromCallable<TNotifyEvent>(form.get(), "changed", [this](QObject *) { ++activeChanges; }));
        // The designer is told its root first and is switched on after that.
        designer->SetDesignRoot(form.get());
        designer->SetActive(true);
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the designed window was not exposed");
    }
    TQRBand *Band(const QString &name, int top)
    {
        auto *band = new TQRBand(form.get(), report);
        band->SetName(name);
        band->setGeometry(10, top, 560, 80);
        band->show();
        return band;
    }
    TQRLabel *Label(QWidget *band, const QString &name, int left, int top)
    {
        auto *label = new TQRLabel(form.get(), band);
        label->SetName(name);
        // Switched off before the caption is set, so the text cannot change the size; many
        // expectations rely on exactly 60 x 17.
        label->SetAutoSize(false);
        label->SetCaption(name);
        label->setGeometry(left, top, 60, 17);
        label->show();
        return label;
    }
    TVKFormDesigner *Hook() const { return designer->Designer(); }
    QList<QWidget *> Selection() const { return Hook()->Selection(); }
};

// The default point lies inside a label of 60 x 17 and also on the free area of the form, left of
// and above the report at (12, 12).
void Click(QWidget *w, Qt::KeyboardModifiers mods = {}, QPoint at = QPoint(5, 5))
{
    QTest::mousePress(w, Qt::LeftButton, mods, at);
    QTest::mouseRelease(w, Qt::LeftButton, mods, at);
}

// A press on `w`, moves to `to` (in w's coordinates) and the release there.
void Drag(QWidget *w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
{
    // The pointer goes over the midpoint, so the designer sees more than one move before the
    // release. QTest's move takes no modifiers, so these count at press and release only. The end
    // point may lie outside the widget.
    QTest::mousePress(w, Qt::LeftButton, mods, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, mods, to);
}

} // namespace

// The runtime designer on a live layout: selection, drags, rubber bands,
// keyboard moves, the context menu, the broadcasts and switching off.
class tst_VKDesigner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snapToGrid_data();
    void snapToGrid();
    void clickSelectsAndDragMovesByGridSteps();
    void shiftClicks();
    void rubberBands();
    void doubleClickChangesNothing();
    void keyboard();
    void resizeByHandleSnapsMovedEdge();
    void escapeCancelsHandleSizing();
    void rightClicks();
    void contextMenu();
    void alignThroughMenu();
    void clicksDoNotReachControls();
    void closeEndsDesigning();
    void picture();
};

// Rounds to the nearest multiple of 8, and a tie goes to the even multiple: 4 / 8 = 0.5 gives 0,
// 12 / 8 = 1.5 gives 2 and so 16, 20 / 8 = 2.5 gives 2 and again 16. Negative values follow the
// same rule: -13 / 8 = -1.625 gives -16.
void tst_VKDesigner::snapToGrid_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("snapped");
    QTest::newRow("3") << 3 << 0;
    QTest::newRow("half 4 to even 0") << 4 << 0;
    QTest::newRow("5") << 5 << 8;
    QTest::newRow("half 12 to even 16") << 12 << 16;
    QTest::newRow("half 20 to even 16") << 20 << 16;
    QTest::newRow("21") << 21 << 24;
    QTest::newRow("-4") << -4 << 0;
    QTest::newRow("-13") << -13 << -16;
}

void tst_VKDesigner::snapToGrid()
{
    QFETCH(int, value);
    QFETCH(int, snapped);
    QCOMPARE(VKDesigner::SnapToGrid(value), snapped);
}

void tst_VKDesigner::clickSelectsAndDragMovesByGridSteps()
{
    TLayout layout;
    TRecorder recorder;
    QTest::mousePress(layout.lblA, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(layout.Selection(), QList<QWidget *>{layout.lblA});
    // The handles appear when the button is released.
    QVERIFY(!layout.Hook()->Handles()->Visible());
    QTest::mouseRelease(layout.lblA, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(layout.Hook()->Handles()->Visible());
    QCOMPARE(layout.Hook()->Handles()->Control(), layout.lblA);
    // Press and release together send one change of selection, not two.
    QCOMPARE(recorder.Count(DesignMsgSelectionChanged), 1);
    QCOMPARE(recorder.selections.first(), QList<QWidget *>{layout.lblA});

    // 21 pixels right and 3 down: three grid steps, the offset from the grid stays.
    Drag(layout.lblA, QPoint(5, 5), QPoint(26, 8));
    // The distance is rounded, not the position: 21 pixels become 24 and 3 become 0. The label
    // goes from 19 to 43, which is not on the grid itself.
    QCOMPARE(layout.lblA->pos(), QPoint(19 + 24, 10));
    QCOMPARE(recorder.Count(DesignMsgModified), 1);
    // Handle 5 sits at the middle of the right edge: x = 43 + 60 and y = 10 + 17 / 2 = 18, each
    // less 2 so that the handle lies across the edge. These are coordinates of the band.
    QCOMPARE(layout.Hook()->Handles()->Handle(5)->geometry().topLeft(), QPoint(19 + 24 + 60 - 2, 10 + 8 - 2));
}

void tst_VKDesigner::shiftClicks()
{
    TLayout layout;
    // With nothing selected Shift counts for nothing, and no drag starts.
    Click(layout.lblA, Qt::ShiftModifier);
    QCOMPARE(layout.Selection(), QList<QWidget *>{layout.lblA});
    QVERIFY(!layout.Hook()->Dragging());
    // With a selection present, Shift adds to it, and the order of the list is the order of the
    // clicks.
    Click(layout.lblB, Qt::ShiftModifier);
    QCOMPARE(layout.Selection(), (QList<QWidget *>{layout.lblA, layout.lblB}));
    QVERIFY(!layout.Hook()->Handles()->Visible());
    // Several selected controls get marks in the overlay in place of handles, 16 rectangles for
    // these two.
    QCOMPARE(TDesignOverlay::Of(layout.form.get())->Rects(TDesignOverlay::lyMarks).size(), 16);
    // Shift-click on a selected one removes it; the one left gets handles.
    Click(layout.lblA, Qt::ShiftModifier);
    QCOMPARE(layout.Selection(), QList<QWidget *>{layout.lblB});
    QVERIFY(layout.Hook()->Handles()->Visible());
    QCOMPARE(layout.Hook()->Handles()->Control(), layout.lblB);
    // Back at one control, the marks have to go as the handles return.
    QVERIFY(TDesignOverlay::Of(layout.form.get())->Rects(TDesignOverlay::lyMarks).isEmpty());
}

void tst_VKDesigner::rubberBands()
{
    TLayout layout;
    // Ctrl-drag inside the header band: the labels it touches, not the detail's.
    Drag(layout.header, QPoint(2, 2), QPoint(150, 40), Qt::ControlModifier);
    // lblB begins at (140, 30) and reaches beyond the rectangle's corner at (150, 40), so a
    // partial overlap is enough.
    QCOMPARE(layout.Selection(), (QList<QWidget *>{layout.lblA, layout.lblB}));
    // Confined to the band: dragged far below it still selects nothing more.
    Drag(layout.header, QPoint(2, 2), QPoint(100, 400), Qt::ControlModifier);
    // The band is 80 high, so the rectangle ends there although the pointer went to 400. lblB is
    // left out because it begins at x = 140, beyond 100. The new rectangle replaces the former
    // selection.
    QCOMPARE(layout.Selection(), QList<QWidget *>{layout.lblA});
    // On the empty window area the window's direct children are chosen.
    Drag(layout.form.get(), QPoint(2, 2), QPoint(30, 30));
    // The report begins at (12, 12) and is touched. What lies inside it is not considered, since
    // only direct children of the window count here.
    QCOMPARE(layout.Selection(), QList<QWidget *>{layout.report});
    Click(layout.form.get());
    QVERIFY(layout.Selection().isEmpty());
}

void tst_VKDesigner::doubleClickChangesNothing()
{
    TLayout layout;
    Click(layout.lblA);
    QTest::mouseDClick(layout.lblB, Qt::LeftButton, {}, QPoint(5, 5));
    // The double click falls on lblB, yet the selection stays with lblA and no drag is left
    // hanging.
    QCOMPARE(layout.Selection(), QList<QWidget *>{layout.lblA});
    QVERIFY(!layout.Hook()->Dragging());
}

void tst_VKDesigner::keyboard()
{
    TLayout layout;
    TRecorder recorder;
    Click(layout.lblA);
    const QPoint start = layout.lblA->pos();
    // The key goes to the window and not to the label: the designer applies it to the selection.
    // Ctrl moves by 1 pixel, Ctrl with Shift by 8, so the two steps to the right add up to 9.
    QTest::keyClick(layout.form.get(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(layout.lblA->pos(), start + QPoint(1, 0));
    QTest::keyClick(layout.form.get(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(layout.lblA->pos(), start + QPoint(9, 0));
    QTest::keyClick(layout.form.get(), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(layout.lblA->pos(), start + QPoint(9, 8));
    // Without Ctrl or Shift nothing moves.
    QTest::keyClick(layout.form.get(), Qt::Key_Left);
    QTest::keyClick(layout.form.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(layout.lblA->pos(), start + QPoint(9, 8));
    // One broadcast for each of the three moves; the plain and the Alt arrow keys add none.
    QCOMPARE(recorder.Count(DesignMsgModified), 3);
    // Shift resizes, never below 1 pixel.
    QTest::keyClick(layout.form.get(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(layout.lblA->size(), QSize(60, 18));
    // Set directly to reach the lower limit without many key presses.
    layout.lblA->resize(1, 18);
    QTest::keyClick(layout.form.get(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(layout.lblA->width(), 1);

    // Delete sends the selection, pressed on a control or on the window.
    recorder.Clear();
    QTest::keyClick(layout.form.get(), Qt::Key_Delete);
    // lblA is still there and still selected after the first Delete: the designer only broadcasts
    // the wish, and a listener has to carry it out.
    QTest::keyClick(layout.lblA, Qt::Key_Delete);
    QCOMPARE(recorder.Count(DesignMsgDelete), 2);
    QCOMPARE(recorder.selections.last(), QList<QWidget *>{layout.lblA});
    QTest::keyClick(layout.form.get(), Qt::Key_Space, Qt::AltModifier);
    QTest::keyClick(layout.form.get(), Qt::Key_Space, Qt::AltModifier | Qt::ControlModifier);
    // Alt with Space asks for the SQL editor, but with Ctrl held as well it does not, so two key
    // presses give one message.
    QCOMPARE(recorder.Count(DesignMsgEditSQL), 1);
}

void tst_VKDesigner::resizeByHandleSnapsMovedEdge()
{
    TLayout layout;
    TRecorder recorder;
    Click(layout.lblA);
    TCHandle *right = layout.Hook()->Handles()->Handle(5);
    // Kept in screen coordinates because the handle may travel with the edge; its local position
    // is worked out again for the move and for the release.
    const QPoint target = layout.lblA->mapToGlobal(QPoint(60 + 21, 30));
    QTest::mousePress(right, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(right, right->mapFromGlobal(target));
    QTest::mouseRelease(right, Qt::LeftButton, {}, right->mapFromGlobal(target));
    // The right edge lands on the grid of the window; left, top and height stay.
    const int rightEdge = layout.lblA->mapTo(layout.form.get(), QPoint(layout.lblA->width(), 0)).x();
    // The edge starts at 12 + 10 + 19 + 60 = 101 in the window, and 101 % 8 is 5. Moving it by
    // whole steps, as a drag of the control does, would keep that remainder; sizing has to snap
    // the edge itself.
    QCOMPARE(rightEdge % 8, 0);
    QCOMPARE(layout.lblA->x(), 19);
    QCOMPARE(layout.lblA->height(), 17);
    QVERIFY(layout.lblA->width() > 60);
    QCOMPARE(recorder.Count(DesignMsgModified), 1);
}

void tst_VKDesigner::escapeCancelsHandleSizing()
{
    TLayout layout;
    Click(layout.lblA);
    TCHandle *corner = layout.Hook()->Handles()->Handle(8);
    QTest::mousePress(corner, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(corner, QPoint(50, 40));
    QTest::keyClick(layout.form.get(), Qt::Key_Escape);
    // Escape ends the sizing while the button is still down. The release that follows must not
    // apply the size after all, so the geometry is checked only after it.
    QVERIFY(!layout.Hook()->Handles()->Sizing());
    QTest::mouseRelease(corner, Qt::LeftButton, {}, QPoint(50, 40));
    QCOMPARE(layout.lblA->geometry(), QRect(19, 10, 60, 17));
    QCOMPARE(corner->Look(), smActive);
    // Escape at other times does nothing.
    QTest::keyClick(layout.form.get(), Qt::Key_Escape);
    QCOMPARE(layout.Selection(), QList<QWidget *>{layout.lblA});
}

void tst_VKDesigner::rightClicks()
{
    TLayout layout;
    Click(layout.lblA);
    Click(layout.lblC, Qt::ShiftModifier);
    Click(layout.lblB, Qt::ShiftModifier);
    QCOMPARE(layout.Selection().size(), 3);
    // Only the selected ones of the clicked control's band stay.
    QTest::mousePress(layout.lblB, Qt::RightButton, {}, QPoint(5, 5));
    // lblC belongs to the other band and drops out; the two that stay keep their order.
    QCOMPARE(layout.Selection(), (QList<QWidget *>{layout.lblA, layout.lblB}));
    QTest::mouseRelease(layout.lblB, Qt::RightButton, {}, QPoint(5, 5));
    // Closed by hand, so that the open popup does not get in the way of the next clicks.
    layout.Hook()->DesignerMenu()->hide();

    // A right click during a drag abandons it: nothing moves.
    Click(layout.lblC);
    QTest::mousePress(layout.lblC, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(layout.lblC, QPoint(45, 5));
    // The pointer is 40 pixels to the right by now, five whole grid steps, so a normal release
    // would have moved the label.
    QTest::mousePress(layout.lblC, Qt::RightButton, {}, QPoint(45, 5));
    QVERIFY(!layout.Hook()->Dragging());
    QTest::mouseRelease(layout.lblC, Qt::LeftButton, {}, QPoint(45, 5));
    QCOMPARE(layout.lblC->pos(), QPoint(60, 20));
    layout.Hook()->DesignerMenu()->hide();
}

void tst_VKDesigner::contextMenu()
{
    TLayout layout;
    TRecorder recorder;
    QMenu own;
    int ownClicks = 0;
    connect(own.addAction(u"自己的"_s), &QAction::triggered, &own, [&] { ++ownClicks; });
    layout.designer->SetPopupMenu(&own);
    Click(layout.lblA);
    // Moved past the designer, so no broadcast is counted for it, to a place off the grid.
    layout.lblA->move(21, 13);
    QTest::mouseClick(layout.lblA, Qt::RightButton, {}, QPoint(5, 5));
    QMenu *menu = layout.Hook()->DesignerMenu();
    QVERIFY(menu->isVisible());
    QStringList captions;
    for (const QAction *action : menu->actions())
        captions.append(action->isSeparator() ? u"-"_s : action->text());
    // The assigned menu's own items come first and the designer's follow, so with one own item the
    // designer's first command has index 1.
    QCOMPARE(captions, QStringList{u"自己的"_s} + VKDesigner::DesignerMenuCaptions());
    menu->actions().at(0)->trigger();
    QCOMPARE(ownClicks, 1);
    // "對齊格線(&G)" snaps the position and keeps the size.
    menu->actions().at(1)->trigger();
    // 21 / 8 = 2.6 rounds to 3 and gives 24; 13 / 8 = 1.6 rounds to 2 and gives 16.
    QCOMPARE(layout.lblA->geometry(), QRect(24, 16, 60, 17));
    QCOMPARE(recorder.Count(DesignMsgModified), 1);
    // "移至下一層(&B)", "提至上一層(&F)".
    menu->actions().at(3)->trigger();
    // Qt keeps child widgets in stacking order, so index 0 is the lowest one.
    QCOMPARE(layout.header->children().indexOf(layout.lblA), 0);
    menu->actions().at(2)->trigger();
    // The snapping and the two changes of order, one message each.
    QCOMPARE(recorder.Count(DesignMsgModified), 3);
    menu->hide();
}

void tst_VKDesigner::alignThroughMenu()
{
    TLayout layout;
    TRecorder recorder;
    Click(layout.lblA);
    Click(layout.lblB, Qt::ShiftModifier);
    Click(layout.lblC, Qt::ShiftModifier);
    // Queued before AlignSelection, which blocks in its dialog; the timer fires inside that
    // dialog's own event loop and operates it there.
    QTimer::singleShot(0, qApp, [] {
        auto *form = qobject_cast<TAlignmentForm *>(QApplication::activeModalWidget());
        QVERIFY(form);
        form->HorizontalAlignment->SetItemIndex(1); // 左邊
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    layout.Hook()->AlignSelection();
    // The selection is reduced to the first one's band, and aligned left.
    QCOMPARE(layout.Selection(), (QList<QWidget *>{layout.lblA, layout.lblB}));
    // The first selected label gives the edge: lblB goes from 140 to 19, while lblC in the other
    // band stays at 60. One message covers the whole alignment.
    QCOMPARE(layout.lblB->x(), 19);
    QCOMPARE(layout.lblC->x(), 60);
    QCOMPARE(recorder.Count(DesignMsgModified), 1);
}

void tst_VKDesigner::clicksDoNotReachControls()
{
    TLayout layout;
    auto *counter = new TClickCounter(layout.form.get(), layout.detail);
    counter->SetName(u"counter"_s);
    counter->setGeometry(300, 10, 40, 20);
    counter->show();
    Click(counter);
    QCOMPARE(counter->clicks, 0);
    QCOMPARE(layout.Selection(), QList<QWidget *>{counter});
    // With the designer off, the same click goes through to the control, which shows that the zero
    // before was the designer's doing.
    layout.designer->SetActive(false);
    Click(counter);
    QCOMPARE(counter->clicks, 1);
    QVERIFY(!DesignHook::IsDesigning(counter));
}

void tst_VKDesigner::closeEndsDesigning()
{
    TLayout layout;
    QCOMPARE(layout.activeChanges, 1);
    QVERIFY(DesignHook::IsDesigning(layout.lblA));
    Click(layout.lblA);
    layout.form->close();
    // Retried with the event loop running, because designing need not have ended yet when close()
    // returns.
    QTRY_VERIFY(!layout.designer->Active());
    QCOMPARE(layout.activeChanges, 2);
    // The window itself stays open.
    QVERIFY(layout.form->isVisible());
    QVERIFY(!DesignHook::IsDesigning(layout.lblA));
    // "編修完成(&C)" closes the same way.
    layout.designer->SetDesignRoot(layout.form.get());
    layout.designer->SetActive(true);
    QCOMPARE(layout.activeChanges, 3);
    layout.Hook()->FinishEditing();
    QTRY_VERIFY(!layout.designer->Active());
    QCOMPARE(layout.activeChanges, 4);
    QVERIFY(layout.form->isVisible());
}

void tst_VKDesigner::picture()
{
    TLayout layout;
    Click(layout.lblA);
    Click(layout.lblB, Qt::ShiftModifier);
    QVERIFY(layout.form->grab().save(ArtefactDir() + u"/VKDesignerMarks.png"_s));
    // A click without Shift replaces the two selected labels, so the second picture shows handles
    // where the first shows marks.
    Click(layout.lblC);
    const QImage image = layout.form->grab().toImage();
    QVERIFY(image.save(ArtefactDir() + u"/VKDesigner.png"_s));
    // A handle of lblC is black where it sits.
    const QRect handle = layout.Hook()->Handles()->Handle(5)->geometry();
    // The handle's geometry is relative to the band, so its centre is converted to the window
    // before the pixel is looked up.
    const QPoint at = layout.detail->mapTo(layout.form.get(), handle.center());
    QCOMPARE(image.pixelColor(at), QColor(Qt::black));
}

QTEST_MAIN(tst_VKDesigner)
#include "tst_vkdesigner.moc"
