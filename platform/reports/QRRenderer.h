#pragma once

#include "moxplatform_export.h"

#include <QPointF>
#include <QRectF>

class QPainter;
class TQRDocument;

/// Draws prepared pages with a QPainter: on the screen, on printers and PDF
/// files (QPrinter, QPdfWriter) and on pictures (QImage).
namespace QRRenderer {

/// Draws the page of zero-based `index` with its top-left corner at `origin`
/// (the painter's coordinates), `scale` painter units per point. Fonts are
/// sized for the painter's device, so the painter should carry no scaling
/// transform of its own. Draws nothing for an index out of range. The paper
/// itself is not filled.
MOXPLATFORM_EXPORT void RenderPage(QPainter &painter, const TQRDocument &document, int index, const QPointF &origin,
                                   double scale);

/// The scale that fits a page of the document into `target` keeping its
/// proportions, and the origin that centres it there.
MOXPLATFORM_EXPORT double FitScale(const TQRDocument &document, const QRectF &target, QPointF *origin = nullptr);

} // namespace QRRenderer
