/*
 * Fills and adjusts the standard header, footer and summary of a list report while its pages are
 * prepared. The constructor reads the design and binds its components, LoadSettings sets the texts
 * that stay fixed for a run, and the band handlers then act page by page. Page totals take one of
 * two ways: a separate counting pass, or late-bound texts counted in the printing pass itself.
 * LateBoundTotals makes that choice for the handlers from FPrintTotalCount, NeedsCountingPass and
 * FState, so the counting and the page number text have to agree through it.
 */
#include "report/RPDetailFmtF.h"

#include "base/urCommon.h"
#include "host/urDecoder.h"
#include "report/RPLayoutOwner.h"

#include "platform/core/ComponentText.h"
#include "platform/core/Font.h"
#include "platform/core/MethodTable.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRPage.h"
#include "platform/reports/QRPreparation.h"
#include "platform/reports/QRStrings.h"
#include "platform/reports/QRUnits.h"
#include "platform/reports/QuickRep.h"

#include <QDate>

#include <cmath>

using namespace Qt::StringLiterals;

TRPDetailFmt::TRPDetailFmt(TComponent *owner, QWidget *parent) : TRPBaseFmt(owner, parent)
{
    // The design has to be read before the lookups below, which find its components by name.
    ComponentText::InitFromResource(this, u":/report/RPDetailFmtF.txt"_s);
    bndPageHeader = DesignComponent<TQRBand>(u"bndPageHeader"_s);
    lblCompany = DesignComponent<TQRLabel>(u"lblCompany"_s);
    lblReportName = DesignComponent<TQRLabel>(u"lblReportName"_s);
    shpReportName = DesignComponent<TQRShape>(u"shpReportName"_s);
    lblPage = DesignComponent<TQRLabel>(u"lblPage"_s);
    lblPageNo = DesignComponent<TQRSysData>(u"lblPageNo"_s);
    lblMake = DesignComponent<TQRLabel>(u"lblMake"_s);
    lblNowDate = DesignComponent<TQRLabel>(u"lblNowDate"_s);
    lblUserName = DesignComponent<TQRLabel>(u"lblUserName"_s);
    bndPageFooter = DesignComponent<TQRBand>(u"bndPageFooter"_s);
    lblPageState = DesignComponent<TQRLabel>(u"lblPageState"_s);
    bndDetail = DesignComponent<TQRBand>(u"bndDetail"_s);
    bndSummary = DesignComponent<TQRBand>(u"bndSummary"_s);
    QRShape2 = DesignComponent<TQRShape>(u"QRShape2"_s);
    mmoNote = DesignComponent<TQRMemo>(u"mmoNote"_s);
    lblEndPage = DesignComponent<TQRLabel>(u"lblEndPage"_s);
    lblSignin = DesignComponent<TQRLabel>(u"lblSignin"_s);
}

TRPDetailFmt::~TRPDetailFmt() = default;

int TRPDetailFmt::BandWidth() const
{
    const TQRPage *page = QuickRep1()->Page();
    // A sheet printing 210 mm wide with margins of 10 mm on both sides leaves 190 mm, which is
    // then converted to pixels and rounded.
    const double mm = page->PrintedSizeMM().width() - page->LeftMarginMM() - page->RightMarginMM();
    return int(std::lround(QRUnits::MMToPixels(mm)));
}

void TRPDetailFmt::LoadSettings()
{
    TRPBaseFmt::LoadSettings();
    QString company;
    GetOwnerText(TRPLayoutOwner::otCompanyName, company);
    lblCompany->SetCaption(company);
    lblNowDate->SetCaption(
        urCommon::FormatDateText(QDate::currentDate().toString(u"yyyyMMdd"_s), FIsROC, FDateSeparator));
    QString user;
    GetOwnerText(TRPLayoutOwner::otUserName, user);
    lblUserName->SetCaption(user);
    // The line is made for the label's present font and width, so changes to either have to come
    // before this call.
    lblSignin->SetCaption(FormatSigninLine(*lblSignin->Font(), lblSignin->Width()));
    mmoNote->Lines()->SetText(FNoteText);
}

// Band may be null: lblPageNoPrint asks for the group without a band. An override has to cope with
// that and name the same group there as for the page header, or the totals would be looked up
// under another group than the one counted.
QString TRPDetailFmt::GetPageGroup(TQRCustomBand *)
{
    return u"SameGroup"_s;
}

