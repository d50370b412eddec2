/*
 * Holds records column by column: each column keeps its values in one typed array, and a row is
 * the same index across them all. Rows are appended in two steps, first one value to every column,
 * then CommitAppendedRow to count the row. Deleting only sets a mark, so row indexes stay valid
 * and a row can be restored. Null is kept in three ways: a reserved id for text, -1 for booleans,
 * and a parallel flag array for the other storages. The decimals of a column share one scale,
 * which grows when a value needs more digits.
 */
#include "platform/data/RecordStore.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// Picks the array that will hold the column. The group tests run first, so the switch sees only
// what they leave; a type named nowhere here is held as text.
TColumnData::TStorage TColumnData::StorageOf(TFieldType type)
{
    using S = TColumnData::TStorage;
    if (DataTypes::IsIntegerType(type))
        return S::Integer;
    if (DataTypes::IsDecimalType(type))
        return S::Decimal;
    if (DataTypes::IsDateTimeType(type))
        return S::DateTime;
    switch (type) {
    case ftFloat:
        return S::Float;
    case ftBoolean:
        return S::Boolean;
    case ftBlob:
        return S::Bytes;
    default:
        return S::Text;
    }
}

namespace {

template <class T>
int Sign(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// Currency ignores the given scale and uses 4; other types have it clamped, so -1 becomes 0.
TColumnData::TColumnData(TFieldType type, int scale)
    : m_type(type),
      m_storage(StorageOf(type)),
      m_scale(type == ftCurrency ? 4 : std::clamp(scale, 0, TDecimal::MaxDigits))
{}

void TColumnData::Reserve(int rows)
{
    const size_t n = size_t(std::max(rows, 0));
    switch (m_storage) {
    // Only the ids are reserved here, not the pool of strings they point into.
    case TStorage::Text:
        m_textIds.reserve(n);
        break;
    case TStorage::Integer:
    case TStorage::DateTime:
        m_ints.reserve(n);
        m_nulls.reserve(n);
        break;
    case TStorage::Float:
        m_floats.reserve(n);
        m_nulls.reserve(n);
        break;
    case TStorage::Decimal:
        m_decimals.reserve(n);
        m_nulls.reserve(n);
        break;
    // No null flags to reserve: a boolean carries its null in the value itself.
    case TStorage::Boolean:
        m_bools.reserve(n);
        break;
    case TStorage::Bytes:
        m_bytes.reserve(n);
        m_nulls.reserve(n);
        break;
    }
}

QVariant TColumnData::Value(int row) const
{
    // Must come first, because a null row's slot holds a filler or an old value, and for text an
    // id that is no index into the pool.
    if (IsNull(row))
        return QVariant();
    switch (m_storage) {
    case TStorage::Text:
        return Text(row);
    case TStorage::Integer:
        if (m_type == ftLargeint)
            return Integer(row);
        // Integer types other than ftLargeint are stored as 64 bits but handed out as int.
        return int(Integer(row));
    case TStorage::Float:
        return Float(row);
    case TStorage::Decimal:
        return QVariant::fromValue(Decimal(row));
    case TStorage::Boolean:
        return Boolean(row);
    case TStorage::DateTime:
        if (m_type == ftDate)
            return DataTypes::CodeToDate(DateTime(row));
        if (m_type == ftTime)
            return DataTypes::CodeToTime(DateTime(row));
        return DataTypes::CodeToDateTime(DateTime(row));
    case TStorage::Bytes:
        return Bytes(row);
    }
    return QVariant();
}

void TColumnData::AppendNullFlag(bool isNull)
{
    m_nulls.push_back(isNull);
}

// Pushes a filler along with the flag, so that values and flags keep the same length and a row
// index fits both.
void TColumnData::AppendNull()
{
    switch (m_storage) {
    case TStorage::Text:
        m_textIds.push_back(NullText);
        break;
    case TStorage::Integer:
    case TStorage::DateTime:
        m_ints.push_back(0);
        AppendNullFlag(true);
        break;
    case TStorage::Float:
        m_floats.push_back(0);
        AppendNullFlag(true);
        break;
    case TStorage::Decimal:
        m_decimals.push_back(0);
        AppendNullFlag(true);
        break;
    case TStorage::Boolean:
        m_bools.push_back(-1);
        break;
    case TStorage::Bytes:
        m_bytes.emplace_back();
        AppendNullFlag(true);
        break;
    }
    ++m_size;
}

// Puts a string in the pool without adding a row; the returned id goes to AppendTextId. Several
// rows may use one id.
quint32 TColumnData::AddText(const QString &text)
{
    m_texts.push_back(text);
    return quint32(m_texts.size() - 1);
}

void TColumnData::AppendTextId(quint32 id)
{
    m_textIds.push_back(id);
    ++m_size;
}

void TColumnData::AppendInteger(qint64 value)
{
    m_ints.push_back(value);
    AppendNullFlag(false);
    ++m_size;
}

void TColumnData::AppendFloat(double value)
{
    m_floats.push_back(value);
    AppendNullFlag(false);
    ++m_size;
}

// Brings the whole column to a larger scale. With scale 2, 1.50 is stored as 150; raising to 3
// makes it 1500. A smaller or equal scale changes nothing, so the scale never shrinks.
bool TColumnData::RaiseScale(int scale)
{
    if (scale <= m_scale)
        return true;
    // Every stored mantissa must still fit at the larger scale.
    std::vector<TDecimal::TMantissa> raised(m_decimals.size());
    for (size_t i = 0; i < m_decimals.size(); ++i) {
        const std::optional<TDecimal> d = TDecimal(m_decimals[i], m_scale).Rescaled(scale);
        if (!d)
            return false;
        raised[i] = d->Mantissa();
    }
    // Reached only when every value fitted; a failure above leaves the mantissas and the scale as
    // they were.
    m_decimals.swap(raised);
    m_scale = scale;
    return true;
}

// Appends nothing when it returns false, so the caller must still fill the row's slot, as
// AppendRowFrom does with a null.
bool TColumnData::AppendDecimal(const TDecimal &value)
{
    TDecimal v = value;
    // Rounding before the scale test keeps extra digits from raising the scale of a currency
    // column.
    if (m_type == ftCurrency)
        v = v.Rounded(4);
    if (v.Scale() > m_scale && !RaiseScale(v.Scale()))
        return false;
    const std::optional<TDecimal> d = v.Rescaled(m_scale);
    if (!d)
        return false;
    m_decimals.push_back(d->Mantissa());
    AppendNullFlag(false);
    ++m_size;
    return true;
}

// Takes the mantissa as already being at the column's scale: at scale 2, 150 means 1.50. Nothing
// is checked or rescaled.
void TColumnData::AppendMantissa(TDecimal::TMantissa mantissa)
{
    m_decimals.push_back(mantissa);
    AppendNullFlag(false);
    ++m_size;
}

void TColumnData::AppendBoolean(bool value)
{
    m_bools.push_back(value ? 1 : 0);
    ++m_size;
}

void TColumnData::AppendDateTime(qint64 code)
{
    m_ints.push_back(code);
    AppendNullFlag(false);
    ++m_size;
}

void TColumnData::AppendBytes(const QByteArray &value)
{
    m_bytes.push_back(value);
    AppendNullFlag(false);
    ++m_size;
}

// Stores a ready code with no conversion and makes a null row non-null.
void TColumnData::SetDateTime(int row, qint64 code)
{
    m_ints[size_t(row)] = code;
    m_nulls[size_t(row)] = false;
}

void TColumnData::Set(int row, const QVariant &value)
{
    const size_t r = size_t(row);
    const bool null = DataTypes::IsNullValue(value);
    switch (m_storage) {
    case TStorage::Text:
        if (null) {
            m_textIds[r] = NullText;
        } else {
            const QString text = value.toString();
            // The null test guards the pool lookup. A changed text gets a new pool entry, since
            // overwriting the old one would change other rows with the same id.
            if (m_textIds[r] == NullText || m_texts[m_textIds[r]] != text)
                m_textIds[r] = AddText(text);
        }
        return;
    case TStorage::Boolean:
        m_bools[r] = null ? -1 : (value.toBool() ? 1 : 0);
        return;
    default:
        break;
    }
    // The old value stays in its array; the flag alone makes the row null.
    if (null) {
        m_nulls[r] = true;
        return;
    }
    switch (m_storage) {
    case TStorage::Integer:
        m_ints[r] = value.toLongLong();
        break;
    case TStorage::DateTime:
        if (value.typeId() == QMetaType::QDate)
            m_ints[r] = DataTypes::DateTimeCode(value.toDate(), QTime());
        else if (value.typeId() == QMetaType::QTime)
            m_ints[r] = DataTypes::DateTimeCode(QDate(), value.toTime());
        else {
            const QDateTime dt = value.toDateTime();
            m_ints[r] = DataTypes::DateTimeCode(dt.date(), dt.time());
        }
        break;
    case TStorage::Float:
        m_floats[r] = value.toDouble();
        break;
    case TStorage::Decimal: {
        TDecimal d = value.value<TDecimal>();
        if (m_type == ftCurrency)
            d = d.Rounded(4);
        if (d.Scale() > m_scale && !RaiseScale(d.Scale()))
            throw EConvertError(u"%1 cannot be held by the column"_s.arg(d.ToString()));
        const std::optional<TDecimal> scaled = d.Rescaled(m_scale);
        if (!scaled)
            throw EConvertError(u"%1 cannot be held by the column"_s.arg(d.ToString()));
        m_decimals[r] = scaled->Mantissa();
        break;
    }
    case TStorage::Bytes:
        m_bytes[r] = value.toByteArray();
        break;
    default:
        break;
    }
    // Cleared last, so a decimal that throws leaves the row's value and null state untouched.
    m_nulls[r] = false;
}

// Nulls sort before all values and equal each other. Only text heeds caseInsensitive.
int TColumnData::Compare(int rowA, int rowB, bool caseInsensitive) const
{
    const bool nullA = IsNull(rowA);
    const bool nullB = IsNull(rowB);
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    switch (m_storage) {
    case TStorage::Text: {
        const int c =
            QString::compare(Text(rowA), Text(rowB), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case TStorage::Integer:
    case TStorage::DateTime:
        return Sign(m_ints[size_t(rowA)], m_ints[size_t(rowB)]);
    case TStorage::Float:
        return Sign(m_floats[size_t(rowA)], m_floats[size_t(rowB)]);
    case TStorage::Decimal:
        // Mantissas compare directly because the column has one scale: at scale 2, 1.5 is 150 and
        // 1.25 is 125.
        return Sign(m_decimals[size_t(rowA)], m_decimals[size_t(rowB)]);
    case TStorage::Boolean:
        return Sign(m_bools[size_t(rowA)], m_bools[size_t(rowB)]);
    case TStorage::Bytes:
        return Sign(m_bytes[size_t(rowA)], m_bytes[size_t(rowB)]);
    }
    return 0;
}

TRecordStore::TRecordStore(const TFieldDefs &defs) : m_defs(defs)
{
    m_columns.reserve(size_t(defs.Count()));
    for (const TFieldDef &def : defs)
        m_columns.emplace_back(def.DataType, def.Scale);
}

TRecordStore::~TRecordStore() = default;

// Converts to the column's type first, since Set expects a value its storage can read.
void TRecordStore::SetValue(int column, int row, const QVariant &value)
{
    TColumnData &c = Column(column);
    c.Set(row, DataTypes::ConvertValue(value, c.DataType()));
}

int TRecordStore::AppendRow()
{
    for (TColumnData &c : m_columns)
        c.AppendNull();
    CommitAppendedRow();
    return m_rowCount - 1;
}

// Copies by position, and the source's storage picks the append call, so both stores need matching
// column storages.
int TRecordStore::AppendRowFrom(const TRecordStore &source, int row)
{
    bool lost = false;
    for (int c = 0; c < ColumnCount(); ++c) {
        const TColumnData &from = source.Column(c);
        TColumnData &to = m_columns[size_t(c)];
        if (from.IsNull(row)) {
            to.AppendNull();
            continue;
        }
        switch (from.Storage()) {
        case TColumnData::TStorage::Text:
            to.AppendText(from.Text(row));
            break;
        case TColumnData::TStorage::Integer:
            to.AppendInteger(from.Integer(row));
            break;
        case TColumnData::TStorage::Float:
            to.AppendFloat(from.Float(row));
            break;
        case TColumnData::TStorage::Decimal:
            if (!to.AppendDecimal(from.Decimal(row))) {
                to.AppendNull(); // the row stays whole; the caller hears of it
                lost = true;
            }
            break;
        case TColumnData::TStorage::Boolean:
            to.AppendBoolean(from.Boolean(row));
            break;
        case TColumnData::TStorage::DateTime:
            to.AppendDateTime(from.DateTime(row));
            break;
        case TColumnData::TStorage::Bytes:
            to.AppendBytes(from.Bytes(row));
            break;
        }
    }
    CommitAppendedRow();
    // Thrown only after the row is committed: the new row exists, with null for each decimal that
    // did not fit. The message counts from 1, so row 0 is reported as 1.
    if (lost)
        throw EConvertError(u"A decimal value of row %1 does not fit its column"_s.arg(row + 1));
    return m_rowCount - 1;
}

// Call once per row, after every column has received its value; the column lengths are not checked
// here.
void TRecordStore::CommitAppendedRow()
{
    m_deleted.push_back(false);
    ++m_rowCount;
    ++m_generation;
}

void TRecordStore::Reserve(int rows)
{
    m_deleted.reserve(size_t(std::max(rows, 0)));
    for (TColumnData &c : m_columns)
        c.Reserve(rows);
}

void TRecordStore::DeleteRow(int row)
{
    // Repeating the call on a deleted row leaves the generation alone, so it moves only on a real
    // change.
    if (!m_deleted[size_t(row)]) {
        m_deleted[size_t(row)] = true;
        ++m_generation;
    }
}

// Gives the values in column order, for rows marked deleted too.
QVariantList TRecordStore::RowValues(int row) const
{
    QVariantList values;
    values.reserve(ColumnCount());
    for (const TColumnData &column : m_columns)
        values.append(column.Value(row));
    return values;
}

void TRecordStore::RestoreRow(int row)
{
    if (m_deleted[size_t(row)]) {
        m_deleted[size_t(row)] = false;
        ++m_generation;
    }
}
