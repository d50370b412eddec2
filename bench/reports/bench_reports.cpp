// Times the report engine on a daily income report of 100 000 lines:
// loading the record-set text, preparing the pages, writing the PDF, and a
// bare replay of the same pages' items into QPdfWriter; then peak memory.
//
//   bench_reports [lines] [pdf file] [--prepare-only]

#include "platform/core/Font.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/data/RecordSet.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QRUnits.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Makes sales lines in a data set, saves them as text, reads that text back into a second data set
// and lays it out as a report, timing the steps from the reading on. TIncomeLayout builds the
// bands once and fills their labels in events while the report is prepared; the finished pages
// then serve both the PDF export and BareReplay, so those two times compare. The order of the
// columns here is a contract: MakeRecordSetText and TIncomeLayout both address fields by position
// in this list, so a column inserted in the middle shifts the numbers in both.
const QStringList Columns = {u"SOURCE"_s, u"KEA001"_s, u"KEA003"_s, u"KEA004"_s, u"KEA021"_s, u"KEA023"_s,
                             u"KEA024"_s, u"KEA025"_s, u"KEA030"_s, u"KEB002"_s, u"KEB003"_s, u"KEB004"_s,
                             u"KEB005"_s, u"KEB006"_s, u"KEB007"_s, u"KEB010"_s, u"KEB011"_s, u"KEB013"_s,
                             u"DFA002"_s, u"DEA002"_s, u"DBA002"_s, u"KEA008"_s};

// Picks the columns that become float fields; they are the ones MakeRecordSetText fills with
// SetAsFloat, at positions 5 to 7 and 14 to 16.
bool IsAmount(const QString &column)
{
    return column == u"KEA023" || column == u"KEA024" || column == u"KEA025" || column == u"KEB007"
           || column == u"KEB010" || column == u"KEB011";
}

