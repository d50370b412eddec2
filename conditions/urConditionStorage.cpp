/*
 * Saves chosen properties of an owner's components to a small XML file and sets them again from
 * it. The item list, with entries such as "Edit1.Text", drives both directions: an item is split,
 * its component looked up in the owner, and the value converted according to the property's kind.
 * Saving goes from BuildXml through ForCodePage to the file; loading decodes the file and hands it
 * to ApplyXml. Items that cannot be resolved are passed over both ways, while malformed numbers
 * and a file that cannot be written raise exceptions.
 */
#include "conditions/urConditionStorage.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/TypInfo.h"
#include "platform/os/Big5.h"
#include "platform/os/TextFile.h"

#include <QFile>

#include <pugixml.hpp>

#include <sstream>

using namespace Qt::StringLiterals;

namespace {

// These names and the version are the file format. ApplyXml ignores a document whose root name or
// version differs, so changing either makes existing files load as nothing.
const char *const RootName = "MOX";
const char *const VersionName = "Version";
const char *const Version = "1.00";
const char *const ConditionName = "Condition";
const char *const PropertyName = "Property";
const char *const ValueName = "Value";

enum class TValueKind { None, Integer, Character, Set, Enumeration, Boolean, Float, String, Lines };

// The lines of a string list travel as one text, broken by CR LF.
const QString LineBreak = u"\r\n"_s;

// The object holding the property a path names ("Text", or a sub-object's
// "Lines.Strings"), or nullptr.
QObject *Resolve(const QObject *component, const QString &path, QMetaProperty &leaf)
{
    // The cast lets reading and writing share one lookup; PropertyText, which passes a const
    // object, goes on to read only.
    return TypInfo::ResolvePropPath(const_cast<QObject *>(component), path, &leaf);
}

TValueKind KindOf(const QMetaProperty &property, const QString &path)
{
    // A sub-object's string list (a memo's "Lines.Strings") is stored as its
    // text; a list published by the component itself is not.
    if (property.metaType().id() == QMetaType::QStringList)
        return path.contains(u'.') ? TValueKind::Lines : TValueKind::None;
    // Has to come before the enumeration test: Qt reports a flag type as an enumeration too, and a
    // combination of flags has no single name to store.
    if (property.isFlagType())
        return TValueKind::Set;
    if (property.isEnumType())
        return TValueKind::Enumeration;
    switch (property.metaType().id()) {
    case QMetaType::Bool:
        return TValueKind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        return TValueKind::Integer;
    case QMetaType::QChar:
        return TValueKind::Character;
    case QMetaType::Double:
    case QMetaType::Float:
        return TValueKind::Float;
    case QMetaType::QString:
        return TValueKind::String;
    default:
        return TValueKind::None; // 64-bit integers, objects, events, lists, ...
    }
}

// Blanks around the number are accepted; empty text or "12.5" throws, and the message quotes the
// text as it was given.
qint64 ReadInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(u"'%1' is not a valid integer value"_s.arg(text));
    return value;
}

QString Utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Characters the code page cannot hold travel as character references, which
// only ever stand inside attribute values: names are identifiers.
QString ForCodePage(const QString &xml)
{
    if (Big5::canEncode(xml))
        return xml;
    QString result;
    result.reserve(xml.size());
    for (qsizetype i = 0; i < xml.size(); ++i) {
        // A surrogate pair is taken as one character, since a reference to half of it would not be
        // valid XML: D83D DE00 becomes the single reference &#x1F600; if the code page lacks it.
        char32_t code = xml.at(i).unicode();
        qsizetype length = 1;
        if (xml.at(i).isHighSurrogate() && i + 1 < xml.size() && xml.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(xml.at(i), xml.at(i + 1));
            length = 2;
        }
        const QStringView character = QStringView(xml).mid(i, length);
        if (code < 0x80 || Big5::canEncode(character))
            result += character;
        else
            result += u"&#x"_s + QString::number(uint(code), 16).toUpper() + u';';
        // Steps over the second half of a pair; the loop adds the other 1.
        i += length - 1;
    }
    return result;
}

} // namespace

TurConditionStorage::TurConditionStorage(TComponent *owner) : TComponentObject(owner) {}

TurConditionStorage::~TurConditionStorage() = default;

