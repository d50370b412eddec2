/*
 * Supplies the exported plug-in entry that opens the TfrmKQDSI01 window.
 */
#include "warehouse/kqdsi01.h"

#include "host/PluginEntry.h"
#include "warehouse/kqdsi01f.h"

MOX_EXPORT_START_PLUG(TfrmKQDSI01)
