// The options window's outputs without a person: a window opened by a
// program to print at once (a batch run of the host) applies the calling
// program's condition file and produces the outputs its parameter block names.

#include "report/RPBaseOptF.h"
#include "report/RPBaseOptF_p.h"

#include "base/urADODataSet.h"
#include "conditions/urConditionStorage.h"
#include "host/urDecoder.h"
#include "report/RPBaseFmtF.h"
#include "report/RPDataViewExport.h"
#include "report/RPDataViewF.h"
#include "report/RPDataViewFmt.h"

#include "platform/core/Exception.h"
#include "platform/os/Files.h"
#include "platform/reports/QRExportSavedReport.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"

using namespace Qt::StringLiterals;
using namespace RPBaseOptPrivate;

// The three lists handed in are not used. The conditions come from the file that the parameter
// block names under _BatchCondition.
void TRPBaseOpt::ApplyParentParams(const QStringList &, const QStringList &, const QStringList &)
{
    // A batch run's condition file stands for the conditions a clerk saved,
    // the sign-off and note texts included.
    const QString conditions = ContextText(TurDecoder::Recive, RPBaseOptF::BatchConditionKey());
    // Without a named file the window's conditions stay as they are.
    if (conditions.isEmpty())
        return;
    // A file that is named but missing stops the run with an exception, so nothing is produced
    // under conditions the caller did not ask for.
    if (!FileExists(conditions))
        throw Exception(conditions + u": the condition file does not exist"_s);
    // Both items are appended before the load, so that the store knows them when it reads the
    // file.
    AppendConditionItem(u"edtSignin.Text"_s);
    AppendConditionItem(u"mmoNote.Lines.Strings"_s);
    CondStore->LoadConditionFile(PlatformPath(conditions));
}

// The outputs are tried in a fixed order: print, export, pictures, data view. Each is asked for by
// its own key, and several may be asked for in one run. A failed export, picture conversion or
// data view throws, so the outputs after it are not produced.
void TRPBaseOpt::RunAutoOutputs()
{
    const QString print = ContextText(TurDecoder::Recive, RPBaseOptF::BatchPrintKey());
    const QString exportFile = ContextText(TurDecoder::Recive, RPBaseOptF::BatchExportKey());
    const QString pictures = ContextText(TurDecoder::Recive, RPBaseOptF::BatchPicturesKey());
    const QString dataView = ContextText(TurDecoder::Recive, RPBaseOptF::BatchDataViewKey());
    // Opened to print at once by a program that names no outputs: it prints.
    if (print.isEmpty() && exportFile.isEmpty() && pictures.isEmpty() && dataView.isEmpty()) {
        PrintReport(false);
        return;
    }
    // Only the exact text T prints. Another text such as F still counts as a named output above,
    // so F alone neither prints here nor takes the default print.
    if (print == u"T")
        PrintReport(false);
    if (!exportFile.isEmpty()) {
        // toInt gives 0 for a missing or non-numeric kind, so such a kind is handled as kind 0.
        const int kind = ContextText(TurDecoder::Recive, RPBaseOptF::BatchExportKindKey()).toInt();
        QString why;
        // why stays empty when the report could not be built, because ExportReportTo then returns
        // without writing a reason.
        if (!ExportReportTo(exportFile, kind, &why))
            throw Exception(exportFile + u": the report could not be exported"_s + BecauseOf(why));
    }
    if (!pictures.isEmpty()) {
        const int format = ContextText(TurDecoder::Recive, RPBaseOptF::BatchPictureKindKey()).toInt();
        // This conversion hands back no reason, so the message can only name the base name.
        if (!ConvertToPicturesAt(pictures, format))
            throw Exception(pictures + u": the pages could not be converted to pictures"_s);
    }
    if (!dataView.isEmpty()) {
        QString why;
        if (!ExportDataViewTo(dataView, ContextText(TurDecoder::Recive, RPBaseOptF::BatchDataViewStyleKey()), &why))
            throw Exception(dataView + u": the data view could not be written: "_s + why);
    }
}

