/*
 * Keeps a UTF-8 copy beside the message, because what() returns a pointer into it; SetMessage must
 * update both.
 */
#include "platform/core/Exception.h"

Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

Exception::~Exception() = default;

void Exception::SetMessage(const QString &message)
{
    m_message = message;
    m_utf8 = message.toUtf8();
}
