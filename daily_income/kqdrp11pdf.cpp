// kqdrp11pdf: runs the daily income report's layout on the answers of a host
// installation (moxhost's company database) and writes the pages as a PDF
// file, without the report's options window.
//
//   kqdrp11pdf --install <dir> --out <file.pdf> [--company ID] [--user ID]
//              [--from yyyymmdd] [--to yyyymmdd] [--store-from X] [--store-to Y]
//              [--no-doc-totals] [--no-day-totals] [--total-count] [--print-black]
//              [--signin TEXT] [--note TEXT]

#include "daily_income/kqdrp11r.h"
#include "report/RPBatchRun.h"

#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "outside/host_app/Installation.h"
#include "outside/host_app/ProgramRunner.h"
#include "platform/core/Application.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/core/Exception.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void Print(FILE *stream, const QString &text)
{
    // The converted bytes are a temporary that lives until fputs returns, so the pointer is good
    // for this call.
    std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
}

} // namespace

// Returns 0 when the PDF was written, 2 when --install or --out is missing, and 1 when the
// session, the program context or the report run fails; the reason goes to stderr.
int main(int argc, char *argv[])
{
    // Nothing is shown: without a display the offscreen platform serves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Constructed after the platform choice above, because Qt reads QT_QPA_PLATFORM while the
    // application object is being built.
    TGuardedApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Writes the daily income report (收入日報表) of a host installation as a PDF file."_s);
    parser.addHelpOption();
    const QCommandLineOption install(u"install"_s, u"The host's installation folder."_s, u"dir"_s);
    const QCommandLineOption out(u"out"_s, u"The PDF file to write."_s, u"file"_s);
    const QCommandLineOption company(u"company"_s, u"The company (default: the installation's)."_s, u"id"_s);
    const QCommandLineOption user(u"user"_s, u"The user (default: the installation's)."_s, u"id"_s);
    const QCommandLineOption from(u"from"_s, u"First sales date, yyyymmdd (default: open)."_s, u"date"_s);
    const QCommandLineOption to(u"to"_s, u"Last sales date, yyyymmdd (default: open)."_s, u"date"_s);
    const QCommandLineOption storeFrom(u"store-from"_s, u"First warehouse (DA2)."_s, u"code"_s);
    const QCommandLineOption storeTo(u"store-to"_s, u"Last warehouse (DA2)."_s, u"code"_s);
    const QCommandLineOption noDocTotals(u"no-doc-totals"_s, u"Leave out the per-document totals."_s);
    const QCommandLineOption noDayTotals(u"no-day-totals"_s, u"Leave out the daily running totals."_s);
    const QCommandLineOption totalCount(u"total-count"_s, u"Print page numbers as n/N."_s);
    const QCommandLineOption printBlack(u"print-black"_s, u"Print every number black."_s);
    const QCommandLineOption signin(u"signin"_s, u"Sign-off titles separated by \";;\"."_s, u"text"_s);
    const QCommandLineOption note(u"note"_s, u"Note lines separated by \"\\n\"."_s, u"text"_s);
    parser.addOptions({install, out, company, user, from, to, storeFrom, storeTo, noDocTotals, noDayTotals,
                       totalCount, printBlack, signin, note});
    // Ends the program itself on --help or an unknown option, so the code below sees only options
    // that were understood.
    parser.process(app);
    if (!parser.isSet(install) || !parser.isSet(out)) {
        Print(stderr, u"kqdrp11pdf: --install and --out are required (see --help)"_s);
        return 2;
    }

    THostOptions options;
    options.Install = parser.value(install);
    // An option left out gives an empty text here; the installation's own company and user replace
    // it where the runner's session is set.
    options.Company = parser.value(company);
    options.User = parser.value(user);
    options.Batch = true;
    THostSession session(options);
    QString error;
    if (!session.Start(&error)) {
        Print(stderr, u"kqdrp11pdf: "_s + error);
        return 1;
    }
    // Uses the same folder as the session. Load comes before the runner is set up, which asks for
    // the default company and user.
    TInstallation installation(options.Install);
    installation.Load();
    // Declared after the session and the installation it is given, and therefore destroyed before
    // them.
    TProgramRunner runner(session.Database(), installation, session.Log());
    runner.SetSession({options.Company.isEmpty() ? installation.DefaultCompany() : options.Company,
                       options.User.isEmpty() ? installation.DefaultUser() : options.User});
    const QString context = runner.ContextFor(u"KQDRP11"_s);
    // An empty context is the sign of failure; the reasons are in the session's log and print as
    // one line, joined by "; ".
    if (context.isEmpty()) {
        Print(stderr, u"kqdrp11pdf: "_s + session.Log().Errors().join(u"; "_s));
        return 1;
    }

    try {
        // Has to come before RunToPdf, which is given the layout class only as the text
        // "Tfmtkqdrp11".
        kqdrp11r::RegisterClasses();
        TRPBatchOwner owner;
        owner.LoadContext(context);
        // The same four positions as Toptkqdrp11::GetReportParams, since PrepareQuery reads both.
        // The switches are negated: without --no-doc-totals the third entry is true and the
        // document totals print. Bounds left out arrive as empty texts.
        const QVariant params = QVariantList{
            QVariantList{parser.value(from), parser.value(to)},
            QVariantList{parser.value(storeFrom), parser.value(storeTo)},
            !parser.isSet(noDocTotals),
            !parser.isSet(noDayTotals),
        };
        TRPBatchSettings settings;
        settings.PrintTotalCount = parser.isSet(totalCount);
        settings.PrintBlack = parser.isSet(printBlack);
        settings.SigninText = parser.value(signin);
        // Turns the two typed characters backslash and n into a line break, so that Paid\nThanks
        // becomes two note lines.
        settings.NoteText = parser.value(note).replace(u"\\n"_s, u"\n"_s);
        int pages = 0;
        // Fills error when it fails and pages when it succeeds, which the two messages below rely
        // on.
        if (!RPBatchRun::RunToPdf(owner, u"Tfmtkqdrp11"_s, params, settings, parser.value(out), &error, &pages)) {
            Print(stderr, u"kqdrp11pdf: "_s + error);
            return 1;
        }
        // For three pages in out.pdf this prints "out.pdf: 3 pages" to stdout, apart from the
        // errors.
        Print(stdout, u"%1: %2 pages"_s.arg(parser.value(out)).arg(pages));
    } catch (const Exception &e) {
        Print(stderr, u"kqdrp11pdf: "_s + e.Message());
        return 1;
    }
    return 0;
}
