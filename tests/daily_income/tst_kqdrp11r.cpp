// Tfmtkqdrp11 on the demo companies: every printed line and total against a
// computation of its own over the same tables, for both product types, both
// total options and date and warehouse ranges; the statement the layout
// sends; page numbers, notices, new pages per warehouse; bad input.

#include "LayoutHost.h"

#include "daily_income/kqdrp11r.h"
#include "report/RPBatchRun.h"

#include "base/urADODataSet.h"
#include "base/urCommon.h"
#include "demo/DemoInstallation.h"
#include "host/urDecoder.h"
#include "outside/host_app/HostDatabase.h"
#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "outside/host_app/Installation.h"
#include "outside/host_app/MainForm.h"
#include "outside/host_app/ProgramRunner.h"
#include "platform/core/Application.h"
#include "platform/core/Colors.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QRUnits.h"
#include "platform/reports/QuickRep.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// Label positions are pixels counted from the margin, while printed items are measured in points
// from the paper's edge, so this offset (5 mm is about 14.17 points) is added to each converted
// pixel position before the two are compared.
constexpr double MarginPt = 5 * 72 / 25.4; // the layout's 5 mm margins

// One thing the report prints: a warehouse heading, a line, or a total.
struct TEvent
{
    // Ties the two sides together: ExpectedEvents and TPageReader must spell the kinds alike,
    // namely "store", "line", "doc", "day", "storeTotal" and "grand". The reader alone also makes
    // "unknown", for a row it cannot place, so such a row can never match.
    QString Kind;
    QStringList Texts;
    QList<double> Numbers;
    // Runs parallel to Numbers: whoever appends a number appends its decimals at once, because
    // SameEvent compares the lengths of Numbers alone and then indexes both lists.
    QList<int> Decimals;

    QString ToString() const
    {
        QStringList numbers;
        for (qsizetype i = 0; i < Numbers.size(); ++i)
            numbers.append(QString::number(Numbers[i], 'f', Decimals.value(i)));
        return Kind + u" [" + Texts.join(u'|') + u"] (" + numbers.join(u' ') + u')';
    }
};

// Texts must be identical, numbers may differ by rounding. The expected side holds unrounded
// values together with the decimals they should be printed with; the printed side holds what the
// page shows. On a mismatch both events are written to why, which must not be null.
bool SameEvent(const TEvent &printed, const TEvent &expected, QString *why)
{
    if (printed.Kind != expected.Kind || printed.Texts != expected.Texts
        || printed.Numbers.size() != expected.Numbers.size()) {
        *why = u"printed %1, expected %2"_s.arg(printed.ToString(), expected.ToString());
        return false;
    }
    for (qsizetype i = 0; i < expected.Numbers.size(); ++i) {
        const int decimals = expected.Decimals[i];
        // Half a unit of the last printed decimal, plus a little for binary fractions. With two
        // decimals the limit is 0.005: a printed 33.33 passes for an expected 33.3333 (0.0033
        // off), while 33.34 fails (0.0067 off).
        const double tolerance = 0.5 * std::pow(10.0, -decimals) + 1e-7;
        // The decimals are compared on their own, so a printed "100" does not pass for an expected
        // 100 with two decimals although the values are equal.
        if (printed.Decimals[i] != decimals || std::abs(printed.Numbers[i] - expected.Numbers[i]) > tolerance) {
            *why = u"printed %1, expected %2"_s.arg(printed.ToString(), expected.ToString());
            return false;
        }
    }
    return true;
}

// A printed number: its value and the decimals it shows.
bool ParseNumber(const QString &text, double &value, int &decimals)
{
    QString plain = text;
    plain.remove(u',');
    bool ok = false;
    value = plain.toDouble(&ok);
    const qsizetype dot = plain.indexOf(u'.');
    decimals = dot < 0 ? 0 : int(plain.size() - dot - 1);
    return ok;
}

// The rows of the demo tables the report reads, joined as the report joins them.
struct TSourceRow
{
    QString Source, Doc, Date, Customer, Salesperson, Currency, TaxType, Invoice;
    QString Goods, GoodsName, Unit, Store, StoreName, Gift;
    int LineNo = 0;
    // For returned goods these are stored negated, except Price, which keeps its sign just as the
    // report's statement leaves KFB010 unsigned.
    double Amount = 0, Tax = 0, Qty = 0, Price = 0, LineAmount = 0;
};

// Works on plain text order, which suits dates written as yyyymmdd and warehouse codes. The bounds
// are trimmed, the value is not; an empty bound leaves that side open.
bool InRange(const QString &value, const QString &fromValue, const QString &toValue)
{
    const QString from = fromValue.trimmed();
    const QString to = toValue.trimmed();
    // Has to come before the equality test: two empty bounds are equal too, and would then let
    // through nothing but an empty value.
    if (from.isEmpty() && to.isEmpty())
        return true;
    if (from == to)
        return value == from;
    if (to.isEmpty())
        return value >= from;
    if (from.isEmpty())
        return value <= to;
    // Reversed bounds are put in order first, so 20240112 to 20240103 accepts 20240105 just as
    // 20240103 to 20240112 does.
    return value >= std::min(from, to) && value <= std::max(from, to);
}

// A document's line amounts by warehouse.
using TStoreAmounts = QMap<QString, double>;

// A header amount shared out over the document's warehouses in proportion to
// their line amounts, each share rounded; the highest code takes what is
// left, the lowest takes all when the lines add up to zero.
QMap<QString, double> Shares(const TStoreAmounts &lines, double amount, int decimals)
{
    // The map is sorted by warehouse code, which is what makes "lowest" and "highest" simply the
    // first and the last entry. This is the test's own version of the rule that
    // kqdrp11r::StoreShare is checked for in storeShare().
    QMap<QString, double> shares;
    const double sum = std::accumulate(lines.cbegin(), lines.cend(), 0.0);
    // Guards the division below. A document without lines also ends here with an empty result, so
    // the loop over all but the last entry is not reached with an empty map, where std::next would
    // step past the end.
    if (std::abs(sum) < 0.00001) {
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            shares.insert(it.key(), it == lines.cbegin() ? amount : 0.0);
        return shares;
    }
    double given = 0;
    for (auto it = lines.cbegin(); std::next(it) != lines.cend(); ++it) {
        // For 301 over W01 = 100 and W02 = 200 without decimals, W01 gets 301 * 100 / 300 =
        // 100.33, rounded to 100, and W02 gets 301 - 100 = 201.
        shares.insert(it.key(), urCommon::RoundTo(amount * it.value() / sum, decimals));
        // The rounded share is summed, not the exact one, so that the remainder given to the last
        // warehouse brings the total back to the header amount.
        given += shares.value(it.key());
    }
    shares.insert(lines.lastKey(), amount - given);
    return shares;
}

// What a test run asks for.
struct TRun
{
    QString Company;
    bool DocTotals = true;
    bool DayTotals = true;
    // An empty string leaves that end of the range open, both in InRange and in the parameters
    // handed to the layout. Dates are yyyymmdd.
    QString DateFrom, DateTo, StoreFrom, StoreTo;
    // Goes to the layout through the batch settings and to TPageReader, which then expects page
    // numbers such as "2/7" instead of "2". PrintBlack travels the same two ways and switches off
    // the coloured numbers.
    bool TotalCount = false;
    bool PrintBlack = false;
};

} // namespace

// These types are carried as test data columns and therefore need to be known to Qt's meta type
// system. The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TRun)
Q_DECLARE_METATYPE(TStoreAmounts)

class tst_kqdrp11r : public QObject
{
    Q_OBJECT

private:
    // Holds the demo installation on disc and the PDFs the tests write. It is declared first so
    // that it is destroyed last, after the sessions and the installation that were opened on its
    // path.
    QTemporaryDir m_dir;
    std::unique_ptr<TInstallation> m_installation;
    // One started session per demo company, keyed by company code and filled in initTestCase. A
    // std::map is used because the values can be moved but not copied; at() throws for a company
    // that was not started.
    std::map<QString, std::unique_ptr<THostSession>> m_sessions;

    // ---- running the layout on a demo company

    std::unique_ptr<TRPBatchOwner> DemoOwner(const QString &company)
    {
        return OwnerOf(*m_sessions.at(company), *m_installation, company);
    }

    // Builds the owner a layout needs in batch: a runner for the given company and the
    // installation's default user produces the context text for KQDRP11, and the owner loads it.
    // The session must outlive the owner's use, since its main form is made the application's.
    static std::unique_ptr<TRPBatchOwner> OwnerOf(THostSession &session, TInstallation &installation,
                                                  const QString &company)
    {
        // The main form is one setting for the whole application while several sessions exist at
        // the same time, so it is set again for every owner. Without this a test for DEMO1 could
        // run against the form left by DEMO2.
        Application()->SetMainForm(session.MainForm());
        TProgramRunner runner(session.Database(), installation, session.Log());
        runner.SetSession({company, installation.DefaultUser()});
        const QString context = runner.ContextFor(u"KQDRP11"_s);
        // The QtTest checks leave the current function with a plain return, which does not fit one
        // that returns an owner, so a missing context ends the program here.
        if (context.isEmpty())
            qFatal("no context for KQDRP11");
        auto owner = std::make_unique<TRPBatchOwner>();
        owner->LoadContext(context);
        return owner;
    }

