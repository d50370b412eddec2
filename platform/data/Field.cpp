/*
 * Reads and writes one column of a data set's current record. A typed read first asks StoreCell
 * for the value's place in the record store; where there is no such cell, or its storage is of
 * another kind, the read goes through RawValue, which asks the data set for a variant. Setters all
 * end in WriteValue, which hands the value to the data set. The name, size, type and kind may
 * change only while the data set passes CheckFieldsClosed, because opening binds the field to a
 * column and a slot.
 */
#include "platform/data/Field.h"

#include "platform/data/DataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/RecordStore.h"
#include "platform/data/RecordView.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// What a null stored text reads as.
const QString NullText;
} // namespace

TField::TField(TComponent *owner) : TField(owner, ftString) {}

TField::TField(TComponent *owner, TFieldType dataType) : TComponentObject(owner), m_dataType(dataType) {}

TField::~TField()
{
    // The guarded pointer turns null when the data set is destroyed first, so a field that
    // outlives its data set skips this step.
    if (m_dataSet)
        m_dataSet->RemoveField(this);
}

void TField::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet.data())
        return;
    // Both data sets are checked before anything changes: if either check raises, the field stays
    // in its old data set with its binding intact.
    if (m_dataSet)
        m_dataSet->CheckFieldsClosed();
    if (dataSet)
        dataSet->CheckFieldsClosed();
    if (m_dataSet)
        m_dataSet->RemoveField(this);
    m_dataSet = dataSet;
    // Column and slot were bound by the old data set. At -1 they make StoreCell give no cell until
    // an open binds the field again.
    m_column = -1;
    m_slot = -1;
    if (dataSet)
        dataSet->AddField(this);
}

void TField::SetFieldName(const QString &name)
{
    if (m_dataSet)
        m_dataSet->CheckFieldsClosed();
    m_fieldName = name;
}

void TField::SetDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    // Unlike the name or size, the format may change while the data set is open; LayoutChange then
    // announces it.
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->DataEvent(TDataEvent::LayoutChange);
}

int TField::Size() const
{
    // The text form of a GUID has 32 hex digits, 4 hyphens and 2 braces, which makes 38. A size
    // set explicitly wins.
    if (m_dataType == ftGuid && m_size == 0)
        return 38;
    return m_size;
}

void TField::SetSize(int size)
{
    if (m_dataSet)
        m_dataSet->CheckFieldsClosed();
    m_size = size;
}

int TField::DisplayWidth() const
{
    // Zero or a negative width means none was set, and the width then follows from the data type.
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_dataType) {
    case ftSmallint:
        return 6;
    case ftWord:
        return 5;
    case ftInteger:
    case ftAutoInc:
        return 11;
    case ftLargeint:
        return 15;
    case ftBoolean:
        return 5;
    case ftDate:
    case ftTime:
        return 10;
    case ftDateTime:
    case ftTimeStamp:
        return 18;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return 10;
    default:
        // A text field of size 40 is 40 wide; one without a size gets 10.
        return m_size > 0 ? m_size : 10;
    }
}

void TField::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->DataEvent(TDataEvent::LayoutChange);
}

int TField::Index() const
{
    // The list holds non-const pointers, hence the cast; the field is only compared, not changed.
    return m_dataSet ? int(m_dataSet->FieldList().indexOf(const_cast<TField *>(this))) : -1;
}

void TField::SetIndex(int index)
{
    if (m_dataSet)
        m_dataSet->MoveField(this, index);
}

void TField::SetDataType(TFieldType type)
{
    if (m_dataSet)
        m_dataSet->CheckFieldsClosed();
    m_dataType = type;
}

void TField::SetFieldKind(TFieldKind kind)
{
    if (m_dataSet)
        m_dataSet->CheckFieldsClosed();
    m_fieldKind = kind;
}

// --- values -----------------------------------------------------------------

QVariant TField::RawValue() const
{
    return m_dataSet ? m_dataSet->GetFieldValue(this) : QVariant();
}

