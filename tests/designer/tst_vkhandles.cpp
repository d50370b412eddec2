/*
 * Drives the sizing handles of one control with simulated mouse input and checks what becomes of
 * the control, the handles and the sizing state. The point, edge and cursor rules are tested by
 * calling the VKHandles functions with plain numbers; behaviour that needs a live control runs on
 * a fresh TScene in each test. Expected positions there are sums of the scene's fixed geometry, so
 * a change to that geometry breaks the expectations of several tests at once.
 */
#include "designer/VKHandles.h"

#include <QFrame>
#include <QTest>

using namespace Qt::StringLiterals;

// The sizing handles around one control: their points, cursors and looks,
// and a drag that resizes the control once, when the button is released.
class tst_VKHandles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handlePoint_data();
    void handlePoint();
    void movedEdgesAndCursors();
    void dragResizesAtRelease();
    void dragPastOppositeCornerNormalises();
    void dragIsValidatedAndConfined();
    void inactiveHandleIgnoresPresses();
    void cancelKeepsBounds();
    void clippedHandleGoesOutOfSight();

private:
    // The form owns the band and the band owns the label, so the raw pointers are not deleted
    // here. The handles are declared last and therefore destroyed first, while their control still
    // exists.
    struct TScene
    {
        QWidget form;
        QWidget *band = nullptr;
        QWidget *label = nullptr;
        TControlHandles handles{nullptr};

        TScene()
        {
            form.resize(400, 300);
            band = new QWidget(&form);
            band->setGeometry(10, 20, 300, 100);
            label = new QWidget(band);
            // Relative to the band: the label covers x 40 to 120 and y 30 to 46, the numbers the
            // drag tests start from.
            label->setGeometry(40, 30, 80, 16);
            form.show();
            handles.SetControl(label);
            handles.SetVisible(true);
        }
        TCHandle *Handle(int position) const { return handles.Handle(position); }
    };
    static void Drag(TCHandle *handle, const QPoint &to);
};

// Presses at (2, 2), the middle of a 4 × 4 handle, then moves to and releases at a global point.
// The point is mapped anew for each event, since the result depends on where the handle stands at
// that moment.
void tst_VKHandles::Drag(TCHandle *handle, const QPoint &to)
{
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(handle, handle->mapFromGlobal(to));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(to));
}

void tst_VKHandles::handlePoint_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<QPoint>("expected");
    // An 81 × 17 control: "div" truncates, so the middles sit at 40 and 8.
    QTest::newRow("1 top-left") << 1 << 81 << QPoint(0, 0);
    QTest::newRow("2 top middle") << 2 << 81 << QPoint(40, 0);
    QTest::newRow("3 top-right") << 3 << 81 << QPoint(81, 0);
    QTest::newRow("4 middle-left") << 4 << 81 << QPoint(0, 8);
    QTest::newRow("5 middle-right") << 5 << 81 << QPoint(81, 8);
    QTest::newRow("6 bottom-left") << 6 << 81 << QPoint(0, 17);
    QTest::newRow("7 bottom middle") << 7 << 81 << QPoint(40, 17);
    QTest::newRow("8 bottom-right") << 8 << 81 << QPoint(81, 17);
    // A bordered control: the right and bottom handles sit 2 pixels inside.
    QTest::newRow("8 bordered") << 8 << 77 << QPoint(79, 15);
    // The top middle handle stays where it is without a border; only the right and bottom edges
    // move inwards.
    QTest::newRow("2 bordered") << 2 << 77 << QPoint(40, 0);
}

void tst_VKHandles::handlePoint()
{
    QFETCH(int, position);
    QFETCH(int, clientWidth);
    QFETCH(QPoint, expected);
    // The client height follows from the width: 81 is the full width, so no border and 17; 77
    // leaves 2 pixels on each side, so 17 - 4 = 13.
    const int clientHeight = clientWidth == 81 ? 17 : 13;
    QCOMPARE(VKHandles::HandlePoint(position, 81, 17, clientWidth, clientHeight), expected);
}

