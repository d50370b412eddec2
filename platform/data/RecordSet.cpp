/*
 * A record set is a cursor view over a shared store of rows, and it counts as open exactly while
 * it has that view. Questions about columns and position get an answer from a closed set too,
 * while moves, edits, sorting, filtering and searching first pass a Check method that throws
 * EDatabaseError. Positions count the records the view shows, from 0, with -1 and Count() as the
 * places before and after them. Values and bookmarks go by the store row behind the position
 * instead.
 */
#include "platform/data/RecordSet.h"

#include "platform/data/FilterExpression.h"
#include "platform/data/RecordSetReader.h"
#include "platform/data/RecordSetWriter.h"
#include "platform/data/RecordStore.h"
#include "platform/data/RecordView.h"

using namespace Qt::StringLiterals;

namespace {

// Case-insensitive, "*" only with LIKE: the record set's own comparisons.
constexpr TFilterOptions RecordSetFilterOptions = TFilterOptions(foCaseInsensitive | foNoPartialCompare);

} // namespace

TRecordSet::TRecordSet() = default;
TRecordSet::~TRecordSet() = default;

bool TRecordSet::Open(QIODevice &source, QString *error)
{
    Close();
    std::shared_ptr<TRecordStore> store = TRecordSetReader::Read(source, error);
    // A failed read must stop here, because a view built over a null store would make the set
    // count as open.
    if (!store)
        return false;
    Open(std::move(store));
    return true;
}

void TRecordSet::Open(std::shared_ptr<TRecordStore> store)
{
    // Closing first also drops the sort and filter texts, which would otherwise describe an order
    // and a filter the new view does not have.
    Close();
    m_view = std::make_unique<TRecordView>(std::move(store));
}

void TRecordSet::Open(const TFieldDefs &columns)
{
    Open(std::make_shared<TRecordStore>(columns));
}

void TRecordSet::Close()
{
    m_view.reset();
    m_sort.clear();
    m_filterText.clear();
}

bool TRecordSet::Save(QIODevice &target) const
{
    if (!m_view)
        return false;
    TRecordSetWriter writer(target);
    writer.WriteSchema(m_view->Store().FieldDefs());
    // The rows are taken from the view and not from the store, so the filter and the sort order
    // shape what is written.
    writer.WriteRows(*m_view);
    return writer.Finish();
}

std::unique_ptr<TRecordSet> TRecordSet::Clone(bool readOnly) const
{
    CheckOpen();
    auto clone = std::make_unique<TRecordSet>();
    // Both sets hold the same store, so a value changed through one is read through the other. The
    // sort and filter texts stay empty to match the fresh view.
    clone->m_view = std::make_unique<TRecordView>(m_view->SharedStore());
    clone->m_readOnly = readOnly;
    return clone;
}

void TRecordSet::CheckOpen() const
{
    if (!m_view)
        throw EDatabaseError(u"The record set is closed"_s);
}

void TRecordSet::CheckCurrent() const
{
    // This has to come first, since the next test already dereferences the view.
    CheckOpen();
    if (m_view->CurrentRow() < 0)
        throw EDatabaseError(u"Either BOF or EOF is True, or the current record has been deleted"_s);
}

void TRecordSet::CheckWritable() const
{
    CheckOpen();
    if (m_readOnly)
        throw EDatabaseError(u"The record set is read-only"_s);
}

int TRecordSet::FieldCount() const
{
    return m_view ? m_view->Store().ColumnCount() : 0;
}

const TFieldDefs &TRecordSet::Fields() const
{
    // The result is a reference, so a closed set needs an empty list that outlives the call.
    static const TFieldDefs none;
    return m_view ? m_view->Store().FieldDefs() : none;
}

int TRecordSet::FieldIndex(QStringView name) const
{
    return Fields().IndexOf(name);
}

QVariant TRecordSet::FieldProperty(int column, QStringView name) const
{
    // A closed set has zero columns, so this test also turns away every column before Fields() is
    // indexed.
    if (column < 0 || column >= FieldCount())
        return QVariant();
    const TFieldDef &def = Fields()[column];
    if (name.compare(u"BASETABLENAME"_s, Qt::CaseInsensitive) == 0)
        return def.BaseTable.isEmpty() ? QVariant() : QVariant(def.BaseTable);
    if (name.compare(u"BASECOLUMNNAME"_s, Qt::CaseInsensitive) == 0)
        return def.BaseColumn.isEmpty() ? QVariant() : QVariant(def.BaseColumn);
    if (name.compare(u"KEYCOLUMN"_s, Qt::CaseInsensitive) == 0)
        return def.KeyColumn;
    return QVariant();
}

QVariant TRecordSet::Value(int column) const
{
    CheckCurrent();
    if (column < 0 || column >= FieldCount())
        throw EDatabaseError(u"Column %1 does not exist"_s.arg(column));
    return m_view->Store().Value(column, m_view->CurrentRow());
}

QVariant TRecordSet::Value(QStringView name) const
{
    const int column = FieldIndex(name);
    if (column < 0)
        throw EDatabaseError(u"Column '%1' does not exist"_s.arg(name));
    return Value(column);
}

void TRecordSet::SetValue(int column, const QVariant &value)
{
    CheckWritable();
    CheckCurrent();
    if (column < 0 || column >= FieldCount())
        throw EDatabaseError(u"Column %1 does not exist"_s.arg(column));
    m_view->Store().SetValue(column, m_view->CurrentRow(), value);
}

