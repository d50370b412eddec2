/*
 * Builds the report's SQL from the parameters and fills the bands as the report prints.
 * PrepareQuery composes the statement and group expressions, ExecuteQuery runs it and, when
 * grouping by warehouse, also loads the line amounts of documents split over several warehouses.
 * QuickRep1BeforePrint then looks up the fields and zeroes the totals for each pass. The detail
 * band adds up a document's quantity, and the document footer alone feeds the day, warehouse and
 * grand totals, so it must do its sums even when it does not print.
 */
#include "daily_income/kqdrp11r.h"

#include "base/urADODataSet.h"
#include "base/urCommon.h"
#include "host/urDecoder.h"

#include "platform/core/ComponentText.h"
#include "platform/core/Exception.h"
#include "platform/core/MethodTable.h"
#include "platform/data/Field.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QuickRep.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Under DA1 the query adds returns to the sales; under DA2 it groups the lines by warehouse. With
// another product type it lists sales by date.
const QString kDA1 = u"DA1"_s;
const QString kDA2 = u"DA2"_s;

// The text of bound j of parameter i (a pair of texts).
QString RangeParam(const QVariant &params, int i, int j)
{
    // A missing element or a value that is not a list reads as an empty list or text, so short
    // parameters give an open bound instead of an index error.
    return params.toList().value(i).toList().value(j).toString();
}

// A null value reads as an empty text and as 0: one look at the record
// each, for every column of every line.
QString Text(const TField *field)
{
    return field ? field->AsString() : QString();
}

// Text(field) == text, without a copy of the stored text.
bool TextIs(const TField *field, QStringView text)
{
    // A missing column equals only the empty text, in line with Text().
    return field ? field->AsStringEquals(text) : text.isEmpty();
}

double Number(const TField *field)
{
    return field ? field->AsFloat() : 0.0;
}

// RoundTo, except for values too large to have decimals to round (RoundTo
// refuses those).
double Rounded(double value, int decimals)
{
    // With two decimals, values from 1e16 upwards come back unrounded, since 1e16 times 100
    // reaches the limit.
    return std::fabs(value) * std::pow(10.0, decimals) < 1e18 ? urCommon::RoundTo(value, decimals) : value;
}

} // namespace

namespace kqdrp11r {

// Splits a document's header amount over its warehouses in proportion to their line amounts. Each
// call works out one share without knowing of the others, yet together the shares give back the
// amount. For 100 without decimals over three equal warehouses, the first two get 33 each and the
// last gets 100 - 66 = 34.
double StoreShare(const TStoreAmounts &LineAmounts, const QString &Store, double Amount, int Decimals)
{
    // With fewer than two warehouses, or one that is not in the map, there is nothing to divide
    // and the caller gets the full amount.
    if (LineAmounts.size() < 2 || !LineAmounts.contains(Store))
        return Amount;
    double lines = 0;
    for (const double lineAmount : LineAmounts)
        lines += lineAmount;
    // Lines of 50 and -50 add up to zero and cannot serve as a divisor. The first warehouse then
    // takes the whole amount and the others nothing, so the sum still holds.
    if (urCommon::CompareFloat(lines, 0) == 0)
        return Store == LineAmounts.firstKey() ? Amount : 0.0;
    const auto share = [&](double lineAmount) { return Rounded(Amount * lineAmount / lines, Decimals); };
    // The last key absorbs the rounding difference. The choice depends on the map alone, so calls
    // for different warehouses agree on who takes it.
    const QString &remainderStore = LineAmounts.lastKey();
    if (Store != remainderStore)
        return share(LineAmounts.value(Store));
    // The other shares are recomputed with the same rounding as in their own calls; a different
    // rounding here would make the parts miss the total.
    double others = 0;
    for (auto it = LineAmounts.cbegin(); it != LineAmounts.cend(); ++it) {
        if (it.key() != remainderStore)
            others += share(it.value());
    }
    return Rounded(Amount - others, Decimals);
}

} // namespace kqdrp11r

