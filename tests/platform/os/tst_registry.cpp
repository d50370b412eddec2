/*
 * Tests a registry replacement that keeps its two roots in separate ini files. Environment
 * variables choose the folders, and init() points them at new ones before each test, so keys never
 * carry over. The tests usually write through one Registry object and read through another, which
 * shows that the data passes through the store and not just through the object that wrote it.
 */
#include "platform/os/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_Registry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void rootsAreSeparateFiles();
    void keyPathsAndNames();
    void openingMissingAndReadOnlyKeys();
    void relativeKeys();
    void valuesSurviveTheFile_data();
    void valuesSurviveTheFile();
    void unwritableMachineRoot();

private:
    QTemporaryDir m_dir;
};

void tst_Registry::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Keeps the default location inside the temporary folder too, so a test that drops the
    // override never touches the real user's settings.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(u"config"_s).toLocal8Bit());
}

// QTest calls this before each test function and again for each data row. The row's tag is added
// to the path, so rows do not share a store either; it is null for tests without data.
void tst_Registry::init()
{
    // A fresh pair of stores for every test.
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += u'/' + QString::fromUtf8(QTest::currentDataTag());
    qputenv("MOX_REGISTRY_USER_DIR", m_dir.filePath(name + u"/user"_s).toLocal8Bit());
    qputenv("MOX_REGISTRY_MACHINE_DIR", m_dir.filePath(name + u"/machine"_s).toLocal8Bit());
}

void tst_Registry::rootsAreSeparateFiles()
{
    Registry machine(Registry::Root::LocalMachine);
    QVERIFY2(machine.openKey(u"Software\\Orvanta\\MOX"_s, true), qPrintable(machine.errorString()));
    QVERIFY(machine.writeString(u"Study"_s, u"machine"_s));

    Registry user(Registry::Root::CurrentUser);
    // The machine key already exists at this point, so finding it here would mean that the roots
    // share a store.
    QVERIFY(!user.keyExists(u"Software\\Orvanta\\MOX"_s));
    QVERIFY(user.openKey(u"Software\\Orvanta\\MOX"_s, true));
    QVERIFY(user.writeString(u"Study"_s, u"user"_s));

    QCOMPARE(Registry::storeFileName(Registry::Root::LocalMachine),
             m_dir.filePath(u"rootsAreSeparateFiles/machine/machine.ini"_s));
    QVERIFY(QFile::exists(Registry::storeFileName(Registry::Root::CurrentUser)));
    QCOMPARE(machine.readString(u"Study"_s), u"machine"_s);
    QCOMPARE(user.readString(u"Study"_s), u"user"_s);

    // Without the override the user's store lives under XDG_CONFIG_HOME.
    qunsetenv("MOX_REGISTRY_USER_DIR");
    // Removing the override needs no undoing, since init() sets it again before the next test. It
    // comes last because the checks above need the folder it names.
    QCOMPARE(Registry::storeFolder(Registry::Root::CurrentUser), m_dir.filePath(u"config/orvanta-mox/registry"_s));
}

void tst_Registry::keyPathsAndNames()
{
    Registry writer;
    QVERIFY(writer.openKey(u"\\Software\\Orvanta\\MOX\\Colors\\"_s, true));
    // Backslashes at either end are not part of the stored path.
    QCOMPARE(writer.currentPath(), u"Software\\Orvanta\\MOX\\Colors"_s);
    QVERIFY(writer.writeString(u"tbColor"_s, u"clRed"_s));
    QVERIFY(writer.writeString(u"FormColor"_s, u"$00D6DFCC"_s));
    // Same value under another case: it replaces the content but keeps the first spelling and
    // position, as valueNames() shows below.
    QVERIFY(writer.writeString(u"TBCOLOR"_s, u"clBlue"_s));

    Registry reader;
    // Lookup ignores case and treats a doubled backslash as one.
    QVERIFY(reader.openKeyReadOnly(u"software\\\\orvanta\\mox\\colors"_s));
    QCOMPARE(reader.readString(u"tbcolor"_s), u"clBlue"_s);
    QVERIFY(reader.valueExists(u"FORMCOLOR"_s));
    QVERIFY(!reader.valueExists(u"GridFontColor"_s));
    QCOMPARE(reader.readString(u"GridFontColor"_s), QString());
    QCOMPARE(reader.valueNames(), (QStringList{u"tbColor"_s, u"FormColor"_s}));

    // Only the deepest key was opened for creation, yet its parents exist as well.
    QVERIFY(reader.keyExists(u"\\Software\\Orvanta"_s));
    QVERIFY(reader.keyExists(u"\\"_s));
    // Guards against plain prefix matching: the name is one letter short of an existing key.
    QVERIFY(!reader.keyExists(u"\\Software\\Orvant"_s));

    QVERIFY(writer.deleteValue(u"tbcolor"_s));
    // Deleting a value that is already gone still succeeds.
    QVERIFY(writer.deleteValue(u"tbcolor"_s));
    // The reader was opened before the deletion and must see it without being reopened.
    QVERIFY(!reader.valueExists(u"tbColor"_s));
}

