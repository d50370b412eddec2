/*
 * Turns the XML packets of the plug-in into plain structures, or into an error text when a packet
 * does not fit. Each reader runs a forward-only QXmlStreamReader over the text: EnterRoot checks
 * the root, a loop picks out the known elements, and Finish reads the rest so that broken XML
 * behind the last wanted element is noticed too. The first failure is kept in a local text; if
 * that is not empty at the end, the half-filled result is dropped. The readers share no state and
 * can be called in any order.
 */
#include "outside/host_app/HostPackets.h"

#include "host/HostEvents.h"

#include <QMap>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace HostPackets {

namespace {

QString ReaderError(const QXmlStreamReader &xml)
{
    return u"line %1, column %2: %3"_s.arg(xml.lineNumber()).arg(xml.columnNumber()).arg(xml.errorString());
}

// A missing attribute counts as success and leaves value as the caller set it, so MaxRows stays 0
// in an SQL or filter packet and -1 in a code packet. Blanks around the number are accepted (" 25
// " gives 25); an attribute that is present but empty is an error.
bool ReadInt(const QXmlStreamAttributes &attributes, const QString &name, int &value, QString &error)
{
    if (!attributes.hasAttribute(name))
        return true;
    bool ok = false;
    const int v = attributes.value(name).trimmed().toInt(&ok);
    if (!ok) {
        error = u"attribute %1 is not a number: \"%2\""_s.arg(name, attributes.value(name));
        return false;
    }
    value = v;
    return true;
}

// Moves to the root element and checks its name.
bool EnterRoot(QXmlStreamReader &xml, QStringView root, QString &error)
{
    // False means either broken XML or a text without any element; only the first sets the
    // reader's error, so the two get different messages.
    if (!xml.readNextStartElement()) {
        error = xml.hasError() ? ReaderError(xml) : u"the packet is empty"_s;
        return false;
    }
    if (xml.name() != root) {
        error = u"the packet's root element is <%1>, not <%2>"_s.arg(xml.name(), root);
        return false;
    }
    return true;
}

// The stream reader reports a fault only when it gets there, and atEnd() also turns true on an
// error, so this loop ends for broken packets as well.
bool Finish(QXmlStreamReader &xml, QString &error)
{
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        error = ReaderError(xml);
        return false;
    }
    return true;
}

} // namespace

// Lenient about extra content: unknown elements are skipped on both levels, and only a missing
// <SQL> element is an error. An <SQL> element that is there but empty passes, with an empty
// statement. With several of them the last one wins.
std::optional<TSqlPacket> ParseSql(const QString &packet, QString *error)
{
    QString why;
    QXmlStreamReader xml(packet);
    TSqlPacket result;
    bool haveSql = false;
    if (EnterRoot(xml, u"MOX", why)) {
        while (xml.readNextStartElement()) {
            if (xml.name() != u"ServerPack"_s) {
                xml.skipCurrentElement();
                continue;
            }
            if (!ReadInt(xml.attributes(), u"MaxRows"_s, result.MaxRows, why))
                break;
            result.ReadOnly = xml.attributes().value(QString::fromUtf16(HostEvents::ReadOnlyAttribute)) == u"T";
            while (xml.readNextStartElement()) {
                if (xml.name() == u"SQL"_s) {
                    result.Sql = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    haveSql = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
        }
        // Order matters here: Finish fills the reason itself when it fails, and the missing
        // element is reported only for a packet that is well-formed to its end.
        if (why.isEmpty() && Finish(xml, why) && !haveSql)
            why = u"the packet holds no <SQL> element"_s;
    }
    if (!why.isEmpty()) {
        if (error)
            *error = u"malformed SQL packet: "_s + why;
        return std::nullopt;
    }
    return result;
}

// Stricter than ParseSql: a second <ServerPack>, an unknown element or markup inside a condition
// is refused, so that no part of a condition is silently lost and too many rows returned.
std::optional<TFilterPacket> ParseFilter(const QString &packet, QString *error)
{
    QString why;
    QXmlStreamReader xml(packet);
    TFilterPacket result;
    bool haveServerPack = false;
    if (EnterRoot(xml, u"MOX", why)) {
        while (why.isEmpty() && xml.readNextStartElement()) {
            if (xml.name() != u"ServerPack"_s || haveServerPack) {
                why = u"unexpected element <%1>"_s.arg(xml.name());
                break;
            }
            haveServerPack = true;
            if (!ReadInt(xml.attributes(), u"MaxRows"_s, result.MaxRows, why))
                break;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"Filter"_s) {
                    result.Filter = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                } else if (xml.name() == u"OrderBy"_s) {
                    result.OrderBy = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                } else {
                    // The break leaves only the inner loop; the outer one stops because it tests
                    // the reason before reading on.
                    why = u"unexpected element <%1> in <ServerPack>"_s.arg(xml.name());
                    break;
                }
            }
        }
        if (why.isEmpty() && Finish(xml, why) && !haveServerPack)
            why = u"the packet holds no <ServerPack> element"_s;
    }
    if (!why.isEmpty()) {
        if (error)
            *error = u"malformed filter packet: "_s + why;
        return std::nullopt;
    }
    return result;
}

