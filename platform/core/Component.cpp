/*
 * Keeps the ownership tree of components: a list in the owner and a back pointer in the child,
 * changed together so that both agree. Names pass through ValidateRename on a rename and on a move
 * to another owner, so a name search within one owner has at most one match. Destruction empties
 * the list from the end before the component leaves its own owner.
 */
#include "platform/core/Component.h"

#include "platform/core/Exception.h"

using namespace Qt::StringLiterals;

TComponent::TComponent(QObject *self, TComponent *owner) : m_self(self)
{
    Q_ASSERT(self);
    // The name cannot clash here: m_name is still empty, and ValidateRename accepts an empty name.
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    m_destroying = true;
    DestroyComponents();
    if (m_owner)
        m_owner->RemoveComponent(this);
}

void TComponent::DestroyComponents()
{
    // A destructor may free siblings: always take the current last one.
    while (!m_components.isEmpty()) {
        TComponent *last = m_components.takeLast();
        // Off the list and without an owner, the child's destructor skips RemoveComponent and
        // leaves this list alone.
        last->m_owner = nullptr;
        delete last;
    }
}

TComponent *TComponent::Components(int index) const
{
    return index >= 0 && index < m_components.size() ? m_components.at(index) : nullptr;
}

TComponent *TComponent::FindComponent(QStringView name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TComponent *component : m_components) {
        if (component->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return component;
    }
    return nullptr;
}

bool TComponent::IsValidIdent(QStringView name)
{
    if (name.isEmpty())
        return false;
    auto isAsciiLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (!isAsciiLetter(name.front()))
        return false;
    for (QChar c : name) {
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

void TComponent::ValidateRename(TComponent *owner, const QString &name) const
{
    if (name.isEmpty())
        return;
    if (!IsValidIdent(name))
        throw EComponentError(u"\"%1\" is not a valid component name"_s.arg(name));
    if (owner) {
        TComponent *other = owner->FindComponent(name);
        // The match may be this component itself, so a rename from edit1 to Edit1 passes.
        if (other && other != this)
            throw EComponentError(u"A component named %1 already exists"_s.arg(name));
    }
}

void TComponent::SetName(const QString &name)
{
    if (name == m_name)
        return;
    ValidateRename(m_owner, name);
    m_name = name;
    m_self->setObjectName(name);
}

void TComponent::InsertComponent(TComponent *component)
{
    if (!component || component->m_owner == this)
        return;
    // Checked before leaving the previous owner: a throw leaves both lists and m_owner unchanged.
    component->ValidateRename(this, component->m_name);
    if (component->m_owner)
        component->m_owner->RemoveComponent(component);
    m_components.append(component);
    component->m_owner = this;
}

void TComponent::RemoveComponent(TComponent *component)
{
    if (!component || component->m_owner != this)
        return;
    m_components.removeOne(component);
    component->m_owner = nullptr;
}

void TComponent::EndLoading()
{
    // Cleared first, so an overriding Loaded sees IsLoading() as false.
    m_loading = false;
    Loaded();
}

void TComponent::Loaded() {}

bool TComponent::IsPropertyStored(QStringView) const
{
    return true;
}

QString TComponent::ClassName() const
{
    return QString::fromLatin1(m_self->metaObject()->className());
}

TComponent *AsComponent(QObject *object)
{
    return dynamic_cast<TComponent *>(object);
}

const TComponent *AsComponent(const QObject *object)
{
    return dynamic_cast<const TComponent *>(object);
}

// QObject is the first base, so it outlives TComponent's destructor. Its Qt parent stays null,
// which leaves the lifetime to the owner.
TComponentObject::TComponentObject(TComponent *owner) : QObject(nullptr), TComponent(this, owner) {}

TComponentObject::~TComponentObject() = default;
