/*
 * Runs text through the Big5 codec and back. A table gives the text, its expected bytes and
 * whether it fits the code page, and malformed bytes are tested separately.
 */
#include "platform/os/Big5.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_Big5 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encode_data();
    void encode();
    void decodeInvalid();
};

void tst_Big5::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("encodable");

    QTest::newRow("ascii") << u"abc 123"_s << QByteArray("abc 123") << true;
    QTest::newRow("chinese") << u"收入日報表"_s << QByteArray("\xA6\xAC\xA4\x4A\xA4\xE9\xB3\xF8\xAA\xED") << true;
    // The emoji is two UTF-16 units but must give a single question mark.
    QTest::newRow("emoji outside cp950") << u"a\U0001F600b"_s << QByteArray("a?b") << false;
    QTest::newRow("cyrillic outside cp950") << u"Ж"_s << QByteArray("?") << false;
    QTest::newRow("empty") << QString() << QByteArray() << true;
}

void tst_Big5::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, encodable);

    QCOMPARE(Big5::encode(text), bytes);
    QCOMPARE(Big5::canEncode(text), encodable);
    // A question mark cannot be turned back into the lost character, so only encodable rows make
    // the return trip.
    if (encodable)
        QCOMPARE(Big5::decode(bytes), text);
}

void tst_Big5::decodeInvalid()
{
    // A lead byte without its trail byte, at the end and in the middle.
    QCOMPARE(Big5::decode("ab\xA4"), u"ab\uFFFD"_s);
    // The equals sign is no valid trail byte, so it must survive as its own character.
    QCOMPARE(Big5::decode("\xA4=x"), u"\uFFFD=x"_s);
}

QTEST_GUILESS_MAIN(tst_Big5)
#include "tst_big5.moc"
