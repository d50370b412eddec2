/*
 * Turns the command line into THostOptions and rejects combinations that make no sense before any
 * work starts. The options are declared once in TParser, which Parse and HelpText each build
 * afresh, so the help text and the accepted options agree. Parse copies the values out first and
 * then checks them in a fixed order, where the first failure ends it with a message. Dates are
 * only trimmed there, because reading them takes the company's calendar, which ParseTypedDate is
 * told by its caller.
 */
#include "outside/host_app/HostOptions.h"

#include <QCommandLineParser>
#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Added to a year of the Republic of China it gives the Gregorian year: 113 + 1911 = 2024.
constexpr int kRocYearOffset = 1911;

// The options are members so that Parse can ask for them by object. A new option needs a member,
// an entry in the constructor's list and a line in Parse; one that makes sense only in a batch run
// also belongs in BatchOptionsSet.
struct TParser
{
    QCommandLineParser Parser;
    QCommandLineOption Install{u"install"_s, u"The installation folder (default: the current folder)."_s, u"dir"_s};
    QCommandLineOption Company{u"company"_s, u"The company to work for (default: MOX.ini's DefaultCompany)."_s,
                               u"id"_s};
    QCommandLineOption User{u"user"_s, u"The user to sign in as (default: MOX.ini's DefaultUser)."_s, u"id"_s};
    QCommandLineOption Program{u"program"_s, u"The program to open, e.g. KQDRP11."_s, u"name"_s};
    // An option without a value name is a switch, so Parse reads it with isSet and not with value.
    QCommandLineOption Batch{
        u"batch"_s,
        u"Run the program without a screen: it produces its outputs at once (the default printer when none is given) and moxhost exits with 0 on success, 1 with a message on any failure and 2 on bad arguments."_s};
    QCommandLineOption DateFrom{
        u"date-from"_s,
        u"Batch: the first date, as typed into the options window in the company's calendar (20240105 or 2024/01/05; ROC: 1130105 or 113/01/05)."_s,
        u"date"_s};
    QCommandLineOption DateTo{u"date-to"_s, u"Batch: the last date, as --date-from."_s, u"date"_s};
    QCommandLineOption StoreFrom{u"store-from"_s, u"Batch: the first warehouse."_s, u"code"_s};
    QCommandLineOption StoreTo{u"store-to"_s, u"Batch: the last warehouse."_s, u"code"_s};
    QCommandLineOption NoDocTotals{u"no-doc-totals"_s, u"Batch: leave out the per-document totals."_s};
    QCommandLineOption NoDayTotals{u"no-day-totals"_s, u"Batch: leave out the daily running totals."_s};
    QCommandLineOption Condition{
        u"condition"_s,
        u"Batch: a condition file of the options window, read first; the options above override it. Without it the layout's defaults apply, not the last-used conditions, which a batch run never changes."_s,
        u"file"_s};
    QCommandLineOption Pdf{u"pdf"_s, u"Batch: print into this PDF file (replaced only when the run succeeds)."_s,
                           u"file"_s};
    QCommandLineOption AllowMissingFonts{
        u"allow-missing-fonts"_s,
        u"Batch: run even without a Traditional Chinese font (Chinese texts then print as empty boxes)."_s};
    QCommandLineOption Export{
        u"export"_s,
        u"Batch: export to this file; the format follows the extension (.txt .rtf .xls .htm .html .qrp)."_s, u"file"_s};
    QCommandLineOption Format{
        u"format"_s, u"Batch: the export's format whatever the extension: txt, rtf, xls, htm or qrp."_s, u"format"_s};
    QCommandLineOption DataView{
        u"data-view"_s,
        u"Batch: write the report's data view (its grid, with the style of --data-view-style) to this Excel file (.xls)."_s,
        u"file"_s};
    QCommandLineOption DataViewStyle{u"data-view-style"_s,
                                     u"Batch: the data view's style by name (default: the system style)."_s, u"name"_s};
    QCommandLineOption Pictures{u"pictures"_s,
                                u"Batch: one picture file per page (page1, page2, ...) in this folder."_s, u"folder"_s};
    QCommandLineOption PictureKind{u"picture-kind"_s, u"Batch: the pictures' kind: bmp (default), jpg or gif."_s,
                                   u"kind"_s};
    QCommandLineOption DialogScript{
        u"dialog-script"_s,
        u"Answers of message boxes, file and printer dialogs, one a line (IDYES, IDNO, IDOK, IDCANCEL, file:<path>, printer:<name>)."_s,
        u"file"_s};
    QCommandLineOption FormScript{
        u"form-script"_s,
        u"Answers of host forms, one a line: \"<form> text <value>\", \"<form> select <COLUMN>=<value>[,...]\" or \"<form> cancel\"."_s,
        u"file"_s};
    QCommandLineOption Db{
        u"db"_s,
        u"The company database instead of MOX.ini's: an SQLite file, or a PostgreSQL connection (postgresql://user@host:port/db?schema=s or \"host=... dbname=...\")."_s,
        u"connection"_s};

