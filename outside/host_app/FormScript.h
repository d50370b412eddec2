#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// A scripted answer to a host form.
struct TFormAnswer
{
    enum TKind { Text, Select, Cancel };
    TKind Kind = Cancel;
    QString Value;      ///< Text: the answer as it is returned
    QString Column;     ///< Select: the column that picks the rows
    QStringList Values; ///< Select: the values of that column, in answer order
};

/// Answers of host forms for batch runs and tests, read from a script of
/// lines "<form> <answer>": "text <value>" (\t, \r, \n and \\ escapes),
/// "select <COLUMN>=<value>[,<value>...]" (the picker's rows whose column
/// holds those values) or "cancel". The form "*" answers any form. Answers of
/// one form are taken in script order; blank lines and "#" lines are skipped.
class TFormScript
{
public:
    bool Load(const QString &fileName, QString *error = nullptr);
    /// Parses one line; false (error set) when it is not an answer.
    bool AddLine(const QString &line, QString *error = nullptr);
    /// The next answer for the form; nothing when the script has none left.
    std::optional<TFormAnswer> Take(const QString &formName);
    int Remaining() const { return int(m_entries.size()); }

private:
    struct TEntry
    {
        QString Form;
        TFormAnswer Answer;
    };
    QList<TEntry> m_entries;
};
