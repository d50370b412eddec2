#pragma once

#include "moxplatform_export.h"

#include <QAnyStringView>
#include <QList>
#include <QMetaProperty>
#include <QVariant>

#include <optional>

class QObject;

/// Published properties, read and written by name.
///
/// The published properties of a class are the Q_PROPERTYs declared by the
/// platform's and the system's own classes; Qt's own classes (class names "Q"
/// followed by an upper-case letter) publish nothing, so "Text" of a control
/// derived from QLineEdit is always the control's own Text. Names compare
/// case-insensitively; a property of a derived class hides one of the same name
/// in a base.
namespace TypInfo {

enum class TPropKind {
    None,    ///< no such property
    String,  ///< text
    Ordinal, ///< integers, enumerations, sets, booleans
    Float,   ///< floating point
    Object,  ///< QObject references and persistent sub-objects
    Event,   ///< event properties (TMethod)
    Other,
};

/// True when the class publishes the properties it declares.
bool IsPublishingClass(const QMetaObject *metaObject);

/// The published property of that name, or nothing.
MOXPLATFORM_EXPORT std::optional<QMetaProperty> GetPropInfo(const QObject *object, QAnyStringView name);
/// The published properties of the object's class, base classes first; a
/// property a derived class declares again stands in that class's place.
MOXPLATFORM_EXPORT QList<QMetaProperty> GetPropList(const QObject *object);
MOXPLATFORM_EXPORT TPropKind PropKind(const QMetaProperty &property);

/// Resolves a dotted path ("Frame.Color") through object-typed properties.
/// Returns the object holding the last property and fills `leaf`; nullptr when
/// any step is missing.
MOXPLATFORM_EXPORT QObject *ResolvePropPath(QObject *root, QAnyStringView path, QMetaProperty *leaf);

/// The value of a published property (dotted paths allowed); invalid when absent.
/// Enumerations read as their integer value.
MOXPLATFORM_EXPORT QVariant GetPropValue(const QObject *object, QAnyStringView path);
/// Writes a published property (dotted paths allowed). Enumerations and sets
/// accept their value names ("taRightJustify", "[fsBold, fsItalic]") as well
/// as integers. Returns false when absent, read-only or not convertible.
MOXPLATFORM_EXPORT bool SetPropValue(QObject *object, QAnyStringView path, const QVariant &value);

/// The object held by an object-typed property value, or nullptr.
MOXPLATFORM_EXPORT QObject *ObjectFromVariant(const QVariant &value);

/// Names of a set value "[a, b]" for a flag property; an enum value's key.
MOXPLATFORM_EXPORT QString EnumValueToText(const QMetaProperty &property, int value);
/// Parses an enumeration or set text for the property; false when a name is unknown.
MOXPLATFORM_EXPORT bool EnumTextToValue(const QMetaProperty &property, QAnyStringView text, int &value);
/// True when value is one of the enumeration's values, or for a set holds
/// only its members (always for an enumeration the meta-object does not know).
bool IsEnumValue(const QMetaProperty &property, int value);

} // namespace TypInfo
