/*
 * Every entry goes through Add, which applies the file alias before anything else, so the stored
 * lists, the echo and the receivers of Added get the same name.
 */
#include "outside/host_app/HostLog.h"

#include <cstdio>

using namespace Qt::StringLiterals;

THostLog::THostLog(QObject *parent) : QObject(parent) {}

QString THostLog::Format(TSeverity severity, const QString &text)
{
    switch (severity) {
    case Note:
        return text;
    case Warning:
        return u"warning: "_s + text;
    case Error:
        return u"error: "_s + text;
    }
    return text;
}

void THostLog::SetFileAlias(const QString &written, const QString &shownAs)
{
    m_aliasWritten = written;
    m_aliasShown = shownAs;
}

void THostLog::Add(TSeverity severity, const QString &entry)
{
    QString text = entry;
    // Replacing an empty string would insert the alias around every character.
    if (!m_aliasWritten.isEmpty())
        text.replace(m_aliasWritten, m_aliasShown);
    // Notes are not stored; they reach only the echo and the signal.
    if (severity == Error)
        m_errors.append(text);
    else if (severity == Warning)
        m_warnings.append(text);
    if (m_echo) {
        if (m_beforeEcho)
            m_beforeEcho();
        const QByteArray line = (u"moxhost: "_s + Format(severity, text) + u'\n').toLocal8Bit();
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
    }
    Q_EMIT Added(severity, text);
}

void THostLog::Clear()
{
    m_errors.clear();
    m_warnings.clear();
}
