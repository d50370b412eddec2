/*
 * Describes the tables of a demo database once and turns the description into SQL for SQLite or
 * PostgreSQL. Definitions holds the names, column lists and indexed columns; Statements fills in
 * what differs between the backends, and Tables gives the names in the same order. WVTKEA and
 * WVTKFA share a header template, WVTKEB and WVTKFB a line template. No table refers to another by
 * a foreign key, so the database imposes no order for filling them.
 */
#include "demo/DemoSchema.h"

using namespace Qt::StringLiterals;

namespace DemoSchema {

namespace {

// The audit columns of a table with the three-letter code ("$" in the
// templates): creator, creation time, modifier, modification time.
QString Audit(const QString &code)
{
    // The text starts with a comma because it is appended to a column list; for KEA it begins with
    // ", KEA901 VARCHAR(20)".
    return u", $901 VARCHAR(20), $902 VARCHAR(14), $903 VARCHAR(20), $904 VARCHAR(14)"_s.replace(u'$', code);
}

// Columns is everything between the parentheses of CREATE TABLE, so a key over several columns
// belongs in it too. Each entry of Indexes is a single column that gets its own index.
struct TTable
{
    QString Name;
    QString Columns; ///< column list; %SERIAL% stands for an auto-numbered key
    QStringList Indexes;
};

// PostgreSQL enforces the declared lengths and SQLite does not: a DFA002 of 21 characters is
// stored by SQLite and refused by PostgreSQL, so demo data has to fit. MOXBWA and MOXBGA have no
// primary key and accept repeated rows.
QList<TTable> Definitions()
{
    // Every $ is replaced by the table's code, so a template can hold no other dollar sign. Date
    // text in $003 sorts in date order when written as yyyymmdd, which lets the index on it serve
    // a date range.
    const QString header = u"$001 VARCHAR(20) NOT NULL PRIMARY KEY, $002 VARCHAR(2), $003 VARCHAR(8) NOT NULL,"
                           " $004 VARCHAR(20), $005 VARCHAR(10), $006 VARCHAR(20), $007 VARCHAR(10), $008 VARCHAR(3),"
                           " $009 NUMERIC(18,6), $021 VARCHAR(1), $022 NUMERIC(9,4), $023 NUMERIC(18,4),"
                           " $024 NUMERIC(18,4), $025 NUMERIC(18,4), $030 VARCHAR(10), $040 VARCHAR(80)"_s;
    // The key spans $001 and $002, so it cannot be declared on one column as in the header. It is
    // appended after the audit columns because SQLite accepts table constraints only behind the
    // last column.
    const QString lines = u"$001 VARCHAR(20) NOT NULL, $002 INTEGER NOT NULL, $003 VARCHAR(20), $004 VARCHAR(60),"
                          " $005 VARCHAR(6), $006 VARCHAR(10), $007 NUMERIC(18,4), $010 NUMERIC(18,6),"
                          " $011 NUMERIC(18,4), $013 VARCHAR(1), $020 VARCHAR(80)"_s;
    // QString(header) and QString(lines) make copies because replace works in place and each
    // template is used twice.
    return {
        {u"WVTKEA"_s, QString(header).replace(u'$', u"KEA"_s) + Audit(u"KEA"_s), {u"KEA003"_s}},
        {u"WVTKEB"_s,
         QString(lines).replace(u'$', u"KEB"_s) + Audit(u"KEB"_s) + u", PRIMARY KEY (KEB001, KEB002)"_s,
         {u"KEB006"_s}},
        {u"WVTKFA"_s, QString(header).replace(u'$', u"KFA"_s) + Audit(u"KFA"_s), {u"KFA003"_s}},
        {u"WVTKFB"_s,
         QString(lines).replace(u'$', u"KFB"_s) + Audit(u"KFB"_s) + u", PRIMARY KEY (KFB001, KFB002)"_s,
         {}},
        {u"MOXDFA"_s,
         u"DFA001 VARCHAR(20) NOT NULL PRIMARY KEY, DFA002 VARCHAR(20), DFA003 VARCHAR(80),"
         " DFA004 VARCHAR(8), DFA005 VARCHAR(20), DFA006 VARCHAR(120), DFA007 VARCHAR(20)"_s
             + Audit(u"DFA"_s),
         {}},
        {u"MOXDBA"_s,
         u"DBA001 VARCHAR(20) NOT NULL PRIMARY KEY, DBA002 VARCHAR(20), DBA003 VARCHAR(20),"
         " DBA004 VARCHAR(20)"_s
             + Audit(u"DBA"_s),
         {}},
        {u"MOXDEA"_s,
         u"DEA001 VARCHAR(20) NOT NULL PRIMARY KEY, DEA002 VARCHAR(60), DEA003 VARCHAR(60),"
         " DEA004 VARCHAR(6), DEA005 NUMERIC(18,6), DEA006 NUMERIC(18,6)"_s
             + Audit(u"DEA"_s),
         {}},
        {u"MOXDDA"_s,
         u"DDA001 VARCHAR(10) NOT NULL PRIMARY KEY, DDA002 VARCHAR(20), DDA003 VARCHAR(40),"
         " DDA004 VARCHAR(120)"_s
             + Audit(u"DDA"_s),
         {}},
        {u"MOXDIA"_s,
         u"DIA001 VARCHAR(10) NOT NULL PRIMARY KEY, DIA002 VARCHAR(40), DIA003 VARCHAR(20),"
         " DIA004 VARCHAR(20), DIA005 VARCHAR(20), DIA006 VARCHAR(20), DIA007 VARCHAR(20)"_s
             + Audit(u"DIA"_s),
         {}},
        {u"MOXDJA"_s,
         u"DJA001 VARCHAR(10) NOT NULL PRIMARY KEY, DJA002 VARCHAR(80), DJA003 VARCHAR(80),"
         " DJA004 VARCHAR(80), DJA005 VARCHAR(40)"_s
             + Audit(u"DJA"_s),
         {}},
        {u"MOXCCA"_s,
         u"CCA001 VARCHAR(20) NOT NULL PRIMARY KEY, CCA002 VARCHAR(20), CCA003 VARCHAR(1),"
         " CCA004 VARCHAR(10), CCA005 VARCHAR(10), CCA006 VARCHAR(40)"_s
             + Audit(u"CCA"_s),
         {u"CCA002"_s}},
        {u"MOXBWA"_s,
         u"BWA001 VARCHAR(40) NOT NULL, BWA002 VARCHAR(20) NOT NULL, BWA003 VARCHAR(20) NOT NULL,"
         " BWA004 VARCHAR(14), BWA005 VARCHAR(10)"_s,
         {}},
        {u"MOXBUE"_s,
         u"BUE001 %SERIAL%, BUE002 VARCHAR(20), BUE003 VARCHAR(60), BUE004 VARCHAR(255),"
         " BUE005 VARCHAR(40), BUE006 VARCHAR(4), BUE007 VARCHAR(60), BUE008 VARCHAR(255)"_s
             + Audit(u"BUE"_s),
         {}},
        {u"MOXBCA"_s,
         u"BCA001 INTEGER, BCA002 VARCHAR(20) NOT NULL PRIMARY KEY, BCA003 VARCHAR(60),"
         " BCA004 VARCHAR(80), BCA005 VARCHAR(20), BCA006 VARCHAR(20), BCA027 VARCHAR(80),"
         " BCA028 VARCHAR(255)"_s,
         {}},
        {u"MOXBCB"_s,
         u"BCB001 VARCHAR(20) NOT NULL, BCB002 VARCHAR(20) NOT NULL, BCB003 VARCHAR(40) NOT NULL,"
         " BCB004 VARCHAR(40) NOT NULL, BCB005 VARCHAR(1) NOT NULL, BCB006 VARCHAR(40), BCB007 INTEGER,"
         " BCB008 VARCHAR(1), PRIMARY KEY (BCB001, BCB002, BCB004, BCB005, BCB003)"_s,
         {}},
        {u"MOXBGA"_s,
         u"BGA001 VARCHAR(20) NOT NULL, BGA002 VARCHAR(255) NOT NULL, BGA003 VARCHAR(255),"
         " BGA004 VARCHAR(14)"_s,
         {}},
        {u"MOXCAA"_s,
         u"CAA001 VARCHAR(10) NOT NULL PRIMARY KEY, CAA002 VARCHAR(1), CAA003 VARCHAR(1),"
         " CAA004 VARCHAR(3), CAA005 VARCHAR(80), CAA006 VARCHAR(3), CAA007 VARCHAR(8),"
         " CAA008 VARCHAR(120), CAA009 VARCHAR(20), CAA010 INTEGER, CAA011 INTEGER, CAA012 INTEGER,"
         " CAA013 INTEGER, CAA014 INTEGER, CAA015 INTEGER, CAA016 INTEGER"_s
             + Audit(u"CAA"_s),
         {}},
        {u"MOXBAA"_s, u"BAA001 VARCHAR(20) NOT NULL PRIMARY KEY, BAA002 VARCHAR(40), BAA003 VARCHAR(20)"_s, {}},
        {u"MOXBAB"_s,
         u"BAB001 VARCHAR(20) NOT NULL, BAB002 VARCHAR(20) NOT NULL, BAB003 VARCHAR(10),"
         " BAB004 VARCHAR(1), BAB005 VARCHAR(1), PRIMARY KEY (BAB001, BAB002)"_s,
         {}},
        {u"MOXBMA"_s, u"BMA001 VARCHAR(9) NOT NULL PRIMARY KEY, BMA002 VARCHAR(255)"_s, {}},
        {u"MOXBFA"_s,
         u"BFA001 VARCHAR(20) NOT NULL, BFA002 VARCHAR(20) NOT NULL, BFA003 VARCHAR(60),"
         " PRIMARY KEY (BFA001, BFA002)"_s,
         {}},
    };
}

} // namespace

QStringList Tables()
{
    QStringList names;
    const QList<TTable> tables = Definitions();
    for (const TTable &t : tables)
        names.append(t.Name);
    return names;
}

// The statements have no IF NOT EXISTS, so they need a database or schema that does not hold these
// tables yet.
QStringList Statements(TSqlBackend backend)
{
    // Both texts include PRIMARY KEY, so BUE001, the one column with the marker, needs no key
    // clause of its own. A backend other than SQLite gets the PostgreSQL form.
    const QString serial =
        backend == TSqlBackend::SQLite ? u"INTEGER PRIMARY KEY AUTOINCREMENT"_s : u"SERIAL PRIMARY KEY"_s;
    QStringList statements;
    const QList<TTable> tables = Definitions();
    for (const TTable &t : tables) {
        statements.append(u"CREATE TABLE %1 (%2)"_s.arg(t.Name, QString(t.Columns).replace(u"%SERIAL%"_s, serial)));
        // An index comes after its table, which must exist first. Its name joins table and column,
        // as in WVTKEA_KEA003, because index names must be unique across a SQLite database or a
        // PostgreSQL schema.
        for (const QString &column : t.Indexes)
            statements.append(u"CREATE INDEX %1_%2 ON %1 (%2)"_s.arg(t.Name, column));
    }
    return statements;
}

} // namespace DemoSchema
