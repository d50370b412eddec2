/*
 * Reads and writes QObject properties by case-insensitive name on top of Qt's meta-object system.
 * A dotted path goes through ResolvePropPath, which looks up each step with GetPropInfo and
 * follows object-valued properties to the holder of the last one; GetPropValue and SetPropValue
 * then work on that leaf. Lookups see just the class levels that PublishingLevels returns.
 * Enumerations and sets are exchanged as integers or key text, and a write is checked by
 * IsEnumValue first. No state is kept between calls, and failure shows as an empty, null or false
 * result.
 */
#include "platform/core/TypInfo.h"

#include "platform/core/Method.h"

#include <QMetaEnum>
#include <QObject>

using namespace Qt::StringLiterals;

namespace TypInfo {

namespace {

// The levels of the class chain that publish, most derived first.
QList<const QMetaObject *> PublishingLevels(const QMetaObject *mo)
{
    // The walk stops at the first class that does not publish, so nothing above a Qt class is
    // looked at.
    QList<const QMetaObject *> levels;
    for (; mo && IsPublishingClass(mo); mo = mo->superClass())
        levels.append(mo);
    return levels;
}

bool IsObjectType(const QMetaType &type)
{
    // Qt sets this flag for pointers to QObject-derived classes, so a TPersistent pointer
    // qualifies without being listed by type.
    return type.flags().testFlag(QMetaType::PointerToQObject);
}

} // namespace

bool IsPublishingClass(const QMetaObject *metaObject)
{
    // Both characters count: "QWidget" is excluded, but "Query" publishes. In a one-letter name,
    // name[1] is the terminating null and fails the range test.
    const char *name = metaObject->className();
    return !(name[0] == 'Q' && name[1] >= 'A' && name[1] <= 'Z');
}

std::optional<QMetaProperty> GetPropInfo(const QObject *object, QAnyStringView name)
{
    if (!object || name.isEmpty())
        return std::nullopt;
    for (const QMetaObject *mo : PublishingLevels(object->metaObject())) {
        // Starting at propertyOffset limits the scan to what this level declares itself; starting
        // at 0 would bring in inherited properties such as QObject's objectName.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            if (QAnyStringView::compare(name, QLatin1StringView(p.name()), Qt::CaseInsensitive) == 0)
                return p;
        }
    }
    return std::nullopt;
}

QList<QMetaProperty> GetPropList(const QObject *object)
{
    QList<QMetaProperty> result;
    if (!object)
        return result;
    const QList<const QMetaObject *> levels = PublishingLevels(object->metaObject());
    // Walks backwards to put base classes first. If a base declares X and Y and a derived class
    // declares X again, the result is Y, X.
    for (auto it = levels.crbegin(); it != levels.crend(); ++it) {
        const QMetaObject *mo = *it;
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            // A class that declares a property again moves it to its own place.
            result.removeIf([&](const QMetaProperty &earlier) { return qstrcmp(earlier.name(), p.name()) == 0; });
            result.append(p);
        }
    }
    return result;
}

TPropKind PropKind(const QMetaProperty &property)
{
    if (!property.isValid())
        return TPropKind::None;
    const QMetaType type = property.metaType();
    if (type == QMetaType::fromType<TMethod>())
        return TPropKind::Event;
    // Must precede the switch: an enum or flag type has a meta-type id of its own and would end up
    // as Other.
    if (property.isEnumType())
        return TPropKind::Ordinal;
    if (IsObjectType(type))
        return TPropKind::Object;
    switch (type.id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    // QChar counts as text, whereas the plain char types below count as integers.
    case QMetaType::QChar:
        return TPropKind::String;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return TPropKind::Ordinal;
    case QMetaType::Double:
    case QMetaType::Float:
        return TPropKind::Float;
    default:
        return TPropKind::Other;
    }
}

QObject *ObjectFromVariant(const QVariant &value)
{
    if (!value.isValid() || !IsObjectType(value.metaType()))
        return nullptr;
    // constData points at the stored pointer, not at the object, hence the double indirection. On
    // another payload type the cast would misread the bytes, so the check above has to come first.
    return *static_cast<QObject *const *>(value.constData());
}

QObject *ResolvePropPath(QObject *root, QAnyStringView anyPath, QMetaProperty *leaf)
{
    if (!root || anyPath.isEmpty())
        return nullptr;
    // The step views below point into this string, so it has to live as long as the loop.
    const QString pathText = anyPath.toString();
    const QStringView path(pathText);
    QObject *current = root;
    qsizetype start = 0;
    for (;;) {
        const qsizetype dot = path.indexOf(u'.', start);
        // For "Font.Style", dot is 4 and the step is "Font"; then start is 5, no dot follows, and
        // "Style" is the leaf. "Font." fails because GetPropInfo rejects the empty last step.
        const QStringView step = dot < 0 ? path.mid(start) : path.mid(start, dot - start);
        const std::optional<QMetaProperty> p = GetPropInfo(current, step);
        if (!p)
            return nullptr;
        if (dot < 0) {
            if (leaf)
                *leaf = *p;
            return current;
        }
        // A property that is not an object, or holds a null one, ends the search; leaf is then
        // left untouched.
        current = ObjectFromVariant(p->read(current));
        if (!current)
            return nullptr;
        start = dot + 1;
    }
}

