#pragma once

#include "moxplatform_export.h"

#include <QRectF>
#include <QString>

#include <optional>

class TQRDocument;

/// Searching the text items of a document's pages, as the preview's find
/// command does: a hit is a text item whose text holds the searched text
/// (without regard to case).
namespace QRTextSearch {

/// A text item of a page; Page counts from 1, Item is its index on the page.
struct THit
{
    int Page = 0;
    int Item = -1;
    QRectF Rect; ///< the item's rectangle on its page, in points
    friend bool operator==(const THit &a, const THit &b) { return a.Page == b.Page && a.Item == b.Item; }
};

/// The next hit after From (forward) or before it (backward), going round
/// the document's end; From with Item -1 starts at the beginning (or the end)
/// of its page. Nothing for an empty text or when no item holds it.
MOXPLATFORM_EXPORT std::optional<THit> Find(const TQRDocument &document, const QString &text, const THit &from,
                                            bool backward = false);

/// The number of text items that hold the text.
MOXPLATFORM_EXPORT int Count(const TQRDocument &document, const QString &text);

} // namespace QRTextSearch
