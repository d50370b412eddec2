#pragma once

// Running the real readers of exported files (python3 modules, LibreOffice,
// poppler).

#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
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
    using namespace Qt::StringLiterals;
    QStringList candidates;
    const QString onPath = QStandardPaths::findExecutable(u"python3"_s);
    if (!onPath.isEmpty())
        candidates.append(onPath);
    candidates.append(u"/usr/bin/python3"_s);
    for (const QString &python : std::as_const(candidates)) {
        if (QFile::exists(python) && Run(python, {u"-c"_s, QString(u"import "_s + module)}).Ok)
            return python;
    }
    return {};
}

/// A word pdftotext finds on a page, with its box in points from the page's
/// top left; labels that touch come as one word.
struct TPdfWord
{
    QString Text;
    QRectF Box;
};

/// The words of each page of a PDF file; none when pdftotext fails.
inline QList<QList<TPdfWord>> PdfWords(const QString &pdf)
{
    using namespace Qt::StringLiterals;
    const TRun run = Run(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    static const QRegularExpression word(
        u"<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"_s);
    QList<QList<TPdfWord>> pages;
    for (const QString &page : run.Out.split(u"<page "_s).mid(1)) {
        QList<TPdfWord> words;
        for (QRegularExpressionMatchIterator it = word.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
            words.append({m.captured(5), box});
        }
        pages.append(words);
    }
    return pages;
}

} // namespace ExportTest
