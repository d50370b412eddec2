#include "platform/data/DisplayFormat.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstDisplayFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatFloat_data();
    void formatFloat();
    void formatDateTime_data();
    void formatDateTime();
};

void TstDisplayFormat::formatFloat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("grouping") << u"#,##0.00"_s << 1234.5 << u"1,234.50"_s;
    QTest::newRow("grouping negative") << u"#,##0.00"_s << -1234567.891 << u"-1,234,567.89"_s;
    QTest::newRow("half up in decimal") << u"0.00"_s << 2.675 << u"2.68"_s;
    QTest::newRow("no decimals") << u"0"_s << 2.5 << u"3"_s;
    QTest::newRow("optional digits") << u"#.##"_s << 0.5 << u".5"_s;
    QTest::newRow("optional decimals") << u"0.##"_s << 1.0 << u"1"_s;
    QTest::newRow("hash of zero") << u"#"_s << 0.0 << QString();
    QTest::newRow("leading zeros") << u"000"_s << 7.0 << u"007"_s;
    QTest::newRow("negative section") << u"#,##0;(#,##0)"_s << -1234.0 << u"(1,234)"_s;
    QTest::newRow("zero section") << u"#,##0;(#,##0);'none'"_s << 0.0 << u"none"_s;
    QTest::newRow("rounded zero has no sign") << u"0.00"_s << -0.001 << u"0.00"_s;
    QTest::newRow("literals") << u"$#,##0.00 'NT'"_s << 5.0 << u"$5.00 NT"_s;
    QTest::newRow("scientific") << u"0.000E+00"_s << 12345.0 << u"1.235E+04"_s;
    QTest::newRow("scientific small") << u"0.0E-0"_s << 0.00012 << u"1.2E-4"_s;
    QTest::newRow("empty format") << QString() << 0.1 << u"0.1"_s;
    QTest::newRow("large") << u"#,##0"_s << 1234567.89 << u"1,234,568"_s;
}

void TstDisplayFormat::formatFloat()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(DisplayFormat::FormatFloat(format, value), text);
}

void TstDisplayFormat::formatDateTime_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("date") << u"yyyy/mm/dd"_s << u"2006-01-02"_s;
    QTest::newRow("short") << u"d/m/yy"_s << u"2-1-06"_s;
    QTest::newRow("minutes after hour") << u"hh:mm"_s << u"15:04"_s;
    QTest::newRow("time") << u"hh:nn:ss.zzz"_s << u"15:04:05.006"_s;
    QTest::newRow("twelve hours") << u"h:nn am/pm"_s << u"3:04 pm"_s;
    QTest::newRow("names") << u"mmm dddd"_s << u"Jan Monday"_s;
    QTest::newRow("quoted") << u"'Day' d"_s << u"Day 2"_s;
    QTest::newRow("default") << QString() << u"2006-01-02 15:04:05"_s;
}

void TstDisplayFormat::formatDateTime()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    const QDateTime value(QDate(2006, 1, 2), QTime(15, 4, 5, 6));
    QCOMPARE(DisplayFormat::FormatDateTime(format, value), text);
}

QTEST_GUILESS_MAIN(TstDisplayFormat)
#include "tst_displayformat.moc"
