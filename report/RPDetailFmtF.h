#pragma once

#include "moxframework_export.h"

#include "report/RPBaseFmtF.h"

class TQRBand;
class TQRLabel;
class TQRMemo;
class TQRShape;
class TQRSysData;

/// The standard list layout concrete reports derive from: a TRPBaseFmt whose
/// report carries the page header (company, report name underlined, page
/// number, date, user), a page footer with the "continued" notice on every
/// page but the last, an empty detail band for the derived layout, and a
/// summary band with the note, the sign-off line and the end notice. Page
/// numbers carry the page count of their page group when page totals are
/// printed: late-bound totals the engine resolves when the pass ends, or,
/// for a layout that needs the counts while it prepares (NeedsCountingPass),
/// the counts of a counting pass run first.
class MOXFRAMEWORK_EXPORT TRPDetailFmt : public TRPBaseFmt
{
    Q_OBJECT

public:
    /// Reads the standard design (RPDetailFmtF.txt) over the base one.
    explicit TRPDetailFmt(TComponent *owner, QWidget *parent = nullptr);
    ~TRPDetailFmt() override;

    /// The inherited step, then the header texts (company, today's date,
    /// user), the sign-off line and the note.
    void LoadSettings() override;
    /// The page group of the page a band prints on; "SameGroup" in the base,
    /// so page totals count the whole report.
    virtual QString GetPageGroup(TQRCustomBand *Band);

    // ---- published handlers (RPDetailFmtF::RegisterClasses registers them by name)

    /// The inherited step, then the "continued" and end notices from the
    /// host's messages "120001004" and "120001005".
    void QuickRep1BeforePrint(TQuickRep *Sender, bool &PrintReport) override;
    /// Lays the report name's underline under the printed report name.
    virtual void bndPageHeaderBeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    /// Counts a page for the band's page group: in the counting pass, or in
    /// every pass that prints late-bound totals.
    virtual void bndPageHeaderAfterPrint(TQRCustomBand *Sender, bool BandPrinted);
    /// The "continued" notice is emptied on the last page.
    virtual void bndPageFooterBeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    /// With page totals: "n/N"; a fixed-width label widens to its text.
    virtual void lblPageNoPrint(QObject *Sender, QString &Value);

protected:
    /// The width of the report's bands in pixels: the paper as it prints,
    /// less the left and right margins.
    int BandWidth() const;
    /// Page totals print as late-bound texts in this pass (no counting pass).
    bool LateBoundTotals() const;

    TQRBand *bndPageHeader = nullptr;
    TQRLabel *lblCompany = nullptr;
    TQRLabel *lblReportName = nullptr;
    TQRShape *shpReportName = nullptr;
    TQRLabel *lblPage = nullptr;
    TQRSysData *lblPageNo = nullptr;
    TQRLabel *lblMake = nullptr;
    TQRLabel *lblNowDate = nullptr;
    TQRLabel *lblUserName = nullptr;
    TQRBand *bndPageFooter = nullptr;
    TQRLabel *lblPageState = nullptr;
    TQRBand *bndDetail = nullptr;
    TQRBand *bndSummary = nullptr;
    TQRShape *QRShape2 = nullptr;
    TQRMemo *mmoNote = nullptr;
    TQRLabel *lblEndPage = nullptr;
    TQRLabel *lblSignin = nullptr;
};

namespace RPDetailFmtF {

/// Registers the base layout's classes and the handlers of TRPDetailFmt by
/// name. Calling again does no harm.
MOXFRAMEWORK_EXPORT void RegisterClasses();

} // namespace RPDetailFmtF
