// TRPDetailFmt: the standard header and footer texts, page numbers with and
// without page totals, the "continued" and end notices, the report name's
// underline.

#include "LayoutHost.h"

#include "report/RPBatchRun.h"
#include "report/RPDetailFmtF.h"

#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QRStrings.h"
#include "platform/reports/QRUnits.h"
#include "platform/reports/QuickRep.h"

#include <QDate>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The detail layout without a data set: it prints as many (empty) detail
// bands as Details says.
class TDetailTest : public TRPDetailFmt
{
    Q_OBJECT

public:
    // Takes the data set away and lets two handlers drive the report instead: one says whether
    // another detail band follows, the other starts the count anew for each run.
    explicit TDetailTest(TComponent *owner) : TRPDetailFmt(owner)
    {
        SetLayoutName(u"fmtDetailTest"_s);
        QuickRep1()->SetDataSet(nullptr);
        // Static, so its address stays valid after the constructor returns.
        static const int key = 0;
        // The count is compared before it goes up. With Details at 2 the calls see 0, 1 and 2 and
        // answer yes, yes, no, which makes two bands; with 0 there are none.
        QuickRep1()->SetOnNeedData(TMethod::FromCallable<TQuickRep::TQROnNeedDataEvent>(
            this, &key, [this](QObject *, bool &more) { more = m_printed++ < Details; }));
        QuickRep1()->SetBeforePrint(TMethod::FromCallable<TQuickRep::TQRReportBeforePrintEvent>(
            this, &key, [this](TQuickRep *sender, bool &print) {
                // One layout may run several times, first to count pages and then to print them.
                // Without the reset the second run would find the details used up.
                m_printed = 0;
                // This handler stands in for the layout's own, so the base class's work has to be
                // called from here.
                QuickRep1BeforePrint(sender, print);
            }));
    }

    // To be set before the pages are prepared; the handler reads it during the run.
    int Details = 0;
    TQRLabel *NameLabel() const { return lblReportName; }

private:
    int m_printed = 0;
};

