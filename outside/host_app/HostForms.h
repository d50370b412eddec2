#pragma once

#include "outside/host_app/HostPackets.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;
class TFormScript;
class THostDatabase;
class THostLog;

/// The host's forms opened through "OnLoadForm": the calendar "UWCALENDAR"
/// (answer "yyyymmdd", starting on the block's first parameter value) and the
/// pickers "UWcommon", "UWgoods", "UWcust", "UWCrmcust", "UWsupply",
/// "UWSUPPLY-PZL" and "UWPARTNER" (the rows of the block's "TableName";
/// answer: the "ReturnFields" of the chosen rows, tab-separated, rows
/// separated by "\r", several only when "MultiSelected" is "True"). Pickers
/// show the table and its columns by their captions (THostDirectory::Captions).
///
/// Any other name of the installation's program table opens that program
/// through the program opener, the parameter block becoming its "Recive"
/// section; the answer is the program window's return text.
///
/// With a script no window is shown: the answers come from the script, and a
/// form the script does not answer answers empty with a warning.
class THostForms
{
public:
    /// Opens a program with a parameter block and returns its window's return text.
    using TProgramOpener = std::function<QString(const QString &program, const QList<TFormParam> &block)>;

    THostForms(THostDatabase &database, THostLog &log) : m_database(database), m_log(log) {}

    void SetScript(TFormScript *script) { m_script = script; }
    /// The parent of the forms when no window of the application is active.
    void SetParentWidget(QWidget *parent) { m_parent = parent; }
    /// The calendar counts years from the Republic of China (the company's CAA002).
    void SetRocYears(bool rocYears) { m_rocYears = rocYears; }
    void SetProgramOpener(TProgramOpener opener) { m_openProgram = std::move(opener); }

    /// Opens the form, or the program of that name, with the parameter block;
    /// returns the answer (empty when cancelled, unknown or failed; an unknown
    /// name is an error in the log).
    QString Open(const QString &formName, const QString &params);

    /// The forms this host offers.
    static QStringList FormNames();
    /// Columns 901 and above of a table's code ("DDA901"): the audit columns,
    /// which pickers do not show.
    static bool IsAuditColumn(const QString &column);
    /// The answer of a picker for the chosen rows: the return fields (the first
    /// column when none is named) of each row.
    static QString PickerAnswer(const QStringList &columns, const QList<QVariantList> &rows,
                                const QStringList &returnFields, const QList<int> &chosen);

private:
    QString OpenCalendar(const QString &formName, const QString &current);
    QString OpenPicker(const QString &formName, const QString &table, const QStringList &returnFields, bool multi,
                       const QString &value);

    THostDatabase &m_database;
    THostLog &m_log;
    TFormScript *m_script = nullptr;
    QPointer<QWidget> m_parent;
    bool m_rocYears = false;
    TProgramOpener m_openProgram;
};
