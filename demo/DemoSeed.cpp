/*
 * Fills a company database with invented but repeatable data. CreateSchema replaces the tables,
 * and Fill then runs a TGenerator inside one transaction, so a failed insert leaves no partial
 * data. The generator writes settings and master tables first and remembers the codes of
 * warehouses, staff, customers and goods, from which the sales and returns are then drawn. The
 * draws come from a single seeded sequence, so adding, removing or reordering one changes the data
 * generated after it.
 */
#include "demo/DemoSeed.h"

#include "demo/DemoCaptions.h"
#include "demo/DemoMessages.h"
#include "demo/DemoSchema.h"
#include "outside/host_app/HostDatabase.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace DemoSeed {

namespace {

/// splitmix64: small, fast and the same on every platform.
class TDemoRandom
{
public:
    explicit TDemoRandom(quint64 seed) : m_state(seed) {}
    // The state only advances by a fixed odd step; the mixing works on a copy. The sums and
    // products are meant to wrap, which is well defined for unsigned numbers.
    quint64 Next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// An integer in [low, high].
    int Range(int low, int high) { return low + int(Next() % quint64(high - low + 1)); }
    // Takes one draw whatever the outcome. Chance(8) holds for the draws 1 to 8 out of 100.
    bool Chance(int percent) { return Range(1, 100) <= percent; }
    // The list must not be empty: Range(0, -1) would divide by zero. The result refers into the
    // list, so it is valid only as long as the list is neither changed nor destroyed.
    template <class List>
    const auto &Pick(const List &list)
    {
        return list[Range(0, int(list.size()) - 1)];
    }

private:
    quint64 m_state;
};

/// A prepared INSERT reused for every row of a table.
class TInserter
{
public:
    // Prepares one placeholder per column. A constructor cannot return a failure, so a statement
    // that cannot be prepared is remembered and makes each later Add return false with this error
    // text.
    TInserter(THostDatabase &database, const QString &table, const QStringList &columns)
        : m_query(database.Sql()), m_table(table)
    {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks.append(u"?"_s);
        m_prepared = m_query.prepare(
            u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, columns.join(u", "_s), marks.join(u", "_s)));
        if (!m_prepared)
            m_error = m_query.lastError().text();
    }
    // Binds by position, so the values must come in the order of the constructor's columns, one
    // for each. A failed row puts the table's name before the driver's message.
    bool Add(const QVariantList &values)
    {
        if (!m_prepared)
            return false;
        for (qsizetype i = 0; i < values.size(); ++i)
            m_query.bindValue(int(i), values[i]);
        if (!m_query.exec()) {
            m_error = u"%1: %2"_s.arg(m_table, m_query.lastError().text());
            return false;
        }
        return true;
    }
    QString Error() const { return m_error; }

private:
    QSqlQuery m_query;
    QString m_table;
    bool m_prepared = false;
    QString m_error;
};

// What the sales lines need of an article; the price is in NTD and is converted for documents in
// foreign currency.
struct TGoods
{
    QString Code, Name, Unit;
    double Price = 0;
};

// A customer's code with the salesperson assigned to it, who also signs most of the customer's
// documents in Sales.
struct TCustomer
{
    QString Code, Salesperson;
};

// The user named in the audit columns; it matches the ADMIN row that HostTables puts into MOXBAA.
const QString Creator = u"ADMIN"_s;

// std::round takes halves away from zero: with 0 decimals, 2.5 becomes 3 and -2.5 becomes -3.
double RoundTo(double value, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(value * f) / f;
}

// Writes one company's rows, step by step. It keeps references to the database and the company, so
// both must outlive it.
class TGenerator
{
public:
    TGenerator(THostDatabase &database, const TDemoCompany &company)
        : m_db(database), m_company(company), m_random(company.Seed)
    {}

