#pragma once

// The demo company on both database backends, for tests that run the same
// cases on each. Header only: the tests that use it link the demo library.

#include "demo/DemoSeed.h"
#include "outside/host_app/HostDatabase.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

/// An SQLite file in a temporary folder and, when MOX_PG_HOST (MOX_PG_PORT,
/// MOX_PG_USER) names a server, a schema of the test's own there, dropped
/// at the end; both filled with the demo company.
class TCompanyDatabases
{
public:
    /// schemaPrefix names the PostgreSQL schema (with the process id).
    TCompanyDatabases(QString schemaPrefix, qint64 lines) : m_schemaPrefix(std::move(schemaPrefix)), m_lines(lines) {}
    ~TCompanyDatabases()
    {
        if (!m_pg.IsOpen())
            return;
        m_pg.Query(QStringLiteral("SET client_min_messages = warning"));
        m_pg.Query(QStringLiteral("DROP SCHEMA ") + m_pg.Connection().Schema + QStringLiteral(" CASCADE"));
    }
    TCompanyDatabases(const TCompanyDatabases &) = delete;
    TCompanyDatabases &operator=(const TCompanyDatabases &) = delete;

    /// Creates and fills the databases; false, with error set, on failure.
    bool Open(QString *error)
    {
        if (!m_dir.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        THostConnection file;
        file.File = m_dir.filePath(QStringLiteral("company.db"));
        if (!m_sqlite.Open(file, true, error) || !Seed(m_sqlite, error))
            return false;
        if (qEnvironmentVariableIsEmpty("MOX_PG_HOST"))
            return true;
        THostConnection server;
        server.Backend = TSqlBackend::PostgreSQL;
        server.Host = qEnvironmentVariable("MOX_PG_HOST");
        server.Port = qEnvironmentVariable("MOX_PG_PORT", QStringLiteral("5432")).toInt();
        server.User = qEnvironmentVariable("MOX_PG_USER", QStringLiteral("postgres"));
        server.Database = QStringLiteral("postgres");
        server.Schema = QStringLiteral("%1_%2").arg(m_schemaPrefix).arg(QCoreApplication::applicationPid());
        return m_pg.Open(server, true, error) && Seed(m_pg, error);
    }

    THostDatabase &SQLite() { return m_sqlite; }
    /// The database of a backend ("sqlite" or "postgresql"); nullptr when
    /// there is no PostgreSQL server.
    THostDatabase *Db(const QString &backend)
    {
        if (backend == QStringLiteral("sqlite"))
            return &m_sqlite;
        return m_pg.IsOpen() ? &m_pg : nullptr;
    }
    /// The connection setting of a backend as a context document carries it.
    QString ConnectionString(const QString &backend)
    {
        THostDatabase *db = Db(backend);
        return db ? db->Connection().DisplayText() : QString();
    }

    /// The data column "backend" with a row for each.
    static void AddBackends()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }

private:
    bool Seed(THostDatabase &db, QString *error) const
    {
        TDemoCompany company;
        company.Lines = m_lines;
        return DemoSeed::CreateSchema(db, error) && DemoSeed::Fill(db, company, error);
    }

    QString m_schemaPrefix;
    qint64 m_lines;
    QTemporaryDir m_dir;
    THostDatabase m_sqlite;
    THostDatabase m_pg;
};

/// db := the database of the backend, or the test is skipped (failed under CI).
#define MOX_COMPANY_DATABASE(databases, backend)                                                                       \
    THostDatabase *db = (databases).Db(backend);                                                                       \
    if (!db)                                                                                                           \
        MOX_SKIP_OR_FAIL("no PostgreSQL server: set MOX_PG_HOST (and MOX_PG_PORT, MOX_PG_USER)");
