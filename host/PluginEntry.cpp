/*
 * Turns an owner handle and a window factory into the handle of a new window, keeping exceptions
 * of the construction inside the module. StartPlug resolves the owner, passes it to the noexcept
 * CreatePlugin and maps the resulting pointer back to an integer, so a failed construction comes
 * out as 0.
 */
#include "host/PluginEntry.h"

#include "platform/core/Component.h"

#include <QMetaObject>
#include <QObject>

#include <cstring>

namespace PluginEntry {

QByteArray TShortString::Text() const
{
    return QByteArray(reinterpret_cast<const char *>(Bytes + 1), Length());
}

TShortString MakeShortString(QByteArrayView bytes)
{
    TShortString s;
    // Clipped before the cast to one byte: 300 bytes give 255, whereas the bare cast would store
    // 300 mod 256 = 44.
    const qsizetype length = qMin<qsizetype>(bytes.size(), sizeof s.Bytes - 1);
    s.Bytes[0] = static_cast<unsigned char>(length);
    if (length > 0)
        std::memcpy(s.Bytes + 1, bytes.data(), size_t(length));
    return s;
}

TShortString CopyShortString(const unsigned char *params)
{
    if (!params)
        return {};
    return MakeShortString(QByteArrayView(reinterpret_cast<const char *>(params + 1), params[0]));
}

quintptr ComponentHandle(const TComponent *component)
{
    // The integer must be the QObject address, because HandleToComponent casts it back to exactly
    // that type.
    return component ? reinterpret_cast<quintptr>(component->Self()) : 0;
}

TComponent *HandleToComponent(quintptr handle)
{
    return AsComponent(reinterpret_cast<QObject *>(handle));
}

TComponent *CreatePlugin(const ClassRegistry::TComponentFactory &factory, TComponent *owner) noexcept
{
    if (!factory)
        return nullptr;
    try {
        return factory(owner);
    } catch (...) {
        // A failed construction never reaches the host: it gets no window.
        return nullptr;
    }
}

TComponent *CreatePlugin(const QMetaObject &windowClass, TComponent *owner) noexcept
{
    try {
        return ClassRegistry::CreateComponent(QString::fromLatin1(windowClass.className()), owner);
    } catch (...) {
        return nullptr;
    }
}

quintptr StartPlug(quintptr AOwner, const unsigned char *Params,
                   const ClassRegistry::TComponentFactory &factory) noexcept
{
    [[maybe_unused]] const TShortString params = CopyShortString(Params);
    return ComponentHandle(CreatePlugin(factory, HandleToComponent(AOwner)));
}

} // namespace PluginEntry
