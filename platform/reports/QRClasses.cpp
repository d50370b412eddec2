/*
 * Hands the report engine's component classes to the class registry one type at a time, so that
 * each can be looked up there by name. The list is written out by hand: a report control added to
 * the engine needs its own line here and its header included above.
 */
#include "platform/reports/QRClasses.h"

#include "platform/core/ClassRegistry.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRExportHTML.h"
#include "platform/reports/QRExportRTF.h"
#include "platform/reports/QRExportText.h"
#include "platform/reports/QRExportXLS.h"
#include "platform/reports/QRPreview.h"
#include "platform/reports/QuickRep.h"

namespace QRClasses {

void RegisterClasses()
{
    RegisterClass<TQuickRep>();
    RegisterClass<TQRBand>();
    RegisterClass<TQRChildBand>();
    RegisterClass<TQRGroup>();
    RegisterClass<TQRSubDetail>();
    RegisterClass<TQRStringsBand>();
    RegisterClass<TQRLabel>();
    RegisterClass<TQRDBText>();
    RegisterClass<TQRExpr>();
    RegisterClass<TQRSysData>();
    RegisterClass<TQRMemo>();
    RegisterClass<TQRShape>();
    RegisterClass<TQRImage>();
    RegisterClass<TQRPreview>();
    RegisterClass<TQRRTFFilter>();
    RegisterClass<TQRExcelFilter>();
    RegisterClass<TQRTextFilter>();
    RegisterClass<TQRHTMLFilter>();
}

} // namespace QRClasses
