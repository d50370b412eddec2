#pragma once

#include "moxplatform_export.h"

#include "platform/data/Decimal.h"
#include "platform/data/FieldDefs.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <span>

class QIODevice;
class TRecordView;

/// Writes a record set in the XML persistence form, row by row, without a data
/// set: the schema from column descriptions, then one z:row per record with
/// NULL as an absent attribute. This is also how the host answers SQL requests
/// (columns from the query's record, rows from its values).
///
/// Output goes to a QString (the host's answer, later encoded to the code
/// page) or as UTF-8 to a device. Column names that are not XML names, or that
/// repeat, are written as "c" + 0-based ordinal with the real name in rs:name.
/// Characters XML cannot carry (control characters other than tab, line feed
/// and carriage return, lone surrogates) are written as U+FFFD.
class MOXPLATFORM_EXPORT TRecordSetWriter
{
public:
    /// Appends the document to `text`.
    explicit TRecordSetWriter(QString &text);
    /// Writes the document as UTF-8 to `device`.
    explicit TRecordSetWriter(QIODevice &device);
    ~TRecordSetWriter();
    TRecordSetWriter(const TRecordSetWriter &) = delete;
    TRecordSetWriter &operator=(const TRecordSetWriter &) = delete;

    /// Writes the root, the schema of the columns and opens rs:data. Call once,
    /// first. Columns of type ftUnknown are written as text.
    void WriteSchema(const TFieldDefs &columns);

    /// Writes one record: a value per column in column order; a null or
    /// invalid QVariant writes NULL. Values are converted to the column's type
    /// (DataTypes::ConvertValue): EConvertError when one does not convert, and
    /// then nothing of the row is written.
    void WriteRow(std::span<const QVariant> values);
    void WriteRow(const QVariantList &values) { WriteRow(std::span<const QVariant>(values)); }

    /// Typed writing of one record, the fast path: BeginRow, then for columns
    /// in increasing order the value (a column not given is NULL), then EndRow.
    void BeginRow();
    void WriteText(int column, QStringView value);
    void WriteInteger(int column, qint64 value);
    void WriteFloat(int column, double value);
    void WriteDecimal(int column, const TDecimal &value);
    void WriteBoolean(int column, bool value);
    /// Date-time code (DataTypes::DateTimeCode), written as the column's type.
    void WriteDateTime(int column, qint64 code);
    void WriteBytes(int column, const QByteArray &value);
    void EndRow();

    /// Writes every record a cursor shows, in its order, typed.
    void WriteRows(const TRecordView &view);

    /// Closes rs:data and the document and flushes. False when the device
    /// reported a write error (also an earlier one).
    bool Finish();

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};
