/*
 * Writes and reads small files in one temporary folder and compares the result with exact bytes
 * and lines. The writing test goes through the disk and back, so it covers both directions, while
 * the data-driven one feeds raw bytes to the reader. Failures are checked by return value and
 * error text.
 */
#include "platform/os/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_TextFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writeLines();
    void readLines_data();
    void readLines();
    void missingFile();

private:
    QTemporaryDir m_dir;
};

void tst_TextFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void tst_TextFile::writeLines()
{
    const QString fileName = m_dir.filePath(u"out.txt"_s);
    // The last entry is a null string, which has to come out as an empty line of its own.
    const QStringList lines{u"收入日報表"_s, u"abc"_s, u"x\U0001F600"_s, QString()};
    QVERIFY(TextFile::writeLines(fileName, lines));

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The emoji is two UTF-16 units but gives one "?". The null string adds only its CR LF.
    QCOMPARE(file.readAll(), QByteArray("\xA6\xAC\xA4\x4A\xA4\xE9\xB3\xF8\xAA\xED\r\nabc\r\nx?\r\n\r\n"));

    const std::optional<QStringList> back = TextFile::readLines(fileName);
    QVERIFY(back);
    // The replaced character stays "?", and the last line end starts no fifth line.
    QCOMPARE(*back, (QStringList{u"收入日報表"_s, u"abc"_s, u"x?"_s, QString()}));
}

void tst_TextFile::readLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("lf") << QByteArray("a\nb\n") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("cr") << QByteArray("a\rb") << QStringList{u"a"_s, u"b"_s};
    // CR LF ends "a", the single LF ends an empty line, CR ends "b", and "c" counts without a line
    // end.
    QTest::newRow("mixed, no final line end")
        << QByteArray("a\r\n\nb\rc") << QStringList{u"a"_s, QString(), u"b"_s, u"c"_s};
    QTest::newRow("big5") << QByteArray("\xA4\xA4\xA4\xE5\n") << QStringList{u"中文"_s};
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87\r\n") << QStringList{u"中文"_s};
    // An empty file has no lines, not one empty line, and is still a successful read.
    QTest::newRow("empty") << QByteArray() << QStringList();
}

void tst_TextFile::readLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);

    const QString fileName = m_dir.filePath(u"in.txt"_s);
    QFile file(fileName);
    // The rows share one file name, so truncating keeps bytes of an earlier, longer row out.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    const std::optional<QStringList> read = TextFile::readLines(fileName);
    QVERIFY(read);
    QCOMPARE(*read, lines);
}

void tst_TextFile::missingFile()
{
    QString error;
    QVERIFY(!TextFile::readLines(m_dir.filePath(u"missing.txt"_s), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!TextFile::writeLines(m_dir.filePath(u"no/such/folder.txt"_s), {u"x"_s}, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(tst_TextFile)
#include "tst_textfile.moc"
