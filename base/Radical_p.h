#pragma once

// The control kinds the base window treats specially, by the system's class
// names and by the Qt widget classes our controls are built on.

class QObject;

namespace RadicalControls {

bool IsMemo(const QObject *object);
bool IsEdit(const QObject *object);
bool IsComboBox(const QObject *object);
bool IsGrid(const QObject *object);
// The system's data grid, whose columns follow the fields of its data source.
bool IsDBGrid(const QObject *object);

} // namespace RadicalControls