    // The order is fixed by the layout: date range, warehouse range, document totals, day totals.
    // The hand-written parameter lists in the tests below keep the same order.
    static QVariant Params(const TRun &run)
    {
        return QVariantList{QVariantList{run.DateFrom, run.DateTo}, QVariantList{run.StoreFrom, run.StoreTo},
                            run.DocTotals, run.DayTotals};
    }

    // ---- the computation of our own

    QList<TSourceRow> SourceRows(const QString &company, const QString &productType, const TRun &run)
    {
        // Reads whole tables and joins, filters and sorts them in C++, so that the expected rows
        // do not depend on the SQL the layout builds. Sales come from KEA/KEB, returns from
        // KFA/KFB.
        THostDatabase &db = m_sessions.at(company)->Database();
        // Turns a two-column query into a look-up table. A code missing from it later gives an
        // empty name, which is what the report's left joins print for it.
        auto map = [&db](const QString &sql) {
            QHash<QString, QString> names;
            const TQueryAnswer answer = db.Query(sql);
            for (const QVariantList &row : answer.Rows)
                names.insert(row[0].toString(), row[1].toString());
            return names;
        };
        const QHash<QString, QString> customers = map(u"select DFA001, DFA002 from MOXDFA"_s);
        const QHash<QString, QString> staff = map(u"select DBA001, DBA002 from MOXDBA"_s);
        const QHash<QString, QString> stores = map(u"select DDA001, DDA003 from MOXDDA"_s);
        QList<TSourceRow> rows;
        auto read = [&](const QString &source, const QString &h, const QString &l, double sign) {
            // The dollar sign stands for the table's letters: with h = "KEA" this reads "select
            // KEA001, KEA003, ... from WVTKEA". The positions of the columns are what the d[...]
            // and r[...] indices below rely on, so columns must not be reordered.
            const QString header = u"select $001, $003, $004, $006, $008, $021, $023, $024, $030 from WVT$"_s;
            const QString lines = u"select $001, $002, $003, $004, $005, $006, $007, $010, $011, $013 from WVT$"_s;
            QHash<QString, QVariantList> docs;
            for (const QVariantList &r : db.Query(QString(header).replace(u'$', h)).Rows)
                docs.insert(r[0].toString(), r);
            for (const QVariantList &r : db.Query(QString(lines).replace(u'$', l)).Rows) {
                // A line whose document has no header is skipped, because the report's statement
                // starts from the header table and would not return it either.
                const QVariantList d = docs.value(r[0].toString());
                if (d.isEmpty())
                    continue;
                TSourceRow row;
                row.Source = source;
                row.Doc = d[0].toString();
                row.Date = d[1].toString();
                row.Customer = customers.value(d[2].toString());
                row.Salesperson = staff.value(d[3].toString());
                row.Currency = d[4].toString();
                row.TaxType = d[5].toString();
                // Returns are read with sign -1, so header amount, tax, quantity and line amount
                // lower the totals.
                row.Amount = sign * d[6].toDouble();
                row.Tax = sign * d[7].toDouble();
                row.Invoice = d[8].toString();
                row.LineNo = r[1].toInt();
                row.Goods = r[2].toString();
                row.GoodsName = r[3].toString();
                row.Unit = r[4].toString();
                row.Store = r[5].toString();
                row.StoreName = stores.value(row.Store);
                row.Qty = sign * r[6].toDouble();
                row.Price = r[7].toDouble();
                row.LineAmount = sign * r[8].toDouble();
                row.Gift = r[9].toString();
                if (!InRange(row.Date, run.DateFrom, run.DateTo))
                    continue;
                // The warehouse range counts for product type DA2 alone; for the others the
                // expected rows ignore it even when the run names one, as the statements in
                // statement_data() do.
                if (productType == u"DA2" && !InRange(row.Store, run.StoreFrom, run.StoreTo))
                    continue;
                rows.append(row);
            }
        };
        read(u"33"_s, u"KEA"_s, u"KEB"_s, 1);
        // Returned goods appear for product type DA1 alone. The source codes "33" and "34" also
        // serve as a sort key, placing a day's sales before its returns.
        if (productType == u"DA1")
            read(u"34"_s, u"KFA"_s, u"KFB"_s, -1);
        // Has to follow the "order by" of the layout's statement for each product type, since
        // ExpectedEvents forms its groups from neighbouring rows. For DA2 the warehouse comes
        // first, which can separate the lines of one document.
        std::sort(rows.begin(), rows.end(), [&productType](const TSourceRow &a, const TSourceRow &b) {
            if (productType == u"DA2")
                return std::tie(a.Store, a.Date, a.Doc, a.LineNo) < std::tie(b.Store, b.Date, b.Doc, b.LineNo);
            if (productType == u"DA1")
                return std::tie(a.Date, a.Source, a.Doc, a.LineNo) < std::tie(b.Date, b.Source, b.Doc, b.LineNo);
            return std::tie(a.Date, a.Doc, a.LineNo) < std::tie(b.Date, b.Doc, b.LineNo);
        });
        return rows;
    }

    // Every document's line amounts by warehouse, whatever the ranges.
    static QHash<QString, TStoreAmounts> DocumentStores(THostDatabase &db)
    {
        QHash<QString, TStoreAmounts> documents;
        // Two lines of one document in the same warehouse are added up; both subscripts create a
        // missing entry, starting at zero. Warehouses outside the printed range must be kept as
        // well, because they take their part of the header amount even when they are not printed.
        for (const QVariantList &r : db.Query(u"select KEB001, KEB006, KEB011 from WVTKEB"_s).Rows)
            documents[r[0].toString()][r[1].toString()] += r[2].toDouble();
        return documents;
    }

    struct TCompany
    {
        QString ProductType;
        QString Currency;
        bool IsROC = false;
        QString Separator;
        // As the expected events use them: 1 for quantities, 2 for prices, 4 and 5 for amounts and
        // tax in the company's own currency, 3 and 7 for amounts and tax in another one. Totals
        // over several documents use 3.
        QList<int> Decimals; // kinds 1..7 at 0..6
    };

    static TCompany CompanyOf(TRPBatchOwner &owner)
    {
        TCompany c;
        TurDecoder *d = owner.Connector();
        c.ProductType = d->GetValue(TurDecoder::CompanyInfo, u"ProductType"_s);
        c.Currency = d->GetValue(TurDecoder::CommonInfo, u"CAA004"_s);
        c.IsROC = d->GetValue(TurDecoder::CommonInfo, u"CAA002"_s) == u"T";
        c.Separator = d->GetValue(TurDecoder::CommonInfo, u"CAA003"_s);
        // Reads CAA010 to CAA016 in turn. A value that is missing or not a number counts as zero
        // decimals.
        for (int i = 0; i < 7; ++i)
            c.Decimals.append(d->GetValue(TurDecoder::CommonInfo, u"CAA01%1"_s.arg(i)).toInt());
        return c;
    }

    static QString DateText(const TCompany &c, const QString &date)
    {
        const int year = date.left(4).toInt();
        // With the IsROC setting the year is counted from 1911 and padded to three digits:
        // 20240105 becomes "113/01/05" with the separator "/", and a year such as 2010 would give
        // "099". Otherwise the four digits are kept.
        const QString y = c.IsROC ? u"%1"_s.arg(year - 1911, 3, 10, QChar(u'0')) : date.left(4);
        return y + c.Separator + date.mid(4, 2) + c.Separator + date.mid(6, 2);
    }