// Reports and grids read fields record after record: the typed reads below
// take the stored value directly where they can, instead of through a variant.
// Browse state, the common case, is resolved here, inline in every read.
inline TField::TStoreCell TField::StoreCell() const
{
    const TDataSet *dataSet = m_dataSet.data();
    // Calculated and unbound fields have no stored column. The empty cell sends the caller to
    // RawValue.
    if (!dataSet || m_slot < 0 || !IsDataField() || m_column < 0)
        return {};
    if (const TRecordView *cursor = dataSet->BrowseCursor()) {
        const int row = cursor->CurrentRow();
        // A negative row must not reach the column, so it gives an empty cell too.
        return row >= 0 ? TStoreCell{&cursor->Store().Column(m_column), row} : TStoreCell{};
    }
    return StoreCellOfActiveRecord();
}

TField::TStoreCell TField::StoreCellOfActiveRecord() const
{
    const TDataSet::TRecordRef record = m_dataSet->ActiveRecord();
    // A record buffer that holds data goes before the stored row, whose value may differ from it.
    // Giving no cell makes the caller read through the data set.
    if ((record.Buffer && record.BufferHoldsData) || !record.Store || record.Row < 0)
        return {};
    return {&record.Store->Column(m_column), record.Row};
}

inline const QString *TField::StoredText() const
{
    const TStoreCell cell = StoreCell();
    if (!cell.Column || cell.Column->Storage() != TColumnData::TStorage::Text)
        return nullptr;
    // Null gives the address of NullText rather than nullptr, so that callers can tell a null text
    // from a value that is not stored text. Otherwise the pointer leads into the column itself.
    return cell.Column->IsNull(cell.Row) ? &NullText : &cell.Column->Text(cell.Row);
}

bool TField::IsNull() const
{
    const TStoreCell cell = StoreCell();
    if (cell.Column)
        return cell.Column->IsNull(cell.Row);
    // An invalid variant stands for null, so a field without a data set reads as null as well.
    return !RawValue().isValid();
}

QString TField::AsString() const
{
    if (const QString *text = StoredText())
        return *text;
    return DataTypes::ValueToText(RawValue());
}

bool TField::AsStringEquals(QStringView text) const
{
    // Null and empty texts compare equal here, so a null value matches an empty text.
    if (const QString *stored = StoredText())
        return *stored == text;
    return DataTypes::ValueToText(RawValue()) == text;
}

int TField::AsInteger() const
{
    // The value is checked as 64 bits before it is narrowed: 3000000000 raises instead of wrapping
    // to -1294967296.
    const qint64 v = DataTypes::ValueToInt64(RawValue());
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EConvertError(u"%1 is not a valid integer value"_s.arg(v));
    return int(v);
}

qint64 TField::AsLargeInt() const
{
    return DataTypes::ValueToInt64(RawValue());
}

double TField::AsFloat() const
{
    // Float and decimal columns are read without a variant, with null as 0.0. Other storage and
    // buffered values are converted below.
    const TStoreCell cell = StoreCell();
    if (cell.Column && cell.Column->Storage() == TColumnData::TStorage::Float)
        return cell.Column->IsNull(cell.Row) ? 0.0 : cell.Column->Float(cell.Row);
    if (cell.Column && cell.Column->Storage() == TColumnData::TStorage::Decimal)
        return cell.Column->IsNull(cell.Row) ? 0.0 : cell.Column->Decimal(cell.Row).ToDouble();
    return DataTypes::ValueToDouble(RawValue());
}

double TField::AsCurrency() const
{
    const QVariant v = RawValue();
    // A decimal is rounded while still exact, before it becomes a double; other kinds are
    // converted without rounding.
    if (v.metaType() == QMetaType::fromType<TDecimal>())
        return v.value<TDecimal>().Rounded(4).ToDouble();
    return DataTypes::ValueToDouble(v);
}

TDecimal TField::AsBCD() const
{
    const QVariant v = DataTypes::ConvertValue(RawValue(), ftFMTBcd);
    // A null value converts to an invalid variant, which reads as a default TDecimal.
    return v.isValid() ? v.value<TDecimal>() : TDecimal();
}

bool TField::AsBoolean() const
{
    return DataTypes::ValueToBool(RawValue());
}

QDateTime TField::AsDateTime() const
{
    return DataTypes::ValueToDateTime(RawValue());
}

QVariant TField::AsVariant() const
{
    return DataTypes::StandardValue(RawValue());
}

