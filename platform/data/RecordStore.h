#pragma once

#include "moxplatform_export.h"

#include "platform/data/DataTypes.h"
#include "platform/data/Decimal.h"
#include "platform/data/FieldDefs.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <vector>

/// The values of one column, stored compactly by kind: text as indexes into a
/// table of distinct strings (4 bytes a cell), integers and date-times as
/// 64-bit numbers, decimals as exact mantissas at the column's scale.
class MOXPLATFORM_EXPORT TColumnData
{
public:
    enum class TStorage { Text, Integer, Float, Decimal, Boolean, DateTime, Bytes };
    static constexpr quint32 NullText = 0xffffffffu;

    TColumnData(TFieldType type, int scale);
    /// How values of a field type are stored.
    static TStorage StorageOf(TFieldType type);

    TFieldType DataType() const { return m_type; }
    TStorage Storage() const { return m_storage; }
    /// Decimals of the stored mantissas (decimal columns).
    int DecimalScale() const { return m_scale; }
    int Size() const { return m_size; }
    void Reserve(int rows);

    bool IsNull(int row) const
    {
        switch (m_storage) {
        case TStorage::Text:
            return m_textIds[size_t(row)] == NullText;
        case TStorage::Boolean:
            return m_bools[size_t(row)] < 0;
        default:
            return m_nulls[size_t(row)];
        }
    }
    // Typed reads of a row that is not null.
    const QString &Text(int row) const
    {
        // Rows are mostly read in order, a report's work in between: the
        // hardware loses these slow streams, so the ids a few cache lines
        // ahead are asked for early.
        __builtin_prefetch(m_textIds.data() + std::min(size_t(row) + TextIdsAhead, m_textIds.size() - 1));
        return m_texts[m_textIds[size_t(row)]];
    }
    qint64 Integer(int row) const { return m_ints[size_t(row)]; }
    double Float(int row) const { return m_floats[size_t(row)]; }
    TDecimal Decimal(int row) const { return TDecimal(m_decimals[size_t(row)], m_scale); }
    bool Boolean(int row) const { return m_bools[size_t(row)] > 0; }
    /// Date-time code (DataTypes::DateTimeCode).
    qint64 DateTime(int row) const { return m_ints[size_t(row)]; }
    const QByteArray &Bytes(int row) const { return m_bytes[size_t(row)]; }
    /// The value in the field type's representation; invalid when null.
    QVariant Value(int row) const;

    // Appending, used by readers that fill a store row by row.
    void AppendNull();
    /// Adds a distinct text to the table and returns its index.
    quint32 AddText(const QString &text);
    void AppendTextId(quint32 id);
    void AppendText(const QString &text) { AppendTextId(AddText(text)); }
    void AppendInteger(qint64 value);
    void AppendFloat(double value);
    /// Appends an exact decimal; the column's scale grows when the value needs
    /// more decimals. False (nothing appended) when it cannot be held exactly.
    bool AppendDecimal(const TDecimal &value);
    /// Appends a mantissa already at the column's scale.
    void AppendMantissa(TDecimal::TMantissa mantissa);
    void AppendBoolean(bool value);
    void AppendDateTime(qint64 code);
    void AppendBytes(const QByteArray &value);

    /// Sets a row to a value already in the field type's representation
    /// (DataTypes::ConvertValue); an invalid value sets null. Throws
    /// EConvertError when a decimal cannot be held.
    void Set(int row, const QVariant &value);
    /// Sets a row of a date-time column to a date-time code.
    void SetDateTime(int row, qint64 code);

    /// Ordering of two rows; nulls first.
    int Compare(int rowA, int rowB, bool caseInsensitive) const;

private:
    static constexpr size_t TextIdsAhead = 64;

    void AppendNullFlag(bool isNull);
    bool RaiseScale(int scale);

    TFieldType m_type;
    TStorage m_storage;
    int m_scale = 0;
    int m_size = 0;
    std::vector<quint32> m_textIds;
    std::vector<QString> m_texts;
    std::vector<qint64> m_ints;
    std::vector<double> m_floats;
    std::vector<TDecimal::TMantissa> m_decimals;
    std::vector<qint8> m_bools; // -1 null
    std::vector<QByteArray> m_bytes;
    std::vector<bool> m_nulls; // Integer, Float, Decimal, DateTime, Bytes
};

/// Records stored column by column, shared by every cursor over them. Rows are
/// only ever appended; a deleted row keeps its storage and is left out of the
/// cursors, so a row number stays valid as a bookmark. Structural changes
/// (rows appended or deleted) advance Generation, by which cursors see that
/// they must rebuild their record order.
class MOXPLATFORM_EXPORT TRecordStore
{
public:
    explicit TRecordStore(const TFieldDefs &defs);
    ~TRecordStore();
    TRecordStore(const TRecordStore &) = delete;
    TRecordStore &operator=(const TRecordStore &) = delete;

    const TFieldDefs &FieldDefs() const { return m_defs; }
    int ColumnCount() const { return int(m_columns.size()); }
    /// Rows stored, deleted ones included.
    int RowCount() const { return m_rowCount; }
    const TColumnData &Column(int column) const { return m_columns[size_t(column)]; }
    TColumnData &Column(int column) { return m_columns[size_t(column)]; }

    bool IsNull(int column, int row) const { return Column(column).IsNull(row); }
    QVariant Value(int column, int row) const { return Column(column).Value(row); }
    /// Every column's value of a row.
    QVariantList RowValues(int row) const;
    /// Converts the value to the column's type and stores it; EConvertError
    /// when it does not convert.
    void SetValue(int column, int row, const QVariant &value);

    /// Appends a row of nulls and returns its number.
    int AppendRow();
    /// Ends a row whose values a reader appended to every column itself.
    void CommitAppendedRow();
    /// Appends a copy of a row of a store with the same column types and
    /// returns its number. EConvertError (the row appended, that value null)
    /// when a decimal cannot be held at this column's scale.
    int AppendRowFrom(const TRecordStore &source, int row);
    void Reserve(int rows);

    bool IsDeleted(int row) const { return m_deleted[size_t(row)]; }
    void DeleteRow(int row);
    /// Shows a deleted row again (a change log cancelled).
    void RestoreRow(int row);

    quint64 Generation() const { return m_generation; }

private:
    TFieldDefs m_defs;
    std::vector<TColumnData> m_columns;
    std::vector<bool> m_deleted;
    int m_rowCount = 0;
    quint64 m_generation = 0;
};
