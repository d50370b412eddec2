/*
 * Applies a parsed component tree to a live root: it sets properties, finds or creates child
 * components, and places widgets inside each other. Reader::Run walks the tree through ApplyBlock
 * and ApplyChild, while SetValue converts each value by the kind of property. References to other
 * components are queued in m_references and set after the walk, since a name may be defined later
 * in the text. FinishLoading comes last, on success and failure alike, and calls EndLoading on the
 * components gathered in m_loaded. Errors stop the walk and make the result false; warnings are
 * only logged.
 */
#include "platform/core/ComponentText_p.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/MethodTable.h"
#include "platform/core/TypInfo.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

using TKind = TComponentTextValue::TKind;

namespace ComponentText::Detail {

namespace {

// ---------------------------------------------------------------------------
// Reader

class Reader
{
public:
    // The root must not be null, while the reference root and the log may be. The Reader owns none
    // of the three.
    Reader(TComponent *root, TComponent *referenceRoot, TComponentTextLog *log)
        : m_root(root), m_referenceRoot(referenceRoot), m_log(log)
    {}

    bool Run(const TComponentTextObject &tree)
    {
        try {
            m_root->BeginLoading();
            // A root that already has a name keeps it. A name it refuses costs only a warning,
            // because the inner try keeps the exception from ending the whole read.
            if (m_root->Name().isEmpty() && !tree.Name.isEmpty()) {
                try {
                    m_root->SetName(tree.Name);
                } catch (const std::exception &e) {
                    Warning(QString::fromUtf8(e.what()), tree.Line, tree.Column);
                }
            }
            // The result is not needed here: the paths that return false have called Error, so
            // m_failed already holds the failure.
            ApplyBlock(m_root, tree, m_root);
            ResolveReferences();
        } catch (const std::exception &e) {
            // Position 0, 0 means that no place in the text is known; real positions start at 1.
            Error(QString::fromUtf8(e.what()), 0, 0);
        } catch (...) {
            Error(u"Reading failed"_s, 0, 0);
        }
        // Outside the try, so components already told BeginLoading also get their EndLoading after
        // an exception.
        FinishLoading();
        return !m_failed;
    }

private:
    // An object property waiting for its target. The holder is a QPointer because it may be
    // destroyed before the end, for instance a collection item when the same collection is filled
    // again.
    struct PendingReference
    {
        QPointer<QObject> holder;
        QString property;
        QString name;
        int line = 0;
        int column = 0;
    };

    void Error(const QString &message, int line, int column)
    {
        m_failed = true;
        if (m_log)
            m_log->Errors.append(TComponentTextError{message, line, column});
    }
    void Warning(const QString &message, int line, int column)
    {
        if (m_log)
            m_log->Warnings.append(TComponentTextError{message, line, column});
    }

    // The component's own properties go first, then its children. Scope is the component in which
    // child names are looked up and new ones created; it can differ from the component itself.
    bool ApplyBlock(TComponent *component, const TComponentTextObject &node, TComponent *scope)
    {
        if (!ApplyProperties(component->Self(), node.Properties))
            return false;
        for (const TComponentTextObject &child : node.Children) {
            if (!ApplyChild(child, component, scope))
                return false;
        }
        return true;
    }

    static bool InheritsClass(const QMetaObject *mo, QStringView className)
    {
        // A class may be registered under another name than its own.
        if (const QMetaObject *registered = ClassRegistry::FindClass(className); registered && mo->inherits(registered))
            return true;
        for (; mo; mo = mo->superClass()) {
            if (SameText(QLatin1StringView(mo->className()), className))
                return true;
        }
        return false;
    }

