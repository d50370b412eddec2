/*
 * Keeps each message as text plus a UTF-8 copy for what().
 */
#include "platform/core/Exception.h"

using namespace Qt::StringLiterals;

// Converts m_message because the parameter is already moved from, so m_message must stay declared
// before m_utf8.
Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

Exception::~Exception() = default;

void Exception::SetMessage(const QString &message)
{
    m_message = message;
    m_utf8 = message.toUtf8();
}

QString Exception::ClassName() const
{
    return u"Exception"_s;
}

EAbort::EAbort() : Exception(u"Operation aborted"_s) {}

QString EAbort::ClassName() const
{
    return u"EAbort"_s;
}
