#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

/// What the host has to tell about its work: notes, warnings (a failed
/// statement, an unanswered scripted form) and errors (a malformed packet, an
/// unknown request, a program that cannot be loaded, an exception of a
/// plug-in). The main form shows them; a batch run prints them and fails on
/// errors.
class THostLog : public QObject
{
    Q_OBJECT

public:
    enum TSeverity { Note, Warning, Error };
    Q_ENUM(TSeverity)

    explicit THostLog(QObject *parent = nullptr);

    void Add(TSeverity severity, const QString &text);
    void AddNote(const QString &text) { Add(Note, text); }
    void AddWarning(const QString &text) { Add(Warning, text); }
    void AddError(const QString &text) { Add(Error, text); }

    /// Prints every entry to standard error as it is added.
    void SetEcho(bool echo) { m_echo = echo; }
    /// Called before an entry is printed (a progress line on a terminal makes room).
    void SetBeforeEcho(std::function<void()> beforeEcho) { m_beforeEcho = std::move(beforeEcho); }
    /// Entries name `shownAs` where they would name `written`: a batch output
    /// is written to a temporary file beside its target, and the user knows
    /// only the target. Empty names end it.
    void SetFileAlias(const QString &written, const QString &shownAs);
    int ErrorCount() const { return m_errors.size(); }
    QStringList Errors() const { return m_errors; }
    QStringList Warnings() const { return m_warnings; }
    void Clear();

    /// "error: text" and the like.
    static QString Format(TSeverity severity, const QString &text);

Q_SIGNALS:
    void Added(THostLog::TSeverity severity, const QString &text);

private:
    bool m_echo = false;
    std::function<void()> m_beforeEcho;
    QString m_aliasWritten;
    QString m_aliasShown;
    QStringList m_errors;
    QStringList m_warnings;
};