// Builds the report only for its data set, loads the style against that set and writes the Excel
// file. The layout is dropped whether or not the writing succeeded.
bool TRPBaseOpt::ExportDataViewTo(const QString &FileName, const QString &StyleName, QString *Error)
{
    const auto fail = [Error](const QString &why) {
        if (Error)
            *Error = why;
        return false;
    };
    if (!BuildReport())
        return fail(u"the report has no data"_s);
    TDataViewFmt style(nullptr);
    style.SetDataSet(FLayout->urADODataSet1());
    const QString styleFile = RPDataViewF::StyleFileName(FFormatDir, LayoutClassName(), StyleName);
    QString why;
    const TDataViewFmt::TLoadResult loaded = style.Load(PlatformPath(styleFile), &why);
    bool written = false;
    // These two results stop the output and turn the loader's reason into a message naming the
    // style file. Any other result goes on to the writing.
    if (loaded == TDataViewFmt::lrUnreadable)
        why = styleFile + u" does not read: "_s + why;
    else if (loaded == TDataViewFmt::lrUnknownFields)
        why = styleFile + u" names fields the report lacks: "_s + why;
    else
        written =
            RPDataViewExport::WriteExcel(*FLayout->urADODataSet1(), style, Caption(), PlatformPath(FileName), &why);
    // The style and the writer both work on the data set reached through the layout, so the layout
    // goes only after the writing.
    FLayout.reset();
    return written || fail(why);
}

bool TRPBaseOpt::ExportReportTo(const QString &FileName, int Kind, QString *Error)
{
    // Decided before BuildReport, because SaveReportTo builds its own report.
    if (Kind == ekSavedReport)
        return SaveReportTo(FileName, Error);
    if (!BuildReport())
        return false;
    const bool exported = FLayout->ExportToFile(FileName, Kind, Error);
    FLayout.reset();
    return exported;
}

bool TRPBaseOpt::SaveReportTo(const QString &FileName, QString *Error)
{
    // The pages the preview would save.
    if (!BuildReport())
        return false;
    bool saved = false;
    {
        // The inner block ends this object before the reset below. It refers to the layout and
        // must not outlive it.
        const TRPStateScope state(*FLayout, TRPBaseFmt::stPreviewing);
        if (FLayout->PreparePages()) {
            // Without prepared pages or a printer, saved stays false and Error is not written.
            if (const TQRPrinter *pages = FLayout->QuickRep1()->QRPrinter())
                saved = TQRSavedReportFilter(PlatformPath(FileName)).Export(pages->Document(), Error);
        }
    }
    FLayout.reset();
    return saved;
}

bool TRPBaseOpt::ConvertToPicturesAt(const QString &BaseName, int Format)
{
    // The conversion prepares the pages itself (no counting pass left any).
    if (!BuildReport())
        return false;
    const bool converted = FLayout->ConvertToPictures(BaseName, Format);
    FLayout.reset();
    return converted;
}

namespace RPBaseOptF {

// The key texts in this namespace are an agreement with the calling programs: a changed text has
// to change on both sides.
QString BatchConditionKey()
{
    return u"_BatchCondition"_s;
}

QString BatchPrintKey()
{
    return u"_BatchPrint"_s;
}

QString BatchExportKey()
{
    return u"_BatchExport"_s;
}

QString BatchExportKindKey()
{
    return u"_BatchExportKind"_s;
}

QString BatchPicturesKey()
{
    return u"_BatchPictures"_s;
}

QString BatchPictureKindKey()
{
    return u"_BatchPictureKind"_s;
}

QString BatchDataViewKey()
{
    return u"_BatchDataView"_s;
}

QString BatchDataViewStyleKey()
{
    return u"_BatchDataViewStyle"_s;
}

} // namespace RPBaseOptF
