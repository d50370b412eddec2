#pragma once

#include "report/RPDetailFmtF.h"

#include <QHash>
#include <QMap>

class TField;
class TQRGroup;

namespace kqdrp11r {

/// The line amounts of one document by warehouse code.
using TStoreAmounts = QMap<QString, double>;

/// The part of a document's header amount (amount before tax or tax) that
/// falls on the warehouse Store, from the document's line amounts by
/// warehouse (all of its lines): the warehouse's share of the line amounts,
/// rounded half away from zero to Decimals; the highest code takes the
/// remainder, so that the shares add up to Amount. When the line amounts add
/// up to zero, the lowest code takes the whole amount. A document in one
/// warehouse, or a warehouse that is none of the document's, gets Amount.
double StoreShare(const TStoreAmounts &LineAmounts, const QString &Store, double Amount, int Decimals);

} // namespace kqdrp11r

/// The layout of the daily income report (收入日報表), landscape: the sales
/// lines, and under product type "DA1" the sales-return lines, of a date range
/// and (under "DA2") a warehouse range, with per-document, daily,
/// per-warehouse ("DA2") and grand totals.
///
/// Parameters (RunQuery): [0] the date range as two "yyyymmdd" texts, [1]
/// the warehouse range as two codes, [2] per-document totals wanted, [3]
/// daily running totals wanted. Empty bounds are open; reversed bounds select
/// the same rows as ordered ones.
class Tfmtkqdrp11 : public TRPDetailFmt
{
    Q_OBJECT

public:
    /// Reads the standard layout (kqdrp11r.txt) over the detail layout.
    explicit Tfmtkqdrp11(TComponent *owner, QWidget *parent = nullptr);
    ~Tfmtkqdrp11() override;

    /// The warehouse's name followed by the code in parentheses; the code
    /// itself when the warehouse table has no such row.
    QString LookupStoreName(const QString &Code);

    // ---- published handlers (kqdrp11r::RegisterClasses registers them by name)

    /// The inherited step; then every pass starts from no warehouse, no
    /// document and zero totals.
    void QuickRep1BeforePrint(TQuickRep *Sender, bool &PrintReport) override;
    /// The inherited step; under "DA1" the first two captions name returns too.
    void bndPageHeaderBeforePrint(TQRCustomBand *Sender, bool &PrintBand) override;
    /// "DA2": every warehouse starts a new page under its heading.
    void grHeaderOutBeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    /// One result row; the document's date, number, customer and salesperson
    /// only on its first line in the warehouse group.
    void bndDetailBeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    /// The end of a document in its group: its totals (printed only with
    /// per-document totals) join the day, warehouse and grand totals. Under
    /// "DA2" a document with lines in several warehouses shows, in each of its
    /// warehouse groups, that warehouse's share of the header amounts.
    void grFooterIn2BeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    /// The end of a day (printed only with daily totals).
    void grFooterInBeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    /// The end of a warehouse ("DA2").
    void grFooterOutBeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    /// The grand totals.
    void bndSummaryBeforePrint(TQRCustomBand *Sender, bool &PrintBand);

protected:
    /// Builds the query parts and configures groups and captions from the
    /// parameters; always true.
    bool PrepareQuery(QVariant &Params) override;
    /// Registers the quantity and amount labels for the number colours.
    void SetupNumberLabels() override;
    /// The inherited step; then, under "DA2" with the standard statement, the
    /// line amounts by warehouse of the documents that lie in several
    /// warehouses. False when either request fails.
    bool ExecuteQuery() override;

