/*
 * Turns one numbered data request into the text the plug-in receives. Answer picks the handler by
 * kind: SQL and code requests are parsed into packets, run on the database and written out by
 * RecordSetAnswer, while version and message texts come from a directory built over the same
 * database. A failure on the SQL or code path goes through Failed, which logs it, keeps the reason
 * for LastFailure and gives "FALSE".
 */
#include "outside/host_app/HostRequests.h"

#include "host/HostEvents.h"
#include "outside/host_app/HostDatabase.h"
#include "outside/host_app/HostDirectory.h"
#include "outside/host_app/HostLog.h"
#include "outside/host_app/HostPackets.h"
#include "platform/os/Big5.h"

using namespace Qt::StringLiterals;

namespace {

// The statement as it may appear in a message: one line, not too long.
QString Excerpt(const QString &sql)
{
    // Line breaks and runs of blanks become single spaces before the limit is applied, so it
    // counts the condensed text: 301 characters come out as the first 300 plus three dots.
    const QString line = sql.simplified();
    return line.size() > 300 ? line.left(300) + u"..."_s : line;
}

} // namespace

QString THostRequests::FailedAnswer()
{
    return u"FALSE"_s;
}

// The flag decides more than the log's wording: a batch run fails when errors were added to the
// log, while a warning alone does not fail it.
QString THostRequests::Failed(const QString &reason, bool contractError)
{
    if (contractError)
        m_log.AddError(reason);
    else
        m_log.AddWarning(reason);
    m_lastFailure = reason;
    return FailedAnswer();
}

QString THostRequests::Answer(int kind, const QString &request)
{
    // Cleared first, so the reason of an earlier request is not taken for this one. The text kinds
    // and an unknown kind leave it empty, even when they answer with an empty text.
    m_lastFailure.clear();
    switch (kind) {
    case HostEvents::rkSql:
        return AnswerSql(request);
    case HostEvents::rkCode:
        return AnswerCode(request);
    case HostEvents::rkVersionText:
        return THostDirectory(m_database).VersionText(request.trimmed());
    case HostEvents::rkMessage:
        return THostDirectory(m_database).Message(request);
    default:
        m_log.AddError(u"unknown data request kind %1 (request \"%2\")"_s.arg(kind).arg(Excerpt(request)));
        return {};
    }
}

QByteArray THostRequests::AnswerBytes(int kind, const QByteArray &request)
{
    return Big5::encode(Answer(kind, Big5::decode(request)));
}

QString THostRequests::AnswerSql(const QString &request)
{
    QString error;
    const std::optional<TSqlPacket> packet = HostPackets::ParseSql(request, &error);
    if (!packet)
        return Failed(error, true);
    const TQueryAnswer answer = packet->ReadOnly ? m_database.ExecuteReadOnly(packet->Sql, packet->MaxRows)
                                                 : m_database.Execute(packet->Sql, packet->MaxRows);
    if (!answer.Ok)
        return Failed(u"%1 failed: %2 [%3]"_s.arg(packet->ReadOnly ? u"read-only statement"_s : u"statement"_s,
                                                  answer.Error, Excerpt(packet->Sql)),
                      false);
    return RecordSetAnswer(answer, Excerpt(packet->Sql));
}

QString THostRequests::AnswerCode(const QString &request)
{
    QString error;
    const std::optional<TCodePacket> packet = HostPackets::ParseCode(request, &error);
    if (!packet)
        return Failed(error, true);
    const TQueryAnswer answer = m_database.Code(*packet);
    if (!answer.Ok)
        return Failed(u"code request failed: %1"_s.arg(answer.Error), false);
    return RecordSetAnswer(answer, u"code table "_s + packet->Name.trimmed());
}

QString THostRequests::RecordSetAnswer(const TQueryAnswer &answer, const QString &source)
{
    QString error;
    std::optional<QString> text = answer.RecordSet(&error);
    if (!text)
        return Failed(u"the answer cannot be written as a record set: %1 [%2]"_s.arg(error, source), false);
    return *std::move(text);
}
