/*
 * Turns a live component tree into a TComponentTextObject tree that holds only what differs from a
 * reference. Run groups the owned components under their stream parents, then Block descends from
 * the root and lets Properties fill each block. The reference is the matching component of the
 * ancestor or, failing that, a fresh instance of the same class. Sub-objects add dotted paths to
 * the list of their component, while a collection is compared and written as one value.
 */
#include "platform/core/ComponentText_p.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/MethodTable.h"
#include "platform/core/TypInfo.h"

#include <QWidget>
#include <map>

using namespace Qt::StringLiterals;

using TKind = TComponentTextValue::TKind;

namespace ComponentText::Detail {

namespace {

// ---------------------------------------------------------------------------
// Writer

constexpr int MaxSubObjectDepth = 16;

class Writer
{
public:
    Writer(const TComponent *root, const TComponentTextWriteOptions &options)
        : m_root(root), m_ancestor(options.Ancestor), m_encoding(options.Encoding)
    {}

    TComponentTextObject Run()
    {
        // The grouping must be complete before Block runs, as Block finds children only through
        // this map. Siblings keep their order in ComponentList.
        for (TComponent *c : m_root->ComponentList())
            m_children[StreamParent(c)].append(c);
        return Block(m_root, m_ancestor, m_ancestor != nullptr);
    }

private:
    // The owned component (or the root) a component is written under.
    const TComponent *StreamParent(const TComponent *component) const
    {
        // Components that are not widgets have no visual parent and go directly under the root.
        const auto *widget = qobject_cast<const QWidget *>(component->Self());
        if (!widget)
            return m_root;
        for (const QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
            if (p == m_root->Self())
                return m_root;
            const TComponent *c = AsComponent(p);
            // Widgets that are no components, or that have another owner, get no block of their
            // own, so the climb passes over them. A button on a plain widget inside an owned panel
            // is filed under the panel.
            if (c && c->Owner() == m_root)
                return c;
        }
        return m_root;
    }

    // A fresh instance of the component's class, built once per class.
    const TComponent *FreshInstance(const TComponent *component)
    {
        const QString key = component->ClassName().toLower();
        auto it = m_fresh.find(key);
        if (it == m_fresh.end()) {
            std::unique_ptr<TComponent> fresh;
            try {
                fresh.reset(ClassRegistry::CreateComponent(component->ClassName(), nullptr));
            } catch (...) {
                fresh.reset(); // a constructor that fails leaves no reference: all is written
            }
            // A null result is stored too, so a class that cannot be created is tried only once.
            // The map owns the instance; callers merely borrow it.
            it = m_fresh.emplace(key, std::move(fresh)).first;
        }
        return it->second.get();
    }

    TComponentTextObject Block(const TComponent *component, const TComponent *reference, bool inherited)
    {
        TComponentTextObject obj;
        obj.Kind = inherited ? TComponentTextObject::TKind::Inherited : TComponentTextObject::TKind::Object;
        obj.Name = component->Name();
        obj.ClassName = component->ClassName();
        if (!reference)
            reference = FreshInstance(component);
        // Handlers of the reference belong to its own root: the ancestor for an inherited block,
        // the fresh instance itself otherwise. An inherited block therefore requires m_ancestor to
        // be set.
        const QObject *refRoot = inherited ? m_ancestor->Self() : (reference ? reference->Self() : nullptr);
        Properties(component->Self(), reference ? reference->Self() : nullptr, QString(), component, refRoot,
                   obj.Properties, 0);
        for (const TComponent *child : m_children.value(component)) {
            const TComponent *ancestorChild = nullptr;
            if (m_ancestor && !child->Name().isEmpty()) {
                ancestorChild = m_ancestor->FindComponent(child->Name());
                // A component of the same name but another class is no match; the child is then
                // written as a new object and compared with a fresh instance.
                if (ancestorChild && ancestorChild->ClassName() != child->ClassName())
                    ancestorChild = nullptr;
            }
            obj.Children.push_back(Block(child, ancestorChild, ancestorChild != nullptr));
        }
        return obj;
    }

    // Only a method bound to the given root has a usable name; an unassigned one or one of another
    // object gives an empty string.
    QString HandlerName(const TMethod &method, const QObject *root) const
    {
        if (method.IsEmpty() || !root || method.Data() != root)
            return {};
        return MethodTable::MethodName(method);
    }

    static bool SameValue(const QMetaProperty &p, const QVariant &a, const QVariant &b)
    {
        // Enum variants may carry different types for the same value, so the numbers are compared.
        if (p.isEnumType())
            return a.toInt() == b.toInt();
        return a == b;
    }

