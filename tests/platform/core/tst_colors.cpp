/*
 * Checks the conversions between colour values, their text form and QColor. parse() runs once per
 * row of parse_data() and puts the same text through the function that returns a flag and the one
 * that throws, so both must agree on what is valid. The remaining tests cover writing colours as
 * text and the byte order used for QColor.
 */
#include "platform/core/Colors.h"
#include "platform/core/Exception.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_Colors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("color");
        QTest::newRow("name") << u"clRed"_s << true << int(clRed);
        QTest::newRow("name any case") << u"CLWHITE"_s << true << int(clWhite);
        QTest::newRow("system") << u"clWindowText"_s << true << int(clWindowText);
        QTest::newRow("hex") << u"$00DFD8D2"_s << true << 0x00DFD8D2;
        QTest::newRow("top bit is -1") << u"$FFFFFFFF"_s << true << -1;
        QTest::newRow("decimal") << u"255"_s << true << 255;
        // The signed form of a system colour: -16777208 has the bit pattern $FF000008.
        QTest::newRow("negative decimal") << u"-16777208"_s << true << int(clWindowText);
        QTest::newRow("junk") << u"clSomething"_s << false << 0;
        QTest::newRow("bad hex") << u"$00GG0000"_s << false << 0;
        // Ten hex digits are refused although the value itself is zero, so the limit is on length
        // and not on magnitude.
        QTest::newRow("too long") << u"$0000000000"_s << false << 0;
        QTest::newRow("empty") << QString() << false << 0;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, color);
        TColor c = 0;
        QCOMPARE(Colors::TryStringToColor(text, c), ok);
        if (ok)
            QCOMPARE(c, color);
        else
            QVERIFY_THROWS_EXCEPTION(EConvertError, Colors::StringToColor(text));
    }

    void toText()
    {
        QCOMPARE(Colors::ColorToString(clRed), u"clRed"_s);
        // A value without a name is written as '$' and eight hex digits, leading zeros included.
        QCOMPARE(Colors::ColorToString(0x00DFD8D2), u"$00DFD8D2"_s);
        QCOMPARE(Colors::ColorToString(clBtnFace), u"clBtnFace"_s);
    }

    void toQColor()
    {
        // 0x00BBGGRR
        QCOMPARE(Colors::ToQColor(0x00332211), QColor(0x11, 0x22, 0x33));
        // -1 has all bits set, yet it must give black and not white.
        QCOMPARE(Colors::ToQColor(-1), QColor(Qt::black));
        QCOMPARE(Colors::ToQColor(clNone).alpha(), 0);
        QCOMPARE(Colors::FromQColor(QColor(0x11, 0x22, 0x33)), 0x00332211);
    }
};

QTEST_MAIN(tst_Colors)
#include "tst_colors.moc"
