/*
 * Runs a TurClientDataSet against a fake application server and checks how it finds records and
 * how it opens. init() has the server hold a packet of four rows and fetches with a packet size of
 * one, so rows are still to come when a search starts. The tests compare the current record, the
 * scroll events and the calculated values after Locate and Lookup, and the filter text from
 * LocateFilter. The last test opens a second data set that gets its properties while it is
 * loading.
 */
#include "base/urClientDataSet.h"

#include "platform/core/TypInfo.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Field.h"
#include "platform/data/RecordStore.h"
#include "tests/support/FakeAppServer.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The table is registered on the server under this name and the data sets ask for it, so both
// sides have to use the same one.
const QString Provider = u"dspProxy"_s;

// CODE, NAME, QTY, DAY, AMT, NOTE; XYZ comes before X* so that a literal
// star compared as a prefix would find the wrong record.
QString Table()
{
    TFieldDefs defs;
    defs.Add(u"CODE"_s, ftString, 10);
    defs.Add(u"NAME"_s, ftWideString, 20);
    defs.Add(u"QTY"_s, ftInteger);
    defs.Add(u"DAY"_s, ftDate);
    // AMT needs a precision and a scale beside its type, so its definition is filled in by hand.
    TFieldDef amount;
    amount.Name = u"AMT"_s;
    amount.DataType = ftBCD;
    amount.Precision = 18;
    amount.Scale = 2;
    defs.Add(amount);
    defs.Add(u"NOTE"_s, ftMemo);
    TRecordStore store(defs);
    // Values stand in the order of the definitions, because the loop uses their index as the
    // column number. Only XYZ has a null QTY and DAY, so a null key has one possible answer. ABC
    // and abd differ in case: the prefix ab fits abd alone when case counts, and both, ABC first,
    // when it does not.
    const QList<QVariantList> rows = {
        {u"ABC"_s, u"O'Brien"_s, 1, QDate(2023, 5, 3), u"12.50"_s, u"a"_s},
        {u"abd"_s, u"Lee"_s, 2, QDate(2023, 5, 4), u"0"_s, {}},
        {u"XYZ"_s, u"臺北"_s, QVariant(), QVariant(), u"3"_s, {}},
        {u"X*"_s, u"Star"_s, 4, QDate(2023, 5, 6), {}, {}},
    };
    for (const QVariantList &values : rows) {
        const int row = store.AppendRow();
        for (int column = 0; column < values.size(); ++column)
            store.SetValue(column, row, values.at(column));
    }
    return DataPacket::Write(store);
}

} // namespace

class TstUrClientDataSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void locatesByFilter_data();
    void locatesByFilter();
    void refusesUnsupportedKeyTypes();
    void lookupComputesCalculatedFields();
    void activeOpensAfterLoading();

private:
    std::unique_ptr<TFakeAppServer> m_server;
    std::unique_ptr<TurClientDataSet> m_data;
};

// QTest calls this before each data row too, so no row starts from the position or the fetched
// records of the one before.
void TstUrClientDataSet::init()
{
    m_server = std::make_unique<TFakeAppServer>();
    m_server->SetTable(Provider, Table(), u"CODE"_s);
    m_data = std::make_unique<TurClientDataSet>(nullptr);
    m_data->SetRemoteServer(m_server.get());
    m_data->SetProviderName(Provider);
    m_data->SetPacketRecords(1);
    // The request goes to the server, so server, provider name and packet size have to be set
    // before it.
    m_data->SetData(m_data->DataRequest(QString()));
}

void TstUrClientDataSet::cleanup()
{
    // The data set holds a plain pointer to the server and therefore goes first.
    m_data.reset();
    m_server.reset();
}

