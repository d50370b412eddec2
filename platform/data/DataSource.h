#pragma once

#include "moxplatform_export.h"

#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/data/DataTypes.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TField;
enum class TDataEvent;

/// Signatures of the data source events.
using TDataChangeEvent = void(QObject *Sender, TField *Field);
using TSourceNotifyEvent = void(QObject *Sender);

/// Links data-aware controls (grids, edits, report controls) to a data set:
/// forwards what the data set announces as signals and as the published
/// events OnDataChange and OnStateChange. A disabled source forwards nothing.
class MOXPLATFORM_EXPORT TDataSource : public TComponentObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/data/DataSet.h")
    Q_MOC_INCLUDE("platform/data/Field.h")
    Q_PROPERTY(TDataSet *DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TMethod OnDataChange READ OnDataChange WRITE SetOnDataChange)
    Q_PROPERTY(TMethod OnStateChange READ OnStateChange WRITE SetOnStateChange)

public:
    explicit TDataSource(TComponent *owner);
    ~TDataSource() override;

    TDataSet *DataSet() const { return m_dataSet.data(); }
    void SetDataSet(TDataSet *dataSet);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    /// The data set's state; dsInactive without an open data set or when disabled.
    TDataSetState State() const;

    TMethod OnDataChange() const { return m_onDataChange; }
    void SetOnDataChange(const TMethod &handler) { m_onDataChange = handler; }
    TMethod OnStateChange() const { return m_onStateChange; }
    void SetOnStateChange(const TMethod &handler) { m_onStateChange = handler; }

Q_SIGNALS:
    /// The state changed (also on open and close).
    void StateChanged();
    /// Data changed: Field is the changed field, or nullptr when the record,
    /// the position or the records as a whole changed.
    void DataChanged(TField *Field);
    /// Records were added, removed or reordered, or the data set opened or
    /// closed: everything shown must be read again.
    void DataSetChanged();
    /// Fields were added, removed, moved, shown or hidden.
    void LayoutChanged();
    /// The current record moved by `distance` records.
    void DataSetScrolled(int distance);
    /// The current record's values changed (Field nullptr: all of them).
    void RecordChanged(TField *Field);

private:
    friend class TDataSet;
    void DataEvent(TDataEvent event, TField *field, int info);

    QPointer<TDataSet> m_dataSet;
    bool m_enabled = true;
    TMethod m_onDataChange;
    TMethod m_onStateChange;
};
