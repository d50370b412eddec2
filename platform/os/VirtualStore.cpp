/*
 * Picks a per-user base folder, falling back to the temporary one, and maps absolute paths below a
 * base that the caller passes in.
 */
#include "platform/os/VirtualStore.h"

#include "platform/os/Files.h"

#include <QDir>
#include <QStandardPaths>

namespace VirtualStore {

QString baseFolder()
{
    const QString profile = qEnvironmentVariable("USERPROFILE");
    QString folder;
    if (!profile.isEmpty()) {
        folder = Files::toPlatformPath(profile) + u"/AppData/Local/VirtualStore";
    } else {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/orvanta-mox/VirtualStore";
        // Only this folder is created; one below USERPROFILE has to exist already, or the
        // temporary folder is used.
        Files::forceFolders(folder);
    }
    return Files::folderExists(folder) ? QDir::cleanPath(folder) : tempFolder();
}

QString tempFolder()
{
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : QDir::cleanPath(Files::toPlatformPath(temp));
}

QString redirect(const QString &path, const QString &base)
{
    bool hadDrive = false;
    const QString platformPath = Files::toPlatformPath(path, &hadDrive);
    if (!hadDrive && !QDir::isAbsolutePath(platformPath))
        return platformPath;
    QString root = Files::toPlatformPath(base);
    // The absolute path brings its own "/", so "/base/" and "/opt/x.ini" join to
    // "/base/opt/x.ini".
    while (root.endsWith(u'/'))
        root.chop(1);
    return root + platformPath;
}

} // namespace VirtualStore
