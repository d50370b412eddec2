/*
 * Converts property values between TComponentTextValue and QVariant, in both directions, for the
 * reader and the writer. ToVariant chooses the conversion by the type of the property and returns
 * nothing when the text value does not fit; ToTextValue goes the other way and returns nothing
 * when there is no notation. Both look up names for integers through FindIdents, whose table is
 * created on first use and shared by the whole process. The collection helpers work on plain
 * QObjects and call their methods by name through the meta-object.
 */
#include "platform/core/ComponentText_p.h"

#include "platform/core/Colors.h"
#include "platform/core/Component.h"
#include "platform/core/TypInfo.h"

#include <QMetaEnum>
#include <QObject>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

using TKind = TComponentTextValue::TKind;

namespace ComponentText::Detail {

namespace {

struct CharsetName
{
    const char16_t *name;
    int value;
};

// Both directions of the charset conversion scan this table from the top, so the first match wins;
// names and values must stay unique for a value to survive a round trip.
constexpr CharsetName Charsets[] = {
    {u"ANSI_CHARSET", 0},      {u"DEFAULT_CHARSET", 1},    {u"SYMBOL_CHARSET", 2},
    {u"MAC_CHARSET", 77},      {u"SHIFTJIS_CHARSET", 128}, {u"HANGEUL_CHARSET", 129},
    {u"JOHAB_CHARSET", 130},   {u"GB2312_CHARSET", 134},   {u"CHINESEBIG5_CHARSET", 136},
    {u"GREEK_CHARSET", 161},   {u"TURKISH_CHARSET", 162},  {u"VIETNAMESE_CHARSET", 163},
    {u"HEBREW_CHARSET", 177},  {u"ARABIC_CHARSET", 178},   {u"BALTIC_CHARSET", 186},
    {u"RUSSIAN_CHARSET", 204}, {u"THAI_CHARSET", 222},     {u"EASTEUROPE_CHARSET", 238},
    {u"OEM_CHARSET", 255},
};

} // namespace

// The table is built on the first call and handed out by mutable reference, so entries can be
// added later. Keys must be lower case, because FindIdents lowers the property name before it
// looks it up. Nothing here locks the table against changes made while another thread reads it.
QHash<QString, IntegerIdents> &IdentTable()
{
    static QHash<QString, IntegerIdents> table = [] {
        QHash<QString, IntegerIdents> t;
        t.insert(u"color"_s, IntegerIdents{[](qint64 value) {
                                               // A colour may arrive as a signed or an unsigned
                                               // 32-bit number, so both ranges pass: -16777211 and
                                               // 4278190085 are the same pattern, $FF000005.
                                               // Anything wider must stop here, since the cast to
                                               // quint32 would cut it down; 4294967296 would turn
                                               // into 0.
                                               if (value < std::numeric_limits<qint32>::min()
                                                   || value > std::numeric_limits<quint32>::max())
                                                   return QString();
                                               return Colors::ColorToIdent(TColor(quint32(value)));
                                           },
                                           [](QStringView ident, qint64 &value) {
                                               TColor c = 0;
                                               if (!Colors::IdentToColor(ident, c))
                                                   return false;
                                               // The output is set only on success, so a failed
                                               // lookup leaves the caller's value as it was.
                                               value = c;
                                               return true;
                                           }});
        t.insert(u"charset"_s, IntegerIdents{[](qint64 value) {
                                                 for (const CharsetName &c : Charsets) {
                                                     if (c.value == value)
                                                         return QString::fromUtf16(c.name);
                                                 }
                                                 // An empty string means that the value has no name;
                                                 // ToTextValue then writes the number itself.
                                                 return QString();
                                             },
                                             [](QStringView ident, qint64 &value) {
                                                 for (const CharsetName &c : Charsets) {
                                                     // Names match without regard to case, so
                                                     // greek_charset also gives 161.
                                                     if (SameText(ident, QStringView(c.name))) {
                                                         value = c.value;
                                                         return true;
                                                     }
                                                 }
                                                 return false;
                                             }});
        return t;
    }();
    return table;
}

// The lookup goes by property name alone, whatever the class, so an entry affects each integer
// property of that name. The result points into the hash and can dangle once an entry is inserted,
// so use it at once and do not keep it.
const IntegerIdents *FindIdents(const QMetaProperty &property)
{
    const auto &table = IdentTable();
    const auto it = table.constFind(QString::fromLatin1(property.name()).toLower());
    return it == table.cend() ? nullptr : &*it;
}

// ---------------------------------------------------------------------------
// Collections (see the header for the protocol)

bool IsCollection(const QObject *object)
{
    // Writer passes a null reference object here and relies on getting false.
    if (!object)
        return false;
    const QMetaObject *mo = object->metaObject();
    // An object counts as a collection by its invokable signatures, not by a base class. The
    // strings must be in Qt's normalized form, without spaces or parameter names, or indexOfMethod
    // does not find them.
    return mo->indexOfMethod("Count()") >= 0 && mo->indexOfMethod("Item(int)") >= 0 && mo->indexOfMethod("Add()") >= 0
           && mo->indexOfMethod("Clear()") >= 0;
}

int CollectionCount(const QObject *collection)
{
    // Stays 0 if the call fails, so such an object looks like an empty collection.
    int count = 0;
    // The const_cast is needed because invokeMethod takes a non-const object. A direct connection
    // runs the method in the calling thread, so the result is there when the call returns.
    QMetaObject::invokeMethod(const_cast<QObject *>(collection), "Count", Qt::DirectConnection,
                              Q_RETURN_ARG(int, count));
    return count;
}

QObject *CollectionItem(const QObject *collection, int index)
{
    // Stays null if the call fails, so callers have to test the result.
    QObject *item = nullptr;
    QMetaObject::invokeMethod(const_cast<QObject *>(collection), "Item", Qt::DirectConnection,
                              Q_RETURN_ARG(QObject *, item), Q_ARG(int, index));
    return item;
}

// ---------------------------------------------------------------------------
// Value conversions shared by reader and writer

bool IsStringList(const QMetaProperty &p)
{
    return p.metaType() == QMetaType::fromType<QStringList>();
}

namespace {

// Gives the integer behind a value: a number as it stands, a name only if the table entry for this
// property knows it. For a property called Charset, GREEK_CHARSET gives 161. The range is not
// checked here; that is left to the caller.
std::optional<qint64> IntegerIdentValue(const QMetaProperty &leaf, const TComponentTextValue &v)
{
    if (v.Kind == TKind::Integer)
        return v.Integer;
    if (v.Kind != TKind::Ident)
        return std::nullopt;
    const IntegerIdents *idents = FindIdents(leaf);
    qint64 value = 0;
    // An entry may lack one of its two functions, hence the test before the call.
    if (idents && idents->fromIdent && idents->fromIdent(v.Text, value))
        return value;
    return std::nullopt;
}

// Used where the property does not dictate a type, so the kind of the text value decides. Lists,
// sets, binaries and collections give nothing, which also keeps lists from nesting inside a
// variant list.
std::optional<QVariant> ScalarVariant(const TComponentTextValue &v)
{
    switch (v.Kind) {
    case TKind::Integer:
        // The smallest fitting type is used: 5 becomes an int, 3000000000 a qlonglong.
        if (v.Integer >= std::numeric_limits<int>::min() && v.Integer <= std::numeric_limits<int>::max())
            return QVariant(int(v.Integer));
        return QVariant(qlonglong(v.Integer));
    case TKind::Real:
        return QVariant(v.Real);
    case TKind::String:
        return QVariant(v.Text);
    case TKind::Ident:
        if (SameText(v.Text, u"True"))
            return QVariant(true);
        if (SameText(v.Text, u"False"))
            return QVariant(false);
        // Any other identifier becomes a plain string; ScalarTextValue later writes it as a
        // string, not as an identifier.
        return QVariant(v.Text);
    default:
        return std::nullopt;
    }
}

// One unsuitable item rejects the whole list, so no partial list gets out. Integers are welcome
// among reals, so 1 and 2.5 give 1.0 and 2.5, while integersOnly refuses 2.5 rather than
// truncating it.
template <class T>
std::optional<QVariant> NumberList(const TComponentTextValue &v, bool integersOnly)
{
    if (v.Kind != TKind::List)
        return std::nullopt;
    QList<T> list;
    for (const TComponentTextValue &item : v.Items) {
        if (item.Kind == TKind::Integer)
            list.append(T(item.Integer));
        else if (item.Kind == TKind::Real && !integersOnly)
            list.append(T(item.Real));
        else
            return std::nullopt;
    }
    return QVariant::fromValue(list);
}

} // namespace

// The value the text gives, typed for the property; nothing when it does not fit.
std::optional<QVariant> ToVariant(const QMetaProperty &leaf, const TComponentTextValue &v)
{
    // Enums and flags are handled before the type switch, because their meta-types have ids of
    // their own that match no case there. isEnumType is true for flags too, so isFlagType has to
    // tell them apart.
    if (leaf.isEnumType()) {
        switch (v.Kind) {
        case TKind::Ident:
            // The name is passed on as text and is not checked against the enum's keys here.
            return QVariant(v.Text);
        case TKind::Set:
            if (!leaf.isFlagType())
                return std::nullopt;
            // Rebuilds the bracketed form that ToTextValue takes apart: the names a and b give
            // "[a, b]", and an empty set gives "[]".
            return QVariant(u'[' + v.Names.join(u", "_s) + u']');
        case TKind::Integer:
            if (v.Integer < std::numeric_limits<int>::min() || v.Integer > std::numeric_limits<int>::max())
                return std::nullopt;
            return QVariant(int(v.Integer));
        default:
            return std::nullopt;
        }
    }
    const QMetaType type = leaf.metaType();
    // Resolves a name first and then checks the number, so names obey the same limits as digits.
    // Both limits are inclusive.
    auto ranged = [&](qint64 min, qint64 max) -> std::optional<qint64> {
        const std::optional<qint64> value = IntegerIdentValue(leaf, v);
        if (!value || *value < min || *value > max)
            return std::nullopt;
        return value;
    };
    switch (type.id()) {
    case QMetaType::Bool:
        // Only the identifiers count as booleans; the integers 0 and 1 are refused.
        if (v.Kind == TKind::Ident && SameText(v.Text, u"True"))
            return QVariant(true);
        if (v.Kind == TKind::Ident && SameText(v.Text, u"False"))
            return QVariant(false);
        return std::nullopt;
    case QMetaType::Int: {
        // Up to $FFFFFFFF: 32-bit patterns (colours) are stored unsigned.
        const auto value = ranged(std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max());
        if (!value)
            return std::nullopt;
        // Going through quint32 keeps the bit pattern: 4294967295 becomes -1, and a value that was
        // negative already, such as -5, comes out unchanged.
        return QVariant(int(qint32(quint32(*value))));
    }
    case QMetaType::UInt:
        if (const auto value = ranged(0, std::numeric_limits<quint32>::max()))
            return QVariant(uint(*value));
        return std::nullopt;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        const bool wide = type.id() == QMetaType::Short || type.id() == QMetaType::UShort;
        // Plain Char counts as signed on every platform, so 200 is refused for Char but accepted
        // for UChar.
        const bool isSigned =
            type.id() == QMetaType::Short || type.id() == QMetaType::Char || type.id() == QMetaType::SChar;
        const qint64 min = isSigned ? (wide ? -32768 : -128) : 0;
        const qint64 max = isSigned ? (wide ? 32767 : 127) : (wide ? 65535 : 255);
        if (const auto value = ranged(min, max)) {
            // The range check comes first, so the conversion only changes the type the variant
            // carries to that of the property.
            QVariant typed = QVariant(qlonglong(*value));
            if (typed.convert(type))
                return typed;
        }
        return std::nullopt;
    }
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (const auto value = IntegerIdentValue(leaf, v)) {
            QVariant typed = QVariant(qlonglong(*value));
            // A negative number stands for the upper half of the unsigned range: -1 becomes
            // 18446744073709551615. This mirrors ScalarTextValue, which stores such values as
            // negative qint64.
            if (type.id() == QMetaType::ULong || type.id() == QMetaType::ULongLong)
                typed = QVariant(qulonglong(*value));
            if (typed.convert(type))
                return typed;
        }
        return std::nullopt;
    case QMetaType::Double:
    case QMetaType::Float:
        if (v.Kind == TKind::Real)
            return QVariant(v.Real);
        // A whole number in the text arrives as an integer, so it has to be accepted for
        // floating-point properties as well.
        if (v.Kind == TKind::Integer)
            return QVariant(double(v.Integer));
        return std::nullopt;
    case QMetaType::QString:
        if (v.Kind == TKind::String)
            return QVariant(v.Text);
        return std::nullopt;
    case QMetaType::QChar:
        // A character is either a string of exactly one UTF-16 unit or its code: "A" and 65 give
        // the same result. A character outside the basic plane takes two units and is refused.
        if (v.Kind == TKind::String && v.Text.size() == 1)
            return QVariant(v.Text.at(0));
        if (v.Kind == TKind::Integer && v.Integer >= 0 && v.Integer <= 0xFFFF)
            return QVariant(QChar(char16_t(v.Integer)));
        return std::nullopt;
    case QMetaType::QByteArray:
        if (v.Kind == TKind::Binary)
            return QVariant(v.Binary);
        return std::nullopt;
    case QMetaType::QStringList: {
        if (v.Kind != TKind::List)
            return std::nullopt;
        QStringList list;
        // A single item that is not a string rejects the list; a list without items gives an empty
        // string list.
        for (const TComponentTextValue &item : v.Items) {
            if (item.Kind != TKind::String)
                return std::nullopt;
            list.append(item.Text);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        if (v.Kind != TKind::List)
            return std::nullopt;
        QVariantList list;
        for (const TComponentTextValue &item : v.Items) {
            const std::optional<QVariant> scalar = ScalarVariant(item);
            if (!scalar)
                return std::nullopt;
            list.append(*scalar);
        }
        return QVariant(list);
    }
    case QMetaType::QVariant:
        return ScalarVariant(v);
    default:
        break;
    }
    // These list types have no compile-time type id, so they cannot be cases of the switch and are
    // compared here.
    if (type == QMetaType::fromType<QList<double>>())
        return NumberList<double>(v, false);
    if (type == QMetaType::fromType<QList<int>>())
        return NumberList<int>(v, true);
    // Anything else Qt can convert from a plain value (a date from a string).
    std::optional<QVariant> scalar = ScalarVariant(v);
    // convert works in place and clears the variant on failure, so it is returned only after
    // success.
    if (scalar && scalar->convert(type))
        return scalar;
    return std::nullopt;
}

namespace {

// Goes by the type the variant holds, not by the property, so it also serves list items and
// QVariant properties.
std::optional<TComponentTextValue> ScalarTextValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return TComponentTextValue::FromIdent(value.toBool() ? u"True"_s : u"False"_s);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return TComponentTextValue::FromInteger(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // The text form holds signed 64-bit integers, so values above 9223372036854775807 turn
        // negative here and ToVariant turns them back.
        return TComponentTextValue::FromInteger(qint64(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: {
        // A float is widened first, so 0.1f is stored as 0.10000000149011612.
        const double d = value.toDouble();
        if (!std::isfinite(d)) // the text form has no infinities
            return std::nullopt;
        return TComponentTextValue::FromReal(d);
    }
    case QMetaType::QString:
    case QMetaType::QChar:
        return TComponentTextValue::FromString(value.toString());
    default:
        return std::nullopt;
    }
}

// An empty list still gives a List value without items, which differs from giving nothing.
template <class T>
TComponentTextValue NumberListValue(const QList<T> &list)
{
    TComponentTextValue v;
    v.Kind = TKind::List;
    for (const T &item : list) {
        if constexpr (std::is_floating_point_v<T>)
            v.Items.push_back(TComponentTextValue::FromReal(item));
        else
            v.Items.push_back(TComponentTextValue::FromInteger(item));
    }
    return v;
}

} // namespace

// The text value of a property's value; nothing for types the text form has
// no notation for.
std::optional<TComponentTextValue> ToTextValue(const QMetaProperty &leaf, const QVariant &value)
{
    if (leaf.isEnumType()) {
        const int i = value.toInt();
        const QString text = TypInfo::EnumValueToText(leaf, i);
        if (leaf.isFlagType()) {
            QStringList names;
            // Strips the brackets and splits the rest: "[a, b]" gives a and b. For "[]" the middle
            // is empty, and SkipEmptyParts keeps it from becoming one empty name.
            for (QStringView name : QStringView(text).mid(1, text.size() - 2).split(u", "_s, Qt::SkipEmptyParts))
                names.append(name.toString());
            return TComponentTextValue::FromSet(names);
        }
        bool isNumber = false;
        // Text that reads as a number is not a key name, so it is written as an integer instead of
        // an identifier.
        text.toInt(&isNumber);
        return isNumber ? TComponentTextValue::FromInteger(i) : TComponentTextValue::FromIdent(text);
    }
    const QMetaType type = leaf.metaType();
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        if (const IntegerIdents *idents = FindIdents(leaf)) {
            const QString ident = idents->toIdent ? idents->toIdent(value.toLongLong()) : QString();
            // Without a name for the value, the code falls through to the plain number.
            if (!ident.isEmpty())
                return TComponentTextValue::FromIdent(ident);
        }
        return TComponentTextValue::FromInteger(value.toLongLong());
    case QMetaType::QByteArray:
        return TComponentTextValue::FromBinary(value.toByteArray());
    case QMetaType::QStringList: {
        TComponentTextValue v;
        v.Kind = TKind::List;
        for (const QString &s : value.toStringList())
            v.Items.push_back(TComponentTextValue::FromString(s));
        return v;
    }
    case QMetaType::QVariantList: {
        TComponentTextValue v;
        v.Kind = TKind::List;
        for (const QVariant &item : value.toList()) {
            std::optional<TComponentTextValue> t = ScalarTextValue(item);
            // One item without a notation drops the whole list, so that no shortened list is
            // written.
            if (!t)
                return std::nullopt;
            v.Items.push_back(std::move(*t));
        }
        return v;
    }
    case QMetaType::QVariant:
        return ScalarTextValue(value);
    default:
        break;
    }
    if (type == QMetaType::fromType<QList<double>>())
        return NumberListValue(value.value<QList<double>>());
    if (type == QMetaType::fromType<QList<int>>())
        return NumberListValue(value.value<QList<int>>());
    // Booleans, reals, strings and the remaining integer types end up here. For a type that
    // ScalarTextValue does not know, the result is empty and Writer leaves the property out.
    return ScalarTextValue(value);
}

// The result is empty both for an object that is no component and for a component without a name,
// so a caller that needs the difference must look at the pointer as well.
QString ReferenceName(const QObject *object)
{
    const TComponent *c = AsComponent(object);
    return c ? c->Name() : QString();
}

} // namespace ComponentText::Detail
