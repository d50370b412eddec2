#pragma once

#include "moxplatform_export.h"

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
MOXPLATFORM_EXPORT void RegisterClassFactory(const QString &className, const QMetaObject *metaObject,
                                             TComponentFactory factory);
/// Removes a registration (a module being unloaded).
MOXPLATFORM_EXPORT void UnregisterClass(QStringView className);
MOXPLATFORM_EXPORT bool IsClassRegistered(QStringView className);
/// The meta-object of a registered class, or nullptr.
MOXPLATFORM_EXPORT const QMetaObject *FindClass(QStringView className);
/// Constructs a registered class with the owner; nullptr when unknown.
/// Exceptions of the constructor propagate.
MOXPLATFORM_EXPORT TComponent *CreateComponent(QStringView className, TComponent *owner);
QStringList RegisteredClasses();

} // namespace ClassRegistry

/// Registers T, which has a constructor T(TComponent *owner).
template <class T>
void RegisterClass()
{
    ClassRegistry::RegisterClassFactory(QString::fromLatin1(T::staticMetaObject.className()), &T::staticMetaObject,
                                        [](TComponent *owner) -> TComponent * { return new T(owner); });
}