Tfmtkqdrp11::Tfmtkqdrp11(TComponent *owner, QWidget *parent) : TRPDetailFmt(owner, parent)
{
    // The components come from this text resource, so it must be loaded before the lookups by name
    // below.
    ComponentText::InitFromResource(this, u":/daily_income/kqdrp11r.txt"_s);
    SetLayoutName(u"fmtkqdrp11"_s);
    QRLabel1 = DesignComponent<TQRLabel>(u"QRLabel1"_s);
    QRLabel2 = DesignComponent<TQRLabel>(u"QRLabel2"_s);
    QRLabel11 = DesignComponent<TQRLabel>(u"QRLabel11"_s);
    QRLabel15 = DesignComponent<TQRLabel>(u"QRLabel15"_s);
    QRLabel17 = DesignComponent<TQRLabel>(u"QRLabel17"_s);
    lblStore = DesignComponent<TQRLabel>(u"lblStore"_s);
    lblDate = DesignComponent<TQRLabel>(u"lblDate"_s);
    grHeaderOut = DesignComponent<TQRGroup>(u"grHeaderOut"_s);
    grHeaderIn = DesignComponent<TQRGroup>(u"grHeaderIn"_s);
    grHeaderIn2 = DesignComponent<TQRGroup>(u"grHeaderIn2"_s);
    grFooterOut = DesignComponent<TQRBand>(u"grFooterOut"_s);
    grFooterIn = DesignComponent<TQRBand>(u"grFooterIn"_s);
    grFooterIn2 = DesignComponent<TQRBand>(u"grFooterIn2"_s);
    lblKEB006C = DesignComponent<TQRLabel>(u"lblKEB006C"_s);
    lblKEA003 = DesignComponent<TQRLabel>(u"lblKEA003"_s);
    lblKEA001 = DesignComponent<TQRLabel>(u"lblKEA001"_s);
    lblDFA002 = DesignComponent<TQRLabel>(u"lblDFA002"_s);
    lblKEB003 = DesignComponent<TQRLabel>(u"lblKEB003"_s);
    lblDEA002 = DesignComponent<TQRLabel>(u"lblDEA002"_s);
    lblKEB007 = DesignComponent<TQRLabel>(u"lblKEB007"_s);
    lblKEB005 = DesignComponent<TQRLabel>(u"lblKEB005"_s);
    lblKEB010 = DesignComponent<TQRLabel>(u"lblKEB010"_s);
    lblKEB011 = DesignComponent<TQRLabel>(u"lblKEB011"_s);
    lblDBA002 = DesignComponent<TQRLabel>(u"lblDBA002"_s);
    lblKEA030C = DesignComponent<TQRLabel>(u"lblKEA030C"_s);
    lblKEA030 = DesignComponent<TQRLabel>(u"lblKEA030"_s);
    lblKEA023 = DesignComponent<TQRLabel>(u"lblKEA023"_s);
    lblKEA024C = DesignComponent<TQRLabel>(u"lblKEA024C"_s);
    lblKEA024 = DesignComponent<TQRLabel>(u"lblKEA024"_s);
    lblKEA025C = DesignComponent<TQRLabel>(u"lblKEA025C"_s);
    lblKEA025 = DesignComponent<TQRLabel>(u"lblKEA025"_s);
    lblKEB007A = DesignComponent<TQRLabel>(u"lblKEB007A"_s);
    QRShape14 = DesignComponent<TQRShape>(u"QRShape14"_s);
    QRShape15 = DesignComponent<TQRShape>(u"QRShape15"_s);
    lblSumKEB007 = DesignComponent<TQRLabel>(u"lblSumKEB007"_s);
    lblSumKEA025 = DesignComponent<TQRLabel>(u"lblSumKEA025"_s);
    lblTotKEB007 = DesignComponent<TQRLabel>(u"lblTotKEB007"_s);
    lblTotKEA025 = DesignComponent<TQRLabel>(u"lblTotKEA025"_s);
    lblAllKeb007 = DesignComponent<TQRLabel>(u"lblAllKeb007"_s);
    lblAllKeb025 = DesignComponent<TQRLabel>(u"lblAllKeb025"_s);
}

Tfmtkqdrp11::~Tfmtkqdrp11() = default;