    bool ApplyChild(const TComponentTextObject &node, TComponent *enclosing, TComponent *scope)
    {
        // A named child that exists in the scope is updated in place, so a tree can be applied
        // over components already there. A nameless one is always created.
        TComponent *component = node.Name.isEmpty() ? nullptr : scope->FindComponent(node.Name);
        if (component) {
            // A different class is only worth a warning; the existing component is kept and its
            // properties are still applied.
            if (!InheritsClass(component->Self()->metaObject(), node.ClassName))
                Warning(u"%1 is a %2, the text names %3"_s.arg(node.Name, component->ClassName(), node.ClassName),
                        node.Line, node.Column);
        } else {
            // Holds the new component until its name is accepted. If SetName throws, for example,
            // it is deleted here instead of staying half set up in the scope.
            std::unique_ptr<TComponent> created;
            try {
                created.reset(ClassRegistry::CreateComponent(node.ClassName, scope));
                if (!created) {
                    Error(u"Class %1 not found"_s.arg(node.ClassName), node.Line, node.Column);
                    return false;
                }
                created->SetName(node.Name);
            } catch (const std::exception &e) {
                Error(QString::fromUtf8(e.what()), node.Line, node.Column);
                return false;
            }
            component = created.release(); // owned by the scope from now on
        }
        // Has to precede the properties, so that they are set while the component is in its
        // loading state.
        component->BeginLoading();
        if (!m_loaded.contains(component->Self()))
            m_loaded.append(component->Self());
        if (!SetVisualParent(component, enclosing)) {
            Error(u"%1 cannot be placed on %2, which it contains"_s.arg(component->Name(), enclosing->Name()),
                  node.Line, node.Column);
            return false;
        }
        // An inline object opens a scope of its own: its children are found in and created for it,
        // so their names do not mix with those outside.
        TComponent *childScope = node.Kind == TComponentTextObject::TKind::Inline ? component : scope;
        return ApplyBlock(component, node, childScope);
    }

    // False when the enclosing control is the component itself or inside it:
    // a widget made the parent of its own ancestor closes a loop.
    static bool SetVisualParent(TComponent *component, TComponent *enclosing)
    {
        // Placement concerns widgets only. If either side is not a QWidget there is nothing to do,
        // and that counts as success.
        auto *widget = qobject_cast<QWidget *>(component->Self());
        auto *parent = qobject_cast<QWidget *>(enclosing->Self());
        if (!widget || !parent)
            return true;
        if (widget == parent || widget->isAncestorOf(parent))
            return false;
        // Already inside it (perhaps on an inner container of its own): leave it there.
        if (parent->isAncestorOf(widget))
            return true;
        // setParent hides the widget; show it again unless it was hidden on purpose.
        const bool hiddenOnPurpose = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
        // The hidden state had to be read before this call, which changes it. A new widget also
        // reports isHidden until first shown, which is why the explicit show/hide attribute is
        // tested with it.
        widget->setParent(parent);
        // Under a parent that is not visible yet, this only marks the widget to appear together
        // with it.
        if (!hiddenOnPurpose)
            widget->show();
        return true;
    }

    bool ApplyProperties(QObject *target, const std::vector<TComponentTextProperty> &properties)
    {
        for (const TComponentTextProperty &p : properties) {
            if (!ApplyProperty(target, p))
                return false;
        }
        return true;
    }

    // Returns false only for errors. An unknown property is a warning and returns true, so the
    // rest of the text is still read.
    bool ApplyProperty(QObject *target, const TComponentTextProperty &p)
    {
        QMetaProperty leaf;
        QObject *holder = TypInfo::ResolvePropPath(target, p.Path, &leaf);
        // A string list property "Lines" also answers to "Lines.Strings".
        if (!holder && p.Path.endsWith(u".Strings"_s, Qt::CaseInsensitive)) {
            // ".Strings" has 8 characters: "Lines.Strings" is cut to "Lines". The property found
            // must really be a string list, or the path stays unknown.
            const QString listPath = p.Path.chopped(8);
            holder = TypInfo::ResolvePropPath(target, listPath, &leaf);
            if (holder && !IsStringList(leaf))
                holder = nullptr;
        }
        if (!holder) {
            Warning(u"Unknown property %1 of %2"_s.arg(p.Path, QString::fromLatin1(target->metaObject()->className())),
                    p.Line, p.Column);
            return true;
        }
        try {
            return SetValue(holder, leaf, p);
        } catch (const std::exception &e) {
            // Caught here rather than in Run, so the message can name the property and its
            // position.
            Error(u"%1: %2"_s.arg(p.Path, QString::fromUtf8(e.what())), p.Line, p.Column);
            return false;
        }
    }

