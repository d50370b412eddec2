#pragma once

#include <QByteArray>
#include <QString>

class THostDatabase;
class THostLog;
struct TQueryAnswer;

/// The host's answers to the plug-in's data requests ("OnLoadData"):
/// kind 0 runs the SQL packet's statement (in a read-only transaction when
/// the packet is marked ReadOnly), kind 1 resolves a code packet (both
/// answer record-set text, "FALSE" on failure), kind 8 gives a program's
/// descriptive text, kind 9 a message text (empty when unknown).
///
/// A failed statement is a warning in the log; a malformed packet and an
/// unknown kind are errors (the plug-in and the host disagree on the contract).
class THostRequests
{
public:
    THostRequests(THostDatabase &database, THostLog &log) : m_database(database), m_log(log) {}

    /// The answer to a request, as the handler's Result.
    QString Answer(int kind, const QString &request);
    /// The same in the 8-bit form a real host exchanges: Big5 in, Big5 out.
    QByteArray AnswerBytes(int kind, const QByteArray &request);

    /// The answer of a failed statement.
    static QString FailedAnswer();
    /// Why the last SQL or code request failed (the database's reason), or
    /// empty when it was answered.
    QString LastFailure() const { return m_lastFailure; }

private:
    QString AnswerSql(const QString &request);
    QString AnswerCode(const QString &request);
    // The answer's record set, or the failed answer with the reason logged
    // when a value does not fit its column; source names the request.
    QString RecordSetAnswer(const TQueryAnswer &answer, const QString &source);

    // Logs why a request failed and gives the failed answer.
    QString Failed(const QString &reason, bool contractError);

    THostDatabase &m_database;
    THostLog &m_log;
    QString m_lastFailure;
};
