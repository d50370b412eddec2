#pragma once

#include "moxframework_export.h"

#include "platform/core/ClassRegistry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

class TComponent;

/// The plug-in entry: the module's one export StartPlug and the create-plugin
/// operation behind it.
///
/// Handles: a component crosses the module boundary as a pointer-sized
/// integer, the address of the component's QObject (TComponent::Self()), 0
/// for none. (The system's handles were 32-bit; here they are pointer-sized.)
///
/// A plug-in module exports its entry with
///
///     MOX_EXPORT_START_PLUG(Toptkqdrp11)
///
/// at namespace scope in one of its sources, which defines
///
///     extern "C" quintptr StartPlug(quintptr AOwner, const unsigned char *Params);
///
/// AOwner is the owner's handle; Params points at a short string (a length
/// byte followed by up to 255 bytes; may be null), which is copied and not
/// used. The result is the handle of the created window, or 0 when its
/// construction failed. StartPlug never throws and shows nothing.
namespace PluginEntry {

/// The C signature of the StartPlug export, for the host's look-up.
using TStartPlugProc = quintptr (*)(quintptr AOwner, const unsigned char *Params);
/// The name of the export.
inline constexpr char StartPlugName[] = "StartPlug";

/// A length-prefixed short string: a length byte, then up to 255 bytes.
struct MOXFRAMEWORK_EXPORT TShortString
{
    unsigned char Bytes[256] = {};

    int Length() const { return Bytes[0]; }
    QByteArray Text() const;
    /// What StartPlug takes as Params.
    const unsigned char *Data() const { return Bytes; }
};

/// The short string of the bytes (cut to 255).
MOXFRAMEWORK_EXPORT TShortString MakeShortString(QByteArrayView bytes);
/// A copy of the short string at params (empty for null).
MOXFRAMEWORK_EXPORT TShortString CopyShortString(const unsigned char *params);

/// The handle of a component (its QObject's address); 0 for none.
MOXFRAMEWORK_EXPORT quintptr ComponentHandle(const TComponent *component);
/// The component of a handle; nullptr for 0 or an object that is no component.
MOXFRAMEWORK_EXPORT TComponent *HandleToComponent(quintptr handle);

/// Constructs an instance with the owner through the factory. Any exception
/// of the construction is swallowed and nullptr returned; nothing is shown.
MOXFRAMEWORK_EXPORT TComponent *CreatePlugin(const ClassRegistry::TComponentFactory &factory,
                                             TComponent *owner) noexcept;
/// As above through the class registry; nullptr when the class is not registered.
MOXFRAMEWORK_EXPORT TComponent *CreatePlugin(const QMetaObject &windowClass, TComponent *owner) noexcept;

/// Constructs T(owner) as CreatePlugin does.
template <class T>
MOXFRAMEWORK_EXPORT TComponent *CreatePlugin(TComponent *owner) noexcept
{
    return CreatePlugin([](TComponent *o) -> TComponent * { return new T(o); }, owner);
}

/// The body of StartPlug: copies Params, creates the window through the
/// factory with the owner of AOwner and returns its handle, or 0.
MOXFRAMEWORK_EXPORT quintptr StartPlug(quintptr AOwner, const unsigned char *Params,
                                       const ClassRegistry::TComponentFactory &factory) noexcept;

} // namespace PluginEntry

/// Defines the module's StartPlug export, creating WindowClass(owner).
#define MOX_EXPORT_START_PLUG(WindowClass)                                                                             \
    extern "C" Q_DECL_EXPORT quintptr StartPlug(quintptr AOwner, const unsigned char *Params)                          \
    {                                                                                                                  \
        return PluginEntry::StartPlug(AOwner, Params,                                                                  \
                                      [](TComponent *owner) -> TComponent * { return new WindowClass(owner); });       \
    }
