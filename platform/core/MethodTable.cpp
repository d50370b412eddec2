/*
 * Keeps one process-wide table of named handler binders per class, keyed by the address of the
 * class's meta-object. Look-ups start at the most derived class and follow superClass(), skipping
 * classes that registered nothing. FindMethod goes from name to bound method; MethodName goes back
 * by binding candidates and comparing them.
 */
#include "platform/core/MethodTable.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>

namespace MethodTable {

namespace {

struct Entry
{
    QString name;
    TMethodBinder binder;
};

// Per class, in registration order: reverse look-ups and MethodNames report
// handlers in a stable order.
using ClassTable = QList<Entry>;

QHash<const QMetaObject *, ClassTable> &Tables()
{
    static QHash<const QMetaObject *, ClassTable> tables;
    return tables;
}

const Entry *FindEntry(const ClassTable &table, QStringView name)
{
    for (const Entry &e : table) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

} // namespace

void RegisterMethodBinder(const QMetaObject *metaObject, QStringView name, TMethodBinder binder)
{
    if (!metaObject || name.isEmpty() || !binder)
        return;
    ClassTable &table = Tables()[metaObject];
    for (Entry &e : table) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Replacing in place keeps the entry's position, so the registration order stays
            // stable.
            e = Entry{name.toString(), std::move(binder)};
            return;
        }
    }
    table.append(Entry{name.toString(), std::move(binder)});
}

void UnregisterMethods(const QMetaObject *metaObject)
{
    Tables().remove(metaObject);
}

TMethod FindMethod(QObject *object, QStringView name)
{
    if (!object || name.isEmpty())
        return {};
    const auto &tables = Tables();
    for (const QMetaObject *mo = object->metaObject(); mo; mo = mo->superClass()) {
        const auto it = tables.constFind(mo);
        if (it == tables.cend())
            continue;
        // The first class with a matching name ends the search, even if its binder returns an
        // empty method.
        if (const Entry *e = FindEntry(*it, name))
            return e->binder(object);
    }
    return {};
}

QString MethodName(const TMethod &method)
{
    // Data() is null for a method bound without an object as well as for a dead one; neither can
    // be named.
    QObject *object = method.Data();
    if (method.IsEmpty() || !object)
        return {};
    const auto &tables = Tables();
    for (const QMetaObject *mo = object->metaObject(); mo; mo = mo->superClass()) {
        const auto it = tables.constFind(mo);
        if (it == tables.cend())
            continue;
        for (const Entry &e : *it) {
            // Entries hold binders, not methods, so each is bound to the same object first;
            // equality then compares code and object.
            if (e.binder(object) == method)
                return e.name;
        }
    }
    return {};
}

QStringList MethodNames(const QMetaObject *metaObject)
{
    QStringList names;
    const auto &tables = Tables();
    for (const QMetaObject *mo = metaObject; mo; mo = mo->superClass()) {
        const auto it = tables.constFind(mo);
        if (it == tables.cend())
            continue;
        for (const Entry &e : *it) {
            // A base handler whose name was already taken from a more derived class is left out.
            if (!names.contains(e.name, Qt::CaseInsensitive))
                names.append(e.name);
        }
    }
    return names;
}

} // namespace MethodTable
