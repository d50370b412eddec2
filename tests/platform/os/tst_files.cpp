/*
 * Exercises path translation and file operations on real files in a temporary folder. The path
 * tests are table-driven and touch no disk. The others prepare files with the two local helpers or
 * with Files itself, then check both the returned result and the state left on disk, since a
 * failed operation must not damage what was there.
 */
#include "platform/os/Files.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// True only if the whole of data was accepted. Existing content is truncated, and the file is
// closed when the local QFile is destroyed.
bool writeFile(const QString &fileName, const QByteArray &data)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// A file that cannot be opened reads as empty, so the tests compare against content that is not
// empty; otherwise a missing file would pass.
QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_Files : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void toPlatformPath_data();
    void toPlatformPath();
    void trailingSeparator_data();
    void trailingSeparator();
    void readOnlyFlag();
    void copyFileOver();
    void deleteFileForced();
    void forceFolders();
    void fullDiskKeepsOldFile();

private:
    // Shared by the tests and removed with the test object. Files stay from one test to the next,
    // so the tests use different names inside it.
    QTemporaryDir m_dir;
};

void tst_Files::initTestCase()
{
    // A failure here makes QTest skip the test functions, which would otherwise work on paths that
    // do not exist.
    QVERIFY(m_dir.isValid());
}

void tst_Files::toPlatformPath_data()
{
    QTest::addColumn<QString>("systemPath");
    QTest::addColumn<QString>("platformPath");
    QTest::addColumn<QString>("drive");

    QTest::newRow("folder value") << u"C:\\MOX\\RPTFORMAT\\"_s << u"/MOX/RPTFORMAT/"_s << u"C:"_s;
    QTest::newRow("lower-case drive") << u"d:\\Temp\\x.txt"_s << u"/Temp/x.txt"_s << u"d:"_s;
    // A drive without a path maps to the root, not to an empty string.
    QTest::newRow("drive alone") << u"C:"_s << u"/"_s << u"C:"_s;
    // There is no current folder per drive here, so a drive-relative path is taken from the root.
    QTest::newRow("drive-relative") << u"C:MOX"_s << u"/MOX"_s << u"C:"_s;
    QTest::newRow("relative") << u"BIN\\X.dll"_s << u"BIN/X.dll"_s << QString();
    QTest::newRow("platform path") << u"/opt/mox/LastCnd/"_s << u"/opt/mox/LastCnd/"_s << QString();
    QTest::newRow("digit is no drive") << u"1:\\x"_s << u"1:/x"_s << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
}

void tst_Files::trailingSeparator_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QString>("without");

    QTest::newRow("plain") << u"/opt/mox"_s << u"/opt/mox/"_s << u"/opt/mox"_s;
    QTest::newRow("slash") << u"/opt/mox/"_s << u"/opt/mox/"_s << u"/opt/mox"_s;
    // Either separator counts as trailing, and the one present is kept instead of a slash being
    // added.
    QTest::newRow("backslash") << u"C:\\MOX\\"_s << u"C:\\MOX\\"_s << u"C:\\MOX"_s;
    // Adding leaves repeated separators alone, while removing strips the whole run.
    QTest::newRow("several") << u"/opt//"_s << u"/opt//"_s << u"/opt"_s;
    // Removing stops at the root, since an empty string would no longer name it.
    QTest::newRow("root") << u"/"_s << u"/"_s << u"/"_s;
    QTest::newRow("empty") << QString() << QString() << QString();
}

void tst_Files::trailingSeparator()
{
    QFETCH(QString, folder);
    QFETCH(QString, with);
    QFETCH(QString, without);
    QCOMPARE(Files::withTrailingSeparator(folder), with);
    QCOMPARE(Files::withoutTrailingSeparator(folder), without);
}

void tst_Files::toPlatformPath()
{
    QFETCH(QString, systemPath);
    QFETCH(QString, platformPath);
    QFETCH(QString, drive);

    bool hadDrive = drive.isEmpty(); // the opposite, so an unset flag shows
    QCOMPARE(Files::toPlatformPath(systemPath, &hadDrive), platformPath);
    // For "C:" the flag starts false and must become true; for the relative row it starts true and
    // must become false. A function that never wrote the flag would fail both.
    QCOMPARE(hadDrive, !drive.isEmpty());
    QCOMPARE(Files::drivePart(systemPath), drive);
}

