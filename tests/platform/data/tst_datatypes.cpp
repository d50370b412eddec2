/*
 * Checks how the decimal type parses, rounds, compares and prints numbers, and how field values
 * and date texts are converted or refused. The slots ending in _data build a table, and Qt Test
 * then runs the slot of the same name once per row, so column names and types must agree with the
 * QFETCH lines there. Where a table has an expected column, an empty text or an invalid value in
 * it means that the call has to give no result, which the test checks before it compares contents.
 */
#include "platform/data/DataTypes.h"
#include "platform/data/Decimal.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstDataTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decimalText_data();
    void decimalText();
    void decimalArithmetic();
    void convertValue_data();
    void convertValue();
    void convertRejects_data();
    void convertRejects();
    void parseDateTime_data();
    void parseDateTime();
};

void TstDataTypes::decimalText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("minimal"); // empty: not a number
    QTest::newRow("integer") << u"42"_s << u"42"_s;
    QTest::newRow("trailing zeros") << u"1234.5000"_s << u"1234.5"_s;
    // Zeros are trimmed at both ends but one stays before the point: -000.050 becomes -0.05.
    QTest::newRow("leading zeros") << u"-000.050"_s << u"-0.05"_s;
    // Zero loses its sign as well as its decimals, so there is a single text for it.
    QTest::newRow("zero") << u"-0.000"_s << u"0"_s;
    QTest::newRow("blanks and plus") << u" +7.25 "_s << u"7.25"_s;
    QTest::newRow("exponent") << u"1.5E+3"_s << u"1500"_s;
    // The exponent only moves the point: 15e-4 is 15 divided by 10000, which needs four decimals,
    // 0.0015.
    QTest::newRow("negative exponent") << u"15e-4"_s << u"0.0015"_s;
    // 38 digits still fit; the next row has one digit more and must give no value instead of a
    // rounded one.
    QTest::newRow("38 digits") << u"12345678901234567890123456789012345678"_s
                               << u"12345678901234567890123456789012345678"_s;
    QTest::newRow("39 digits") << u"123456789012345678901234567890123456789"_s << QString();
    QTest::newRow("point only") << u"."_s << QString();
    QTest::newRow("junk") << u"12a"_s << QString();
    QTest::newRow("two points") << u"1.2.3"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TstDataTypes::decimalText()
{
    QFETCH(QString, text);
    QFETCH(QString, minimal);
    const std::optional<TDecimal> d = TDecimal::FromText(QStringView(text));
    // A missing value is the way FromText reports bad text, so this is compared first and the text
    // only where there is a value to dereference.
    QCOMPARE(d.has_value(), !minimal.isEmpty());
    if (d)
        QCOMPARE(d->ToString(), minimal);
}

void TstDataTypes::decimalArithmetic()
{
    const TDecimal a = *TDecimal::FromText("2.675");
    // The double nearest to 2.675 lies slightly below the tie and would give 2.67. The decimal
    // holds the tie exactly and rounds it up.
    QCOMPARE(a.Rounded(2).ToString(), u"2.68"_s);
    // A tie goes away from zero, so -2.5 becomes -3 and not -2.
    QCOMPARE(TDecimal::FromText("-2.5")->Rounded(0).ToString(), u"-3"_s);
    // Rescaling must be exact: two decimals cannot hold the final 5 of 2.675, so there is no
    // result, where Rounded would drop it.
    QVERIFY(!a.Rescaled(2));
    // The mantissa is the number without its point: 2.675 at scale 5 is 2.67500, hence 267500.
    QCOMPARE(a.Rescaled(5)->Mantissa(), TDecimal::TMantissa(267500));
    // Equality goes by value, not by the number of decimals written.
    QVERIFY(*TDecimal::FromText("1.50") == *TDecimal::FromText("1.5"));
    QVERIFY(*TDecimal::FromText("-1") < *TDecimal::FromText("0.001"));
    // The shortest decimal that names the double is wanted here, not the long binary expansion of
    // 0.1.
    QCOMPARE(TDecimal::FromDouble(0.1)->ToString(), u"0.1"_s);
    QCOMPARE(TDecimal::FromDouble(-1234.5)->ToDouble(), -1234.5);
    QVERIFY(!TDecimal::FromDouble(std::numeric_limits<double>::quiet_NaN()));
    // 21 digits are more than a double can hold, so the result has to be the same nearest double
    // that the compiler picks for the literal.
    QCOMPARE(TDecimal::FromText("12345678901234567890.5")->ToDouble(), 12345678901234567890.5);
}

