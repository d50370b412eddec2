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

// Batch runs and --help need no screen: without a platform chosen, they run
// on the offscreen one, so that they work without a display.
void UseOffscreenWithoutScreen(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--batch" || arg == "--help" || arg == "-h" || arg == "--version" || arg == "-v") {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return;
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    UseOffscreenWithoutScreen(argc, argv);
    TGuardedApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"moxhost"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(MOX_VERSION));

    QString error;
    const std::optional<THostOptions> options = THostOptions::Parse(QCoreApplication::arguments(), &error);
    if (!options) {
        Print(stderr, u"moxhost: "_s + error + u" (see --help)"_s);
        return 2;
    }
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