QString TField::FormatDisplayText(const QVariant &value) const
{
    // Null leaves before any mask applies, so it shows as empty text and not as a formatted zero.
    if (!value.isValid())
        return QString();
    if (!m_displayFormat.isEmpty()) {
        // The field's type, not the value's, picks the formatter. Numbers pass through double,
        // decimals included: with "#,##0.00", 1234.5 shows as "1,234.50". Other types ignore the
        // format.
        if (DataTypes::IsNumericType(m_dataType))
            return DisplayFormat::FormatFloat(m_displayFormat, DataTypes::ValueToDouble(value));
        if (DataTypes::IsDateTimeType(m_dataType))
            return DisplayFormat::FormatDateTime(m_displayFormat, DataTypes::ValueToDateTime(value));
    }
    return DataTypes::ValueToText(value);
}

QString TField::DisplayText() const
{
    QString text;
    // The text starts empty, so a bound handler that assigns nothing shows an empty text.
    if (m_onGetText.Call<TFieldGetTextEvent>(const_cast<TField *>(this), text, true))
        return text;
    // Text shows as stored: display formats are for numbers and dates.
    if (const QString *stored = StoredText())
        return *stored;
    return FormatDisplayText(RawValue());
}

QString TField::Text() const
{
    QString text;
    // The same handler serves display and editing; False tells it that the text is to be edited.
    // Without a handler DisplayFormat plays no part.
    if (m_onGetText.Call<TFieldGetTextEvent>(const_cast<TField *>(this), text, false))
        return text;
    return AsString();
}

void TField::SetText(const QString &text)
{
    // A bound handler replaces the assignment: the text is stored only if the handler does so
    // itself.
    if (m_onSetText.Call<TFieldSetTextEvent>(this, text))
        return;
    SetAsString(text);
}

void TField::CheckRange(const QVariant &value) const
{
    // Null passes, and both limits at 0 turn the check off. The limits themselves are allowed:
    // with 1 and 100, 100 passes and 101 raises.
    if (!value.isValid() || !DataTypes::IsNumericType(m_dataType) || (m_maxValue == 0 && m_minValue == 0))
        return;
    const double v = DataTypes::ValueToDouble(value);
    if (v < m_minValue || v > m_maxValue)
        throw EDatabaseError(u"%1 is not a valid value for field '%2'. The allowed range is %3 to %4"_s.arg(
            DataTypes::ValueToText(value), DisplayLabel(), QString::number(m_minValue, 'g', 15),
            QString::number(m_maxValue, 'g', 15)));
}

void TField::WriteValue(const QVariant &value)
{
    // Reading a field without a data set gives null, but writing one raises, so that no value is
    // lost unnoticed.
    if (!m_dataSet)
        throw EDatabaseError(u"Field '%1' has no dataset"_s.arg(DisplayLabel()));
    m_dataSet->SetFieldValue(this, value);
}

void TField::SetAsString(const QString &value)
{
    WriteValue(value);
}

void TField::SetAsInteger(int value)
{
    WriteValue(value);
}

void TField::SetAsLargeInt(qint64 value)
{
    WriteValue(value);
}

void TField::SetAsFloat(double value)
{
    WriteValue(value);
}

void TField::SetAsCurrency(double value)
{
    // Decimal fields get the amount as a rounded decimal, and a double without a decimal form
    // raises. Fields of other types receive the double as it is.
    if (DataTypes::IsDecimalType(m_dataType)) {
        const std::optional<TDecimal> d = TDecimal::FromDouble(value);
        if (!d)
            throw EConvertError(u"%1 is not a valid currency value"_s.arg(value));
        WriteValue(QVariant::fromValue(d->Rounded(4)));
        return;
    }
    WriteValue(value);
}

void TField::SetAsBCD(const TDecimal &value)
{
    WriteValue(QVariant::fromValue(value));
}

void TField::SetAsBoolean(bool value)
{
    WriteValue(value);
}

void TField::SetAsDateTime(const QDateTime &value)
{
    WriteValue(value);
}

void TField::SetAsVariant(const QVariant &value)
{
    WriteValue(value);
}

void TField::Clear()
{
    // The invalid variant is the null value, written by the same path as any other.
    WriteValue(QVariant());
}
