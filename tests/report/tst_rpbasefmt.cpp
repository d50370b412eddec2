// TRPBaseFmt: query parts and placeholders, running the query, number kinds,
// number labels (colours, chained handlers, masking by rights), the sign-off
// line, page groups, and layouts that cannot print.

#include "LayoutHost.h"

#include "base/urADODataSet.h"
#include "report/RPBaseFmtF.h"
#include "report/RPBatchRun.h"

#include "platform/core/Colors.h"
#include "platform/core/Font.h"
#include "platform/data/DisplayFormat.h"
#include "platform/os/Big5.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRExpression.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"

#include <QFontMetrics>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// A layout whose query parts come from a parameter map, with one detail band:
// a number label, a label hidden by rights, and two data texts.
class TTestFmt : public TRPBaseFmt
{
    Q_OBJECT

public:
    // Builds the controls in code. Each is given the layout as its owner and the report or band as
    // the widget it sits on; the different left positions keep them apart on the band.
    explicit TTestFmt(TComponent *owner) : TRPBaseFmt(owner)
    {
        SetLayoutName(u"fmtTest"_s);
        auto *band = new TQRBand(this, QuickRep1());
        band->SetName(u"bndDetail"_s);
        band->SetBandType(TQRCustomBand::rbDetail);
        band->SetHeight(24);
        lblAmount = Label(band, u"lblAmount"_s, 0);
        lblCost = Label(band, u"lblCost"_s, 200);
        // A fixed width makes the number of mask stars predictable: maskByRights() derives it from
        // these 120 pixels.
        lblCost->SetAutoSize(false);
        lblCost->SetWidth(120);
        dbValue = new TQRDBText(this, band);
        dbValue->SetName(u"dbValue"_s);
        dbValue->SetDataField(u"VALUE"_s);
        dbValue->SetLeft(400);
        dbMissing = new TQRDBText(this, band);
        dbMissing->SetName(u"dbMissing"_s);
        // The host's standard answer has only the column VALUE, so this text stays without a
        // field; dataTexts() relies on that.
        dbMissing->SetDataField(u"NOPE"_s);
        dbMissing->SetLeft(600);
    }

    TQRLabel *lblAmount;
    TQRLabel *lblCost;
    TQRDBText *dbValue;
    TQRDBText *dbMissing;
    // Tells a query that opened (1) from one that was refused or failed (0).
    int AfterOpenCount = 0;

protected:
    // Called on the way through RunQuery. Params holds a map from part names to texts; a key that
    // is absent gives an empty string, so a test names just the parts it needs. Returning false
    // ends the run before a statement reaches the host.
    bool PrepareQuery(QVariant &Params) override
    {
        const QVariantMap p = Params.toMap();
        if (p.value(u"refuse"_s).toBool())
            return false;
        FSelectPart = p.value(u"select"_s).toString();
        FFromPart = p.value(u"from"_s).toString();
        FJoinPart = p.value(u"join"_s).toString();
        FWherePart = p.value(u"where"_s).toString();
        FGroupPart = p.value(u"group"_s).toString();
        FOrderPart = p.value(u"order"_s).toString();
        FFromCond = p.value(u"fromCond"_s).toString();
        FWhereCond = p.value(u"whereCond"_s).toString();
        return true;
    }
    void AfterOpen() override { ++AfterOpenCount; }

private:
    TQRLabel *Label(QWidget *band, const QString &name, int left)
    {
        auto *label = new TQRLabel(this, band);
        label->SetName(name);
        label->SetLeft(left);
        return label;
    }
};

// A layout whose group expression does not parse.
class TBrokenFmt : public TRPBaseFmt
{
    Q_OBJECT

public:
    // The plus sign lacks its right operand. The group's name matters as well, since
    // brokenExpressionFailsOnLoading() looks for "grBroken.Expression" in the message.
    explicit TBrokenFmt(TComponent *owner) : TRPBaseFmt(owner)
    {
        auto *group = new TQRGroup(this, QuickRep1());
        group->SetName(u"grBroken"_s);
        group->SetExpression(u"KEA003 +"_s);
    }
};

