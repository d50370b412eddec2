/*
 * Runs a dbus-daemon as a child process and hands out the address it prints. Starting first checks
 * that the program and its configuration exist, then launches the daemon and waits for the
 * address, which may also be put into the environment. The object's end stops the process.
 */
#include "tests/support/PrivateBus.h"

#include <QDir>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

TPrivateBus::~TPrivateBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        // SIGTERM comes first; SIGKILL follows only after 5 seconds, and the last wait then
        // collects the process.
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

bool TPrivateBus::Start(QString *error, bool asSessionBus)
{
    const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    if (daemon.isEmpty()) {
        *error = u"dbus-daemon is not installed"_s;
        return false;
    }
    const QString config = QDir(qEnvironmentVariable("MOX_BUILD_DIR")).filePath(u"dbus-1/session.conf"_s);
    if (!QFile::exists(config)) {
        *error = u"the build tree has no %1"_s.arg(config);
        return false;
    }
    m_daemon.setProgram(daemon);
    m_daemon.setArguments({u"--config-file="_s + config, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The daemon ends with the test, also when the test is killed.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000)) {
        *error = u"dbus-daemon does not start: "_s + m_daemon.errorString();
        return false;
    }
    // Output can arrive in pieces, so reading waits until a whole line is there, up to 10 seconds
    // for each piece.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(10000)) {
            *error = u"dbus-daemon gave no address"_s;
            return false;
        }
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (asSessionBus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    return true;
}
