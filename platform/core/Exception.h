#pragma once

#include "moxplatform_export.h"

#include <QByteArray>
#include <QString>

#include <exception>

/// Base of the exceptions the system raises. Exceptions never cross the
/// plug-in boundary or the event loop: they are caught there and handed to
/// TApplication::HandleException.
class MOXPLATFORM_EXPORT Exception : public std::exception
{
public:
    explicit Exception(QString message);
    ~Exception() override;

    QString Message() const { return m_message; }
    void SetMessage(const QString &message);
    /// The class name shown with the message, as the system's exceptions carry it.
    virtual QString ClassName() const;
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

/// Declares an exception class Name derived from Base; Export is the export
/// macro of the library that declares it (exceptions cross the libraries).
#define MOX_DECLARE_EXCEPTION(Name, Base, Export)                                                                      \
    class Export Name : public Base                                                                                    \
    {                                                                                                                  \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        QString ClassName() const override { return QStringLiteral(#Name); }                                           \
    };

MOX_DECLARE_EXCEPTION(EConvertError, Exception, MOXPLATFORM_EXPORT)
MOX_DECLARE_EXCEPTION(EComponentError, Exception, MOXPLATFORM_EXPORT)
MOX_DECLARE_EXCEPTION(EInvalidOperation, Exception, MOXPLATFORM_EXPORT)

/// The silent exception: it ends the current operation and shows nothing.
class MOXPLATFORM_EXPORT EAbort : public Exception
{
public:
    EAbort();
    QString ClassName() const override;
};