// Runs test layouts against a host that answers their SQL from a function. A test makes a layout
// with NewLayout(), sets it up, and often calls Prepare() to get the finished pages, in which
// FindText() looks for the printed items. Layouts are locals of the tests, so they are gone before
// cleanup() drops their owner and then the host.
class tst_RPBaseFmt : public QObject
{
    Q_OBJECT

private:
    // Declared before the owner, so that the owner is also destroyed first when the members go.
    std::unique_ptr<TLayoutHost> m_host;
    std::unique_ptr<TRPBatchOwner> m_owner;

    // Replaces the host and owner that init() made. Tests that need other settings call it again
    // with their own context, before they create a layout; the old owner goes before its host.
    void NewOwner(const TLayoutContext &context = {})
    {
        m_owner.reset();
        m_host = std::make_unique<TLayoutHost>();
        // One row whatever the statement says, so a query succeeds even with invented SQL and the
        // detail band prints once.
        m_host->SetSqlAnswer([](const QString &, int) { return LayoutHost::RecordSet({u"VALUE"_s}, {{u"v1"_s}}); });
        m_owner = std::make_unique<TRPBatchOwner>();
        m_owner->LoadContext(LayoutHost::Context(context));
    }

    // The class is looked up by its registered name and comes back as a base pointer. The cast is
    // right because that name belongs to TTestFmt, and release() hands over the ownership without
    // a gap.
    std::unique_ptr<TTestFmt> NewLayout()
    {
        std::unique_ptr<TRPBaseFmt> layout = RPBaseFmtF::CreateLayout(u"TTestFmt", m_owner.get());
        return std::unique_ptr<TTestFmt>(static_cast<TTestFmt *>(layout.release()));
    }

    // Runs the layout's query and prepares its pages.
    static const TQRDocument &Prepare(TTestFmt &layout)
    {
        // A named variable, since PrepareQuery takes the parameters by non-const reference.
        QVariant params = QVariantMap{{u"select"_s, u"select VALUE from T"_s}};
        // QVERIFY returns from the function without a value, which a helper with a result cannot
        // do, so a failure here ends the program.
        if (!layout.RunQuery(params))
            qFatal("the query of the test layout failed");
        layout.QuickRep1()->Prepare();
        // The document belongs to the layout's printer. The reference, and any item pointer
        // FindText() takes from it, must not outlive the layout.
        return layout.QuickRep1()->QRPrinter()->Document();
    }

    // Finds the first item whose whole text matches, in page order, or gives nullptr. A hit thus
    // also proves that nothing was added to the text.
    static const TQRPageItem *FindText(const TQRDocument &doc, const QString &text)
    {
        for (int p = 0; p < doc.PageCount(); ++p) {
            for (const TQRPageItem &item : doc.Page(p).Items) {
                if (item.Kind == TQRItemKind::Text && item.Text() == text)
                    return &item;
            }
        }
        return nullptr;
    }

    static int TextItemCount(const TQRDocument &doc)
    {
        int count = 0;
        for (int p = 0; p < doc.PageCount(); ++p) {
            for (const TQRPageItem &item : doc.Page(p).Items)
                count += item.Kind == TQRItemKind::Text ? 1 : 0;
        }
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Must come before the first CreateLayout, which finds layouts by class name. Once for the
        // program is enough.
        RPBaseFmtF::RegisterClasses();
        RPBaseFmtF::RegisterLayoutClass<TTestFmt>();
        RPBaseFmtF::RegisterLayoutClass<TBrokenFmt>();
    }

    // Qt Test calls this before each test function and again before each data row, so recorded
    // statements and settings do not carry over.
    void init() { NewOwner(); }

    void cleanup()
    {
        m_owner.reset();
        m_host.reset();
    }

