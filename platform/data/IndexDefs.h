#pragma once

#include "moxplatform_export.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringView>

enum TIndexOption { ixPrimary = 0x1, ixUnique = 0x2, ixDescending = 0x4, ixCaseInsensitive = 0x8 };
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

/// A named record order of a client data set: its fields (";"-separated),
/// in descending order with ixDescending or only those listed in DescFields,
/// without regard to case with ixCaseInsensitive or for those listed in
/// CaseInsFields.
struct MOXPLATFORM_EXPORT TIndexDef
{
    QString Name;
    QString Fields;
    TIndexOptions Options;
    QString DescFields;
    QString CaseInsFields;

    /// Whether a field of the index is ordered descending.
    bool IsDescending(QStringView fieldName) const;
    bool IsCaseInsensitive(QStringView fieldName) const;
    friend bool operator==(const TIndexDef &, const TIndexDef &) = default;
};

/// The index definitions of a client data set. Names compare
/// case-insensitively.
class MOXPLATFORM_EXPORT TIndexDefs
{
public:
    int Count() const { return int(m_defs.size()); }
    const TIndexDef &operator[](int index) const { return m_defs.at(index); }

    /// Adds a definition, replacing one of the same name.
    TIndexDef &Add(const QString &name, const QString &fields, TIndexOptions options = {});
    void Clear() { m_defs.clear(); }
    /// The definition of that name, or nullptr.
    const TIndexDef *Find(QStringView name) const;

    QList<TIndexDef>::const_iterator begin() const { return m_defs.cbegin(); }
    QList<TIndexDef>::const_iterator end() const { return m_defs.cend(); }

private:
    QList<TIndexDef> m_defs;
};
