/*
 * Builds small report layouts in code, prepares them and compares the texts, positions and flags
 * on the resulting pages with what the bands should have printed. TListLayout gives a plain list
 * and TGroupLayout puts two nested groups on top of it; a test changes the layout, adds rows,
 * calls Prepare() and then reads the pages. Handlers attached to bands and labels run inside that
 * call, so what they capture must live until it returns. Page counts follow from band heights in
 * pixels against the height of the page.
 */
#include "ReportFixture.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/ComponentText.h"
#include "platform/core/TypInfo.h"
#include "platform/reports/QRClasses.h"
#include "platform/reports/QRExpression.h"
#include "platform/reports/QRPreparation.h"
#include "platform/reports/QRUnits.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Wraps a callable as an event method bound to an object. The static belongs to one instantiation,
// and as every lambda has a type of its own, lambdas written in different places pass different
// key addresses.
template <class Sig, class F>
TMethod Handler(QObject *object, F &&f)
{
    static int key;
    return TMethod::FromCallable<Sig>(object, &key, std::forward<F>(f));
}

// Page header "PH", page footer "PF", summary "SUM", a detail printing NAME.
struct TListLayout : TReportFixture
{
    // The bands are made by member initializers, which run in declaration order after the
    // fixture's base is built; the constructor body can then put labels into them.
    TQRBand *PageHeader = AddBand(u"bndPageHeader"_s, TQRCustomBand::rbPageHeader, 30);
    TQRBand *Detail = AddBand(u"bndDetail"_s, TQRCustomBand::rbDetail, 20);
    TQRBand *Summary = AddBand(u"bndSummary"_s, TQRCustomBand::rbSummary, 20);
    TQRBand *PageFooter = AddBand(u"bndPageFooter"_s, TQRCustomBand::rbPageFooter, 30);

    TListLayout()
    {
        AddLabel(PageHeader, u"lblHeader"_s, u"PH"_s);
        AddField(Detail, u"txtName"_s, u"NAME"_s);
        AddLabel(Summary, u"lblSummary"_s, u"SUM"_s);
        AddLabel(PageFooter, u"lblFooter"_s, u"PF"_s);
    }

    // All rows share department D1 and document A, and the quantity equals the row number: row 3
    // is named n3 and has QTY 3.
    void AddRows(int count)
    {
        for (int i = 1; i <= count; ++i)
            AddRow(u"D1"_s, u"A"_s, u"n%1"_s.arg(i), i);
    }
};

// Two nested groups: departments (outer) and documents (inner).
struct TGroupLayout : TListLayout
{
    // The footers must be declared before the groups: initializers run in this order, and
    // DeptHeader and DocHeader take the footer pointers as arguments. Swapped, they would read
    // pointers not yet set.
    TQRBand *DocFooter = AddBand(u"grFooterDoc"_s, TQRCustomBand::rbGroupFooter, 20);
    TQRBand *DeptFooter = AddBand(u"grFooterDept"_s, TQRCustomBand::rbGroupFooter, 20);
    // Listed after the footers and the detail on purpose: bands print by type.
    TQRGroup *DeptHeader = AddGroup(u"grDept"_s, u"DEPT"_s, DeptFooter);
    // Over the four rows below the value runs D1A, D1A, D1B, D2C, which makes three document
    // groups inside two departments.
    TQRGroup *DocHeader = AddGroup(u"grDoc"_s, u"DEPT+DOC"_s, DocFooter);

    TGroupLayout()
    {
        // The texts carry a level mark, H1 and F1 for the department, H2 and F2 for the document,
        // so a list of page texts shows which band printed and with which row's values.
        AddExpr(DeptHeader, u"exDeptHeader"_s, u"'H1 ' + DEPT"_s);
        AddExpr(DocHeader, u"exDocHeader"_s, u"'H2 ' + DOC"_s);
        AddExpr(DocFooter, u"exDocFooter"_s, u"'F2 ' + DOC"_s);
        AddExpr(DeptFooter, u"exDeptFooter"_s, u"'F1 ' + DEPT"_s);
        AddRow(u"D1"_s, u"A"_s, u"n1"_s, 1);
        AddRow(u"D1"_s, u"A"_s, u"n2"_s, 2);
        AddRow(u"D1"_s, u"B"_s, u"n3"_s, 3);
        AddRow(u"D2"_s, u"C"_s, u"n4"_s, 4);
    }
};

} // namespace

