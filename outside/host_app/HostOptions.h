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
    QString DialogScript; ///< answers of message boxes and file dialogs
    QString FormScript;   ///< answers of host forms
    bool Batch = false;
    bool AllowMissingFonts = false; ///< batch: run without a Traditional Chinese font
    bool Help = false;              ///< --help was given; HelpText() tells the rest
    bool Version = false;

    // ---- batch: the report's conditions, as a clerk types them

    QString DateFrom; ///< in the company's calendar, as typed into the options window
    QString DateTo;
    QString StoreFrom;
    QString StoreTo;
    bool NoDocTotals = false;
    bool NoDayTotals = false;
    QString Condition; ///< a condition file, read before the flags above

    // ---- batch: the outputs (none: the default printer)

    QString Pdf;           ///< printed into this PDF file
    QString Export;        ///< exported to this file
    QString Format;        ///< the export's format: txt, rtf, xls, htm or qrp (default: Export's extension)
    QString DataView;      ///< the data view's grid written to this Excel file
    QString DataViewStyle; ///< the data view's style; empty: the system style
    QString Pictures;      ///< one picture file per page in this folder
    QString PictureKind;   ///< bmp (default), jpg or gif

    /// Reads the arguments (the program name first). Nothing, with error set,
    /// for unknown options, missing or unknown values, and batch options
    /// without --batch.
    static std::optional<THostOptions> Parse(const QStringList &arguments, QString *error = nullptr);
    /// The text --help prints.
    static QString HelpText();

    /// The export kind of the options window for a format name (txt 0, rtf 1,
    /// xls 2, htm/html 3, qrp 4); -1 for any other.
    static int ExportKind(const QString &format);
    /// The picture kind of the options window (bmp 0, jpg/jpeg 1, gif 2); -1 otherwise.
    static int PictureKindOf(const QString &kind);
    /// The export kind of --export: --format when given, else the file's extension.
    int ExportKind() const;
    /// Whether any batch output was asked for.
    bool HasOutput() const { return !Pdf.isEmpty() || !Export.isEmpty() || !Pictures.isEmpty() || !DataView.isEmpty(); }
};

/// A date typed as into the options window's date edits, in the company's
/// calendar: "yyyymmdd" or "yyyy/mm/dd" for a western company, "yyymmdd" or
/// "yyy/mm/dd" (years of the Republic of China) for a ROC one; any one
/// non-digit separator is taken. The western date "yyyymmdd", or nothing when
/// the text is no date of that calendar.
std::optional<QString> ParseTypedDate(const QString &text, bool isROC);
