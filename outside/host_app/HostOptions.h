#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The command line of moxhost.
struct THostOptions
{
    QString Install;      ///< the installation folder (default: the current folder)
    QString Company;      ///< default: MOX.ini's DefaultCompany, else its first company
    QString User;         ///< default: MOX.ini's DefaultUser
    QString Program;      ///< opened at start; required in batch mode
    QString Database;     ///< overrides the company's database: an SQLite file or a PostgreSQL connection
    QString Pdf;          ///< batch: where the program prints
    QString DialogScript; ///< answers of message boxes and file dialogs
    QString FormScript;   ///< answers of host forms
    bool Batch = false;
    bool Help = false;    ///< --help was given; HelpText() tells the rest
    bool Version = false;

    /// Reads the arguments (the program name first). Nothing, with error set,
    /// for unknown options or missing values.
    static std::optional<THostOptions> Parse(const QStringList &arguments, QString *error = nullptr);
    /// The text --help prints.
    static QString HelpText();
};
