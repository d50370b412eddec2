/*
 * Looks up figures by line prefix in a /proc status file, and resets the peak through clear_refs.
 */
#include "bench/ProcessStatus.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

using namespace Qt::StringLiterals;

namespace ProcessStatus {

long Kb(const char *key)
{
    return Kb(u"/proc/self/status"_s, key);
}

long Kb(const QString &statusFile, const char *key)
{
    QFile status(statusFile);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // For "VmHWM:", a line "VmHWM:    5120 kB" is trimmed to "5120 kB" and yields 5120;
        // toLong() gives 0 for text that is no number.
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').front().toLong();
    }
    return 0;
}

long PeakMb()
{
    return Kb("VmHWM:") / 1024;
}

void ResetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace ProcessStatus
