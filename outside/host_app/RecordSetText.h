#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

/// A column of a record set answer.
struct TRecordSetColumn
{
    QString Name;
    QMetaType::Type Type = QMetaType::QString; ///< UnknownType is written as text
    int Length = -1;    ///< maximum length of text columns, -1 when unknown
    int Precision = -1; ///< digits of decimal columns, -1 when unknown
    int Scale = -1;     ///< decimals of decimal columns, -1 when unknown
};

/// Writes a record set in the XML persistence form that the host answers
/// SQL and code requests with: the schema part, then the rows. NULL is an
/// omitted attribute; column names that are no XML names, or repeat an
/// earlier one, are written as "c" + the zero-based ordinal with the real
/// name in rs:name.
///
/// This is the text a real host hands over in its 8-bit code page; here it
/// travels as QString, and Big5::encode gives the host's bytes.
class TRecordSetText
{
public:
    explicit TRecordSetText(const QList<TRecordSetColumn> &columns);

    /// Appends one row; values are taken in column order, missing ones are NULL.
    void AddRow(const QVariantList &values);
    int RowCount() const { return m_rows; }
    /// The complete text.
    QString Text() const;

    /// The attribute value of a variant as the form writes it, unescaped;
    /// empty for NULL.
    static QString ValueText(const QVariant &value, QMetaType::Type type);
    /// True when the name can be an XML attribute name.
    static bool IsXmlName(const QString &name);

private:
    QList<TRecordSetColumn> m_columns;
    QStringList m_attributeNames;
    QString m_rowsText;
    int m_rows = 0;
};