int TurConditionStorage::IndexOfItem(const QString &item) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).compare(item, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Cuts at the first dot, so "Memo1.Lines.Strings" gives "Memo1" and the path "Lines.Strings".
// Without a dot the two results are left as they were.
bool TurConditionStorage::SplitItem(const QString &item, QString &component, QString &property)
{
    const qsizetype dot = item.indexOf(u'.');
    if (dot < 0)
        return false;
    component = item.left(dot).trimmed();
    property = item.mid(dot + 1).trimmed();
    return !component.isEmpty() && !property.isEmpty();
}

QObject *TurConditionStorage::FindTarget(const QString &name) const
{
    const TComponent *owner = Owner();
    TComponent *component = owner ? owner->FindComponent(name) : nullptr;
    return component ? component->Self() : nullptr;
}

// Returns false and leaves the text alone if the property does not resolve, cannot be read or is
// of a kind that is not stored. SetPropertyText has to understand each form written here.
bool TurConditionStorage::PropertyText(const QObject *component, const QString &property, QString &text)
{
    QMetaProperty leaf;
    const QObject *holder = Resolve(component, property, leaf);
    if (!holder || !leaf.isReadable())
        return false;
    const QMetaProperty *info = &leaf;
    const QVariant value = info->read(holder);
    switch (KindOf(*info, property)) {
    case TValueKind::None:
        return false;
    // A set is stored as its bits in one number: flags 1 and 4 together give "5".
    case TValueKind::Set:
    case TValueKind::Integer:
        text = QString::number(value.toLongLong());
        return true;
    case TValueKind::Character:
        text = QString::number(value.toChar().unicode());
        return true;
    case TValueKind::Boolean:
        text = value.toBool() ? u"True"_s : u"False"_s;
        return true;
    case TValueKind::Enumeration: {
        const int ordinal = value.toInt();
        const char *key = info->enumerator().valueToKey(ordinal);
        // The name is stored where there is one, so the text does not depend on the value's
        // number; a value without a name falls back to the number.
        text = key ? QString::fromLatin1(key) : QString::number(ordinal);
        return true;
    }
    case TValueKind::Float:
        text = QString::number(value.toDouble(), 'g', 15);
        return true;
    case TValueKind::String:
        text = value.toString();
        return true;
    case TValueKind::Lines:
        text = value.toStringList().join(LineBreak);
        return true;
    }
    return false;
}

// There are two kinds of failure: false for a property or text it does not take, and EConvertError
// for a malformed number or a character code out of range.
bool TurConditionStorage::SetPropertyText(QObject *component, const QString &property, const QString &text)
{
    QMetaProperty leaf;
    QObject *holder = Resolve(component, property, leaf);
    if (!holder || !leaf.isWritable())
        return false;
    const QMetaProperty *info = &leaf;
    const QString name = QString::fromLatin1(info->name());
    // For a path such as "Lines.Strings" the property belongs to the sub-object, so from here on
    // the writes must go there and not to the component.
    component = holder;
    switch (KindOf(*info, property)) {
    case TValueKind::None:
        return false;
    case TValueKind::Set:
    case TValueKind::Integer:
        return TypInfo::SetPropValue(component, name, QVariant(int(ReadInteger(text))));
    case TValueKind::Character: {
        const qint64 code = ReadInteger(text);
        // A QChar holds one UTF-16 unit, so codes above 65535 do not fit.
        if (code < 0 || code > 0xFFFF)
            throw EConvertError(u"'%1' is not a valid character value"_s.arg(text));
        return info->write(component, QVariant::fromValue(QChar(char16_t(code))));
    }
    case TValueKind::Boolean: {
        const QString t = text.trimmed();
        if (t.compare(u"True"_s, Qt::CaseInsensitive) == 0)
            return info->write(component, true);
        if (t.compare(u"False"_s, Qt::CaseInsensitive) == 0)
            return info->write(component, false);
        return false;
    }
    case TValueKind::Enumeration: {
        int value = 0;
        if (!TypInfo::EnumTextToValue(*info, text, value))
            return false;
        return TypInfo::SetPropValue(component, name, QVariant(value));
    }
    case TValueKind::Float: {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok)
            throw EConvertError(u"'%1' is not a valid floating point value"_s.arg(text));
        return TypInfo::SetPropValue(component, name, QVariant(value));
    }
    case TValueKind::String:
        return info->write(component, text);
    case TValueKind::Lines: {
        QString lines = text;
        // CR LF goes first; replacing single CRs first would turn each pair into two line breaks.
        // Empty text becomes an empty list, because split would return one empty line.
        lines.replace(LineBreak, u"\n"_s).replace(u'\r', u'\n');
        return info->write(component, lines.isEmpty() ? QStringList() : lines.split(u'\n'));
    }
    }
    return false;
}