void Tfmtkqdrp11::ReadCompanySettings()
{
    // PrepareQuery calls this to shape the SQL, and QuickRep1BeforePrint calls it again so that
    // the band handlers work with current settings. The first two flags exclude each other, as
    // they test one value against different texts.
    const QString productType = ContextValue(TurDecoder::CompanyInfo, u"ProductType"_s);
    FWithReturns = productType == kDA1;
    FByStore = productType == kDA2;
    FCurrency = ContextValue(TurDecoder::CommonInfo, u"CAA004"_s);
}

// Looks up the fields once per pass, so that the bands need no search by name for each line. A
// closed data set or a column that the statement does not select leaves a null pointer, which
// Text, TextIs and Number accept. The pointers belong to the data set and must be looked up again
// after it is reopened.
void Tfmtkqdrp11::FindColumns()
{
    const TDataSet *data = urADODataSet1();
    auto find = [data](const char16_t *name) { return data->Active() ? data->FindField(name) : nullptr; };
    FColumns.SOURCE = find(u"SOURCE");
    FColumns.KEA001 = find(u"KEA001");
    FColumns.KEA003 = find(u"KEA003");
    FColumns.KEA008 = find(u"KEA008");
    FColumns.KEA021 = find(u"KEA021");
    FColumns.KEA023 = find(u"KEA023");
    FColumns.KEA024 = find(u"KEA024");
    FColumns.KEA030 = find(u"KEA030");
    FColumns.KEB003 = find(u"KEB003");
    FColumns.KEB004 = find(u"KEB004");
    FColumns.KEB005 = find(u"KEB005");
    FColumns.KEB006 = find(u"KEB006");
    FColumns.KEB006C = find(u"KEB006C");
    FColumns.KEB007 = find(u"KEB007");
    FColumns.KEB010 = find(u"KEB010");
    FColumns.KEB011 = find(u"KEB011");
    FColumns.KEB013 = find(u"KEB013");
    FColumns.DFA002 = find(u"DFA002");
    FColumns.DBA002 = find(u"DBA002");
}

bool Tfmtkqdrp11::SameCurrency() const
{
    // The result selects the number kinds: 4 for amounts and 5 for tax when the document's
    // currency equals FCurrency, otherwise 3 and 7.
    return TextIs(FColumns.KEA008, FCurrency);
}

QString Tfmtkqdrp11::LookupStoreName(const QString &Code)
{
    const std::unique_ptr<TurADODataSet> data =
        OpenQuery(u" select DDA003  from  MOXDDA  where  DDA001="_s + urCommon::QuotedStr(Code), 0);
    // A code without a record is shown as it was typed. A found one reads as name and code: DDA003
    // "Main" for code "W1" gives "Main(W1)".
    if (!data->Active() || data->IsEmpty())
        return Code;
    return Text(data->FindField(u"DDA003")) + u'(' + Code + u')';
}

