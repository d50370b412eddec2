#pragma once

#include "moxplatform_export.h"

#include "platform/core/Method.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <type_traits>

struct QMetaObject;
class QObject;

/// The handler methods of classes by name: what an event property of a
/// component text ("OnPrint = lblTitlePrint") names.
///
/// A class registers its handler methods explicitly, in the registration
/// function of its module. A look-up walks the object's class chain from the
/// most derived class towards its bases, so a derived layout finds the handlers
/// of its base. Names compare case-insensitively.
namespace MethodTable {

/// Makes the method of a registered class bound to an object of that class.
using TMethodBinder = std::function<TMethod(QObject *object)>;

/// Registers a handler of the class under a name. A second registration of the
/// same name for the same class replaces the first.
MOXPLATFORM_EXPORT void RegisterMethodBinder(const QMetaObject *metaObject, QStringView name, TMethodBinder binder);
/// Removes every handler registered for the class (a module being unloaded).
void UnregisterMethods(const QMetaObject *metaObject);

/// The handler of that name bound to the object, searched from the object's
/// class towards its bases; empty when no class of the chain has one.
MOXPLATFORM_EXPORT TMethod FindMethod(QObject *object, QStringView name);
/// The registered name of a bound method: the name under which a class of the
/// chain of method.Data() registered a handler that, bound to the same object,
/// equals the method. Empty when the method is empty, its object died, or it
/// is not a registered handler.
MOXPLATFORM_EXPORT QString MethodName(const TMethod &method);
/// The handler names of the class and its bases, most derived first, each
/// name once (as registered).
MOXPLATFORM_EXPORT QStringList MethodNames(const QMetaObject *metaObject);

} // namespace MethodTable

/// Registers the member function of T (or of a base C of T) as the handler
/// named `name` of class T:
/// `RegisterMethod<TfmtX>(u"bndDetailBeforePrint", &TfmtX::bndDetailBeforePrint)`.
template <class T, class C, class... Args>
void RegisterMethod(QStringView name, void (C::*member)(Args...))
{
    static_assert(std::is_base_of_v<C, T>, "the handler must be a member of T or of a base of T");
    static_assert(std::is_base_of_v<QObject, C>, "handlers are members of QObjects");
    MethodTable::RegisterMethodBinder(&T::staticMetaObject, name, [member](QObject *object) {
        T *target = qobject_cast<T *>(object);
        return target ? TMethod::Bind(static_cast<C *>(target), member) : TMethod();
    });
}
