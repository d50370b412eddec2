/*
 * Generates the record-set text of a daily income answer from counters alone, without random
 * numbers, so the same line count gives the same text. AnswerText describes the columns, then
 * derives each row from its line index, its place within the warehouse and a running document
 * number. What belongs to a document comes from the document number and what belongs to a line
 * from the line index. The rows gather in a TRecordSetText, whose text is the result.
 */
#include "DailyIncomeAnswer.h"

#include "outside/host_app/RecordSetText.h"

#include <QList>
#include <QStringList>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace DailyIncomeAnswer {

// The column list and the values given to AddRow are matched by position, so a column added or
// moved in one must be added or moved in the other.
QString AnswerText(int lines)
{
    const QList<std::pair<const char16_t *, QMetaType::Type>> columns = {
        {u"SOURCE", QMetaType::QString}, {u"KEA001", QMetaType::QString}, {u"KEA003", QMetaType::QString},
        {u"KEA004", QMetaType::QString}, {u"KEA021", QMetaType::QString}, {u"KEA023", QMetaType::Double},
        {u"KEA024", QMetaType::Double},  {u"KEA025", QMetaType::Double},  {u"KEA030", QMetaType::QString},
        {u"KEB002", QMetaType::Int},     {u"KEB003", QMetaType::QString}, {u"KEB004", QMetaType::QString},
        {u"KEB005", QMetaType::QString}, {u"KEB006", QMetaType::QString}, {u"KEB007", QMetaType::Double},
        {u"KEB010", QMetaType::Double},  {u"KEB011", QMetaType::Double},  {u"KEB013", QMetaType::QString},
        {u"DFA002", QMetaType::QString}, {u"DEA002", QMetaType::QString}, {u"DBA002", QMetaType::QString},
        {u"KEA008", QMetaType::QString}, {u"KEB006C", QMetaType::QString}};
    QList<TRecordSetColumn> defs;
    for (const auto &[name, type] : columns) {
        TRecordSetColumn column;
        column.Name = QString::fromUtf16(name);
        column.Type = type;
        defs.append(column);
    }
    const QStringList stores = {u"台北總倉"_s, u"桃園物流倉"_s, u"台中倉庫"_s, u"高雄倉庫"_s, u"信義門市"_s};
    const QStringList goods = {u"原子筆(黑色)"_s,   u"A4影印紙(白色)"_s, u"碳粉匣(藍色)"_s,
                               u"無線滑鼠(白色)"_s, u"LED檯燈(紅色)"_s,  u"藍牙喇叭(豪華型)"_s};
    TRecordSetText text(defs);
    const int perStore = (lines + 4) / 5;
    int doc = 0;
    for (int i = 0; i < lines; ++i) {
        const int store = i / perStore;
        const int inStore = i % perStore;
        // Documents of five and four lines in turn: a new one starts at places 0 and 5 of every
        // nine, and so also at the first line of each warehouse.
        if (inStore % 9 == 0 || inStore % 9 == 5)
            ++doc;
        // Runs from 1 to 30 within each warehouse: with 20000 lines per warehouse, place 10000
        // gives day 16.
        const int day = 1 + inStore * 30 / perStore;
        const QString date = u"202405%1"_s.arg(day, 2, 10, QChar(u'0'));
        const bool foreign = doc % 11 == 0;
        const QString tax = doc % 7 == 0 ? u"0"_s : u"1"_s;
        const double qty = 1 + i % 40;
        const bool gift = i % 37 == 0;
        const double price = foreign ? 3.25 + i % 17 : 25.0 + i % 300;
        // A gift keeps its quantity and price but has an amount of 0.
        const double amount = gift ? 0 : qty * price;
        // Taken from the document number, so the lines of a document repeat the same totals; it is
        // not the sum of their amounts. A net of 1012 gives 50.6, rounded to a tax of 51.
        const double net = 1000.0 + doc % 997;
        const double taxAmount = tax == u"0" ? 0 : std::round(net * 0.05);
        const QString code = u"W%1"_s.arg(store + 1, 2, 10, QChar(u'0'));
        text.AddRow({u"33"_s,
                     u"SA%1%2"_s.arg(date).arg(doc, 5, 10, QChar(u'0')),
                     date,
                     u"C%1"_s.arg(doc % 400, 5, 10, QChar(u'0')),
                     tax,
                     net,
                     taxAmount,
                     net + taxAmount,
                     tax == u"0" ? QString() : u"AB%1"_s.arg(10000000 + doc),
                     1 + inStore % 9 % 5,
                     u"G%1"_s.arg(i % 600, 5, 10, QChar(u'0')),
                     goods[i % goods.size()],
                     u"個"_s,
                     code,
                     qty,
                     price,
                     amount,
                     gift ? u"T"_s : u"F"_s,
                     u"客戶%1"_s.arg(doc % 400),
                     goods[i % goods.size()],
                     u"業務%1"_s.arg(doc % 12),
                     foreign ? u"USD"_s : u"NTD"_s,
                     QString(stores[store % stores.size()] + u'(' + code + u')')});
    }
    return text.Text();
}

} // namespace DailyIncomeAnswer
