// moxdemo: creates the demo installation folder and its company databases.
#include "demo/DemoInstallation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Flushes after each line, so progress shows at once even when the output goes to a pipe or a
// file.
void Print(FILE *stream, const QString &text)
{
    // Converts to the local encoding for the console. The temporary byte array lives until fputs
    // returns, so the pointer stays valid.
    std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

// Exit codes: 0 for success, help and version, 1 when the creation fails, 2 for a wrong command
// line. Options are checked before anything is created.
int main(int argc, char *argv[])
{
    // Must exist before arguments() and applicationDirPath() are called below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"moxdemo"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(MOX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Creates the demo installation folder of moxhost: its folders and settings files, and the\n"
        "databases of the demo companies DEMO1 (product type DA1) and DEMO2 (DA2)."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption out(u"out"_s, u"The installation folder to create."_s, u"dir"_s);
    const QCommandLineOption lines(u"lines"_s, u"Sales lines per company (default 2000)."_s, u"N"_s, u"2000"_s);
    const QCommandLineOption seed(u"seed"_s, u"Seed of the generator (default 1)."_s, u"S"_s, u"1"_s);
    const QCommandLineOption from(u"from"_s, u"First sales date, yyyymmdd (default 20240101)."_s, u"date"_s,
                                  u"20240101"_s);
    const QCommandLineOption days(u"days"_s, u"Days of sales (default 92)."_s, u"N"_s, u"92"_s);
    const QCommandLineOption db(u"db"_s,
                                u"A PostgreSQL server to hold the companies, one schema each, e.g. "
                                "postgresql://user@127.0.0.1:5432/mox (password from PGPASSWORD or ~/.pgpass). "
                                "Default: an SQLite file per company in DATA/."_s,
                                u"connection"_s);
    const QCommandLineOption company(u"company"_s, u"Create only this company (DEMO1 or DEMO2); repeatable."_s,
                                     u"id"_s);
    const QCommandLineOption noModules(u"no-modules"_s,
                                       u"Do not copy the program modules found beside moxdemo into BIN."_s);
    parser.addOptions({out, lines, seed, from, days, db, company, noModules});
    // Returns the exit code, so a check can report and leave in one statement.
    const auto usageError = [](const QString &why) {
        Print(stderr, u"moxdemo: "_s + why + u" (see --help)"_s);
        return 2;
    };
    // parse() only reports errors, whereas process() would print and exit by itself. That keeps
    // the message form and exit code 2 here, but help and version must then be handled by hand.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    // Help and version come before the check for --out, so they work without it.
    if (parser.isSet(u"help"_s)) {
        Print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(u"version"_s)) {
        Print(stdout, u"moxdemo "_s + QCoreApplication::applicationVersion());
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(u"unexpected argument \"%1\""_s.arg(parser.positionalArguments().constFirst()));

    TDemoOptions options;
    options.Out = parser.value(out);
    if (options.Out.trimmed().isEmpty())
        return usageError(u"--out is required"_s);
    // Set by each conversion below; text that is not a number would otherwise pass as 0.
    bool number = false;
    options.Lines = parser.value(lines).toLongLong(&number);
    if (!number || options.Lines < 0)
        return usageError(u"--lines \"%1\" is not a number of lines"_s.arg(parser.value(lines)));
    options.Seed = parser.value(seed).toULongLong(&number);
    if (!number)
        return usageError(u"--seed \"%1\" is not a number"_s.arg(parser.value(seed)));
    options.Days = parser.value(days).toInt(&number);
    // At least one day is needed because the sales generator limits its day index to Days - 1.
    if (!number || options.Days < 1)
        return usageError(u"--days \"%1\" is not a number of days"_s.arg(parser.value(days)));
    options.From = QDate::fromString(parser.value(from), u"yyyyMMdd"_s);
    // Also catches well-formed text that names no real day, such as 20240230.
    if (!options.From.isValid())
        return usageError(u"--from \"%1\" is not a date yyyymmdd"_s.arg(parser.value(from)));
    options.Database = parser.value(db);
    options.Companies = parser.values(company);
    // Asks for each id on its own, so the message can name the one that is unknown.
    for (const QString &id : std::as_const(options.Companies)) {
        TDemoOptions one;
        one.Companies = {id};
        if (DemoInstallation::Companies(one).isEmpty())
            return usageError(u"--company \"%1\" is not a demo company (DEMO1 or DEMO2)"_s.arg(id));
    }
    if (!parser.isSet(noModules))
        options.ModulesFrom = QCoreApplication::applicationDirPath();

    QElapsedTimer timer;
    timer.start();
    QString error;
    // Progress goes to stdout and errors to stderr, so the two can be redirected separately.
    if (!DemoInstallation::Create(options, &error, [](const QString &line) { Print(stdout, line); })) {
        Print(stderr, u"moxdemo: "_s + error);
        return 1;
    }
    Print(stdout, u"demo installation %1 ready in %2 ms"_s.arg(options.Out).arg(timer.elapsed()));
    return 0;
}