    // The steps stop at the first failure, whose text is in m_error. Their order matters:
    // Customers picks from the staff codes, and Sales picks from the lists of warehouses, staff,
    // customers and goods, which must be filled by then.
    bool Run(QString &error)
    {
        const bool ok = HostTables() && Warehouses() && Staff() && Customers() && Goods() && Texts() && Sales();
        error = m_error;
        return ok;
    }

private:
    // Gives 14 digits, date and then time: 1 January 2024 with the default hour becomes
    // 20240101090000.
    QString Stamp(const QDate &date, int hour = 9) const
    {
        return date.toString(u"yyyyMMdd"_s) + u"%1"_s.arg(hour, 2, 10, QChar(u'0')) + u"0000"_s;
    }
    // Four values in the order of the columns that WithAudit appends; a row for such a table must
    // end with them.
    QVariantList Audit(const QDate &date) const { return {Creator, Stamp(date), Creator, Stamp(date)}; }
    // Reuses one prepared statement for the rows and stops at the first that fails. Rows already
    // added stay until Fill rolls the transaction back.
    bool Insert(const QString &table, const QStringList &columns, const QList<QVariantList> &rows)
    {
        TInserter insert(m_db, table, columns);
        for (const QVariantList &row : rows) {
            if (!insert.Add(row)) {
                m_error = insert.Error();
                return false;
            }
        }
        return true;
    }
    // For the code CAA this appends CAA901 to CAA904 after the table's own columns. The list is
    // taken by value, so the caller's stays as it was.
    static QStringList WithAudit(const QString &code, QStringList columns)
    {
        for (const char *n : {"901", "902", "903", "904"})
            columns.append(code + QLatin1StringView(n));
        return columns;
    }

    // Writes the fixed rows of the host's tables without drawing random numbers. Through ok, a
    // failed insert keeps the later ones from running, so m_error still names the first failure.
    bool HostTables()
    {
        // A company without a name gets a stand-by one, so the name column is filled either way.
        const QString name = m_company.Name.isEmpty() ? u"示範商業股份有限公司"_s : m_company.Name;
        const QDate d = m_company.From;
        bool ok =
            Insert(u"MOXCAA"_s,
                   WithAudit(u"CAA"_s, {u"CAA001"_s, u"CAA002"_s, u"CAA003"_s, u"CAA004"_s, u"CAA005"_s, u"CAA006"_s,
                                        u"CAA007"_s, u"CAA008"_s, u"CAA009"_s, u"CAA010"_s, u"CAA011"_s, u"CAA012"_s,
                                        u"CAA013"_s, u"CAA014"_s, u"CAA015"_s, u"CAA016"_s}),
                   {QVariantList{m_company.Id, m_company.RocCalendar ? u"T"_s : u"F"_s, u"/"_s, u"NTD"_s, name,
                                 m_company.ProductType, u"24536806"_s, u"台北市中山區南京東路二段100號8樓"_s,
                                 u"02-2581-6600"_s, 0, 2, 2, 0, 0, 4, 2}
                    + Audit(d)});
        ok = ok
             && Insert(
                 u"MOXBCA"_s,
                 {u"BCA001"_s, u"BCA002"_s, u"BCA003"_s, u"BCA004"_s, u"BCA005"_s, u"BCA006"_s, u"BCA027"_s,
                  u"BCA028"_s},
                 {{1, u"KQDRP11"_s, u"收入日報表"_s, u"kqdrp11.dll"_s, u"1101"_s, u"1.0.0"_s, u"KQD"_s, QString()},
                  {2, u"KQDSI01"_s, u"倉庫資料維護"_s, u"kqdsi01.dll"_s, u"1102"_s, u"1.0.0"_s, u"KQD"_s, QString()}});
        ok = ok
             && Insert(u"MOXBAA"_s, {u"BAA001"_s, u"BAA002"_s, u"BAA003"_s},
                       {{u"ADMIN"_s, u"系統管理員"_s, u"資訊部"_s},
                        {u"USER01"_s, u"陳業務"_s, u"業務部"_s},
                        {u"VIEWER"_s, u"林查詢"_s, u"會計部"_s}});
        // User and program codes repeat those of MOXBAA and MOXBCA above. VIEWER has no row for
        // KQDSI01, while the other two users have one for both programs.
        ok = ok
             && Insert(u"MOXBAB"_s, {u"BAB001"_s, u"BAB002"_s, u"BAB003"_s, u"BAB004"_s, u"BAB005"_s},
                       {{u"ADMIN"_s, u"KQDRP11"_s, u"TTTTTTTTTT"_s, u"T"_s, u"T"_s},
                        {u"USER01"_s, u"KQDRP11"_s, u"TTTTTTTTFT"_s, u"F"_s, u"T"_s},
                        {u"VIEWER"_s, u"KQDRP11"_s, u"TTTTTFTTFF"_s, u"F"_s, u"F"_s},
                        {u"ADMIN"_s, u"KQDSI01"_s, u"TTTTTTTTTT"_s, u"F"_s, u"T"_s},
                        {u"USER01"_s, u"KQDSI01"_s, u"TTTTTTTTFT"_s, u"F"_s, u"T"_s}});
        QList<QVariantList> messages;
        const QList<std::pair<QString, QString>> texts = DemoMessages::Messages();
        for (const auto &[id, text] : texts)
            messages.append({id, text});
        ok = ok && Insert(u"MOXBMA"_s, {u"BMA001"_s, u"BMA002"_s}, messages);
        QList<QVariantList> captions;
        const QList<DemoCaptions::TCaption> captionRows = DemoCaptions::Captions();
        for (const DemoCaptions::TCaption &c : captionRows)
            captions.append({c.Table, c.Column, c.Caption});
        ok = ok && Insert(u"MOXBFA"_s, {u"BFA001"_s, u"BFA002"_s, u"BFA003"_s}, captions);
        // N01 and S01 are the codes under which Texts later writes the first note and the first
        // sign-off row; change them together.
        ok = ok
             && Insert(
                 u"MOXCCA"_s,
                 WithAudit(u"CCA"_s, {u"CCA001"_s, u"CCA002"_s, u"CCA003"_s, u"CCA004"_s, u"CCA005"_s, u"CCA006"_s}),
                 {QVariantList{u"KQDRP11"_s, u"KQDRP11"_s, u"F"_s, u"N01"_s, u"S01"_s, QString()} + Audit(d)});
        return ok;
    }

