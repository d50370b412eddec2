/*
 * Checks the texts that display masks produce for numbers and date-times, and the translation of
 * number masks into spreadsheet format codes. The three table-driven tests pass one mask per row
 * to DisplayFormat and compare the whole text. A fourth test calls FormatFloat thousands of times,
 * because remembered masks and numbers could mix up results in a way that single calls would not
 * show.
 */
#include "platform/data/DisplayFormat.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstDisplayFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatFloat_data();
    void formatFloat();
    void formatFloatRepeatedly();
    void formatDateTime_data();
    void formatDateTime();
    void spreadsheetFormat_data();
    void spreadsheetFormat();
};

void TstDisplayFormat::formatFloat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("grouping") << u"#,##0.00"_s << 1234.5 << u"1,234.50"_s;
    QTest::newRow("grouping negative") << u"#,##0.00"_s << -1234567.891 << u"-1,234,567.89"_s;
    // The double behind 2.675 is slightly less than the tie, so rounding has to work on its
    // decimal digits to reach 2.68.
    QTest::newRow("half up in decimal") << u"0.00"_s << 2.675 << u"2.68"_s;
    QTest::newRow("no decimals") << u"0"_s << 2.5 << u"3"_s;
    // A hash shows a digit only when there is one to show, so the zero before the point
    // disappears.
    QTest::newRow("optional digits") << u"#.##"_s << 0.5 << u".5"_s;
    QTest::newRow("optional decimals") << u"0.##"_s << 1.0 << u"1"_s;
    // With no required digit in the mask, zero leaves nothing at all.
    QTest::newRow("hash of zero") << u"#"_s << 0.0 << QString();
    QTest::newRow("leading zeros") << u"000"_s << 7.0 << u"007"_s;
    // The second section supplies its own marks for negatives, so no minus sign is added: -1234
    // gives (1,234).
    QTest::newRow("negative section") << u"#,##0;(#,##0)"_s << -1234.0 << u"(1,234)"_s;
    QTest::newRow("zero section") << u"#,##0;(#,##0);'none'"_s << 0.0 << u"none"_s;
    // The sign is decided after rounding: -0.001 becomes 0.00, and a minus before it would be
    // misleading.
    QTest::newRow("rounded zero has no sign") << u"0.00"_s << -0.001 << u"0.00"_s;
    QTest::newRow("literals") << u"$#,##0.00 'NT'"_s << 5.0 << u"$5.00 NT"_s;
    // The mantissa is rounded to the mask's three decimals: 12345 is 1.2345E4, which becomes
    // 1.235. E+ also shows the sign of a positive exponent.
    QTest::newRow("scientific") << u"0.000E+00"_s << 12345.0 << u"1.235E+04"_s;
    QTest::newRow("scientific small") << u"0.0E-0"_s << 0.00012 << u"1.2E-4"_s;
    QTest::newRow("empty format") << QString() << 0.1 << u"0.1"_s;
    QTest::newRow("large") << u"#,##0"_s << 1234567.89 << u"1,234,568"_s;
    // Fifteen significant digits first, then the mask's rounding.
    QTest::newRow("sum with seventeen digits") << u"#,##0.00"_s << 0.1 + 0.2 << u"0.30"_s;
    QTest::newRow("seventeen digits shown") << u"0.00000000000000000"_s << 0.1 + 0.2 << u"0.30000000000000000"_s;
    // Rounding happens twice: fifteen digits turn 0.49999999999999994 into 0.500000000000000, and
    // the mask then takes that tie up to 1.
    QTest::newRow("fifteen digits round up") << u"0"_s << 0.49999999999999994 << u"1"_s;
    // The number has sixteen digits, so the final 5 is itself the tie and is rounded up into the
    // tens.
    QTest::newRow("tie at sixteen digits") << u"0"_s << 1000000000000005.0 << u"1000000000000010"_s;
    // The carry runs through all the nines and adds a digit, which in turn needs another thousands
    // separator.
    QTest::newRow("carry into a new digit") << u"#,##0.00"_s << 9999999.995 << u"10,000,000.00"_s;
    QTest::newRow("half of the last decimal") << u"0.##"_s << 0.125 << u"0.13"_s;
    // 22 digits do not fit a 64-bit integer, so the digits cannot come from such a conversion.
    QTest::newRow("beyond twenty digits") << u"#,##0"_s << 1e21 << u"1,000,000,000,000,000,000,000"_s;
    QTest::newRow("tiny") << u"0.00"_s << 1e-25 << u"0.00"_s;
}

void TstDisplayFormat::formatFloat()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(DisplayFormat::FormatFloat(format, value), text);
}