void tst_Registry::openingMissingAndReadOnlyKeys()
{
    Registry registry;
    QVERIFY(!registry.openKey(u"Software\\Missing"_s, false));
    QVERIFY(!registry.errorString().isEmpty());
    QVERIFY(!registry.isOpen());
    QVERIFY(!registry.openKeyReadOnly(u"Software\\Missing"_s));

    // Created even when opened for reading, as the registry does.
    QVERIFY(registry.openKey(u"Software\\Created"_s, true, Registry::Access::ReadOnly));
    QVERIFY(Registry().keyExists(u"Software\\Created"_s));
    // The key is open, but only for reading, so both changes must be refused.
    QVERIFY(!registry.writeString(u"x"_s, u"1"_s));
    QVERIFY(!registry.deleteValue(u"x"_s));

    // Reopened with the default access, which allows writing, so the next failure is due to the
    // empty value name alone.
    QVERIFY(registry.openKey(u"\\Software\\Created"_s, false));
    QVERIFY(!registry.writeString(QString(), u"1"_s));
    registry.closeKey();
    // Without an open key there is nowhere to write.
    QVERIFY(!registry.writeString(u"x"_s, u"1"_s));
}

void tst_Registry::relativeKeys()
{
    Registry registry;
    QVERIFY(registry.openKey(u"Software\\Orvanta"_s, true));
    // Without a leading backslash the path continues from the open key; with one, as further down,
    // it starts at the root.
    QVERIFY(registry.openKey(u"MOX"_s, true));
    QCOMPARE(registry.currentPath(), u"Software\\Orvanta\\MOX"_s);
    QVERIFY(registry.keyExists(u"\\Software\\Orvanta\\MOX"_s));
    // Looks for Software below Software\Orvanta\MOX, where there is none.
    QVERIFY(!registry.keyExists(u"Software"_s)); // below the open key
    QVERIFY(registry.openKey(u"\\Software"_s, false));
    QCOMPARE(registry.currentPath(), u"Software"_s);
}

void tst_Registry::valuesSurviveTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("chinese") << u"備註"_s << u"收入日報表 ✓"_s;
    QTest::newRow("equals signs") << u"a=b"_s << u"x=y"_s;
    QTest::newRow("spaces at the ends") << u" name "_s << u"  value\t"_s;
    // U+3000 counts as white space in Unicode, so trimming the line would lose it.
    QTest::newRow("ideographic space at the end") << u"n"_s << u"日報\u3000"_s;
    QTest::newRow("line breaks") << u"multi"_s << u"one\r\ntwo\nthree"_s;
    // The text looks like escape sequences itself and must come back literally, not as the letter
    // A.
    QTest::newRow("percent and escapes") << u"100%"_s << u"%41%u0041%"_s;
    QTest::newRow("section and comment look-alikes") << u"[x]"_s << u";not a comment"_s;
    QTest::newRow("comment name") << u";c"_s << u"[s]"_s;
    // An empty value must still be listed by name and not be taken for a missing one.
    QTest::newRow("empty value") << u"empty"_s << QString();
}

void tst_Registry::valuesSurviveTheFile()
{
    QFETCH(QString, name);
    QFETCH(QString, value);

    {
        Registry writer;
        // The key name carries a leading space, a closing bracket and a semicolon, which would
        // upset a plain section header.
        QVERIFY(writer.openKey(u"Software\\ Odd]Key ;"_s, true));
        // The neighbours on both sides show that an odd name or value neither damages the adjacent
        // entries nor changes their order.
        QVERIFY(writer.writeString(u"before"_s, u"1"_s));
        QVERIFY(writer.writeString(name, value));
        QVERIFY(writer.writeString(u"after"_s, u"2"_s));
    }
    QFile file(Registry::storeFileName(Registry::Root::CurrentUser));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The store begins with the UTF-8 byte order mark, unlike the Big5 files that IniFile writes.
    QVERIFY(file.readAll().startsWith("\xEF\xBB\xBF"));

    Registry reader;
    QVERIFY(reader.openKeyReadOnly(u"Software\\ Odd]Key ;"_s));
    QCOMPARE(reader.valueNames(), (QStringList{u"before"_s, name, u"after"_s}));
    QCOMPARE(reader.readString(name), value);
    QCOMPARE(reader.readString(u"after"_s), u"2"_s);
}

void tst_Registry::unwritableMachineRoot()
{
    // A folder below a plain file cannot be created, not even by root.
    const QString blocker = m_dir.filePath(u"blocker"_s);
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Replaces the folder chosen by init(), before the first Registry of this test is created.
    qputenv("MOX_REGISTRY_MACHINE_DIR", (blocker + u"/registry"_s).toLocal8Bit());

    Registry machine(Registry::Root::LocalMachine);
    QVERIFY(!machine.openKey(u"Software\\Orvanta\\MOX"_s, true));
    QVERIFY(machine.errorString().contains(u"cannot be written"_s));
    // The root needs no creating, but opening it for writing fails all the same.
    QVERIFY(!machine.openKey(u"\\"_s, false));
    QVERIFY(!machine.openKeyReadOnly(u"Software\\Orvanta\\MOX"_s));
    // Reading the root works even though its folder does not exist, so an unwritable store only
    // blocks changes.
    QVERIFY2(machine.openKey(u"\\"_s, false, Registry::Access::ReadOnly), qPrintable(machine.errorString()));

    // The user root has its own folder and is not affected by the machine root's failure.
    Registry user;
    QVERIFY(user.openKey(u"Software\\Orvanta\\MOX"_s, true));
    QVERIFY(user.writeString(u"Study"_s, u"T"_s));
}

QTEST_GUILESS_MAIN(tst_Registry)
#include "tst_registry.moc"