void TRPDetailFmt::QuickRep1BeforePrint(TQuickRep *Sender, bool &PrintReport)
{
    TRPBaseFmt::QuickRep1BeforePrint(Sender, PrintReport);
    // Late-bound page totals are counted by the pass that prints them.
    if (LateBoundTotals())
        ClearPageGroups();
    // Without a connector both texts stay empty, and the notices print blank.
    QString continued;
    QString end;
    if (TurDecoder *connector = Connector()) {
        connector->RequestMessage(u"120001004"_s, continued);
        connector->RequestMessage(u"120001005"_s, end);
    }
    // Set again for each pass, because the footer handler empties this caption on the last page of
    // the pass before.
    lblPageState->SetCaption(continued);
    lblEndPage->SetCaption(end);
}

void TRPDetailFmt::bndPageHeaderBeforePrint(TQRCustomBand *, bool &)
{
    // The report name's width follows its text, and a name aligned to the band
    // prints at the band's centre whatever its design position: place the
    // underline where the name prints.
    const double width = lblReportName->AutoSize()
                             ? std::ceil(TextWidth(*lblReportName->Font(), lblReportName->Caption()))
                             : lblReportName->Width();
    // For a name aligned to a band 700 pixels wide, with a text of 200, centring gives 0 + (700 -
    // 200) / 2 = 250 and right alignment gives 500. A name not aligned to the band starts from its
    // own left edge and is placed within its own width.
    double left = lblReportName->Left();
    const double room = lblReportName->AlignToBand() ? BandWidth() : lblReportName->Width();
    if (lblReportName->AlignToBand())
        left = 0;
    if (lblReportName->Alignment() == TQRCustomLabel::taCenter)
        left += (room - width) / 2;
    else if (lblReportName->Alignment() == TQRCustomLabel::taRightJustify)
        left += room - width;
    shpReportName->SetBounds(int(std::lround(left)), lblReportName->Top() + lblReportName->Height(),
                             int(std::lround(width)), shpReportName->Height());
}

void TRPDetailFmt::bndPageHeaderAfterPrint(TQRCustomBand *Sender, bool)
{
    // A printing pass that follows a counting pass meets neither condition, so its pages are not
    // counted a second time.
    if (FPrintTotalCount && (FState == stCounting || LateBoundTotals()))
        CountPageGroup(GetPageGroup(Sender));
}

bool TRPDetailFmt::LateBoundTotals() const
{
    // False during the counting pass, where the header handler counts by state instead.
    return FPrintTotalCount && !NeedsCountingPass() && FState != stCounting;
}

void TRPDetailFmt::bndPageFooterBeforePrint(TQRCustomBand *, bool &)
{
    if (QuickRep1()->LastPage())
        lblPageState->SetCaption(QString());
}

void TRPDetailFmt::lblPageNoPrint(QObject *Sender, QString &Value)
{
    // Without page totals the plain page number prints as it came in.
    if (!FPrintTotalCount)
        return;
    const QString group = GetPageGroup(nullptr);
    const bool late = LateBoundTotals();
    // Page "3" of a group of 12 prints as "3/12". In the late case the second part is a text the
    // engine resolves once the pass has ended, since the count is not yet known.
    Value = Value + u'/' + (late ? LatePageGroupCount(group) : PageGroupCount(group));
    auto *label = qobject_cast<TQRCustomLabel *>(Sender);
    // An auto-sized label follows its text by itself, and a sender that is no label has no width
    // to adjust.
    if (!label || label->AutoSize())
        return;
    // A late-bound total measures as the count so far.
    TQRPreparation *preparation = late ? QuickRep1()->Preparation() : nullptr;
    const QString measured = preparation ? preparation->Document().ResolveLate(Value) : Value;
    const int width = int(std::ceil(TextWidth(*label->Font(), measured)));
    // The label grows but does not shrink back: at width 40, a text of 41 pixels sets it to 43,
    // while one of 40 leaves it alone.
    if (label->Width() < width)
        label->SetWidth(width + 2);
}

namespace RPDetailFmtF {

void RegisterClasses()
{
    RPBaseFmtF::RegisterClasses();
    // The handlers are virtual, so a call through these member pointers reaches the override in a
    // derived layout. The strings are the names they are bound under and do not follow a renamed
    // method.
    RegisterMethod<TRPDetailFmt>(u"bndPageHeaderBeforePrint", &TRPDetailFmt::bndPageHeaderBeforePrint);
    RegisterMethod<TRPDetailFmt>(u"bndPageHeaderAfterPrint", &TRPDetailFmt::bndPageHeaderAfterPrint);
    RegisterMethod<TRPDetailFmt>(u"bndPageFooterBeforePrint", &TRPDetailFmt::bndPageFooterBeforePrint);
    RegisterMethod<TRPDetailFmt>(u"lblPageNoPrint", &TRPDetailFmt::lblPageNoPrint);
}

} // namespace RPDetailFmtF
