// Delta packets and snapshots with pending changes.

#include "platform/data/DataPacket.h"

#include "platform/core/Exception.h"
#include "platform/data/DataPacket_p.h"
#include "platform/data/RecordStore.h"

#include <QXmlStreamWriter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace DataPacket {

namespace {

using DataTypes::IsNullValue;

// Leaves out NULL values, and with a changed list also the columns it does not mark; a list
// shorter than the columns counts as not changed for the rest. A column set to NULL and one left
// alone therefore look the same here, and WriteChange tells them apart.
void WriteValues(QXmlStreamWriter &xml, const TFieldDefs &defs, const QVariantList &values, const QList<bool> *changed)
{
    for (int column = 0; column < defs.Count() && column < values.size(); ++column) {
        if (changed && !(column < changed->size() && changed->at(column)))
            continue;
        const QVariant &value = values.at(column);
        if (!IsNullValue(value))
            xml.writeAttribute(defs[column].Name, Detail::ValueText(value, defs[column].DataType));
    }
}

// Must run while the ROW element is still open and after its attributes, since CHANGE becomes a
// child of that row.
void WriteChange(QXmlStreamWriter &xml, const TFieldDefs &defs, const TDeltaRow &row)
{
    QStringList nulls;
    if (row.Kind == TChangeKind::Modify) {
        for (int column = 0; column < defs.Count(); ++column) {
            if (row.IsChanged(column) && IsNullValue(row.Values.value(column)))
                nulls.append(defs[column].Name);
        }
    }
    // A row with nothing to add gets no CHANGE element, which is the usual case in a snapshot,
    // where Id is 0.
    if (row.Id == 0 && nulls.isEmpty() && row.Error.isEmpty())
        return;
    xml.writeEmptyElement(u"CHANGE"_s);
    if (row.Id != 0)
        xml.writeAttribute(u"Id"_s, QString::number(row.Id));
    if (!nulls.isEmpty())
        xml.writeAttribute(u"Null"_s, nulls.join(u' '));
    if (!row.Error.isEmpty())
        xml.writeAttribute(u"Error"_s, row.Error);
}

// Turns rows into changes. A modification spans two ROW elements, so the original values wait in
// m_original until the row with RowState 8 takes them.
class TDeltaReader : public Detail::TPacketReader
{
public:
    using TPacketReader::TPacketReader;
    // Moves the delta out, so call it once, after Read has succeeded.
    TDelta TakeDelta() { return std::move(m_delta); }

protected:
    void FieldsRead(const TFieldDefs &defs) override { m_delta.Fields = defs; }

    bool ReadRow(int row) override
    {
        const auto state = RowState(row);
        if (!state)
            return false;
        const int columns = Defs().Count();
        TDeltaRow change;
        change.Changed.fill(false, columns);
        QVariantList values(columns);
        const bool read = ReadValues(row, [&](int column, QStringView text) {
            const auto value = ReadValue(column, text, row);
            if (!value)
                return false;
            try {
                // Brings the value into the representation that TDeltaRow promises for its field
                // type.
                values[column] = DataTypes::ConvertValue(*value, Defs()[column].DataType);
            } catch (const Exception &e) {
                // The text reads as the field type but the column cannot hold it. The exception
                // becomes a Fail, so the caller gets an error text instead of a throw.
                return FailNotFitting(column, text, row, e);
            }
            change.Changed[column] = true;
            return true;
        });
        if (!read)
            return false;
        // Must come before the switch: it guarantees that m_original is filled when a modification
        // dereferences it below.
        if (!CheckChangeState(*state, m_original.has_value(), false, row))
            return false;
        switch (*state) {
        // Original values add no change of their own. The CHANGE element is still read, because
        // that call also consumes the end of the row.
        case Detail::OriginalState: {
            m_original = std::move(values);
            Detail::TChangeInfo ignored;
            return ReadChangeElement(ignored, row);
        }
        case int(TChangeKind::Insert):
        case int(TChangeKind::Delete):
            change.Kind = TChangeKind(*state);
            (change.Kind == TChangeKind::Insert ? change.Values : change.Original) = std::move(values);
            // Changed has a meaning for modifications only; DeltaRowOf leaves it empty for the
            // other kinds too, so rows of both origins compare equal.
            change.Changed.clear();
            break;
        case int(TChangeKind::Modify):
            change.Kind = TChangeKind::Modify;
            change.Original = std::move(*m_original);
            change.Values = std::move(values);
            // Moving the list out leaves the optional engaged, so without the reset AwaitsChange
            // would still report a missing change.
            m_original.reset();
            break;
        }
        Detail::TChangeInfo info;
        if (!ReadChangeElement(info, row))
            return false;
        change.Id = info.Id;
        change.Error = info.Error;
        // The listed columns already hold an invalid QVariant in Values, so marking them changed
        // is enough. A column that also has an attribute in this row is refused as contradictory.
        // The kind is tested first because Changed is empty for inserts and deletes.
        for (const int column : std::as_const(info.NullColumns)) {
            if (change.Kind != TChangeKind::Modify || change.Changed.at(column))
                return Fail(u"row %1 cannot set field '%2' to NULL"_s.arg(row + 1).arg(Defs()[column].Name));
            change.Changed[column] = true;
        }
        m_delta.Rows.append(std::move(change));
        return true;
    }