// Composes the statement in three parts: the joined rows become a derived table, TempTable, from
// which everything is selected, and the sort order stays separate. The sort order must therefore
// use the column names that the inner select exposes. Captions and group expressions that depend
// on the product type are set here as well.
bool Tfmtkqdrp11::PrepareQuery(QVariant &Params)
{
    TRPDetailFmt::PrepareQuery(Params);
    ReadCompanySettings();
    const QString dateFrom = RangeParam(Params, 0, 0);
    const QString dateTo = RangeParam(Params, 0, 1);
    const QList<QVariant> params = Params.toList();

    // SOURCE is '33' for a sale and '34' for a return; it sorts the rows and picks the prefix of
    // the document number. The returns select below lists its columns in the same order, because a
    // union matches them by position.
    QString select = u" select  '33' as SOURCE,KEA001,KEA003,KEA004,KEA021,KEA023,KEA024,KEA025,KEA030,KEB002,"
                     "KEB003,KEB004,KEB005,KEB006,KEB007,KEB010,KEB011,KEB013,DFA002,DEA002,DBA002,KEA008 "_s;
    QString from = u" from  WVTKEA  left join  WVTKEB  on  KEA001=KEB001  left join  MOXDFA  on  DFA001=KEA004 "
                   " left join  MOXDBA  on  DBA001=KEA006  left join  MOXDEA  on  DEA001=KEB003 "_s;
    // The condition (1=1) holds for every row, so the clause is complete even when no range is
    // added to it.
    QString where = urCommon::AddRangeCondition(u" where (1=1) "_s, u"KEA003"_s, dateFrom, dateTo);

    FPrintDocTotals = params.value(2).toBool();
    FPrintDayTotals = params.value(3).toBool();
    lblDate->SetCaption(urCommon::FormatDateText(dateFrom, FIsROC, FDateSeparator) + u" ~ "_s
                        + urCommon::FormatDateText(dateTo, FIsROC, FDateSeparator));

    // A group breaks whenever its expression changes, so the sort order has to begin with the same
    // columns as the expressions. Here the day is the outer group and the document the inner one.
    if (!FByStore) {
        QRLabel17->SetCaption(u"彙總數量："_s);
        QRLabel15->SetCaption(u"彙總金額："_s);
        QRLabel11->SetEnabled(false);
        lblStore->SetEnabled(false);
        grHeaderOut->SetEnabled(false);
        grFooterOut->SetEnabled(false);
        FOrderPart = u" order by KEA003,KEA001,KEB002 "_s;
        grHeaderOut->SetExpression(QString());
        grHeaderIn->SetExpression(u"KEA003"_s);
        grHeaderIn2->SetExpression(u"KEA003+KEA001"_s);
        if (FPrintDocTotals || FPrintDayTotals)
            QRShape2->SetShape(TQRShape::qrsHorLine);
    } else {
        QRLabel17->SetCaption(u"倉庫彙總數量："_s);
        QRLabel15->SetCaption(u"倉庫彙總金額："_s);
        // KEB006C has the same form as the text from LookupStoreName. Only this branch adds the
        // column; the returns select has no counterpart, which works because returns and warehouse
        // grouping never occur together.
        select += u" ,DDA003 +'('+KEB006+')'  as  KEB006C "_s;
        from += u" left join  MOXDDA  on  DDA001=KEB006 "_s;
        const QString storeFrom = RangeParam(Params, 1, 0);
        const QString storeTo = RangeParam(Params, 1, 1);
        where = urCommon::AddRangeCondition(where, u"KEB006"_s, storeFrom, storeTo);
        // Two statements: the lower bound's name is asked for first.
        const QString fromName = LookupStoreName(storeFrom);
        lblStore->SetCaption(fromName + u'~' + LookupStoreName(storeTo));
        FOrderPart = u" order by KEB006,KEA003,KEA001,KEB002 "_s;
        grHeaderOut->SetExpression(u"KEB006"_s);
        // The warehouse leads the expression, so a document with lines in two warehouses forms two
        // groups and gets a footer in each.
        grHeaderIn2->SetExpression(u"KEB006+KEA003+KEA001"_s);
        grHeaderIn->SetExpression(u"KEB006+KEA003"_s);
        // All lines of the documents that have lines in the range, also those
        // outside it: a document's header amounts are shared out over them.
        FStoreAmountsSQL = u" select KEB001,KEB006,sum(KEB011) as KEB011  from  WVTKEB  where  KEB001 in "
                           "(select KEA001  from  WVTKEA  left join  WVTKEB  on  KEA001=KEB001 "_s
                           + where + u") group by KEB001,KEB006 "_s;
    }

    const QString sales = select + from + where;
    // Returned quantities and amounts are negated, so plain addition nets them: a sale of 100 and
    // a return of 30 total 70. The result takes its column names from the sales select, so the KFA
    // and KFB values are read through the KEA and KEB fields.
    const QString returns =
        u" select  '34' as SOURCE ,KFA001,KFA003,KFA004,KFA021,KFA023*(-1),KFA024*(-1),KFA025*(-1),KFA030,KFB002,"
        "KFB003,KFB004,KFB005,KFB006,KFB007*(-1) as KFB007 ,KFB010,KFB011*(-1) as  KFB011 ,KFB013,DFA002,DEA002,"
        "DBA002,KFA008  from  WVTKFA   left join  WVTKFB  on  KFA001=KFB001   left join  MOXDFA  on  DFA001=KFA004 "
        "  left join  MOXDEA  on  DEA001=KFB003   left join  MOXDBA  on  DBA001=KFA006 "_s
        + urCommon::AddRangeCondition(u" where (1=1) "_s, u"KFA003"_s, dateFrom, dateTo);

    FSelectPart = u" select  *  "_s;
    FFromPart = u" from ("_s;
    if (FWithReturns) {
        FFromPart += sales + u" union  "_s + returns;
        // SOURCE comes right after the date, so within a day the sales ('33') precede the returns
        // ('34').
        FOrderPart = u" order by KEA003,SOURCE,KEA001,KEB002 "_s;
    } else {
        FFromPart += sales;
    }
    FFromPart += u") as TempTable "_s;
    return true;
}

