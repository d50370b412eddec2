#pragma once

#include <QtGlobal>

/// The daily income report module's one export: creates the report's options
/// window (Toptkqdrp11) with the owner of the handle AOwner and returns its
/// handle, or 0 when it could not be created. Params (a short string) is
/// copied and not used. Never throws; shows nothing. See host/PluginEntry.h.
extern "C" Q_DECL_EXPORT quintptr StartPlug(quintptr AOwner, const unsigned char *Params);
