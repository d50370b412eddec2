/*
 * Checks that packets of XML text and the records they describe turn into each other without loss,
 * and that broken packets are refused with a telling message. Three forms are covered: plain data,
 * a delta holding changes alone, and a snapshot of records with their pending changes. For each
 * form one test makes or takes a good packet, reads it, writes it again and compares values and
 * text, while a data-driven pair feeds in bad packets and looks for a fragment of the error. The
 * plain reader is also shown to turn down the other two forms.
 */
#include "platform/data/DataPacket.h"

#include "platform/data/RecordStore.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The columns and two rows of a packet as a client data set writes it.
const QString Sample =
    uR"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="ID" fieldtype="i4" required="true"/><FIELD attrname="NAME" fieldtype="string" WIDTH="40"/><FIELD attrname="NAME_U" fieldtype="string.uni" WIDTH="80"/><FIELD attrname="QTY" fieldtype="i2"/><FIELD attrname="WEIGHT" fieldtype="r8"/><FIELD attrname="PRICE" fieldtype="r8" SUBTYPE="Money"/><FIELD attrname="AMOUNT" fieldtype="fixed" DECIMALS="2" WIDTH="18"/><FIELD attrname="SHIPDATE" fieldtype="date"/><FIELD attrname="CREATED" fieldtype="dateTime"/><FIELD attrname="ACTIVE" fieldtype="boolean"/><FIELD attrname="NOTE" fieldtype="bin.hex" SUBTYPE="Text" WIDTH="1"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW ID="1" NAME="Taipei Trading" NAME_U="臺北商行" QTY="12" WEIGHT="3.5" PRICE="102.875" AMOUNT="1234.50" SHIPDATE="20060101" CREATED="20060101T08:30:00000" ACTIVE="TRUE" NOTE="line1&#013;&#010;line2"/><ROW ID="2" NAME="O&apos;Brien" QTY="-3" AMOUNT="0" CREATED="20060228T13:45:10500" ACTIVE="FALSE"/></ROWDATA></DATAPACKET>)"_s;

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it fills the table whose rows the slot of the same name fetches, one run per row.
class TstDataPacket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAndWritesTheSample();
    void refusesMalformedPackets_data();
    void refusesMalformedPackets();
    void deltaRoundTrip();
    void refusesMalformedDeltas_data();
    void refusesMalformedDeltas();
    void snapshotKeepsPendingChanges();
    void refusesMalformedSnapshots_data();
    void refusesMalformedSnapshots();
};