void Tfmtkqdrp11::SetupNumberLabels()
{
    TRPDetailFmt::SetupNumberLabels();
    // The number beside each label is its number kind. The band handlers pass a kind again with
    // each value, and for some amounts it depends on SameCurrency.
    const std::pair<const char16_t *, int> labels[] = {
        {u"lblKEB007", 1},    {u"lblKEB007A", 1}, {u"lblSumKEB007", 1}, {u"lblTotKEB007", 1},
        {u"lblAllKeb007", 3}, {u"lblKEB010", 2},  {u"lblKEB011", 3},    {u"lblKEA023", 3},
        {u"lblKEA024", 7},    {u"lblKEA025", 3},  {u"lblSumKEA025", 3}, {u"lblTotKEA025", 3},
    };
    for (const auto &[name, kind] : labels)
        RegisterNumberLabel(QString::fromUtf16(name), false, u"cost"_s, kind);
}

bool Tfmtkqdrp11::ExecuteQuery()
{
    // Cleared before anything can fail or return early, so that shares from an earlier run never
    // apply to new data.
    FSplitDocuments.clear();
    if (!TRPDetailFmt::ExecuteQuery())
        return false;
    // A format's own statement may select anything: its documents print
    // their header amounts.
    if (!FByStore || !FAddedSQL.isEmpty() || FStoreAmountsSQL.isEmpty() || urADODataSet1()->IsEmpty())
        return true;
    // A failure here fails the whole query. Printing on without the shares would show a split
    // document's full header amount under each of its warehouses.
    return ReadStoreAmounts();
}

bool Tfmtkqdrp11::ReadStoreAmounts()
{
    std::unique_ptr<TurADODataSet> data;
    try {
        data = OpenQuery(FStoreAmountsSQL, 0);
    } catch (const Exception &) {
        // A database error is reported as false, like a missing column below, and does not leave
        // this method as an exception.
        return false;
    }
    // A field object follows the current record, so these three pointers serve for every row of
    // the loop.
    const TField *document = data->Active() ? data->FindField(u"KEB001") : nullptr;
    const TField *store = data->Active() ? data->FindField(u"KEB006") : nullptr;
    const TField *amount = data->Active() ? data->FindField(u"KEB011") : nullptr;
    if (!document || !store || !amount)
        return false;
    QHash<QString, kqdrp11r::TStoreAmounts> documents;
    // A new entry starts at zero, so the sum needs no first-time case. Null codes read as empty
    // text and share one entry.
    for (data->First(); !data->Eof(); data->Next())
        documents[Text(document)][Text(store)] += Number(amount);
    // Only documents with more than one warehouse are kept. Being absent from FSplitDocuments thus
    // means that the header amounts print undivided.
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        if (it->size() > 1)
            FSplitDocuments.insert(it.key(), *it);
    }
    return true;
}

// ---- handlers

void Tfmtkqdrp11::QuickRep1BeforePrint(TQuickRep *Sender, bool &PrintReport)
{
    TRPDetailFmt::QuickRep1BeforePrint(Sender, PrintReport);
    ReadCompanySettings();
    FindColumns();
    // Each pass starts afresh: a pass that followed another one (the
    // counting pass, then the output) would otherwise take the previous
    // pass's last warehouse and document for its first.
    FLastStore.clear();
    FLastDocNo.clear();
    FDocQty = 0;
    FDayQty = 0;
    FDayAmt = 0;
    FStoreAmt = 0;
    FStoreQty = 0;
    FAllQty = 0;
    FAllAmt = 0;
}

