#pragma once

#include "moxplatform_export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Message box buttons, icons and answers, with the values the system uses.
constexpr int MB_OK = 0x00;
constexpr int MB_OKCANCEL = 0x01;
constexpr int MB_ABORTRETRYIGNORE = 0x02;
constexpr int MB_YESNOCANCEL = 0x03;
constexpr int MB_YESNO = 0x04;
constexpr int MB_RETRYCANCEL = 0x05;
constexpr int MB_ICONSTOP = 0x10;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

/// What a file dialog is asked for.
struct TFileDialogRequest
{
    QString Title;
    QString InitialDir;
    QString FileName;
    /// Filters as the system writes them: "Text files (*.txt)|*.txt|All (*.*)|*.*".
    QString Filter;
    /// The filter shown first, from 1.
    int FilterIndex = 1;
    /// Added to a name chosen without extension when the chosen filter names
    /// none of its own ("*.*").
    QString DefaultExt;
    bool OverwritePrompt = true;
};

/// One request made of the dialog service, as a scripted service records it.
struct TDialogRecord
{
    enum Kind { Message, OpenFile, SaveFile, PrinterSetup, Input };
    Kind kind = Message;
    QString text;    ///< message text, the dialog title, or an input's prompt
    QString caption; ///< message caption, or the file name proposed
    int flags = 0;
    int answer = 0;
    QString file;        ///< the file chosen, or the printer chosen
    int filterIndex = 0; ///< the filter a save dialog was answered with
};

/// Shows message boxes and file dialogs. The running program has one service:
/// the Qt dialogs in a desktop session, a script in tests and batch runs.
class MOXPLATFORM_EXPORT TDialogService
{
public:
    virtual ~TDialogService();
    /// Shows a message; returns the ID* of the button chosen.
    virtual int MessageBox(const QString &text, const QString &caption, int flags) = 0;
    /// Returns the chosen file, or empty when cancelled.
    virtual QString OpenFileName(const TFileDialogRequest &request) = 0;
    /// Returns the chosen file, or empty when cancelled; `filterIndex` comes
    /// in as request.FilterIndex and goes out as the filter chosen (from 1).
    virtual QString SaveFileName(const TFileDialogRequest &request, int &filterIndex) = 0;
    /// The printer set-up dialog, opened on printerName (the default printer
    /// when empty or unknown). True when confirmed; printerName then holds
    /// the chosen printer.
    virtual bool PrinterSetup(QString &printerName) = 0;
    /// Asks for a line of text with the prompt; value comes in as the text
    /// proposed and goes out as the text entered. False when cancelled.
    virtual bool InputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
};

/// The desktop service: Qt's message boxes and file dialogs.
class MOXPLATFORM_EXPORT TQtDialogService : public TDialogService
{
public:
    int MessageBox(const QString &text, const QString &caption, int flags) override;
    QString OpenFileName(const TFileDialogRequest &request) override;
    QString SaveFileName(const TFileDialogRequest &request, int &filterIndex) override;
    /// Qt's print dialog; without an installed printer it says so and is not shown.
    bool PrinterSetup(QString &printerName) override;
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override;
};

/// Answers every request from a script and records it. Answers are taken in
/// order; when the script is exhausted, a message box answers its default
/// button and a file dialog is cancelled, and the request is marked unanswered.
class MOXPLATFORM_EXPORT TScriptedDialogService : public TDialogService
{
public:
    /// Queues the answer to the next message box (IDYES, IDOK, ...).
    void AnswerMessage(int answer);
    /// Queues the answer to the next file dialog (empty: cancelled), typed
    /// with the filter `filterIndex` chosen (0: the filter the dialog shows).
    /// A save dialog completes the name as the desktop dialog does.
    void AnswerFile(const QString &fileName, int filterIndex = 0);
    /// Queues the answer to the next printer set-up dialog (empty: cancelled).
    void AnswerPrinter(const QString &printerName);
    /// Queues the answer to the next input query (an empty text is entered
    /// as such; without a queued answer the query is cancelled).
    void AnswerInput(const QString &text);
    /// Loads answers from a script file, one per line: "IDYES", "IDNO", "IDOK",
    /// "IDCANCEL", ... or a number for message boxes, "file:<path>" for file
    /// dialogs, "file#<n>:<path>" for a save dialog answered with filter n,
    /// "printer:<name>" for the printer set-up dialog, "input:<text>" for an
    /// input query; blank lines and lines
    /// starting with "#" are skipped.
    bool LoadScript(const QString &fileName, QString *error = nullptr);
    /// Parses one script line; false when it is not an answer.
    bool AddScriptLine(const QString &line);