    bool InvalidValue(const TComponentTextProperty &p)
    {
        Error(u"Invalid value for property %1"_s.arg(p.Path), p.Value.Line, p.Value.Column);
        return false;
    }

    static bool IsNil(const TComponentTextValue &v) { return v.Kind == TKind::Ident && SameText(v.Text, u"nil"); }

    // Events and object properties have their own rules; other kinds are converted by ToVariant
    // and written at once.
    bool SetValue(QObject *holder, const QMetaProperty &leaf, const TComponentTextProperty &p)
    {
        const TComponentTextValue &v = p.Value;
        const QString name = QString::fromLatin1(leaf.name());
        switch (TypInfo::PropKind(leaf)) {
        case TypInfo::TPropKind::Event: {
            if (v.Kind != TKind::Ident)
                return InvalidValue(p);
            // Stays empty for nil, which clears the handler.
            TMethod method;
            if (!IsNil(v)) {
                // The root's own methods win; the reference root is asked only when the root has
                // no such method.
                method = MethodTable::FindMethod(m_root->Self(), v.Text);
                if (method.IsEmpty() && m_referenceRoot)
                    method = MethodTable::FindMethod(m_referenceRoot->Self(), v.Text);
                if (method.IsEmpty()) {
                    Error(u"Unknown handler %1 for %2"_s.arg(v.Text, p.Path), v.Line, v.Column);
                    return false;
                }
            }
            if (!TypInfo::SetPropValue(holder, name, QVariant::fromValue(method)))
                return InvalidValue(p);
            return true;
        }
        case TypInfo::TPropKind::Object: {
            if (v.Kind == TKind::Collection) {
                // A collection is filled through the object the property already holds. The
                // property itself is not written, so this works for a read-only one too; the
                // isWritable test comes only after the switch.
                QObject *collection = TypInfo::ObjectFromVariant(leaf.read(holder));
                if (!IsCollection(collection)) {
                    Error(u"Property %1 is not a collection"_s.arg(p.Path), v.Line, v.Column);
                    return false;
                }
                return ReadCollection(collection, v);
            }
            if (v.Kind != TKind::Ident)
                return InvalidValue(p);
            if (IsNil(v)) {
                if (!TypInfo::SetPropValue(holder, name, QVariant(leaf.metaType()))) // a null pointer
                    return InvalidValue(p);
                return true;
            }
            // Resolved once every component of the text exists.
            m_references.append(PendingReference{holder, name, v.Text, v.Line, v.Column});
            return true;
        }
        default:
            break;
        }
        // Tested separately so the message says why, instead of blaming the value.
        if (!leaf.isWritable()) {
            Error(u"Property %1 is read-only"_s.arg(p.Path), p.Line, p.Column);
            return false;
        }
        const std::optional<QVariant> value = ToVariant(leaf, v);
        if (!value || !TypInfo::SetPropValue(holder, name, *value))
            return InvalidValue(p);
        return true;
    }

    bool ReadCollection(QObject *collection, const TComponentTextValue &v)
    {
        // The text replaces the old items rather than adding to them. Clear and Add are called by
        // name through the meta-object, since only a QObject is known here; the direct connection
        // makes them run before the call returns.
        QMetaObject::invokeMethod(collection, "Clear", Qt::DirectConnection);
        for (const TComponentTextItem &item : v.CollectionItems) {
            QObject *added = nullptr;
            QMetaObject::invokeMethod(collection, "Add", Qt::DirectConnection, Q_RETURN_ARG(QObject *, added));
            // Still null if Add could not be invoked or returned nothing.
            if (!added) {
                Error(u"The collection refused a new item"_s, item.Line, item.Column);
                return false;
            }
            if (!ApplyProperties(added, item.Properties))
                return false;
        }
        return true;
    }