// The record-set text of `lines` sales lines, three or so per document.
QByteArray MakeRecordSetText(int lines)
{
    TADODataSet source(nullptr);
    for (const QString &column : Columns)
        source.FieldDefs().Add(column, IsAmount(column) ? ftFloat : ftString, 40);
    source.CreateDataSet();
    QList<TField *> fields;
    for (const QString &column : Columns)
        fields.append(source.FieldByName(column));
    int doc = 0;
    for (int i = 0; i < lines; ++i) {
        if (i % 3 == 0)
            ++doc;
        // Spreads the documents over the month in rising order, so the lines of a day stay
        // together for the day group. With 100000 lines the divisor is 33334: document 1 falls on
        // day 1, document 1112 on day 2 and the last, 33334, on day 31. The added 1 keeps the
        // divisor above zero for fewer than three lines.
        const int day = 1 + doc * 30 / (lines / 3 + 1);
        source.Append();
        fields[0]->SetAsString(u"33"_s);
        fields[1]->SetAsString(u"S%1"_s.arg(doc, 8, 10, QChar(u'0')));
        fields[2]->SetAsString(u"202405%1"_s.arg(day, 2, 10, QChar(u'0')));
        fields[3]->SetAsString(u"C%1"_s.arg(doc % 500, 4, 10, QChar(u'0')));
        // Every seventh document carries "0", which makes DocFooterBeforePrint choose its short
        // form, so both footer heights occur in a run.
        fields[4]->SetAsString(doc % 7 == 0 ? u"0"_s : u"1"_s);
        fields[5]->SetAsFloat(1000.0 + doc % 997);
        fields[6]->SetAsFloat(50.0 + doc % 13);
        fields[7]->SetAsFloat(1050.0 + doc % 997);
        fields[8]->SetAsString(u"AB%1"_s.arg(doc, 8, 10, QChar(u'0')));
        fields[9]->SetAsString(QString::number(i % 3 + 1));
        fields[10]->SetAsString(u"G%1"_s.arg(i % 2000, 5, 10, QChar(u'0')));
        fields[11]->SetAsString(u"商品名稱%1"_s.arg(i % 2000));
        fields[12]->SetAsString(u"個"_s);
        fields[13]->SetAsString(u"W01"_s);
        fields[14]->SetAsFloat(1 + i % 9);
        fields[15]->SetAsFloat(12.5 + i % 40);
        fields[16]->SetAsFloat((1 + i % 9) * (12.5 + i % 40));
        // One line in fifty is marked "T"; the detail band prints a word instead of its unit
        // price.
        fields[17]->SetAsString(i % 50 == 0 ? u"T"_s : u"F"_s);
        fields[18]->SetAsString(u"客戶%1"_s.arg(doc % 500));
        fields[19]->SetAsString(u"商品%1"_s.arg(i % 2000));
        fields[20]->SetAsString(u"業務%1"_s.arg(doc % 20));
        fields[21]->SetAsString(u"NTD"_s);
        source.Post();
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    source.Recordset()->Save(buffer);
    return buffer.data();
}

// The daily income layout, as far as the engine sees it: the same bands,
// groups and labels, filled by band events as the layout fills them.
class TIncomeLayout : public QObject
{
public:
    // Builds the whole layout and looks up the fields, so the data set must already have its
    // columns when it is passed in; main opens it first. The data set is not owned and has to
    // outlive the layout.
    explicit TIncomeLayout(TDataSet *data) : m_form(std::make_unique<TForm>(nullptr))
    {
        m_report = new TQuickRep(m_form.get(), m_form.get());
        m_report->SetDataSet(data);
        m_report->Page()->SetPaperSize(TQRPage::Letter);
        m_report->Page()->SetOrientation(TQRPage::poLandscape);
        m_report->Page()->SetMarginsMM(5, 5, 5, 5);
        m_report->Font()->SetName(u"細明體"_s);
        m_report->Font()->SetSize(12);

        auto *header = Band(TQRCustomBand::rbPageHeader, 110);
        Label(header, u"公司名稱"_s, 300, 0)->Font()->SetSize(18);
        Label(header, u"收入日報表"_s, 330, 24)->Font()->SetSize(18);
        auto *line = new TQRShape(m_form.get(), header);
        line->SetBounds(330, 50, 120, 6);
        line->SetShape(TQRShape::qrsTopAndBottom);
        line->Pen()->SetWidth(3);
        Label(header, u"頁次:"_s, 536, 32);
        auto *pageNo = new TQRSysData(m_form.get(), header);
        pageNo->SetData(TQRSysData::qrsPageNumber);
        pageNo->SetLeft(584);
        pageNo->SetTop(32);
        int x = 0;
        // The captions stand 95 apart, the same step as the detail labels below, so that each
        // heading sits over its column.
        for (const QString &caption : {u"銷貨日期"_s, u"銷貨單號"_s, u"客戶簡稱"_s, u"品號"_s, u"品名"_s, u"數量"_s,
                                       u"單位"_s, u"單價"_s, u"金額"_s, u"銷售人員"_s}) {
            Label(header, caption, x, 88);
            x += 95;
        }
        // The footers are made before the groups because each group is handed its footer band.
        auto *footerDoc = Band(TQRCustomBand::rbGroupFooter, 75);
        auto *footerDay = Band(TQRCustomBand::rbGroupFooter, 24);
        auto *day = new TQRGroup(m_form.get(), m_report);
        day->SetExpression(u"KEA003"_s);
        day->SetFooterBand(footerDay);
        day->SetHeight(0);
        auto *doc = new TQRGroup(m_form.get(), m_report);
        // The date is part of the key, so a new day also ends the document even if the number
        // stayed the same. The group bands have height 0 and only mark the breaks; what shows is
        // in their footers.
        doc->SetExpression(u"KEA003+KEA001"_s);
        doc->SetFooterBand(footerDoc);
        doc->SetHeight(0);

        auto *detail = Band(TQRCustomBand::rbDetail, 20);
        x = 0;
        for (int i = 0; i < 10; ++i) {
            TQRLabel *label = Label(detail, QString(), x, 2);
            label->SetAutoSize(false);
            label->SetWidth(90);
            // Quantity, unit price and amount are the numeric columns and line up on the right.
            if (i == 5 || i == 7 || i == 8)
                label->SetAlignment(TQRCustomLabel::taRightJustify);
            m_detail.append(label);
            x += 95;
        }
        for (int i = 0; i < 6; ++i) {
            // Places six labels in two columns and three rows: label 3 goes to left 500, top 26.
            // The first row, labels 0 and 1, is the part that stays when the footer is shortened.
            TQRLabel *label = Label(footerDoc, QString(), 300 + (i % 2) * 200, 4 + (i / 2) * 22);
            label->SetAutoSize(false);
            label->SetWidth(150);
            label->SetAlignment(TQRCustomLabel::taRightJustify);
            m_docFooter.append(label);
        }
        m_closingLine = new TQRShape(m_form.get(), footerDoc);
        m_closingLine->SetBounds(0, 73, 900, 2);
        m_closingLine->SetShape(TQRShape::qrsHorLine);
        m_daySum = Label(footerDay, QString(), 500, 2);
        auto *summary = Band(TQRCustomBand::rbSummary, 107);
        m_allSum = Label(summary, QString(), 500, 20);
        auto *footer = Band(TQRCustomBand::rbPageFooter, 24);
        m_continued = Label(footer, u"<<接下頁...>>"_s, 671, 2);

        // Looked up once here, so that the events, which run for every line, need no search by
        // name.
        for (const QString &column : Columns)
            m_fields.append(data->FieldByName(column));
        detail->SetBeforePrint(TMethod::Bind(this, &TIncomeLayout::DetailBeforePrint));
        footerDoc->SetBeforePrint(TMethod::Bind(this, &TIncomeLayout::DocFooterBeforePrint));
        footerDay->SetBeforePrint(TMethod::Bind(this, &TIncomeLayout::DayFooterBeforePrint));
        summary->SetBeforePrint(TMethod::Bind(this, &TIncomeLayout::SummaryBeforePrint));
        footer->SetBeforePrint(TMethod::Bind(this, &TIncomeLayout::PageFooterBeforePrint));
    }

    TQuickRep *Report() const { return m_report; }

private:
    TQRBand *Band(TQRCustomBand::TQRBandType type, int height)
    {
        auto *band = new TQRBand(m_form.get(), m_report);
        band->SetBandType(type);
        band->SetHeight(height);
        band->SetWidth(1000);
        return band;
    }

    TQRLabel *Label(QWidget *band, const QString &caption, int left, int top)
    {
        auto *label = new TQRLabel(m_form.get(), band);
        label->SetLeft(left);
        label->SetTop(top);
        label->SetCaption(caption);
        return label;
    }

    // Decimals is an index into the masks and must be 0, 1 or 2. Number(1234.5, 2) gives 1,234.50.
    static QString Number(double value, int decimals)
    {
        static const QString masks[] = {u"#,##0"_s, u"#,##0.0"_s, u"#,##0.00"_s};
        return DisplayFormat::FormatFloat(masks[decimals], value);
    }

    void DetailBeforePrint(TQRCustomBand *, bool &)
    {
        const QString docNo = m_fields[1]->AsString();
        // Date, number, customer and salesperson are printed on a document's first line only and
        // blanked on the rest. This compares with the line before, so a document's lines must be
        // adjacent; m_lastDoc starts empty, which lets the very first line print them.
        const bool first = docNo != m_lastDoc;
        m_detail[0]->SetCaption(first ? m_fields[2]->AsString() : QString());
        m_detail[1]->SetCaption(first ? docNo : QString());
        m_detail[2]->SetCaption(first ? m_fields[18]->AsString() : QString());
        m_detail[9]->SetCaption(first ? m_fields[20]->AsString() : QString());
        m_lastDoc = docNo;
        m_detail[3]->SetCaption(m_fields[10]->AsString());
        m_detail[4]->SetCaption(m_fields[11]->AsString());
        const double qty = m_fields[14]->AsFloat();
        m_detail[5]->SetCaption(Number(qty, 0));
        m_detail[6]->SetCaption(m_fields[12]->AsString());
        m_detail[7]->SetCaption(m_fields[17]->AsString() == u"T" ? u"贈品"_s : Number(m_fields[15]->AsFloat(), 2));
        m_detail[8]->SetCaption(Number(m_fields[16]->AsFloat(), 2));
        // Collects the quantity that the document footer prints and clears. It adds on each call,
        // so the total is right only with one call per record.
        m_docQty += qty;
    }

    // Prints a document's totals and passes its amount on to the day and grand totals. Values come
    // from the current record, so that must still be one of the finished document's. Document 1
    // shows 1,001.00 and 51.00, together 1,052.00, and quantity 1 + 2 + 3 = 6.
    void DocFooterBeforePrint(TQRCustomBand *band, bool &)
    {
        const bool tax = m_fields[4]->AsString() != u"0";
        // The same labels and band serve every document, so visibility, height and closing line
        // are set both ways each time; otherwise a short footer would leave its shape to the next
        // one.
        for (int i = 2; i < 6; ++i)
            m_docFooter[i]->SetEnabled(tax);
        band->SetHeight(tax ? 75 : 30);
        m_closingLine->SetTop(tax ? 73 : 27);
        const double amount = m_fields[5]->AsFloat() + m_fields[6]->AsFloat();
        m_docFooter[0]->SetCaption(Number(m_fields[5]->AsFloat(), 2));
        m_docFooter[1]->SetCaption(Number(m_docQty, 0));
        m_docFooter[2]->SetCaption(Number(m_fields[6]->AsFloat(), 2));
        m_docFooter[3]->SetCaption(Number(amount, 2));
        m_docFooter[4]->SetCaption(m_fields[8]->AsString());
        m_docFooter[5]->SetCaption(u"發票號碼："_s);
        m_dayAmount += amount;
        m_allAmount += amount;
        m_docQty = 0;
    }

    // Has to run after the footer of the day's last document, which adds to the sum; run earlier,
    // it would move that amount into the next day.
    void DayFooterBeforePrint(TQRCustomBand *, bool &)
    {
        m_daySum->SetCaption(u"累計金額："_s + Number(m_dayAmount, 2));
        m_dayAmount = 0;
    }

    // The grand total is never cleared, so preparing the same layout a second time would add to
    // the first total.
    void SummaryBeforePrint(TQRCustomBand *, bool &) { m_allSum->SetCaption(Number(m_allAmount, 2)); }

    void PageFooterBeforePrint(TQRCustomBand *, bool &)
    {
        // Sets the text on every page, since one label serves them all and would otherwise keep
        // what an earlier page gave it.
        m_continued->SetCaption(m_report->LastPage() ? QString() : u"<<接下頁...>>"_s);
    }

    // Passed as the first argument to every control made here; the raw pointers below refer to
    // those controls, and this class deletes none of them itself.
    std::unique_ptr<TForm> m_form;
    TQuickRep *m_report;
    // In the order of Columns: m_fields[14] is the quantity, KEB007.
    QList<TField *> m_fields;
    QList<TQRLabel *> m_detail;
    QList<TQRLabel *> m_docFooter;
    TQRShape *m_closingLine = nullptr;
    TQRLabel *m_daySum = nullptr;
    TQRLabel *m_allSum = nullptr;
    TQRLabel *m_continued = nullptr;
    QString m_lastDoc;
    double m_docQty = 0;
    double m_dayAmount = 0;
    double m_allAmount = 0;
};

// The same items drawn with nothing but QPainter calls: the floor any PDF
// output of these pages has.
void BareReplay(const TQRDocument &doc, QIODevice &device)
{
    QPdfWriter writer(&device);
    writer.setResolution(1200);
    const QSizeF page = doc.PageSize();
    // QPageSize gets the upright size and the orientation turns it: a page of 792 x 612 points is
    // passed as 612 x 792 with Landscape. Margins are zero because item positions count from the
    // page's edge.
    writer.setPageLayout(
        QPageLayout(QPageSize(page.width() > page.height() ? page.transposed() : page, QPageSize::Point),
                    page.width() > page.height() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                    QPageLayout::Point));
    // Declared after the writer so that it is destroyed first, which ends the painting while the
    // writer still exists.
    QPainter painter(&writer);
    // Items are in points and the painter works in 1200ths of an inch, so one point is about 16.67
    // units.
    const double scale = 1200.0 / 72.0;
    std::vector<QFont> fonts;
    for (const TQRFontEntry &entry : doc.Fonts()) {
        QFont font = entry.Font;
        // Qt turns a point size into device units with the writer's dpi; this undoes that, so text
        // comes out at SizePoints * scale units. At 1200 dpi a 10 point entry stays 10.
        font.setPointSizeF(entry.SizePoints * scale * 72.0 / writer.logicalDpiY());
        fonts.push_back(font);
    }
    for (int p = 0; p < doc.PageCount(); ++p) {
        // The writer already starts on its first page; a call for page 0 would leave a blank sheet
        // in front.
        if (p > 0)
            writer.newPage();
        for (const TQRPageItem &item : doc.Page(p).Items) {
            const QRectF r(item.Left * scale, item.Top * scale, item.Width * scale, item.Height * scale);
            if (item.Kind == TQRItemKind::Text) {
                painter.setFont(fonts[item.Font]);
                painter.setPen(QColor::fromRgba(item.Color));
                // Anything other than right alignment is drawn from the left.
                const int align = item.Alignment == TQRItemAlignment::Right ? Qt::AlignRight : Qt::AlignLeft;
                painter.drawText(r, align | Qt::TextDontClip, item.Text());
            } else if (item.Kind == TQRItemKind::Line) {
                // NoPen is tested before the pen list is read, as it is no index into it; such a
                // line is drawn one unit wide. Items that are neither text nor line are skipped.
                painter.setPen(
                    QPen(Qt::black, item.Pen == TQRPageItem::NoPen ? 1 : doc.Pens().at(item.Pen).Width * scale));
                painter.drawLine(r.topLeft(), r.topLeft() + QPointF(r.width(), r.height()));
            }
        }
    }
}

// The highest resident size since the process started, which Linux gives in kilobytes. It never
// falls, so it also covers making the test data, not just the step measured last.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is built, which picks the platform; offscreen lets the run
    // work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Arguments go by position. Text that is not a number becomes 0 lines.
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const QString pdfFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath() + u"/bench_reports.pdf"_s;

    const QByteArray text = MakeRecordSetText(lines);
    std::printf("record-set text: %d lines, %.1f MB\n", lines, text.size() / 1e6);

    QElapsedTimer timer;
    // Making the text above is not counted; the load time covers parsing it and opening the data
    // set.
    timer.start();
    auto recordset = std::make_shared<TRecordSet>();
    QBuffer input;
    input.setData(text);
    input.open(QIODevice::ReadOnly);
    QString error;
    if (!recordset->Open(input, &error)) {
        std::printf("cannot read the record set: %s\n", qPrintable(error));
        return 1;
    }
    TADODataSet data(nullptr);
    data.SetRecordset(recordset);
    data.Open();
    const qint64 loadMs = timer.elapsed();
    std::printf("load record set:  %6lld ms (%d records)\n", loadMs, data.RecordCount());

    TIncomeLayout layout(&data);
    // Started after the layout is built, so only the preparation counts, including the band events
    // it raises.
    timer.start();
    layout.Report()->Prepare();
    const qint64 prepareMs = timer.elapsed();
    const TQRPrinter *printer = layout.Report()->QRPrinter();
    qint64 items = 0;
    for (int p = 0; p < printer->PageCount(); ++p)
        items += printer->Document().Page(p).Items.size();
    std::printf("prepare:          %6lld ms (%d pages, %lld items), %.2f x loading\n", prepareMs, printer->PageCount(),
                items, double(prepareMs) / std::max<qint64>(1, loadMs));

    // Recognised as the third argument only, so the line count and file name have to be given
    // before it.
    if (argc > 3 && qstrcmp(argv[3], "--prepare-only") == 0) {
        std::printf("peak memory:      %6ld MB\n", PeakKilobytes() / 1024);
        return 0;
    }
    timer.start();
    if (!printer->ExportToPdf(pdfFile, &error)) {
        std::printf("cannot write the PDF: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 pdfMs = timer.elapsed();

    timer.start();
    {
        // The inner block closes the file before the timer is read, so writing out the last
        // buffered data counts as part of the replay.
        QFile replay(pdfFile + u".replay.pdf"_s);
        if (!replay.open(QIODevice::WriteOnly))
            return 1;
        BareReplay(printer->Document(), replay);
    }
    const qint64 replayMs = timer.elapsed();
    std::printf("PDF:              %6lld ms (%s)\n", pdfMs, qPrintable(pdfFile));
    std::printf("bare replay:      %6lld ms, PDF %.2f x replay\n", replayMs,
                double(pdfMs) / std::max<qint64>(1, replayMs));
    std::printf("peak memory:      %6ld MB\n", PeakKilobytes() / 1024);
    return 0;
}
