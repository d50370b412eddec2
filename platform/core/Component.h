#pragma once

#include "moxplatform_export.h"

#include <QList>
#include <QObject>
#include <QString>

/// The component mixin: what owners own and name scopes hold.
///
/// A component has an owner (lifetime, name scope, and the ordered list of the
/// components it owns) and, when it is a control, a visual parent. The two are
/// kept apart: the Qt parent of a widget is its visual parent, its owner is
/// kept here. Destroying a component destroys every component it owns, last
/// first, and removes it from its own owner.
///
/// Every component is also a QObject: derive from a QObject class and from
/// TComponent, and pass `this` as `self`.
class MOXPLATFORM_EXPORT TComponent
{
public:
    TComponent(QObject *self, TComponent *owner);
    virtual ~TComponent();

    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    QObject *Self() const { return m_self; }
    TComponent *Owner() const { return m_owner; }

    QString Name() const { return m_name; }
    /// Sets the name: empty, or an identifier that no other component of the
    /// same owner carries (compared case-insensitively). Throws EComponentError
    /// otherwise and keeps the old name.
    void SetName(const QString &name);

    int ComponentCount() const { return int(m_components.size()); }
    TComponent *Components(int index) const;
    const QList<TComponent *> &ComponentList() const { return m_components; }
    /// The owned component of that name (case-insensitive), or nullptr.
    TComponent *FindComponent(QStringView name) const;

    /// Takes ownership of a component, moving it from its previous owner. Its
    /// name must be unique here (EComponentError otherwise).
    void InsertComponent(TComponent *component);
    /// Gives up ownership without destroying the component.
    void RemoveComponent(TComponent *component);
    /// Destroys every owned component, last first.
    void DestroyComponents();

    /// The class name of the most derived class.
    QString ClassName() const;

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    /// True while the destructor runs; owned components are being freed.
    bool IsDestroying() const { return m_destroying; }

    /// True while a component text is being read into the component: from
    /// BeginLoading until EndLoading.
    bool IsLoading() const { return m_loading; }
    /// Marks the start of reading a component text into the component.
    void BeginLoading() { m_loading = true; }
    /// Ends reading: clears the mark, then calls Loaded.
    void EndLoading();

    /// Whether the component text writer stores the property at this path (a
    /// property name, or a dotted path into a sub-object: "Font", then
    /// "Font.Name"), on top of the STORED attribute. Override for values that
    /// follow something else (a font taken from the parent). Default: true.
    virtual bool IsPropertyStored(QStringView path) const;

    /// True for a valid component name: a letter or underscore, then letters,
    /// digits or underscores.
    static bool IsValidIdent(QStringView name);

protected:
    /// Called by EndLoading, once a component text has been applied to this
    /// component and to every component read with it, references resolved.
    /// Derived classes call the inherited Loaded first.
    virtual void Loaded();

private:
    void ValidateRename(TComponent *owner, const QString &name) const;

    QObject *m_self;
    TComponent *m_owner = nullptr;
    QString m_name;
    QList<TComponent *> m_components;
    int m_tag = 0;
    bool m_destroying = false;
    bool m_loading = false;
};

/// The component behind an object, or nullptr when the object is not one.
MOXPLATFORM_EXPORT TComponent *AsComponent(QObject *object);
MOXPLATFORM_EXPORT const TComponent *AsComponent(const QObject *object);

/// Base of non-visual components.
class MOXPLATFORM_EXPORT TComponentObject : public QObject, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit TComponentObject(TComponent *owner);
    ~TComponentObject() override;
};
