/*
 * Turns rows of driver values into the XML text of a record set. The constructor derives a field
 * definition from each column, has the writer put out the schema, and remembers for each column a
 * kind that tells which typed writer call suits it. A row first tries that typed path and goes to
 * the writer's own converting call only when some value has another representation. All output
 * passes through one writer bound to m_text, so the schema comes first, the rows follow, and Text
 * closes the document last.
 */
#include "outside/host_app/RecordSetText.h"

#include "platform/data/DataTypes.h"
#include "platform/data/Decimal.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Text columns of unknown length: what the schema declares for them.
constexpr int UnknownTextLength = 4000;
// Doubles smaller than this always make a decimal (at most 36 digits).
constexpr double FastDecimalLimit = 1e18;

// UInt, ULongLong and the short types are not accepted, so a single value of such a type sends its
// whole row to WriteRow.
bool IsIntegral(int typeId)
{
    return typeId == QMetaType::Int || typeId == QMetaType::LongLong;
}

} // namespace

TFieldDef TRecordSetText::FieldDefOf(const TRecordSetColumn &column)
{
    TFieldDef def;
    def.Name = column.Name;
    switch (column.Type) {
    case QMetaType::Bool:
        def.DataType = ftBoolean;
        break;
    case QMetaType::Short:
        def.DataType = ftSmallint;
        break;
    case QMetaType::UShort:
        def.DataType = ftWord;
        break;
    case QMetaType::Int:
        def.DataType = ftInteger;
        break;
    // UInt needs the 64-bit field type: 4294967295 is beyond a signed 32-bit integer.
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        def.DataType = ftLargeint;
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        // Precision and scale must both be known and agree with each other; the -1 of an unknown
        // one fails the test and gives ftFloat. Precision 10 with scale 2 makes ftBCD, while
        // precision 10 with scale 6 makes ftFMTBcd because of its scale.
        if (column.Precision > 0 && column.Precision <= TDecimal::MaxDigits && column.Scale >= 0
            && column.Scale <= column.Precision) {
            def.DataType = column.Precision <= 18 && column.Scale <= 4 ? ftBCD : ftFMTBcd;
            def.Precision = column.Precision;
            def.Scale = column.Scale;
        } else {
            def.DataType = ftFloat;
        }
        break;
    case QMetaType::QDate:
        def.DataType = ftDate;
        break;
    case QMetaType::QTime:
        def.DataType = ftTime;
        break;
    case QMetaType::QDateTime:
        def.DataType = ftTimeStamp;
        break;
    case QMetaType::QByteArray:
        def.DataType = ftBlob;
        break;
    // Types without a case of their own are declared as text here too. A Length of 0 counts as
    // unknown, just like -1.
    default:
        def.DataType = ftWideString;
        def.Size = column.Length > 0 ? column.Length : UnknownTextLength;
        break;
    }
    return def;
}

// m_text is declared before m_writer and therefore already exists when the writer is bound to it;
// keep that member order. m_kinds receives exactly one entry per column, in column order, because
// WriteTyped uses the same index for the value, the kind and the writer's field.
TRecordSetText::TRecordSetText(const QList<TRecordSetColumn> &columns) : m_writer(m_text)
{
    TFieldDefs defs;
    m_kinds.reserve(size_t(columns.size()));
    for (const TRecordSetColumn &column : columns) {
        // The kind follows from the finished definition and not from column.Type, so the choice
        // between decimal and float is made in one place, FieldDefOf.
        const TFieldDef &def = defs.Add(FieldDefOf(column));
        switch (def.DataType) {
        case ftInteger:
            m_kinds.push_back(TFastKind::Int32);
            break;
        case ftLargeint:
            m_kinds.push_back(TFastKind::Int64);
            break;
        case ftFloat:
            m_kinds.push_back(TFastKind::Float);
            break;
        case ftBCD:
        case ftFMTBcd:
            m_kinds.push_back(TFastKind::Decimal);
            break;
        case ftBoolean:
            m_kinds.push_back(TFastKind::Boolean);
            break;
        case ftDate:
        case ftTimeStamp:
            m_kinds.push_back(TFastKind::DateTime);
            break;
        case ftTime:
            m_kinds.push_back(TFastKind::Time);
            break;
        case ftBlob:
            m_kinds.push_back(TFastKind::Bytes);
            break;
        case ftWideString:
            m_kinds.push_back(TFastKind::Text);
            break;
        // ftSmallint and ftWord end up here. A value other than NULL in such a column makes
        // WriteTyped give up the row.
        default:
            m_kinds.push_back(TFastKind::None);
            break;
        }
    }
    m_writer.WriteSchema(defs);
}

