// The demo company: deterministic, complete, and all its texts in Big5.
#include "demo/DemoInstallation.h"
#include "demo/DemoMessages.h"
#include "demo/DemoSchema.h"
#include "outside/host_app/HostConnection.h"
#include "outside/host_app/HostDatabase.h"
#include "outside/host_app/Installation.h"
#include "platform/os/Big5.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The tests that need an installation create it in a subfolder of their own under m_dir and read
// it back from disk, so none depends on another having run.
class tst_MoxDemo : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so what one data row creates is still there for the next;
    // its destructor deletes the folder with all its contents.
    QTemporaryDir m_dir;

    // Turns the outcome into a text: empty on success, otherwise the error. Comparing it with
    // QString() makes a failing test print that error.
    static QString Create(const QString &out, quint64 seed, qint64 lines)
    {
        TDemoOptions options;
        options.Out = out;
        options.Seed = seed;
        options.Lines = lines;
        QString error;
        return DemoInstallation::Create(options, &error) ? QString() : error;
    }

    // Gives null when the database can't be opened, so a caller has to check the pointer before
    // using it.
    static std::unique_ptr<THostDatabase> Open(const QString &file)
    {
        auto db = std::make_unique<THostDatabase>();
        THostConnection c;
        c.File = file;
        if (!db->Open(c, false))
            return nullptr;
        return db;
    }

    // Every value of every table, in key order.
    static QByteArray Digest(THostDatabase &db)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const QStringList tables = DemoSchema::Tables();
        for (const QString &table : tables) {
            // Without an ORDER BY, SQL promises no row order, and tables with equal contents could
            // give different digests.
            const TQueryAnswer rows = db.Query(u"SELECT * FROM %1 ORDER BY 1, 2"_s.arg(table));
            for (const QVariantList &row : rows.Rows) {
                // Each value is closed with 0x1F, so that the values "ab", "c" and "a", "bc" hash
                // differently. A NULL hashes like an empty text.
                for (const QVariant &v : row)
                    hash.addData(QByteArray(v.toString().toUtf8() + '\x1f'));
                // The end of the row is hashed too, so a value can't move from one row to the next
                // unnoticed.
                hash.addData("\n");
            }
        }
        return hash.result().toHex();
    }

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void deterministic()
    {
        // a and b share seed 5 and c has seed 6; all three ask for 700 lines, so only the seed
        // sets c apart.
        const QString a = m_dir.filePath(u"a"_s), b = m_dir.filePath(u"b"_s), c = m_dir.filePath(u"c"_s);
        QCOMPARE(Create(a, 5, 700), QString());
        QCOMPARE(Create(b, 5, 700), QString());
        QCOMPARE(Create(c, 6, 700), QString());
        for (const QString &company : {u"DEMO1"_s, u"DEMO2"_s}) {
            auto da = Open(a + u"/DATA/"_s + company + u".db"_s);
            auto db = Open(b + u"/DATA/"_s + company + u".db"_s);
            auto dc = Open(c + u"/DATA/"_s + company + u".db"_s);
            QVERIFY(da && db && dc);
            // BUE/BWA rows are written at run time; the seed writes none.
            QCOMPARE(Digest(*da), Digest(*db));
            // Shows that the seed has an effect: if it were ignored, the comparison of a and b
            // would still pass.
            QVERIFY(Digest(*da) != Digest(*dc));
        }
    }

    void installation()
    {
        const QString out = m_dir.filePath(u"install"_s);
        QCOMPARE(Create(out, 1, 200), QString());
        TInstallation installation(out);
        QVERIFY(installation.Load());
        QCOMPARE(installation.Companies().size(), 2);
        QCOMPARE(installation.DefaultCompany(), u"DEMO1"_s);
        QCOMPARE(installation.DefaultUser(), u"ADMIN"_s);
        for (TInstallation::TFolder f : TInstallation::AllFolders())
            QVERIFY2(QFileInfo(installation.Folder(f)).isDir(), qPrintable(installation.Folder(f)));
        // The file name is appended directly, so Folder() has to return its path with a trailing
        // separator.
        QVERIFY(QFileInfo::exists(installation.Folder(TInstallation::RptFormat) + u"MarginSettings.ini"_s));
        QVERIFY(QFileInfo(installation.Folder(TInstallation::LastCnd) + u"DEMO2"_s).isDir());
        QVERIFY(QFileInfo::exists(out + u"/DA1.ini"_s) && QFileInfo::exists(out + u"/DA2.ini"_s));

        auto one = Open(out + u"/DATA/DEMO1.db"_s);
        auto two = Open(out + u"/DATA/DEMO2.db"_s);
        QVERIFY(one && two);
        // Each company's CAA006 is the name of one of the .ini files checked above, without the
        // extension: DA1 for DEMO1, DA2 for DEMO2. value(0) on an empty answer gives an empty
        // value, so a missing row fails the comparison instead of crashing.
        QCOMPARE(one->Query(u"SELECT CAA006 FROM MOXCAA"_s).Rows.value(0).value(0).toString(), u"DA1"_s);
        QCOMPARE(two->Query(u"SELECT CAA006 FROM MOXCAA"_s).Rows.value(0).value(0).toString(), u"DA2"_s);
        // The Lines option counts rows of WVTKEB: 200 asked for, 200 found in DEMO1.
        QCOMPARE(one->Query(u"SELECT count(*) FROM WVTKEB"_s).Rows.value(0).value(0).toInt(), 200);
    }

    // Every query here yields a single truth value, 1 or 0, so one test function can judge them
    // all.
    void dataHasWhatTheReportShows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("several warehouses") << u"SELECT count(DISTINCT KEB006) >= 5 FROM WVTKEB"_s;
        QTest::newRow("multi-line documents")
            << u"SELECT count(*) > 0 FROM (SELECT KEB001 FROM WVTKEB GROUP BY KEB001 HAVING count(*) > 3) T"_s;
        QTest::newRow("gift lines") << u"SELECT count(*) > 0 FROM WVTKEB WHERE KEB013 = 'T'"_s;
        // COALESCE lets a NULL KEA030 count like an empty one, because NULL = '' is not true in
        // SQL.
        QTest::newRow("tax type 0")
            << u"SELECT count(*) > 0 FROM WVTKEA WHERE KEA021 = '0' AND COALESCE(KEA030, '') = ''"_s;
        QTest::newRow("foreign currency") << u"SELECT count(*) > 0 FROM WVTKEA WHERE KEA008 <> 'NTD'"_s;
        QTest::newRow("returns") << u"SELECT count(*) > 0 FROM WVTKFB"_s;
        // Counts the headers whose KEA023 differs from the sum of KEB011 over their lines; the
        // count has to be 0. The 0.001 leaves room for rounding in the sum, and headers with
        // KEA021 '2' are left out.
        QTest::newRow("headers match lines")
            << u"SELECT count(*) = 0 FROM WVTKEA WHERE KEA021 <> '2' AND ABS(KEA023 - (SELECT sum(KEB011) FROM WVTKEB WHERE KEB001 = KEA001)) > 0.001"_s;
        QTest::newRow("a date range") << u"SELECT count(DISTINCT KEA003) > 30 FROM WVTKEA"_s;
        QTest::newRow("sign-off and notes")
            << u"SELECT (SELECT count(*) FROM MOXDIA) > 1 AND (SELECT count(*) FROM MOXDJA) > 1"_s;
    }
    void dataHasWhatTheReportShows()
    {
        QFETCH(QString, sql);
        const QString out = m_dir.filePath(u"data"_s);
        // This function runs once per data row. The first row creates the installation; later rows
        // find the folder and reuse it, which works because the queries only read.
        if (!QFileInfo::exists(out))
            QCOMPARE(Create(out, 3, 3000), QString());
        auto db = Open(out + u"/DATA/DEMO1.db"_s);
        QVERIFY(db);
        const TQueryAnswer answer = db->Query(sql);
        // Checked first, so that a query with an SQL error reports its text and not just a 0 where
        // 1 was expected.
        QVERIFY2(answer.Ok, qPrintable(answer.Error));
        QCOMPARE(answer.Rows.value(0).value(0).toInt(), 1);
    }

    void textsAreBig5()
    {
        const QString out = m_dir.filePath(u"big5"_s);
        QCOMPARE(Create(out, 9, 1500), QString());
        auto db = Open(out + u"/DATA/DEMO2.db"_s);
        QVERIFY(db);
        const QStringList tables = DemoSchema::Tables();
        for (const QString &table : tables) {
            // No ORDER BY is needed here, since each value is judged by itself.
            const TQueryAnswer rows = db->Query(u"SELECT * FROM "_s + table);
            for (const QVariantList &row : rows.Rows) {
                for (const QVariant &v : row)
                    QVERIFY2(Big5::canEncode(v.toString()), qPrintable(table + u": "_s + v.toString()));
            }
        }
    }

    void messages()
    {
        const QStringList needed = {u"110001002"_s, u"110001003"_s, u"110001004"_s, u"110001032"_s, u"510021000"_s};
        QStringList ids;
        for (const auto &[id, text] : DemoMessages::Messages()) {
            ids.append(id);
            QVERIFY(!text.isEmpty());
            QVERIFY(Big5::canEncode(text));
        }
        for (const QString &id : needed)
            QVERIFY2(ids.contains(id), qPrintable(id));
        // Covers 120001000 to 120001009; n is a single digit, so it needs no padding.
        for (int n = 0; n <= 9; ++n)
            QVERIFY(ids.contains(u"12000100%1"_s.arg(n)));
        // Pads n to three digits: 7 gives 120002007 and 13 gives 120002013.
        for (int n = 0; n <= 13; ++n)
            QVERIFY(ids.contains(u"120002%1"_s.arg(n, 3, 10, QChar(u'0'))));
        // The messages the programs pass an argument to.
        for (const auto &[id, text] : DemoMessages::Messages()) {
            // The comparison below works both ways: a listed message without %s fails, and so does
            // an unlisted message that contains one.
            const bool argument =
                QStringList{u"110001003"_s, u"110001004"_s, u"120001002"_s, u"120001003"_s, u"120001009"_s}.contains(
                    id);
            QCOMPARE(text.contains(u"%s"_s), argument);
        }
    }
};

// Runs with a QCoreApplication, as no test here opens a window.
QTEST_GUILESS_MAIN(tst_MoxDemo)
#include "tst_moxdemo.moc"
