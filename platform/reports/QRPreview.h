#pragma once

#include "moxplatform_export.h"

#include "platform/core/Component.h"
#include "platform/core/Method.h"

#include <QPointer>
#include <QRectF>
#include <QScrollArea>

class TQRPrinter;

/// The page viewer: shows one page of a printer object at a zoom, with
/// scroll bars, and follows the pages as a preparation makes them.
///
/// At zoom 100 a point of the page is 96/72 screen pixels. PageOffset is the
/// page's top-left corner in the viewer's coordinates, for things laid over
/// the page (click areas). The wheel scrolls; with Ctrl it asks for another
/// zoom (ZoomStepRequested), which the window showing the viewer sets.
class MOXPLATFORM_EXPORT TQRPreview : public QScrollArea, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int PageNumber READ PageNumber WRITE SetPageNumber)
    Q_PROPERTY(int Zoom READ Zoom WRITE SetZoom)
    Q_PROPERTY(TMethod OnPageAvailable READ OnPageAvailable WRITE SetOnPageAvailable)

public:
    enum TQRZoomState { zsDefault, zsZoomToFit, zsZoomToWidth };
    Q_ENUM(TQRZoomState)

    /// OnPageAvailable: the printer object finished page PageNum.
    using TQRPageAvailableEvent = void(QObject *Sender, int PageNum);

    explicit TQRPreview(TComponent *owner, QWidget *parent = nullptr);
    ~TQRPreview() override;

    TQRPrinter *QRPrinter() const { return m_printer; }
    /// Binds the viewer to a printer object (nullptr unbinds); shows page 1.
    void SetQRPrinter(TQRPrinter *printer);
    int PageCount() const;
    /// The page shown, from 1; 0 while there is none.
    int PageNumber() const { return m_pageNumber; }
    /// Shows a page, clamped to the pages there are.
    void SetPageNumber(int page);
    int Zoom() const { return m_zoom; }
    /// Zoom in per cent (at least 1); the zoom state becomes zsDefault.
    void SetZoom(int zoom);
    TQRZoomState ZoomState() const { return m_zoomState; }
    /// Fits the whole page, or the page's width, into the viewer; kept on resize.
    void ZoomToFit();
    void ZoomToWidth();
    /// The page's top-left corner in viewer coordinates.
    QPoint PageOffset() const;
    /// Marks a rectangle of a page (points from the paper's top-left corner),
    /// drawn over the page while that page is shown, and scrolls it into
    /// view when the page is shown now. An empty rectangle clears the mark.
    void SetHighlight(int page, const QRectF &points);
    int HighlightPage() const { return m_highlightPage; }
    QRectF HighlightRect() const { return m_highlight; }
    /// The zoom one wheel step (or Ctrl+plus, Ctrl+minus) away from now, in
    /// steps of ten per cent within [minimum, maximum].
    static int SteppedZoom(int zoom, int steps, int minimum, int maximum);
    TMethod OnPageAvailable() const { return m_onPageAvailable; }
    void SetOnPageAvailable(const TMethod &m) { m_onPageAvailable = m; }

Q_SIGNALS:
    /// The viewer was bound to another printer object (or unbound).
    void PrinterChanged(TQRPrinter *printer);
    /// Ctrl+wheel over the pages: steps up (positive) or down.
    void ZoomStepRequested(int steps);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    class TPageView;

    double Scale() const;
    void UpdatePageView();
    void ApplyZoomState();
    void PageAvailable(int pageCount);

    QPointer<TQRPrinter> m_printer;
    TPageView *m_view;
    int m_pageNumber = 0;
    int m_zoom = 100;
    TQRZoomState m_zoomState = zsDefault;
    int m_highlightPage = 0;
    QRectF m_highlight;
    TMethod m_onPageAvailable;
    QMetaObject::Connection m_pageConnection;
};