// Writes the row through the typed calls when every value already has its
// column's representation (what the drivers give for the types they report);
// false, with nothing written, when one needs a conversion.
bool TRecordSetText::WriteTyped(const QVariantList &values)
{
    // Surplus values are ignored, and columns beyond the end of the list get no attribute.
    const qsizetype count = std::min(values.size(), qsizetype(m_kinds.size()));
    // The whole row is checked before BeginRow. A misfit found halfway through writing would leave
    // a partial row in the text, and AddRow would then write the same row again.
    for (qsizetype i = 0; i < count; ++i) {
        const QVariant &v = values[i];
        if (v.isNull())
            continue;
        const int t = v.typeId();
        bool fits = false;
        switch (m_kinds[size_t(i)]) {
        case TFastKind::Text:
            fits = t == QMetaType::QString;
            break;
        case TFastKind::Int32:
            // A 64-bit value passes when it is in range: 2147483647 is taken, 2147483648 sends the
            // row to WriteRow.
            fits = t == QMetaType::Int
                   || (t == QMetaType::LongLong && v.toLongLong() >= std::numeric_limits<qint32>::min()
                       && v.toLongLong() <= std::numeric_limits<qint32>::max());
            break;
        case TFastKind::Int64:
            fits = IsIntegral(t);
            break;
        case TFastKind::Float:
            fits = t == QMetaType::Double || IsIntegral(t);
            break;
        case TFastKind::Decimal:
            // NaN and the infinities fail this comparison as well, which matters because the write
            // loop below calls value() on the result of FromDouble without testing it.
            fits = IsIntegral(t) || (t == QMetaType::Double && std::fabs(v.toDouble()) < FastDecimalLimit);
            break;
        case TFastKind::Boolean:
            fits = t == QMetaType::Bool;
            break;
        case TFastKind::DateTime:
            fits = t == QMetaType::QDateTime || t == QMetaType::QDate;
            break;
        case TFastKind::Time:
            fits = t == QMetaType::QTime;
            break;
        case TFastKind::Bytes:
            fits = t == QMetaType::QByteArray;
            break;
        case TFastKind::None:
            break;
        }
        if (!fits)
            return false;
    }

    m_writer.BeginRow();
    for (qsizetype i = 0; i < count; ++i) {
        const QVariant &v = values[i];
        if (v.isNull())
            continue;
        const int c = int(i);
        switch (m_kinds[size_t(i)]) {
        case TFastKind::Text:
            m_writer.WriteText(c, v.toString());
            break;
        case TFastKind::Int32:
        case TFastKind::Int64:
            m_writer.WriteInteger(c, v.toLongLong());
            break;
        case TFastKind::Float:
            m_writer.WriteFloat(c, v.toDouble());
            break;
        case TFastKind::Decimal:
            m_writer.WriteDecimal(c, v.typeId() == QMetaType::Double ? TDecimal::FromDouble(v.toDouble()).value()
                                                                     : TDecimal::FromInt64(v.toLongLong()));
            break;
        case TFastKind::Boolean:
            m_writer.WriteBoolean(c, v.toBool());
            break;
        case TFastKind::DateTime:
            // The type of the value decides, not that of the column: a QDateTime in an ftDate
            // column passes its time part on too.
            if (v.typeId() == QMetaType::QDate) {
                m_writer.WriteDateTime(c, DataTypes::DateTimeCode(v.toDate(), QTime()));
            } else {
                const QDateTime dt = v.toDateTime();
                m_writer.WriteDateTime(c, DataTypes::DateTimeCode(dt.date(), dt.time()));
            }
            break;
        case TFastKind::Time:
            m_writer.WriteDateTime(c, DataTypes::DateTimeCode(QDate(), v.toTime()));
            break;
        case TFastKind::Bytes:
            m_writer.WriteBytes(c, v.toByteArray());
            break;
        // Not reached with a value, since the first loop has refused the row.
        case TFastKind::None:
            break;
        }
    }
    m_writer.EndRow();
    return true;
}

void TRecordSetText::AddRow(const QVariantList &values)
{
    // When WriteRow throws, the counter below is skipped and RowCount still gives the rows
    // completed before.
    if (!WriteTyped(values))
        m_writer.WriteRow(values);
    ++m_rows;
}

QString TRecordSetText::Text()
{
    // Finish has to come before m_text is read, as the document is not closed until then.
    m_writer.Finish();
    return m_text;
}
