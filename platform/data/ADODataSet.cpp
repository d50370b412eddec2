/*
 * Connects the generic data set to a shared record set, which supplies the columns and the cursor
 * view. A record set must be assigned and open before the data set opens; CreateDataSet does both
 * steps itself.
 */
#include "platform/data/ADODataSet.h"

#include "platform/data/RecordSet.h"
#include "platform/data/RecordView.h"

using namespace Qt::StringLiterals;

TADODataSet::TADODataSet(TComponent *owner) : TDataSet(owner) {}

TADODataSet::~TADODataSet()
{
    // Closed here because virtual calls from the base destructor would no longer reach this
    // class's overrides.
    CloseSilently();
}

void TADODataSet::SetRecordset(std::shared_ptr<TRecordSet> recordset)
{
    Close();
    m_recordset = std::move(recordset);
}

void TADODataSet::CreateDataSet()
{
    Close();
    auto recordset = std::make_shared<TRecordSet>();
    recordset->Open(FieldDefs());
    m_recordset = std::move(recordset);
    Open();
}

void TADODataSet::SetSort(const QString &sort)
{
    if (Active() && m_recordset) {
        CheckBrowseMode();
        m_recordset->SetSort(sort);
        // Stored after the record set took the order, so an exception leaves the old text.
        m_sort = sort;
        Resync();
        return;
    }
    m_sort = sort;
}

void TADODataSet::InternalOpen()
{
    if (!m_recordset || m_recordset->State() != TRecordSet::adStateOpen)
        throw EDatabaseError(u"%1: No record set to open"_s.arg(Name()));
    FieldDefs() = m_recordset->Fields();
    if (!m_sort.isEmpty())
        m_recordset->SetSort(m_sort);
    CreateFields();
}

// The record set is kept, so the data set can be opened again over it.
void TADODataSet::InternalClose() {}

TRecordView *TADODataSet::CursorView() const
{
    return m_recordset ? m_recordset->View() : nullptr;
}

bool TADODataSet::CanModify() const
{
    return TDataSet::CanModify() && m_lockType != ltReadOnly && m_recordset && !m_recordset->IsReadOnly();
}
