#pragma once

#include "outside/host_app/SqlTranslator.h"

#include <QString>

#include <optional>

/// Where a company's database is: an SQLite file, or a PostgreSQL server
/// with the schema that holds the company's tables.
struct THostConnection
{
    TSqlBackend Backend = TSqlBackend::SQLite;
    QString File; ///< SQLite: the database file
    QString Host; ///< PostgreSQL: server, port, database, user, password
    int Port = 5432;
    QString Database;
    QString User;
    QString Password; ///< never shown, logged or put in a context document
    QString Schema;   ///< PostgreSQL: the company's schema; empty: the default one

    /// Reads a connection setting: "postgresql://user[:password]@host[:port]/db[?schema=s]",
    /// "postgres://...", libpq's "host=... port=... dbname=... user=... password=...
    /// schema=..." form, or else an SQLite file name (relative names are taken
    /// from baseDir).
    static std::optional<THostConnection> Parse(const QString &text, const QString &baseDir, QString *error = nullptr);

    /// The setting as text without the password, for messages and the
    /// context document.
    QString DisplayText() const;
};