QVariant GetPropValue(const QObject *object, QAnyStringView path)
{
    QMetaProperty leaf;
    QObject *holder = ResolvePropPath(const_cast<QObject *>(object), path, &leaf);
    if (!holder || !leaf.isReadable())
        return {};
    QVariant v = leaf.read(holder);
    if (leaf.isEnumType())
        return QVariant(v.toInt());
    return v;
}

QString EnumValueToText(const QMetaProperty &property, int value)
{
    const QMetaEnum e = property.enumerator();
    if (!e.isValid())
        return QString::number(value);
    // With keys a=1 and b=2, the value 3 gives "[a, b]" and 0 gives "[]". Zero-valued keys are
    // skipped because they would match every value, and bits without a key do not appear in the
    // text.
    if (e.isFlag()) {
        QStringList names;
        for (int i = 0; i < e.keyCount(); ++i) {
            const int v = e.value(i);
            if (v != 0 && (value & v) == v)
                names.append(QString::fromLatin1(e.key(i)));
        }
        return u'[' + names.join(u", "_s) + u']';
    }
    const char *key = e.valueToKey(value);
    return key ? QString::fromLatin1(key) : QString::number(value);
}

bool EnumTextToValue(const QMetaProperty &property, QAnyStringView anyText, int &value)
{
    const QMetaEnum e = property.enumerator();
    const QString text = anyText.toString();
    QStringView t = QStringView(text).trimmed();
    if (!e.isValid())
        return false;
    // Compares by hand because QMetaEnum's own key lookup is case-sensitive.
    auto keyValue = [&e](QStringView key, int &out) {
        for (int i = 0; i < e.keyCount(); ++i) {
            if (key.compare(QLatin1StringView(e.key(i)), Qt::CaseInsensitive) == 0) {
                out = e.value(i);
                return true;
            }
        }
        return false;
    };
    // Brackets are optional, and both "," and "|" separate keys: with a=1 and b=2, "[a, b]" and
    // "a|b" both give 3, while "[]" gives 0. The output is assigned only once all keys are known.
    if (e.isFlag()) {
        if (t.startsWith(u'['))
            t = t.mid(1);
        if (t.endsWith(u']'))
            t.chop(1);
        int result = 0;
        for (QStringView part : t.split(u',')) {
            for (QStringView key : part.split(u'|')) {
                key = key.trimmed();
                if (key.isEmpty())
                    continue;
                int v = 0;
                if (!keyValue(key, v))
                    return false;
                result |= v;
            }
        }
        value = result;
        return true;
    }
    return keyValue(t, value);
}

bool IsEnumValue(const QMetaProperty &property, int value)
{
    const QMetaEnum e = property.enumerator();
    if (!e.isValid())
        return true;
    if (!e.isFlag())
        return e.valueToKey(value) != nullptr;
    // Members 1, 2 and 4 make the mask 7, so 5 passes and 8 is refused.
    int members = 0;
    for (int i = 0; i < e.keyCount(); ++i)
        members |= e.value(i);
    return (value & ~members) == 0;
}

bool SetPropValue(QObject *object, QAnyStringView path, const QVariant &value)
{
    QMetaProperty leaf;
    QObject *holder = ResolvePropPath(object, path, &leaf);
    if (!holder || !leaf.isWritable())
        return false;
    if (leaf.isEnumType()) {
        int v = 0;
        if (value.metaType().id() == QMetaType::QString) {
            // Text is tried as a number before it is looked up as key names, so "2" and a key name
            // both work.
            bool isNumber = false;
            v = value.toString().toInt(&isNumber);
            if (!isNumber && !EnumTextToValue(leaf, value.toString(), v))
                return false;
        } else {
            bool ok = false;
            v = value.toInt(&ok);
            if (!ok)
                return false;
        }
        // A number must name a value of the enumeration (or, for a set, only
        // its members): anything else is no value of the C++ type.
        if (!IsEnumValue(leaf, v))
            return false;
        // Write through the enum's own type so Qt accepts the value.
        QVariant typed(leaf.metaType());
        // Enums of 4 or 8 bytes are filled in place; other widths, such as a one-byte base type,
        // go through an int variant and leave the conversion to Qt.
        if (leaf.metaType().sizeOf() == int(sizeof(int)) || leaf.metaType().sizeOf() == int(sizeof(qint64))) {
            if (leaf.metaType().sizeOf() == int(sizeof(int)))
                *static_cast<int *>(typed.data()) = v;
            else
                *static_cast<qint64 *>(typed.data()) = v;
            return leaf.write(holder, typed);
        }
        return leaf.write(holder, QVariant(v));
    }
    if (value.metaType() == leaf.metaType())
        return leaf.write(holder, value);
    // convert changes the variant in place, so it works on a copy. For an int property, "12"
    // becomes 12 and "abc" makes the write fail.
    QVariant converted = value;
    if (!converted.convert(leaf.metaType()))
        return false;
    return leaf.write(holder, converted);
}

} // namespace TypInfo
