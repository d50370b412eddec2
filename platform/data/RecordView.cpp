/*
 * Keeps a list of store row numbers that one cursor shows, filtered and sorted, with a position
 * into it. Reads and moves first compare the remembered store generation with the current one and
 * rebuild the list when they differ, so several views can share one store. Edits made through this
 * view patch the list in place instead. A reverse index from row to position is built only when
 * asked for.
 */
#include "platform/data/RecordView.h"

#include "platform/data/FilterExpression.h"
#include "platform/data/RecordStore.h"

#include <algorithm>

TRecordView::TRecordView(std::shared_ptr<TRecordStore> store) : m_store(std::move(store))
{
    Q_ASSERT(m_store);
    BuildOrder();
    m_position = m_order.empty() ? -1 : 0;
}

TRecordView::TRecordView(const TRecordView &other) = default;
TRecordView &TRecordView::operator=(const TRecordView &other) = default;
TRecordView::~TRecordView() = default;

void TRecordView::InvalidateIndex() const
{
    m_rowIndex.clear();
}

void TRecordView::BuildOrder()
{
    const TRecordStore &store = *m_store;
    m_order.clear();
    m_order.reserve(size_t(store.RowCount()));
    for (int row = 0; row < store.RowCount(); ++row) {
        if (store.IsDeleted(row))
            continue;
        if (m_filter && !m_filter->Matches(store, row))
            continue;
        m_order.push_back(row);
    }
    // Rows were collected in ascending store order, which the stable sort keeps among records with
    // equal keys.
    Sort();
    InvalidateIndex();
    // Must be set before PositionOfRow is called, or its Sync would enter Rebuild again.
    m_generation = store.Generation();
}

void TRecordView::Sort()
{
    if (m_sort.isEmpty())
        return;
    const TRecordStore &store = *m_store;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        for (const TSortKey &key : m_sort) {
            const int c = store.Column(key.Column).Compare(a, b, key.CaseInsensitive);
            // Nulls compare lowest, so a descending key puts them last.
            if (c != 0)
                return key.Descending ? c > 0 : c < 0;
        }
        return false;
    });
}

void TRecordView::Rebuild()
{
    // Reads the old order directly, since CurrentRow would sync and re-enter Rebuild.
    const int current = (m_position >= 0 && size_t(m_position) < m_order.size()) ? m_order[size_t(m_position)] : -1;
    const bool wasEof = !m_order.empty() && m_position >= int(m_order.size());
    BuildOrder();
    const int found = current >= 0 ? PositionOfRow(current) : -1;
    if (found >= 0)
        m_position = found;
    else if (wasEof)
        m_position = int(m_order.size());
    else
        m_position = std::min(std::max(m_position, m_order.empty() ? -1 : 0), int(m_order.size()));
}

bool TRecordView::Bof() const
{
    Sync();
    return m_order.empty() || m_position < 0;
}

bool TRecordView::Eof() const
{
    Sync();
    return m_order.empty() || m_position >= int(m_order.size());
}

int TRecordView::RowAt(int position) const
{
    Sync();
    return m_order[size_t(position)];
}

int TRecordView::PositionOfRow(int row) const
{
    if (row < 0)
        return -1;
    if (m_generation != m_store->Generation())
        Sync();
    // Entries hold position + 1, leaving 0 for rows not shown: with order {4, 2}, row 4 holds 1
    // and gives position 0, while row 3 holds 0 and gives -1.
    if (m_rowIndex.empty() && !m_order.empty()) {
        m_rowIndex.assign(size_t(m_store->RowCount()), 0);
        for (size_t i = 0; i < m_order.size(); ++i)
            m_rowIndex[size_t(m_order[i])] = int(i) + 1;
    }
    if (size_t(row) >= m_rowIndex.size())
        return -1;
    return m_rowIndex[size_t(row)] - 1;
}

void TRecordView::SetSort(const QList<TSortKey> &keys)
{
    Sync();
    const int current = CurrentRow();
    m_sort = keys;
    BuildOrder();
    if (current >= 0)
        m_position = PositionOfRow(current);
}

void TRecordView::SetFilter(std::shared_ptr<const TFilterExpression> filter)
{
    Sync();
    const int current = CurrentRow();
    m_filter = std::move(filter);
    BuildOrder();
    const int found = PositionOfRow(current);
    // The first record also becomes current when there was none before.
    m_position = found >= 0 ? found : (m_order.empty() ? -1 : 0);
}

int TRecordView::Find(const TFilterExpression &criteria, int from, int step) const
{
    Sync();
    const TRecordStore &store = *m_store;
    for (int i = from; i >= 0 && i < int(m_order.size()); i += step) {
        if (criteria.Matches(store, m_order[size_t(i)]))
            return i;
    }
    return -1;
}

int TRecordView::InsertRecord(int position)
{
    Sync();
    const int row = m_store->AppendRow();
    position = std::clamp(position, 0, int(m_order.size()));
    m_order.insert(m_order.begin() + position, row);
    InvalidateIndex();
    // Taking over the new generation prevents a rebuild, which would sort the null row elsewhere
    // or filter it out.
    m_generation = m_store->Generation();
    m_position = position;
    return row;
}

void TRecordView::DeleteAt(int position)
{
    Sync();
    if (position < 0 || position >= int(m_order.size()))
        return;
    m_store->DeleteRow(m_order[size_t(position)]);
    m_order.erase(m_order.begin() + position);
    InvalidateIndex();
    m_generation = m_store->Generation();
    // The following record moves into this position; deleting the last of several leaves the view
    // at Eof.
    m_position = std::min(position, int(m_order.size()));
    if (m_order.empty())
        m_position = -1;
}
