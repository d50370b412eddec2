/*
 * Checks where redirected files go, with the environment pointed at a temporary folder so that the
 * real user folders stay out of it. The base folder depends on variables read at the call, so the
 * tests change them between calls and put them back. Redirecting is tested as plain path
 * arithmetic on folders that need not exist.
 */
#include "platform/os/VirtualStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_VirtualStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void baseFolder();
    void redirect_data();
    void redirect();

private:
    QTemporaryDir m_dir;
};

void tst_VirtualStore::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_DATA_HOME", m_dir.filePath(u"data"_s).toLocal8Bit());
    qputenv("TEMP", m_dir.filePath(u"temp"_s).toLocal8Bit());
    // The first check in baseFolder() is the case without a profile.
    qunsetenv("USERPROFILE");
}

void tst_VirtualStore::baseFolder()
{
    // The per-user data folder, there from the first use on.
    const QString perUser = m_dir.filePath(u"data/orvanta-mox/VirtualStore"_s);
    QCOMPARE(VirtualStore::baseFolder(), perUser);
    QVERIFY(QDir(perUser).exists());

    // With USERPROFILE its VirtualStore folder, when it exists.
    const QString profile = m_dir.filePath(u"profile"_s);
    qputenv("USERPROFILE", profile.toLocal8Bit());
    // The profile is set but has no VirtualStore folder yet, so the answer is the temp folder, not
    // the per-user one.
    QCOMPARE(VirtualStore::baseFolder(), m_dir.filePath(u"temp"_s));
    QVERIFY(QDir().mkpath(profile + u"/AppData/Local/VirtualStore"_s));
    QCOMPARE(VirtualStore::baseFolder(), profile + u"/AppData/Local/VirtualStore"_s);
    qunsetenv("USERPROFILE");

    QCOMPARE(VirtualStore::tempFolder(), m_dir.filePath(u"temp"_s));
    qunsetenv("TEMP");
    QCOMPARE(VirtualStore::tempFolder(), QDir::tempPath());
    // Sets the variable again, so that what runs later sees the same environment.
    qputenv("TEMP", m_dir.filePath(u"temp"_s).toLocal8Bit());
}

void tst_VirtualStore::redirect_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("result");

    // The drive letter goes and backslashes become slashes.
    QTest::newRow("drive") << u"C:\\MOX\\LOG\\Sendout.Log"_s << u"/home/u/vs"_s << u"/home/u/vs/MOX/LOG/Sendout.Log"_s;
    // The base ends in a slash here, which must not give a double one.
    QTest::newRow("platform root") << u"/opt/mox/MarginSettings.ini"_s << u"/home/u/vs/"_s
                                   << u"/home/u/vs/opt/mox/MarginSettings.ini"_s;
    // A relative path ignores the base; only its separators change.
    QTest::newRow("relative stays") << u"LOG\\a.log"_s << u"/home/u/vs"_s << u"LOG/a.log"_s;
}

void tst_VirtualStore::redirect()
{
    QFETCH(QString, path);
    QFETCH(QString, base);
    QFETCH(QString, result);

    QCOMPARE(VirtualStore::redirect(path, base), result);
}

QTEST_GUILESS_MAIN(tst_VirtualStore)
#include "tst_virtualstore.moc"
