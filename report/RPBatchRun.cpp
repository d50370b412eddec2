/*
 * Runs a report layout without its options window, from the context document to a PDF file.
 * TRPBatchOwner loads the context into its decoder and answers the layout's questions about texts,
 * rights and caption from it, so LoadContext has to come before a layout is built. BuildLayout
 * then creates the layout, applies the settings and opens its data, PreparePages makes the pages,
 * and RunToPdf joins both and exports. Failures come back as false or a null layout, mostly with a
 * text in error.
 */
#include "report/RPBatchRun.h"

#include "platform/os/Files.h"

#include "base/Radical.h"
#include "base/urADODataSet.h"
#include "host/urDecoder.h"
#include "report/RPBaseFmtF.h"

#include "platform/reports/QRPage.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"

using namespace Qt::StringLiterals;

// ---- TRPBatchOwner

TRPBatchOwner::TRPBatchOwner(TComponent *owner) : TComponentObject(owner), FDecoder(new TurDecoder(this)) {}

TRPBatchOwner::~TRPBatchOwner() = default;

void TRPBatchOwner::LoadContext(const QString &ContextXml)
{
    // The decoder has to hold the new document first, since the context, caption and rights below
    // are read out of it.
    FDecoder->LoadContext(ContextXml);
    FContext = TRPOwnerContext::Read(*FDecoder);
    FCaption = FDecoder->GetValue(TurDecoder::AppInfo, u"Caption"_s);
    FRights = Radical::RightsFromAppPower(FDecoder->GetValue(TurDecoder::AppInfo, u"AppPower"_s));
}

void TRPBatchOwner::GetOwnerText(int Index, QString &Text) const
{
    FContext.OwnerText(Index, Text);
}

// ---- running

namespace RPBatchRun {

namespace {

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

std::unique_ptr<TRPBaseFmt> BuildLayout(TRPBatchOwner &owner, const QString &layoutClass, QVariant params,
                                        const TRPBatchSettings &settings, QString *error)
{
    // The unique_ptr destroys the layout on the early returns below. The layout also has owner as
    // its component owner, so the caller should release it before owner goes.
    std::unique_ptr<TRPBaseFmt> layout = RPBaseFmtF::CreateLayout(layoutClass, &owner);
    if (!layout) {
        SetError(error, u"%1 is not a registered report layout"_s.arg(layoutClass));
        return nullptr;
    }
    // The format file is read before the margins and paper size, so that explicit settings
    // override what it brings.
    if (!settings.FormatFile.isEmpty())
        layout->ReadFormatFile(settings.FormatFile);
    layout->SetDateSettings(owner.IsROC(), owner.DateSeparator());
    layout->SetSigninText(settings.SigninText);
    layout->SetNoteText(settings.NoteText);
    TQRPage *page = layout->QuickRep1()->Page();
    // Each step replaces one margin and passes the other three back as they are: a left margin of
    // 10 with a top margin of -1 changes the left side alone. A margin of 0 counts as given.
    if (settings.LeftMargin >= 0)
        page->SetMarginsMM(settings.LeftMargin, page->TopMarginMM(), page->RightMarginMM(), page->BottomMarginMM());
    if (settings.TopMargin >= 0)
        page->SetMarginsMM(page->LeftMarginMM(), settings.TopMargin, page->RightMarginMM(), page->BottomMarginMM());
    if (settings.ZoomToA4)
        page->SetPaperSize(TQRPage::A4);
    layout->SetPrintTotalCount(settings.PrintTotalCount);
    layout->SetPrintBlack(settings.PrintBlack);
    // Must follow the date, sign-off and note setters, because a layout such as TRPDetailFmt
    // builds its captions from those values here.
    layout->LoadSettings();
    layout->SetPrinterName(settings.PrinterName);
    if (!layout->RunQuery(params)) {
        SetError(error, u"The query of %1 failed"_s.arg(layoutClass));
        return nullptr;
    }
    if (layout->urADODataSet1()->IsEmpty()) {
        QString message;
        // The fixed text below serves when there is no connector or the host has no text for the
        // message.
        if (TurDecoder *connector = owner.Connector())
            connector->RequestMessage(u"120001001"_s, message);
        SetError(error, message.isEmpty() ? u"Message ID[120001001] not define"_s : message);
        return nullptr;
    }
    return layout;
}

bool PreparePages(TRPBaseFmt &layout)
{
    if (!layout.CountPagesIfNeeded())
        return false;
    // The printing state starts after the counting pass and covers the page pass, as band handlers
    // decide by the state whether to count a page.
    const TRPStateScope state(layout, TRPBaseFmt::stPrinting);
    return layout.PreparePages();
}

bool RunToPdf(TRPBatchOwner &owner, const QString &layoutClass, const QVariant &params,
              const TRPBatchSettings &settings, const QString &pdfFile, QString *error, int *pageCount)
{
    const std::unique_ptr<TRPBaseFmt> layout = BuildLayout(owner, layoutClass, params, settings, error);
    if (!layout)
        return false;
    if (!PreparePages(*layout)) {
        SetError(error, u"Preparing the pages of %1 was cancelled"_s.arg(layoutClass));
        return false;
    }
    const TQRPrinter *printer = layout->QuickRep1()->QRPrinter();
    QString message;
    if (!printer->ExportToPdf(pdfFile, &message)) {
        SetError(error, message);
        return false;
    }
    // Written on success alone; after a failure the caller's variable keeps its value.
    if (pageCount)
        *pageCount = printer->PageCount();
    return true;
}

} // namespace RPBatchRun