class tst_RPDetailFmt : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TLayoutHost> m_host;
    // Declared after the host, so it is destroyed before it, the order NewOwner and cleanup keep
    // as well.
    std::unique_ptr<TRPBatchOwner> m_owner;

    void NewOwner(const TLayoutContext &context = {})
    {
        // The old owner goes while its host still exists; the assignment below destroys that host.
        m_owner.reset();
        m_host = std::make_unique<TLayoutHost>();
        // These two numbers are the "continued" and the end notice. The tests look for the same
        // texts on the printed pages.
        m_host->SetMessage(u"120001004"_s, u"<<接下頁...>>"_s);
        m_host->SetMessage(u"120001005"_s, u"<<結束>>"_s);
        m_owner = std::make_unique<TRPBatchOwner>();
        m_owner->LoadContext(LayoutHost::Context(context));
    }

    // Creates the layout by class name, as the program does, so initTestCase must have registered
    // the class. The name asked for is what makes the static_cast valid.
    std::unique_ptr<TDetailTest> NewLayout()
    {
        std::unique_ptr<TRPBaseFmt> layout = RPBaseFmtF::CreateLayout(u"TDetailTest", m_owner.get());
        auto *detail = static_cast<TDetailTest *>(layout.release());
        detail->SetDateSettings(m_owner->IsROC(), m_owner->DateSeparator());
        return std::unique_ptr<TDetailTest>(detail);
    }

    // The texts printed at the design position of a control of the page header
    // (the top margin is as wide as the left one).
    static QStringList TextsAt(const TQRDocument &doc, int page, const TQRCustomLabel *label,
                               const TRPDetailFmt &layout)
    {
        Q_UNUSED(layout);
        QStringList texts;
        // The margin is 5 mm and is used for the top as well. Label positions are in pixels from
        // the band's corner, so they are turned into points and moved by it.
        const double bandLeft = QRUnits::MMToPoints(5);
        for (const TQRPageItem &item : doc.Page(page).Items) {
            if (item.Kind != TQRItemKind::Text)
                continue;
            const double left = bandLeft + QRUnits::PixelsToPoints(label->Left());
            const double right = bandLeft + QRUnits::PixelsToPoints(label->Left() + label->Width());
            const bool rightAligned = label->Alignment() == TQRCustomLabel::taRightJustify;
            if (qAbs(item.Top - bandLeft - QRUnits::PixelsToPoints(label->Top())) > 1)
                continue;
            // The width of a text varies, so a right-aligned label is found by its right edge and
            // others by their left one. "1/12" and "12/12" start at different places but end at
            // the same one. One point is allowed for rounding.
            if (rightAligned ? qAbs(item.Left + item.Width - right) < 1 : qAbs(item.Left - left) < 1)
                texts.append(item.Text());
        }
        return texts;
    }

    static bool HasText(const TQRDocument &doc, int page, const QString &text)
    {
        for (const TQRPageItem &item : doc.Page(page).Items) {
            // The whole text has to match; a notice that is part of a longer text is not found.
            if (item.Kind == TQRItemKind::Text && item.Text() == text)
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        RPDetailFmtF::RegisterClasses();
        RPBaseFmtF::RegisterLayoutClass<TDetailTest>();
    }

    // Runs before every data row too, so no row sees the owner or the host of another.
    void init() { NewOwner(); }

    void cleanup()
    {
        m_owner.reset();
        m_host.reset();
    }

    void settings_data()
    {
        QTest::addColumn<bool>("isROC");
        QTest::addColumn<QString>("signin");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("noteLines");
        QTest::newRow("western, empty texts") << false << QString() << QString() << QStringList();
        // The line break in the note must give two memo lines. The signature titles are separated
        // by semicolons, with an empty one between them.
        QTest::newRow("ROC, texts") << true << u"總經理;;會計"_s << u"第一行\n第二行"_s
                                    << QStringList{u"第一行"_s, u"第二行"_s};
    }

    void settings()
    {
        QFETCH(bool, isROC);
        QFETCH(QString, signin);
        QFETCH(QString, note);
        QFETCH(QStringList, noteLines);
        TLayoutContext context;
        context.IsROC = isROC;
        // The owner made by init has the default context. The date settings come from the owner,
        // so a new one is needed before the layout is created.
        NewOwner(context);
        const std::unique_ptr<TDetailTest> layout = NewLayout();
        layout->SetSigninText(signin);
        layout->SetNoteText(note);
        // The print date is read between these two readings, which differ
        // only across midnight.
        const QDate before = QDate::currentDate();
        layout->LoadSettings();
        const QDate after = QDate::currentDate();
        // The ROC year is the western year less 1911, filled to three digits: 5 March 2010 gives
        // 099/03/05, and 2010/03/05 otherwise.
        const auto shown = [isROC](const QDate &day) {
            return isROC ? u"%1/%2/%3"_s.arg(day.year() - 1911, 3, 10, QChar(u'0'))
                               .arg(day.month(), 2, 10, QChar(u'0'))
                               .arg(day.day(), 2, 10, QChar(u'0'))
                         : day.toString(u"yyyy/MM/dd"_s);
        };
        auto *nowDate = qobject_cast<TQRLabel *>(layout->FindComponent(u"lblNowDate")->Self());
        QVERIFY2(nowDate->Caption() == shown(before) || nowDate->Caption() == shown(after),
                 qPrintable(nowDate->Caption()));
        QCOMPARE(qobject_cast<TQRLabel *>(layout->FindComponent(u"lblCompany")->Self())->Caption(), u"測試公司"_s);
        QCOMPARE(qobject_cast<TQRLabel *>(layout->FindComponent(u"lblUserName")->Self())->Caption(), u"測試員"_s);
        auto *signinLabel = qobject_cast<TQRLabel *>(layout->FindComponent(u"lblSignin")->Self());
        QCOMPARE(signinLabel->Caption().isEmpty(), signin.isEmpty());
        // The first title is shown with a colon after it.
        if (!signin.isEmpty())
            QVERIFY(signinLabel->Caption().startsWith(u"總經理:"_s));
        QCOMPARE(qobject_cast<TQRMemo *>(layout->FindComponent(u"mmoNote")->Self())->Lines()->Strings(), noteLines);
    }

    void pageNumbers_data()
    {
        QTest::addColumn<int>("details");
        QTest::addColumn<bool>("totalCount");
        QTest::addColumn<int>("pages");
        QTest::newRow("one page") << 3 << false << 1;
        QTest::newRow("one page with total") << 3 << true << 1;
        // Twelve pages bring both the page number and the total to two digits.
        QTest::newRow("twelve pages") << 250 << false << 12;
        QTest::newRow("twelve pages with totals") << 250 << true << 12;
    }

    void pageNumbers()
    {
        QFETCH(int, details);
        QFETCH(bool, totalCount);
        QFETCH(int, pages);
        const std::unique_ptr<TDetailTest> layout = NewLayout();
        layout->Details = details;
        // Set before the pages are prepared, as a total can be printed only when the pages have
        // been counted.
        layout->SetPrintTotalCount(totalCount);
        layout->LoadSettings();
        QVERIFY(RPBatchRun::PreparePages(*layout));
        const TQRDocument &doc = layout->QuickRep1()->QRPrinter()->Document();
        QCOMPARE(doc.PageCount(), pages);
        const auto *pageNo = qobject_cast<TQRCustomLabel *>(layout->FindComponent(u"lblPageNo")->Self());
        for (int p = 0; p < pages; ++p) {
            const QString number = totalCount ? u"%1/%2"_s.arg(p + 1).arg(pages) : QString::number(p + 1);
            // A list of exactly one text also shows that nothing else, such as a number without
            // its total, is printed in the same place.
            QCOMPARE(TextsAt(doc, p, pageNo, *layout), QStringList{number});
            // The "continued" notice on every page but the last, the end notice on the last.
            QCOMPARE(HasText(doc, p, u"<<接下頁...>>"_s), p < pages - 1);
            QCOMPARE(HasText(doc, p, u"<<結束>>"_s), p == pages - 1);
        }
        // The counts are the layout's: a second count and output of the same
        // layout number alike.
        if (totalCount)
            QVERIFY(layout->CountPages());
        // This run relies on the detail count starting from zero again; otherwise the last page
        // would not be there to compare.
        QVERIFY(layout->PreparePages());
        // arg replaces both markers of the same number, so 12 pages give "12/12".
        QCOMPARE(TextsAt(layout->QuickRep1()->QRPrinter()->Document(), pages - 1, pageNo, *layout),
                 QStringList{totalCount ? u"%1/%1"_s.arg(pages) : QString::number(pages)});
    }

    void unknownMessagesGiveEmptyNotices()
    {
        // This host is given neither of the two messages, so the layout finds no text for its
        // notices.
        m_host = std::make_unique<TLayoutHost>();
        m_owner = std::make_unique<TRPBatchOwner>();
        m_owner->LoadContext(LayoutHost::Context());
        const std::unique_ptr<TDetailTest> layout = NewLayout();
        // Enough details for more than one page, so that both the place of the "continued" notice
        // and that of the end notice come up.
        layout->Details = 60;
        layout->LoadSettings();
        QVERIFY(RPBatchRun::PreparePages(*layout));
        const TQRDocument &doc = layout->QuickRep1()->QRPrinter()->Document();
        QVERIFY(doc.PageCount() > 1);
        for (int p = 0; p < doc.PageCount(); ++p) {
            QVERIFY(!HasText(doc, p, u"<<接下頁...>>"_s));
            QVERIFY(!HasText(doc, p, u"<<結束>>"_s));
        }
    }

    void underlineFollowsTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << u"日報"_s;
        // Two names of different width show that the underline is measured from the text and not
        // fixed by the design.
        QTest::newRow("long") << u"收入日報表（含銷貨退回明細）"_s;
    }

    void underlineFollowsTheName()
    {
        QFETCH(QString, name);
        const std::unique_ptr<TDetailTest> layout = NewLayout();
        layout->NameLabel()->SetCaption(name);
        layout->Details = 1;
        layout->LoadSettings();
        QVERIFY(RPBatchRun::PreparePages(*layout));
        const TQRDocument &doc = layout->QuickRep1()->QRPrinter()->Document();
        const TQRPageItem *text = nullptr;
        QList<const TQRPageItem *> lines;
        for (const TQRPageItem &item : doc.Page(0).Items) {
            // Horizontal lines have no height, and the limit of 100 pixels from the top keeps
            // lines further down the page out of the count.
            if (item.Kind == TQRItemKind::Text && item.Text() == name)
                text = &item;
            else if (item.Kind == TQRItemKind::Line && item.Height == 0 && item.Top < QRUnits::PixelsToPoints(100))
                lines.append(&item);
        }
        QVERIFY(text);
        QCOMPARE(lines.size(), 2); // the name's top-and-bottom underline
        const double pageCentre = doc.PageSize().width() / 2;
        // The name is centred on the page whatever its width, so its middle is compared and not
        // its left edge.
        QVERIFY(qAbs(text->Left + text->Width / 2 - pageCentre) < 1);
        for (const TQRPageItem *line : std::as_const(lines)) {
            // Both lines must start where the name starts and be as wide, within a point.
            QVERIFY2(qAbs(line->Left - text->Left) < 1, qPrintable(u"%1 %2"_s.arg(line->Left).arg(text->Left)));
            QVERIFY(qAbs(line->Width - text->Width) < 1);
            QVERIFY(line->Top > text->Top);
        }
    }
};

QTEST_MAIN(tst_RPDetailFmt)
#include "tst_rpdetailfmt.moc"
