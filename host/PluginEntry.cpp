#include "host/PluginEntry.h"

#include "platform/core/Component.h"

#include <QMetaObject>
#include <QObject>

#include <cstring>

namespace PluginEntry {

TShortString MakeShortString(QByteArrayView bytes)
{
    TShortString s;
    s.Length = static_cast<unsigned char>(qMin<qsizetype>(bytes.size(), sizeof s.Data));
    if (s.Length > 0)
        std::memcpy(s.Data, bytes.data(), s.Length);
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