void TstUrClientDataSet::locatesByFilter_data()
{
    QTest::addColumn<QString>("keyFields");
    QTest::addColumn<QVariant>("keyValues");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("found"); // CODE of the record found; empty: none

    // Options travel as int, a type a test column takes as it is; the test turns them back into
    // TLocateOptions.
    const int partial = int(loPartialKey);
    const int nocase = int(loCaseInsensitive);
    QTest::newRow("exact") << u"CODE"_s << QVariant(u"abd"_s) << 0 << u"abd"_s;
    QTest::newRow("partial key AB finds ABC") << u"CODE"_s << QVariant(u"AB"_s) << partial << u"ABC"_s;
    QTest::newRow("AB without partial key") << u"CODE"_s << QVariant(u"AB"_s) << 0 << QString();
    QTest::newRow("case insensitive") << u"CODE"_s << QVariant(u"ABD"_s) << nocase << u"abd"_s;
    QTest::newRow("case sensitive") << u"CODE"_s << QVariant(u"ABD"_s) << 0 << QString();
    QTest::newRow("partial and case insensitive") << u"CODE"_s << QVariant(u"ab"_s) << (partial | nocase) << u"ABC"_s;
    QTest::newRow("star without partial key is literal") << u"CODE"_s << QVariant(u"X*"_s) << 0 << u"X*"_s;
    QTest::newRow("quote doubled") << u"NAME"_s << QVariant(u"O'Brien"_s) << 0 << u"ABC"_s;
    // Pasted in without doubling its quotes, this key would read CODE='Q' or CODE<>'' and match
    // the first record.
    QTest::newRow("quotes cannot widen the filter") << u"CODE"_s << QVariant(u"Q' or CODE<>'"_s) << 0 << QString();
    QTest::newRow("wide text") << u"NAME"_s << QVariant(u"臺北"_s) << 0 << u"XYZ"_s;
    QTest::newRow("null key") << u"QTY"_s << QVariant() << 0 << u"XYZ"_s;
    QTest::newRow("null date") << u"DAY"_s << QVariant() << 0 << u"XYZ"_s;
    QTest::newRow("integer") << u"QTY"_s << QVariant(2) << 0 << u"abd"_s;
    QTest::newRow("integer as text") << u"QTY"_s << QVariant(u"4"_s) << 0 << u"X*"_s;
    // Only text that is a number as a whole may serve as an integer key. Copied unchecked into the
    // filter, this one would match ABC, whose QTY is 1.
    QTest::newRow("not a number") << u"QTY"_s << QVariant(u"4 or QTY>0"_s) << 0 << QString();
    QTest::newRow("date") << u"DAY"_s << QVariant(QDate(2023, 5, 4)) << 0 << u"abd"_s;
    QTest::newRow("decimal") << u"AMT"_s << QVariant(12.5) << 0 << u"ABC"_s;
    QTest::newRow("two fields") << u"CODE;QTY"_s << QVariant(QVariantList{u"abd"_s, 2}) << 0 << u"abd"_s;
    QTest::newRow("two fields, one differs") << u"CODE;QTY"_s << QVariant(QVariantList{u"abd"_s, 1}) << 0 << QString();
    // abd and Lee both begin with the keys given, but CODE has to match in full, and ab is not
    // abd.
    QTest::newRow("partial key only on the last field")
        << u"CODE;NAME"_s << QVariant(QVariantList{u"ab"_s, u"Le"_s}) << partial << QString();
    QTest::newRow("partial last field") << u"QTY;NAME"_s << QVariant(QVariantList{2, u"Le"_s}) << partial << u"abd"_s;
}

void TstUrClientDataSet::locatesByFilter()
{
    QFETCH(QString, keyFields);
    QFETCH(QVariant, keyValues);
    QFETCH(int, options);
    QFETCH(QString, found);

    int scrolls = 0;
    m_data->SetAfterScroll(
        TMethod::FromCallable<TDataSetNotifyEvent>(m_data.get(), m_data.get(), [&scrolls](TDataSet *) { ++scrolls; }));
    m_data->First();
    // First() may scroll by itself, so counting starts after it.
    scrolls = 0;
    // Every record is fetched first, so the last ones are found too.
    QCOMPARE(m_data->Locate(keyFields, keyValues, TLocateOptions(options)), !found.isEmpty());
    QCOMPARE(m_data->RecordCount(), 4);
    QVERIFY(!m_data->HasMoreRecords());
    // A failed search leaves the cursor on ABC, where First() put it, and raises no event.
    if (found.isEmpty()) {
        QCOMPARE(m_data->FieldByName(u"CODE")->AsString(), u"ABC"_s);
        QCOMPARE(scrolls, 0);
    } else {
        QCOMPARE(m_data->FieldByName(u"CODE")->AsString(), found);
        // A hit raises exactly one event, even when the record found is ABC and the cursor was
        // already there.
        QCOMPARE(scrolls, 1);
    }
}