void TstDisplayFormat::formatFloatRepeatedly()
{
    // Masks and the texts of numbers are remembered between calls: numbers
    // and masks that alternate, repeat, or are many must still get their own.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = -1500; i <= 1500; ++i) {
            // Multiples of one half are exact in binary, so QString::number gives a reliable
            // expected text. The two masks alternate on purpose, so that a text remembered for one
            // would show up under the other.
            QCOMPARE(DisplayFormat::FormatFloat(u"0.00"_s, i * 0.5), QString::number(i * 0.5, 'f', 2));
            QCOMPARE(DisplayFormat::FormatFloat(u"0"_s, i), QString::number(i));
        }
    }
    for (int i = 0; i < 600; ++i) {
        // The quotes make the hash literal, so i = 12 gives the mask 0'#12' and the text 7#12.
        // Each pass brings a new mask while 0.0 keeps being reused between them.
        const QString mask = u"0'#%1'"_s.arg(i);
        QCOMPARE(DisplayFormat::FormatFloat(mask, 7), u"7#%1"_s.arg(i));
        QCOMPARE(DisplayFormat::FormatFloat(u"0.0"_s, i), QString::number(i) + u".0"_s);
    }
}

void TstDisplayFormat::formatDateTime_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // The slash stands for the date separator and comes out as a dash.
    QTest::newRow("date") << u"yyyy/mm/dd"_s << u"2006-01-02"_s;
    QTest::newRow("short") << u"d/m/yy"_s << u"2-1-06"_s;
    // Directly after the hour, mm means minutes; in the date row above it means the month.
    QTest::newRow("minutes after hour") << u"hh:mm"_s << u"15:04"_s;
    QTest::newRow("time") << u"hh:nn:ss.zzz"_s << u"15:04:05.006"_s;
    // The am/pm mark switches the hour to the twelve-hour clock: 15 becomes 3.
    QTest::newRow("twelve hours") << u"h:nn am/pm"_s << u"3:04 pm"_s;
    QTest::newRow("names") << u"mmm dddd"_s << u"Jan Monday"_s;
    QTest::newRow("quoted") << u"'Day' d"_s << u"Day 2"_s;
    QTest::newRow("default") << QString() << u"2006-01-02 15:04:05"_s;
}

void TstDisplayFormat::formatDateTime()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    // Apart from the year, the parts all differ (1, 2, 15, 4, 5, 6), so a mask letter that picks
    // the wrong part changes the text.
    const QDateTime value(QDate(2006, 1, 2), QTime(15, 4, 5, 6));
    QCOMPARE(DisplayFormat::FormatDateTime(format, value), text);
}

void TstDisplayFormat::spreadsheetFormat_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("code");
    QTest::newRow("empty") << QString() << u"General"_s;
    // The masks of the report layouts: the comma after the digits groups
    // thousands here, where a spreadsheet would divide by 1000.
    QTest::newRow("layout mask, 2 decimals") << u"##0,.00"_s << u"#,##0.00"_s;
    QTest::newRow("layout mask, no decimals") << u"##0,"_s << u"#,##0"_s;
    QTest::newRow("kind 6, no grouping") << u"##0.0000"_s << u"##0.0000"_s;
    QTest::newRow("grouped") << u"#,##0.00"_s << u"#,##0.00"_s;
    QTest::newRow("optional decimals") << u"0.0#"_s << u"0.0#"_s;
    QTest::newRow("leading zeros") << u"0000"_s << u"0000"_s;
    QTest::newRow("quoted prefix") << u"'NT$'#,##0"_s << u"\"NT$\"#,##0"_s;
    // A bare percent sign would make a spreadsheet multiply by 100, so it is quoted as plain text.
    QTest::newRow("literal suffix") << u"0.0%"_s << u"0.0\"%\""_s;
    QTest::newRow("negative section") << u"#,##0;(#,##0)"_s << u"#,##0;\"(\"#,##0\")\""_s;
    // An empty negative section would hide negatives in a spreadsheet, so it is filled in as -0.00
    // to keep them visible.
    QTest::newRow("zero section keeps the sign") << u"0.00;;'-'"_s << u"0.00;-0.00;\"-\""_s;
    QTest::newRow("scientific") << u"0.00E+00"_s << u"0.00E+00"_s;
    // A double quote cannot stand inside quoted text, so the quotes are closed, the character is
    // escaped with a backslash, and they are opened again. Both quoted parts are empty here.
    QTest::newRow("quote inside text") << u"0'\"'"_s << u"0\"\"\\\"\"\""_s;
}

void TstDisplayFormat::spreadsheetFormat()
{
    QFETCH(QString, mask);
    QFETCH(QString, code);
    QCOMPARE(DisplayFormat::SpreadsheetFormat(mask), code);
}

QTEST_GUILESS_MAIN(TstDisplayFormat)
#include "tst_displayformat.moc"