    // The same five warehouses for each company. Their codes are collected here for Sales to pick
    // from.
    bool Warehouses()
    {
        const QList<QStringList> rows = {
            {u"W01"_s, u"總倉"_s, u"台北總倉"_s, u"新北市五股區五權路25號"_s},
            {u"W02"_s, u"桃園倉"_s, u"桃園物流倉"_s, u"桃園市龜山區文化二路12號"_s},
            {u"W03"_s, u"台中倉"_s, u"台中倉庫"_s, u"台中市西屯區工業區一路8號"_s},
            {u"W04"_s, u"高雄倉"_s, u"高雄倉庫"_s, u"高雄市前鎮區中山二路91號"_s},
            {u"W05"_s, u"門市"_s, u"信義門市"_s, u"台北市信義區松仁路58號"_s},
        };
        QList<QVariantList> values;
        for (const QStringList &r : rows) {
            values.append(QVariantList{r[0], r[1], r[2], r[3]} + Audit(m_company.From));
            m_warehouses.append(r[0]);
        }
        return Insert(u"MOXDDA"_s, WithAudit(u"DDA"_s, {u"DDA001"_s, u"DDA002"_s, u"DDA003"_s, u"DDA004"_s}), values);
    }

    // Eight people with the codes E001 to E008. The four titles repeat, so E005 has the same title
    // as E001.
    bool Staff()
    {
        const QStringList names = {u"王大明"_s, u"李美玲"_s, u"陳志強"_s, u"林淑芬"_s,
                                   u"張家豪"_s, u"黃雅婷"_s, u"吳俊傑"_s, u"劉怡君"_s};
        const QStringList titles = {u"業務經理"_s, u"業務專員"_s, u"業務專員"_s, u"業務助理"_s};
        QList<QVariantList> values;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString code = u"E%1"_s.arg(i + 1, 3, 10, QChar(u'0'));
            m_staff.append(code);
            values.append(QVariantList{code, names[i], u"業務部"_s, titles[i % titles.size()]} + Audit(m_company.From));
        }
        return Insert(u"MOXDBA"_s, WithAudit(u"DBA"_s, {u"DBA001"_s, u"DBA002"_s, u"DBA003"_s, u"DBA004"_s}), values);
    }

    // Separate statements: the order of the two draws must not depend on the compiler.
    QString Address(const QString &city, const QStringList &streets)
    {
        const QString street = m_random.Pick(streets);
        const int number = m_random.Range(1, 300);
        return city + u"市"_s + street + u"%1號"_s.arg(number);
    }

    bool Customers()
    {
        const QStringList cities = {u"台北"_s, u"新北"_s, u"桃園"_s, u"新竹"_s, u"台中"_s, u"彰化"_s,
                                    u"嘉義"_s, u"台南"_s, u"高雄"_s, u"屏東"_s, u"宜蘭"_s, u"花蓮"_s};
        const QStringList cores = {u"大同"_s, u"永豐"_s, u"長春"_s, u"信義"_s, u"金華"_s, u"福興"_s,
                                   u"天成"_s, u"宏達"_s, u"建新"_s, u"富春"_s, u"德昌"_s, u"瑞豐"_s,
                                   u"順發"_s, u"聯合"_s, u"光明"_s, u"正大"_s};
        const QStringList kinds = {u"商行"_s,   u"企業社"_s, u"實業有限公司"_s, u"貿易股份有限公司"_s,
                                   u"百貨行"_s, u"五金行"_s, u"文具行"_s,       u"電器行"_s};
        const QStringList streets = {u"中山路"_s, u"中正路"_s, u"民生路"_s, u"復興路"_s, u"和平路"_s, u"建國路"_s};
        // Grows slowly with the sales lines, from 40 up to 2000: 2,000 lines give 40 customers,
        // 1,000,000 lines give 240.
        const int count = int(qBound(qint64(40), 40 + m_company.Lines / 5000, qint64(2000)));
        QList<QVariantList> values;
        for (int i = 0; i < count; ++i) {
            const QString city = m_random.Pick(cities);
            const QString core = m_random.Pick(cores);
            const QString code = u"C%1"_s.arg(i + 1, 5, 10, QChar(u'0'));
            const QString salesperson = m_random.Pick(m_staff);
            // Remembers the same salesperson that goes into the row below, so documents and
            // customer table agree.
            m_customers.append({code, salesperson});
            // The draws in this row come in a fixed order: elements in braces are evaluated from
            // left to right, and chained arg calls one after the other. Moving them into ordinary
            // function arguments would lose that guarantee.
            values.append(QVariantList{code, QString(city + core), QString(city + core + m_random.Pick(kinds)),
                                       u"%1"_s.arg(m_random.Range(10000000, 99999999)),
                                       u"0%1-%2-%3"_s.arg(m_random.Range(2, 8))
                                           .arg(m_random.Range(2000, 8999))
                                           .arg(m_random.Range(1000, 9999)),
                                       Address(city, streets), salesperson}
                          + Audit(m_company.From));
        }
        return Insert(u"MOXDFA"_s,
                      WithAudit(u"DFA"_s, {u"DFA001"_s, u"DFA002"_s, u"DFA003"_s, u"DFA004"_s, u"DFA005"_s, u"DFA006"_s,
                                           u"DFA007"_s}),
                      values);
    }

    bool Goods()
    {
        struct TKind
        {
            QString Name, Unit;
            int Price;
        };
        const QList<TKind> kinds = {
            {u"原子筆"_s, u"支"_s, 15},   {u"筆記本"_s, u"本"_s, 45},   {u"A4影印紙"_s, u"包"_s, 120},
            {u"資料夾"_s, u"個"_s, 25},   {u"釘書機"_s, u"台"_s, 180},  {u"計算機"_s, u"台"_s, 450},
            {u"碳粉匣"_s, u"盒"_s, 2200}, {u"延長線"_s, u"條"_s, 350},  {u"無線滑鼠"_s, u"個"_s, 590},
            {u"鍵盤"_s, u"個"_s, 890},    {u"隨身碟"_s, u"個"_s, 320},  {u"藍牙喇叭"_s, u"組"_s, 1290},
            {u"鹼性電池"_s, u"顆"_s, 18}, {u"透明膠帶"_s, u"捲"_s, 22}, {u"白板筆"_s, u"支"_s, 30},
            {u"便利貼"_s, u"本"_s, 35},   {u"收納箱"_s, u"個"_s, 260},  {u"LED檯燈"_s, u"盞"_s, 990},
            {u"電風扇"_s, u"台"_s, 1680}, {u"保溫杯"_s, u"個"_s, 499},
        };
        const QStringList variants = {u"黑色"_s, u"藍色"_s, u"紅色"_s,   u"白色"_s,   u"大"_s,
                                      u"中"_s,   u"小"_s,   u"經濟型"_s, u"豪華型"_s, u"商用型"_s};
        // From 80 up to 600 articles: 2,000 sales lines give 80, 1,000,000 give 180.
        const int count = int(qBound(qint64(80), 80 + m_company.Lines / 10000, qint64(600)));
        QList<QVariantList> values;
        for (int i = 0; i < count; ++i) {
            // The index runs through the 20 kinds before the variant changes: i = 25 takes kind 5
            // with variant 1. Names repeat after 200 articles, but the codes stay unique.
            const TKind &kind = kinds[i % kinds.size()];
            const QString variant = variants[(i / kinds.size()) % variants.size()];
            // Varies the base price by a factor from 0.80 to 1.40 and rounds it to a whole amount:
            // 450 with a draw of 40 gives 540. Even the cheapest kind, at 15, stays at 12 or more.
            const double price = RoundTo(kind.Price * (0.8 + m_random.Range(0, 60) / 100.0), 0);
            const QString code = u"G%1"_s.arg(i + 1, 5, 10, QChar(u'0'));
            const QString name = kind.Name + u'(' + variant + u')';
            m_goods.append({code, name, kind.Unit, price});
            values.append(QVariantList{code, name, variant, kind.Unit, price, RoundTo(price * 0.68, 2)}
                          + Audit(m_company.From));
        }
        return Insert(
            u"MOXDEA"_s,
            WithAudit(u"DEA"_s, {u"DEA001"_s, u"DEA002"_s, u"DEA003"_s, u"DEA004"_s, u"DEA005"_s, u"DEA006"_s}),
            values);
    }

    // Sign-off and note texts. A position without a text still gets an empty string, because a row
    // needs one value for each column.
    bool Texts()
    {
        bool ok =
            Insert(u"MOXDIA"_s,
                   WithAudit(u"DIA"_s, {u"DIA001"_s, u"DIA002"_s, u"DIA003"_s, u"DIA004"_s, u"DIA005"_s, u"DIA006"_s,
                                        u"DIA007"_s}),
                   {QVariantList{u"S01"_s, u"一般簽核"_s, u"總經理"_s, u"經理"_s, u"主管"_s, u"會計"_s, u"製表"_s}
                        + Audit(m_company.From),
                    QVariantList{u"S02"_s, u"財務簽核"_s, u"董事長"_s, u"總經理"_s, u"財務長"_s, u"稽核"_s, u"經辦"_s}
                        + Audit(m_company.From),
                    QVariantList{u"S03"_s, u"門市簽核"_s, u"店長"_s, u"值班主管"_s, u"收銀"_s, QString(), QString()}
                        + Audit(m_company.From)});
        ok = ok
             && Insert(u"MOXDJA"_s,
                       WithAudit(u"DJA"_s, {u"DJA001"_s, u"DJA002"_s, u"DJA003"_s, u"DJA004"_s, u"DJA005"_s}),
                       {QVariantList{u"N01"_s, u"本報表僅供公司內部參考，請勿外流。"_s,
                                     u"金額以新台幣元計，外幣單據以原幣列示。"_s, u"如有疑問請洽會計部分機 216。"_s,
                                     u"一般註記"_s}
                            + Audit(m_company.From),
                        QVariantList{u"N02"_s, u"月底結帳前請核對發票號碼。"_s, u"退貨單須附退貨原因。"_s, QString(),
                                     u"月結註記"_s}
                            + Audit(m_company.From)});
        return ok;
    }

    // Writes documents until the wanted number of sales lines is reached. Each round settles the
    // header's choices first, builds the lines to get their sum, derives net and tax, and then
    // writes header and lines; some rounds add a return built from those lines. Return lines do
    // not count towards the wanted number.
    bool Sales()
    {
        // Column numbers without their table code. Sales and returns share these lists, so both
        // header tables, and both line tables, take their values in the same order.
        const QStringList headerColumns = {u"001"_s, u"002"_s, u"003"_s, u"004"_s, u"005"_s, u"006"_s,
                                           u"007"_s, u"008"_s, u"009"_s, u"021"_s, u"022"_s, u"023"_s,
                                           u"024"_s, u"025"_s, u"030"_s, u"040"_s};
        const QStringList lineColumns = {u"001"_s, u"002"_s, u"003"_s, u"004"_s, u"005"_s, u"006"_s,
                                         u"007"_s, u"010"_s, u"011"_s, u"013"_s, u"020"_s};
        auto columns = [](const QString &code, const QStringList &numbers) {
            QStringList names;
            for (const QString &n : numbers)
                names.append(code + n);
            return WithAudit(code, names);
        };
        // The four statements are prepared once, ahead of the loop, and reused for each document.
        TInserter salesHeader(m_db, u"WVTKEA"_s, columns(u"KEA"_s, headerColumns));
        TInserter salesLine(m_db, u"WVTKEB"_s, columns(u"KEB"_s, lineColumns));
        TInserter returnHeader(m_db, u"WVTKFA"_s, columns(u"KFA"_s, headerColumns));
        TInserter returnLine(m_db, u"WVTKFB"_s, columns(u"KFB"_s, lineColumns));

        const QStringList remarks = {QString(),     QString(),     QString(),    u"急件"_s,
                                     u"月結30天"_s, u"貨到付款"_s, u"分批出貨"_s};
        // A document has 1 to 8 lines, 4.5 on average, hence the 2/9: 2,000 lines give 444
        // expected documents. The minimum of 1 keeps the division below from dividing by zero.
        const qint64 expectedDocs = qMax<qint64>(1, m_company.Lines * 2 / 9);
        qint64 written = 0;
        qint64 docIndex = 0;
        // The first invoice number depends on the seed: seed 2 starts at 10002000, and the first
        // one given out is 10002001.
        int invoice = 10000000 + int(m_company.Seed % 1000) * 1000;
        QDate lastDate;
        int daySeq = 0;
        int returnSeq = 0;
        while (written < m_company.Lines) {
            // Spreads the documents evenly over the days: with 444 expected and 92 days, document
            // 222 falls on day 46. There can be more documents than expected, so the day is held
            // at the last one.
            const int day = int(qMin<qint64>(m_company.Days - 1, docIndex * m_company.Days / expectedDocs));
            const QDate date = m_company.From.addDays(day);
            // Counts from 1 within each date. Since the dates never go back, a date does not come
            // up again after a later one, and the document numbers built from date and count stay
            // unique.
            daySeq = date == lastDate ? daySeq + 1 : 1;
            lastDate = date;
            ++docIndex;

            const QString dateText = date.toString(u"yyyyMMdd"_s);
            const TCustomer &customer = m_random.Pick(m_customers);
            const bool foreign = m_random.Chance(8);
            const QString currency = foreign ? u"USD"_s : u"NTD"_s;
            // The foreign rate runs from 30.8 to 31.7 in a cycle of ten days, so documents of the
            // same day share it.
            const double rate = foreign ? 30.8 + (day % 10) / 10.0 : 1.0;
            // Decimals of the document's amounts: whole numbers in NTD, two places in USD.
            const int decimals = foreign ? 2 : 0;
            // One draw settles the tax type: 1 to 80 gives type 1, 81 to 90 type 2, and the rest
            // type 0.
            const int taxRoll = m_random.Range(1, 100);
            const QString taxType = taxRoll <= 80 ? u"1"_s : taxRoll <= 90 ? u"2"_s : u"0"_s;
            const QString warehouse = m_random.Pick(m_warehouses);
            // The customer's own salesperson in 85 of 100 cases; otherwise a pick from the whole
            // staff, which may hit the same person again.
            const QString salesperson = m_random.Chance(85) ? customer.Salesperson : m_random.Pick(m_staff);
            // The last document is cut to the lines still missing, so the total comes out exactly
            // at m_company.Lines.
            const int lineCount = int(qMin<qint64>(m_random.Range(1, 8), m_company.Lines - written));
            const QString docNo = u"SA%1%2"_s.arg(dateText).arg(daySeq, 5, 10, QChar(u'0'));

            QList<QVariantList> lines;
            double sum = 0;
            for (int l = 1; l <= lineCount; ++l) {
                const TGoods &goods = m_random.Pick(m_goods);
                // A gift has a small quantity and an amount of zero but keeps its unit price. Its
                // flag in the line is what keeps it out of returns.
                const bool gift = m_random.Chance(4);
                const int qty = gift ? m_random.Range(1, 3) : m_random.Range(1, 50);
                // An NTD price of 540 at a rate of 30.8 becomes 17.53.
                const double listPrice = foreign ? RoundTo(goods.Price / rate, 2) : goods.Price;
                // One line in five or so gets ten percent off. The unit price keeps two more
                // decimals than the amounts: 17.53 becomes 15.777 in USD.
                const double price = m_random.Chance(20) ? RoundTo(listPrice * 0.9, decimals + 2) : listPrice;
                const double amount = gift ? 0.0 : RoundTo(qty * price, decimals);
                sum += amount;
                // Lines that leave the header's warehouse produce documents spread over several
                // warehouses, the case in which the daily income report has to divide the header
                // amounts.
                const QString lineWarehouse = m_random.Chance(85) ? warehouse : m_random.Pick(m_warehouses);
                const QString name = m_random.Chance(3) ? goods.Name + u"(客製)"_s : goods.Name;
                // The return below reads this row by position: 2 to 5 are goods code, name, unit
                // and warehouse, 6 is the quantity, 7 the price and 9 the gift flag. Changing the
                // order here means changing those indexes too.
                lines.append(QVariantList{docNo, l, goods.Code, name, goods.Unit, lineWarehouse, double(qty), price,
                                          amount, gift ? u"T"_s : u"F"_s, QString()}
                             + Audit(date));
            }
            // Type 1 adds 5 percent on top: a sum of 1000 gives net 1000 and tax 50. Type 2 takes
            // the tax out of the sum: 1000 in NTD gives net 952 and tax 48. Taking the tax as the
            // difference makes net and tax add up to the sum again. Type 0 keeps the sum as net,
            // without tax.
            double net = sum;
            double tax = 0;
            if (taxType == u"1"_s) {
                tax = RoundTo(sum * 0.05, decimals);
            } else if (taxType == u"2"_s) {
                net = RoundTo(sum / 1.05, decimals);
                tax = RoundTo(sum - net, decimals);
            }
            // The counter advances only for a document that gets an invoice, so type 0 leaves no
            // gap in the numbers.
            const QString invoiceNo = taxType == u"0"_s ? QString() : u"AB%1"_s.arg(++invoice);
            const QVariantList header = QVariantList{docNo,
                                                     u"33"_s,
                                                     dateText,
                                                     customer.Code,
                                                     u"D01"_s,
                                                     salesperson,
                                                     warehouse,
                                                     currency,
                                                     rate,
                                                     taxType,
                                                     taxType == u"0"_s ? 0.0 : 0.05,
                                                     net,
                                                     tax,
                                                     net + tax,
                                                     invoiceNo,
                                                     m_random.Pick(remarks)}
                                        + Audit(date);
            if (!salesHeader.Add(header))
                return Failed(salesHeader);
            for (const QVariantList &line : std::as_const(lines)) {
                if (!salesLine.Add(line))
                    return Failed(salesLine);
            }
            // Must come before the return, whose continue starts the next round; otherwise these
            // lines would not be counted.
            written += lineCount;

            // About one document in twelve is partly returned a few days later.
            if (m_random.Chance(8)) {
                // One to seven days after the sale, but no later than the last day of the
                // company's period.
                const QDate returnDate =
                    qMin(date.addDays(m_random.Range(1, 7)), m_company.From.addDays(m_company.Days - 1));
                // Unlike daySeq, this counter runs through the whole period: return dates can go
                // back from one document to the next, so a count per date would repeat numbers.
                const QString returnNo =
                    u"SR%1%2"_s.arg(returnDate.toString(u"yyyyMMdd"_s)).arg(++returnSeq, 5, 10, QChar(u'0'));
                double returnSum = 0;
                QList<QVariantList> returned;
                for (const QVariantList &line : std::as_const(lines)) {
                    // Takes the first two lines at most that are not gifts.
                    if (returned.size() >= 2 || line[9].toString() == u"T"_s)
                        continue;
                    // A third of the quantity sold, rounded down, but at least one: 50 gives 16
                    // and 2 gives 1. As a sold quantity is at least 1, no more comes back than was
                    // sold.
                    const double qty = qMax(1.0, std::floor(line[6].toDouble() / 3));
                    const double amount = RoundTo(qty * line[7].toDouble(), decimals);
                    returnSum += amount;
                    returned.append(QVariantList{returnNo, int(returned.size()) + 1, line[2], line[3], line[4], line[5],
                                                 qty, line[7], amount, u"F"_s, u"品質不良退回"_s}
                                    + Audit(returnDate));
                }
                // A sale made up of gifts has nothing to return. Its return number is already used
                // up, which leaves a gap in the numbering.
                if (returned.isEmpty())
                    continue;
                const double returnTax = taxType == u"1"_s ? RoundTo(returnSum * 0.05, decimals) : 0.0;
                // Customer, salesperson, currency, rate and invoice number are those of the sale,
                // which ties the return to it.
                const QVariantList returnHead = QVariantList{returnNo,
                                                             u"34"_s,
                                                             returnDate.toString(u"yyyyMMdd"_s),
                                                             customer.Code,
                                                             u"D01"_s,
                                                             salesperson,
                                                             warehouse,
                                                             currency,
                                                             rate,
                                                             taxType,
                                                             taxType == u"0"_s ? 0.0 : 0.05,
                                                             returnSum,
                                                             returnTax,
                                                             returnSum + returnTax,
                                                             invoiceNo,
                                                             u"退貨"_s}
                                                + Audit(returnDate);
                if (!returnHeader.Add(returnHead))
                    return Failed(returnHeader);
                for (const QVariantList &line : std::as_const(returned)) {
                    if (!returnLine.Add(line))
                        return Failed(returnLine);
                }
            }
        }
        return true;
    }

    // Takes over the inserter's message and returns false, so a failing step can leave with a
    // single return statement.
    bool Failed(const TInserter &inserter)
    {
        m_error = inserter.Error();
        return false;
    }

    THostDatabase &m_db;
    const TDemoCompany &m_company;
    // Shared by all steps; seeded from the company, so the same company settings give the same
    // rows.
    TDemoRandom m_random;
    // This list and the three below are filled by the master-data steps and read by the later
    // ones. Pick needs each of them to have an entry.
    QStringList m_warehouses;
    QStringList m_staff;
    QList<TCustomer> m_customers;
    QList<TGoods> m_goods;
    QString m_error;
};

} // namespace

