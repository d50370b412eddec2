/*
 * Extracts the table name and key columns from a provider's XML description. Read walks down
 * Projects, Project and TableInfo with a forward-only reader, lets ReadTableInfo gather the raw
 * texts, then trims, upper-cases and checks each name before it enters the result. The first
 * TableInfo met is the one used.
 */
#include "outside/app_server/ProviderMetaData.h"

#include "outside/host_app/SqlLexer.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

bool IsNamed(const QXmlStreamReader &xml, QStringView name)
{
    return xml.name().compare(name, Qt::CaseInsensitive) == 0;
}

// Reads the TableInfo element the reader stands on: its attributes, then
// its child elements (which win).
void ReadTableInfo(QXmlStreamReader &xml, QString &table, QString &keys)
{
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        if (a.name().compare(u"Unique_Table", Qt::CaseInsensitive) == 0)
            table = a.value().toString();
        else if (a.name().compare(u"Unique_Keys", Qt::CaseInsensitive) == 0)
            keys = a.value().toString();
    }
    // Each branch must consume its element to the end tag; otherwise the next step would descend
    // into its children instead of moving to the next sibling.
    while (xml.readNextStartElement()) {
        if (IsNamed(xml, u"Unique_Table"))
            table = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (IsNamed(xml, u"Unique_Keys"))
            keys = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            xml.skipCurrentElement(); // Details and what else a description holds
    }
}

} // namespace

std::optional<TTableInfo> TTableInfo::Read(const QString &metaData, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<TTableInfo> {
        if (error)
            *error = u"The provider's table description is refused: %1."_s.arg(why);
        return std::nullopt;
    };
    QXmlStreamReader xml(metaData);
    QString table;
    QString keys;
    bool found = false;
    if (xml.readNextStartElement() && IsNamed(xml, u"Projects")) {
        // found is tested first, so the reader does not move on once TableInfo has been read.
        while (!found && xml.readNextStartElement()) {
            if (!IsNamed(xml, u"Project")) {
                xml.skipCurrentElement();
                continue;
            }
            while (!found && xml.readNextStartElement()) {
                if (IsNamed(xml, u"TableInfo")) {
                    ReadTableInfo(xml, table, keys);
                    found = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
        }
    }
    // Malformed XML also ends the loops early, so this test precedes the one for a missing
    // element, which would otherwise hide the real cause.
    if (xml.hasError())
        return fail(u"not well-formed XML (line %1: %2)"_s.arg(xml.lineNumber()).arg(xml.errorString()));
    if (!found)
        return fail(u"it has no Projects\\Project\\TableInfo element"_s);
    TTableInfo info;
    info.Table = table.trimmed().toUpper();
    if (!SqlLexer::IsIdentifier(info.Table))
        return fail(u"\"%1\" is not a table name"_s.arg(table.trimmed()));
    // Empty parts are skipped, so "Id;Line_No;" gives ID and LINE_NO. Without any keys the
    // description is still accepted and Keys stays empty.
    const QStringList names = keys.split(u';', Qt::SkipEmptyParts);
    for (const QString &name : names) {
        const QString key = name.trimmed().toUpper();
        if (!SqlLexer::IsIdentifier(key))
            return fail(u"\"%1\" is not a key column name"_s.arg(name.trimmed()));
        info.Keys.append(key);
    }
    return info;
}
