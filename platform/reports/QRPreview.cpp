#include "platform/reports/QRPreview.h"

#include "platform/reports/QRPrinter.h"
#include "platform/reports/QRUnits.h"

#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {

// Grey space around the page on the screen.
constexpr int PageMargin = 10;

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
    }

private:
    TQRPreview *m_viewer;
};

TQRPreview::TQRPreview(TComponent *owner, QWidget *parent)
    : QScrollArea(parent), TComponent(this, owner), m_view(new TPageView(this))
{
    setWidget(m_view);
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
    ApplyZoomState();
    UpdatePageView();
}

int TQRPreview::PageCount() const
{
    return m_printer ? m_printer->PageCount() : 0;
}

void TQRPreview::SetPageNumber(int page)
{
    const int count = PageCount();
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
    m_view->update();
}

QPoint TQRPreview::PageOffset() const
{
    return m_view->mapTo(this, QPoint(PageMargin, PageMargin));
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
    if (m_pageNumber == 0 && pageCount > 0) {
        m_pageNumber = 1;
        ApplyZoomState();
        UpdatePageView();
    }
    m_onPageAvailable.Call<TQRPageAvailableEvent>(this, pageCount);
}