void TstDataTypes::convertValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("text to integer") << QVariant(u" 12 "_s) << int(ftInteger) << QVariant(12);
    // Rounding to even would give 2 here; 3 shows that ties go away from zero.
    QTest::newRow("double to integer rounds") << QVariant(2.5) << int(ftInteger) << QVariant(3);
    // Empty text counts as null for a number, neither as zero nor as an error.
    QTest::newRow("empty text to integer") << QVariant(u""_s) << int(ftInteger) << QVariant();
    // The lowest 64-bit value has no positive counterpart, so parsing the digits first and
    // negating afterwards would overflow.
    QTest::newRow("large") << QVariant(u"-9223372036854775808"_s) << int(ftLargeint)
                           << QVariant(std::numeric_limits<qint64>::min());
    QTest::newRow("number to text") << QVariant(1.25) << int(ftString) << QVariant(u"1.25"_s);
    QTest::newRow("bool to text") << QVariant(true) << int(ftWideString) << QVariant(u"True"_s);
    QTest::newRow("text to bool") << QVariant(u"f"_s) << int(ftBoolean) << QVariant(false);
    QTest::newRow("text to date") << QVariant(u"2006/1/2"_s) << int(ftDate) << QVariant(QDate(2006, 1, 2));
    QTest::newRow("iso to date-time") << QVariant(u"2006-01-02T03:04:05.678"_s) << int(ftDateTime)
                                      << QVariant(QDateTime(QDate(2006, 1, 2), QTime(3, 4, 5, 678)));
    QTest::newRow("date-time to time") << QVariant(QDateTime(QDate(2006, 1, 2), QTime(3, 4))) << int(ftTime)
                                       << QVariant(QTime(3, 4));
    QTest::newRow("currency rounds to 4")
        << QVariant(u"1.23456"_s) << int(ftCurrency) << QVariant::fromValue(*TDecimal::FromText("1.2346"));
    // The result is in the canonical form, with braces and capitals added.
    QTest::newRow("guid") << QVariant(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s) << int(ftGuid)
                          << QVariant(u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_s);
    QTest::newRow("null") << QVariant() << int(ftFloat) << QVariant();
}

void TstDataTypes::convertValue()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    const QVariant v = DataTypes::ConvertValue(value, TFieldType(type));
    // Null is checked through validity alone; the comparison below runs only when both sides hold
    // a value.
    QCOMPARE(v.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(DataTypes::CompareValues(v, expected), 0);
}

void TstDataTypes::convertRejects_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::newRow("smallint range") << QVariant(40000) << int(ftSmallint);
    QTest::newRow("word negative") << QVariant(-1) << int(ftWord);
    // Text with a fraction is refused for an integer, although the double 2.5 is accepted and
    // rounded in convertValue.
    QTest::newRow("integer junk") << QVariant(u"1.5"_s) << int(ftInteger);
    // The comma is not taken as a decimal point.
    QTest::newRow("float junk") << QVariant(u"1,5"_s) << int(ftFloat);
    QTest::newRow("bad date") << QVariant(u"2006-02-30"_s) << int(ftDate);
    QTest::newRow("bad bool") << QVariant(u"maybe"_s) << int(ftBoolean);
    QTest::newRow("bad guid") << QVariant(u"{xyz}"_s) << int(ftGuid);
    QTest::newRow("decimal too long") << QVariant(u"1234567890123456789012345678901234567890"_s) << int(ftFMTBcd);
}

void TstDataTypes::convertRejects()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QVERIFY_THROWS_EXCEPTION(EConvertError, DataTypes::ConvertValue(value, TFieldType(type)));
}

void TstDataTypes::parseDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: rejected
    QTest::newRow("iso") << u"2006-01-01T00:00:00"_s << QDateTime(QDate(2006, 1, 1), QTime(0, 0));
    // Milliseconds are the finest unit kept: .7891 comes back as 789.
    QTest::newRow("fraction") << u"2006-01-01T12:34:56.7891"_s << QDateTime(QDate(2006, 1, 1), QTime(12, 34, 56, 789));
    QTest::newRow("space") << u"2006-1-1 8:05"_s << QDateTime(QDate(2006, 1, 1), QTime(8, 5));
    QTest::newRow("compact") << u"20230503"_s << QDateTime(QDate(2023, 5, 3), QTime(0, 0));
    // A time without a date lands on 1899-12-30, the day zero of this date numbering.
    QTest::newRow("time alone") << u"13:45:10"_s << QDateTime(QDate(1899, 12, 30), QTime(13, 45, 10));
    QTest::newRow("bad day") << u"2023-02-29"_s << QDateTime();
    QTest::newRow("bad hour") << u"2023-02-28 24:00"_s << QDateTime();
    // A zone mark makes the text invalid; it is not skipped or converted to local time.
    QTest::newRow("zone") << u"2006-01-01T00:00:00Z"_s << QDateTime();
    QTest::newRow("words") << u"yesterday"_s << QDateTime();
}

void TstDataTypes::parseDateTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    // The parser returns a 64-bit code, so it is turned back into a date-time before it can be
    // compared.
    const std::optional<qint64> code = DataTypes::ParseDateTimeCode(text);
    QCOMPARE(code.has_value(), expected.isValid());
    if (code)
        QCOMPARE(DataTypes::CodeToDateTime(*code), expected);
}

QTEST_GUILESS_MAIN(TstDataTypes)
#include "tst_datatypes.moc"
