#pragma once

#include <QtGlobal>

/// The warehouse master module's one export: creates the window TfrmKQDSI01
/// with the owner of the handle AOwner and returns its handle, or 0 when it
/// could not be created. See host/PluginEntry.h.
extern "C" Q_DECL_EXPORT quintptr StartPlug(quintptr AOwner, const unsigned char *Params);
