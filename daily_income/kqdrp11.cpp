/*
 * Instantiates the module's StartPlug export for the options window Toptkqdrp11.
 */
#include "daily_income/kqdrp11.h"

#include "daily_income/kqdrp11o.h"
#include "host/PluginEntry.h"

MOX_EXPORT_START_PLUG(Toptkqdrp11)