void Tfmtkqdrp11::bndPageHeaderBeforePrint(TQRCustomBand *Sender, bool &PrintBand)
{
    TRPDetailFmt::bndPageHeaderBeforePrint(Sender, PrintBand);
    if (FWithReturns) {
        QRLabel1->SetCaption(u"銷/退貨日期"_s);
        QRLabel2->SetCaption(u"銷/退貨單號"_s);
    }
}

void Tfmtkqdrp11::grHeaderOutBeforePrint(TQRCustomBand *, bool &)
{
    if (!FByStore)
        return;
    const QString store = Text(FColumns.KEB006);
    // The page breaks only when the code differs from the last one seen, so a header raised again
    // for the same warehouse starts no further page.
    if (store != FLastStore) {
        QuickRep1()->NewPage();
        // A document that ended the previous warehouse names itself again.
        FLastDocNo.clear();
    }
    FLastStore = store;
    lblKEB006C->SetCaption(Text(FColumns.KEB006C));
}

void Tfmtkqdrp11::bndDetailBeforePrint(TQRCustomBand *, bool &)
{
    const QString docNo = Text(FColumns.KEA001);
    // The date, number and two names print on a document's first line only. Later lines must blank
    // them, because a label keeps its caption from one band to the next.
    if (docNo != FLastDocNo) {
        lblKEA003->SetCaption(DateText(Text(FColumns.KEA003)));
        lblKEA001->SetCaption(docNo);
        lblDFA002->SetCaption(Text(FColumns.DFA002));
        lblDBA002->SetCaption(Text(FColumns.DBA002));
        FLastDocNo = docNo;
    } else {
        lblKEA003->SetCaption(QString());
        lblKEA001->SetCaption(QString());
        lblDFA002->SetCaption(QString());
        lblDBA002->SetCaption(QString());
    }
    lblKEB003->SetCaption(Text(FColumns.KEB003));
    lblDEA002->SetCaption(Text(FColumns.KEB004));
    const double quantity = Number(FColumns.KEB007);
    SetNumberCaption(lblKEB007, 1, quantity);
    lblKEB005->SetCaption(Text(FColumns.KEB005));
    // A line marked "T" prints the word for a gift instead of the KEB010 number. Its quantity and
    // amount still print, and the quantity still counts in the totals.
    if (TextIs(FColumns.KEB013, u"T"))
        lblKEB010->SetCaption(u"贈品"_s);
    else
        SetNumberCaption(lblKEB010, 2, Number(FColumns.KEB010));
    SetNumberCaption(lblKEB011, SameCurrency() ? 4 : 3, Number(FColumns.KEB011));
    FDocQty += quantity;
    // With returns in the list, the number carries a prefix for sale or return. This overrides the
    // blank set above, so it prints on every line.
    if (FWithReturns)
        lblKEA001->SetCaption((TextIs(FColumns.SOURCE, u"33") ? u"銷 "_s : u"退 "_s) + docNo);
}

void Tfmtkqdrp11::grFooterIn2BeforePrint(TQRCustomBand *, bool &PrintBand)
{
    // Suppressing the band does not skip the rest of the method: the totals of the later footers
    // are added up below.
    PrintBand = FPrintDocTotals;
    // When KEA021 is "0" the tax and total labels are switched off, and the band and its line
    // close up. The tax value is still read and still counts in the sums.
    const bool taxed = !TextIs(FColumns.KEA021, u"0");
    for (TQRLabel *label : {lblKEA024C, lblKEA024, lblKEA025, lblKEA025C, lblKEA030, lblKEA030C})
        label->SetEnabled(taxed);
    grFooterIn2->SetHeight(taxed ? 75 : 30);
    QRShape14->SetTop(taxed ? 73 : 27);
    const bool same = SameCurrency();
    // Header amounts are repeated on every line of the query result. Taking them here, once per
    // document group, keeps a document of five lines from counting five times.
    double amount = Number(FColumns.KEA023);
    double tax = Number(FColumns.KEA024);
    if (!FSplitDocuments.isEmpty()) {
        const auto split = FSplitDocuments.constFind(Text(FColumns.KEA001));
        if (split != FSplitDocuments.cend()) {
            const QString store = Text(FColumns.KEB006);
            // For an amount of 1000 and a tax of 50, with lines of 300 in warehouse A and 700 in
            // B, A prints 300 and 15 and B prints 700 and 35. Each share is rounded to the
            // decimals of the kind it prints with.
            amount = kqdrp11r::StoreShare(*split, store, amount, Decimals(same ? 4 : 3));
            tax = kqdrp11r::StoreShare(*split, store, tax, Decimals(same ? 5 : 7));
        }
    }
    SetNumberCaption(lblKEA023, same ? 4 : 3, amount);
    SetNumberCaption(lblKEA024, same ? 5 : 7, tax);
    SetNumberCaption(lblKEA025, same ? 4 : 3, amount + tax);
    lblKEA030->SetCaption(Text(FColumns.KEA030));
    SetNumberCaption(lblKEB007A, 1, FDocQty);
    // Each level gets its own copy of the document's figures, so no footer depends on another one
    // having printed. FDocQty is cleared last, after its final use, for the next document.
    FDayQty += FDocQty;
    FDayAmt += amount + tax;
    FStoreQty += FDocQty;
    FStoreAmt += amount + tax;
    FAllQty += FDocQty;
    FAllAmt += amount + tax;
    FDocQty = 0;
}