std::optional<TCodePacket> ParseCode(const QString &packet, QString *error)
{
    QString why;
    QXmlStreamReader xml(packet);
    TCodePacket result;
    bool haveCode = false;
    // Keyed by the number so that the values come out in numeric order, whatever their order in
    // the packet; as text, Value10 would sort before Value2.
    QMap<int, QString> values;
    if (EnterRoot(xml, u"MOX", why)) {
        while (why.isEmpty() && xml.readNextStartElement()) {
            if (xml.name() == u"Code"_s) {
                const QXmlStreamAttributes a = xml.attributes();
                result.Name = a.value(u"Name"_s).toString();
                result.Id = a.value(u"ID"_s).toString();
                result.OrderBy = a.value(u"OrderBy"_s).toString();
                if (!ReadInt(a, u"MaxRows"_s, result.MaxRows, why))
                    break;
                haveCode = true;
                xml.skipCurrentElement();
            } else if (xml.name() == u"Filter"_s) {
                result.Filter = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (xml.name() == u"Values"_s) {
                while (xml.readNextStartElement()) {
                    const QString name = xml.name().toString();
                    bool ok = false;
                    // "Value12" gives 12. A bare "Value" leaves an empty rest that is no number,
                    // and "Value0" is below 1; both are refused.
                    const int number = name.startsWith(u"Value"_s) ? name.mid(5).toInt(&ok) : 0;
                    if (!ok || number < 1) {
                        why = u"<%1> is no ValueN element"_s.arg(name);
                        break;
                    }
                    values.insert(number, xml.readElementText(QXmlStreamReader::IncludeChildElements));
                }
            } else {
                xml.skipCurrentElement();
            }
        }
        if (why.isEmpty() && Finish(xml, why) && !haveCode)
            why = u"the packet holds no <Code> element"_s;
        if (why.isEmpty() && result.Name.trimmed().isEmpty())
            why = u"the <Code> element names no code table"_s;
    }
    if (!why.isEmpty()) {
        if (error)
            *error = u"malformed code packet: "_s + why;
        return std::nullopt;
    }
    // Gaps close up: a packet with Value1 and Value3 gives a list of two, with Value3 at index 1.
    // Of two elements with the same number the later one stays.
    result.Values = values.values();
    return result;
}

std::optional<QList<TFormParam>> ParseParams(const QString &block, QString *error)
{
    QList<TFormParam> params;
    // A block has no root of its own, which XML requires; the added <Params> supplies it and also
    // makes an empty block a valid document with no parameters.
    QXmlStreamReader xml(u"<Params>"_s + block + u"</Params>"_s);
    QString why;
    if (EnterRoot(xml, u"Params", why)) {
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            params.append({name, xml.readElementText(QXmlStreamReader::IncludeChildElements)});
        }
        Finish(xml, why);
    }
    if (!why.isEmpty()) {
        if (error)
            *error = u"malformed parameter block: "_s + why;
        return std::nullopt;
    }
    return params;
}

// The first match wins when a name occurs twice. A missing parameter and one with an empty value
// look the same to the caller.
QString ParamValue(const QList<TFormParam> &params, QStringView name)
{
    for (const auto &[n, v] : params) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

} // namespace HostPackets
