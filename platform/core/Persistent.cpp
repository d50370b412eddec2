/*
 * Copies state between persistent objects through their published properties, matched by name, so
 * the two classes need not be identical. Properties that the target lacks or cannot write are
 * skipped, and events are not copied.
 */
#include "platform/core/Persistent.h"

#include "platform/core/TypInfo.h"

TPersistent::TPersistent(QObject *parent) : QObject(parent) {}

TPersistent::~TPersistent() = default;

void TPersistent::Assign(const TPersistent *source)
{
    if (!source || source == this)
        return;
    for (const QMetaProperty &p : TypInfo::GetPropList(source)) {
        if (!p.isWritable() || TypInfo::PropKind(p) == TypInfo::TPropKind::Event)
            continue;
        const std::optional<QMetaProperty> target = TypInfo::GetPropInfo(this, QString::fromLatin1(p.name()));
        if (!target || !target->isWritable())
            continue;
        if (TypInfo::PropKind(p) == TypInfo::TPropKind::Object) {
            auto *from = qobject_cast<TPersistent *>(TypInfo::ObjectFromVariant(p.read(source)));
            auto *to = qobject_cast<TPersistent *>(TypInfo::ObjectFromVariant(target->read(this)));
            // Only a sub-object owned on both sides is copied by content; other object properties
            // are references, and the pointer itself is written.
            if (from && to && from->parent() == source && to->parent() == this) {
                to->Assign(from);
                continue;
            }
        }
        target->write(this, p.read(source));
    }
    // Emitted even if no value differed, in addition to what the setters emit.
    Q_EMIT Changed();
}
