/*
 * Reads and writes Qt properties by name, checking that a property is of the expected kind before
 * touching its value. FindProp does this lookup for the getters and setters; when it fails or
 * access is not allowed, a getter gives an empty value or 0 and a setter gives false. Event and
 * string values go straight through QMetaProperty, while ordinals go through TypInfo, with object
 * references turned into integers on reading.
 */
#include "host/LibRTTI.h"

#include "platform/core/TypInfo.h"

#include <QObject>

#include <optional>

namespace LibRTTI {

namespace {

using TypInfo::TPropKind;

// The published property of that name when it is of one of the kinds.
std::optional<QMetaProperty> FindProp(const QObject *component, QAnyStringView name,
                                      std::initializer_list<TPropKind> kinds)
{
    // Neither argument is checked here or in the callers, so a null component or an empty name
    // relies on GetPropInfo finding nothing.
    const std::optional<QMetaProperty> property = TypInfo::GetPropInfo(component, name);
    if (!property)
        return std::nullopt;
    const TPropKind kind = TypInfo::PropKind(*property);
    for (const TPropKind wanted : kinds) {
        if (kind == wanted)
            return property;
    }
    return std::nullopt;
}

} // namespace

TMethod GetEventProp(const QObject *component, QAnyStringView name)
{
    const std::optional<QMetaProperty> property = FindProp(component, name, {TPropKind::Event});
    if (!property || !property->isReadable())
        return {};
    return property->read(component).value<TMethod>();
}

bool SetEventProp(QObject *component, QAnyStringView name, const TMethod &handler)
{
    const std::optional<QMetaProperty> property = FindProp(component, name, {TPropKind::Event});
    return property && property->isWritable() && property->write(component, QVariant::fromValue(handler));
}

QString GetStrPropValue(const QObject *component, QAnyStringView name)
{
    const std::optional<QMetaProperty> property = FindProp(component, name, {TPropKind::String});
    if (!property || !property->isReadable())
        return {};
    return property->read(component).toString();
}

bool SetStrPropValue(QObject *component, QAnyStringView name, const QString &value)
{
    const std::optional<QMetaProperty> property = FindProp(component, name, {TPropKind::String});
    return property && property->isWritable() && property->write(component, value);
}

qint64 GetOrdPropValue(const QObject *component, QAnyStringView name)
{
    const std::optional<QMetaProperty> property = FindProp(component, name, {TPropKind::Ordinal, TPropKind::Object});
    if (!property || !property->isReadable())
        return 0;
    // The lookup is repeated with the declared spelling of the name, whatever letter case the
    // caller used.
    const QVariant value = TypInfo::GetPropValue(component, QString::fromLatin1(property->name()));
    // A reference is returned as its address, so the number means something only in this process
    // and while the object lives.
    if (TypInfo::PropKind(*property) == TPropKind::Object)
        return qint64(reinterpret_cast<quintptr>(TypInfo::ObjectFromVariant(value)));
    return value.toLongLong();
}

bool SetOrdPropValue(QObject *component, QAnyStringView name, qint64 value)
{
    // Object is left out of the kinds, unlike in GetOrdPropValue, so an integer can never be
    // stored as a pointer.
    const std::optional<QMetaProperty> property = FindProp(component, name, {TPropKind::Ordinal});
    return property
           && TypInfo::SetPropValue(component, QString::fromLatin1(property->name()), QVariant::fromValue(value));
}

bool HasPublishedProp(const QObject *component, QAnyStringView name)
{
    return TypInfo::GetPropInfo(component, name).has_value();
}

} // namespace LibRTTI
