#include "outside/host_app/HostOptions.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace {

struct TParser
{
    QCommandLineParser Parser;
    QCommandLineOption Install{u"install"_s, u"The installation folder (default: the current folder)."_s, u"dir"_s};
    QCommandLineOption Company{u"company"_s, u"The company to work for (default: MOX.ini's DefaultCompany)."_s,
                               u"id"_s};
    QCommandLineOption User{u"user"_s, u"The user to sign in as (default: MOX.ini's DefaultUser)."_s, u"id"_s};
    QCommandLineOption Program{u"program"_s, u"The program to open, e.g. KQDRP11."_s, u"name"_s};
    QCommandLineOption Batch{u"batch"_s,
                             u"Run the program without a screen: it prints at once and moxhost exits with 0 on success and 1 with a message on any failure."_s};
    QCommandLineOption Pdf{u"pdf"_s, u"Batch: the PDF file the program prints to."_s, u"file"_s};
    QCommandLineOption DialogScript{u"dialog-script"_s,
                                    u"Answers of message boxes and file dialogs, one a line (IDYES, IDNO, IDOK, IDCANCEL, file:<path>)."_s,
                                    u"file"_s};
    QCommandLineOption FormScript{u"form-script"_s,
                                  u"Answers of host forms, one a line: \"<form> text <value>\", \"<form> select <COLUMN>=<value>[,...]\" or \"<form> cancel\"."_s,
                                  u"file"_s};
    QCommandLineOption Db{u"db"_s,
                          u"The company database instead of MOX.ini's: an SQLite file, or a PostgreSQL connection (postgresql://user@host:port/db?schema=s or \"host=... dbname=...\")."_s,
                          u"connection"_s};

    TParser()
    {
        Parser.setApplicationDescription(
            u"moxhost: the MOX host application. It lists the programs of an installation, opens\n"
            "them and answers their data and form requests from the company database."_s);
        Parser.addHelpOption();
        Parser.addVersionOption();
        Parser.addOptions({Install, Company, User, Program, Batch, Pdf, DialogScript, FormScript, Db});
    }
};

} // namespace

std::optional<THostOptions> THostOptions::Parse(const QStringList &arguments, QString *error)
{
    TParser p;
    if (!p.Parser.parse(arguments)) {
        if (error)
            *error = p.Parser.errorText();
        return std::nullopt;
    }
    THostOptions options;
    options.Help = p.Parser.isSet(u"help"_s);
    options.Version = p.Parser.isSet(u"version"_s);
    options.Install = p.Parser.value(p.Install);
    options.Company = p.Parser.value(p.Company);
    options.User = p.Parser.value(p.User);
    options.Program = p.Parser.value(p.Program);
    options.Database = p.Parser.value(p.Db);
    options.Pdf = p.Parser.value(p.Pdf);
    options.DialogScript = p.Parser.value(p.DialogScript);
    options.FormScript = p.Parser.value(p.FormScript);
    options.Batch = p.Parser.isSet(p.Batch);
    if (!p.Parser.positionalArguments().isEmpty()) {
        if (error)
            *error = u"unexpected argument \"%1\""_s.arg(p.Parser.positionalArguments().first());
        return std::nullopt;
    }
    if (options.Batch && options.Program.isEmpty() && !options.Help && !options.Version) {
        if (error)
            *error = u"--batch needs --program"_s;
        return std::nullopt;
    }
    return options;
}

QString THostOptions::HelpText()
{
    TParser p;
    return p.Parser.helpText();
}