bool TRecordSet::Eof() const
{
    // A closed set reports both Eof and Bof, so a loop that runs until Eof does nothing on it.
    return !m_view || m_view->Eof();
}

bool TRecordSet::Bof() const
{
    return !m_view || m_view->Bof();
}

void TRecordSet::MoveFirst()
{
    CheckOpen();
    m_view->SetPosition(0);
}

void TRecordSet::MoveLast()
{
    CheckOpen();
    m_view->SetPosition(m_view->Count() - 1);
}

void TRecordSet::MoveNext()
{
    CheckOpen();
    // Stepping off the last record is allowed and ends at Count(); a further step throws. From -1
    // the step leads to record 0.
    if (m_view->Eof())
        throw EDatabaseError(u"Either BOF or EOF is True"_s);
    m_view->SetPosition(m_view->Position() + 1);
}

void TRecordSet::Move(int records)
{
    CheckOpen();
    m_view->SetPosition(m_view->Position() + records);
}

int TRecordSet::RecordCount() const
{
    return m_view ? m_view->Count() : 0;
}

int TRecordSet::AbsolutePosition() const
{
    if (!m_view || m_view->CurrentRow() < 0)
        return -1;
    return m_view->Position() + 1;
}

TBookmark TRecordSet::Bookmark() const
{
    CheckCurrent();
    // The bookmark holds the store row, not the position, so it still names the same record after
    // the order changes.
    return TBookmark{m_view->CurrentRow()};
}

void TRecordSet::SetBookmark(const TBookmark &bookmark)
{
    CheckOpen();
    // The row is looked up in the present order: a row marked at position 0 may now be at position
    // 3. A negative result means the view does not show it.
    const int position = m_view->PositionOfRow(bookmark.Row);
    if (position < 0)
        throw EDatabaseError(u"The bookmark is invalid"_s);
    m_view->SetPosition(position);
}

void TRecordSet::SetSort(const QString &sort)
{
    CheckOpen();
    // The keys are collected before the view is touched, so an error in any item leaves the old
    // order and its text in place.
    QList<TSortKey> keys;
    const TFieldDefs &defs = Fields();
    for (const QString &rawItem : sort.split(u',', Qt::SkipEmptyParts)) {
        QString item = rawItem.trimmed();
        if (item.isEmpty())
            continue;
        TSortKey key;
        key.CaseInsensitive = true;
        QString name;
        if (item.startsWith(u'[')) {
            // For "[Last Name] DESC" the bracket closes at index 10, so the name is the 9
            // characters from index 1 and "DESC" remains as the direction.
            const qsizetype close = item.indexOf(u']');
            if (close < 0)
                throw EDatabaseError(u"Sort order \"%1\": missing ]"_s.arg(sort));
            name = item.mid(1, close - 1);
            item = item.mid(close + 1).trimmed();
        } else {
            const qsizetype space = item.indexOf(u' ');
            name = space < 0 ? item : item.left(space);
            item = space < 0 ? QString() : item.mid(space + 1).trimmed();
        }
        // With nothing left after the name, the key stays ascending.
        if (item.compare(u"DESC"_s, Qt::CaseInsensitive) == 0)
            key.Descending = true;
        else if (!item.isEmpty() && item.compare(u"ASC"_s, Qt::CaseInsensitive) != 0)
            throw EDatabaseError(u"Sort order \"%1\": ASC or DESC expected"_s.arg(sort));
        key.Column = defs.IndexOf(name);
        if (key.Column < 0)
            throw EDatabaseError(u"Sort order \"%1\": column '%2' does not exist"_s.arg(sort, name));
        keys.append(key);
    }
    m_view->SetSort(keys);
    m_sort = sort;
}

void TRecordSet::SetFilter(const QString &criteria)
{
    CheckOpen();
    // Blank criteria leave this pointer null, which stands for no filter. Parsing may throw, and
    // it happens before the view changes, so bad criteria keep the old filter.
    std::shared_ptr<const TFilterExpression> filter;
    if (!criteria.trimmed().isEmpty())
        filter = std::make_shared<TFilterExpression>(criteria, Fields(), RecordSetFilterOptions);
    m_view->SetFilter(std::move(filter));
    m_view->SetPosition(0);
    m_filterText = criteria;
}

bool TRecordSet::Find(const QString &criteria, int skipRecords, TSearchDirection direction)
{
    CheckOpen();
    // Parsing comes before any move, so bad criteria leave the cursor where it was.
    const TFilterExpression expression(criteria, Fields(), RecordSetFilterOptions);
    const int step = direction == adSearchBackward ? -1 : 1;
    // A cursor outside the records is first brought to the nearest one in the search direction.
    // With 5 records, a backward search from Eof starts at 4, not 5.
    int from = m_view->Position();
    if (from < 0 && step > 0)
        from = 0;
    if (from >= m_view->Count() && step < 0)
        from = m_view->Count() - 1;
    // The skip counts shown records, matching or not: from position 4 going backward, a skip of 1
    // starts at 3. Repeating a search needs a skip of 1 to get past the last hit.
    from += skipRecords * step;
    const int found = m_view->Find(expression, from, step);
    if (found >= 0) {
        m_view->SetPosition(found);
        return true;
    }
    m_view->SetPosition(step > 0 ? m_view->Count() : -1);
    return false;
}

void TRecordSet::AddNew()
{
    CheckWritable();
    // Count() is the position just past the last shown record, so the new one is placed after it.
    m_view->InsertRecord(m_view->Count());
}

void TRecordSet::Delete()
{
    CheckWritable();
    CheckCurrent();
    m_view->DeleteAt(m_view->Position());
}