class tst_QuickRep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. Creating components by class name and reading a layout back from
    // text both look classes up, so they must be registered by then.
    void initTestCase() { QRClasses::RegisterClasses(); }

    void bandOrderWithGroups()
    {
        TGroupLayout layout;
        QVERIFY(layout.Report->Prepare());
        QCOMPARE(layout.PageCount(), 1);
        // At a change of department the inner footer comes before the outer one, F2 B and then F1
        // D1, and the headers open again from the outside in. Footers still show the group that
        // ends, although the row that ended it is another.
        const QStringList expected = {u"PH"_s,   u"H1 D1"_s, u"H2 A"_s,  u"n1"_s,    u"n2"_s,    u"F2 A"_s,
                                      u"H2 B"_s, u"n3"_s,    u"F2 B"_s,  u"F1 D1"_s, u"H1 D2"_s, u"H2 C"_s,
                                      u"n4"_s,   u"F2 C"_s,  u"F1 D2"_s, u"SUM"_s,   u"PF"_s};
        QCOMPARE(layout.Texts(1), expected);
        // Bands follow each other down the page.
        const QList<const TQRPageItem *> items = layout.TextItems(1);
        // Starts by comparing the third item with the second and stops before the last, so neither
        // the page header nor the page footer takes part.
        for (qsizetype i = 2; i + 1 < items.size(); ++i)
            QVERIFY(items.at(i)->Top > items.at(i - 1)->Top);
        QCOMPARE(layout.Report->QRPrinter()->Status(), TQRPrinter::mpFinished);
    }

    void groupFollowsTheValueNotItsParts()
    {
        // "D1" + "A" and "D" + "1A" are the same value: one document group,
        // though each name the expression reads has changed.
        TGroupLayout layout;
        // A constant never changes, so the outer group spans all rows and only the document group
        // can break.
        layout.DeptHeader->SetExpression(u"'all'"_s);
        // Closing and creating the data set again drops the four rows the layout's constructor
        // added; the expected texts hold only the three added here.
        layout.Data->Close();
        layout.Data->CreateDataSet();
        layout.AddRow(u"D1"_s, u"A"_s, u"n1"_s, 1);
        layout.AddRow(u"D"_s, u"1A"_s, u"n2"_s, 2);
        layout.AddRow(u"D"_s, u"1B"_s, u"n3"_s, 3);
        QVERIFY(layout.Report->Prepare());
        // The values are D1A, D1A, D1B, so the only break falls before n3. Headers take their
        // fields from the group's first row and footers from its last, hence H2 A closed by F2 1A,
        // and H1 D1 closed by F1 D.
        const QStringList expected = {u"PH"_s,   u"H1 D1"_s, u"H2 A"_s, u"n1"_s,   u"n2"_s, u"F2 1A"_s,
                                      u"H2 1B"_s, u"n3"_s,   u"F2 1B"_s, u"F1 D"_s, u"SUM"_s, u"PF"_s};
        QCOMPARE(layout.Texts(1), expected);
    }

    void pageBreaksWhenABandDoesNotFit()
    {
        TListLayout layout;
        layout.Detail->SetHeight(200);
        layout.AddRows(12);
        QVERIFY(layout.Report->Prepare());
        // A4 inside 10 mm margins is 1047 pixels: 30 header, 30 footer, 4 details of 200.
        QCOMPARE(layout.PageCount(), 3);
        QStringList names;
        for (int page = 1; page <= layout.PageCount(); ++page) {
            const QStringList texts = layout.Texts(page);
            QCOMPARE(texts.first(), u"PH"_s);
            QCOMPARE(texts.last(), u"PF"_s);
            const TQRPageItem *footer = layout.FindText(page, u"PF"_s);
            for (const TQRPageItem *item : layout.TextItems(page)) {
                if (item->Text().startsWith(u'n')) {
                    names.append(item->Text());
                    // The detail band ends above the page footer.
                    QVERIFY(item->Top + QRUnits::PixelsToPoints(200) <= footer->Top + 0.01);
                }
            }
        }
        QCOMPARE(names.size(), 12);
        QCOMPARE(names.first(), u"n1"_s);
        QCOMPARE(names.last(), u"n12"_s);
        // Twelve rows fill three pages of four. On the last one 1047 - 60 - 800 leaves 187 pixels,
        // enough for the summary of 20, so it needs no fourth page.
        QCOMPARE(layout.Texts(3).at(layout.Texts(3).size() - 2), u"SUM"_s);
    }

    void newPageBeforeABand_data()
    {
        QTest::addColumn<bool>("byRequest");
        QTest::newRow("ForceNewPage") << false;
        QTest::newRow("NewPage from BeforePrint") << true;
    }

    void newPageBeforeABand()
    {
        QFETCH(bool, byRequest);
        TGroupLayout layout;
        if (byRequest) {
            TQuickRep *report = layout.Report;
            // NewPage() is called while the band is about to print, and the break must fall before
            // that same band: H1 D2 has to be the first text after the header of page 2, just as
            // with ForceNewPage.
            layout.DeptHeader->SetBeforePrint(Handler<TQRCustomBand::TQRBandBeforePrintEvent>(
                this, [report](TQRCustomBand *, bool &) { report->NewPage(); }));
        } else {
            layout.DeptHeader->SetForceNewPage(true);
        }
        QVERIFY(layout.Report->Prepare());
        // The first department does not leave an empty first page behind.
        QCOMPARE(layout.PageCount(), 2);
        QCOMPARE(layout.Texts(1).mid(0, 3), (QStringList{u"PH"_s, u"H1 D1"_s, u"H2 A"_s}));
        QCOMPARE(layout.Texts(1).last(), u"PF"_s);
        QCOMPARE(layout.Texts(2).mid(0, 3), (QStringList{u"PH"_s, u"H1 D2"_s, u"H2 C"_s}));
    }

    void beforePrintSuppressesAndResizes()
    {
        TListLayout layout;
        layout.AddRows(4);
        TField *name = layout.Data->FieldByName(u"NAME");
        layout.Detail->SetBeforePrint(
            Handler<TQRCustomBand::TQRBandBeforePrintEvent>(this, [name](TQRCustomBand *band, bool &print) {
                // The height set here stays on the band for later rows, so every row sets it:
                // without the 20 in the other case, n4 would keep the 60 of n3.
                print = name->AsString() != u"n2";
                band->SetHeight(name->AsString() == u"n3" ? 60 : 20);
            }));
        QStringList printed;
        // AfterPrint also comes for a band that BeforePrint suppressed, with bandPrinted false, so
        // n2 is recorded as "n2-" though it is on no page.
        layout.Detail->SetAfterPrint(
            Handler<TQRCustomBand::TQRBandAfterPrintEvent>(this, [&printed, name](TQRCustomBand *, bool bandPrinted) {
                printed.append(name->AsString() + (bandPrinted ? u"+"_s : u"-"_s));
            }));
        QVERIFY(layout.Report->Prepare());
        QCOMPARE(layout.Texts(1), (QStringList{u"PH"_s, u"n1"_s, u"n3"_s, u"n4"_s, u"SUM"_s, u"PF"_s}));
        QCOMPARE(printed, (QStringList{u"n1+"_s, u"n2-"_s, u"n3+"_s, u"n4+"_s}));
        const double n1 = layout.FindText(1, u"n1"_s)->Top;
        const double n3 = layout.FindText(1, u"n3"_s)->Top;
        const double n4 = layout.FindText(1, u"n4"_s)->Top;
        // The suppressed n2 takes no room, so n3 lies one band of 20 below n1; n4 lies 60 below n3
        // because the new height already counts for the band being printed.
        QCOMPARE(n3 - n1, QRUnits::PixelsToPoints(20));
        QCOMPARE(n4 - n3, QRUnits::PixelsToPoints(60));
    }

    void reportBeforePrintCanCancel()
    {
        TListLayout layout;
        layout.AddRows(2);
        layout.Report->SetBeforePrint(
            Handler<TQuickRep::TQRReportBeforePrintEvent>(this, [](TQuickRep *, bool &print) { print = false; }));
        // Refusing the report is not a failure: Prepare() still returns true and just leaves no
        // pages. A cancelled pass differs, as cancelStopsThePass() shows.
        QVERIFY(layout.Report->Prepare());
        QCOMPARE(layout.PageCount(), 0);
    }

    void onPrintChangesTheValue()
    {
        TListLayout layout;
        layout.AddRows(2);
        auto *qty = layout.AddField(layout.Detail, u"txtQty"_s, u"QTY"_s, 200);
        qty->SetMask(u"0.00"_s);
        auto *label = layout.AddLabel(layout.Detail, u"lblMark"_s, u"x"_s, 400);
        // The handler gets the text after the mask has been applied, so quantity 2 arrives as
        // "2.00" and a comparison with "2" would not match.
        qty->SetOnPrint(Handler<TQRCustomLabel::TQRLabelOnPrintEvent>(this, [](QObject *, QString &value) {
            if (value == u"2.00")
                value = u"two"_s;
        }));
        label->SetOnPrint(Handler<TQRCustomLabel::TQRLabelOnPrintEvent>(
            this, [](QObject *sender, QString &value) { value += u'!' + sender->objectName(); }));
        QVERIFY(layout.Report->Prepare());
        QCOMPARE(layout.Texts(1), (QStringList{u"PH"_s, u"n1"_s, u"1.00"_s, u"x!lblMark"_s, u"n2"_s, u"two"_s,
                                               u"x!lblMark"_s, u"SUM"_s, u"PF"_s}));
        // A number the handler left alone stays a number; a rewritten one does not.
        QVERIFY(layout.FindText(1, u"1.00"_s)->HasFlag(ifNumber));
        QCOMPARE(layout.FindText(1, u"1.00"_s)->Number(), 1.0);
        QVERIFY(!layout.FindText(1, u"two"_s)->HasFlag(ifNumber));
    }

    void masksOnNumbers_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouping and decimals") << u"#,##0.00"_s << 1234.5 << u"1,234.50"_s;
        QTest::newRow("negative") << u"#,##0.00"_s << -12.0 << u"-12.00"_s;
        // As a double 2.675 lies slightly below its decimal form, so plain binary rounding would
        // give 2.67. The mask has to round the decimal value.
        QTest::newRow("rounding half away from zero") << u"0.00"_s << 2.675 << u"2.68"_s;
        // The part after the semicolon serves negative values and brings its own sign, here the
        // brackets, so no minus appears as well.
        QTest::newRow("negative section") << u"#,##0;(#,##0)"_s << -1234.0 << u"(1,234)"_s;
        // A comma right before the point still asks for grouping and does not scale the value
        // down.
        QTest::newRow("grouping mark before the point") << u"##0,.00"_s << 1234567.0 << u"1,234,567.00"_s;
        QTest::newRow("no decimals") << u"0"_s << 7.4 << u"7"_s;
    }

    void masksOnNumbers()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, expected);
        TListLayout layout;
        layout.AddRow(u"D"_s, u"A"_s, u"n1"_s, value);
        auto *text = layout.AddField(layout.Detail, u"txtQty"_s, u"QTY"_s, 200);
        text->SetMask(mask);
        // The same quantity goes once straight from the field and once through the expression
        // evaluator; both must give the same text and keep the number.
        auto *expr = layout.AddExpr(layout.Detail, u"exQty"_s, u"QTY * 1"_s, 400);
        expr->SetMask(mask);
        QVERIFY(layout.Report->Prepare());
        const QStringList texts = layout.Texts(1);
        // Index 0 is the page header and 1 the name, so the field stands at 2 and the expression
        // at 3, in order of their left edges.
        QCOMPARE(texts.at(2), expected);
        QCOMPARE(texts.at(3), expected);
        // The exporters get the number behind the text.
        const QList<const TQRPageItem *> items = layout.TextItems(1);
        QVERIFY(items.at(2)->HasFlag(ifNumber));
        // The number is the value before the mask: 2.675 stays 2.675 behind the text "2.68", and
        // 7.4 stays behind "7".
        QCOMPARE(items.at(2)->Number(), value);
        QVERIFY(items.at(3)->HasFlag(ifNumber));
        QCOMPARE(items.at(3)->Number(), value);
    }

    void pageNumbersWithTotalFromACountingPass()
    {
        TListLayout layout;
        // Between header and footer 987 pixels remain, room for three details of 300, so seven
        // rows spread as 3, 3 and 1 over three pages.
        layout.Detail->SetHeight(300);
        layout.AddRows(7);
        auto *pageNo = new TQRSysData(layout.Form.get(), layout.PageFooter);
        pageNo->SetName(u"lblPageNo"_s);
        pageNo->SetLeft(300);
        pageNo->SetData(TQRSysData::qrsPageNumber);
        layout.AddExpr(layout.PageHeader, u"exPage"_s, u"'P' + STR(PAGENUMBER)"_s, 300);
        QVERIFY(layout.Report->Prepare());
        const int total = layout.PageCount();
        QCOMPARE(total, 3);
        for (int page = 1; page <= total; ++page) {
            QVERIFY(layout.FindText(page, QString::number(page)));
            QVERIFY(layout.FindText(page, u"P%1"_s.arg(page)));
        }
        // The second pass prints "page/total", as the counting pass of a layout does.
        pageNo->SetOnPrint(Handler<TQRCustomLabel::TQRLabelOnPrintEvent>(
            this, [total](QObject *, QString &value) { value += u'/' + QString::number(total); }));
        // Preparing the same report again replaces its pages instead of adding to them, so the
        // count stays 3. The total was captured by value from the first pass, which gives "1/3",
        // "2/3" and "3/3".
        QVERIFY(layout.Report->Prepare());
        QCOMPARE(layout.PageCount(), 3);
        for (int page = 1; page <= total; ++page)
            QVERIFY2(layout.FindText(page, u"%1/3"_s.arg(page)), qPrintable(layout.Texts(page).join(u',')));
    }

    void lastPageSignalAndOptions()
    {
        TListLayout layout;
        // Two details of 400 fit on a page, so five rows give pages of 2, 2 and 1.
        layout.Detail->SetHeight(400);
        layout.AddRows(5);
        QList<bool> lastPage;
        TQuickRep *report = layout.Report;
        // LastPage() is read as each page footer is about to print, so by then the pass must know
        // whether another page follows.
        layout.PageFooter->SetBeforePrint(Handler<TQRCustomBand::TQRBandBeforePrintEvent>(
            this, [&lastPage, report](TQRCustomBand *, bool &) { lastPage.append(report->LastPage()); }));
        QVERIFY(layout.Report->Prepare());
        QCOMPARE(layout.PageCount(), 3);
        QCOMPARE(lastPage, (QList<bool>{false, false, true}));

        // An empty option set turns off the header on the first page and the footer on the last;
        // the pages between keep both. The footer's handler stays attached and adds to lastPage
        // again, which has been checked already.
        layout.Report->SetOptions(TQuickRep::TQuickRepOptions());
        QVERIFY(layout.Report->Prepare());
        QCOMPARE(layout.Texts(1).first(), u"n1"_s); // no page header on page 1
        QCOMPARE(layout.Texts(2).first(), u"PH"_s);
        QVERIFY(!layout.Texts(3).contains(u"PF"_s)); // no footer on the last page
        QCOMPARE(layout.Texts(2).last(), u"PF"_s);
    }

    void printIfEmpty_data()
    {
        QTest::addColumn<bool>("printIfEmpty");
        QTest::addColumn<QStringList>("expected");
        // "#1" is the page mark that AllTexts() puts before a page's texts. Without rows the
        // detail is left out, but header, summary and footer still print.
        QTest::newRow("printed") << true << QStringList{u"#1"_s, u"PH"_s, u"SUM"_s, u"PF"_s};
        QTest::newRow("no pages") << false << QStringList();
    }

    void printIfEmpty()
    {
        QFETCH(bool, printIfEmpty);
        QFETCH(QStringList, expected);
        TListLayout layout;
        layout.Report->SetPrintIfEmpty(printIfEmpty);
        QVERIFY(layout.Report->Prepare());
        QCOMPARE(layout.AllTexts(), expected);
        QCOMPARE(layout.Report->QRPrinter()->Status(), TQRPrinter::mpFinished);
    }

    void missingFieldPrintsEmpty()
    {
        TListLayout layout;
        layout.AddRows(1);
        // This field sits between the name at the left and DEPT at 400, so any text from it would
        // show up between n1 and D1 in the list below.
        layout.AddField(layout.Detail, u"txtNope"_s, u"NOSUCHFIELD"_s, 200);
        auto *other = new TQRDBText(layout.Form.get(), layout.Detail);
        other->SetDataField(u"DEPT"_s);
        other->SetLeft(400);
        QVERIFY(layout.Report->Prepare());
        // No data set of its own: the report's; a missing field: nothing.
        QCOMPARE(layout.Texts(1), (QStringList{u"PH"_s, u"n1"_s, u"D1"_s, u"SUM"_s, u"PF"_s}));
    }

    void aggregatesOverBands()
    {
        TGroupLayout layout;
        auto *docSum = layout.AddExpr(layout.DocFooter, u"exDocSum"_s, u"'S' + STR(SUM(QTY))"_s, 300);
        // Starts the sum afresh once the footer has printed. The documents then give 1+2=3, 3 and
        // 4; a running sum would give 3, 6 and 10.
        docSum->SetResetAfterPrint(true);
        layout.AddExpr(layout.Summary, u"exCount"_s, u"'C' + STR(COUNT)"_s, 300);
        QVERIFY(layout.Report->Prepare());
        const QStringList texts = layout.Texts(1);
        // The digit in the pattern keeps the summary's own "SUM" out, which also begins with S.
        QCOMPARE(texts.filter(QRegularExpression(u"^[SC]\\d"_s)), (QStringList{u"S3"_s, u"S3"_s, u"S4"_s, u"C4"_s}));
    }

    void autoStretchGrowsTheBand()
    {
        TListLayout layout;
        layout.AddRow(u"D"_s, u"A"_s, u"a long text that needs several lines in a narrow memo"_s, 1);
        layout.AddRow(u"D"_s, u"A"_s, u"short"_s, 2);
        auto *name = qobject_cast<TQRDBText *>(layout.Form->FindComponent(u"txtName")->Self());
        name->SetAutoSize(false);
        // The narrow width forces the long name onto several lines. AutoSize is off, so the width
        // stays as set and the text can only grow downward.
        name->SetWidth(60);
        name->SetWordWrap(true);
        name->SetAutoStretch(true);
        QVERIFY(layout.Report->Prepare());
        // Index 0 is the page header, so index 1 is the long name of the first row.
        const TQRPageItem *first = layout.TextItems(1).at(1);
        const TQRPageItem *second = layout.FindText(1, u"short"_s);
        QVERIFY(first->HasFlag(ifWordWrap));
        QVERIFY(first->Height > QRUnits::PixelsToPoints(17) * 2);
        // The band of 20 pixels must grow to the foot of the wrapped text, more than 34 pixels,
        // and the second row starts exactly there.
        QCOMPARE(second->Top, first->Top + first->Height);
    }

    void stretchingBandMovedToTheNextPageShowsThatPage()
    {
        // A stretching band is measured with its texts before the page break
        // is decided; the band that moves prints the texts of its new page.
        TListLayout layout;
        // Four details of 200 fit on a page, so the fifth row is the one that is measured on page
        // 1 and then moved.
        layout.Detail->SetHeight(200);
        layout.AddRows(6);
        auto *name = qobject_cast<TQRDBText *>(layout.Form->FindComponent(u"txtName")->Self());
        name->SetAutoStretch(true);
        auto *pageNumber = new TQRSysData(layout.Form.get(), layout.Detail);
        pageNumber->SetData(TQRSysData::qrsPageNumber);
        pageNumber->SetText(u"page "_s);
        pageNumber->SetLeft(300);
        QVERIFY(layout.Report->Prepare());
        QCOMPARE(layout.PageCount(), 2);
        // A text kept from the measuring would show as a fifth "page 1"; the moved band must fetch
        // its page number anew.
        QCOMPARE(layout.Texts(1).filter(u"page "_s), QStringList(4, u"page 1"_s));
        QCOMPARE(layout.Texts(2).filter(u"page "_s), QStringList(2, u"page 2"_s));
    }

    void textsEndingInDigitsMeasureAsShaped()
    {
        // The pass measures texts that end in digits (page, document and
        // invoice numbers) from their parts where the font joins them
        // without kerning; the widths must be those of the whole text.
        TListLayout layout;
        layout.AddRows(1);
        TQuickRep *report = layout.Report;
        auto *header = qobject_cast<TQRPrintable *>(layout.Form->FindComponent(u"lblHeader")->Self());
        QStringList wrong;
        // The check runs inside a detail's handler to use the preparation, its fonts and its
        // measuring while a pass is under way. One row is enough to run it once.
        layout.Detail->SetBeforePrint(
            Handler<TQRCustomBand::TQRBandBeforePrintEvent>(this, [report, header, &wrong](TQRCustomBand *, bool &) {
                TQRPreparation *preparation = report->Preparation();
                const quint16 font = preparation->FontIndex(*header->Font());
                const QFontMetricsF metrics(preparation->Document().Fonts().at(font).Font);
                // The prefixes cover an empty start, letter pairs a font may kern, a letter next
                // to a digit, a space, a wide character and a prefix that itself ends in a digit,
                // where the run of digits reaches back into it.
                const QStringList prefixes = {QString(), u"AB"_s, u"No. "_s, u"AV"_s, u"T"_s, u"銷 "_s, u"1,2"_s};
                for (int i = 0; i < 400; ++i) {
                    // Spreads the numbers over different lengths and digits: i = 13 takes prefix
                    // "1,2" and 102947 % 100003 = 2944, giving "1,22944".
                    const QString text = prefixes.at(i % prefixes.size()) + QString::number(i * 7919 % 100003);
                    // The comparison is exact, so the expected width is first narrowed to float;
                    // the unrounded double would differ in its last digits even for a correct
                    // width.
                    if (preparation->TextWidth(font, text) != double(float(metrics.horizontalAdvance(text))))
                        wrong.append(text);
                }
            }));
        QVERIFY(layout.Report->Prepare());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u' ')));
    }

    void groupExpressionErrorsBeforeAnyPage_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("syntax");
        QTest::newRow("does not parse") << u"DEPT +"_s << true;
        QTest::newRow("unknown field") << u"DEPT + NOSUCH"_s << false;
    }

    void groupExpressionErrorsBeforeAnyPage()
    {
        QFETCH(QString, expression);
        QFETCH(bool, syntax);
        TGroupLayout layout;
        layout.DeptHeader->SetExpression(expression);
        // CheckExpressions() reports only what does not parse. "DEPT + NOSUCH" is well formed, so
        // its unknown field comes to light only in Prepare().
        QCOMPARE(layout.Report->CheckExpressions().size(), syntax ? 1 : 0);
        // Starts at -1 so that the final 0 can come only from the catch block, where it shows that
        // the error was raised before any page was made.
        int pages = -1;
        try {
            layout.Report->Prepare();
            QFAIL("the layout prepared");
        } catch (const EQRError &e) {
            QVERIFY2(e.Message().contains(u"grDept.Expression"_s), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(u'"' + expression + u'"'), qPrintable(e.Message()));
            pages = layout.PageCount();
        }
        QCOMPARE(pages, 0);
    }

    void bandOfAnotherReportIsAnError()
    {
        TGroupLayout layout;
        TReportFixture other;
        // The band is of the right type for a footer but belongs to the other fixture's report,
        // and that alone must make Prepare() throw.
        auto *foreign = other.AddBand(u"bndForeign"_s, TQRCustomBand::rbGroupFooter, 20);
        layout.DeptHeader->SetFooterBand(foreign);
        QVERIFY_THROWS_EXCEPTION(EQRError, layout.Report->Prepare());
    }

    void cancelStopsThePass()
    {
        TListLayout layout;
        layout.AddRows(300);
        TQRPrinter *printer = nullptr;
        // The handler runs during Preview() and keeps the printer for the checks after it, so a
        // null pointer there means the event never came.
        layout.Report->SetOnPreview(
            Handler<TNotifyEvent>(this, [&printer, &layout](QObject *) { printer = layout.Report->QRPrinter(); }));
        layout.Detail->SetBeforePrint(
            Handler<TQRCustomBand::TQRBandBeforePrintEvent>(this, [&layout](TQRCustomBand *, bool &) {
                // Cancelling from within row 100's band does not take that band back: n100 is
                // still printed.
                if (layout.Report->Preparation()->DetailNumber() == 100)
                    layout.Report->QRPrinter()->Cancel();
            }));
        QVERIFY(!layout.Report->Preview());
        QVERIFY(printer);
        QVERIFY(printer->Cancelled());
        QCOMPARE(printer->Status(), TQRPrinter::mpFinished);
        QVERIFY(layout.AllTexts().contains(u"n100"_s));
        // Where exactly the pass stops after the cancel is left open; it only has to be before row
        // 200 of the 300.
        QVERIFY(!layout.AllTexts().contains(u"n200"_s));
    }

    void componentsByClassNameAndProperties()
    {
        TReportFixture layout;
        TComponent *created = ClassRegistry::CreateComponent(u"TQRLabel", layout.Form.get());
        auto *label = qobject_cast<TQRLabel *>(created ? created->Self() : nullptr);
        QVERIFY(label);
        for (const char *name : {"TQuickRep", "TQRBand", "TQRChildBand", "TQRGroup", "TQRSubDetail", "TQRStringsBand",
                                 "TQRDBText", "TQRExpr", "TQRSysData", "TQRMemo", "TQRShape", "TQRImage"})
            QVERIFY2(ClassRegistry::IsClassRegistered(QString::fromLatin1(name)), name);
        auto *band = layout.AddBand(u"bndDetail"_s, TQRCustomBand::rbDetail, 40);
        // The label was created by class name with the form alone, so it has to be put into a band
        // by hand.
        label->setParent(band);
        QVERIFY(TypInfo::SetPropValue(label, u"Caption", u"abc"_s));
        QVERIFY(TypInfo::SetPropValue(label, u"Frame.DrawTop", true));
        QVERIFY(TypInfo::SetPropValue(label, u"Alignment", u"taRightJustify"_s));
        QVERIFY(TypInfo::SetPropValue(label, u"AutoSize", false));
        // The list runs height, left, top, width in millimetres. At 96 pixels to the inch 5, 10, 2
        // and 30 become 19, 38, 8 and 113 pixels, the rectangle checked next.
        QVERIFY(TypInfo::SetPropValue(label, u"Size.Values", QVariant::fromValue(QList<double>{5, 10, 2, 30})));
        QCOMPARE(label->geometry(), QRect(38, 8, 113, 19));
        // Geometry is kept in whole pixels, so the left edge reads back as the millimetres of 38
        // pixels, about 10.05, and not as the 10 that was set.
        QCOMPARE(TypInfo::GetPropValue(label, u"Size.Left").toDouble(), QRUnits::PixelsToMM(38));
        QVERIFY(TypInfo::SetPropValue(layout.Report, u"Page.PaperSize", u"A4"_s));
        QVERIFY(TypInfo::SetPropValue(layout.Report, u"Page.Orientation", u"poLandscape"_s));
        QVERIFY(TypInfo::SetPropValue(layout.Report, u"Units", u"Inches"_s));
        // Reading follows the report's units, now inches. The width is that of the sheet, 210 mm,
        // and landscape does not swap it; the swap shows only in PrintedSizeMM() below.
        QCOMPARE(TypInfo::GetPropValue(layout.Report, u"Page.Width").toDouble(), 210 / 25.4);
        QCOMPARE(TypInfo::GetPropValue(layout.Report, u"Page.LeftMargin").toDouble(), 10 / 25.4);
        QVERIFY(TypInfo::SetPropValue(layout.Report, u"Units", u"MM"_s));
        // With the units back at MM, the first value is the bottom margin and the third the left
        // one; 297 and 210 are the sheet's length and width, from which the paper size is found to
        // be A4.
        QVERIFY(TypInfo::SetPropValue(layout.Report, u"Page.Values",
                                      QVariant::fromValue(QList<double>{12, 0, 15, 297, 11, 13, 210})));
        QCOMPARE(layout.Report->Page()->BottomMargin(), 12.0);
        QCOMPARE(layout.Report->Page()->LeftMargin(), 15.0);
        QCOMPARE(layout.Report->Page()->PaperSize(), TQRPage::A4);
        QCOMPARE(layout.Report->Page()->PrintedSizeMM(), QSizeF(297, 210));
        // A width of 100 no longer matches the named size, so the paper size falls to Custom
        // without being set.
        QVERIFY(TypInfo::SetPropValue(layout.Report, u"Page.Width", 100.0));
        QCOMPARE(layout.Report->Page()->PaperSize(), TQRPage::Custom);
    }

    void layoutSurvivesTheComponentText()
    {
        TGroupLayout layout;
        layout.Form->SetName(u"fmtTest"_s);
        layout.PageHeader->Font()->SetName(u"細明體"_s);
        layout.DeptHeader->SetForceNewPage(true);
        layout.Report->Page()->SetOrientation(TQRPage::poLandscape);
        QVERIFY(layout.Report->Prepare());
        // Taken before writing, as the measure for the copy. The forced page break and the
        // landscape page both bear on which text lands on which page, so a lost property tends to
        // show here.
        const QStringList before = layout.AllTexts();
        const QByteArray text = ComponentText::Write(layout.Form.get());

        TReportFixture copy;
        // The copy's own data set and report replace the written ones by name.
        copy.Form->SetName(u"fmtTest"_s);
        // Record numbers start at 1. The rows are carried over by hand, because the copy prints
        // from its own data set.
        for (int i = 1; i <= 4; ++i) {
            layout.Data->SetRecNo(i);
            copy.AddRow(layout.Data->FieldByName(u"DEPT")->AsString(), layout.Data->FieldByName(u"DOC")->AsString(),
                        layout.Data->FieldByName(u"NAME")->AsString(), layout.Data->FieldByName(u"QTY")->AsFloat());
        }
        TComponentTextLog log;
        QVERIFY2(ComponentText::Read(copy.Form.get(), text, &log),
                 qPrintable(log.FirstError() + u'\n' + QString::fromUtf8(text)));
        QVERIFY(copy.Report->Prepare());
        QCOMPARE(copy.AllTexts(), before);
        QCOMPARE(copy.Report->Page()->Orientation(), TQRPage::poLandscape);
        // The group holds a reference to its footer band, which must be found again by name among
        // the components read into the copy.
        auto *footer = qobject_cast<TQRGroup *>(copy.Form->FindComponent(u"grDept")->Self());
        QCOMPARE(footer->FooterBand()->Name(), u"grFooterDept"_s);
    }
};

// Preparing a report measures texts with real fonts, so unlike the text search test this one needs
// an application with a GUI.
QTEST_MAIN(tst_QuickRep)
#include "tst_quickrep.moc"
