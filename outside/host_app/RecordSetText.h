#pragma once

#include "platform/data/FieldDefs.h"
#include "platform/data/RecordSetWriter.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <vector>

/// A column of a record set answer, as the database driver describes it.
struct TRecordSetColumn
{
    QString Name;
    QMetaType::Type Type = QMetaType::QString; ///< UnknownType is written as text
    int Length = -1;                           ///< maximum length of text columns, -1 when unknown
    int Precision = -1;                        ///< digits of decimal columns, -1 when unknown
    int Scale = -1;                            ///< decimals of decimal columns, -1 when unknown
};

/// The record set the host answers SQL and code requests with, in the XML
/// persistence form written by TRecordSetWriter: the schema from the
/// columns, then one row per AddRow, NULL as an absent attribute.
///
/// This is the text a real host hands over in its 8-bit code page; here it
/// travels as QString, and Big5::encode gives the host's bytes.
class TRecordSetText
{
public:
    explicit TRecordSetText(const QList<TRecordSetColumn> &columns);

    /// Appends one row; values are taken in column order, missing ones are
    /// NULL. Values that are not of their column's type are converted to it:
    /// EConvertError when one does not convert, and then the row is not written.
    void AddRow(const QVariantList &values);
    int RowCount() const { return m_rows; }
    /// Ends the document and gives the complete text; no rows can follow.
    QString Text();

    /// The field description the record set gives a column: text without a
    /// known length holds up to 4000 characters, a number with digits and
    /// decimals is a decimal, other numbers are floats.
    static TFieldDef FieldDefOf(const TRecordSetColumn &column);

private:
    // How a column's values are written without conversion.
    enum class TFastKind { Text, Int32, Int64, Float, Decimal, Boolean, DateTime, Time, Bytes, None };

    bool WriteTyped(const QVariantList &values);

    QString m_text;
    TRecordSetWriter m_writer;
    std::vector<TFastKind> m_kinds;
    int m_rows = 0;
};
