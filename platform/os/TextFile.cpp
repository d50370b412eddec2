/*
 * Converts between file bytes and lists of lines. Reading picks the encoding by the byte order
 * mark and then splits; writing joins with CR LF and encodes as Big5, so a file read as UTF-8 is
 * written back as Big5.
 */
#include "platform/os/TextFile.h"

#include "platform/os/Big5.h"
#include "platform/os/Files.h"

#include <QFile>

namespace TextFile {

QString decode(QByteArrayView bytes)
{
    static constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");
    if (bytes.startsWith(Utf8Bom))
        return QString::fromUtf8(bytes.sliced(Utf8Bom.size()));
    return Big5::decode(bytes);
}

// "a\r\n\nb" gives "a", "" and "b": the CR LF pair counts once, and the second LF ends an empty
// line.
QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start).toString());
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Keeps a last line without a line end; empty text gives an empty list.
    if (start < size)
        lines.append(text.mid(start).toString());
    return lines;
}

QString joinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n";
    return text;
}

QByteArray encodeLines(const QStringList &lines)
{
    return Big5::encode(joinLines(lines));
}

std::optional<QStringList> readLines(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return splitLines(decode(file.readAll()));
}

bool writeLines(const QString &fileName, const QStringList &lines, QString *error)
{
    return Files::writeAtomic(fileName, encodeLines(lines), error);
}

} // namespace TextFile
