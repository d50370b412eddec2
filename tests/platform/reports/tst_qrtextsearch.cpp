// Finding text in a document's pages, forward and backward, round the end.
#include "platform/reports/QRDocument.h"
#include "platform/reports/QRTextSearch.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Three pages; the texts of each page's items, "|" for a line item.
TQRDocument Document(const QList<QStringList> &pages)
{
    // The page reference is used only until the next AddPage, and the finished document goes back
    // by value.
    TQRDocument document;
    for (const QStringList &texts : pages) {
        TQRPreparedPage &page = document.AddPage();
        for (const QString &text : texts) {
            TQRPageItem item;
            // The content is interned for a line item as well, so a search for "|" shows whether
            // the kind is looked at and not the content alone.
            item.Kind = text == u"|" ? TQRItemKind::Line : TQRItemKind::Text;
            item.Content = document.InternText(text);
            // Tops follow the index, 0, 10, 20, with heights of 8, so the items of one page have
            // different rectangles.
            item.Top = float(page.Items.size() * 10);
            item.Width = 50;
            item.Height = 8;
            page.Items.append(item);
        }
    }
    return document;
}

} // namespace

class tst_QRTextSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fromPage");
        QTest::addColumn<int>("fromItem");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<int>("page"); // 0: no hit
        QTest::addColumn<int>("item");
        // Pages count from 1 and items from 0. An item of -1 names none, so a forward search takes
        // in the page's first item too.
        QTest::newRow("from a page's start") << u"W01"_s << 1 << -1 << false << 1 << 1;
        QTest::newRow("after a hit, same page") << u"W01"_s << 1 << 1 << false << 1 << 2;
        QTest::newRow("on to the next page") << u"W01"_s << 1 << 2 << false << 3 << 0;
        QTest::newRow("round the end") << u"W01"_s << 3 << 0 << false << 1 << 1;
        QTest::newRow("without regard to case") << u"w01"_s << 2 << -1 << false << 3 << 0;
        QTest::newRow("backward on the page") << u"W01"_s << 1 << 2 << true << 1 << 1;
        QTest::newRow("backward round the start") << u"W01"_s << 1 << 1 << true << 3 << 0;
        // Page 2 holds no W01, so the search goes back to page 1 and meets item 2 before item 1.
        QTest::newRow("backward from a page's end") << u"W01"_s << 2 << -1 << true << 1 << 2;
        // The start item is passed over at first and comes up again only after a full round.
        QTest::newRow("the only hit is found again") << u"單一"_s << 2 << 0 << false << 2 << 0;
        QTest::newRow("lines hold no text") << u"|"_s << 1 << -1 << false << 0 << 0;
        QTest::newRow("no such text") << u"X99"_s << 1 << -1 << false << 0 << 0;
        QTest::newRow("empty text") << QString() << 1 << -1 << false << 0 << 0;
        // With three pages, page 9 counts as the last one; going round to page 1 would give item 1
        // there.
        QTest::newRow("a page beyond the last") << u"W01"_s << 9 << -1 << false << 3 << 0;
    }

    void find()
    {
        QFETCH(QString, text);
        QFETCH(int, fromPage);
        QFETCH(int, fromItem);
        QFETCH(bool, backward);
        QFETCH(int, page);
        QFETCH(int, item);
        const TQRDocument document =
            Document({{u"倉庫"_s, u"W01 總倉"_s, u"W01"_s, u"|"_s}, {u"單一"_s, u"|"_s}, {u"w01"_s, u"合計"_s}});
        const std::optional<QRTextSearch::THit> hit =
            QRTextSearch::Find(document, text, {fromPage, fromItem, {}}, backward);
        QCOMPARE(hit.has_value(), page != 0);
        if (hit) {
            QCOMPARE(hit->Page, page);
            QCOMPARE(hit->Item, item);
            QCOMPARE(hit->Rect, document.Page(page - 1).Items.at(item).Rect());
        }
    }

    void count()
    {
        // "w01 x" counts because part of a text is enough and case is ignored; the empty middle
        // page must do no harm.
        const TQRDocument document = Document({{u"W01"_s, u"w01 x"_s}, {}, {u"W02"_s}});
        QCOMPARE(QRTextSearch::Count(document, u"W01"_s), 2);
        QCOMPARE(QRTextSearch::Count(document, QString()), 0);
        QVERIFY(!QRTextSearch::Find(TQRDocument(), u"W01"_s, {1, -1, {}}));
    }
};

// The search reads stored texts and rectangles, so no GUI application is needed.
QTEST_GUILESS_MAIN(tst_QRTextSearch)
#include "tst_qrtextsearch.moc"