QString TurConditionStorage::BuildXml() const
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(RootName);
    root.append_attribute(VersionName) = Version;
    pugi::xml_node condition = root.append_child(ConditionName);
    for (const QString &item : m_items) {
        // SaveItem: one element per line that names a stored property.
        QString componentName;
        QString propertyName;
        if (!SplitItem(item, componentName, propertyName))
            continue;
        const QObject *component = FindTarget(componentName);
        QString value;
        if (!component || !PropertyText(component, propertyName, value))
            continue;
        // Two properties of one component give two elements of the same name, told apart by their
        // Property attribute.
        pugi::xml_node element = condition.append_child(componentName.toUtf8().constData());
        element.append_attribute(PropertyName) = propertyName.toUtf8().constData();
        element.append_attribute(ValueName) = value.toUtf8().constData();
    }
    std::ostringstream out;
    // Raw format adds no indentation or line breaks of its own, so the document can be written as
    // a single line.
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

void TurConditionStorage::ApplyXml(const QString &text)
{
    pugi::xml_document document;
    const QByteArray utf8 = text.toUtf8();
    if (!document.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8))
        return;
    pugi::xml_node root;
    for (pugi::xml_node node : document.children()) {
        if (Utf8(node.name()) == Utf8(RootName)) {
            root = node;
            break;
        }
    }
    // If the loop found no root, the node is still empty and its type fails this test as well.
    if (root.type() != pugi::node_element || Utf8(root.attribute(VersionName).value()) != Utf8(Version))
        return;
    const pugi::xml_node condition = root.child(ConditionName);
    if (!condition)
        return;
    for (const QString &item : m_items) {
        // LoadItem: the element of that component whose Property is the name as written.
        QString componentName;
        QString propertyName;
        if (!SplitItem(item, componentName, propertyName))
            continue;
        QObject *component = FindTarget(componentName);
        QMetaProperty leaf;
        if (!component || !Resolve(component, propertyName, leaf))
            continue;
        const QByteArray elementName = componentName.toUtf8();
        const QByteArray propertyText = propertyName.toUtf8();
        // Both names are compared byte for byte, so case counts, and the first matching element
        // wins.
        const pugi::xml_node element = condition.find_child([&](const pugi::xml_node &node) {
            return node.type() == pugi::node_element && elementName == node.name()
                   && propertyText == node.attribute(PropertyName).value();
        });
        // Without a matching element the attribute is empty as well, and the property keeps its
        // present value. An attribute that is there but blank is still applied.
        const pugi::xml_attribute value = element.attribute(ValueName);
        if (!value)
            continue;
        // A false result is ignored and the next item follows. An EConvertError leaves through
        // LoadConditionFile, with the items before it already set and those after it untouched.
        SetPropertyText(component, propertyName, Utf8(value.value()));
    }
}

void TurConditionStorage::SaveConditionFile(const QString &fileName) const
{
    QString xml;
    try {
        xml = BuildXml();
    } catch (const std::exception &) {
        return; // a document that cannot be built writes nothing
    }
    QString error;
    if (!TextFile::writeLines(fileName, {ForCodePage(xml)}, &error))
        throw EFCreateError(u"Cannot create file \"%1\". %2"_s.arg(fileName, error));
}

void TurConditionStorage::LoadConditionFile(const QString &fileName)
{
    QFile file(fileName);
    // A missing or unreadable file leaves the properties as they are and raises nothing, unlike a
    // failed save.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    ApplyXml(TextFile::decode(file.readAll()));
}

namespace urConditionStorage {

void RegisterClasses()
{
    RegisterClass<TurConditionStorage>();
}

} // namespace urConditionStorage
