/*
 * Appends column definitions to one list and looks them up by name, Find building on IndexOf.
 */
#include "platform/data/FieldDefs.h"

TFieldDef &TFieldDefs::Add(const TFieldDef &def)
{
    m_defs.append(def);
    // The reference holds only until the list next changes, since growing can move the elements.
    return m_defs.last();
}

TFieldDef &TFieldDefs::Add(const QString &name, TFieldType type, int size, bool required)
{
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    return Add(def);
}

int TFieldDefs::IndexOf(QStringView name) const
{
    for (int i = 0; i < m_defs.size(); ++i) {
        // With duplicate names the first definition wins.
        if (m_defs.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const TFieldDef *TFieldDefs::Find(QStringView name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &m_defs.at(i);
}
