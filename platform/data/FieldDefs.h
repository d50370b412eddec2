#pragma once

#include "moxplatform_export.h"

#include "platform/data/DataTypes.h"

#include <QList>
#include <QString>

/// Description of one column of a record source: what a field is created from.
struct TFieldDef
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;      ///< characters of text columns
    int Precision = 0; ///< digits of numeric columns
    int Scale = 0;     ///< decimals of decimal columns
    bool Required = false;
    bool ReadOnly = false;
    // Column description of record sets: the table column the value comes from.
    QString BaseTable;
    QString BaseColumn;
    bool KeyColumn = false;

    friend bool operator==(const TFieldDef &, const TFieldDef &) = default;
};

/// The ordered column descriptions of a record source. Names compare
/// case-insensitively.
class MOXPLATFORM_EXPORT TFieldDefs
{
public:
    TFieldDefs() = default;
    TFieldDefs(std::initializer_list<TFieldDef> defs) : m_defs(defs) {}

    int Count() const { return int(m_defs.size()); }
    bool IsEmpty() const { return m_defs.isEmpty(); }
    const TFieldDef &operator[](int index) const { return m_defs.at(index); }
    TFieldDef &operator[](int index) { return m_defs[index]; }
    const TFieldDef &At(int index) const { return m_defs.at(index); }

    /// Appends a definition and returns it.
    TFieldDef &Add(const TFieldDef &def);
    /// Appends a definition built from its name, type, size and required flag.
    TFieldDef &Add(const QString &name, TFieldType type, int size = 0, bool required = false);
    void Clear() { m_defs.clear(); }

    /// Index of the definition of that name, or -1.
    int IndexOf(QStringView name) const;
    /// The definition of that name, or nullptr.
    const TFieldDef *Find(QStringView name) const;

    QList<TFieldDef>::const_iterator begin() const { return m_defs.cbegin(); }
    QList<TFieldDef>::const_iterator end() const { return m_defs.cend(); }

    friend bool operator==(const TFieldDefs &, const TFieldDefs &) = default;

private:
    QList<TFieldDef> m_defs;
};