    TParser()
    {
        Parser.setApplicationDescription(
            u"moxhost: the MOX host application. It lists the programs of an installation, opens\n"
            "them and answers their data and form requests from the company database."_s);
        Parser.addHelpOption();
        Parser.addVersionOption();
        // The member initialisers have run before this body, so the options are complete when they
        // are registered. An option left out here would be rejected as unknown.
        Parser.addOptions(
            {Install,       Company,     User,        Program,           Batch,        DateFrom,   DateTo, StoreFrom,
             StoreTo,       NoDocTotals, NoDayTotals, Condition,         Pdf,          Export,     Format, DataView,
             DataViewStyle, Pictures,    PictureKind, AllowMissingFonts, DialogScript, FormScript, Db});
    }

    // The batch-only options given, by their names.
    QStringList BatchOptionsSet() const
    {
        QStringList set;
        // The result follows this list, not the command line, and Parse names its first entry:
        // "--pdf a.pdf --date-to 20240105" without --batch complains about --date-to. The two
        // script options are absent because they also work without --batch.
        for (const QCommandLineOption *o :
             {&DateFrom, &DateTo, &StoreFrom, &StoreTo, &NoDocTotals, &NoDayTotals, &Condition, &Pdf, &Export, &Format,
              &DataView, &DataViewStyle, &Pictures, &PictureKind, &AllowMissingFonts}) {
            if (Parser.isSet(*o))
                set.append(u"--"_s + o->names().constFirst());
        }
        return set;
    }
};

// Returning nullopt_t lets a caller write "return Fail(...)" whatever its optional holds. The
// error pointer may be null.
std::nullopt_t Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

} // namespace

std::optional<THostOptions> THostOptions::Parse(const QStringList &arguments, QString *error)
{
    TParser p;
    // Unlike process(), parse() neither prints nor ends the application, so errors, help and
    // version are all left to the caller.
    if (!p.Parser.parse(arguments))
        return Fail(error, p.Parser.errorText());
    THostOptions options;
    options.Help = p.Parser.isSet(u"help"_s);
    options.Version = p.Parser.isSet(u"version"_s);
    options.Install = p.Parser.value(p.Install);
    options.Company = p.Parser.value(p.Company);
    options.User = p.Parser.value(p.User);
    options.Program = p.Parser.value(p.Program);
    options.Database = p.Parser.value(p.Db);
    options.DialogScript = p.Parser.value(p.DialogScript);
    options.FormScript = p.Parser.value(p.FormScript);
    options.Batch = p.Parser.isSet(p.Batch);
    options.AllowMissingFonts = p.Parser.isSet(p.AllowMissingFonts);
    // Blanks around a date are dropped, while file names and warehouse codes stay exactly as
    // given.
    options.DateFrom = p.Parser.value(p.DateFrom).trimmed();
    options.DateTo = p.Parser.value(p.DateTo).trimmed();
    options.StoreFrom = p.Parser.value(p.StoreFrom);
    options.StoreTo = p.Parser.value(p.StoreTo);
    options.NoDocTotals = p.Parser.isSet(p.NoDocTotals);
    options.NoDayTotals = p.Parser.isSet(p.NoDayTotals);
    options.Condition = p.Parser.value(p.Condition);
    options.Pdf = p.Parser.value(p.Pdf);
    options.Export = p.Parser.value(p.Export);
    options.Format = p.Parser.value(p.Format).trimmed().toLower();
    options.DataView = p.Parser.value(p.DataView);
    options.DataViewStyle = p.Parser.value(p.DataViewStyle).trimmed();
    options.Pictures = p.Parser.value(p.Pictures);
    options.PictureKind = p.Parser.value(p.PictureKind).trimmed().toLower();
    // Help and version skip the checks below, so "--help --pdf a.pdf" is accepted without --batch.
    // An unknown option has already failed above.
    if (options.Help || options.Version)
        return options;

    if (!p.Parser.positionalArguments().isEmpty())
        return Fail(error, u"unexpected argument \"%1\""_s.arg(p.Parser.positionalArguments().first()));
    const QStringList batchOnly = p.BatchOptionsSet();
    if (!options.Batch && !batchOnly.isEmpty())
        return Fail(error, u"%1 needs --batch"_s.arg(batchOnly.first()));
    if (options.Batch && options.Program.isEmpty())
        return Fail(error, u"--batch needs --program"_s);
    // Later tests take an empty value to mean that the option was not given, so an option given
    // with an empty value has to be caught here with isSet. mid(2) drops the leading "--" to get
    // the name the parser knows.
    for (const auto &[name, value] :
         {std::pair{u"--pdf"_s, options.Pdf}, std::pair{u"--export"_s, options.Export},
          std::pair{u"--pictures"_s, options.Pictures}, std::pair{u"--condition"_s, options.Condition},
          std::pair{u"--data-view"_s, options.DataView}}) {
        if (p.Parser.isSet(name.mid(2)) && value.trimmed().isEmpty())
            return Fail(error, u"%1 needs a file name"_s.arg(name));
    }
    if (!options.Format.isEmpty() && options.Export.isEmpty())
        return Fail(error, u"--format needs --export"_s);
    // The format is checked by itself first, so that the message names the format and not the
    // file's extension.
    if (!options.Format.isEmpty() && ExportKind(options.Format) < 0)
        return Fail(error, u"unknown export format \"%1\" (txt, rtf, xls, htm or qrp)"_s.arg(options.Format));
    // A given format is known to be valid by now, so this can fail only on the extension:
    // "list.doc" is refused, but passes with --format xls.
    if (!options.Export.isEmpty() && options.ExportKind() < 0)
        return Fail(
            error, u"--export %1: unknown format \"%2\" (use .txt, .rtf, .xls, .htm, .html or .qrp, or --format)"_s.arg(
                       options.Export, QFileInfo(options.Export).suffix()));
    if (!options.DataViewStyle.isEmpty() && options.DataView.isEmpty())
        return Fail(error, u"--data-view-style needs --data-view"_s);
    // The text after the last dot decides, in any case: "a.b.XLS" passes, a name without an
    // extension does not.
    if (!options.DataView.isEmpty() && QFileInfo(options.DataView).suffix().compare(u"xls"_s, Qt::CaseInsensitive) != 0)
        return Fail(error, u"--data-view %1: the data view is written as an Excel file (.xls)"_s.arg(options.DataView));
    if (!options.PictureKind.isEmpty() && options.Pictures.isEmpty())
        return Fail(error, u"--picture-kind needs --pictures"_s);
    // An absent kind stays empty in the options; the default is not filled in here.
    if (!options.PictureKind.isEmpty() && PictureKindOf(options.PictureKind) < 0)
        return Fail(error, u"unknown picture kind \"%1\" (bmp, jpg or gif)"_s.arg(options.PictureKind));
    return options;
}

