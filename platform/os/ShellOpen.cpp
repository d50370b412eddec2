/*
 * Hands a target to the desktop's handler as a URL: an existing path becomes a file URL, anything
 * else must parse strictly as an address with a scheme. Empty targets and runs without a display
 * are turned away first.
 */
#include "platform/os/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace {

bool hasDisplay()
{
    // Also fails when there is no application object, as instance() is then null.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != u"offscreen" && platform != u"minimal";
}

} // namespace

namespace ShellOpen {

bool open(const QString &target)
{
    if (target.isEmpty() || !hasDisplay())
        return false;
    QUrl url;
    if (QFileInfo::exists(target)) {
        url = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    } else {
        url = QUrl(target, QUrl::StrictMode);
        // A one-letter scheme is a drive ("C:\x.txt"), not an address.
        if (!url.isValid() || url.scheme().size() < 2)
            return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace ShellOpen
