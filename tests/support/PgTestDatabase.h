#pragma once

#include <QString>

/// A PostgreSQL database of the test's own on the server the tests may use
/// (MOX_PG_HOST, MOX_PG_PORT, MOX_PG_USER), dropped at the latest with the
/// object.
class TPgTestDatabase
{
public:
    TPgTestDatabase() = default;
    ~TPgTestDatabase();
    TPgTestDatabase(const TPgTestDatabase &) = delete;
    TPgTestDatabase &operator=(const TPgTestDatabase &) = delete;

    /// The server as connection words "host=.. port=.. user=..", empty
    /// without MOX_PG_HOST.
    static QString Server();

    /// Creates the UTF-8 database prefix + "_" + the process id; false, with
    /// error set, when the server cannot be reached or refuses.
    bool Create(const QString &prefix, QString *error);
    /// Drops the database created, if any.
    void Drop();

    QString Name() const { return m_name; }
    /// Server() with "dbname=" the database.
    QString ConnectionString() const;

private:
    QString m_name;
};
