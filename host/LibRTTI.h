#pragma once

#include "moxframework_export.h"

#include "platform/core/Method.h"

#include <QAnyStringView>
#include <QString>

class QObject;

/// Null-safe access to a component's published properties by name (names
/// compare case-insensitively). Every operation does nothing, or gives the
/// empty value, when the component is missing, the name is empty, or the
/// class has no published property of that name and kind.
namespace LibRTTI {

/// The handler held by the published event property; an empty handler when absent.
MOXFRAMEWORK_EXPORT TMethod GetEventProp(const QObject *component, QAnyStringView name);
/// Stores the handler in the event property (an empty handler clears it).
/// True when stored.
MOXFRAMEWORK_EXPORT bool SetEventProp(QObject *component, QAnyStringView name, const TMethod &handler);

/// The value of the string property; empty text when absent.
MOXFRAMEWORK_EXPORT QString GetStrPropValue(const QObject *component, QAnyStringView name);
/// Sets the string property. True when written.
MOXFRAMEWORK_EXPORT bool SetStrPropValue(QObject *component, QAnyStringView name, const QString &value);

/// The value of the ordinal property (integer, enumeration, set, boolean), or
/// of an object-reference property as an integer (0 for none); 0 when absent.
MOXFRAMEWORK_EXPORT qint64 GetOrdPropValue(const QObject *component, QAnyStringView name);
/// Sets the ordinal property (integer, enumeration, set, boolean); object
/// references are not written from integers. True when written.
MOXFRAMEWORK_EXPORT bool SetOrdPropValue(QObject *component, QAnyStringView name, qint64 value);

/// True when the class has a published property of that name, of any kind.
MOXFRAMEWORK_EXPORT bool HasPublishedProp(const QObject *component, QAnyStringView name);

} // namespace LibRTTI
