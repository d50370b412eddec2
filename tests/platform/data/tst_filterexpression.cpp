/*
 * Checks the filter language by running expressions over a small store of four records and
 * comparing the numbers of the records that match. An expression is compiled once against the
 * field definitions, which is where bad names, syntax and literals raise an error, and is then
 * evaluated record by record. Both tests build a new store for each row of their table, so rows
 * cannot influence one another.
 */
#include "platform/data/FilterExpression.h"
#include "platform/data/RecordStore.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TRecordStore> Store()
{
    TFieldDefs defs;
    defs.Add(u"Name"_s, ftString, 20);
    defs.Add(u"Unit Price"_s, ftBCD);
    defs.Add(u"Qty"_s, ftInteger);
    defs.Add(u"Day"_s, ftDate);
    defs.Add(u"Ok"_s, ftBoolean);
    defs.Add(u"W"_s, ftFloat);
    auto store = std::make_unique<TRecordStore>(defs);
    // The expected row numbers in matches_data are positions in this list, counted from 0. Row 2
    // has values only for Qty and W, so it is the one that tells null handling apart; changing or
    // reordering records means revising those lists.
    const QList<QVariantList> rows = {{u"Apple"_s, u"1.50"_s, 3, QDate(2006, 1, 1), true, 0.5},
                                      {u"O'Brien"_s, u"2"_s, 7, QDate(2006, 1, 2), false, QVariant()},
                                      {QVariant(), QVariant(), 1, QVariant(), QVariant(), -1.0},
                                      {u"apricot"_s, u"0.25"_s, 5, QDate(2006, 1, 3), true, 2.0}};
    for (const QVariantList &row : rows) {
        const int r = store->AppendRow();
        for (int c = 0; c < row.size(); ++c)
            store->SetValue(c, r, row[c]);
    }
    return store;
}

} // namespace

class TstFilterExpression : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data();
    void matches();
    void rejects_data();
    void rejects();
};

void TstFilterExpression::matches_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("options");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("text") << u"[Name]='Apple'"_s << 0 << QList<int>{0};
    QTest::newRow("bare name") << u"Name = 'Apple'"_s << 0 << QList<int>{0};
    QTest::newRow("case") << u"[Name]='apple'"_s << 0 << QList<int>{};
    // The same expression as the row above finds nothing without this option, so case counts by
    // default.
    QTest::newRow("case-insensitive") << u"[Name]='apple'"_s << int(foCaseInsensitive) << QList<int>{0};
    QTest::newRow("partial") << u"[Name]='Ap*'"_s << 0 << QList<int>{0};
    QTest::newRow("partial, any case") << u"[Name]='ap*'"_s << int(foCaseInsensitive) << QList<int>{0, 3};
    // With partial comparison off the asterisk is an ordinary character, and no name contains one.
    QTest::newRow("no partial") << u"[Name]='Ap*'"_s << int(foNoPartialCompare) << QList<int>{};
    QTest::newRow("quote doubled") << u"[Name]='O''Brien'"_s << 0 << QList<int>{1};
    // Text between hash marks may contain an apostrophe without doubling it.
    QTest::newRow("hash text") << u"([Name]=#O'Brien#)"_s << 0 << QList<int>{1};
    QTest::newRow("and is null") << u"[Qty]=1 and [Name] IS NULL"_s << 0 << QList<int>{2};
    QTest::newRow("is not null") << u"Day IS NOT NULL AND Qty > 3"_s << 0 << QList<int>{1, 3};
    QTest::newRow("equals Null") << u"(Name=Null)"_s << 0 << QList<int>{2};
    // A null name is neither equal nor unequal to a text, so row 2 is left out here too.
    QTest::newRow("not equal skips null") << u"Name <> 'Apple'"_s << 0 << QList<int>{1, 3};
    QTest::newRow("space in name") << u"[Unit Price] >= 1.5"_s << 0 << QList<int>{0, 1};
    // The operator must keep its direction when the literal comes first: 2 > price holds for 1.50
    // and 0.25, but not for 2.
    QTest::newRow("literal first") << u"2 > [Unit Price]"_s << 0 << QList<int>{0, 3};
    // Row 0 falls on the excluded lower bound and row 3 on the included upper one. Date literals
    // work in hash marks and in apostrophes.
    QTest::newRow("date") << u"[Day] > #2006-01-01# and [Day] <= '2006-01-03'"_s << 0 << QList<int>{1, 3};
    QTest::newRow("boolean") << u"Ok = True"_s << 0 << QList<int>{0, 3};
    QTest::newRow("negative") << u"W < -0.5"_s << 0 << QList<int>{2};
    QTest::newRow("like") << u"Name LIKE '*ri*'"_s << 0 << QList<int>{1, 3};
    // Apple and apricot both begin with the letter when case is ignored, and the null name does
    // not satisfy NOT LIKE, which leaves row 1.
    QTest::newRow("not like") << u"Name NOT LIKE 'A%'"_s << int(foCaseInsensitive) << QList<int>{1};
    // NOT leaves rows 2 and 3, with quantities 1 and 5; the name test then removes row 2.
    QTest::newRow("or and not") << u"NOT (Qty = 3 OR Qty = 7) AND Name IS NOT NULL"_s << 0 << QList<int>{3};
    QTest::newRow("integer against decimal text") << u"Qty = 5.0"_s << 0 << QList<int>{};
}

void TstFilterExpression::matches()
{
    QFETCH(QString, expression);
    QFETCH(int, options);
    QFETCH(QList<int>, rows);
    auto store = Store();
    QList<int> matched;
    try {
        // Compiling is inside the try block as well, because a literal that does not suit its
        // field is already refused here.
        const TFilterExpression filter(expression, store->FieldDefs(), TFilterOptions(options));
        for (int r = 0; r < store->RowCount(); ++r) {
            if (filter.Matches(*store, r))
                matched << r;
        }
    } catch (const EDatabaseError &e) {
        // "Qty = 5.0": an integer field does not take a fraction.
        QVERIFY2(rows.isEmpty(), qPrintable(e.Message()));
    }
    // After an exception the list is still empty, so this also holds for the row that expects an
    // error.
    QCOMPARE(matched, rows);
}

void TstFilterExpression::rejects_data()
{
    QTest::addColumn<QString>("expression");
    QTest::newRow("unknown field") << u"[Nope]='x'"_s;
    QTest::newRow("unterminated text") << u"Name='x"_s;
    QTest::newRow("missing bracket") << u"[Name='x'"_s;
    QTest::newRow("missing paren") << u"(Name='x'"_s;
    QTest::newRow("dangling and") << u"Name='x' and"_s;
    // Without a field on either side nothing determines the type to compare in.
    QTest::newRow("two literals") << u"'a'='b'"_s;
    QTest::newRow("bad number for field") << u"Qty='many'"_s;
    QTest::newRow("bad date for field") << u"Day=#2006-13-01#"_s;
    // Null can be tested with an equals sign, as in matches_data, but it has no order.
    QTest::newRow("null with less") << u"Qty < Null"_s;
    QTest::newRow("trailing junk") << u"Qty=1 Qty=2"_s;
}

void TstFilterExpression::rejects()
{
    QFETCH(QString, expression);
    auto store = Store();
    // Constructing the filter must already throw; no record is evaluated.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, TFilterExpression(expression, store->FieldDefs(), {}));
}

QTEST_GUILESS_MAIN(TstFilterExpression)
#include "tst_filterexpression.moc"