QString THostOptions::HelpText()
{
    TParser p;
    return p.Parser.helpText();
}

// Expects the bare name as QFileInfo::suffix gives it: "xls" is 2, while ".xls" and an empty text
// are -1. Parse treats any negative number as unknown.
int THostOptions::ExportKind(const QString &format)
{
    const QString f = format.trimmed().toLower();
    if (f == u"txt")
        return 0;
    if (f == u"rtf")
        return 1;
    if (f == u"xls")
        return 2;
    if (f == u"htm" || f == u"html")
        return 3;
    if (f == u"qrp")
        return 4;
    return -1;
}

int THostOptions::PictureKindOf(const QString &kind)
{
    const QString k = kind.trimmed().toLower();
    if (k == u"bmp")
        return 0;
    if (k == u"jpg" || k == u"jpeg")
        return 1;
    if (k == u"gif")
        return 2;
    return -1;
}

// An explicit format wins over the extension: "a.txt" with format "rtf" gives 1, not 0.
int THostOptions::ExportKind() const
{
    return ExportKind(Format.isEmpty() ? QFileInfo(Export).suffix() : Format);
}

// Returns the Gregorian date as "yyyyMMdd", or nothing when the text is no date of the chosen
// calendar. Both "1130105" and "113/1/5" with isROC give "20240105".
std::optional<QString> ParseTypedDate(const QString &text, bool isROC)
{
    // The last four digits are month and day and the year takes all before them, so "1130105"
    // splits into 113, 01 and 05.
    static const QRegularExpression compact(u"^(\\d+)(\\d\\d)(\\d\\d)$"_s);
    // Any character that is not a digit may separate, but \2 demands the same one twice:
    // "2024/1/5" matches, "2024/1-5" does not.
    static const QRegularExpression separated(u"^(\\d{1,4})([^\\d])(\\d{1,2})\\2(\\d{1,2})$"_s);
    const QString t = text.trimmed();
    QRegularExpressionMatch m = compact.match(t);
    int yearGroup = 1;
    int monthGroup = 2;
    int dayGroup = 3;
    if (m.hasMatch()) {
        // The year's length tells the calendars apart: "20240105" is refused as an ROC date
        // instead of becoming the year 3935. An ROC year below 100 needs its zero here, as in
        // "0990105" for 2010.
        if (m.captured(1).size() != (isROC ? 3 : 4))
            return std::nullopt;
    } else {
        m = separated.match(t);
        // With separators the year's end is plain, so a short ROC year such as "99/1/5" is
        // accepted; a Gregorian year still needs four digits.
        if (!m.hasMatch() || (!isROC && m.captured(1).size() != 4) || (isROC && m.captured(1).size() > 3))
            return std::nullopt;
        // Group 2 holds the separator in this pattern, which moves month and day up by one.
        monthGroup = 3;
        dayGroup = 4;
    }
    const int year = m.captured(yearGroup).toInt() + (isROC ? kRocYearOffset : 0);
    const QDate date(year, m.captured(monthGroup).toInt(), m.captured(dayGroup).toInt());
    // QDate refuses days that do not exist, such as "20230229". ROC year 0 would become the valid
    // year 1911, so it needs its own test.
    if (!date.isValid() || (isROC && year <= kRocYearOffset))
        return std::nullopt;
    return date.toString(u"yyyyMMdd"_s);
}