// Reads the fixed text first and checks single values against it, then relies on that store as the
// reference for the written packet. A reader and writer that were wrong in the same way would pass
// the second half but not the first.
void TstDataPacket::readsAndWritesTheSample()
{
    QString error;
    const auto store = DataPacket::Read(Sample, &error);
    // QVERIFY2 leaves the test when the result is null, so the dereference below is reached only
    // with a store.
    QVERIFY2(store, qPrintable(error));
    const TFieldDefs &defs = store->FieldDefs();
    QCOMPARE(defs.Count(), 11);
    QCOMPARE(defs[0].DataType, ftInteger);
    QVERIFY(defs[0].Required);
    QCOMPARE(defs[2].DataType, ftWideString);
    // The sample gives NAME_U a WIDTH of 80, which becomes a size of 40: for string.uni the width
    // counts two for each character.
    QCOMPARE(defs[2].Size, 40);
    // PRICE and WEIGHT are both r8; the SUBTYPE "Money" is what makes this one a currency field.
    // In the same way "Text" makes the bin.hex column NOTE a memo.
    QCOMPARE(defs[5].DataType, ftCurrency);
    QCOMPARE(defs[10].DataType, ftMemo);
    QCOMPARE(store->RowCount(), 2);
    // Value takes the column first and the row second, both from zero, so this is NAME_U of the
    // first row.
    QCOMPARE(store->Value(2, 0).toString(), u"臺北商行"_s);
    QCOMPARE(store->Value(1, 1).toString(), u"O'Brien"_s);
    // The packet holds "1234.50" and the expected value is made from "1234.5"; both must give the
    // same text, so the trailing zero does not count.
    QCOMPARE(store->Value(6, 0).value<TDecimal>().ToString(), TDecimal::FromText(u"1234.5")->ToString());
    QCOMPARE(store->Value(7, 0).toDate(), QDate(2006, 1, 1));
    // The packet writes seconds and milliseconds with nothing between them: in "13:45:10500" the
    // last part is 10 seconds and 500 milliseconds.
    QCOMPARE(store->Value(8, 1).toDateTime(), QDateTime(QDate(2006, 2, 28), QTime(13, 45, 10, 500)));
    QCOMPARE(store->Value(9, 1).toBool(), false);
    // The line break is held as character references in the packet. A raw one inside an attribute
    // would reach the reader as a space, by the XML rules for attribute values.
    QCOMPARE(store->Value(10, 0).toString(), u"line1\r\nline2"_s);
    // The second row has no WEIGHT attribute, and a missing attribute reads as null.
    QVERIFY(store->IsNull(4, 1));

    // Written and read again, the packet holds the same columns and values.
    const QString written = DataPacket::Write(*store);
    QVERIFY(written.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  <DATAPACKET"_s));
    // NOTE holds a line feed, so this also shows that the writer escapes it rather than putting it
    // out raw.
    QVERIFY(!written.contains(u'\n'));
    const auto again = DataPacket::Read(written, &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(again->FieldDefs(), store->FieldDefs());
    QCOMPARE(again->RowCount(), store->RowCount());
    for (int row = 0; row < store->RowCount(); ++row)
        for (int column = 0; column < store->ColumnCount(); ++column)
            QCOMPARE(again->Value(column, row), store->Value(column, row));
    // The text must reproduce itself as well, which catches a difference in types or attributes
    // that equal values would hide.
    QCOMPARE(DataPacket::Write(*again), written);
}

// Each row pairs a packet with a part of the message expected for it, so that a packet refused for
// some other reason fails the test.
void TstDataPacket::refusesMalformedPackets_data()
{
    QTest::addColumn<QString>("packet");
    QTest::addColumn<QString>("reason");

    // One i2 column and an open ROWDATA; with the tail behind it the packet is good, so a row
    // placed between the two is the only thing that can be wrong.
    const QString head = u"<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"ID\" fieldtype=\"i2\"/>"
                         u"</FIELDS></METADATA><ROWDATA>"_s;
    const QString tail = u"</ROWDATA></DATAPACKET>"_s;
    QTest::newRow("empty") << QString() << u"Not a valid data packet"_s;
    QTest::newRow("not well-formed") << head + u"<ROW ID=\"1\">"_s + tail << u"line 1"_s;
    QTest::newRow("other document") << u"<xml/>"_s << u"not <DATAPACKET>"_s;
    QTest::newRow("no metadata") << u"<DATAPACKET><ROWDATA/></DATAPACKET>"_s << u"unexpected element"_s;
    QTest::newRow("unknown type")
        << u"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"nested\"/></FIELDS></METADATA></DATAPACKET>"_s
        << u"unknown type 'nested'"_s;
    QTest::newRow("undeclared field") << head + u"<ROW X=\"1\"/>"_s + tail << u"undeclared field 'X'"_s;
    QTest::newRow("not a number") << head + u"<ROW ID=\"abc\"/>"_s + tail << u"'abc' is not a value"_s;
    // 70000 is a proper number but lies above 32767, the largest 16-bit signed integer.
    QTest::newRow("out of range") << head + u"<ROW ID=\"70000\"/>"_s + tail << u"does not fit"_s;
    const QString dated = u"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"D\" fieldtype=\"dateTime\"/></FIELDS>"
                          u"</METADATA><ROWDATA><ROW D=\"%1\"/></ROWDATA></DATAPACKET>"_s;
    // The digits have the right form, but February has no 30th; the form alone is not enough.
    QTest::newRow("no such day") << dated.arg(u"20060230T08:00:00000"_s) << u"'20060230T08:00:00000' is not"_s;
    // Seven digits stand before the T where a date needs eight.
    QTest::newRow("short year") << dated.arg(u"0601010T08:00:00"_s) << u"is not a value of field 'D'"_s;
    QTest::newRow("bad time") << dated.arg(u"20060101T25:00:00"_s) << u"is not a value of field 'D'"_s;
    QTest::newRow("time without seconds") << dated.arg(u"20060101T08:00"_s) << u"is not a value of field 'D'"_s;
    // The ID is good here, so the RowState alone must cause the refusal. Taking such a row as
    // plain data would lose the fact that it is a change.
    QTest::newRow("pending changes") << head + u"<ROW RowState=\"4\" ID=\"1\"/>"_s + tail << u"RowState 4"_s;
}

void TstDataPacket::refusesMalformedPackets()
{
    QFETCH(QString, packet);
    QFETCH(QString, reason);

    QString error;
    // The result is tested before the message, since the message matters only once the read has
    // failed.
    QVERIFY(!DataPacket::Read(packet, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

// Builds one insert, one delete and two modifications by hand, then checks what survives the text.
// The two modifications cover the cases easiest to mix up: a field set to null, a field left alone
// and a field set to empty text.
void TstDataPacket::deltaRoundTrip()
{
    using DataPacket::TChangeKind;
    DataPacket::TDelta delta;
    delta.Fields.Add(u"ID"_s, ftInteger, 0, true);
    delta.Fields.Add(u"NAME"_s, ftString, 20);
    delta.Fields.Add(u"QTY"_s, ftSmallint);
    delta.Fields.Add(u"DAY"_s, ftDate);
    const QDate day(2006, 1, 2);

    DataPacket::TDeltaRow insert;
    insert.Kind = TChangeKind::Insert;
    // Values stand in the order of the fields, and an invalid QVariant means null. The name holds
    // an ampersand, both kinds of quote and angle brackets, which would break the XML if written
    // unescaped.
    insert.Values = {3, u"Tom & \"Jerry's\" <shop>"_s, QVariant(), day};
    insert.Id = 7;
    DataPacket::TDeltaRow remove;
    remove.Kind = TChangeKind::Delete;
    // A delete carries only the record as it was; its Values stay empty.
    remove.Original = {1, u"Old"_s, 5, QVariant()};
    // NAME set to NULL, QTY left as it was, DAY set; an empty text is a value.
    DataPacket::TDeltaRow modify;
    // Values[1] and Values[2] are both invalid, so the values cannot tell "set to null" from "not
    // touched". Only the Changed flags do: true for NAME, false for QTY.
    modify.Kind = TChangeKind::Modify;
    modify.Original = {2, u"Keep"_s, 4, day};
    modify.Values = {QVariant(), QVariant(), QVariant(), day.addDays(1)};
    modify.Changed = {false, true, false, true};
    modify.Error = u"The record was changed by another user"_s;
    // A copy, so it keeps the kind and the original of the change above; values, flags and error
    // are replaced.
    DataPacket::TDeltaRow emptied = modify;
    emptied.Values = {QVariant(), u""_s, QVariant(), QVariant()};
    emptied.Changed = {false, true, false, false};
    emptied.Error.clear();
    delta.Rows = {insert, remove, modify, emptied};

    const QString packet = DataPacket::WriteDelta(delta);
    QVERIFY(!packet.contains(u'\n'));
    QVERIFY(packet.contains(u"DATASET_DELTA=\"1\""_s));
    QString error;
    const auto read = DataPacket::ReadDelta(packet, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->Fields, delta.Fields);
    QCOMPARE(read->Rows.size(), 4);
    QCOMPARE(read->Rows[0].Kind, TChangeKind::Insert);
    QCOMPARE(read->Rows[0].Values, insert.Values);
    QCOMPARE(read->Rows[0].Id, 7);
    QCOMPARE(read->Rows[1].Kind, TChangeKind::Delete);
    QCOMPARE(read->Rows[1].Original, remove.Original);
    const DataPacket::TDeltaRow &changed = read->Rows[2];
    QCOMPARE(changed.Kind, TChangeKind::Modify);
    QCOMPARE(changed.Original, modify.Original);
    QVERIFY(changed.IsChanged(1));
    // Changed but invalid: NAME was set to null. Were the flag lost, the change would look as if
    // it left NAME alone.
    QVERIFY(!changed.Values[1].isValid());
    QVERIFY(!changed.IsChanged(2));
    QCOMPARE(changed.Values[3].toDate(), day.addDays(1));
    QCOMPARE(changed.Error, modify.Error);
    QVERIFY(read->Rows[3].IsChanged(1));
    // A valid empty string is not equal to an invalid QVariant, so this fails if empty text comes
    // back as null.
    QCOMPARE(read->Rows[3].Values[1], QVariant(u""_s));
    QVERIFY(!read->Rows[3].IsChanged(3));
    QCOMPARE(DataPacket::WriteDelta(*read), packet);

    // The data packet reader does not take a delta for data.
    QVERIFY(!DataPacket::Read(packet, &error));
    QVERIFY2(error.contains(u"pending changes"_s), qPrintable(error));
}

// As these rows use it, RowState 1 marks an original, 4 an insert and 8 the new values of a
// modification. A modification takes two rows, the original directly followed by its change, and
// most of the cases break that pairing.
void TstDataPacket::refusesMalformedDeltas_data()
{
    QTest::addColumn<QString>("packet");
    QTest::addColumn<QString>("reason");

    // DATASET_DELTA="1" marks the packet as a delta, so the refusals below come from the rows and
    // not from the kind of packet.
    const QString head = u"<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"ID\" fieldtype=\"i2\"/>"
                         u"</FIELDS><PARAMS DATASET_DELTA=\"1\"/></METADATA><ROWDATA>"_s;
    const QString tail = u"</ROWDATA></DATAPACKET>"_s;
    // A row without a RowState is good in plain data but says nothing about a change, so a delta
    // has no place for it.
    QTest::newRow("no row state") << head + u"<ROW ID=\"1\"/>"_s + tail << u"not one of a change"_s;
    QTest::newRow("unknown row state") << head + u"<ROW RowState=\"64\" ID=\"1\"/>"_s + tail << u"RowState '64'"_s;
    QTest::newRow("change without original")
        << head + u"<ROW RowState=\"8\" ID=\"1\"/>"_s + tail << u"without its original"_s;
    QTest::newRow("original without change")
        << head + u"<ROW RowState=\"1\" ID=\"1\"/>"_s + tail << u"without their change"_s;
    // An insert has no original, so it cannot complete the pair that the first row opened.
    QTest::newRow("original then insert")
        << head + u"<ROW RowState=\"1\" ID=\"1\"/><ROW RowState=\"4\" ID=\"2\"/>"_s + tail << u"not a change"_s;
    // The Null attribute of CHANGE names the fields set to null, which a missing attribute could
    // not express: that means "unchanged". The name must be a declared field, as for a value.
    QTest::newRow("null of an undeclared field")
        << head + u"<ROW RowState=\"1\" ID=\"1\"/><ROW RowState=\"8\"><CHANGE Null=\"X\"/></ROW>"_s + tail
        << u"undeclared field 'X'"_s;
    // ID gets the value 2 and is also named as null; the two contradict each other, so neither is
    // chosen.
    QTest::newRow("null and a value")
        << head + u"<ROW RowState=\"1\" ID=\"1\"/><ROW RowState=\"8\" ID=\"2\"><CHANGE Null=\"ID\"/></ROW>"_s + tail
        << u"cannot set field 'ID'"_s;
    QTest::newRow("bad change number") << head + u"<ROW RowState=\"4\" ID=\"1\"><CHANGE Id=\"x\"/></ROW>"_s + tail
                                       << u"change number 'x'"_s;
    QTest::newRow("value out of range") << head + u"<ROW RowState=\"4\" ID=\"70000\"/>"_s + tail << u"does not fit"_s;
    QTest::newRow("not well-formed") << head + u"<ROW RowState=\"4\">"_s + tail << u"line 1"_s;
}

void TstDataPacket::refusesMalformedDeltas()
{
    QFETCH(QString, packet);
    QFETCH(QString, reason);

    QString error;
    QVERIFY(!DataPacket::ReadDelta(packet, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

// Six records cover the states a row can be in: unchanged, modified, deleted, inserted, modified
// to null, and inserted then deleted. The last has no entry in the changes and must vanish from
// the snapshot.
void TstDataPacket::snapshotKeepsPendingChanges()
{
    using DataPacket::TChangeKind;
    TFieldDefs defs;
    defs.Add(u"ID"_s, ftInteger);
    defs.Add(u"NAME"_s, ftString, 20);
    TRecordStore store(defs);
    // Returns the row's index in the store, which is the key the changes are recorded under.
    const auto add = [&](int id, const QVariant &name) {
        const int row = store.AppendRow();
        store.SetValue(0, row, id);
        store.SetValue(1, row, name);
        return row;
    };
    add(1, u"kept"_s);
    const int modified = add(2, u"new"_s);
    const int deleted = add(3, u"gone"_s);
    const int inserted = add(4, QVariant());
    const int nulled = add(5, QVariant());
    const int dropped = add(6, u"inserted, then deleted"_s);
    // Deleting only marks the row. The indexes taken above stay good, which the changes below
    // depend on.
    store.DeleteRow(deleted);
    store.DeleteRow(dropped);
    DataPacket::TRowChanges changes;
    changes.insert(modified, {TChangeKind::Modify, {2, u"old"_s}});
    changes.insert(deleted, {TChangeKind::Delete, {3, u"before"_s}});
    // An inserted record had no earlier values, so its original is an empty list.
    changes.insert(inserted, {TChangeKind::Insert, {}});
    changes.insert(nulled, {TChangeKind::Modify, {5, u"was set"_s}});

    const QString snapshot = DataPacket::WriteSnapshot(store, changes);
    QVERIFY(!DataPacket::Read(snapshot)); // plain data readers refuse pending changes
    DataPacket::TRowChanges read;
    QString error;
    const auto again = DataPacket::ReadSnapshot(snapshot, read, &error);
    QVERIFY2(again, qPrintable(error));
    // Six rows less the one inserted and then deleted. The row with a recorded delete is still
    // counted, since its change is still to be sent.
    QCOMPARE(again->RowCount(), 5);
    QCOMPARE(read.size(), 4);
    QCOMPARE(again->Value(1, 1), QVariant(u"new"_s));
    // The keys match those used for writing because the row left out was the last one; no later
    // row had to move up.
    QCOMPARE(read[1].Kind, TChangeKind::Modify);
    QCOMPARE(read[1].Original, (QVariantList{2, u"old"_s}));
    QVERIFY(again->IsDeleted(2));
    QCOMPARE(read[2].Original, (QVariantList{3, u"before"_s}));
    QCOMPARE(read[3].Kind, TChangeKind::Insert);
    QVERIFY(again->IsNull(1, 4));
    QCOMPARE(read[4].Original, (QVariantList{5, u"was set"_s}));
    QCOMPARE(DataPacket::WriteSnapshot(*again, read), snapshot);

    // The delta of those changes: in row order, ids the rows + 1.
    const DataPacket::TDelta delta = DataPacket::DeltaOf(*again, read);
    QCOMPARE(delta.Rows.size(), 4);
    QCOMPARE(delta.Rows[0].Id, 2);
    // The flags come from comparing original and current values: ID is 2 in both, NAME went from
    // "old" to "new".
    QVERIFY(delta.Rows[0].IsChanged(1) && !delta.Rows[0].IsChanged(0));
    QCOMPARE(delta.Rows[1].Kind, TChangeKind::Delete);
    QCOMPARE(delta.Rows[2].Kind, TChangeKind::Insert);
    QVERIFY(delta.Rows[3].IsChanged(1));
    QVERIFY(!delta.Rows[3].Values[1].isValid());
    // Without a change, no data packet row carries a RowState.
    QCOMPARE(DataPacket::WriteSnapshot(store, {}), DataPacket::Write(store));
}

// A snapshot's changed rows follow the rules of a delta's; plain rows may
// stand between them.
void TstDataPacket::refusesMalformedSnapshots_data()
{
    QTest::addColumn<QString>("packet");
    QTest::addColumn<QString>("reason");

    // A plain row comes first, so each bad row is met after a good one.
    const QString head = u"<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"ID\" fieldtype=\"i2\"/>"
                         u"</FIELDS><PARAMS/></METADATA><ROWDATA><ROW ID=\"1\"/>"_s;
    const QString tail = u"</ROWDATA></DATAPACKET>"_s;
    QTest::newRow("unknown row state") << head + u"<ROW RowState=\"64\" ID=\"2\"/>"_s + tail << u"RowState '64'"_s;
    QTest::newRow("change without original")
        << head + u"<ROW RowState=\"8\" ID=\"2\"/>"_s + tail << u"without its original"_s;
    QTest::newRow("original without change")
        << head + u"<ROW RowState=\"1\" ID=\"2\"/>"_s + tail << u"without their change"_s;
    // Plain rows may stand between changes but not inside a pair: the original with ID 2 must be
    // followed at once by its change.
    QTest::newRow("original then a plain row")
        << head + u"<ROW RowState=\"1\" ID=\"2\"/><ROW ID=\"3\"/>"_s + tail << u"not a change"_s;
    // An insert says null by leaving the attribute out, so naming ID in Null is refused here.
    QTest::newRow("null of an insert") << head + u"<ROW RowState=\"4\"><CHANGE Null=\"ID\"/></ROW>"_s + tail
                                       << u"cannot set field 'ID'"_s;
}

void TstDataPacket::refusesMalformedSnapshots()
{
    QFETCH(QString, packet);
    QFETCH(QString, reason);

    DataPacket::TRowChanges changes;
    QString error;
    QVERIFY(!DataPacket::ReadSnapshot(packet, changes, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // A failed read must leave no changes behind; a caller could otherwise apply them to a store
    // it never got.
    QVERIFY(changes.isEmpty());
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstDataPacket)
#include "tst_datapacket.moc"