    bool FPrintDocTotals = false;
    bool FPrintDayTotals = false;
    QString FLastStore;
    QString FLastDocNo;
    double FDocQty = 0;
    double FDayQty = 0;
    double FDayAmt = 0;
    double FStoreAmt = 0;
    double FStoreQty = 0;
    double FAllQty = 0;
    double FAllAmt = 0;

private:
    // The result columns the handlers read, looked up once per pass.
    struct TColumns
    {
        TField *SOURCE = nullptr;
        TField *KEA001 = nullptr;
        TField *KEA003 = nullptr;
        TField *KEA008 = nullptr;
        TField *KEA021 = nullptr;
        TField *KEA023 = nullptr;
        TField *KEA024 = nullptr;
        TField *KEA030 = nullptr;
        TField *KEB003 = nullptr;
        TField *KEB004 = nullptr;
        TField *KEB005 = nullptr;
        TField *KEB006 = nullptr;
        TField *KEB006C = nullptr;
        TField *KEB007 = nullptr;
        TField *KEB010 = nullptr;
        TField *KEB011 = nullptr;
        TField *KEB013 = nullptr;
        TField *DFA002 = nullptr;
        TField *DBA002 = nullptr;
    };

    void ReadCompanySettings();
    void FindColumns();
    bool ReadStoreAmounts();
    /// Kind 4 (3 for another currency) for amounts, 5 (7) for the tax.
    bool SameCurrency() const;

    bool FWithReturns = false; ///< product type "DA1": the sales-return lines too
    bool FByStore = false;     ///< product type "DA2": by warehouse
    QString FCurrency;
    TColumns FColumns;
    /// The statement of the line amounts by document and warehouse ("DA2").
    QString FStoreAmountsSQL;
    /// The documents with lines in several warehouses.
    QHash<QString, kqdrp11r::TStoreAmounts> FSplitDocuments;

    TQRLabel *QRLabel1 = nullptr;
    TQRLabel *QRLabel2 = nullptr;
    TQRLabel *QRLabel11 = nullptr;
    TQRLabel *QRLabel15 = nullptr;
    TQRLabel *QRLabel17 = nullptr;
    TQRLabel *lblStore = nullptr;
    TQRLabel *lblDate = nullptr;
    TQRGroup *grHeaderOut = nullptr;
    TQRGroup *grHeaderIn = nullptr;
    TQRGroup *grHeaderIn2 = nullptr;
    TQRBand *grFooterOut = nullptr;
    TQRBand *grFooterIn = nullptr;
    TQRBand *grFooterIn2 = nullptr;
    TQRLabel *lblKEB006C = nullptr;
    TQRLabel *lblKEA003 = nullptr;
    TQRLabel *lblKEA001 = nullptr;
    TQRLabel *lblDFA002 = nullptr;
    TQRLabel *lblKEB003 = nullptr;
    TQRLabel *lblDEA002 = nullptr;
    TQRLabel *lblKEB007 = nullptr;
    TQRLabel *lblKEB005 = nullptr;
    TQRLabel *lblKEB010 = nullptr;
    TQRLabel *lblKEB011 = nullptr;
    TQRLabel *lblDBA002 = nullptr;
    TQRLabel *lblKEA030C = nullptr;
    TQRLabel *lblKEA030 = nullptr;
    TQRLabel *lblKEA023 = nullptr;
    TQRLabel *lblKEA024C = nullptr;
    TQRLabel *lblKEA024 = nullptr;
    TQRLabel *lblKEA025C = nullptr;
    TQRLabel *lblKEA025 = nullptr;
    TQRLabel *lblKEB007A = nullptr;
    TQRShape *QRShape14 = nullptr;
    TQRShape *QRShape15 = nullptr;
    TQRLabel *lblSumKEB007 = nullptr;
    TQRLabel *lblSumKEA025 = nullptr;
    TQRLabel *lblTotKEB007 = nullptr;
    TQRLabel *lblTotKEA025 = nullptr;
    TQRLabel *lblAllKeb007 = nullptr;
    TQRLabel *lblAllKeb025 = nullptr;
};

/// Registration of the daily income report's layout.
namespace kqdrp11r {

/// Registers the layout class Tfmtkqdrp11 (with the report framework's
/// classes) and its handlers by name. Calling again does no harm.
void RegisterClasses();

} // namespace kqdrp11r
