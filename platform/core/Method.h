#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

/// A bound method: a callable together with the object it belongs to, as held
/// by an event property. Two methods are equal when their code and their object
/// are equal. Every event of the system is a procedure: signatures are
/// void(...), results travel through reference parameters.
class TMethod
{
public:
    TMethod() = default;

    /// Binds a member function of a QObject-derived object. The code identity
    /// is the member pointer itself.
    template <class Obj, class... Args>
    static TMethod Bind(Obj *object, void (Obj::*member)(Args...))
    {
        static_assert(std::is_base_of_v<QObject, Obj>, "TMethod binds members of QObjects");
        TMethod m;
        m.SetObject(object);
        m.m_code =
            QByteArray(typeid(Obj).name()) + '#' + QByteArray(reinterpret_cast<const char *>(&member), sizeof(member));
        m.SetCallable<void(Args...)>(
            [object, member](Args... args) { (object->*member)(std::forward<Args>(args)...); });
        return m;
    }

    /// Binds any callable with the signature Sig. The code identity is codeKey:
    /// two methods made with the same key and object compare equal.
    template <class Sig, class F>
    static TMethod FromCallable(QObject *object, const void *codeKey, F &&callable)
    {
        TMethod m;
        m.SetObject(object);
        m.m_code = QByteArray(reinterpret_cast<const char *>(&codeKey), sizeof(codeKey));
        m.SetCallable<Sig>(std::function<Sig>(std::forward<F>(callable)));
        return m;
    }

    bool IsEmpty() const { return !m_callable; }
    explicit operator bool() const { return !IsEmpty(); }

    /// The object the method belongs to; nullptr when there is none or it died.
    QObject *Data() const { return m_object.data(); }
    /// Opaque identity of the code.
    QByteArray Code() const { return m_code; }
    /// True when the method was bound with exactly the signature Sig.
    template <class Sig>
    bool HasSignature() const
    {
        return m_signature && *m_signature == typeid(Sig);
    }

    /// Calls the method when it is bound with the signature Sig and its object
    /// is alive. Returns false, doing nothing, otherwise. Exceptions raised by
    /// the handler propagate.
    template <class Sig, class... CallArgs>
    bool Call(CallArgs &&...args) const
    {
        if (IsEmpty() || !HasSignature<Sig>() || ObjectDied())
            return false;
        // Keep the callable alive even if the handler replaces this event.
        const std::shared_ptr<void> keep = m_callable;
        (*static_cast<std::function<Sig> *>(keep.get()))(std::forward<CallArgs>(args)...);
        return true;
    }

    friend bool operator==(const TMethod &a, const TMethod &b)
    {
        return a.m_code == b.m_code && a.m_rawObject == b.m_rawObject;
    }
    friend bool operator!=(const TMethod &a, const TMethod &b) { return !(a == b); }

private:
    void SetObject(QObject *object)
    {
        m_object = object;
        m_rawObject = object;
    }
    template <class Sig>
    void SetCallable(std::function<Sig> fn)
    {
        m_signature = &typeid(Sig);
        m_callable = std::make_shared<std::function<Sig>>(std::move(fn));
    }
    bool ObjectDied() const { return m_rawObject != nullptr && m_object.isNull(); }

    QPointer<QObject> m_object;
    const void *m_rawObject = nullptr; // identity only, never dereferenced
    QByteArray m_code;
    const std::type_info *m_signature = nullptr;
    std::shared_ptr<void> m_callable;
};

Q_DECLARE_METATYPE(TMethod)

/// The plain event of the system: a notification with its sender.
using TNotifyEvent = void(QObject *Sender);
