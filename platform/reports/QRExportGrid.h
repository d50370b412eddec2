#pragma once

#include <QList>

class TQRDocument;
struct TQRPageItem;
struct TQRPreparedPage;

/// Lines and columns of pages whose items are free-positioned: what the
/// text, spreadsheet and other cell-based exports lay their cells out by.
namespace QRExportGrid {

/// The text items of a page that share a line: tops within the tolerance of
/// the line's first (highest) top.
struct TTextLine
{
    double Top = 0;
    QList<const TQRPageItem *> Items; ///< ordered by their left edge
};

/// The text items with text of a page, grouped into lines, top down.
QList<TTextLine> TextLines(const TQRPreparedPage &page, double tolerance);

/// The x a text item's text is anchored at: its left edge, right edge or
/// centre, by its alignment.
double AnchorX(const TQRPageItem &item);

/// Groups values: sorted, each value joins the group of the nearest smaller
/// group start within `tolerance`, or starts a group. Returns the group
/// starts in ascending order.
QList<double> Clusters(QList<double> values, double tolerance);

/// The index of the group a value was grouped into: the last group start
/// not above the value (0 for a value below every start).
int ClusterIndex(const QList<double> &starts, double value);

/// The report font of a document: the font of the most text items; -1 when
/// no page holds text.
int ReportFont(const TQRDocument &document);

/// The half-size of the report font in points, the tolerance within which
/// positions count as the same line or column (4.5 when there is no text).
double PositionTolerance(const TQRDocument &document);

} // namespace QRExportGrid
