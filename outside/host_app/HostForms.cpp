/*
 * Answers a request for a form by name with a text, which is empty when the user cancels or
 * something fails. Open settles what the name means, a form of this host or else a program of the
 * installation, parses the parameter block and passes on to the calendar, a picker or the program
 * opener. With a script set, the answer is taken from it before a dialog would be built. A
 * scripted selection and a picker dialog both end as a list of row indexes, which PickerAnswer
 * turns into the returned text.
 */
#include "outside/host_app/HostForms.h"

#include "outside/host_app/CalendarDialog.h"
#include "outside/host_app/FormScript.h"
#include "outside/host_app/HostDatabase.h"
#include "outside/host_app/HostDirectory.h"
#include "outside/host_app/HostLog.h"
#include "outside/host_app/HostPackets.h"
#include "outside/host_app/PickerDialog.h"
#include "outside/host_app/SqlLexer.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace {

// The window that asked for a form: the form's parent while it is open, and
// active again once it closes, so the asking window never drops behind the
// main form.
class TAskingWindow
{
public:
    // The active window is read here, so the object must be created before the dialog that would
    // itself become active.
    explicit TAskingWindow(QWidget *fallback)
        : m_window(QApplication::activeWindow() ? QApplication::activeWindow() : fallback)
    {}
    // Declared before the dialog in the same scope, it is destroyed after it, so the asking window
    // is raised once the dialog is gone.
    ~TAskingWindow()
    {
        if (m_window && m_window->isVisible()) {
            m_window->raise();
            m_window->activateWindow();
        }
    }
    TAskingWindow(const TAskingWindow &) = delete;
    TAskingWindow &operator=(const TAskingWindow &) = delete;

    QWidget *Window() const { return m_window; }

private:
    // A QPointer because the dialog runs its own event loop, in which the window may be deleted;
    // it then reads as null and the destructor does nothing.
    QPointer<QWidget> m_window;
};

const QString Calendar = u"UWCALENDAR"_s;

QString PickerTitle(const QString &form)
{
    const QString f = form.toUpper();
    if (f == u"UWGOODS"_s)
        return u"商品選擇"_s;
    if (f == u"UWCUST"_s || f == u"UWCRMCUST"_s)
        return u"客戶選擇"_s;
    if (f == u"UWSUPPLY"_s || f == u"UWSUPPLY-PZL"_s)
        return u"廠商選擇"_s;
    if (f == u"UWPARTNER"_s)
        return u"往來對象選擇"_s;
    return u"資料選擇"_s;
}

} // namespace

// Open matches these names whatever their case and treats each one but the calendar as a picker,
// so a name added here becomes a picker without further code.
QStringList THostForms::FormNames()
{
    return {Calendar,       u"UWcommon"_s, u"UWgoods"_s,      u"UWcust"_s,
            u"UWCrmcust"_s, u"UWsupply"_s, u"UWSUPPLY-PZL"_s, u"UWPARTNER"_s};
}

QString THostForms::Open(const QString &formName, const QString &params)
{
    // The host's own forms win over a program of the same name. The program table is read only
    // when an opener is set; without one a program's name is reported as unknown.
    const bool isForm = FormNames().contains(formName, Qt::CaseInsensitive);
    std::optional<TProgramInfo> program;
    if (!isForm && m_openProgram)
        program = THostDirectory(m_database).Program(formName);
    if (!isForm && !program) {
        m_log.AddError(u"the host has no form or program \"%1\""_s.arg(formName));
        return {};
    }
    QString error;
    const std::optional<QList<TFormParam>> block = HostPackets::ParseParams(params, &error);
    if (!block) {
        m_log.AddError(u"form %1: %2"_s.arg(formName, error));
        return {};
    }
    // The name goes on as the program table spells it, not as the caller typed it.
    if (program)
        return m_openProgram(program->Name, *block);
    if (formName.compare(Calendar, Qt::CaseInsensitive) == 0)
        return OpenCalendar(formName, HostPackets::ParamValue(*block, u"_ParamValue1"));

    QStringList returnFields = HostPackets::ParamValue(*block, u"ReturnFields").split(u'\t', Qt::SkipEmptyParts);
    for (QString &f : returnFields)
        f = f.trimmed();
    const bool multi = HostPackets::ParamValue(*block, u"MultiSelected").compare(u"True"_s, Qt::CaseInsensitive) == 0;
    return OpenPicker(formName, HostPackets::ParamValue(*block, u"TableName").trimmed(), returnFields, multi,
                      HostPackets::ParamValue(*block, u"Value"));
}

QString THostForms::OpenCalendar(const QString &formName, const QString &current)
{
    // A calendar has no rows to select from, so a scripted selection counts as no answer; a
    // scripted cancel gives the empty text without a warning.
    if (m_script) {
        const std::optional<TFormAnswer> answer = m_script->Take(formName);
        if (!answer || answer->Kind == TFormAnswer::Select) {
            m_log.AddWarning(u"the form script does not answer %1"_s.arg(formName));
            return {};
        }
        return answer->Kind == TFormAnswer::Text ? answer->Value : QString();
    }
    const TAskingWindow asker(m_parent);
    TCalendarDialog dialog(current, m_rocYears, asker.Window());
    return dialog.exec() == QDialog::Accepted ? dialog.DateText() : QString();
}