    // Walks the sorted rows once and emits what the report should print, in print order. A group
    // is closed by looking ahead at the next row, so one row can end a document, a day and a
    // warehouse together, in that order. Quantities and amounts are gathered whether or not the
    // matching footer is switched on.
    static QList<TEvent> ExpectedEvents(const TCompany &c, const QList<TSourceRow> &rows, const TRun &run,
                                        const QHash<QString, TStoreAmounts> &documentStores)
    {
        const bool da1 = c.ProductType == u"DA1";
        const bool da2 = c.ProductType == u"DA2";
        // Takes the kind counted from 1 and appends value and decimals together, which keeps the
        // two lists of the event in step.
        auto number = [&c](TEvent &e, double value, int kind) {
            e.Numbers.append(value);
            e.Decimals.append(c.Decimals[kind - 1]);
        };
        QList<TEvent> events;
        QString lastDoc;
        double docQty = 0, dayQty = 0, dayAmt = 0, storeQty = 0, storeAmt = 0, allQty = 0, allAmt = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const TSourceRow &r = rows[i];
            // Whether the document is in the company's own currency; this chooses among the
            // decimals for amounts and tax below.
            const bool same = r.Currency == c.Currency;
            // For DA2 the warehouse is part of the key: the same date in W01 and W02 makes two
            // days with two footers, and a document lying in both makes two groups.
            const QString dayKey = (da2 ? r.Store : QString()) + r.Date;
            const QString docKey = dayKey + r.Doc;
            if (da2 && (i == 0 || rows[i - 1].Store != r.Store))
                events.append({u"store"_s, {r.StoreName + u'(' + r.Store + u')'}, {}, {}});
            // Date, number, customer and salesperson are printed on the first line of a group
            // only. The warehouse test is needed when a document ends W01 and also opens W02: its
            // number has not changed, yet the new group has to name it again.
            const bool first = r.Doc != lastDoc || (da2 && i > 0 && rows[i - 1].Store != r.Store);
            lastDoc = r.Doc;
            TEvent line{u"line"_s, {}, {}, {}};
            // For DA1 the number is printed on every line, with a prefix telling sales from
            // returns; for the other product types it appears on the group's first line alone.
            const QString doc = da1 ? (r.Source == u"33" ? u"銷 "_s : u"退 "_s) + r.Doc : (first ? r.Doc : QString());
            line.Texts = {first ? DateText(c, r.Date) : QString(),
                          doc,
                          first ? r.Customer : QString(),
                          r.Goods,
                          r.GoodsName,
                          r.Unit,
                          first ? r.Salesperson : QString(),
                          r.Gift == u"T" ? u"贈品"_s : QString()};
            number(line, r.Qty, 1);
            // On a gift line the word for gift stands in the price column, so the line carries two
            // numbers instead of three. TPageReader leaves the price out under the same condition.
            if (r.Gift != u"T")
                number(line, r.Price, 2);
            number(line, r.LineAmount, same ? 4 : 3);
            events.append(line);
            docQty += r.Qty;

            const TSourceRow *next = i + 1 < rows.size() ? &rows[i + 1] : nullptr;
            const QString nextDay = next ? (da2 ? next->Store : QString()) + next->Date : QString();
            const QString nextDoc = next ? nextDay + next->Doc : QString();
            // The last row has no successor and closes all open groups.
            if (!next || nextDoc != docKey) {
                const bool taxed = r.TaxType != u"0";
                double amount = r.Amount;
                double tax = r.Tax;
                const TStoreAmounts stores = documentStores.value(r.Doc);
                // The header amount belongs to the whole document. When its lines lie in several
                // warehouses, each group gets its share; otherwise the full amount would be
                // counted once per warehouse. Whether it is split depends on all its warehouses,
                // not on those inside the range.
                if (da2 && stores.size() > 1) {
                    // The indices are the kinds less one: 3 and 2 for the amount, 4 and 6 for the
                    // tax. They must name the same decimals as the number() calls of the footer,
                    // since shares are rounded before they are printed.
                    amount = Shares(stores, r.Amount, c.Decimals[same ? 3 : 2]).value(r.Store);
                    tax = Shares(stores, r.Tax, c.Decimals[same ? 4 : 6]).value(r.Store);
                }
                if (run.DocTotals) {
                    TEvent e{u"doc"_s, {taxed ? u"發票號碼："_s : QString(), taxed ? r.Invoice : QString()}, {}, {}};
                    number(e, docQty, 1);
                    number(e, amount, same ? 4 : 3);
                    // A document with tax prints four numbers (quantity, amount, tax, sum), one
                    // without prints two. The reader tells the two apart by this count.
                    if (taxed) {
                        number(e, tax, same ? 5 : 7);
                        number(e, amount + tax, same ? 4 : 3);
                    }
                    events.append(e);
                }
                // Stands outside the test for DocTotals: the higher totals must come out the same
                // when the document footers are switched off.
                dayQty += docQty;
                storeQty += docQty;
                allQty += docQty;
                dayAmt += amount + tax;
                storeAmt += amount + tax;
                allAmt += amount + tax;
                docQty = 0;
            }
            if (!next || nextDay != dayKey) {
                if (run.DayTotals) {
                    TEvent e{u"day"_s, {}, {}, {}};
                    number(e, dayQty, 1);
                    number(e, dayAmt, 3);
                    events.append(e);
                }
                // Cleared even when no day footer is printed, so that the sums do not run on into
                // the next day.
                dayQty = dayAmt = 0;
            }
            // Warehouse totals have no option of their own, and the same goes for the grand total
            // below, which is expected exactly once at the very end.
            if (da2 && (!next || next->Store != r.Store)) {
                TEvent e{u"storeTotal"_s, {}, {}, {}};
                number(e, storeQty, 1);
                number(e, storeAmt, 3);
                events.append(e);
                storeQty = storeAmt = 0;
            }
        }
        TEvent grand{u"grand"_s, {da2 ? u"倉庫彙總數量："_s : u"彙總數量："_s}, {}, {}};
        number(grand, allQty, 1);
        number(grand, allAmt, 3);
        events.append(grand);
        return events;
    }

    // ---- reading the pages

    struct TColumn
    {
        // Both edges are in points from the paper's left edge, the same measure as the items on a
        // page.
        double Left = 0;
        double Right = 0;
        bool RightAligned = false;
    };

    // Reads the finished pages back into events that can be compared with ExpectedEvents. Items on
    // a page carry no label names, so a text is assigned to a column by its horizontal position
    // and to a kind of row by the captions beside it. Things that are not events, such as colours,
    // page numbers and ruled lines, are checked on the way and reported in Faults.
    class TPageReader
    {
    public:
        TPageReader(const Tfmtkqdrp11 &layout, const TCompany &company, const TRun &run, const QString &continued)
            : m_company(company), m_run(run), m_continued(continued)
        {
            // Each name must exist in the layout and be a label. Positions are taken from the
            // layout itself, so moving a column there needs no change here; a column read below
            // but missing from this list would be looked for at position zero.
            for (const char16_t *name :
                 {u"lblKEA003",    u"lblKEA001",    u"lblDFA002",    u"lblKEB003",    u"lblDEA002",    u"lblKEB007",
                  u"lblKEB005",    u"lblKEB010",    u"lblKEB011",    u"lblDBA002",    u"lblKEB006C",   u"lblKEB007A",
                  u"lblKEA030C",   u"lblKEA030",    u"lblKEA023",    u"lblKEA024",    u"lblKEA025",    u"lblSumKEB007",
                  u"lblSumKEA025", u"lblTotKEB007", u"lblTotKEA025", u"lblAllKeb007", u"lblAllKeb025", u"QRLabel17",
                  u"lblPageNo",    u"lblPageState", u"QRLabel1"}) {
                const auto *label = qobject_cast<TQRCustomLabel *>(layout.FindComponent(name)->Self());
                TColumn column;
                column.Left = MarginPt + QRUnits::PixelsToPoints(label->Left());
                column.Right = MarginPt + QRUnits::PixelsToPoints(label->Left() + label->Width());
                column.RightAligned = label->Alignment() == TQRCustomLabel::taRightJustify;
                m_columns.insert(QString::fromUtf16(name), column);
            }
        }

        // Filled page after page in print order; no event is made for a page break, so the list
        // can be compared with one computed without pages.
        QList<TEvent> Events;
        // Collected instead of failing at once, as the QtTest checks would merely leave the
        // helper; the calling test verifies that the list is empty.
        QStringList Faults;

        void Read(const TQRDocument &doc)
        {
            const int pages = doc.PageCount();
            for (int p = 0; p < pages; ++p)
                ReadPage(doc, p, pages);
        }

    private:
        using TRow = QList<const TQRPageItem *>;

        // Finds the item of a column in a row, or null when the column is blank there. The result
        // points into the document, which must stay alive meanwhile.
        const TQRPageItem *At(const TRow &row, const QString &column) const
        {
            const TColumn c = m_columns.value(column);
            for (const TQRPageItem *item : row) {
                // The edge the text is aligned to is the one that stays put: the left edge of a
                // right-aligned number moves with its length. A deviation below 0.75 points is
                // accepted.
                const double edge = c.RightAligned ? item->Left + item->Width : item->Left;
                if (std::abs(edge - (c.RightAligned ? c.Right : c.Left)) < 0.75)
                    return item;
            }
            return nullptr;
        }
        QString Text(const TRow &row, const QString &column) const
        {
            const TQRPageItem *item = At(row, column);
            return item ? item->Text() : QString();
        }
        static bool Has(const TRow &row, const QString &text)
        {
            return std::any_of(row.begin(), row.end(), [&text](const TQRPageItem *i) { return i->Text() == text; });
        }
        // A number of a registered label, with its colour checked.
        void Number(TEvent &e, const TRow &row, const QString &column, bool registered = true)
        {
            const TQRPageItem *item = At(row, column);
            double value = 0;
            int decimals = 0;
            // The event stays one number short in this case, so it would also fail the comparison
            // by count; the fault recorded here says which column was empty or unreadable.
            if (!item || !ParseNumber(item->Text(), value, decimals)) {
                Faults.append(u"%1: no number in %2"_s.arg(e.Kind, column));
                return;
            }
            e.Numbers.append(value);
            e.Decimals.append(decimals);
            TColor colour = clBlack;
            // Expected colours follow the printed text: blue for zero, red for a leading minus,
            // black otherwise. With PrintBlack, or for a label passed as not registered, black is
            // expected whatever the value.
            if (registered && !m_run.PrintBlack) {
                // Builds zero as it would be printed, "0" without decimals or "0.00" with two, so
                // that the test looks at the shown value and not at the unrounded one.
                QString zero = u"0"_s;
                if (decimals > 0)
                    zero += u'.' + QString(decimals, u'0');
                if (item->Text() == zero)
                    colour = clBlue;
                else if (item->Text().startsWith(u'-'))
                    colour = clRed;
            }
            if (item->Color != Colors::ToQColor(colour).rgba())
                Faults.append(u"%1: %2 printed in the wrong colour"_s.arg(column, item->Text()));
        }

        // Groups the page's texts into rows, skips the page header and footer after checking them,
        // and turns the body rows into events. The tests for the captions go from footers to
        // detail lines, so a row is taken as a line only when no footer caption fits.
        void ReadPage(const TQRDocument &doc, int page, int pages)
        {
            const QList<TQRPageItem> &items = doc.Page(page).Items;
            // The ordered map yields the rows from top to bottom. Rounding the position to a whole
            // key brings together items whose tops differ by nothing but floating point noise.
            std::map<int, TRow> rows; // by top in hundredths of a point
            QList<const TQRPageItem *> lines;
            for (const TQRPageItem &item : items) {
                if (item.Kind == TQRItemKind::Text)
                    rows[int(std::lround(item.Top * 100))].append(&item);
                else if (item.Kind == TQRItemKind::Line)
                    lines.append(&item);
            }
            // The page header takes 98 pixels below the top margin and the page footer 24 above
            // the bottom one. Rows between these two limits are the report's body.
            const double bodyTop = MarginPt + QRUnits::PixelsToPoints(98);
            const double footerTop = doc.PageSize().height() - MarginPt - QRUnits::PixelsToPoints(24);
            const QString pageNo = m_run.TotalCount ? u"%1/%2"_s.arg(page + 1).arg(pages) : QString::number(page + 1);
            bool seenPageNo = false;
            bool seenContinued = false;
            bool firstBody = true;
            for (auto it = rows.begin(); it != rows.end(); ++it) {
                const TRow &row = it->second;
                const double top = row.first()->Top;
                if (top < bodyTop) {
                    seenPageNo = seenPageNo || Text(row, u"lblPageNo"_s) == pageNo;
                    // The caption row is known by its place, 72 pixels below the margin, and is
                    // checked on the first page only.
                    if (page == 0 && std::abs(top - MarginPt - QRUnits::PixelsToPoints(72)) < 0.5)
                        CheckCaption(Text(row, u"QRLabel1"_s));
                    continue;
                }
                if (top > footerTop) {
                    seenContinued = seenContinued || Text(row, u"lblPageState"_s) == m_continued;
                    continue;
                }
                // Remembered before the flag is cleared, because the warehouse branch has to know
                // whether it is looking at the page's first body row.
                const bool isFirstBody = firstBody;
                firstBody = false;
                if (Has(row, u"倉庫："_s)) {
                    // A new warehouse begins a new page, so its heading must be the first body row
                    // and stand 5 pixels below the page header.
                    if (!isFirstBody || std::abs(top - bodyTop - QRUnits::PixelsToPoints(5)) > 0.5)
                        Faults.append(u"page %1: a warehouse does not start the page"_s.arg(page + 1));
                    Events.append({u"store"_s, {Text(row, u"lblKEB006C"_s)}, {}, {}});
                } else if (Has(row, u"合計金額："_s)) {
                    // A footer without the invoice caption gives empty texts, which is how
                    // ExpectedEvents describes a document without tax.
                    TEvent e{u"doc"_s,
                             {Has(row, u"發票號碼："_s) ? u"發票號碼："_s : QString(), Text(row, u"lblKEA030"_s)},
                             {},
                             {}};
                    Number(e, row, u"lblKEB007A"_s);
                    Number(e, row, u"lblKEA023"_s);
                    // With tax the footer fills three rows. The two further ones are looked at in
                    // advance and, when they belong to it, consumed by moving the iterator;
                    // otherwise the loop would meet them again and report them as unknown.
                    auto next = std::next(it);
                    if (next != rows.end() && Has(next->second, u"稅    額："_s)) {
                        Number(e, next->second, u"lblKEA024"_s);
                        ++it;
                        next = std::next(it);
                        if (next != rows.end() && Has(next->second, u"金額總計："_s)) {
                            Number(e, next->second, u"lblKEA025"_s);
                            ++it;
                        }
                    }
                    // More than two numbers means that the tax rows were there. The position
                    // passed is that of the footer's first row, although the iterator may have
                    // moved on.
                    CheckClosingLine(lines, top, e.Numbers.size() > 2, page);
                    Events.append(e);
                } else if (Has(row, u"當日累計數量："_s)) {
                    TEvent e{u"day"_s, {}, {}, {}};
                    Number(e, row, u"lblSumKEB007"_s);
                    Number(e, row, u"lblSumKEA025"_s);
                    CheckShortLine(lines, top, page);
                    Events.append(e);
                } else if (Has(row, u"總數量："_s)) {
                    TEvent e{u"storeTotal"_s, {}, {}, {}};
                    Number(e, row, u"lblTotKEB007"_s);
                    Number(e, row, u"lblTotKEA025"_s);
                    Events.append(e);
                } else if (At(row, u"QRLabel17"_s) && Text(row, u"QRLabel17"_s).endsWith(u"彙總數量："_s)) {
                    TEvent e{u"grand"_s, {Text(row, u"QRLabel17"_s)}, {}, {}};
                    Number(e, row, u"lblAllKeb007"_s);
                    // The final amount is expected in black even when it is zero or negative,
                    // unlike the other totals.
                    Number(e, row, u"lblAllKeb025"_s, false);
                    Events.append(e);
                } else if (At(row, u"lblKEB003"_s)) {
                    TEvent e{u"line"_s, {}, {}, {}};
                    // The column shows either a price or the word for gift. The word goes into the
                    // texts and the number is then left out, as in ExpectedEvents.
                    const QString price = Text(row, u"lblKEB010"_s);
                    // The order must be the one used for a line in ExpectedEvents, because the
                    // lists are compared position by position.
                    e.Texts = {Text(row, u"lblKEA003"_s), Text(row, u"lblKEA001"_s),
                               Text(row, u"lblDFA002"_s), Text(row, u"lblKEB003"_s),
                               Text(row, u"lblDEA002"_s), Text(row, u"lblKEB005"_s),
                               Text(row, u"lblDBA002"_s), price == u"贈品" ? price : QString()};
                    Number(e, row, u"lblKEB007"_s);
                    if (price != u"贈品")
                        Number(e, row, u"lblKEB010"_s);
                    Number(e, row, u"lblKEB011"_s);
                    Events.append(e);
                } else if (!Has(row, m_endNotice) && !row.isEmpty()) {
                    QStringList texts;
                    for (const TQRPageItem *item : row)
                        texts.append(item->Text());
                    // The summary's note and end notice stand below the grand totals.
                    if (Events.isEmpty() || Events.last().Kind != u"grand")
                        Events.append({u"unknown"_s, texts, {}, {}});
                }
            }
            if (!seenPageNo)
                Faults.append(u"page %1 does not read %2"_s.arg(page + 1).arg(pageNo));
            // The notice that the report goes on must stand on every page but the last, and must
            // be absent there.
            if (seenContinued != (page < pages - 1))
                Faults.append(u"page %1: the continued notice is %2"_s.arg(page + 1).arg(seenContinued ? u"printed"_s
                                                                                                       : u"missing"_s));
        }

        void CheckCaption(const QString &caption)
        {
            const QString expected = m_company.ProductType == u"DA1" ? u"銷/退貨日期"_s : u"銷貨日期"_s;
            if (caption != expected)
                Faults.append(u"the first caption reads %1"_s.arg(caption));
        }

        // The document footer is 75 pixels high, or 30 without tax: its
        // closing line stands 69 or 23 pixels below its first row.
        void CheckClosingLine(const QList<const TQRPageItem *> &lines, double rowTop, bool taxed, int page)
        {
            // The terms give 70 pixels with tax and 24 without, measured from the top of the
            // footer's first row. A line counts when it starts at the left margin and lies less
            // than half a point from that height.
            const double expected = rowTop + QRUnits::PixelsToPoints(taxed ? 73 - 4 + 1 : 27 - 4 + 1);
            const bool found = std::any_of(lines.begin(), lines.end(), [&](const TQRPageItem *l) {
                return std::abs(l->Top - expected) < 0.5 && std::abs(l->Left - MarginPt) < 0.5;
            });
            if (!found)
                Faults.append(
                    u"page %1: no closing line %2 pt below a document footer"_s.arg(page + 1).arg(expected - rowTop));
        }

        // The day footer's short line shows exactly when documents have no footers.
        void CheckShortLine(const QList<const TQRPageItem *> &lines, double rowTop, int page)
        {
            // Looked for 5 pixels above the day footer's row and 600 pixels to the right of the
            // margin, which tells it from the lines that begin at the margin.
            const double expected = rowTop - QRUnits::PixelsToPoints(6 - 1);
            const bool found = std::any_of(lines.begin(), lines.end(), [&](const TQRPageItem *l) {
                return std::abs(l->Top - expected) < 0.5
                       && std::abs(l->Left - MarginPt - QRUnits::PixelsToPoints(600)) < 0.5;
            });
            // Equal values are the fault here: the line is there although document footers are
            // printed, or it is missing although they are not.
            if (found == m_run.DocTotals)
                Faults.append(u"page %1: the day footer's short line is %2"_s.arg(page + 1).arg(found ? u"printed"_s
                                                                                                      : u"missing"_s));
        }

        TCompany m_company;
        TRun m_run;
        QString m_continued;
        QString m_endNotice = u"<<結束>>"_s;
        QHash<QString, TColumn> m_columns;
    };

    // The cast gives a borrowed pointer that is valid as long as the unique_ptr holds the layout,
    // and null if the layout is of another class.
    static Tfmtkqdrp11 *Layout(const std::unique_ptr<TRPBaseFmt> &layout)
    {
        return qobject_cast<Tfmtkqdrp11 *>(layout.get());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TDemoOptions options;
        options.Out = m_dir.path();
        options.Lines = 450;
        options.Days = 16;
        // A fixed seed together with fixed numbers of lines and days, so the ranges in
        // report_data() are meant to meet the same kind of data in each run.
        options.Seed = 11;
        QString error;
        QVERIFY2(DemoInstallation::Create(options, &error), qPrintable(error));
        m_installation = std::make_unique<TInstallation>(m_dir.path());
        QVERIFY(m_installation->Load(&error));
        // Both companies share one installation but get a session each, which stays open for all
        // tests of the class.
        for (const QString &company : {u"DEMO1"_s, u"DEMO2"_s}) {
            THostOptions host;
            host.Install = m_dir.path();
            host.Company = company;
            host.Batch = true;
            auto session = std::make_unique<THostSession>(host);
            QVERIFY2(session->Start(&error), qPrintable(error));
            m_sessions[company] = std::move(session);
        }
        // Done once before the tests, which ask for the layout by its class name and do not
        // construct it themselves.
        kqdrp11r::RegisterClasses();
    }

    void cleanupTestCase()
    {
        // The application still refers to the main form of the session used last. It is released
        // before the sessions it came from are destroyed.
        Application()->SetMainForm(nullptr);
        m_sessions.clear();
    }

    void report_data()
    {
        QTest::addColumn<TRun>("run");
        struct TRange
        {
            const char *Name;
            QString DateFrom, DateTo, StoreFrom, StoreTo;
        };
        // Each range covers one way InRange can go: no bounds, equal bounds, bounds in reverse
        // order and a lower bound alone.
        const QList<TRange> ranges = {
            {"open", {}, {}, {}, {}},
            {"equal", u"20240105"_s, u"20240105"_s, u"W02"_s, u"W02"_s},
            {"reversed", u"20240112"_s, u"20240103"_s, u"W04"_s, u"W02"_s},
            {"lower bound", u"20240110"_s, {}, u"W03"_s, {}},
        };
        int n = 0;
        for (const QString &company : {u"DEMO1"_s, u"DEMO2"_s}) {
            for (const TRange &range : ranges) {
                // The two bits of the counter are the two options: 0 has both totals on, 1
                // document totals off, 2 day totals off, 3 both off.
                for (int totals = 0; totals < 4; ++totals) {
                    TRun run;
                    run.Company = company;
                    run.DocTotals = (totals & 1) == 0;
                    run.DayTotals = (totals & 2) == 0;
                    run.DateFrom = range.DateFrom;
                    run.DateTo = range.DateTo;
                    run.StoreFrom = range.StoreFrom;
                    run.StoreTo = range.StoreTo;
                    // Page totals and black printing are spread over the rows instead of
                    // multiplying them: 2 companies, 4 ranges and 4 total options make 32 rows. As
                    // four rows are added per range, n % 2 runs with the document totals bit, and
                    // n % 5 picks rows 4, 9, 14, 19, 24 and 29.
                    run.TotalCount = n % 2 == 0;
                    run.PrintBlack = n % 5 == 4;
                    ++n;
                    QTest::addRow("%s %s doc %s day %s%s%s", qPrintable(company), range.Name,
                                  run.DocTotals ? "on" : "off", run.DayTotals ? "on" : "off",
                                  run.TotalCount ? " n/N" : "", run.PrintBlack ? " black" : "")
                        << run;
                }
            }
        }
    }

    void report()
    {
        // Compares the printed pages with the test's own computation. The checks go from coarse to
        // fine: record count, page format, faults met while reading, then event by event, so that
        // the first message points at the origin of a difference.
        QFETCH(TRun, run);
        const std::unique_ptr<TRPBatchOwner> owner = DemoOwner(run.Company);
        const TCompany company = CompanyOf(*owner);
        TRPBatchSettings settings;
        settings.PrintTotalCount = run.TotalCount;
        settings.PrintBlack = run.PrintBlack;
        QString error;
        const std::unique_ptr<TRPBaseFmt> layout =
            RPBatchRun::BuildLayout(*owner, u"Tfmtkqdrp11"_s, Params(run), settings, &error);
        const QList<TSourceRow> rows = SourceRows(run.Company, company.ProductType, run);
        // Without rows the comparison would prove very little, so a range that hits no demo data
        // is treated as a failure of the test itself.
        QVERIFY2(!rows.isEmpty(), "the demo has rows in every tested range");
        QVERIFY2(layout, qPrintable(error));
        QCOMPARE(layout->urADODataSet1()->RecordCount(), int(rows.size()));
        QVERIFY(RPBatchRun::PreparePages(*layout));
        const TQRDocument &doc = layout->QuickRep1()->QRPrinter()->Document();
        QVERIFY(doc.Landscape());
        QVERIFY(doc.PageSize().width() > doc.PageSize().height());

        QString continued;
        // The text of the notice is asked of the host under its message number, so the reader
        // compares with whatever wording the host supplies.
        owner->Connector()->RequestMessage(u"120001004"_s, continued);
        QVERIFY(!continued.isEmpty());
        TPageReader reader(*Layout(layout), company, run, continued);
        reader.Read(doc);
        QVERIFY2(reader.Faults.isEmpty(), qPrintable(reader.Faults.mid(0, 5).join(u"\n"_s)));
        const QList<TEvent> expected =
            ExpectedEvents(company, rows, run, DocumentStores(m_sessions.at(run.Company)->Database()));
        // The common part is compared before the lengths: the first event that differs is then
        // shown in words, where a bare difference in counts would say little.
        for (qsizetype i = 0; i < std::min(expected.size(), reader.Events.size()); ++i) {
            QString why;
            QVERIFY2(SameEvent(reader.Events[i], expected[i], &why), qPrintable(u"event %1: %2"_s.arg(i).arg(why)));
        }
        QCOMPARE(reader.Events.size(), expected.size());
        // Makes sure that returned goods really take part for DA1. Rows with a start date are
        // exempt, since a short period need not contain a return.
        if (company.ProductType == u"DA1")
            QVERIFY(std::any_of(rows.begin(), rows.end(), [](const TSourceRow &r) { return r.Source == u"34"; })
                    || !run.DateFrom.isEmpty());
    }

    void statement_data()
    {
        QTest::addColumn<QString>("productType");
        QTest::addColumn<QString>("expected");
        const QString select =
            u" select  '33' as SOURCE,KEA001,KEA003,KEA004,KEA021,KEA023,KEA024,KEA025,KEA030,KEB002,KEB003,KEB004,"
            "KEB005,KEB006,KEB007,KEB010,KEB011,KEB013,DFA002,DEA002,DBA002,KEA008 "_s;
        const QString from =
            u" from  WVTKEA  left join  WVTKEB  on  KEA001=KEB001  left join  MOXDFA  on  "
            "DFA001=KEA004  left join  MOXDBA  on  DBA001=KEA006  left join  MOXDEA  on  DEA001=KEB003 "_s;
        // The range conditions are urCommon's (tested there).
        const QString dates =
            urCommon::AddRangeCondition(u" where (1=1) "_s, u"KEA003"_s, u"20240101"_s, u"20240131"_s);
        const QString returns =
            u" select  '34' as SOURCE ,KFA001,KFA003,KFA004,KFA021,KFA023*(-1),KFA024*(-1),KFA025*(-1),KFA030,KFB002,"
            "KFB003,KFB004,KFB005,KFB006,KFB007*(-1) as KFB007 ,KFB010,KFB011*(-1) as  KFB011 ,KFB013,DFA002,DEA002,"
            "DBA002,KFA008  from  WVTKFA   left join  WVTKFB  on  KFA001=KFB001   left join  MOXDFA  on  DFA001=KFA004 "
            "  left join  MOXDEA  on  DEA001=KFB003   left join  MOXDBA  on  DBA001=KFA006 "_s
            + urCommon::AddRangeCondition(u" where (1=1) "_s, u"KFA003"_s, u"20240101"_s, u"20240131"_s);
        QTest::newRow("DA1: sales and returns")
            << u"DA1"_s
            << u" select  *   from ("_s + select + from + dates + u" union  "_s + returns
                   + u") as TempTable  order by KEA003,SOURCE,KEA001,KEB002 "_s;
        // Here the statement has a joined warehouse name column and the warehouse condition in
        // addition. The code W'1 appears with its quote doubled, as SQL requires inside a literal.
        QTest::newRow("DA2: warehouses")
            << u"DA2"_s
            << u" select  *   from ("_s + select + u" ,DDA003 +'('+KEB006+')'  as  KEB006C "_s + from
                   + u" left join  MOXDDA  on  DDA001=KEB006 "_s + dates
                   + u" and  ( KEB006  = 'W''1' )) as TempTable  order by KEB006,KEA003,KEA001,KEB002 "_s;
        QTest::newRow("other product type: sales only")
            << u"DA3"_s
            << u" select  *   from ("_s + select + from + dates + u") as TempTable  order by KEA003,KEA001,KEB002 "_s;
    }

    void statement()
    {
        QFETCH(QString, productType);
        QFETCH(QString, expected);
        TLayoutHost host;
        // Answers the look-up of warehouse names and nothing else. The report's own statement gets
        // an empty answer, so building the layout must fail, but by then the statement has been
        // sent and can be read from the host's record.
        host.SetSqlAnswer([](const QString &sql, int) {
            return sql.contains(u"MOXDDA  where"_s) ? LayoutHost::RecordSet({u"DDA003"_s}, {{u"台北總倉"_s}})
                                                    : QString();
        });
        TLayoutContext context;
        context.ProductType = productType;
        TRPBatchOwner owner;
        owner.LoadContext(LayoutHost::Context(context));
        // The upper bound has blanks around the same code: trimmed, the two bounds are equal,
        // which is why the expected text for DA2 has a single "=" condition and no range.
        const QVariant params =
            QVariantList{QVariantList{u"20240101"_s, u"20240131"_s}, QVariantList{u"W'1"_s, u" W'1 "_s}, true, false};
        QString error;
        QVERIFY(!RPBatchRun::BuildLayout(owner, u"Tfmtkqdrp11"_s, params, {}, &error));
        QVERIFY(!host.Statements().isEmpty());
        // The report's statement is the last one sent, because nothing can follow once it has
        // failed.
        QCOMPARE(host.Statements().last(), expected);
        if (productType == u"DA2") {
            // The warehouse names of the header, looked up with the code in quotes.
            QCOMPARE(host.Statements().first(), u" select DDA003  from  MOXDDA  where  DDA001='W''1'"_s);
            QCOMPARE(host.Statements().size(), 3);
        }
    }

    void storeNames()
    {
        TLayoutHost host;
        // Three outcomes of a look-up: a name for W01, a valid but empty record set for W09, and a
        // refusal for everything else.
        host.SetSqlAnswer([](const QString &sql, int) {
            return sql.endsWith(u"'W01'"_s)   ? LayoutHost::RecordSet({u"DDA003"_s}, {{u"台北總倉"_s}})
                   : sql.endsWith(u"'W09'"_s) ? LayoutHost::RecordSet({u"DDA003"_s}, {})
                                              : u"FALSE"_s;
        });
        TRPBatchOwner owner;
        owner.LoadContext(LayoutHost::Context());
        const std::unique_ptr<TRPBaseFmt> base = RPBaseFmtF::CreateLayout(u"Tfmtkqdrp11", &owner);
        Tfmtkqdrp11 *layout = Layout(base);
        QVERIFY(layout);
        QCOMPARE(layout->Name(), u"fmtkqdrp11"_s);
        QCOMPARE(layout->LookupStoreName(u"W01"_s), u"台北總倉(W01)"_s);
        // Without a name the bare code is returned, whether the warehouse is unknown or the query
        // was refused.
        QCOMPARE(layout->LookupStoreName(u"W09"_s), u"W09"_s);
        QCOMPARE(layout->LookupStoreName(u"X"_s), u"X"_s);
        QCOMPARE(layout->LookupStoreName(QString()), QString());
        QCOMPARE(layout->ComponentCount(), base->ComponentCount()); // the look-up data sets are gone
    }

    // One document printed with page totals: the counting pass and the real
    // pass each start with no document, so the first line carries its date
    // and number in the output.
    void secondPassStartsAfresh()
    {
        TLayoutHost host;
        host.SetMessage(u"120001004"_s, u"<<接下頁...>>"_s);
        // The order of the names is the order of the values in the rows below. Names with a
        // trailing # are the ones whose values are given as numbers.
        const QStringList columns = {u"SOURCE"_s,  u"KEA001"_s,  u"KEA003"_s,  u"KEA008"_s,  u"KEA021"_s,  u"KEA023#"_s,
                                     u"KEA024#"_s, u"KEA030"_s,  u"KEB002#"_s, u"KEB003"_s,  u"KEB004"_s,  u"KEB005"_s,
                                     u"KEB006"_s,  u"KEB006C"_s, u"KEB007#"_s, u"KEB010#"_s, u"KEB011#"_s, u"KEB013"_s,
                                     u"DFA002"_s,  u"DBA002"_s,  u"KEA025#"_s};
        host.SetSqlAnswer([&columns](const QString &sql, int) {
            // The statement that adds up line amounts per warehouse needs an answer of its own;
            // without it the layout does not open, as splitDocumentFallbacks() shows.
            if (sql.contains(u"sum(KEB011)"_s))
                return LayoutHost::RecordSet({u"KEB001"_s, u"KEB006"_s, u"KEB011#"_s}, {{u"SA001"_s, u"W01"_s, 100.0}});
            if (!sql.contains(u"TempTable"_s))
                return QString();
            // Two lines of document SA001: an ordinary one with quantity 2 and a gift with
            // quantity 1. The header values are repeated on both, as a join delivers them.
            return LayoutHost::RecordSet(
                columns, {{u"33"_s,  u"SA001"_s, u"20240105"_s, u"NTD"_s, u"1"_s,    100.0,    5.0,
                           u"AB1"_s, 1.0,        u"G1"_s,       u"筆"_s,  u"支"_s,   u"W01"_s, u"總倉(W01)"_s,
                           2.0,      50.0,       100.0,         u"F"_s,   u"客戶"_s, u"王"_s,  105.0},
                          {u"33"_s,  u"SA001"_s, u"20240105"_s, u"NTD"_s, u"1"_s,    100.0,    5.0,
                           u"AB1"_s, 2.0,        u"G2"_s,       u"紙"_s,  u"包"_s,   u"W01"_s, u"總倉(W01)"_s,
                           1.0,      0.0,        0.0,           u"T"_s,   u"客戶"_s, u"王"_s,  105.0}});
        });
        TRPBatchOwner owner;
        owner.LoadContext(LayoutHost::Context());
        TRPBatchSettings settings;
        // Printing "1/1" requires the number of pages in advance, which is what makes the report
        // run twice.
        settings.PrintTotalCount = true;
        const QVariant params = QVariantList{QVariantList{u"20240105"_s, u"20240105"_s}, QVariantList{}, true, true};
        const std::unique_ptr<TRPBaseFmt> layout = RPBatchRun::BuildLayout(owner, u"Tfmtkqdrp11"_s, params, settings);
        QVERIFY(layout);
        QVERIFY(RPBatchRun::PreparePages(*layout));
        const TQRDocument &doc = layout->QuickRep1()->QRPrinter()->Document();
        QCOMPARE(doc.PageCount(), 1);
        QStringList texts;
        for (const TQRPageItem &item : doc.Page(0).Items) {
            if (item.Kind == TQRItemKind::Text)
                texts.append(item.Text());
        }
        // If the second pass still remembered the document of the first, its first line would be
        // taken for a continuation and number and date would be left out, giving a count of 0.
        QCOMPARE(texts.count(u"SA001"_s), 1);
        QCOMPARE(texts.count(u"2024/01/05"_s), 1);
        QVERIFY(texts.contains(u"1/1"_s));
        QVERIFY(texts.contains(u"贈品"_s));
        QVERIFY(texts.contains(u"總倉(W01)"_s));
        QVERIFY(!texts.contains(u"<<接下頁...>>"_s));
        // The gift's quantity counts: 2 + 1 in the document, the day and the warehouse.
        QCOMPARE(texts.count(u"3"_s), 4);
    }

    // DEMO2 over the whole warehouse range: a document whose lines lie in
    // several warehouses counts once, its shares add up to its header amounts,
    // so the grand total is what the documents of the dates add up to.
    void splitDocuments_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<QString>("dateFrom");
        QTest::addColumn<QString>("dateTo");
        QTest::addColumn<bool>("storeBounds");
        QTest::newRow("seed 1, all dates, open warehouses") << quint64(1) << QString() << QString() << false;
        QTest::newRow("seed 2, a month, first to last warehouse")
            << quint64(2) << u"20240115"_s << u"20240214"_s << true;
        QTest::newRow("seed 5, from a date, open warehouses") << quint64(5) << u"20240301"_s << QString() << false;
    }

    void splitDocuments()
    {
        QFETCH(quint64, seed);
        QFETCH(QString, dateFrom);
        QFETCH(QString, dateTo);
        QFETCH(bool, storeBounds);
        // Each seed gets an installation and a session of its own. They are declared in order of
        // dependence, so the session ends before the folder is removed.
        QTemporaryDir dir;
        TDemoOptions options;
        options.Out = dir.path();
        options.Seed = seed;
        options.Companies = {u"DEMO2"_s};
        QString error;
        QVERIFY2(DemoInstallation::Create(options, &error), qPrintable(error));
        TInstallation installation(dir.path());
        QVERIFY(installation.Load(&error));
        THostOptions host;
        host.Install = dir.path();
        host.Company = u"DEMO2"_s;
        host.Batch = true;
        THostSession session(host);
        QVERIFY2(session.Start(&error), qPrintable(error));
        THostDatabase &db = session.Database();

        // Document totals must be on, since the checks below read the document footers; day totals
        // are not needed and are off.
        TRun run{u"DEMO2"_s, true, false, dateFrom, dateTo, {}, {}, false, false};
        if (storeBounds) {
            // Naming the lowest and the highest code selects every warehouse, so this row must add
            // up just like an open range.
            const QVariantList bounds = db.Query(u"select min(DDA001), max(DDA001) from MOXDDA"_s).Rows.value(0);
            run.StoreFrom = bounds.value(0).toString();
            run.StoreTo = bounds.value(1).toString();
        }
        const std::unique_ptr<TRPBatchOwner> owner = OwnerOf(session, installation, u"DEMO2"_s);
        const TCompany company = CompanyOf(*owner);
        const std::unique_ptr<TRPBaseFmt> layout =
            RPBatchRun::BuildLayout(*owner, u"Tfmtkqdrp11"_s, Params(run), {}, &error);
        QVERIFY2(layout, qPrintable(error));
        QVERIFY(RPBatchRun::PreparePages(*layout));
        QString continued;
        owner->Connector()->RequestMessage(u"120001004"_s, continued);
        TPageReader reader(*Layout(layout), company, run, continued);
        reader.Read(layout->QuickRep1()->QRPrinter()->Document());
        // OwnerOf made the main form of this local session the application's. The session ends
        // with the function, also when one of the next checks fails, so the reference is dropped
        // first.
        Application()->SetMainForm(nullptr);
        QVERIFY2(reader.Faults.isEmpty(), qPrintable(reader.Faults.mid(0, 5).join(u"\n"_s)));
        QVERIFY(!reader.Events.isEmpty() && reader.Events.last().Kind == u"grand");

        const QString dates = urCommon::AddRangeCondition(u" where (1=1) "_s, u"KEA003"_s, dateFrom, dateTo);
        // Summed from the headers alone, without looking at lines or warehouses: a document
        // counted twice or a share lost in rounding would show as a difference.
        const double documents =
            db.Query(u"select sum(KEA023+KEA024) from WVTKEA"_s + dates).Rows.value(0).value(0).toDouble();
        QVERIFY(documents > 0);
        // The second number of the grand total is its amount. Both sides are compared as text with
        // two decimals, because the sums are built in different orders and may differ in the last
        // binary digits.
        QCOMPARE(QString::number(reader.Events.last().Numbers.value(1), 'f', 2), QString::number(documents, 'f', 2));

        // Each footer belongs to the document named on the group's first line.
        QHash<QString, std::pair<double, double>> printed;
        QHash<QString, int> footers;
        // A footer does not name its document, so the number last seen on a line is carried along.
        // Lines with an empty number belong to the same document.
        QString document;
        for (const TEvent &e : std::as_const(reader.Events)) {
            if (e.Kind == u"line" && !e.Texts.value(1).isEmpty())
                document = e.Texts.value(1);
            if (e.Kind != u"doc")
                continue;
            printed[document].first += e.Numbers.value(1);
            // A footer without tax has no third number; value() then gives 0, which leaves the sum
            // unchanged.
            printed[document].second += e.Numbers.value(2);
            ++footers[document];
        }
        const QHash<QString, TStoreAmounts> stores = DocumentStores(db);
        int split = 0;
        for (const QVariantList &r : db.Query(u"select KEA001, KEA023, KEA024, KEA021 from WVTKEA"_s + dates).Rows) {
            const QString doc = r[0].toString();
            QVERIFY2(printed.contains(doc), qPrintable(doc));
            // One footer is expected for every warehouse in which the document has lines, which is
            // one for an undivided document.
            QCOMPARE(footers.value(doc), int(stores.value(doc).size()));
            if (stores.value(doc).size() < 2)
                continue;
            ++split;
            QCOMPARE(QString::number(printed.value(doc).first, 'f', 2), QString::number(r[1].toDouble(), 'f', 2));
            // Tax type "0" prints no tax, so there is nothing to compare with the header's tax in
            // that case.
            if (r[3].toString() != u"0")
                QCOMPARE(QString::number(printed.value(doc).second, 'f', 2), QString::number(r[2].toDouble(), 'f', 2));
        }
        // Keeps the test from passing without having met its subject, should the demo data hold
        // few divided documents.
        QVERIFY2(split > 10, "the demo has documents in several warehouses");
    }

    void storeShare_data()
    {
        QTest::addColumn<TStoreAmounts>("lines");
        QTest::addColumn<QString>("store");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("share");
        const TStoreAmounts oneTwo{{u"W01"_s, 100}, {u"W02"_s, 200}};
        const TStoreAmounts halves{{u"W01"_s, 1}, {u"W02"_s, 1}};
        const TStoreAmounts thirds{{u"W01"_s, 1}, {u"W02"_s, 1}, {u"W03"_s, 1}};
        const TStoreAmounts zero{{u"W01"_s, 0}, {u"W02"_s, 0}};
        // The lines cancel out to a sum of zero, which must be treated like lines that are zero,
        // or the share would be divided by zero.
        const TStoreAmounts cancelling{{u"W01"_s, 50}, {u"W02"_s, -50}};
        QTest::newRow("one warehouse") << TStoreAmounts{{u"W01"_s, 70}} << u"W01"_s << 301.0 << 0 << 301.0;
        QTest::newRow("by line amounts") << oneTwo << u"W01"_s << 301.0 << 0 << 100.0;
        QTest::newRow("highest code takes the rest") << oneTwo << u"W02"_s << 301.0 << 0 << 201.0;
        // 5 * 1 / 2 = 2.5 is rounded to 3, and the next row leaves 5 - 3 = 2 for W02. The negative
        // case goes from -2.5 to -3, so returns mirror sales.
        QTest::newRow("half away from zero") << halves << u"W01"_s << 5.0 << 0 << 3.0;
        QTest::newRow("rest after a half") << halves << u"W02"_s << 5.0 << 0 << 2.0;
        QTest::newRow("negative half") << halves << u"W01"_s << -5.0 << 0 << -3.0;
        QTest::newRow("thirds, two decimals") << thirds << u"W02"_s << 100.0 << 2 << 33.33;
        // W01 and W02 get 33.33 each, and W03 takes 100 - 66.66 = 33.34.
        QTest::newRow("thirds, the rest") << thirds << u"W03"_s << 100.0 << 2 << 33.34;
        QTest::newRow("zero lines: lowest takes all") << zero << u"W01"_s << 40.0 << 0 << 40.0;
        QTest::newRow("zero lines: the others nothing") << zero << u"W02"_s << 40.0 << 0 << 0.0;
        QTest::newRow("lines cancelling out") << cancelling << u"W01"_s << 40.0 << 0 << 40.0;
        // A warehouse in which the document has no line gets the whole amount, not zero.
        QTest::newRow("warehouse not of the document") << oneTwo << u"W09"_s << 301.0 << 0 << 301.0;
        // 3e300 * 100 / 300 = 1e300 does not fit a 64-bit integer, so the rounding must not go
        // through one.
        QTest::newRow("beyond 64 bits") << oneTwo << u"W01"_s << 3e300 << 2 << 1e300;
    }

    void storeShare()
    {
        QFETCH(TStoreAmounts, lines);
        QFETCH(QString, store);
        QFETCH(double, amount);
        QFETCH(int, decimals);
        QFETCH(double, share);
        // QCOMPARE allows doubles a tiny relative difference, which a remainder such as 100 -
        // 66.66 needs.
        QCOMPARE(kqdrp11r::StoreShare(lines, store, amount, decimals), share);
    }

    // One document in W01, W02 and W03, printed for W01 to W02: the shares
    // of W01 and W02 (W03 outside the range takes the rest); with a format's
    // own statement, or when the line amounts cannot be had, no shares.
    void splitDocumentFallbacks_data()
    {
        QTest::addColumn<bool>("ownStatement");
        QTest::addColumn<QString>("storeAnswer");
        QTest::addColumn<QStringList>("footers");
        const QString stores = LayoutHost::RecordSet(
            {u"KEB001"_s, u"KEB006"_s, u"KEB011#"_s},
            {{u"SA001"_s, u"W01"_s, 120.0}, {u"SA001"_s, u"W02"_s, 360.0}, {u"SA001"_s, u"W03"_s, 120.0}});
        // The line amounts are 120, 360 and 120, together 600. Of the header's 500 and 25, W01
        // gets a fifth (100 + 5 = 105) and W02 three fifths (300 + 15 = 315). The grand total is
        // 420, and the remaining 105 belongs to W03, which is not printed.
        QTest::newRow("shares") << false << stores
                                << QStringList{u"100"_s, u"5"_s, u"105"_s, u"300"_s, u"15"_s, u"315"_s, u"420.00"_s};
        // Without shares both groups print the full 500 + 25 = 525, and the grand total counts the
        // document twice: 1,050.
        QTest::newRow("own statement") << true << stores << QStringList{u"500"_s, u"25"_s,  u"525"_s,     u"500"_s,
                                                                        u"25"_s,  u"525"_s, u"1,050.00"_s};
        // The empty list stands for a report that must not open at all.
        QTest::newRow("line amounts refused") << false << u"FALSE"_s << QStringList();
    }

    void splitDocumentFallbacks()
    {
        QFETCH(bool, ownStatement);
        QFETCH(QString, storeAnswer);
        QFETCH(QStringList, footers);
        TLayoutHost host;
        const QStringList columns = {u"SOURCE"_s,  u"KEA001"_s,  u"KEA003"_s,  u"KEA008"_s,  u"KEA021"_s,
                                     u"KEA023#"_s, u"KEA024#"_s, u"KEA030"_s,  u"KEB003"_s,  u"KEB004"_s,
                                     u"KEB005"_s,  u"KEB006"_s,  u"KEB006C"_s, u"KEB007#"_s, u"KEB010#"_s,
                                     u"KEB011#"_s, u"KEB013"_s,  u"DFA002"_s,  u"DBA002"_s};
        // The two rows differ in warehouse and line amount; the header amounts 500 and 25 are
        // repeated on both, as a join gives them.
        auto row = [](const QString &store, double amount) {
            return QVariantList{u"33"_s,  u"SA001"_s, u"20240105"_s, u"NTD"_s,  u"1"_s, 500.0, 25.0,
                                u"AB1"_s, u"G1"_s,    u"筆"_s,       u"支"_s,   store,  store, 1.0,
                                amount,   amount,     u"F"_s,        u"客戶"_s, u"王"_s};
        };
        host.SetSqlAnswer([&](const QString &sql, int) {
            // Tested first so that the request for line amounts gets the answer under test,
            // whatever else its text contains.
            if (sql.contains(u"sum(KEB011)"_s))
                return storeAnswer;
            if (sql.contains(u"TempTable"_s) || sql.contains(u"OwnTable"_s))
                return LayoutHost::RecordSet(columns, {row(u"W01"_s, 120), row(u"W02"_s, 360)});
            return QString();
        });
        TRPBatchOwner owner;
        owner.LoadContext(LayoutHost::Context());
        // Put together step by step and not through BuildLayout, so that the format's own
        // statement can be set before the settings are loaded and the query is run.
        const std::unique_ptr<TRPBaseFmt> layout = RPBaseFmtF::CreateLayout(u"Tfmtkqdrp11", &owner);
        QVERIFY(layout);
        if (ownStatement)
            layout->SetAddedSQL(u" select * from OwnTable order by KEB006 "_s);
        layout->LoadSettings();
        QVariant params = QVariantList{QVariantList{}, QVariantList{u"W01"_s, u"W02"_s}, true, false};
        const bool opened = layout->RunQuery(params);
        QCOMPARE(opened, !footers.isEmpty());
        // The line amounts are asked for unless the format brings its own statement. This holds
        // for the refused case too, where the question was sent and the answer turned down.
        QCOMPARE(std::any_of(host.Statements().begin(), host.Statements().end(),
                             [](const QString &sql) { return sql.contains(u"sum(KEB011)"_s); }),
                 !ownStatement);
        if (!opened)
            return;
        QVERIFY(RPBatchRun::PreparePages(*layout));
        QStringList texts;
        const TQRDocument &doc = layout->QuickRep1()->QRPrinter()->Document();
        for (int p = 0; p < doc.PageCount(); ++p) {
            for (const TQRPageItem &item : doc.Page(p).Items) {
                if (item.Kind == TQRItemKind::Text)
                    texts.append(item.Text());
            }
        }
        // Each warehouse group names the document on its first line.
        QCOMPARE(texts.count(u"SA001"_s), 2);
        // Each search starts at the previous match, so the values must be found in printing order.
        // The match itself is searched again, hence the expected lists should hold no two equal
        // neighbours.
        qsizetype from = 0;
        for (const QString &footer : std::as_const(footers)) {
            from = texts.indexOf(footer, from);
            QVERIFY2(from >= 0, qPrintable(footer + u" in "_s + texts.join(u' ')));
        }
    }

    void badInput_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("host failure") << u"FALSE"_s;
        QTest::newRow("no answer") << QString();
        // The start of a valid record set cut off after 200 characters: it looks right at first
        // and must still be refused.
        QTest::newRow("truncated record set") << LayoutHost::RecordSet({u"KEA001"_s}, {{u"A"_s}}).left(200);
    }

    void badInput()
    {
        QFETCH(QString, answer);
        TLayoutHost host;
        // Every statement gets the same bad answer, so the run fails at whichever one comes first.
        host.SetSqlAnswer([answer](const QString &, int) { return answer; });
        TRPBatchOwner owner;
        owner.LoadContext(LayoutHost::Context());
        const QString pdf = m_dir.filePath(u"bad.pdf"_s);
        QString error;
        // A value no report can have: finding it unchanged shows that a failed run leaves the page
        // count alone.
        int pages = -1;
        QVERIFY(!RPBatchRun::RunToPdf(owner, u"Tfmtkqdrp11"_s, QVariantList{QVariantList{}, QVariantList{}, true, true},
                                      {}, pdf, &error, &pages));
        QVERIFY(!error.isEmpty());
        QCOMPARE(pages, -1);
        // A failed run must leave no file behind, not even an empty one. The rows share this file
        // name, so a leftover would also upset the rows after it.
        QVERIFY(!QFile::exists(pdf));
    }

    void noRows()
    {
        TLayoutHost host;
        host.SetMessage(u"120001001"_s, u"查無符合條件的資料！"_s);
        // A well-formed answer without rows, in contrast to badInput(): the query succeeds, and
        // the user gets the host's message that nothing was found, taken over word for word as the
        // error.
        host.SetSqlAnswer([](const QString &, int) { return LayoutHost::RecordSet({u"KEA001"_s}, {}); });
        TRPBatchOwner owner;
        owner.LoadContext(LayoutHost::Context());
        QString error;
        QVERIFY(!RPBatchRun::BuildLayout(owner, u"Tfmtkqdrp11"_s, QVariantList{}, {}, &error));
        QCOMPARE(error, u"查無符合條件的資料！"_s);
    }

    // The PDF of a demo company, and page 1 as a picture beside the test
    // executable, to look at.
    void pdfAndPicture()
    {
        const std::unique_ptr<TRPBatchOwner> owner = DemoOwner(u"DEMO2"_s);
        TRPBatchSettings settings;
        // Params() hands on the ranges and the two total options only, so page totals, signature
        // text and note have to be given in the settings; the flag in the run below is not read
        // here.
        settings.PrintTotalCount = true;
        settings.SigninText = u"總經理;;經理;;會計;;製表"_s;
        settings.NoteText = u"本報表僅供內部參考。\n金額以新台幣元計。"_s;
        const TRun run{u"DEMO2"_s, true, true, {}, u"20240106"_s, {}, {}, true, false};
        const QString pdf = m_dir.filePath(u"kqdrp11.pdf"_s);
        QString error;
        int pages = 0;
        QVERIFY2(RPBatchRun::RunToPdf(*owner, u"Tfmtkqdrp11"_s, Params(run), settings, pdf, &error, &pages),
                 qPrintable(error));
        // More than one page is needed for the pictures of the first and the last page to be
        // different ones.
        QVERIFY(pages > 1);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");

        // Built a second time because RunToPdf hands back just a file and a page count, while the
        // pictures need the prepared pages. The same settings must lead to the same number of
        // pages.
        const std::unique_ptr<TRPBaseFmt> layout =
            RPBatchRun::BuildLayout(*owner, u"Tfmtkqdrp11"_s, Params(run), settings, &error);
        QVERIFY(layout);
        QVERIFY(RPBatchRun::PreparePages(*layout));
        const TQRPrinter *printer = layout->QuickRep1()->QRPrinter();
        QCOMPARE(printer->PageCount(), pages);
        // Pages are counted from 1 here, unlike TQRDocument::Page, which starts at 0.
        for (int page : {1, pages}) {
            const QImage image = printer->PageImage(page, 110);
            QVERIFY(image.width() > image.height());
            // Saving does not create folders, so a "tests" folder must already exist below the
            // build directory or, when the variable is not set, below the temporary directory.
            const QString artefact = qEnvironmentVariable("MOX_BUILD_DIR", QDir::tempPath())
                                     + u"/tests/tst_kqdrp11r_page%1.png"_s.arg(page == 1 ? u"1"_s : u"last"_s);
            QVERIFY(image.save(artefact));
        }
    }
};

QTEST_MAIN(tst_kqdrp11r)
#include "tst_kqdrp11r.moc"