void tst_VKHandles::movedEdgesAndCursors()
{
    // Edges run left, top, right, bottom. The target lies left of the rectangle and below it, so
    // some edges cross: handle 1 gives top 40 with bottom 30. DraggedRect has to return such a
    // rectangle as it is, without swapping edges.
    const TEdgeRect rect{10, 10, 50, 30};
    const QPoint to(5, 40);
    // What each handle moves, and the cursor it shows.
    const struct
    {
        int position;
        TEdgeRect dragged;
        Qt::CursorShape cursor;
    } rows[] = {
        {1, {5, 40, 50, 30}, Qt::SizeFDiagCursor}, {2, {10, 40, 50, 30}, Qt::SizeVerCursor},
        {3, {10, 40, 5, 30}, Qt::SizeBDiagCursor}, {4, {5, 10, 50, 30}, Qt::SizeHorCursor},
        {5, {10, 10, 5, 30}, Qt::SizeHorCursor},   {6, {5, 10, 50, 40}, Qt::SizeBDiagCursor},
        {7, {10, 10, 50, 40}, Qt::SizeVerCursor},  {8, {10, 10, 5, 40}, Qt::SizeFDiagCursor},
    };
    TScene scene;
    for (const auto &row : rows) {
        QCOMPARE(VKHandles::DraggedRect(rect, row.position, to), row.dragged);
        QCOMPARE(VKHandles::SizingCursor(row.position), row.cursor);
        QCOMPARE(scene.Handle(row.position)->cursor().shape(), row.cursor);
    }
}

void tst_VKHandles::dragResizesAtRelease()
{
    TScene scene;
    // The right handle sits on the right edge, centred on its point.
    TCHandle *right = scene.Handle(5);
    QCOMPARE(right->parentWidget(), scene.band);
    // In the band's coordinates, as the handle is a sibling of the label: right edge 120, middle
    // 30 + 16 div 2 = 38, less half of the 4-pixel handle, gives (118, 36).
    QCOMPARE(right->geometry(), QRect(40 + 80 - 2, 30 + 8 - 2, 4, 4));

    int changing = 0;
    QSize changed;
    scene.handles.SetOnSizeChanging(TMethod::FromCallable<TControlHandles::TSizeChangeProc>(
        &scene.form, "changing", [&](QObject *, int, int) { ++changing; }));
    scene.handles.SetOnSizeChanged(TMethod::FromCallable<TControlHandles::TSizeChangeProc>(
        &scene.form, "changed", [&](QObject *, int w, int h) { changed = QSize(w, h); }));

    // Taken before the drag and good until its end, because moving the right edge leaves the
    // label's top-left corner in place.
    const QPoint origin = scene.label->mapToGlobal(QPoint(0, 0));
    QTest::mousePress(right, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(scene.handles.Sizing());
    QCOMPARE(right->Look(), smInvisible);
    // 120 pixels from the label's left edge, so the width to come is 120. The height stays 16,
    // since this handle moves the right edge alone.
    QTest::mouseMove(right, right->mapFromGlobal(origin + QPoint(120, 8)));
    // While the mouse moves only the rectangle follows.
    QCOMPARE(scene.label->width(), 80);
    QCOMPARE(scene.handles.SizingRect().Width(), 120);
    // One mouse move gives one report; the press before it gave none.
    QCOMPARE(changing, 1);
    QTest::mouseRelease(right, Qt::LeftButton, {}, right->mapFromGlobal(origin + QPoint(120, 8)));
    QVERIFY(!scene.handles.Sizing());
    QCOMPARE(scene.label->geometry(), QRect(40, 30, 120, 16));
    QCOMPARE(changed, QSize(120, 16));
    QCOMPARE(right->Look(), smActive);
    QCOMPARE(right->geometry(), QRect(40 + 120 - 2, 30 + 8 - 2, 4, 4));
}

void tst_VKHandles::dragPastOppositeCornerNormalises()
{
    TScene scene;
    const QPoint beyond = scene.label->mapToGlobal(QPoint(100, 30));
    Drag(scene.Handle(1), beyond);
    // The corner that stays is the old bottom-right, (120, 46) in the band. The pointer ends at
    // (40 + 100, 30 + 30) = (140, 60), so the swapped rectangle starts at the old corner and
    // measures 20 × 14.
    QCOMPARE(scene.label->geometry(), QRect(40 + 80, 30 + 16, 20, 14));

    // Dragged onto the opposite edge, a control keeps one pixel.
    Drag(scene.Handle(5), scene.label->mapToGlobal(QPoint(0, 5)));
    QCOMPARE(scene.label->width(), 1);
}

void tst_VKHandles::dragIsValidatedAndConfined()
{
    TScene scene;
    // The handler changes the rectangle in place, rounding its right edge down to a multiple of 8.
    // That edge is a global coordinate, which is why the expected value below adds the band's
    // position before rounding and takes it off again.
    scene.handles.SetOnValidateRect(TMethod::FromCallable<TControlHandles::TValidateRectProc>(
        &scene.form, "validate", [](QObject *, TEdgeRect &rect) { rect.Right -= rect.Right % 8; }));
    const QPoint band = scene.band->mapToGlobal(QPoint(0, 0));
    // Far outside the band: the drag stops at the band's edge.
    Drag(scene.Handle(8), band + QPoint(1000, 1000));
    const int right = scene.band->width() - 1;
    // With the band at global x 10, the confined edge is 10 + 299 = 309, rounded down to 304,
    // which is 294 in the band. This holds only if the drag is confined first and validated
    // afterwards; the other order would end at 299.
    const int snappedRight = (band.x() + right) - (band.x() + right) % 8 - band.x();
    QCOMPARE(scene.label->geometry().left(), 40);
    QCOMPARE(scene.label->x() + scene.label->width(), snappedRight);
    // The validator leaves the bottom alone, so it shows the plain limit: 100 - 1 = 99.
    QCOMPARE(scene.label->y() + scene.label->height(), scene.band->height() - 1);
}

void tst_VKHandles::inactiveHandleIgnoresPresses()
{
    TScene scene;
    for (const TCHShowMode mode : {smInActive, smInvisible}) {
        scene.handles.SetShowMode(mode);
        TCHandle *handle = scene.Handle(8);
        QVERIFY(!handle->HandleEnabled());
        QCOMPARE(handle->cursor().shape(), Qt::ArrowCursor);
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!scene.handles.Sizing());
        // Pairs with the press, so the next mode starts with no button held.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2, 2));
    }
    // Grayed differs from the two modes above: the handle still counts as enabled.
    scene.handles.SetShowMode(smGrayed);
    QVERIFY(scene.Handle(8)->HandleEnabled());
}