    void creation()
    {
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        QVERIFY(layout);
        // From here on the checks cover what CreateLayout sets up without a query: owner, name,
        // data set, title and idle state.
        QCOMPARE(layout->Owner(), m_owner.get());
        QCOMPARE(layout->Name(), u"fmtTest"_s);
        QCOMPARE(layout->QuickRep1()->DataSet(), layout->urADODataSet1());
        QCOMPARE(layout->QuickRep1()->ReportTitle(), u"收入日報表"_s);
        QCOMPARE(layout->State(), quint8(TRPBaseFmt::stIdle));
        QVERIFY(layout->CloseOnDrill());
        // The starting text makes an index that writes nothing visible: below, index 10 must leave
        // it as it was.
        QString text = u"unchanged"_s;
        layout->GetOwnerText(TRPLayoutOwner::otCompanyName, text);
        QCOMPARE(text, u"測試公司"_s);
        layout->GetOwnerText(TRPLayoutOwner::otOutputDir1, text);
        QCOMPARE(text, u"/tmp/mox/RPTFORMAT/"_s);
        text = u"unchanged"_s;
        layout->GetOwnerText(10, text);
        QCOMPARE(text, u"unchanged"_s);
        // A second layout under the same owner gets a name of its own.
        const std::unique_ptr<TTestFmt> second = NewLayout();
        // The first layout still lives and holds the plain name, so the second gets a suffix.
        QCOMPARE(second->Name(), u"fmtTest_1"_s);
        // A class that is no layout and a name that is unknown both give a null pointer, not an
        // exception.
        QVERIFY(!RPBaseFmtF::CreateLayout(u"TQRLabel", m_owner.get()));
        QVERIFY(!RPBaseFmtF::CreateLayout(u"TNoSuchLayout", m_owner.get()));
    }

    void assembly_data()
    {
        QTest::addColumn<QVariantMap>("parts");
        QTest::addColumn<QString>("addedSql");
        QTest::addColumn<QString>("expected");
        // Parts are joined as they stand, without separators, in the order select, from, join,
        // where, group, order. That is why the texts carry their own trailing blanks.
        const QVariantMap six = {{u"select"_s, u"select a "_s},  {u"from"_s, u"from t "_s},
                                 {u"join"_s, u"join u "_s},      {u"where"_s, u"where a=1 "_s},
                                 {u"group"_s, u"group by a "_s}, {u"order"_s, u"order by a"_s}};
        QTest::newRow("six parts joined")
            << six << QString() << u"select a from t join u where a=1 group by a order by a"_s;
        // Added SQL replaces the whole statement and takes over just the where part, at its
        // marker. The two blanks before "order" are the one ending the part and the one after the
        // marker.
        QTest::newRow("replacement takes the where part")
            << six << u"select b from v /*where*/ order by b"_s << u"select b from v where a=1  order by b"_s;
        // With no where part both markers vanish, and the blanks around them stay.
        QTest::newRow("replacement, empty where part")
            << QVariantMap{} << u"select b from v/*where*/ x/*where*/"_s << u"select b from v x"_s;
        // The placeholder brings its own blank and keyword: "t--%WhereCond%--" with "a=1" becomes
        // "t where a=1".
        QTest::newRow("where condition") << QVariantMap{{u"select"_s, u"select a from t--%WhereCond%--"_s},
                                                        {u"whereCond"_s, u"a=1"_s}}
                                         << QString() << u"select a from t where a=1"_s;
        // The same condition as for WhereCond, introduced by "and" because the statement already
        // has a where clause.
        QTest::newRow("and condition") << QVariantMap{{u"select"_s, u"select a from t where b=2--%AndCond%--"_s},
                                                      {u"whereCond"_s, u"a=1"_s}}
                                       << QString() << u"select a from t where b=2 and a=1"_s;
        // Placeholders are resolved in the joined text, whichever part they stand in. An empty
        // condition drops the keyword too, or a bare "where" would remain.
        QTest::newRow("empty conditions leave nothing")
            << QVariantMap{{u"select"_s, u"select a from t--%WhereCond%--"_s},
                           {u"where"_s, u" where b=2--%AndCond%--"_s},
                           {u"order"_s, u" --%AndCond%--order"_s}}
            << QString() << u"select a from t where b=2 order"_s;
        // Unlike the other two, this condition goes in without a blank or keyword of its own, so
        // the text supplies both.
        QTest::newRow("from condition, every occurrence")
            << QVariantMap{{u"select"_s, u"select a from t --%FromCond%-- x --%FromCond%--"_s},
                           {u"fromCond"_s, u"join u"_s}}
            << QString() << u"select a from t join u x join u"_s;
        // The where part and the placeholder meet in one replacement: the text's blank and the
        // part's leading blank give the two before "where".
        QTest::newRow("placeholders in a replacement")
            << QVariantMap{{u"where"_s, u" where c=3"_s}, {u"whereCond"_s, u"a=1"_s}}
            << u"select a from t /*where*/--%AndCond%--"_s << u"select a from t  where c=3 and a=1"_s;
    }

