#pragma once

#include "moxplatform_export.h"

#include "platform/core/Method.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class Exception;

/// The application object, one per process and shared by the host and every
/// plug-in it loads (they all link this library). It knows the main form and
/// the handler of unhandled exceptions.
class MOXPLATFORM_EXPORT TApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TMethod OnException READ OnException WRITE SetOnException)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    /// Signature of the OnException event.
    using TExceptionEvent = void(QObject *Sender, const Exception &E);

    static TApplication *Instance();

    QWidget *MainForm() const { return m_mainForm.data(); }
    void SetMainForm(QWidget *form) { m_mainForm = form; }

    TMethod OnException() const { return m_onException; }
    void SetOnException(const TMethod &handler) { m_onException = handler; }

    QString Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    /// A number the host keeps on its application object (the product line
    /// its help files follow).
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    /// Call inside a catch block: hands the exception being handled to
    /// OnException, or shows its message when no handler is bound. EAbort is
    /// silent. Never throws.
    void HandleException(QObject *sender);
    /// Delivers an exception object as HandleException does.
    void DeliverException(QObject *sender, const Exception &e);
    /// Shows an exception's message through the message display.
    void ShowException(const Exception &e);

    /// Shows a message to the user: text and title. The user interface layer
    /// installs one (TGuardedApplication does); without one, messages go to
    /// the warning log.
    using TMessageDisplay = std::function<void(const QString &Text, const QString &Title)>;
    void SetMessageDisplay(TMessageDisplay display) { m_messageDisplay = std::move(display); }

    /// Lets pending events through (long work keeps the window alive).
    void ProcessMessages();

private:
    TApplication() = default;

    QPointer<QWidget> m_mainForm;
    TMethod m_onException;
    QString m_title;
    int m_tag = 0;
    TMessageDisplay m_messageDisplay;
};

inline TApplication *Application()
{
    return TApplication::Instance();
}
