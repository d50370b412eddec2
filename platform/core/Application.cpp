/*
 * Holds the one application object and gives unhandled exceptions a single way out.
 * HandleException turns whatever is in flight into an Exception, DeliverException offers it to the
 * bound handler, and ShowException is the fallback, using the installed display or the warning
 * log.
 */
#include "platform/core/Application.h"

#include "platform/core/Exception.h"

#include <QCoreApplication>
#include <QEventLoop>

using namespace Qt::StringLiterals;

TApplication *TApplication::Instance()
{
    // Lives in this shared library, so host and plug-ins share the one instance.
    static TApplication *instance = new TApplication;
    return instance;
}

void TApplication::HandleException(QObject *sender)
{
    try {
        // Rethrows the current exception to find its type; outside a catch block this would end
        // the program. EAbort stands first because the Exception clause would otherwise take it.
        throw;
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        DeliverException(sender, e);
    } catch (const std::exception &e) {
        DeliverException(sender, Exception(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        DeliverException(sender, Exception(u"Unknown exception"_s));
    }
}

void TApplication::DeliverException(QObject *sender, const Exception &e)
{
    // Repeated here for callers that pass an exception object directly.
    if (dynamic_cast<const EAbort *>(&e))
        return;
    try {
        if (m_onException.Call<TExceptionEvent>(sender, e))
            return;
        ShowException(e);
    } catch (const std::exception &inner) {
        // The handler itself failed: report both, never recurse.
        qWarning("Exception in the exception handler: %s (while handling: %s)", inner.what(), e.what());
    } catch (...) {
        qWarning("Unknown exception in the exception handler (while handling: %s)", e.what());
    }
}

void TApplication::ShowException(const Exception &e)
{
    QString text = e.Message().trimmed();
    if (!text.isEmpty() && !text.endsWith(u'.'))
        text += u'.';
    if (m_messageDisplay)
        m_messageDisplay(text, m_title);
    else
        qWarning("%s", qUtf8Printable(text));
}

void TApplication::ProcessMessages()
{
    // Event handlers run before this returns, so callers must expect their own state to have
    // changed.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