void Tfmtkqdrp11::grFooterInBeforePrint(TQRCustomBand *, bool &PrintBand)
{
    PrintBand = FPrintDayTotals;
    // This line stands in for the one in the document footer and is switched off when those
    // footers print.
    QRShape15->SetEnabled(!FPrintDocTotals);
    SetNumberCaption(lblSumKEA025, 3, FDayAmt);
    SetNumberCaption(lblSumKEB007, 1, FDayQty);
    // The day starts again from zero after each footer. When grouping by warehouse the same date
    // under another warehouse is a new group, so its sum covers that warehouse only.
    FDayAmt = 0;
    FDayQty = 0;
}

void Tfmtkqdrp11::grFooterOutBeforePrint(TQRCustomBand *, bool &)
{
    SetNumberCaption(lblTotKEA025, 3, FStoreAmt);
    SetNumberCaption(lblTotKEB007, 1, FStoreQty);
    // Cleared after printing, so the next warehouse does not carry this one's sum.
    FStoreAmt = 0;
    FStoreQty = 0;
}

void Tfmtkqdrp11::bndSummaryBeforePrint(TQRCustomBand *, bool &)
{
    // These sums were fed by the document footers, so they cover every document whether or not the
    // smaller totals were printed.
    SetNumberCaption(lblAllKeb007, 1, FAllQty);
    SetNumberCaption(lblAllKeb025, 3, FAllAmt);
    FAllQty = 0;
    FAllAmt = 0;
}

namespace kqdrp11r {

// Registers the inherited classes first, then this layout and its band handlers under the names by
// which they can be found as text. A handler renamed in code needs the same change here.
// QuickRep1BeforePrint and bndPageHeaderBeforePrint extend inherited handlers and have no entry of
// their own.
void RegisterClasses()
{
    RPDetailFmtF::RegisterClasses();
    RPBaseFmtF::RegisterLayoutClass<Tfmtkqdrp11>();
    RegisterMethod<Tfmtkqdrp11>(u"grHeaderOutBeforePrint", &Tfmtkqdrp11::grHeaderOutBeforePrint);
    RegisterMethod<Tfmtkqdrp11>(u"bndDetailBeforePrint", &Tfmtkqdrp11::bndDetailBeforePrint);
    RegisterMethod<Tfmtkqdrp11>(u"grFooterIn2BeforePrint", &Tfmtkqdrp11::grFooterIn2BeforePrint);
    RegisterMethod<Tfmtkqdrp11>(u"grFooterInBeforePrint", &Tfmtkqdrp11::grFooterInBeforePrint);
    RegisterMethod<Tfmtkqdrp11>(u"grFooterOutBeforePrint", &Tfmtkqdrp11::grFooterOutBeforePrint);
    RegisterMethod<Tfmtkqdrp11>(u"bndSummaryBeforePrint", &Tfmtkqdrp11::bndSummaryBeforePrint);
}

} // namespace kqdrp11r
