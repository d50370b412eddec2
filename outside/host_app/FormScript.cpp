#include "outside/host_app/FormScript.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// One pass from left to right, so an escaped backslash followed by t stays a backslash and a t. An
// unknown escape yields its character alone, and a lone backslash at the end is kept.
QString Unescape(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const QChar c = text[++i];
            out += c == u't' ? QChar(u'\t') : c == u'r' ? QChar(u'\r') : c == u'n' ? QChar(u'\n') : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

bool TFormScript::Load(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = u"cannot read the form script %1: %2"_s.arg(fileName, file.errorString());
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString why;
        // The first bad line ends the loading, but the entries of the lines before it stay queued.
        if (!AddLine(lines[i], &why)) {
            if (error)
                *error = u"%1, line %2: %3"_s.arg(fileName).arg(i + 1).arg(why);
            return false;
        }
    }
    return true;
}

bool TFormScript::AddLine(const QString &line, QString *error)
{
    const QString text = line.trimmed();
    if (text.isEmpty() || text.startsWith(u'#'))
        return true;
    const QString form = text.section(u' ', 0, 0);
    const QString rest = text.section(u' ', 1).trimmed();
    const QString kind = rest.section(u' ', 0, 0).toLower();
    const QString argument = rest.section(u' ', 1).trimmed();
    // "<column>=<values>": a select answer needs both.
    const qsizetype equals = argument.indexOf(u'=');
    const QString selectColumn = equals < 0 ? QString() : argument.left(equals).trimmed();
    TEntry entry;
    entry.Form = form;
    if (kind == u"text"_s) {
        entry.Answer.Kind = TFormAnswer::Text;
        entry.Answer.Value = Unescape(argument);
    } else if (kind == u"select"_s && !selectColumn.isEmpty()) {
        entry.Answer.Kind = TFormAnswer::Select;
        entry.Answer.Column = selectColumn;
        entry.Answer.Values = argument.mid(equals + 1).split(u',');
        for (QString &v : entry.Answer.Values)
            v = Unescape(v.trimmed());
    } else if (kind == u"cancel"_s && argument.isEmpty()) {
        entry.Answer.Kind = TFormAnswer::Cancel;
    } else {
        if (error)
            *error =
                u"\"%1\" is not \"<form> text <value>\", \"<form> select <column>=<values>\" or \"<form> cancel\""_s
                    .arg(text);
        return false;
    }
    m_entries.append(entry);
    return true;
}

std::optional<TFormAnswer> TFormScript::Take(const QString &formName)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // The earliest match wins, not the closest: a "*" line standing before a form's own line
        // is used up first.
        if (m_entries[i].Form == u"*"_s || m_entries[i].Form.compare(formName, Qt::CaseInsensitive) == 0) {
            const TFormAnswer answer = m_entries[i].Answer;
            m_entries.removeAt(i);
            return answer;
        }
    }
    return std::nullopt;
}