void tst_Files::readOnlyFlag()
{
    const QString fileName = m_dir.filePath(u"flag.txt"_s);
    QVERIFY(writeFile(fileName, "x"));
    // Sets the modes explicitly so the result does not depend on the process umask. Group write is
    // included to show below that it is lost for good.
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::WriteGroup);
    QVERIFY(!Files::isReadOnly(fileName));
    QVERIFY(Files::setReadOnly(fileName, true));
    QVERIFY(Files::isReadOnly(fileName));
    QVERIFY(!(QFile::permissions(fileName) & QFileDevice::WriteGroup));

    QVERIFY(Files::clearReadOnly(fileName));
    QVERIFY(!Files::isReadOnly(fileName));
    // Clearing gives write access back to the owner only, so group write, removed by setReadOnly,
    // does not return. The mask leaves out the user and other bits, which QFile also reports.
    QCOMPARE(
        QFile::permissions(fileName)
            & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

    // A missing file counts as writable, and clearing its flag succeeds with nothing to do.
    QVERIFY(!Files::isReadOnly(m_dir.filePath(u"missing.txt"_s)));
    QVERIFY(Files::clearReadOnly(m_dir.filePath(u"missing.txt"_s)));
}

void tst_Files::copyFileOver()
{
    const QString source = m_dir.filePath(u"source.dat"_s);
    const QString dest = m_dir.filePath(u"dest.dat"_s);
    QVERIFY(writeFile(source, "new content"));
    QVERIFY(Files::setReadOnly(source, true));
    QVERIFY(writeFile(dest, "old"));
    QVERIFY(Files::setReadOnly(dest, true));

    QVERIFY(Files::copyFileOver(source, dest));
    QCOMPARE(readFile(dest), QByteArray("new content"));
    // The read-only target was replaced, and the copy took over neither its flag nor that of the
    // source.
    QVERIFY(!Files::isReadOnly(dest));
    QVERIFY(Files::isReadOnly(source));

    // A failed copy leaves the target as it was.
    QVERIFY(!Files::copyFileOver(m_dir.filePath(u"missing.dat"_s), dest));
    // A folder as source must be refused too.
    QVERIFY(!Files::copyFileOver(m_dir.path(), dest));
    QCOMPARE(readFile(dest), QByteArray("new content"));
    // Missing parent folders of the target are not created by the copy.
    QVERIFY(!Files::copyFileOver(source, m_dir.filePath(u"no/folder/dest.dat"_s)));

    const QString fresh = m_dir.filePath(u"fresh.dat"_s);
    QVERIFY(Files::copyFileOver(source, fresh));
    QCOMPARE(readFile(fresh), QByteArray("new content"));
}

void tst_Files::deleteFileForced()
{
    const QString fileName = m_dir.filePath(u"doomed.txt"_s);
    QVERIFY(writeFile(fileName, "x"));
    QVERIFY(Files::setReadOnly(fileName, true));
    QVERIFY(Files::deleteFileForced(fileName));
    QVERIFY(!QFile::exists(fileName));
    // The file is already gone, and deleting it again still reports success.
    QVERIFY(Files::deleteFileForced(fileName));
}

void tst_Files::forceFolders()
{
    const QString nested = m_dir.filePath(u"a/b/c/"_s);
    QVERIFY(Files::forceFolders(nested));
    QVERIFY(Files::folderExists(nested));
    // A folder is not a file, even though the path exists.
    QVERIFY(!Files::fileExists(nested));

    const QString plain = m_dir.filePath(u"plain.txt"_s);
    QVERIFY(writeFile(plain, "x"));
    QVERIFY(Files::fileExists(plain));
    // A plain file stands where a parent folder would be needed, so creation has to fail.
    QVERIFY(!Files::forceFolders(plain + u"/sub"_s));
    QVERIFY(!Files::forceFolders(QString()));
}

QTEST_GUILESS_MAIN(tst_Files)
#include "tst_files.moc"

void tst_Files::fullDiskKeepsOldFile()
{
    TFullDisk disk;
    QVERIFY(disk.IsValid());
    const QString fileName = disk.FilePath(u"MOX.ini"_s);
    const QString copied = disk.FilePath(u"copied.ini"_s);
    const QString source = m_dir.filePath(u"copy-source.ini"_s);
    QVERIFY(Files::writeAtomic(fileName, "[old]\r\n"));
    QVERIFY(Files::writeAtomic(copied, "[old copy]\r\n"));
    QVERIFY(writeFile(source, "[new copy]\r\n"));
    // Filling comes after the old files are written, as they need the space themselves.
    QVERIFY(disk.Fill());

    // Small enough to sit in the write buffer: only the flush meets the full disk.
    QString error;
    QVERIFY(!Files::writeAtomic(fileName, "[new]\r\nKey=Value\r\n", &error));
    QVERIFY(!error.isEmpty());
    // The source lies in m_dir, so it can still be read and the failure comes from writing the
    // target.
    QVERIFY(!Files::copyFileOver(source, copied));
    disk.Release();
    QCOMPARE(readFile(fileName), QByteArray("[old]\r\n"));
    QCOMPARE(readFile(copied), QByteArray("[old copy]\r\n"));
    // Hidden entries are listed too, so a temporary file left behind by a failed write would show
    // up. Sorting by name is case-sensitive, which puts the capital M before the small c.
    const QStringList left = QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QCOMPARE(left, QStringList({u"MOX.ini"_s, u"copied.ini"_s}));
}
