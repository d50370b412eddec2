#pragma once

// Running the real readers of exported files (python3 modules, LibreOffice,
// poppler).

#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace ExportTest {

struct TRun
{
    bool Ok = false; // started, finished in time, exit code 0
    QString Out;
    QString Err;
};

inline TRun Run(const QString &program, const QStringList &args, int timeoutMs = 120000,
                const QString &workingDir = QString())
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(program, args);
    TRun run;
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.Ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A Python 3 that can import the module; empty when there is none.
inline QString PythonWith(const QString &module)
{
    QStringList candidates;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        candidates.append(onPath);
    candidates.append(QStringLiteral("/usr/bin/python3"));
    for (const QString &python : std::as_const(candidates)) {
        if (QFile::exists(python)
            && Run(python, {QStringLiteral("-c"), QString(QStringLiteral("import ") + module)}).Ok)
            return python;
    }
    return {};
}

} // namespace ExportTest