// Drops the tables that exist and then creates the whole set anew, so data from an earlier run is
// lost. The first failing statement ends the work; error may be null.
bool CreateSchema(THostDatabase &database, QString *error)
{
    const QStringList tables = DemoSchema::Tables();
    for (const QString &table : tables) {
        if (database.HasTable(table)) {
            const TQueryAnswer dropped = database.Query(u"DROP TABLE "_s + table);
            if (!dropped.Ok) {
                if (error)
                    *error = dropped.Error;
                return false;
            }
        }
    }
    const QStringList statements = DemoSchema::Statements(database.Backend());
    for (const QString &statement : statements) {
        const TQueryAnswer created = database.Query(statement);
        if (!created.Ok) {
            // Names the failing statement by its text up to the first parenthesis, which leaves
            // out the column list.
            if (error)
                *error = u"%1: %2"_s.arg(statement.section(u'(', 0, 0), created.Error);
            return false;
        }
    }
    // Tables were dropped and created above, so what the database object knew of them before may
    // no longer hold.
    database.InvalidateCatalogue();
    return true;
}

// Expects the tables to exist, so CreateSchema comes first. Either all rows are committed or, when
// the generator fails, none.
bool Fill(THostDatabase &database, const TDemoCompany &company, QString *error)
{
    QSqlDatabase sql = database.Sql();
    // Has to come before the transaction, since SQLite refuses to change this setting inside one.
    // It spares the waits for the disk; a power cut during the run could damage the file, which
    // for demo data can simply be generated again.
    if (database.Backend() == TSqlBackend::SQLite)
        database.Query(u"PRAGMA synchronous = OFF"_s);
    // One transaction around all inserts also makes the run much faster than a commit for each
    // row.
    if (!sql.transaction()) {
        if (error)
            *error = sql.lastError().text();
        return false;
    }
    QString why;
    if (!TGenerator(database, company).Run(why)) {
        sql.rollback();
        if (error)
            *error = why;
        return false;
    }
    if (!sql.commit()) {
        if (error)
            *error = sql.lastError().text();
        return false;
    }
    database.InvalidateCatalogue();
    return true;
}

} // namespace DemoSeed