void tst_VKHandles::cancelKeepsBounds()
{
    TScene scene;
    TCHandle *handle = scene.Handle(8);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(handle, handle->mapFromGlobal(scene.label->mapToGlobal(QPoint(150, 40))));
    // Cancelled with the button still down, after a move that would have made the label 150 × 40.
    scene.handles.CancelSizing();
    QVERIFY(!scene.handles.Sizing());
    QVERIFY(!handle->Capturing());
    QCOMPARE(handle->Look(), smActive);
    QVERIFY(TDesignOverlay::Of(&scene.form)->Rects(TDesignOverlay::lySizing).isEmpty());
    // The release arrives after the cancel and must not apply the abandoned rectangle.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(scene.label->geometry(), QRect(40, 30, 80, 16));
}

void tst_VKHandles::clippedHandleGoesOutOfSight()
{
    TScene scene;
    // The label runs out of its band on the right: its right handles are hidden away.
    scene.label->setGeometry(250, 30, 100, 16);
    // The label was moved directly, not through a handle, so the handles are asked to take up
    // their new places.
    scene.handles.UpdatePositions();
    // The right edge is at 250 + 100 = 350 in a band 300 wide. The handle is moved far away, so
    // its position is what tells it is out of sight.
    QVERIFY(scene.Handle(5)->x() < -5000);
    QCOMPARE(scene.Handle(4)->geometry(), QRect(250 - 2, 30 + 8 - 2, 4, 4));
}

QTEST_MAIN(tst_VKHandles)
#include "tst_vkhandles.moc"
