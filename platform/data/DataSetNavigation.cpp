// TDataSet: moving through the records, bookmarks, locating and filtering.

#include "platform/data/DataSet.h"

#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/RecordStore.h"
#include "platform/data/RecordView.h"

#include <algorithm>

using namespace Qt::StringLiterals;

bool TDataSet::IsEmpty() const
{
    // A record being inserted into an empty data set counts as content, although RecordCount is
    // still 0.
    return RecordCount() == 0 && m_state != dsInsert;
}

int TDataSet::RecordCount() const
{
    const TRecordView *view = Active() ? CursorView() : nullptr;
    return view ? view->Count() : 0;
}

int TDataSet::RecNo() const
{
    const TRecordView *view = Active() ? CursorView() : nullptr;
    // Positions count from 0 and record numbers from 1, which leaves 0 free to mean that there is
    // no current record.
    if (!view || view->CurrentRow() < 0)
        return 0;
    return view->Position() + 1;
}

void TDataSet::AfterCursorMoved(bool fireDataEvent)
{
    // Recalculates before the event, so listeners are told after the record has been brought up to
    // date. MoveBy passes false because it sends its own event with the distance moved.
    RecalcCurrent();
    if (fireDataEvent)
        DataEvent(TDataEvent::DataSetScroll);
}

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    CursorView()->SetPosition(0);
    m_bof = true;
    // On an empty data set both ends are reached at once; otherwise going to the first record
    // clears the end flag.
    m_eof = RecordCount() == 0;
    AfterCursorMoved(true);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    // Fetching comes before Count is read, because records brought now move the last position.
    FetchMoreRecords(true);
    DoBeforeScroll();
    TRecordView *view = CursorView();
    view->SetPosition(view->Count() - 1);
    m_eof = true;
    m_bof = view->Count() == 0;
    AfterCursorMoved(true);
    DoAfterScroll();
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    // The flags record an attempt to pass an end, not standing on the end record. With 10 records,
    // Next from position 8 reaches 9 and leaves m_eof false; the next call stays at 9, sets m_eof
    // and returns 0; further calls stop here.
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    TRecordView *view = CursorView();
    if (distance > 0) {
        // Fetches until the target lies within the view or nothing more comes. The 64-bit sum
        // keeps a large distance from overflowing.
        while (qint64(view->Position()) + distance >= view->Count() && FetchMoreRecords(false)) {
        }
    }
    const int count = view->Count();
    if (count == 0) {
        m_bof = m_eof = true;
        return 0;
    }
    DoBeforeScroll();
    m_bof = m_eof = false;
    // A position outside the view, such as -1, is brought into range first, so that the distance
    // is counted from a real record.
    const int from = std::clamp(view->Position(), 0, count - 1);
    qint64 target = qint64(from) + distance;
    if (target >= count) {
        target = count - 1;
        m_eof = true;
    } else if (target < 0) {
        target = 0;
        m_bof = true;
    }
    view->SetPosition(int(target));
    const int moved = int(target) - from;
    AfterCursorMoved(false);
    // Reports the distance really moved: with 3 records, MoveBy(5) from position 1 ends at 2 and
    // reports 1.
    DataEvent(TDataEvent::DataSetScroll, nullptr, moved);
    DoAfterScroll();
    return moved;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    TRecordView *view = CursorView();
    if (view->Count() == 0)
        return;
    // Numbers out of range go to the nearest record: with 10 records, 0 becomes position 0 and 25
    // becomes position 9.
    const int target = std::clamp(recNo, 1, view->Count()) - 1;
    // Staying on the same record fires no scroll events and leaves m_bof and m_eof as they are.
    if (target == view->Position())
        return;
    DoBeforeScroll();
    view->SetPosition(target);
    m_bof = m_eof = false;
    AfterCursorMoved(true);
    DoAfterScroll();
}

void TDataSet::CursorPosChanged()
{
    TRecordView *view = CursorView();
    if (!view)
        return;
    // Brings the cursor back into range after the view has changed, for example from position 7 to
    // 4 when 5 records remain. It fires no events; Resync does that afterwards.
    const int count = view->Count();
    if (count == 0) {
        m_bof = m_eof = true;
        return;
    }
    if (view->Position() < 0)
        view->SetPosition(0);
    else if (view->Position() >= count)
        view->SetPosition(count - 1);
}

void TDataSet::Resync()
{
    CheckActive();
    CursorPosChanged();
    if (RecordCount() > 0)
        m_bof = m_eof = false;
    RecalcCurrent();
    DataEvent(TDataEvent::DataSetChange);
}

// --- bookmarks ------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const
{
    const TRecordView *view = Active() ? CursorView() : nullptr;
    // Holds the row given by CurrentRow rather than the position, and PositionOfRow turns it back
    // into a position when the bookmark is used.
    return TBookmark{view ? view->CurrentRow() : -1};
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    const TRecordView *view = Active() ? CursorView() : nullptr;
    return view && !bookmark.IsNull() && view->PositionOfRow(bookmark.Row) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    CheckBrowseMode();
    TRecordView *view = CursorView();
    // The lookup comes before the scroll events, so an unknown bookmark throws with the cursor and
    // the end flags unchanged.
    const int position = view->PositionOfRow(bookmark.Row);
    if (position < 0)
        throw EDatabaseError(u"%1: Record not found"_s.arg(Name()));
    DoBeforeScroll();
    view->SetPosition(position);
    m_bof = m_eof = false;
    AfterCursorMoved(true);
    DoAfterScroll();
}

