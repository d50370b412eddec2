#pragma once

#include "demo/DemoSeed.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/// What moxdemo builds: an installation folder with its standard folders and
/// settings files, and a database per company (SQLite files under DATA/, or
/// one schema per company on a PostgreSQL server).
struct TDemoOptions
{
    QString Out;         ///< the installation folder
    QString Database;    ///< empty: SQLite; else a PostgreSQL connection setting
    qint64 Lines = 2000; ///< sales lines per company
    quint64 Seed = 1;
    QDate From = QDate(2024, 1, 1);
    int Days = 92;
    QStringList Companies; ///< empty: every demo company
    QString ModulesFrom;   ///< folder whose program modules are copied into BIN; empty: none
};

namespace DemoInstallation {

/// The demo companies: "DEMO1" of product type DA1 and "DEMO2" of DA2.
QList<TDemoCompany> Companies(const TDemoOptions &options);

/// Creates (or renews) the installation and fills the companies' databases.
/// progress (when given) receives a line per step.
bool Create(const TDemoOptions &options, QString *error = nullptr,
            const std::function<void(const QString &)> &progress = {});

/// The file names of program modules copied into BIN when found.
QStringList ModuleFiles();

} // namespace DemoInstallation
