/*
 * Covers reading, editing and saving of ini files. Reading starts from fixture files or from text
 * in memory; saving is checked byte by byte and then by loading the file again. Lookups ignore
 * case throughout, while listings give names back as first spelled and in file order.
 */
#include "platform/os/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_IniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readGoodFile();
    void readMalformedFile();
    void readUtf8WithBom();
    void readInteger_data();
    void readInteger();
    void writeAndSave();
    void editing();
    void valueWithLineBreakStaysOneEntry();
    void missingAndUnwritableFiles();

private:
    // QFINDTESTDATA returns an empty string when the file is not found. As loading a missing file
    // succeeds, a lost fixture would look like an empty ini, so initTestCase() checks for one up
    // front.
    static QString fixture(const char *name);
    QTemporaryDir m_dir;
};

QString tst_IniFile::fixture(const char *name)
{
    return QFINDTESTDATA(u"fixtures/"_s + QLatin1StringView(name));
}

void tst_IniFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(!fixture("good.ini").isEmpty());
}

void tst_IniFile::readGoodFile()
{
    IniFile ini;
    QVERIFY(ini.load(fixture("good.ini")));
    QCOMPARE(ini.readSections(), (QStringList{u"Margins"_s, u"報表設定"_s, u"Empty"_s}));
    QCOMPARE(ini.readSection(u"margins"_s), (QStringList{u"Top"_s, u"Left"_s, u"Caption"_s, u"Formula"_s}));
    QCOMPARE(ini.readString(u"MARGINS"_s, u"left"_s), u"12"_s);
    QCOMPARE(ini.readString(u"Margins"_s, u"Caption"_s), u"收入日報表"_s);
    // The line is split at its first equals sign; later ones belong to the value.
    QCOMPARE(ini.readString(u"Margins"_s, u"Formula"_s), u"a=b+c"_s);
    QCOMPARE(ini.readSectionValues(u"Margins"_s),
             (QStringList{u"Top=10"_s, u"Left=12"_s, u"Caption=收入日報表"_s, u"Formula=a=b+c"_s}));
    QCOMPARE(ini.readBool(u"報表設定"_s, u"列印"_s), true);
    QCOMPARE(ini.readInteger(u"報表設定"_s, u"copies"_s), 31);
    // A section without keys still exists and is listed.
    QVERIFY(ini.sectionExists(u"empty"_s));
    QVERIFY(ini.readSection(u"Empty"_s).isEmpty());
    QCOMPARE(ini.readString(u"Margins"_s, u"Bottom"_s, u"dflt"_s), u"dflt"_s);
    QVERIFY(!ini.valueExists(u"Nowhere"_s, u"Top"_s));
}

void tst_IniFile::readMalformedFile()
{
    IniFile ini;
    QVERIFY(ini.load(fixture("malformed.ini")));
    // Junk, lines outside a section, the broken header and lines without a
    // key are dropped; the repeated section continues the first one.
    QCOMPARE(ini.readSections(), (QStringList{u"Main"_s, u"]"_s}));
    // A byte that cannot be decoded becomes U+FFFD in the key, and the line is kept.
    QCOMPARE(ini.readSection(u"Main"_s), (QStringList{u"Key"_s, u"Bad\uFFFD"_s, u"Other"_s}));
    QCOMPARE(ini.readString(u"main"_s, u"key"_s), u"first"_s);
    QCOMPARE(ini.readString(u"Main"_s, u"Other"_s), u"continues Main"_s);
    QVERIFY(!ini.valueExists(u"Broken"_s, u"broken"_s));

    // Kept, the repeated key lists both of its lines; reads find the first.
    IniFile all;
    // Has to be set before load() here, as the choice between keeping and dropping repeated lines
    // shows in what was loaded.
    all.setKeepRepeatedKeys(true);
    QVERIFY(all.load(fixture("malformed.ini")));
    // Only the first two entries matter; the section has more after them.
    QCOMPARE(all.readSectionValues(u"Main"_s).mid(0, 2), (QStringList{u"Key=first"_s, u"KEY=second wins not"_s}));
    QCOMPARE(all.readString(u"main"_s, u"key"_s), u"first"_s);
}

void tst_IniFile::readUtf8WithBom()
{
    IniFile ini(fixture("utf8bom.ini"));
    QCOMPARE(ini.readString(u"Colors"_s, u"Name"_s), u"中文 ✓"_s);
}

