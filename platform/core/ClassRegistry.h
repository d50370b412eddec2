#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TComponent;
struct QMetaObject;

/// Creation of components by class name. Registration is explicit: each
/// library or module calls its own registration function where the system
/// registers its classes.
namespace ClassRegistry {

using TComponentFactory = std::function<TComponent *(TComponent *owner)>;

/// Registers a factory under the class name (case-insensitive). A second
/// registration of the same name replaces the first.
void RegisterClassFactory(const QString &className, const QMetaObject *metaObject, TComponentFactory factory);
/// Removes a registration (a module being unloaded).
void UnregisterClass(QStringView className);
bool IsClassRegistered(QStringView className);
/// The meta-object of a registered class, or nullptr.
const QMetaObject *FindClass(QStringView className);
/// Constructs a registered class with the owner; nullptr when unknown.
/// Exceptions of the constructor propagate.
TComponent *CreateComponent(QStringView className, TComponent *owner);
QStringList RegisteredClasses();

} // namespace ClassRegistry

/// Registers T, which has a constructor T(TComponent *owner).
template <class T>
void RegisterClass()
{
    ClassRegistry::RegisterClassFactory(QString::fromLatin1(T::staticMetaObject.className()), &T::staticMetaObject,
                                        [](TComponent *owner) -> TComponent * { return new T(owner); });
}