    void assembly()
    {
        QFETCH(QVariantMap, parts);
        QFETCH(QString, addedSql);
        QFETCH(QString, expected);
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        layout->SetAddedSQL(addedSql);
        QVariant params = parts;
        QVERIFY(layout->RunQuery(params));
        QCOMPARE(layout->SQL(), expected);
        // Comparing the whole list shows that one run sends exactly one statement, the same that
        // SQL() reports.
        QCOMPARE(m_host->Statements(), QStringList{expected});
    }

    void runQuery_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        QTest::newRow("record set") << LayoutHost::RecordSet({u"VALUE"_s}, {{u"a"_s}, {u"b"_s}}) << true;
        // The host reports a failed request as this text, which must not be read as data.
        QTest::newRow("host failure") << u"FALSE"_s << false;
        QTest::newRow("no answer") << QString() << false;
        // Cut off in its first tag, so it looks like a record set at the start but cannot be
        // parsed.
        QTest::newRow("not a record set") << u"<xml><s:Schema"_s << false;
    }

    void runQuery()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ok);
        // Captured by value: the host keeps the function until cleanup(), after this local is
        // gone.
        m_host->SetSqlAnswer([answer](const QString &, int) { return answer; });
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        QVariant params = QVariantMap{{u"select"_s, u"select VALUE from T"_s}};
        QCOMPARE(layout->RunQuery(params), ok);
        // AfterOpen belongs to a data set that did open; a failed run must neither call it nor
        // leave the data set active.
        QCOMPARE(layout->AfterOpenCount, ok ? 1 : 0);
        QCOMPARE(layout->urADODataSet1()->Active(), ok);
        if (ok)
            QCOMPARE(layout->urADODataSet1()->RecordCount(), 2);
    }

    void refusedAndUnowned()
    {
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        QVariant refuse = QVariantMap{{u"refuse"_s, true}};
        QVERIFY(!layout->RunQuery(refuse));
        // The refusal must come before the request, not merely make RunQuery return false.
        QVERIFY(m_host->Statements().isEmpty());

        // Made on the stack and not by CreateLayout, so the test calls AfterConstruction itself.
        // Without an owner the query has to fail in good order.
        TTestFmt unowned(nullptr);
        unowned.AfterConstruction();
        QVariant params = QVariantMap{{u"select"_s, u"select 1"_s}};
        QVERIFY(!unowned.RunQuery(params));
        QCOMPARE(unowned.AfterOpenCount, 0);
    }

    void numberKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("kind 2, two decimals") << 2 << u"2"_s << 1234.5 << u"1,234.50"_s;
        // Kind 6 leaves out the thousands separator that kind 2 prints for the same value and
        // decimals.
        QTest::newRow("kind 6 without grouping") << 6 << u"2"_s << 1234.5 << u"1234.50"_s;
        QTest::newRow("kind 1, none") << 1 << u"0"_s << 1234567.0 << u"1,234,567"_s;
        // Text that is no integer counts as 0 decimals, and the half is rounded away from zero:
        // 1234.5 gives 1,235, where rounding to even would give 1,234.
        QTest::newRow("not an integer gives 0") << 3 << u"two"_s << 1234.5 << u"1,235"_s;
        // Halves go away from zero below it too: -12.25 becomes -12.3. The value is exact in
        // binary, so this is a true tie.
        QTest::newRow("negative") << 7 << u"1"_s << -12.25 << u"-12.3"_s;
    }

    void numberKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, decimals);
        QFETCH(double, value);
        QFETCH(QString, text);
        TLayoutContext context;
        // The other kinds get 9 decimals, so a layout reading a neighbour's setting prints a
        // visibly different text.
        context.Decimals = {u"9"_s, u"9"_s, u"9"_s, u"9"_s, u"9"_s, u"9"_s, u"9"_s};
        // Kinds count from 1 and the list from 0: kind 7 is the last of its seven entries.
        context.Decimals[kind - 1] = decimals;
        NewOwner(context);
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        // The layout takes the decimals from its owner's context at this call, so it follows
        // NewOwner().
        layout->LoadSettings();
        QCOMPARE(layout->FormatNumber(kind, value), text);
        QCOMPARE(layout->Decimals(kind), decimals.toInt());
        // Both neighbours of the range 1 to 7 give 0 rather than reading outside the list.
        QCOMPARE(layout->Decimals(0), 0);
        QCOMPARE(layout->Decimals(8), 0);
    }

    void numberTextsFollowDecimals()
    {
        TLayoutContext context;
        NewOwner(context);
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        layout->LoadSettings();
        // Texts made before are those made afresh, value by value, also when
        // more values are printed than a kind keeps texts for.
        for (const int kind : {2, 6}) {
            const QString mask = layout->NumberMask(kind);
            // The second pass asks for the same values again, so texts kept from the first are
            // compared as well as new ones.
            for (int pass = 0; pass < 2; ++pass) {
                // Gives 8000 values a pass, from -3000 to 2999.25 in steps of 0.75, with both
                // signs and zero. Quarters are exact in binary, so both sides format the same
                // number.
                for (int i = -12000; i < 12000; i += 3) {
                    const double value = i / 4.0;
                    QCOMPARE(layout->FormatNumber(kind, value), DisplayFormat::FormatFloat(mask, value));
                }
            }
        }
        QCOMPARE(layout->FormatNumber(3, 1234.5), u"1,234.50"_s);
        QCOMPARE(layout->FormatNumber(2, 1234.5), u"1,234.50"_s);
        // New decimals of a kind: its texts follow them, the other kinds keep theirs.
        context.Decimals[2] = u"0"_s;
        // Two steps are needed: the owner reads the new context, then the layout reads its
        // settings from the owner. Kind 3, entry 2 of the list, goes from two decimals to none.
        m_owner->LoadContext(LayoutHost::Context(context));
        layout->LoadSettings();
        QCOMPARE(layout->FormatNumber(3, 1234.5), u"1,235"_s);
        QCOMPARE(layout->FormatNumber(2, 1234.5), u"1,234.50"_s);
        // Kinds outside 1..7 have no decimals.
        for (const int kind : {0, 8, -1})
            QCOMPARE(layout->FormatNumber(kind, -1234.5), u"-1,235"_s);
        // The label gets the rounded text to print and also keeps the unrounded number: the
        // caption is 1,235 while Number() stays 1234.5.
        layout->SetNumberCaption(layout->lblAmount, 3, 1234.5);
        QCOMPARE(layout->lblAmount->Caption(), u"1,235"_s);
        QVERIFY(layout->lblAmount->HasNumber());
        QCOMPARE(layout->lblAmount->Number(), 1234.5);
    }

    void dateTexts()
    {
        // The text follows the date and each of the date settings.
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        // The order matters, because one layout goes through all the cases. The first is repeated,
        // then the calendar, the separator and the date change one at a time, so a text kept from
        // the case before would be caught. ROC years are 1911 less: 2024 gives 113. An empty date
        // gives an empty text, and the date after it prints as before.
        const struct
        {
            QString Date;
            bool IsROC;
            QString Separator;
            QString Text;
        } cases[] = {
            {u"20240131"_s, false, u"/"_s, u"2024/01/31"_s}, {u"20240131"_s, false, u"/"_s, u"2024/01/31"_s},
            {u"20240131"_s, true, u"/"_s, u"113/01/31"_s},   {u"20240131"_s, true, u"."_s, u"113.01.31"_s},
            {u"20240201"_s, true, u"."_s, u"113.02.01"_s},   {QString(), true, u"."_s, QString()},
            {u"20240201"_s, true, u"."_s, u"113.02.01"_s},
        };
        for (const auto &c : cases) {
            layout->SetDateSettings(c.IsROC, c.Separator);
            QCOMPARE(layout->DateText(c.Date), c.Text);
        }
    }

    void numberColours_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("printBlack");
        QTest::addColumn<int>("colour");
        QTest::newRow("negative red") << u"-12.00"_s << false << int(clRed);
        QTest::newRow("zero blue") << u"0.00"_s << false << int(clBlue);
        // What counts as zero is the value zero, not one spelling: "0", "0.0" and "0.00" are blue,
        // while "0.50" and "0.001" are black although they begin alike.
        QTest::newRow("plain zero blue") << u"0"_s << false << int(clBlue);
        QTest::newRow("positive black") << u"12.00"_s << false << int(clBlack);
        QTest::newRow("zero with other decimals") << u"0.0"_s << false << int(clBlue);
        QTest::newRow("below one black") << u"0.50"_s << false << int(clBlack);
        QTest::newRow("zero and more decimals black") << u"0.001"_s << false << int(clBlack);
        // Brackets mark a negative number as the minus sign does.
        QTest::newRow("bracketed negative red") << u"(12.00)"_s << false << int(clRed);
        QTest::newRow("text black") << u"贈品"_s << false << int(clBlack);
        // Printing in black overrides both the red of negatives and the blue of zeros.
        QTest::newRow("negative, print black") << u"-12.00"_s << true << int(clBlack);
        QTest::newRow("zero, print black") << u"0.00"_s << true << int(clBlack);
        QTest::newRow("positive, print black") << u"12.00"_s << true << int(clBlack);
    }

    void numberColours()
    {
        QFETCH(QString, value);
        QFETCH(bool, printBlack);
        QFETCH(int, colour);
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        layout->SetPrintBlack(printBlack);
        layout->lblAmount->SetCaption(value);
        // No row expects green, so even the black rows show that the handler set the colour and
        // did not just leave the font alone.
        layout->lblAmount->Font()->SetColor(clGreen);
        layout->RegisterNumberLabel(u"lblAmount"_s, false, u"cost"_s, 3);
        const TQRPageItem *item = FindText(Prepare(*layout), value);
        QVERIFY(item);
        QCOMPARE(item->Color, Colors::ToQColor(colour).rgba());
    }

    void registrationChainsOnce()
    {
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        layout->LoadSettings();
        int calls = 0;
        static const int key = 0;
        layout->lblAmount->SetCaption(u"-5"_s);
        // Set before the registration, which has to keep this handler and call it along with its
        // own.
        layout->lblAmount->SetOnPrint(TMethod::FromCallable<TQRCustomLabel::TQRLabelOnPrintEvent>(
            layout.get(), &key, [&calls](QObject *, QString &value) {
                ++calls;
                value += u"!"_s;
            }));
        layout->RegisterNumberLabel(u"lblAmount"_s, false, u"cost"_s, 3);
        // Names are matched without regard to case, so this is the same label again. Chaining
        // twice would make two calls and print "-5!!".
        layout->RegisterNumberLabel(u"LBLAMOUNT"_s, false, u"cost"_s, 3);
        const TQRDocument &doc = Prepare(*layout);
        QCOMPARE(calls, 1);
        const TQRPageItem *item = FindText(doc, u"-5!"_s);
        QVERIFY(item);
        QCOMPARE(item->Color, Colors::ToQColor(clRed).rgba());
        // A data text takes the kind's mask; unknown names and other controls are ignored.
        layout->RegisterNumberLabel(u"dbValue"_s, false, u"cost"_s, 2);
        // A data text gets its format as a mask, here with the two decimals that the default
        // context gives kind 2.
        QCOMPARE(layout->dbValue->Mask(), u"##0,.00"_s);
        // A band and a name that does not exist: the calls simply have to return.
        layout->RegisterNumberLabel(u"bndDetail"_s, false, u"cost"_s, 2);
        layout->RegisterNumberLabel(u"lblNone"_s, false, u"cost"_s, 2);
    }

    void freedLabelLeavesItsRegistration()
    {
        // A label in the place of a freed number label (the allocator tends
        // to give it the same address) is not taken for it: it prints
        // through the handler it was given, without the freed one's.
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        layout->LoadSettings();
        QWidget *band = layout->lblAmount->parentWidget();
        int calls = 0;
        static const int key = 0;
        auto *freed = new TQRLabel(layout.get(), band);
        freed->SetName(u"lblFreed"_s);
        freed->SetOnPrint(TMethod::FromCallable<TQRCustomLabel::TQRLabelOnPrintEvent>(
            layout.get(), &key, [&calls](QObject *, QString &value) {
                ++calls;
                value += u"!"_s;
            }));
        // Gives the label an entry that holds its old handler; deleting the label must remove that
        // entry.
        layout->RegisterNumberLabel(u"lblFreed"_s, false, u"cost"_s, 3);
        delete freed;
        // Created right after the deletion and of the same class, which makes reuse of the address
        // likely.
        auto *next = new TQRLabel(layout.get(), band);
        next->SetName(u"lblNext"_s);
        next->SetLeft(300);
        next->SetCaption(u"-7"_s);
        TRPBaseFmt *base = layout.get();
        // Bound directly, without registering the label. A leftover entry for this address would
        // run the freed label's handler, giving one call and the text "-7!".
        next->SetOnPrint(TMethod::Bind(base, &TRPBaseFmt::FormatNumberLabel));
        const TQRPageItem *item = FindText(Prepare(*layout), u"-7"_s);
        QVERIFY(item);
        QCOMPARE(item->Color, Colors::ToQColor(clRed).rgba());
        QCOMPARE(calls, 0);
    }

    void maskByRights_data()
    {
        QTest::addColumn<QString>("appPower");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QString>("rightName");
        QTest::addColumn<bool>("masked");
        // The ninth letter of the rights string stands for cost and the tenth for sale; F
        // withholds the right. Row four withholds cost alone and must leave sale readable.
        QTest::newRow("cost without the right") << u"TTTTTTTTFT"_s << true << u"cost"_s << true;
        QTest::newRow("cost with the right") << u"TTTTTTTTTT"_s << true << u"cost"_s << false;
        QTest::newRow("sale without the right") << u"TTTTTTTTTF"_s << true << u"sale"_s << true;
        QTest::newRow("sale, only the cost right missing") << u"TTTTTTTTFT"_s << true << u"sale"_s << false;
        // With hiding off even a string of nothing but F masks nothing.
        QTest::newRow("hiding off") << u"FFFFFFFFFF"_s << false << u"cost"_s << false;
    }

    void maskByRights()
    {
        QFETCH(QString, appPower);
        QFETCH(bool, hide);
        QFETCH(QString, rightName);
        QFETCH(bool, masked);
        TLayoutContext context;
        context.AppPower = appPower;
        // The rights are part of the context, so the owner from init() is replaced before the
        // layout is made.
        NewOwner(context);
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        layout->lblCost->SetCaption(u"1,234.00"_s);
        layout->RegisterNumberLabel(u"lblCost"_s, hide, rightName, 3);
        const TQRDocument &doc = Prepare(*layout);
        // The mask fills the label's width with as many stars as capital Ws fit in: a W of 10
        // pixels would give 120 / 10 = 12.
        const int stars = 120 / QFontMetrics(layout->lblCost->Font()->ToQFont()).horizontalAdvance(u'W');
        QVERIFY(stars > 3);
        // Both texts are looked for, so the stars must stand in place of the amount, not beside
        // it.
        QCOMPARE(FindText(doc, QString(stars, u'*')) != nullptr, masked);
        QCOMPARE(FindText(doc, u"1,234.00"_s) != nullptr, !masked);
    }

    void dataTexts()
    {
        // A data text whose field the answer lacks prints nothing.
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        // Emptied so that it adds no text item; the one counted below is the v1 of dbValue.
        layout->lblAmount->SetCaption(QString());
        const TQRDocument &doc = Prepare(*layout);
        QVERIFY(FindText(doc, u"v1"_s));
        QCOMPARE(TextItemCount(doc), 1);
    }

    void signinLine_data()
    {
        QTest::addColumn<QString>("signin");
        QTest::addColumn<QStringList>("titles");
        // Titles are separated by two semicolons; the empty ones between A and B take up no space
        // in the line.
        QTest::newRow("empty tokens skipped") << u"A;;;;;;B"_s << QStringList{u"A"_s, u"B"_s};
        QTest::newRow("Big5 titles") << u"總經理;;經理;;會計"_s << QStringList{u"總經理"_s, u"經理"_s, u"會計"_s};
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("separators only") << u";;;;"_s << QStringList();
    }

    void signinLine()
    {
        QFETCH(QString, signin);
        QFETCH(QStringList, titles);
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        layout->SetSigninText(signin);
        TFont font;
        font.SetName(u"細明體"_s);
        font.SetSize(12);
        const int width = 777;
        const QString line = layout->FormatSigninLine(font, width);
        // Without titles the line is empty, and the gap below would divide by zero.
        if (titles.isEmpty()) {
            QVERIFY(line.isEmpty());
            return;
        }
        // Widths are counted in Big5 bytes, where a Chinese character takes two and the colon one.
        // The three titles of the second row take 7 + 5 + 5 = 17.
        int bytes = 0;
        for (const QString &title : std::as_const(titles))
            bytes += int(Big5::encode(QString(title + u':')).size());
        // Columns are as wide as a capital W, and what the titles leave over is shared out in
        // whole blanks. With 97 columns and 17 bytes, three titles get (97 - 17) / 3 = 26 blanks
        // each.
        const int columns = width / QFontMetrics(font.ToQFont()).horizontalAdvance(u'W');
        const int gap = (columns - bytes) / int(titles.size());
        QVERIFY(gap > 0);
        QString expected;
        // The last title is followed by its gap too, so the line ends in blanks.
        for (const QString &title : std::as_const(titles))
            expected += title + u':' + QString(gap, u' ');
        QCOMPARE(line, expected);
        // Too narrow for gaps: the titles stand next to each other.
        QCOMPARE(layout->FormatSigninLine(font, 10), titles.join(u':') + u':');
    }

    void pageGroups()
    {
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        // A group never counted gives an empty text, not "0".
        QCOMPARE(layout->PageGroupCount(u"SameGroup"_s), QString());
        for (int i = 0; i < 12; ++i)
            layout->CountPageGroup(u"SameGroup"_s);
        layout->CountPageGroup(u"倉庫W01"_s);
        QCOMPARE(layout->PageGroupCount(u"SameGroup"_s), u"12"_s);
        QCOMPARE(layout->PageGroupCount(u"倉庫W01"_s), u"1"_s);
        // Thirty bytes are kept: a longer name never finds its entry again.
        const QString longName = u"這是一個超過三十個位元組的頁群組名稱"_s;
        // Guards the premise of the next check: the name has 18 characters, 36 bytes in Big5. The
        // entry keeps 30 of them, so a search with the full name misses it.
        QVERIFY(Big5::encode(longName).size() > 30);
        layout->CountPageGroup(longName);
        layout->CountPageGroup(longName);
        QCOMPARE(layout->PageGroupCount(longName), QString());
        // Exactly thirty bytes still fit whole, so both counts reach the same entry.
        const QString thirty = QString(30, u'x');
        layout->CountPageGroup(thirty);
        layout->CountPageGroup(thirty);
        QCOMPARE(layout->PageGroupCount(thirty), u"2"_s);
        layout->ClearPageGroups();
        QCOMPARE(layout->PageGroupCount(u"SameGroup"_s), QString());
    }

    void brokenExpressionFailsOnLoading()
    {
        QVERIFY_THROWS_EXCEPTION(EQRError, RPBaseFmtF::CreateLayout(u"TBrokenFmt", m_owner.get()));
        // The macro above checks only the type of the exception; a second attempt is needed to
        // read its message.
        try {
            RPBaseFmtF::CreateLayout(u"TBrokenFmt", m_owner.get());
        } catch (const EQRError &e) {
            QVERIFY2(e.Message().contains(u"grBroken.Expression"_s), qPrintable(e.Message()));
        }
        QCOMPARE(m_owner->ComponentCount(), 1); // only its connector: the broken layouts are gone
    }

    void countingPassRestoresState()
    {
        const std::unique_ptr<TTestFmt> layout = NewLayout();
        QVariant params = QVariantMap{{u"select"_s, u"select VALUE from T"_s}};
        QVERIFY(layout->RunQuery(params));
        // Starts at a value the handler overwrites while the label prints, which shows the state
        // during the pass and not after it.
        quint8 seen = 0;
        static const int key = 0;
        layout->lblAmount->SetOnPrint(TMethod::FromCallable<TQRCustomLabel::TQRLabelOnPrintEvent>(
            layout.get(), &key, [&seen, l = layout.get()](QObject *, QString &) { seen = l->State(); }));
        // A state other than idle, so that restoring the earlier state differs from just going
        // back to idle.
        layout->SetState(TRPBaseFmt::stPreviewing);
        QVERIFY(layout->CountPages());
        QCOMPARE(seen, quint8(TRPBaseFmt::stCounting));
        QCOMPARE(layout->State(), quint8(TRPBaseFmt::stPreviewing));
    }
};

// The host is a widget and the tests measure fonts, so they need the full QApplication that this
// macro creates.
QTEST_MAIN(tst_RPBaseFmt)
#include "tst_rpbasefmt.moc"
