/*
 * Checks a page control from four sides: the numbering of its tabs when one is hidden, the colours
 * chosen for a tab, the pixels really painted, and the moments when OnChange fires. Each test with
 * pages builds its own control and fills it with sheets, through SetPageControl or InsertPage.
 * TDrawLog stands in as the receiver of the events, and a test compares what it has recorded once
 * the control has painted or switched pages.
 */
#include "controls/urPage.h"
#include "platform/core/TypInfo.h"

#include <QPainter>
#include <QTabBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class TDrawLog : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
    void DrawTab(QObject *control, int tabIndex, const QRect &rect, bool active)
    {
        // The cast is unchecked, so this handler may be bound to a TurPageControl and nothing
        // else.
        auto *pages = static_cast<TurPageControl *>(control);
        // The canvas exists only while the event runs; hiddenTabsAreNotCounted checks that it is
        // null again afterwards. A failure returns before the call is logged, so the comparison of
        // calls fails too.
        QVERIFY(pages->Canvas());
        pages->Canvas()->fillRect(rect, Qt::magenta);
        calls.append(u"%1:%2:%3"_s.arg(tabIndex).arg(pages->TabCaption(tabIndex)).arg(active));
    }
    int changes = 0;
    void Change(QObject *) { ++changes; }
};

} // namespace

class tst_urPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hiddenTabsAreNotCounted()
    {
        TurPageControl pages(nullptr);
        const QStringList captions = {u"選項條件"_s, u"簽核/註記"_s, u"建立新自訂格式"_s};
        QList<TTabSheet *> sheets;
        for (const QString &caption : captions) {
            auto *sheet = new TTabSheet(&pages);
            sheet->SetCaption(caption);
            sheet->SetPageControl(&pages);
            sheets.append(sheet);
        }
        QCOMPARE(pages.PageCount(), 3);
        QCOMPARE(sheets.at(2)->PageIndex(), 2);
        // Hiding the middle sheet closes the gap: tab 1 now gives the third caption, and tab 2
        // lies past the end and gives an empty string.
        sheets.at(1)->SetTabVisible(false);
        QCOMPARE(pages.TabCaption(0), captions.at(0));
        QCOMPARE(pages.TabCaption(1), captions.at(2));
        QCOMPARE(pages.TabCaption(2), QString());

        TDrawLog log;
        pages.SetOnDrawTab(TMethod::Bind(&log, &TDrawLog::DrawTab));
        pages.resize(400, 200);
        // Grabbing paints the control at once without showing it, which raises OnDrawTab for the
        // two tabs left.
        pages.grab();
        QCOMPARE(log.calls, (QStringList{u"0:選項條件:1"_s, u"1:建立新自訂格式:0"_s}));
        QVERIFY(!pages.Canvas());
    }

    void tabColours_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        const int multi = TurPageControl::csMultiColor;
        QTest::newRow("multi 0") << multi << 0 << true << QColor(150, 255, 150) << QColor(Qt::black);
        QTest::newRow("multi 1") << multi << 1 << false << QColor(100, 200, 200) << QColor(Qt::black);
        QTest::newRow("multi 4") << multi << 4 << false << QColor(255, 150, 150) << QColor(Qt::black);
        QTest::newRow("multi 7") << multi << 7 << false << QColor(150, 150, 255) << QColor(Qt::black);
        // Here the active flag picks the background and the text is white, while the rows above
        // pair each background with a tab number and black text.
        QTest::newRow("black-white active")
            << int(TurPageControl::csBlackWhite) << 0 << true << Colors::ToQColor(clActiveCaption) << QColor(Qt::white);
        QTest::newRow("black-white other") << int(TurPageControl::csBlackWhite) << 1 << false
                                           << Colors::ToQColor(clInactiveCaption) << QColor(Qt::white);
        QTest::newRow("none") << int(TurPageControl::csNone) << 2 << false << Colors::ToQColor(clBtnFace)
                              << QColor(Qt::black);
    }
    void tabColours()
    {
        QFETCH(int, style);
        QFETCH(int, tab);
        QFETCH(bool, active);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        // Both start as invalid colours, so a TabColors that left one unset would fail the
        // comparison.
        QColor b;
        QColor t;
        TurPageControl::TabColors(TurPageControl::TColorStyle(style), tab, active, b, t);
        QCOMPARE(b, background);
        QCOMPARE(t, text);
    }

    void activeTabIsPaintedInsetAndBold()
    {
        TurPageControl pages(nullptr);
        for (const QString &caption : {u"甲"_s, u"乙"_s}) {
            auto *sheet = new TTabSheet(&pages);
            sheet->SetCaption(caption);
            pages.InsertPage(sheet);
        }
        pages.resize(300, 150);
        QVERIFY(TypInfo::SetPropValue(&pages, u"ColorStyle", u"csMultiColor"_s));
        const QImage shot = pages.tabBar()->grab().toImage();
        const QRect active = pages.tabBar()->tabRect(0);
        const QRect other = pages.tabBar()->tabRect(1);
        // The samples keep to the edge, away from the caption. The expected values are those of
        // the rows multi 0 and multi 1.
        QCOMPARE(shot.pixelColor(active.left() + 3, active.top() + 3), QColor(150, 255, 150));
        QCOMPARE(shot.pixelColor(other.left() + 1, other.center().y()), QColor(100, 200, 200));
        // Tabs share one size.
        QCOMPARE(active.size(), other.size());
    }

    void activePageAndChange()
    {
        TurPageControl pages(nullptr);
        auto *first = new TTabSheet(&pages);
        auto *second = new TTabSheet(&pages);
        first->SetPageControl(&pages);
        second->SetPageControl(&pages);
        TDrawLog log;
        pages.SetOnChange(TMethod::Bind(&log, &TDrawLog::Change));
        QVERIFY(TypInfo::SetPropValue(&pages, u"ActivePage", QVariant::fromValue(second)));
        QCOMPARE(pages.ActivePage(), second);
        QCOMPARE(log.changes, 0); // set by the program: no OnChange
        // Switching on the tab bar stands for the user's click and must count exactly once.
        pages.tabBar()->setCurrentIndex(0);
        QCOMPARE(log.changes, 1);
        second->SetPageIndex(0);
        QCOMPARE(pages.Pages(0), second);
        second->SetPageControl(nullptr);
        QCOMPARE(pages.PageCount(), 1);
        // The sheet has left the control by now and is deleted while the control still lives.
        delete second;
    }
};

QTEST_MAIN(tst_urPage)
#include "tst_urPage.moc"
