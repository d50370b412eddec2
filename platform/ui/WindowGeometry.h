#pragma once

#include "moxplatform_export.h"

#include <QByteArray>
#include <QString>

class QWidget;

/// Sizes and positions of windows remembered per user: a window given a name
/// takes the geometry it had when it was last hidden under that name the next
/// time it is shown. The geometry lives in the user's settings store under
/// "\Software\Orvanta\MOX\WindowGeometry", one value per name. A stored
/// geometry that no longer fits any screen is moved onto one by Qt.
namespace WindowGeometry {

/// Restores the window's geometry when it is first shown and stores it each
/// time it is hidden. Call before the window is shown; the window's own size
/// stays when nothing is stored yet.
MOXPLATFORM_EXPORT void Remember(QWidget *window, const QString &name);

/// The stored geometry of the name (QWidget::saveGeometry form), or empty.
QByteArray Stored(const QString &name);

} // namespace WindowGeometry
