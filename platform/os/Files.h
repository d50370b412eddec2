#pragma once

#include "moxplatform_export.h"

#include <QByteArrayView>
#include <QString>

class QSaveFile;

// Files and folders as the system expects them on Windows, mapped onto this
// platform. A file is "read-only" when it has no write permission bit at all.
//
// System paths: a path with a drive part ("C:\MOX\RPTFORMAT\") maps to an
// absolute platform path with the drive dropped ("/MOX/RPTFORMAT/"), and "\"
// becomes "/". A platform path passes through unchanged.
namespace Files {

/// The folder with a separator at its end: "/" is added unless it ends with
/// "/" or "\"; an empty folder stays empty.
MOXPLATFORM_EXPORT QString withTrailingSeparator(const QString &folder);
/// The folder without the separators at its end ("/" and "\"); a lone
/// separator stays.
MOXPLATFORM_EXPORT QString withoutTrailingSeparator(QString folder);

/// Writes data to fileName atomically (beside, then rename). The folder must
/// exist. On failure the old file is untouched and error (if given) says why.
MOXPLATFORM_EXPORT bool writeAtomic(const QString &fileName, QByteArrayView data, QString *error = nullptr);

/// Commits a file written through QSaveFile: its buffered bytes are flushed
/// first and a failed flush (a full disk) fails the commit, which QSaveFile
/// alone would report as success after replacing the file with a short one.
/// On failure the old file is untouched, the new one dropped, and error (if
/// given) says why.
MOXPLATFORM_EXPORT bool commit(QSaveFile &file, QString *error = nullptr);

/// Creates the folder with all missing levels. True when it exists afterwards.
MOXPLATFORM_EXPORT bool forceFolders(const QString &path);

/// True when path names an existing file (not a folder).
MOXPLATFORM_EXPORT bool fileExists(const QString &path);

/// The file as Windows would find it: path itself when it names an existing
/// file, else the one file of its folder whose name equals its name ignoring
/// case (the first in name order when there are several); empty when none.
MOXPLATFORM_EXPORT QString findFileIgnoringCase(const QString &path);

/// True when path names an existing folder.
MOXPLATFORM_EXPORT bool folderExists(const QString &path);

/// True when the file exists and has no write permission bit.
MOXPLATFORM_EXPORT bool isReadOnly(const QString &fileName);

/// Read-only removes every write bit; clearing it adds the owner's write bit.
MOXPLATFORM_EXPORT bool setReadOnly(const QString &fileName, bool readOnly);

/// Removes the read-only flag when the file exists and has it; the other
/// permission bits stay. True when the file is not read-only afterwards.
MOXPLATFORM_EXPORT bool clearReadOnly(const QString &fileName);

/// Copies source over dest (replaced atomically), ignoring a read-only flag
/// on dest; the copy is left writable. False (dest untouched) on failure.
MOXPLATFORM_EXPORT bool copyFileOver(const QString &source, const QString &dest);

/// Deletes the file even when read-only. True when it does not exist afterwards.
MOXPLATFORM_EXPORT bool deleteFileForced(const QString &fileName);

/// True when name, used as one level of a path (an id or a title made a
/// folder or file name), stays inside its folder: no separator, no NUL, not
/// "." or "..". An empty name adds no level and stays too.
MOXPLATFORM_EXPORT bool isPlainName(QStringView name);

/// The drive part of a system path ("C:" of "C:\MOX\"), or empty.
MOXPLATFORM_EXPORT QString drivePart(QStringView path);

/// The platform path of a system path: "\" becomes "/", a drive part is
/// dropped and the rest taken from the root ("C:\MOX\" gives "/MOX/", "C:"
/// gives "/"). hadDrive (if given) tells whether there was a drive part.
MOXPLATFORM_EXPORT QString toPlatformPath(const QString &systemPath, bool *hadDrive = nullptr);

/// A file written beside its target and put in its place only when the
/// writing succeeded (Commit): a writer that fails, or never finishes, leaves
/// the old file as it was. The temporary file goes with the object unless it
/// was committed.
class MOXPLATFORM_EXPORT TReplacement
{
public:
    explicit TReplacement(const QString &fileName);
    ~TReplacement();
    TReplacement(const TReplacement &) = delete;
    TReplacement &operator=(const TReplacement &) = delete;

    QString FileName() const { return m_fileName; }
    /// Where to write: a new name in the target's folder.
    QString TempName() const { return m_tempName; }
    /// Renames the written file over the target. False (the target as it
    /// was) with error set when that fails.
    bool Commit(QString *error = nullptr);

private:
    QString m_fileName;
    QString m_tempName;
    bool m_committed = false;
};

} // namespace Files
