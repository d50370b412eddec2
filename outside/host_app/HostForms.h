#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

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
/// With a script no window is shown: the answers come from the script, and a
/// form the script does not answer answers empty with a warning.
class THostForms
{
public:
    THostForms(THostDatabase &database, THostLog &log) : m_database(database), m_log(log) {}

    void SetScript(TFormScript *script) { m_script = script; }
    /// The parent of the forms when no window of the application is active.
    void SetParentWidget(QWidget *parent) { m_parent = parent; }
    /// The calendar counts years from the Republic of China (the company's CAA002).
    void SetRocYears(bool rocYears) { m_rocYears = rocYears; }

    /// Opens the form with the parameter block; returns the form's answer
    /// (empty when cancelled, unknown or failed).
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
    QString OpenPicker(const QString &formName, const QString &table, const QStringList &returnFields,
                       bool multi, const QString &value);

    THostDatabase &m_database;
    THostLog &m_log;
    TFormScript *m_script = nullptr;
    QPointer<QWidget> m_parent;
    bool m_rocYears = false;
};
