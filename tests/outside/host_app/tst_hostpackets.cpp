// What the host reads from the plug-in (packets, parameter blocks, exec
// statements, scripts) and what it writes (record sets, context documents).
#include "outside/host_app/ContextDocument.h"
#include "outside/host_app/FormScript.h"
#include "outside/host_app/HostConnection.h"
#include "outside/host_app/HostPackets.h"
#include "outside/host_app/ProcedureCall.h"
#include "outside/host_app/RecordSetText.h"
#include "platform/data/RecordSetReader.h"
#include "platform/data/RecordStore.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TRecordSetColumn)

class tst_HostPackets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sqlPacket_data()
    {
        QTest::addColumn<QString>("packet");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("maxRows");
        QTest::newRow("plain") << u"<MOX><ServerPack MaxRows=\"0\"><SQL><![CDATA[select 1]]></SQL></ServerPack></MOX>"_s
                               << true << u"select 1"_s << 0;
        QTest::newRow("split ]]>")
            << u"<MOX><ServerPack MaxRows=\"5\"><SQL><![CDATA[a ]]]]><![CDATA[> b]]></SQL></ServerPack></MOX>"_s << true
            << u"a ]]> b"_s << 5;
        QTest::newRow("unclosed") << u"<MOX><ServerPack MaxRows=\"0\"><SQL>select 1"_s << false << QString() << 0;
        QTest::newRow("other root") << u"<XOM><ServerPack><SQL>x</SQL></ServerPack></XOM>"_s << false << QString() << 0;
        QTest::newRow("no SQL") << u"<MOX><ServerPack MaxRows=\"0\"/></MOX>"_s << false << QString() << 0;
        QTest::newRow("bad row limit") << u"<MOX><ServerPack MaxRows=\"x\"><SQL>a</SQL></ServerPack></MOX>"_s << false
                                       << QString() << 0;
        QTest::newRow("empty") << QString() << false << QString() << 0;
    }
    void sqlPacket()
    {
        QFETCH(QString, packet);
        QFETCH(bool, ok);
        QFETCH(QString, sql);
        QFETCH(int, maxRows);
        QString error;
        const std::optional<TSqlPacket> p = HostPackets::ParseSql(packet, &error);
        QCOMPARE(bool(p), ok);
        if (!ok) {
            QVERIFY(error.startsWith(u"malformed SQL packet"_s));
            return;
        }
        QCOMPARE(p->Sql, sql);
        QCOMPARE(p->MaxRows, maxRows);
    }

    void codePacket()
    {
        const std::optional<TCodePacket> p =
            HostPackets::ParseCode(u"<MOX><Code Name=\"MOXDFA\" ID=\"001\" MaxRows=\"-1\" "
                                   u"OrderBy=\"\"/><Filter><![CDATA[DFA002 like 'A%']]></Filter>"
                                   "<Values><Value2>b</Value2><Value1>a &lt; &amp;</Value1></Values></MOX>"_s);
        QVERIFY(p);
        QCOMPARE(p->Name, u"MOXDFA"_s);
        QCOMPARE(p->Id, u"001"_s);
        QCOMPARE(p->MaxRows, -1);
        QCOMPARE(p->Filter, u"DFA002 like 'A%'"_s);
        QCOMPARE(p->Values, QStringList({u"a < &"_s, u"b"_s}));
        QVERIFY(
            HostPackets::ParseCode(u"<MOX><Code Name=\"X\" ID=\"1\" MaxRows=\"-1\" OrderBy=\"\"/><Values/></MOX>"_s));
        QVERIFY(!HostPackets::ParseCode(u"<MOX><Values/></MOX>"_s));
        QVERIFY(!HostPackets::ParseCode(u"<MOX><Code Name=\"X\"/><Values><Other/></Values></MOX>"_s));
    }

    void parameterBlock()
    {
        const std::optional<QList<TFormParam>> block = HostPackets::ParseParams(
            u"<TableName><![CDATA[MOXDDA]]></TableName><ReturnFields><![CDATA[DDA001\t]]></ReturnFields><Value><![CDATA[]]></Value>"_s);
        QVERIFY(block);
        QCOMPARE(block->size(), 3);
        QCOMPARE(HostPackets::ParamValue(*block, u"returnfields"), u"DDA001\t"_s);
        QVERIFY(HostPackets::ParseParams(QString())->isEmpty());
        QVERIFY(!HostPackets::ParseParams(u"<A><![CDATA[x]]>"_s));
    }

    void procedureCall_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("ok");
        QTest::newRow("system form") << u"exec dbo.SaveToMOXBUE @BUE002='A', @BUE003='O''B', @BUE004=12, @BUE005=NULL"_s
                                     << true;
        QTest::newRow("brackets") << u"EXECUTE [dbo].[SaveToMOXBUE] @BUE002 = N'臺'"_s << true;
        QTest::newRow("no value") << u"exec SaveToMOXBUE @BUE002="_s << false;
        QTest::newRow("expression") << u"exec SaveToMOXBUE @BUE002=DDA001"_s << false;
        QTest::newRow("two statements") << u"exec SaveToMOXBUE @BUE002='a' delete from MOXBUE"_s << false;
        QTest::newRow("open quote") << u"exec SaveToMOXBUE @BUE002='a"_s << false;
    }
    void procedureCall()
    {
        QFETCH(QString, sql);
        QFETCH(bool, ok);
        QVERIFY(ProcedureCall::IsCall(sql));
        const std::optional<TProcedureCall> call = ProcedureCall::Parse(sql);
        QCOMPARE(bool(call), ok);
        if (!ok)
            return;
        QCOMPARE(call->Name, u"SaveToMOXBUE"_s);
        if (call->Params.size() == 4) {
            QCOMPARE(call->Param(u"bue003").toString(), u"O'B"_s);
            QCOMPARE(call->Param(u"BUE004").toString(), u"12"_s);
            QVERIFY(call->Param(u"BUE005").isNull());
        } else {
            QCOMPARE(call->Param(u"BUE002").toString(), u"臺"_s);
        }
    }

    void formScript()
    {
        TFormScript script;
        QVERIFY(script.AddLine(u"# comment"_s));
        QVERIFY(script.AddLine(u"UWCALENDAR text 20240115"_s));
        QVERIFY(script.AddLine(u"uwcommon select DDA001=W01, W02"_s));
        QVERIFY(script.AddLine(u"* text a\\tb\\rc"_s));
        QVERIFY(!script.AddLine(u"UWcommon pick W01"_s));
        QCOMPARE(script.Remaining(), 3);
        const auto calendar = script.Take(u"UWCALENDAR"_s);
        QVERIFY(calendar && calendar->Kind == TFormAnswer::Text && calendar->Value == u"20240115"_s);
        const auto picker = script.Take(u"UWcommon"_s);
        QVERIFY(picker && picker->Kind == TFormAnswer::Select);
        QCOMPARE(picker->Column, u"DDA001"_s);
        QCOMPARE(picker->Values, QStringList({u"W01"_s, u"W02"_s}));
        const auto any = script.Take(u"UWgoods"_s);
        QVERIFY(any && any->Value == u"a\tb\rc"_s);
        QVERIFY(!script.Take(u"UWgoods"_s));
    }

    void recordSetNames()
    {
        TRecordSetText text({{u"KEA001"_s, QMetaType::QString},
                             {u"count(*)"_s, QMetaType::Int},
                             {u"KEA001"_s, QMetaType::Double},
                             {u"DT"_s, QMetaType::QDateTime}});
        text.AddRow({u"A<&'\"\t"_s, 3, 1.5, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))});
        text.AddRow({QVariant(), QVariant(), QVariant(), QVariant()});
        const QString xml = text.Text();
        QXmlStreamReader reader(xml);
        QStringList names, rsNames;
        QList<QXmlStreamAttributes> rows;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == u"AttributeType"_s) {
                names.append(reader.attributes().value(u"name"_s).toString());
                rsNames.append(reader.attributes().value(u"urn:schemas-microsoft-com:rowset"_s, u"name"_s).toString());
            }
            if (reader.isStartElement() && reader.name() == u"row"_s)
                rows.append(reader.attributes());
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(names, QStringList({u"KEA001"_s, u"c1"_s, u"c2"_s, u"DT"_s}));
        QCOMPARE(rsNames, QStringList({QString(), u"count(*)"_s, u"KEA001"_s, QString()}));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(u"KEA001"_s).toString(), u"A<&'\"\t"_s);
        QCOMPARE(rows[0].value(u"c2"_s).toString(), u"1.5"_s);
        QCOMPARE(rows[0].value(u"DT"_s).toString(), u"2024-01-02T03:04:05"_s);
        QCOMPARE(rows[1].size(), 0);
    }

    // What the data layer's reader makes of each column type the drivers
    // report, with values as the drivers give them or needing a conversion.
    void recordSetTypes_data()
    {
        QTest::addColumn<TRecordSetColumn>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("text");
        const auto column = [](QMetaType::Type type, int length = -1, int precision = -1, int scale = -1) {
            return TRecordSetColumn{u"V"_s, type, length, precision, scale};
        };
        QTest::newRow("text") << column(QMetaType::QString) << QVariant(u"臺 <&'>\r\n"_s) << int(ftWideString) << 4000
                              << u"臺 <&'>\r\n"_s;
        QTest::newRow("text of a known length")
            << column(QMetaType::QString, 20) << QVariant(u"ab"_s) << int(ftWideString) << 20 << u"ab"_s;
        QTest::newRow("unknown type") << column(QMetaType::UnknownType) << QVariant(u"x"_s) << int(ftWideString) << 4000
                                      << u"x"_s;
        QTest::newRow("number in a text column")
            << column(QMetaType::QString) << QVariant(qlonglong(12)) << int(ftWideString) << 4000 << u"12"_s;
        QTest::newRow("int") << column(QMetaType::Int) << QVariant(-42) << int(ftInteger) << 0 << u"-42"_s;
        QTest::newRow("int given as 64 bits")
            << column(QMetaType::Int) << QVariant(qlonglong(7)) << int(ftInteger) << 0 << u"7"_s;
        QTest::newRow("int64") << column(QMetaType::LongLong) << QVariant(qlonglong(5000000000)) << int(ftLargeint) << 0
                               << u"5000000000"_s;
        QTest::newRow("float") << column(QMetaType::Double, 8) << QVariant(0.1) << int(ftFloat) << 0 << u"0.1"_s;
        QTest::newRow("float given as an integer")
            << column(QMetaType::Double) << QVariant(qlonglong(3)) << int(ftFloat) << 0 << u"3"_s;
        QTest::newRow("float given as text")
            << column(QMetaType::Double) << QVariant(u"2.5"_s) << int(ftFloat) << 0 << u"2.5"_s;
        QTest::newRow("decimal") << column(QMetaType::Double, -1, 18, 4) << QVariant(1234.5678) << int(ftBCD) << 4
                                 << u"1234.5678"_s;
        QTest::newRow("wide decimal") << column(QMetaType::Double, -1, 28, 10) << QVariant(-0.3) << int(ftFMTBcd) << 10
                                      << u"-0.3"_s;
        QTest::newRow("decimal beyond doubles") << column(QMetaType::Double, -1, 38, 0) << QVariant(1e30)
                                                << int(ftFMTBcd) << 0 << u"1000000000000000000000000000000"_s;
        QTest::newRow("boolean") << column(QMetaType::Bool) << QVariant(true) << int(ftBoolean) << 0 << u"True"_s;
        QTest::newRow("date") << column(QMetaType::QDate) << QVariant(QDate(2024, 2, 29)) << int(ftDate) << 0
                              << u"2024-02-29"_s;
        QTest::newRow("date-time") << column(QMetaType::QDateTime)
                                   << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 120)))
                                   << int(ftTimeStamp) << 0 << u"1999-12-31 23:59:58"_s;
        QTest::newRow("time") << column(QMetaType::QTime) << QVariant(QTime(8, 30)) << int(ftTime) << 0
                              << u"08:30:00"_s;
        QTest::newRow("bytes") << column(QMetaType::QByteArray) << QVariant(QByteArray("\0\xff", 2)) << int(ftBlob) << 0
                               << u"\0\u00ff"_s;
    }
    void recordSetTypes()
    {
        QFETCH(TRecordSetColumn, column);
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QString, text);
        TRecordSetText answer({column});
        answer.AddRow({value});
        answer.AddRow({QVariant(QMetaType(column.Type))});
        QString error;
        const std::shared_ptr<TRecordStore> store = TRecordSetReader::Read(answer.Text().toUtf8(), &error);
        QVERIFY2(store, qPrintable(error));
        QCOMPARE(store->RowCount(), 2);
        const TFieldDef &def = store->FieldDefs()[0];
        QCOMPARE(int(def.DataType), type);
        QCOMPARE(DataTypes::IsDecimalType(def.DataType) ? def.Scale : def.Size, size);
        const QVariant read = store->Column(0).Value(0);
        if (def.DataType == ftBlob)
            QCOMPARE(read.toByteArray(), value.toByteArray());
        else
            QCOMPARE(DataTypes::ValueToText(read), text);
        QVERIFY(store->Column(0).IsNull(1));
    }

    void recordSetBadValue()
    {
        TRecordSetText text({{u"N"_s, QMetaType::Int}, {u"S"_s, QMetaType::QString}});
        text.AddRow({1, u"a"_s});
        QVERIFY_THROWS_EXCEPTION(EConvertError, text.AddRow({u"abc"_s, u"b"_s}));
        QVERIFY_THROWS_EXCEPTION(EConvertError, text.AddRow({qlonglong(1) << 40, u"c"_s}));
        text.AddRow({u"2"_s, QVariant()});
        QCOMPARE(text.RowCount(), 2);
        QString error;
        const std::shared_ptr<TRecordStore> store = TRecordSetReader::Read(text.Text().toUtf8(), &error);
        QVERIFY2(store, qPrintable(error));
        QCOMPARE(store->RowCount(), 2);
        QCOMPARE(store->Column(0).Integer(1), 2);
        QVERIFY(store->Column(1).IsNull(1));
        // No columns at all: the empty record set of a statement without rows.
        QVERIFY2(TRecordSetReader::Read(TRecordSetText({}).Text().toUtf8(), &error), qPrintable(error));
    }

    void contextDocument()
    {
        TContextInfo info;
        info.ConnectString = u"a<b>"_s;
        info.User = {u"ADMIN"_s, u"系統管理員"_s};
        info.Company.Id = u"DEMO1"_s;
        info.Company.ProductType = u"DA1"_s;
        info.Company.Settings = {{u"CAA002"_s, u"F"_s}, {u"CAA003"_s, u"/"_s}};
        info.Installation = TInstallation(u"/x/demo"_s);
        info.Program = {u"KQDRP11"_s, u"收入日報表"_s, u"kqdrp11.dll"_s, u"1101"_s, u"1.0"_s};
        info.Rights.AppPower = u"TTTTTTTTTT"_s;
        info.Rights.Design = true;
        info.Recive = {{u"_Parent"_s, u"MOXHOST"_s}, {u"_ParamValue1"_s, u"a]]>b"_s}};
        const QString xml = ContextDocument::Build(info);
        QXmlStreamReader reader(xml);
        QStringList sections;
        QString recive;
        while (reader.readNextStartElement()) {
            if (reader.name() == u"MOX"_s)
                continue;
            sections.append(reader.name().toString());
            if (reader.name() == u"ConnectInfo"_s)
                QCOMPARE(reader.attributes().value(u"ConnectString"_s).toString(), u"a#x3c;b#x3e;"_s);
            if (reader.name() == u"PathInfo"_s) {
                QCOMPARE(reader.attributes().value(u"Custom"_s).toString(), u"/x/demo/modify/"_s);
                QCOMPARE(reader.attributes().value(u"RprFormat"_s).toString(), u"/x/demo/RPTFORMAT/"_s);
            }
            if (reader.name() == u"AppInfo"_s) {
                QCOMPARE(reader.attributes().value(u"Design"_s).toString(), u"T"_s);
                QCOMPARE(reader.attributes().value(u"DesignCuser"_s).toString(), u"F"_s);
            }
            if (reader.name() == u"Recive"_s) {
                while (reader.readNextStartElement())
                    recive += reader.name() + u'=' + reader.readElementText() + u';';
                continue;
            }
            reader.skipCurrentElement();
        }
        QVERIFY(!reader.hasError());
        QCOMPARE(sections, QStringList({u"ConnectInfo"_s, u"UsrInfo"_s, u"CompanyInfo"_s, u"PathInfo"_s, u"AppInfo"_s,
                                        u"Recive"_s, u"CommonInfo"_s}));
        QCOMPARE(recive, u"_Parent=MOXHOST;_ParamValue1=a]]>b;"_s);
    }

    void connectionSettings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("display");
        QTest::newRow("sqlite file") << u"DATA/DEMO1.db"_s << false << u"/base/DATA/DEMO1.db"_s;
        QTest::newRow("url") << u"postgresql://mox:secret@db.local:6543/erp?schema=demo1"_s << true
                             << u"postgresql://mox@db.local:6543/erp?schema=demo1"_s;
        QTest::newRow("key value") << u"host=127.0.0.1 port=5433 dbname=erp user=mox password='s e\\'c' schema=demo2"_s
                                   << true << u"postgresql://mox@127.0.0.1:5433/erp?schema=demo2"_s;
    }
    void connectionSettings()
    {
        QFETCH(QString, text);
        QFETCH(bool, postgres);
        QFETCH(QString, display);
        const std::optional<THostConnection> c = THostConnection::Parse(text, u"/base"_s);
        QVERIFY(c);
        QCOMPARE(c->Backend == TSqlBackend::PostgreSQL, postgres);
        QCOMPARE(c->DisplayText(), display);
        QVERIFY(!c->DisplayText().contains(u"secret"_s) && !c->DisplayText().contains(u"s e"_s));
        QVERIFY(!THostConnection::Parse(u"host=x port=abc"_s, u"/base"_s));
    }
};

QTEST_GUILESS_MAIN(tst_HostPackets)
#include "tst_hostpackets.moc"
