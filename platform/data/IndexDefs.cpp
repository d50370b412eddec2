/*
 * Holds index definitions under names that are unique regardless of case, and tells for each field
 * whether an index sorts it descending or ignores its case.
 */
#include "platform/data/IndexDefs.h"

namespace {

bool Lists(QStringView fieldList, QStringView fieldName)
{
    // Whole items are compared, without surrounding spaces: "Name; City" lists "city" but not
    // "Cit".
    for (const QStringView item : fieldList.split(u';')) {
        if (item.trimmed().compare(fieldName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

bool TIndexDef::IsDescending(QStringView fieldName) const
{
    // The option covers all fields of the index, DescFields single ones.
    return Options.testFlag(ixDescending) || Lists(DescFields, fieldName);
}

bool TIndexDef::IsCaseInsensitive(QStringView fieldName) const
{
    return Options.testFlag(ixCaseInsensitive) || Lists(CaseInsFields, fieldName);
}

TIndexDef &TIndexDefs::Add(const QString &name, const QString &fields, TIndexOptions options)
{
    TIndexDef def;
    def.Name = name;
    def.Fields = fields;
    def.Options = options;
    for (TIndexDef &existing : m_defs) {
        if (existing.Name.compare(name, Qt::CaseInsensitive) == 0) {
            // A definition of the same name is replaced where it stands, keeping its position.
            existing = def;
            return existing;
        }
    }
    m_defs.append(def);
    return m_defs.last();
}

const TIndexDef *TIndexDefs::Find(QStringView name) const
{
    for (const TIndexDef &def : m_defs) {
        if (def.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &def;
    }
    return nullptr;
}
