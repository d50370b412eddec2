// A picture library that writes no pictures: it records every call of its
// entry, one line each, in the file named by MOX_BMP_RECORD (format, file
// name, buffer size, bitmap size), gives the name its extension as the
// library does, and fails for names that end in "fail".

#include "report/contracts/BmpToFile.h"

#include <QFile>
#include <QImage>

#include <cstring>
#include <type_traits>

extern "C" Q_DECL_EXPORT int BMPToFile(const QImage *bitmap, int format, char *fileName, int size);
static_assert(std::is_same_v<decltype(&BMPToFile), BmpToFile::TEntry>);

int BMPToFile(const QImage *bitmap, int format, char *fileName, int size)
{
    const QByteArray name(fileName, qsizetype(strnlen(fileName, size_t(size))));
    QFile record(qEnvironmentVariable("MOX_BMP_RECORD"));
    if (record.open(QIODevice::Append)) {
        record.write(QByteArray::number(format) + '\t' + name + '\t' + QByteArray::number(size) + '\t'
                     + QByteArray::number(bitmap ? bitmap->width() : -1) + 'x'
                     + QByteArray::number(bitmap ? bitmap->height() : -1) + '\n');
    }
    if (name.endsWith("fail"))
        return BmpToFile::WriteFailed;
    const QByteArray extension = format == BmpToFile::Jpeg ? ".jpg" : ".gif";
    if (name.size() + extension.size() < size)
        std::memcpy(fileName + name.size(), extension.constData(), size_t(extension.size()) + 1);
    return BmpToFile::Success;
}
