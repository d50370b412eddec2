// moxhost: the host application of the MOX programs.
#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "platform/core/Application.h"
#include "platform/ui/GuardedApplication.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void Print(FILE *stream, const QString &text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Batch runs, --help and --version need no screen: without a platform
// chosen, they run on the offscreen one, so that they work without a display.
void UseOffscreenWithoutScreen(const THostOptions &options)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && (options.Batch || options.Help || options.Version))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The desktop needs a display: without one, say so instead of Qt's abort.
bool HasDisplay()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Qt's own warnings (fonts, runtime folders, painters) are no message of
// moxhost's: they reach the user only when MOX_QT_WARNINGS is set.
void QuietQtWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
    std::fputs((qFormatLogMessage(type, context, message) + u'\n').toLocal8Bit().constData(), stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("MOX_QT_WARNINGS"))
        qInstallMessageHandler(QuietQtWarnings);
    // The arguments are read before the application exists: which platform
    // it runs on depends on them.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QString error;
    const std::optional<THostOptions> options = THostOptions::Parse(arguments, &error);
    if (!options) {
        Print(stderr, u"moxhost: "_s + error + u" (see --help)"_s);
        return 2;
    }
    UseOffscreenWithoutScreen(*options);
    if (!HasDisplay()) {
        Print(
            stderr,
            u"moxhost: there is no display to show the host on (DISPLAY is not set): use --batch, or run it under xvfb-run"_s);
        return 1;
    }
    TGuardedApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"moxhost"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(MOX_VERSION));
    if (options->Help) {
        Print(stdout, THostOptions::HelpText());
        return 0;
    }
    if (options->Version) {
        Print(stdout, u"moxhost "_s + QCoreApplication::applicationVersion());
        return 0;
    }

    THostSession session(*options);
    if (!session.Start(&error)) {
        Print(stderr, u"moxhost: "_s + error);
        return 1;
    }
    if (options->Batch)
        return session.RunBatch();
    session.ShowMainForm();
    return app.exec();
}
