#pragma once

#include "moxplatform_export.h"

/// Creation of the report engine's components by class name.
namespace QRClasses {

/// Registers the report, band and printable control classes with the class
/// registry (TQuickRep, TQRBand, TQRChildBand, TQRGroup, TQRSubDetail,
/// TQRStringsBand, TQRLabel, TQRDBText, TQRExpr, TQRSysData, TQRMemo,
/// TQRShape, TQRImage), the page viewer TQRPreview and the export filter
/// components (TQRRTFFilter, TQRExcelFilter, TQRTextFilter, TQRHTMLFilter).
/// Call once where the program registers its classes; calling again does no
/// harm.
MOXPLATFORM_EXPORT void RegisterClasses();

} // namespace QRClasses