    bool AwaitsChange() const override { return m_original.has_value(); }

private:
    TDelta m_delta;
    std::optional<QVariantList> m_original;
};

} // namespace

namespace Detail {

// A modification of a field from 1 to 2 gives two rows: RowState 1 with the value 1, then RowState
// 8 with the value 2. CHANGE goes into the second.
void WriteDeltaRow(QXmlStreamWriter &xml, const TFieldDefs &defs, const TDeltaRow &row)
{
    if (row.Kind == TChangeKind::Modify) {
        xml.writeEmptyElement(u"ROW"_s);
        xml.writeAttribute(u"RowState"_s, QString::number(OriginalState));
        WriteValues(xml, defs, row.Original, nullptr);
    }
    xml.writeStartElement(u"ROW"_s);
    xml.writeAttribute(u"RowState"_s, QString::number(int(row.Kind)));
    switch (row.Kind) {
    case TChangeKind::Insert:
        WriteValues(xml, defs, row.Values, nullptr);
        break;
    case TChangeKind::Delete:
        WriteValues(xml, defs, row.Original, nullptr);
        break;
    case TChangeKind::Modify:
        WriteValues(xml, defs, row.Values, &row.Changed);
        break;
    }
    WriteChange(xml, defs, row);
    xml.writeEndElement(); // ROW
}

} // namespace Detail

QString WriteDelta(const TDelta &delta)
{
    QString body;
    QXmlStreamWriter xml(&body);
    Detail::WriteHead(xml, delta.Fields, true);
    for (const TDeltaRow &row : delta.Rows)
        Detail::WriteDeltaRow(xml, delta.Fields, row);
    return Detail::Finish(xml, body);
}

std::optional<TDelta> ReadDelta(QStringView xml, QString *error)
{
    TDeltaReader reader(xml);
    if (!reader.Read(error))
        return std::nullopt;
    return reader.TakeDelta();
}

TDeltaRow DeltaRowOf(const TRecordStore &store, int row, const TRowChange &change)
{
    TDeltaRow delta;
    delta.Kind = change.Kind;
    // Counted from 1 because 0 means no number: row 0 gets Id 1.
    delta.Id = qint64(row) + 1;
    delta.Original = change.Original;
    if (change.Kind == TChangeKind::Delete)
        return delta;
    delta.Values = store.RowValues(row);
    if (change.Kind == TChangeKind::Modify) {
        delta.Changed.fill(false, store.ColumnCount());
        for (int column = 0; column < store.ColumnCount(); ++column) {
            const QVariant original = change.Original.value(column);
            const QVariant &value = delta.Values.at(column);
            // NULL against a value is a change in either direction, two NULLs are not, and
            // CompareValues is asked only when both sides have a value.
            delta.Changed[column] = IsNullValue(original) != IsNullValue(value)
                                    || (!IsNullValue(value) && DataTypes::CompareValues(original, value) != 0);
        }
    }
    return delta;
}

TDelta DeltaOf(const TRecordStore &store, const TRowChanges &changes)
{
    TDelta delta;
    delta.Fields = store.FieldDefs();
    QList<int> rows = changes.keys();
    // A QHash has no defined order of keys, so sorting is what gives store row order.
    std::sort(rows.begin(), rows.end());
    for (const int row : std::as_const(rows)) {
        TDeltaRow change = DeltaRowOf(store, row, changes.value(row));
        // The kind has to be tested as well: inserts and deletes have an empty Changed and would
        // otherwise be dropped.
        if (change.Kind == TChangeKind::Modify && !change.Changed.contains(true))
            continue;
        delta.Rows.append(std::move(change));
    }
    return delta;
}

QString WriteSnapshot(const TRecordStore &store, const TRowChanges &changes)
{
    QString body;
    QXmlStreamWriter xml(&body);
    const TFieldDefs &defs = store.FieldDefs();
    Detail::WriteHead(xml, defs, false);
    for (int row = 0; row < store.RowCount(); ++row) {
        const auto change = changes.constFind(row);
        // The change is looked up before the deleted flag, since a deleted row with a change must
        // be written and one without must not.
        if (change == changes.cend()) {
            if (!store.IsDeleted(row))
                Detail::WriteStoreRow(xml, store, row);
            continue;
        }
        TDeltaRow written = DeltaRowOf(store, row, *change);
        // Row numbers mean nothing outside this store, so the snapshot carries no Id. Unlike
        // DeltaOf, a modification that changes nothing is still written.
        written.Id = 0;
        Detail::WriteDeltaRow(xml, defs, written);
    }
    return Detail::Finish(xml, body);
}

} // namespace DataPacket