    const QList<TDialogRecord> &Records() const { return m_records; }
    /// Texts of the message boxes shown, in order.
    QStringList Messages() const;
    int UnansweredCount() const { return m_unanswered; }
    void Clear();

    int MessageBox(const QString &text, const QString &caption, int flags) override;
    QString OpenFileName(const TFileDialogRequest &request) override;
    QString SaveFileName(const TFileDialogRequest &request, int &filterIndex) override;
    bool PrinterSetup(QString &printerName) override;
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override;

    /// The button a message box of these flags answers when nobody chooses.
    static int DefaultAnswer(int flags);

private:
    struct Answer
    {
        enum Kind { Button, File, Printer, Input };
        Kind kind = Button;
        int button = 0;
        QString file; ///< the file name, printer name or text entered
        int filterIndex = 0;
    };
    // Whether the next queued answer is of this kind.
    bool NextAnswerIs(Answer::Kind kind) const;
    QString TakeFile(TDialogRecord::Kind kind, const TFileDialogRequest &request, int &filterIndex);

    QList<Answer> m_answers;
    QList<TDialogRecord> m_records;
    int m_unanswered = 0;
};

/// The dialog service of the process and the calls the system makes of it.
namespace Dialogs {

/// The current service (the Qt dialogs unless one was set).
MOXPLATFORM_EXPORT TDialogService &Service();
/// Replaces the service; returns the previous one.
MOXPLATFORM_EXPORT std::unique_ptr<TDialogService> SetService(std::unique_ptr<TDialogService> service);

MOXPLATFORM_EXPORT int MessageBox(const QString &text, const QString &caption, int flags);
/// An information box with an OK button.
MOXPLATFORM_EXPORT void ShowMessage(const QString &text);
MOXPLATFORM_EXPORT QString GetOpenFileName(const TFileDialogRequest &request);
/// The chosen file; `chosenFilter`, when given, receives the filter (from 1)
/// the file is saved as: the entry whose extension the name has, else the
/// filter chosen in the dialog.
MOXPLATFORM_EXPORT QString GetSaveFileName(const TFileDialogRequest &request, int *chosenFilter = nullptr);
/// The printer set-up dialog (TDialogService::PrinterSetup).
MOXPLATFORM_EXPORT bool PrinterSetup(QString &printerName);
/// The service's input query.
MOXPLATFORM_EXPORT bool InputQuery(const QString &caption, const QString &prompt, QString &value);

/// Turns a filter of the system ("Text (*.txt)|*.txt|...") into Qt's form.
MOXPLATFORM_EXPORT QString QtFilter(const QString &filter);
/// The extension a filter entry (from 1) gives a name typed without one: the
/// first mask's, "txt" for "*.txt"; empty for "*.*", "*" or no such entry.
QString FilterExtension(const QString &filter, int filterIndex);
/// The entry (from 1) of a filter with a mask of the file's extension, in any
/// case; 0 when none has.
int FilterIndexOfExtension(const QString &filter, const QString &fileName);
/// A save dialog's name completed: a name without extension gets the
/// chosen filter's extension, or `defaultExt` when the filter has none.
QString CompletedFileName(const QString &fileName, const QString &filter, int filterIndex, const QString &defaultExt);

} // namespace Dialogs