    // The stored properties of `live` that differ from `ref` (all of them when
    // there is no reference), sub-objects flattened into dotted paths.
    void Properties(const QObject *live, const QObject *ref, const QString &prefix, const TComponent *storedBy,
                    const QObject *refRoot, std::vector<TComponentTextProperty> &out, int depth)
    {
        // Items of a collection also start with an empty prefix, but they are no components, so a
        // Name property of theirs is still written.
        const bool isComponentLevel = prefix.isEmpty() && AsComponent(live) != nullptr;
        for (const QMetaProperty &p : TypInfo::GetPropList(live)) {
            if (!p.isReadable() || !p.isStored())
                continue;
            const QString name = QString::fromLatin1(p.name());
            const QString path = prefix + name;
            if (isComponentLevel && SameText(name, u"Name")) // the header carries it
                continue;
            // The component is asked with the full dotted path, such as Font.Size, even for
            // properties of its sub-objects. Collection items pass null and skip this question.
            if (storedBy && !storedBy->IsPropertyStored(path))
                continue;
            const std::optional<QMetaProperty> rp = ref ? TypInfo::GetPropInfo(ref, name) : std::nullopt;
            // Null means there is nothing to compare with; the property is then written unless it
            // is an empty event, reference or collection.
            const QObject *refHolder = rp && rp->isReadable() ? ref : nullptr;
            TComponentTextProperty entry;
            entry.Path = path;
            switch (TypInfo::PropKind(p)) {
            case TypInfo::TPropKind::Event: {
                if (!p.isWritable())
                    continue;
                const TMethod method = p.read(live).value<TMethod>();
                const QString liveName = HandlerName(method, m_root->Self());
                // An event bound to something the table cannot name is left out.
                if (!method.IsEmpty() && liveName.isEmpty())
                    continue;
                if (refHolder) {
                    const QString refName = HandlerName(rp->read(refHolder).value<TMethod>(), refRoot);
                    // The two methods sit on different roots, so equal names count as the same
                    // handler.
                    if (SameText(liveName, refName))
                        continue;
                } else if (liveName.isEmpty()) {
                    continue;
                }
                // An empty name gets this far only if the reference has a handler, so nil records
                // that it was removed.
                entry.Value = TComponentTextValue::FromIdent(liveName.isEmpty() ? u"nil"_s : liveName);
                break;
            }
            case TypInfo::TPropKind::Object: {
                QObject *sub = TypInfo::ObjectFromVariant(p.read(live));
                if (sub && !AsComponent(sub)) {
                    // Stops objects that contain themselves; a longer cycle, such as two objects
                    // pointing at each other, ends at the depth limit.
                    if (sub == live || depth >= MaxSubObjectDepth)
                        continue;
                    QObject *refSub = refHolder ? TypInfo::ObjectFromVariant(rp->read(refHolder)) : nullptr;
                    if (refSub && AsComponent(refSub))
                        refSub = nullptr;
                    if (IsCollection(sub)) {
                        TComponentTextValue value = CollectionValue(sub, depth + 1);
                        if (IsCollection(refSub)) {
                            const TComponentTextValue refValue = CollectionValue(refSub, depth + 1);
                            // Comparing the formatted bytes covers all items and nested values at
                            // once. If one item differs, the whole collection is written.
                            if (FormatValue(value, m_encoding) == FormatValue(refValue, m_encoding))
                                continue;
                        } else if (value.CollectionItems.empty()) {
                            // An empty collection is left out only without a reference collection;
                            // if the reference has items, the empty one is written to record that
                            // they are gone.
                            continue;
                        }
                        entry.Value = std::move(value);
                        break;
                    }
                    // The sub-object gets no entry itself; its properties go into the same list.
                    // This happens before the writable check, so read-only sub-objects are covered
                    // too.
                    Properties(sub, refSub, path + u'.', storedBy, refRoot, out, depth + 1);
                    continue;
                }
                if (!p.isWritable())
                    continue;
                const QString liveName = ReferenceName(sub);
                if (sub && liveName.isEmpty()) // an unnamed component cannot be referred to
                    continue;
                if (refHolder) {
                    const QObject *refTarget = TypInfo::ObjectFromVariant(rp->read(refHolder));
                    // Names alone are not enough: a null reference and an unnamed component both
                    // give an empty name.
                    if ((sub == nullptr) == (refTarget == nullptr) && SameText(liveName, ReferenceName(refTarget)))
                        continue;
                } else if (!sub) {
                    continue;
                }
                entry.Value = TComponentTextValue::FromIdent(sub ? liveName : u"nil"_s);
                break;
            }
            default: {
                if (!p.isWritable())
                    continue;
                const QVariant value = p.read(live);
                if (refHolder && SameValue(p, value, rp->read(refHolder)))
                    continue;
                std::optional<TComponentTextValue> text = ToTextValue(p, value);
                if (!text)
                    continue;
                // A string list is stored under its Strings part, so Lines becomes Lines.Strings,
                // while a property already called Strings keeps its path.
                if (IsStringList(p) && !SameText(name, u"Strings"))
                    entry.Path += u".Strings"_s;
                entry.Value = std::move(*text);
                break;
            }
            }
            out.push_back(std::move(entry));
        }
    }

    TComponentTextValue CollectionValue(const QObject *collection, int depth)
    {
        TComponentTextValue value;
        value.Kind = TKind::Collection;
        const int count = CollectionCount(collection);
        for (int i = 0; i < count; ++i) {
            const QObject *item = CollectionItem(collection, i);
            if (!item)
                continue;
            // Items compare with a default-constructed item where the class has one.
            const std::unique_ptr<QObject> fresh(item->metaObject()->newInstance());
            TComponentTextItem textItem;
            // Without an invokable default constructor fresh is null, and the item is written
            // without comparison.
            Properties(item, fresh.get(), QString(), nullptr, nullptr, textItem.Properties, depth);
            value.CollectionItems.push_back(std::move(textItem));
        }
        return value;
    }

    const TComponent *m_root;
    const TComponent *m_ancestor;
    // Needed only to format collections for comparison; the resulting tree is not encoded here.
    TComponentTextEncoding m_encoding;
    QHash<const TComponent *, QList<const TComponent *>> m_children;
    std::map<QString, std::unique_ptr<TComponent>> m_fresh;
};

} // namespace

// The root must not be null, as Run uses it at once. The fresh instances die with the temporary
// Writer.
TComponentTextObject WriteTree(const TComponent *root, const TComponentTextWriteOptions &options)
{
    return Writer(root, options).Run();
}

} // namespace ComponentText::Detail