void TstUrClientDataSet::refusesUnsupportedKeyTypes()
{
    // QFAIL leaves the test if nothing is thrown, so the handler sees only the error from Locate,
    // which has to name the refused field.
    try {
        m_data->Locate(u"NOTE"_s, u"a"_s, {});
        QFAIL("a memo key was taken");
    } catch (const EDatabaseError &e) {
        QVERIFY2(e.Message().contains(u"'NOTE'"_s), qPrintable(e.Message()));
    }
    // Fields and values pair up by position. The quote in it's is doubled and the date is written
    // year first.
    QCOMPARE(TurClientDataSet::LocateFilter({m_data->FieldByName(u"NAME"), m_data->FieldByName(u"DAY")},
                                            {u"it's"_s, QDate(2023, 5, 3)}, true),
             u"[NAME]='it''s' and [DAY]='2023-05-03'"_s);
}

void TstUrClientDataSet::lookupComputesCalculatedFields()
{
    // TWICE has no column in the packet, so the fields are made by hand, which is done while the
    // data set is closed.
    m_data->Close();
    for (const QString &name : {u"CODE"_s, u"QTY"_s}) {
        auto *field = new TField(m_data.get(), name == u"QTY" ? ftInteger : ftString);
        field->SetFieldName(name);
        field->SetDataSet(m_data.get());
    }
    auto *twice = new TField(m_data.get(), ftInteger);
    twice->SetFieldName(u"TWICE"_s);
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(m_data.get());
    m_data->SetOnCalcFields(TMethod::FromCallable<TDataSetNotifyEvent>(m_data.get(), m_data.get(), [](TDataSet *ds) {
        ds->FieldByName(u"TWICE")->SetAsInteger(ds->FieldByName(u"QTY")->AsInteger() * 2);
    }));
    m_data->Open();
    m_data->First();

    // ABC is current, yet the handler has to see the QTY of X*, giving 4 * 2 = 8. Several result
    // fields come back as a list in the order asked for, a single one as a plain value, and no
    // match as an invalid variant.
    QCOMPARE(m_data->Lookup(u"CODE"_s, u"X*"_s, u"TWICE;QTY"_s), QVariant(QVariantList{8, 4}));
    QCOMPARE(m_data->Lookup(u"CODE"_s, u"abd"_s, u"TWICE"_s), QVariant(4));
    QVERIFY(!m_data->Lookup(u"CODE"_s, u"none"_s, u"TWICE"_s).isValid());
    // The visible record and its calculated value stay.
    QCOMPARE(m_data->FieldByName(u"CODE")->AsString(), u"ABC"_s);
    QCOMPARE(twice->AsInteger(), 2);
    // Lookup may not leave the data set in a state used only for calculating.
    QCOMPARE(m_data->State(), dsBrowse);
}

void TstUrClientDataSet::activeOpensAfterLoading()
{
    // Active is stored after the properties it needs.
    QStringList names;
    for (const QMetaProperty &p : TypInfo::GetPropList(m_data.get()))
        names.append(QString::fromLatin1(p.name()));
    // With a second entry for Active, indexOf below would judge only the first.
    QCOMPARE(names.count(u"Active"_s), 1);
    QVERIFY(names.indexOf(u"Active"_s) > names.indexOf(u"ProviderName"_s));

    TurClientDataSet data(nullptr);
    data.BeginLoading();
    // While loading, the value is accepted but opening waits, since server and provider are not
    // set yet. EndLoading() then opens the data set.
    QVERIFY(TypInfo::SetPropValue(&data, u"Active", true));
    QVERIFY(!data.Active());
    data.SetRemoteServer(m_server.get());
    QVERIFY(TypInfo::SetPropValue(&data, u"ProviderName", Provider));
    data.EndLoading();
    QVERIFY(data.Active());
    // No packet size was set here, so the whole table arrives on opening.
    QCOMPARE(data.RecordCount(), 4);
}

// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TstUrClientDataSet)
#include "tst_urclientdataset.moc"
