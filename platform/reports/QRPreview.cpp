/*
 * Shows one page of a printer object on an inner widget that the scroll area moves about.
 * UpdatePageView sizes that widget from page size and zoom, and painting reads the same scale, so
 * a zoom change has to end there. The fit modes are a remembered state that ApplyZoomState turns
 * into a zoom on binding, on resize and when the first page arrives, before UpdatePageView runs.
 * Page number 0 stands for no page.
 */
#include "platform/reports/QRPreview.h"

#include "platform/reports/QRPrinter.h"
#include "platform/reports/QRUnits.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

// Grey space around the page on the screen.
constexpr int PageMargin = 10;

// A marked rectangle of the page (points) in the page view's pixels, a
// little larger than the text it marks.
QRectF HighlightArea(const QRectF &points, double scale)
{
    const QRectF area(points.topLeft() * scale, points.size() * scale);
    // At scale 2, a rectangle at (30, 10) of 20 by 5 points becomes (60, 20) of 40 by 10 pixels,
    // moves to (70, 30) past the margin and grows to (68, 29) of 44 by 12.
    return area.translated(PageMargin, PageMargin).adjusted(-2, -1, 2, 1);
}

} // namespace

class TQRPreview::TPageView : public QWidget
{
public:
    explicit TPageView(TQRPreview *viewer) : m_viewer(viewer) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().dark());
        TQRPrinter *printer = m_viewer->QRPrinter();
        if (!printer || m_viewer->PageNumber() < 1)
            return;
        const double scale = m_viewer->Scale();
        const QSizeF page = printer->Document().PageSize() * scale;
        const QRectF paper(PageMargin, PageMargin, page.width(), page.height());
        painter.fillRect(paper.translated(3, 3), Qt::black);
        painter.fillRect(paper, Qt::white);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        printer->RenderPage(painter, m_viewer->PageNumber(), paper.topLeft(), scale);
        if (m_viewer->HighlightPage() == m_viewer->PageNumber()) {
            const QRectF mark = HighlightArea(m_viewer->HighlightRect(), scale);
            painter.setPen(QPen(QColor(0xE0, 0x80, 0x00), 2));
            painter.setBrush(QColor(0xFF, 0xE0, 0x40, 0x60));
            painter.drawRect(mark);
        }
    }

private:
    TQRPreview *m_viewer;
};

TQRPreview::TQRPreview(TComponent *owner, QWidget *parent)
    : QScrollArea(parent), TComponent(this, owner), m_view(new TPageView(this))
{
    setWidget(m_view);
    // UpdatePageView sets the size; a resizable widget would be stretched to the viewport instead.
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    UpdatePageView();
}

TQRPreview::~TQRPreview() = default;

void TQRPreview::SetQRPrinter(TQRPrinter *printer)
{
    if (m_printer == printer)
        return;
    disconnect(m_pageConnection);
    m_printer = printer;
    if (printer)
        m_pageConnection = connect(printer, &TQRPrinter::PageAvailable, this, &TQRPreview::PageAvailable);
    m_pageNumber = PageCount() > 0 ? 1 : 0;
    m_highlightPage = 0;
    m_highlight = QRectF();
    ApplyZoomState();
    UpdatePageView();
    Q_EMIT PrinterChanged(printer);
}

int TQRPreview::PageCount() const
{
    return m_printer ? m_printer->PageCount() : 0;
}

void TQRPreview::SetPageNumber(int page)
{
    const int count = PageCount();
    // std::clamp needs a lower bound not above the upper one, so a count of 0 is handled apart.
    m_pageNumber = count == 0 ? 0 : std::clamp(page, 1, count);
    m_view->update();
}

double TQRPreview::Scale() const
{
    return m_zoom / 100.0 * QRUnits::PixelsPerInch / QRUnits::PointsPerInch;
}

void TQRPreview::SetZoom(int zoom)
{
    m_zoomState = zsDefault;
    m_zoom = std::max(1, zoom);
    UpdatePageView();
}

void TQRPreview::ZoomToFit()
{
    m_zoomState = zsZoomToFit;
    ApplyZoomState();
    UpdatePageView();
}

void TQRPreview::ZoomToWidth()
{
    m_zoomState = zsZoomToWidth;
    ApplyZoomState();
    UpdatePageView();
}

void TQRPreview::ApplyZoomState()
{
    if (m_zoomState == zsDefault || !m_printer || m_printer->Document().PageSize().isEmpty())
        return;
    const QSizeF page = m_printer->Document().PageSize() * (QRUnits::PixelsPerInch / QRUnits::PointsPerInch);
    const QSize area = viewport()->size() - QSize(2 * PageMargin + 4, 2 * PageMargin + 4);
    double zoom = area.width() / page.width();
    if (m_zoomState == zsZoomToFit)
        zoom = std::min(zoom, area.height() / page.height());
    // Rounded down, as rounding up could push the page past the viewport: 600 usable pixels for a
    // 794-pixel page give 0.755, so zoom 75.
    m_zoom = std::max(1, int(std::floor(zoom * 100)));
}

void TQRPreview::UpdatePageView()
{
    QSize size(0, 0);
    if (m_printer) {
        const QSizeF page = m_printer->Document().PageSize() * Scale();
        size = QSize(int(std::ceil(page.width())) + 2 * PageMargin + 4,
                     int(std::ceil(page.height())) + 2 * PageMargin + 4);
    }
    m_view->resize(size);
    // Resizing to the same size paints nothing, so a new printer object with equal pages needs the
    // explicit update.
    m_view->update();
}

QPoint TQRPreview::PageOffset() const
{
    return m_view->mapTo(this, QPoint(PageMargin, PageMargin));
}

void TQRPreview::SetHighlight(int page, const QRectF &points)
{
    m_highlightPage = points.isEmpty() ? 0 : page;
    m_highlight = points;
    if (m_highlightPage != 0 && m_highlightPage == m_pageNumber) {
        const QRectF area = HighlightArea(points, Scale());
        // The margins are half the mark plus some room, to bring in the whole mark and not just
        // its centre.
        ensureVisible(int(area.center().x()), int(area.center().y()), int(area.width() / 2) + 20,
                      int(area.height() / 2) + 40);
    }
    m_view->update();
}

// Whole-number division first puts the zoom on a multiple of ten, downwards when stepping up and
// upwards when stepping down. From 94, one step up gives 90 + 10 = 100 and one step down 100 - 10
// = 90.
int TQRPreview::SteppedZoom(int zoom, int steps, int minimum, int maximum)
{
    // From a zoom between two steps, the first step goes to the nearer one.
    const int base = steps > 0 ? zoom / 10 * 10 : (zoom + 9) / 10 * 10;
    return std::clamp(base + 10 * steps, minimum, maximum);
}

void TQRPreview::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Qt reports 120 for one notch of a common wheel; smaller deltas give 0 and ask for
        // nothing, yet the event is still accepted, so the page does not scroll.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            Q_EMIT ZoomStepRequested(steps);
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

void TQRPreview::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_zoomState != zsDefault) {
        ApplyZoomState();
        UpdatePageView();
    }
}

void TQRPreview::PageAvailable(int pageCount)
{
    // Only the change from no page to the first one moves the display; later pages leave the page
    // shown as it is.
    if (m_pageNumber == 0 && pageCount > 0) {
        m_pageNumber = 1;
        ApplyZoomState();
        UpdatePageView();
    }
    m_onPageAvailable.Call<TQRPageAvailableEvent>(this, pageCount);
}
