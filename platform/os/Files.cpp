/*
 * Maps Windows paths and the Windows read-only flag onto this platform's files, and replaces files
 * without exposing half-written ones. writeAtomic() and copyFileOver() write through QSaveFile and
 * finish in commit(), which does not replace the target when the flush fails. TReplacement serves
 * writers that need a file name to write to: the caller fills TempName() and then calls Commit().
 * The read-only helpers work on the permission bits, and copying and deleting clear the flag
 * first.
 */
#include "platform/os/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The file's own write bits. QFileDevice::WriteUser is left out: it reports
// what the calling user may do (always true for root), not the file's flag.
constexpr QFileDevice::Permissions WriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

} // namespace

namespace Files {

QString withTrailingSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

QString withoutTrailingSeparator(QString folder)
{
    // The size test keeps a lone "/" from becoming an empty path; "/MOX//" loses both separators
    // at its end.
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}

bool writeAtomic(const QString &fileName, QByteArrayView data, QString *error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A short write counts as a failure too; cancelling keeps the old file in place.
    if (file.write(data.data(), data.size()) != data.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return commit(file, error);
}

bool commit(QSaveFile &file, QString *error)
{
    // Qt 6.4's commit() checks the errors of write() only, not those of the
    // flush in its close(): a disk that fills while the buffer is written
    // would leave a truncated file in place of the old one.
    if (file.flush() && file.error() == QFileDevice::NoError && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    return false;
}

bool forceFolders(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QDir().mkpath(path);
}

bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

QString findFileIgnoringCase(const QString &path)
{
    if (fileExists(path))
        return path;
    const QFileInfo info(path);
    const QDir folder = info.dir();
    // Only the last level is matched without case; the folder must exist as spelled. The result
    // carries the name on disk: "/MOX/a.ini" may give "/MOX/A.INI".
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &file : files) {
        if (file.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(file);
    }
    return {};
}

bool folderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool isReadOnly(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && !(info.permissions() & WriteBits);
}

bool setReadOnly(const QString &fileName, bool readOnly)
{
    QFile file(fileName);
    if (!file.exists())
        return false;
    // The "user" bits are the caller's access; Qt would write them back as owner bits.
    QFileDevice::Permissions perms =
        file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    // Clearing the flag does not bring back every bit that setting it removed: mode 664 becomes
    // 444 and then 644.
    if (readOnly)
        perms &= ~WriteBits;
    else
        perms |= QFileDevice::WriteOwner;
    return file.setPermissions(perms);
}

bool clearReadOnly(const QString &fileName)
{
    if (!isReadOnly(fileName))
        return true;
    return setReadOnly(fileName, false);
}

bool copyFileOver(const QString &source, const QString &dest)
{
    QFile in(source);
    if (!fileExists(source) || !in.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile refuses to open over an existing file that is not writable, so the flag has to go
    // first.
    clearReadOnly(dest);
    // Written beside and renamed, so a failed copy never leaves dest half-written.
    QSaveFile out(dest);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        // Zero is the end of the source, a negative count a read error; on an error the copy is
        // dropped, so a partial one never replaces dest.
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    if (!commit(out))
        return false;
    clearReadOnly(dest);
    return true;
}

bool deleteFileForced(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return true;
    clearReadOnly(fileName);
    return QFile::remove(fileName);
}

bool isPlainName(QStringView name)
{
    if (name == u"." || name == u"..")
        return false;
    // Both separators are refused because toPlatformPath() turns "\" into "/", which would add a
    // level to the path.
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == QChar::Null)
            return false;
    }
    return true;
}

QString drivePart(QStringView path)
{
    // Only a single ASCII letter before the colon makes a drive, so "1:" and "ab:" have none.
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128)
        return path.left(2).toString();
    return {};
}

QString toPlatformPath(const QString &systemPath, bool *hadDrive)
{
    const QString drive = drivePart(systemPath);
    QString path = systemPath.mid(drive.size());
    path.replace(u'\\', u'/');
    // A path relative to the drive is taken from the root as well: "C:MOX" gives "/MOX".
    if (!drive.isEmpty() && !path.startsWith(u'/'))
        path.prepend(u'/');
    if (hadDrive)
        *hadDrive = !drive.isEmpty();
    return path;
}

TReplacement::TReplacement(const QString &fileName) : m_fileName(fileName)
{
    const QFileInfo target(fileName);
    // Staying in the target's folder keeps the rename within one folder, and the random part keeps
    // two writers of one target apart. For "/MOX/a.ini" the name is "/MOX/.a.ini.", 12 hex digits
    // and ".part". Nothing is created here; the caller writes the file.
    m_tempName = target.absolutePath() + u'/' + u'.' + target.fileName() + u'.'
                 + QUuid::createUuid().toString(QUuid::Id128).left(12) + u".part"_s;
}

TReplacement::~TReplacement()
{
    // This also cleans up after a failed Commit(), since only a successful rename sets the flag.
    if (!m_committed)
        QFile::remove(m_tempName);
}

bool TReplacement::Commit(QString *error)
{
    // rename() replaces the target in one step; QFile::rename would not replace it.
    if (std::rename(QFile::encodeName(m_tempName).constData(), QFile::encodeName(m_fileName).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_committed = true;
    return true;
}

} // namespace Files