void tst_IniFile::readInteger_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("boolean");

    QTest::newRow("decimal") << u"42"_s << 42 << true;
    QTest::newRow("negative") << u"-7"_s << -7 << true;
    // A dollar sign marks hexadecimal: 1 * 16 + 15 = 31.
    QTest::newRow("hexadecimal") << u"$1F"_s << 31 << true;
    QTest::newRow("zero") << u"0"_s << 0 << false;
    // Text that is no number gives the caller's default: -1 for the integer, true for the boolean.
    QTest::newRow("not a number") << u"yes"_s << -1 << true;
    // The key exists but its value is empty, which also falls back to the default.
    QTest::newRow("empty") << QString() << -1 << true;
}

void tst_IniFile::readInteger()
{
    QFETCH(QString, value);
    QFETCH(int, integer);
    QFETCH(bool, boolean);

    IniFile ini;
    ini.writeString(u"S"_s, u"K"_s, value);
    // No numeric row has the value -1, so that result can only be the default.
    QCOMPARE(ini.readInteger(u"S"_s, u"K"_s, -1), integer);
    // With true as default, only a value that really reads as zero gives false.
    QCOMPARE(ini.readBool(u"S"_s, u"K"_s, true), boolean);
}

void tst_IniFile::writeAndSave()
{
    const QString fileName = m_dir.filePath(u"saved.ini"_s);
    IniFile ini;
    ini.setFileName(fileName);
    // Cannot be written in Big5, but the later write to the same key replaces it before saving, so
    // the file must still come out as Big5.
    ini.writeString(u"報表"_s, u"名稱"_s, u"日報\U0001F600"_s);
    ini.writeInteger(u"Main"_s, u"Copies"_s, 2);
    // Finds the existing section despite the different case, so no second header appears in the
    // file.
    ini.writeBool(u"main"_s, u"Preview"_s, true);
    ini.writeString(u"報表"_s, u"名稱"_s, u"日報表"_s);
    QVERIFY(ini.save());

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Big5 bytes without a byte order mark, CRLF line ends, and a blank line after each section,
    // the last one included.
    QCOMPARE(file.readAll(), QByteArray("[\xB3\xF8\xAA\xED]\r\n\xA6\x57\xBA\xD9=\xA4\xE9\xB3\xF8\xAA\xED\r\n"
                                        "\r\n[Main]\r\nCopies=2\r\nPreview=1\r\n\r\n"));

    const IniFile back(fileName);
    QCOMPARE(back.readString(u"報表"_s, u"名稱"_s), u"日報表"_s);
    QCOMPARE(back.readInteger(u"MAIN"_s, u"copies"_s), 2);
    // Comparing whole lines also shows that blank lines survive the round trip and do not pile up.
    QCOMPARE(back.lines(), ini.lines());
}

void tst_IniFile::editing()
{
    IniFile ini;
    ini.loadFromText(u"[A]\nx=1\ny=2\n[B]\nz=3\n[C]\n"_s);
    ini.deleteKey(u"a"_s, u"X"_s);
    QCOMPARE(ini.readSectionValues(u"A"_s), QStringList{u"y=2"_s});
    ini.eraseSection(u"b"_s);
    QCOMPARE(ini.readSections(), (QStringList{u"A"_s, u"C"_s}));
    // Adding a section that exists under another case changes nothing; a new one goes to the end.
    ini.addSection(u"c"_s);
    ini.addSection(u"D"_s);
    QCOMPARE(ini.readSections(), (QStringList{u"A"_s, u"C"_s, u"D"_s}));
    ini.clear();
    QVERIFY(ini.readSections().isEmpty());
}

void tst_IniFile::valueWithLineBreakStaysOneEntry()
{
    IniFile ini;
    // Written as is, the value would open a second section on reading back. Each CR or LF becomes
    // a space, so CRLF leaves two spaces after "one" and the lone LF leaves one before "x=1".
    ini.writeString(u"A"_s, u"k"_s, u"one\r\n[Forged]\nx=1"_s);
    IniFile back;
    back.loadFromText(ini.toText());
    QCOMPARE(back.readSections(), QStringList{u"A"_s});
    QCOMPARE(back.readString(u"A"_s, u"k"_s), u"one  [Forged] x=1"_s);
}

void tst_IniFile::missingAndUnwritableFiles()
{
    IniFile ini;
    // A missing file is not an error: it loads as an ini without sections.
    QVERIFY(ini.load(m_dir.filePath(u"missing.ini"_s)));
    QVERIFY(ini.readSections().isEmpty());

    QString error;
    ini.writeString(u"A"_s, u"k"_s, u"v"_s);
    // Saving does not create missing folders; it fails and fills in the error text.
    QVERIFY(!ini.saveAs(m_dir.filePath(u"no/folder/x.ini"_s), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_inifile.moc"
