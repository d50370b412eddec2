#pragma once

#include <QDate>
#include <QString>

class THostDatabase;

/// What a demo company holds.
struct TDemoCompany
{
    QString Id = QStringLiteral("DEMO1");
    QString Name;
    QString ProductType = QStringLiteral("DA1"); ///< "DA1" or "DA2"
    bool RocCalendar = false;                    ///< dates shown in the Republic of China calendar
    quint64 Seed = 1;
    qint64 Lines = 2000; ///< sales lines; returns add about one in twenty
    QDate From = QDate(2024, 1, 1);
    int Days = 92;
};

/// Fills a company database with a deterministic demo: the same options give
/// the same data, row for row and value for value.
namespace DemoSeed {

/// Drops the demo's tables when present and creates them anew.
bool CreateSchema(THostDatabase &database, QString *error = nullptr);
/// Writes the company's master data, sales, returns and the host's tables
/// (programs, users, rights, messages, settings) in one transaction.
bool Fill(THostDatabase &database, const TDemoCompany &company, QString *error = nullptr);

} // namespace DemoSeed