    // A name can mean the scope itself as well as one of its components. A null scope finds
    // nothing, which covers a missing reference root.
    static QObject *FindIn(TComponent *scope, QStringView name)
    {
        if (!scope)
            return nullptr;
        if (SameText(scope->Name(), name))
            return scope->Self();
        TComponent *c = scope->FindComponent(name);
        return c ? c->Self() : nullptr;
    }

    // "dsMain", or "Owner.Component" through an owned component's own components.
    QObject *FindReference(QStringView name) const
    {
        // For "dmMain.dsOrders" the dot is at 6: the head "dmMain" is looked up first, then
        // "dsOrders" among its components. Only the first dot splits the name.
        const qsizetype dot = name.indexOf(u'.');
        const QStringView head = dot < 0 ? name : name.left(dot);
        QObject *found = FindIn(m_root, head);
        // The fallback concerns the head alone. If the root knows the head but not the part after
        // the dot, the reference root is not tried.
        if (!found)
            found = FindIn(m_referenceRoot, head);
        if (!found || dot < 0)
            return found;
        TComponent *owner = AsComponent(found);
        TComponent *c = owner ? owner->FindComponent(name.mid(dot + 1)) : nullptr;
        return c ? c->Self() : nullptr;
    }

    // An unknown name gives a warning and a target of the wrong type an error, but neither stops
    // the loop, so one pass reports them all.
    void ResolveReferences()
    {
        for (const PendingReference &r : std::as_const(m_references)) {
            if (!r.holder)
                continue;
            QObject *target = FindReference(r.name);
            if (!target) {
                Warning(u"Unknown component %1 for %2"_s.arg(r.name, r.property), r.line, r.column);
                continue;
            }
            try {
                if (!TypInfo::SetPropValue(r.holder, r.property, QVariant::fromValue(target)))
                    Error(u"Invalid value for property %1: %2 has another type"_s.arg(r.property, r.name), r.line,
                          r.column);
            } catch (const std::exception &e) {
                Error(u"%1: %2"_s.arg(r.property, QString::fromUtf8(e.what())), r.line, r.column);
            }
        }
    }

    void FinishLoading()
    {
        // Appended last, so the root leaves its loading state after the components created or
        // updated below it.
        m_loaded.append(m_root->Self());
        for (const QPointer<QObject> &object : std::as_const(m_loaded)) {
            // An earlier EndLoading may have destroyed this object; the QPointer is then null and
            // the entry is skipped.
            TComponent *c = object ? AsComponent(object.data()) : nullptr;
            if (!c)
                continue;
            try {
                c->EndLoading();
            } catch (const std::exception &e) {
                // One failure must not keep the remaining components in their loading state, so it
                // is logged and the loop goes on.
                Error(u"%1: %2"_s.arg(c->Name(), QString::fromUtf8(e.what())), 0, 0);
            } catch (...) {
                Error(u"%1: Loaded failed"_s.arg(c->Name()), 0, 0);
            }
        }
    }

    TComponent *m_root;
    TComponent *m_referenceRoot;
    TComponentTextLog *m_log;
    bool m_failed = false;
    // Components that ApplyChild has begun loading, each listed once, in text order: a parent
    // stands before its children.
    QList<QPointer<QObject>> m_loaded;
    QList<PendingReference> m_references;
};

} // namespace

// Changes the root in place and undoes nothing: after false, the properties and components handled
// before the error remain. True may still come with warnings in the log.
bool ApplyTree(TComponent *root, TComponent *referenceRoot, TComponentTextLog *log, const TComponentTextObject &tree)
{
    return Reader(root, referenceRoot, log).Run(tree);
}

} // namespace ComponentText::Detail
