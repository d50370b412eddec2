/*
 * Gives a test a PostgreSQL database of its own by sending CREATE DATABASE and DROP DATABASE to
 * the server that the environment names. Both statements go through one helper, which opens a
 * short-lived connection to the maintenance database. The object keeps a name only after a
 * successful create, so a drop without one does nothing.
 */
#include "tests/support/PgTestDatabase.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

QString PgPort()
{
    return qEnvironmentVariable("MOX_PG_PORT", u"5432"_s);
}

QString PgUser()
{
    return qEnvironmentVariable("MOX_PG_USER", u"postgres"_s);
}

// Runs one statement on the server's maintenance database.
bool Admin(const QString &sql, QString *error)
{
    const QString connectionName = u"mox_pg_test_admin"_s;
    bool ok = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(u"QPSQL"_s, connectionName);
        admin.setHostName(qEnvironmentVariable("MOX_PG_HOST"));
        admin.setPort(PgPort().toInt());
        admin.setUserName(PgUser());
        admin.setDatabaseName(u"postgres"_s);
        if (!admin.open()) {
            if (error)
                *error = admin.lastError().text();
        } else {
            QSqlQuery q(admin);
            ok = q.exec(sql);
            if (!ok && error)
                *error = sql + u": "_s + q.lastError().text();
        }
    }
    // Qt wants the handles of a connection gone before it is removed; the block above ends the
    // QSqlDatabase and the QSqlQuery first.
    QSqlDatabase::removeDatabase(connectionName);
    return ok;
}

} // namespace

TPgTestDatabase::~TPgTestDatabase()
{
    Drop();
}

QString TPgTestDatabase::Server()
{
    const QString host = qEnvironmentVariable("MOX_PG_HOST");
    if (host.isEmpty())
        return {};
    return u"host=%1 port=%2 user=%3"_s.arg(host, PgPort(), PgUser());
}

bool TPgTestDatabase::Create(const QString &prefix, QString *error)
{
    Drop();
    // Prefix tst_kqdsi01 in process 4711 gives tst_kqdsi01_4711. PostgreSQL folds unquoted names
    // to lower case, so the prefix must be lower case to match dbname later.
    const QString name = u"%1_%2"_s.arg(prefix).arg(QCoreApplication::applicationPid());
    if (!Admin(u"CREATE DATABASE "_s + name + u" ENCODING 'UTF8' TEMPLATE template0"_s, error))
        return false;
    m_name = name;
    return true;
}

void TPgTestDatabase::Drop()
{
    if (m_name.isEmpty())
        return;
    Admin(u"DROP DATABASE IF EXISTS "_s + m_name, nullptr);
    m_name.clear();
}

QString TPgTestDatabase::ConnectionString() const
{
    return Server() + u" dbname="_s + m_name;
}
