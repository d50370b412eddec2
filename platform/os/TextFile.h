#pragma once

#include "moxplatform_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Line-oriented text files as the system writes them: code page 950 (Big5)
// with CR LF after every line. Reading also accepts LF or CR line ends and a
// file that starts with a UTF-8 byte order mark (read as UTF-8).
namespace TextFile {

/// Decodes file bytes: UTF-8 after a UTF-8 byte order mark, else Big5.
MOXPLATFORM_EXPORT QString decode(QByteArrayView bytes);

/// Splits text at CR LF, LF or CR. A final line end adds no empty line.
MOXPLATFORM_EXPORT QStringList splitLines(QStringView text);

/// The lines as one text, each followed by CR LF.
QString joinLines(const QStringList &lines);

/// The file form of lines: Big5, each line followed by CR LF.
QByteArray encodeLines(const QStringList &lines);

/// Reads the lines of a file; nullopt (and error, if given) when it cannot be read.
MOXPLATFORM_EXPORT std::optional<QStringList> readLines(const QString &fileName, QString *error = nullptr);

/// Replaces the file atomically with the lines (Big5, CR LF). The folder must exist.
MOXPLATFORM_EXPORT bool writeLines(const QString &fileName, const QStringList &lines, QString *error = nullptr);

} // namespace TextFile