QString THostForms::OpenPicker(const QString &formName, const QString &table, const QStringList &returnFields,
                               bool multi, const QString &value)
{
    std::optional<TFormAnswer> scripted;
    if (m_script) {
        scripted = m_script->Take(formName);
        if (!scripted) {
            m_log.AddWarning(u"the form script does not answer %1 on %2"_s.arg(formName, table));
            return {};
        }
        // Cancel and text answers return before the table is looked at, so a script can give them
        // even where the table does not exist.
        if (scripted->Kind == TFormAnswer::Cancel)
            return {};
        if (scripted->Kind == TFormAnswer::Text)
            return scripted->Value;
    }
    // The name is joined into the statement as text and cannot be bound as a value, so it must be
    // a plain identifier of an existing table first.
    if (!SqlLexer::IsIdentifier(table) || !m_database.HasTable(table)) {
        m_log.AddWarning(u"form %1: there is no table \"%2\" to pick from"_s.arg(formName, table));
        return {};
    }
    const TQueryAnswer rows = m_database.Query(u"SELECT * FROM "_s + table.toUpper());
    if (!rows.Ok) {
        m_log.AddWarning(u"form %1: %2"_s.arg(formName, rows.Error));
        return {};
    }
    // Upper case here, because the scripted column and the return fields are upper-cased too
    // before the case-sensitive indexOf.
    QStringList columns;
    for (const TRecordSetColumn &c : rows.Columns)
        columns.append(c.Name.toUpper());

    QList<int> chosen;
    if (scripted) {
        const int key = int(columns.indexOf(scripted->Column.toUpper()));
        if (key < 0) {
            m_log.AddWarning(u"form %1: the table %2 has no column %3"_s.arg(formName, table, scripted->Column));
            return {};
        }
        // The values lead the search, so rows are chosen in the script's order: with "B,A" the
        // rows of B come before those of A. One value may match several rows, and a row is taken
        // once even if its value is repeated. Cells are trimmed so that padded column values still
        // match.
        for (const QString &v : std::as_const(scripted->Values)) {
            for (int r = 0; r < rows.Rows.size(); ++r) {
                if (rows.Rows[r].value(key).toString().trimmed() == v && !chosen.contains(r))
                    chosen.append(r);
            }
        }
        if (chosen.isEmpty())
            m_log.AddWarning(u"form %1: no row of %2 has %3 = %4"_s.arg(formName, table, scripted->Column,
                                                                        scripted->Values.join(u',')));
    } else {
        // The user sees the columns' captions, not their names, and no audit columns.
        const TTableCaptions captions = THostDirectory(m_database).Captions(table);
        QStringList headers;
        // Audit columns are hidden, not removed: the column indexes stay those of the query, and a
        // return field may still name an audit column.
        QList<int> hidden;
        for (int c = 0; c < columns.size(); ++c) {
            headers.append(captions.Column(columns.at(c)));
            if (IsAuditColumn(columns.at(c)))
                hidden.append(c);
        }
        const QString title = PickerTitle(formName) + u" - "_s + (captions.Table.isEmpty() ? table : captions.Table);
        const TAskingWindow asker(m_parent);
        TPickerDialog dialog(title, headers, rows.Rows, multi, value, asker.Window());
        dialog.HideColumns(hidden);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        chosen = dialog.SelectedRows();
    }
    // Matters for a script above all, whose value can match several rows although the caller asked
    // for one.
    if (!multi && chosen.size() > 1)
        chosen = chosen.mid(0, 1);
    return PickerAnswer(columns, rows.Rows, returnFields, chosen);
}

// Only the shape of the name counts: "DDA901" has six characters, a '9' at index 3 and digits
// after it. The size test comes first and keeps the at() calls in range.
bool THostForms::IsAuditColumn(const QString &column)
{
    // Columns 901 to 999 of a table's code: who made and changed a row, and when.
    return column.size() == 6 && column.at(3) == u'9' && column.at(4).isDigit() && column.at(5).isDigit();
}

// Expects the column names in upper case. A return field that is no column gives an empty value
// instead of being dropped, so the caller can count on positions: for the columns DDA001 and
// DDA002, the fields "DDA002" and "NOPE" and a row A1, Box the line is "Box" followed by a tab.
QString THostForms::PickerAnswer(const QStringList &columns, const QList<QVariantList> &rows,
                                 const QStringList &returnFields, const QList<int> &chosen)
{
    QList<int> fields;
    for (const QString &f : returnFields)
        fields.append(int(columns.indexOf(f.toUpper())));
    if (fields.isEmpty() && !columns.isEmpty())
        fields.append(0);
    QStringList lines;
    for (int r : chosen) {
        QStringList values;
        for (int f : std::as_const(fields))
            values.append(f >= 0 ? rows.value(r).value(f).toString() : QString());
        lines.append(values.join(u'\t'));
    }
    return lines.join(u'\r');
}
