/*
 * Registers a source with one data set at a time and passes on what that data set reports through
 * DataEvent. SetDataSet and the destructor both deregister, so the data set keeps no pointer to a
 * source that has left it. While disabled, the source stays registered but drops incoming events
 * and reports dsInactive.
 */
#include "platform/data/DataSource.h"

#include "platform/data/DataSet.h"

TDataSource::TDataSource(TComponent *owner) : TComponentObject(owner) {}

TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->RemoveDataSource(this);
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet.data())
        return;
    if (m_dataSet)
        m_dataSet->RemoveDataSource(this);
    // Deregistration from the old data set has to come before this assignment, which overwrites
    // the only pointer to it.
    m_dataSet = dataSet;
    if (dataSet)
        dataSet->AddDataSource(this);
    if (m_enabled) {
        Q_EMIT DataSetChanged();
        Q_EMIT StateChanged();
        m_onStateChange.Call<TSourceNotifyEvent>(this);
    }
}

void TDataSource::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT StateChanged();
    Q_EMIT DataSetChanged();
}

TDataSetState TDataSource::State() const
{
    return m_enabled && m_dataSet ? m_dataSet->State() : dsInactive;
}

void TDataSource::DataEvent(TDataEvent event, TField *field, int info)
{
    if (!m_enabled)
        return;
    switch (event) {
    case TDataEvent::UpdateState:
        // State updates return here and so never reach DataChanged or OnDataChange below.
        Q_EMIT StateChanged();
        m_onStateChange.Call<TSourceNotifyEvent>(this);
        return;
    case TDataEvent::FieldChange:
        Q_EMIT RecordChanged(field);
        break;
    case TDataEvent::RecordChange:
        Q_EMIT RecordChanged(nullptr);
        break;
    case TDataEvent::DataSetChange:
        Q_EMIT DataSetChanged();
        break;
    case TDataEvent::DataSetScroll:
        Q_EMIT DataSetScrolled(info);
        break;
    case TDataEvent::LayoutChange:
        Q_EMIT LayoutChanged();
        break;
    }
    // Only FieldChange names a field; for other events listeners get nullptr, even if the caller
    // passed one.
    Q_EMIT DataChanged(event == TDataEvent::FieldChange ? field : nullptr);
    m_onDataChange.Call<TDataChangeEvent>(this, event == TDataEvent::FieldChange ? field : nullptr);
}
