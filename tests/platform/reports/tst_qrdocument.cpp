/*
 * Checks how a report document stores the texts of its items: InternText hands out a pointer to
 * shared content, found again by text and number together. The tests cover which pairs share a
 * content, that the text is copied from the caller's memory, and that pointers stay good while the
 * document grows and is moved.
 */
#include "platform/reports/QRDocument.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

class tst_QRDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void internedTextsAreSharedByTextAndNumber()
    {
        TQRDocument document;
        const TQRItemText *twelve = document.InternText(u"12"_s, 12);
        // Equal text in other data finds the same content.
        QCOMPARE(document.InternText(QString::number(12), 12), twelve);
        QCOMPARE(twelve->Text, u"12"_s);
        QCOMPARE(twelve->Number, 12.0);
        // The same text printed for another number keeps that number.
        const TQRItemText *rounded = document.InternText(u"12"_s, 12.4);
        // Both print as "12", so a lookup by text alone would lose 12.4.
        QVERIFY(rounded != twelve);
        QCOMPARE(rounded->Number, 12.4);
        // 0.0 == -0.0 holds in C++, so a plain comparison of the numbers would merge these two.
        QVERIFY(document.InternText(u"0"_s, 0.0) != document.InternText(u"0"_s, -0.0));
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // NaN never equals itself, so a plain comparison would add a new content on each call.
        QCOMPARE(document.InternText(u"-"_s, nan), document.InternText(u"-"_s, nan));
        QCOMPARE(document.InternText(QString()), &NoItemText);
        QVERIFY(document.InternText(QString(), -0.0) != &NoItemText);
    }

    void textsOfBorrowedDataAreCopied()
    {
        TQRDocument document;
        QChar buffer[] = {u'a', u'b'};
        // fromRawData only points at the buffer. Without a copy inside the document, the write to
        // buffer[0] below would turn the stored "ab" into "xb".
        const TQRItemText *ab = document.InternText(QString::fromRawData(buffer, 2));
        buffer[0] = u'x';
        QCOMPARE(ab->Text, u"ab"_s);
        QCOMPARE(document.InternText(QString::fromRawData(buffer, 2))->Text, u"xb"_s);
        QCOMPARE(document.InternText(u"ab"_s), ab);
    }

    void internedTextsStayWhileTheDocumentGrowsAndMoves()
    {
        TQRDocument document;
        const QString first = u"收入日報表"_s;
        const TQRItemText *content = document.InternText(first);
        for (int i = 0; i < 100000; ++i)
            document.InternText(QString::number(i), i);
        TQRDocument moved = std::move(document);
        // Items keep such pointers, so neither 100000 more texts nor the move may shift the
        // content.
        QCOMPARE(content->Text, first);
        // Far apart, the same text may have a content of its own.
        QCOMPARE(moved.InternText(QString(first.data(), first.size()))->Text, first);
        QCOMPARE(moved.InternText(u"99999"_s, 99999), moved.InternText(QString::number(99999), 99999));
    }
};

QTEST_GUILESS_MAIN(tst_QRDocument)
#include "tst_qrdocument.moc"