// --- locating -------------------------------------------------------------

bool TDataSet::RecordMatches(const QList<TField *> &fields, const QVariantList &values, int position,
                             TLocateOptions options)
{
    for (int i = 0; i < fields.size(); ++i) {
        TField *field = fields.at(i);
        // A key missing from a short list reads as an invalid value, that is as null: two keys for
        // three fields ask for a null third field.
        const QVariant key = values.value(i);
        const QVariant value = FieldValueAt(field, position);
        const bool keyNull = DataTypes::IsNullValue(key);
        if (keyNull || !value.isValid()) {
            // Null matches null and nothing else; when both are null the comparison goes on with
            // the next field.
            if (keyNull != !value.isValid())
                return false;
            continue;
        }
        if (DataTypes::IsTextType(field->DataType())) {
            const QString text = value.toString();
            const QString keyText = DataTypes::ValueToText(key);
            const Qt::CaseSensitivity cs =
                options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // With loPartialKey the key "Sm" finds "Smith"; adding loCaseInsensitive lets "sm"
            // find it too. Both options apply to text fields alone.
            const bool match =
                options.testFlag(loPartialKey) ? text.startsWith(keyText, cs) : text.compare(keyText, cs) == 0;
            if (!match)
                return false;
            continue;
        }
        QVariant typedKey;
        try {
            typedKey = DataTypes::ConvertValue(key, field->DataType());
        } catch (const EConvertError &) {
            // A key that cannot become the field's type, such as "abc" for an integer field,
            // counts as no match instead of ending the search with an exception.
            return false;
        }
        if (!typedKey.isValid() || DataTypes::CompareValues(value, typedKey) != 0)
            return false;
    }
    return true;
}

int TDataSet::FindRecord(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    const QList<TField *> fields = GetFieldList(keyFields);
    if (fields.isEmpty())
        return -1;
    QVariantList values;
    // One field takes the key value whole, while several fields expect a list in the same order as
    // the field names.
    if (fields.size() == 1)
        values.append(keyValues);
    else
        values = keyValues.toList();
    TRecordView *view = CursorView();
    // Scans the view from its start and returns the first match. Values are read by position, so
    // the cursor stays put and records outside the view are not found.
    for (int i = 0; i < view->Count(); ++i) {
        if (RecordMatches(fields, values, i, options))
            return i;
    }
    return -1;
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    const int position = FindRecord(keyFields, keyValues, options);
    // A failed search returns before any scroll event and leaves the current record in place.
    if (position < 0)
        return false;
    DoBeforeScroll();
    CursorView()->SetPosition(position);
    m_bof = m_eof = false;
    AfterCursorMoved(true);
    DoAfterScroll();
    return true;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    const int position = FindRecord(keyFields, keyValues, TLocateOptions());
    if (position < 0)
        return QVariant();
    const QList<TField *> fields = GetFieldList(resultFields);
    // One result field gives its plain value and several give a list in field order. The current
    // record does not change, unlike in Locate.
    if (fields.size() == 1)
        return DataTypes::StandardValue(FieldValueAt(fields.front(), position));
    QVariantList values;
    for (TField *field : fields)
        values.append(DataTypes::StandardValue(FieldValueAt(field, position)));
    return values;
}

bool TDataSet::FetchMoreRecords(bool)
{
    // Nothing more can be brought here, and the false result ends the fetch loop in MoveBy.
    return false;
}

// --- filtering ------------------------------------------------------------

std::shared_ptr<const TFilterExpression> TDataSet::ActiveFilter() const
{
    const TRecordView *view = CursorView();
    if (!m_filtered || m_filter.trimmed().isEmpty() || !view)
        return nullptr;
    // The expression is built against the store's field definitions. Building it may throw, which
    // SetFilter and SetFiltered answer by restoring their old setting.
    return std::make_shared<TFilterExpression>(m_filter, view->Store().FieldDefs(), m_filterOptions);
}

void TDataSet::ApplyFilter()
{
    TRecordView *view = Active() ? CursorView() : nullptr;
    if (!view)
        return;
    CheckBrowseMode();
    // The new filter is built before the view is touched, so an expression that fails leaves the
    // view's present filter in force.
    view->SetFilter(ActiveFilter());
    // The old position means nothing among the newly filtered records, so the cursor starts again
    // at the first.
    view->SetPosition(0);
    m_bof = true;
    m_eof = view->Count() == 0;
    RecalcCurrent();
    DataEvent(TDataEvent::DataSetChange);
}

void TDataSet::SetFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    const QString previous = m_filter;
    // ActiveFilter reads m_filter, so the text must be set before ApplyFilter runs and put back if
    // that throws. While filtering is off the text is just stored.
    m_filter = filter;
    if (m_filtered) {
        try {
            ApplyFilter();
        } catch (...) {
            m_filter = previous;
            throw;
        }
    }
}

void TDataSet::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    try {
        ApplyFilter();
    } catch (...) {
        m_filtered = !filtered;
        throw;
    }
}

void TDataSet::SetFilterOptions(TFilterOptions options)
{
    if (options == m_filterOptions)
        return;
    m_filterOptions = options;
    // Without filtering the options are stored and take effect when it is switched on.
    if (m_filtered)
        ApplyFilter();
}

// --- data-aware controls ----------------------------------------------------
