#pragma once

#include "moxplatform_export.h"

#include "platform/data/RecordStore.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <vector>

class TFilterExpression;

/// One key of a record order.
struct TSortKey
{
    int Column = 0;
    bool Descending = false;
    bool CaseInsensitive = false;
    friend bool operator==(const TSortKey &, const TSortKey &) = default;
};

/// A cursor over a record store: the records it shows (all rows not deleted,
/// those matching its filter), their order (by its sort keys, stable) and a
/// position. Copying a view makes a clone over the same store. A view
/// rebuilds its order when the store changed structurally under it, staying
/// on the same record when it still shows it.
///
/// Position -1 is before the first record, Count() after the last.
class MOXPLATFORM_EXPORT TRecordView
{
public:
    explicit TRecordView(std::shared_ptr<TRecordStore> store);
    TRecordView(const TRecordView &other);
    TRecordView &operator=(const TRecordView &other);
    ~TRecordView();

    TRecordStore &Store() const { return *m_store; }
    const std::shared_ptr<TRecordStore> &SharedStore() const { return m_store; }

    // Asked for every record a data set moves to: inline.
    int Count() const
    {
        Sync();
        return int(m_order.size());
    }
    int Position() const
    {
        Sync();
        return m_position;
    }
    /// Moves to a position, clamped to -1 .. Count().
    void SetPosition(int position)
    {
        Sync();
        m_position = std::clamp(position, -1, int(m_order.size()));
    }
    bool Bof() const;
    bool Eof() const;
    /// The store row of the current record, -1 when there is none. Asked for
    /// every value a report prints: inline.
    int CurrentRow() const
    {
        Sync();
        if (m_position < 0 || m_position >= int(m_order.size()))
            return -1;
        return m_order[size_t(m_position)];
    }
    /// The store row at a position (0 .. Count() - 1).
    int RowAt(int position) const;
    /// The position of a store row, -1 when the view does not show it.
    int PositionOfRow(int row) const;

    const QList<TSortKey> &SortKeys() const { return m_sort; }
    /// Orders the records by the keys (empty: store order), staying on the
    /// current record.
    void SetSort(const QList<TSortKey> &keys);
    const std::shared_ptr<const TFilterExpression> &Filter() const { return m_filter; }
    /// Shows only the records the expression matches (nullptr: all), staying
    /// on the current record when it is still shown, else on the first.
    void SetFilter(std::shared_ptr<const TFilterExpression> filter);

    /// The first position from `from` on, stepping by `step` (1 or -1), whose
    /// record matches; -1 when there is none.
    int Find(const TFilterExpression &criteria, int from, int step) const;

    /// Appends a store row of nulls and shows it at a position (not sorted in);
    /// returns the row.
    int InsertRecord(int position);
    /// Deletes the record at a position from the store.
    void DeleteAt(int position);
    /// Reads the store again: filter and order applied anew.
    void Rebuild();

private:
    void Sync() const
    {
        if (m_generation != m_store->Generation())
            const_cast<TRecordView *>(this)->Rebuild();
    }
    void BuildOrder();
    void Sort();
    void InvalidateIndex() const;

    std::shared_ptr<TRecordStore> m_store;
    QList<TSortKey> m_sort;
    std::shared_ptr<const TFilterExpression> m_filter;
    mutable std::vector<int> m_order;
    mutable std::vector<int> m_rowIndex; // row -> position + 1, built on demand
    mutable int m_position = -1;
    mutable unsigned long long m_generation = 0;
};
