/*
 * Maps class names to factories in one hash table that the functions here share. Registering fills
 * it, and CreateComponent looks a name up and runs its factory. Keys are lower-cased on every
 * access, so "TLabel" and "tlabel" meet in the same entry.
 */
#include "platform/core/ClassRegistry.h"

#include "platform/core/Component.h"

#include <QHash>

namespace ClassRegistry {

namespace {

struct Entry
{
    // Keeps the spelling used at registration, for RegisteredClasses; the key has lost it.
    QString name;
    const QMetaObject *metaObject = nullptr;
    TComponentFactory factory;
};

QHash<QString, Entry> &Registry()
{
    // Built on first use, so registering works even during the start-up of other static objects.
    static QHash<QString, Entry> registry;
    return registry;
}

QString Key(QStringView name)
{
    return name.toString().toLower();
}

} // namespace

void RegisterClassFactory(const QString &className, const QMetaObject *metaObject, TComponentFactory factory)
{
    Registry().insert(Key(className), Entry{className, metaObject, std::move(factory)});
}

void UnregisterClass(QStringView className)
{
    Registry().remove(Key(className));
}

bool IsClassRegistered(QStringView className)
{
    return Registry().contains(Key(className));
}

const QMetaObject *FindClass(QStringView className)
{
    const auto it = Registry().constFind(Key(className));
    return it == Registry().cend() ? nullptr : it->metaObject;
}

TComponent *CreateComponent(QStringView className, TComponent *owner)
{
    const auto it = Registry().constFind(Key(className));
    if (it == Registry().cend())
        return nullptr;
    return it->factory(owner);
}

QStringList RegisteredClasses()
{
    QStringList names;
    for (const Entry &e : std::as_const(Registry()))
        names.append(e.name);
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace ClassRegistry
