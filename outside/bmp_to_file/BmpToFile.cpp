/*
 * Turns a bitmap in memory into a JPEG or GIF file for callers that see a plain C function and an
 * integer result. The exported entry guards Convert, which checks the arguments, decodes the Big5
 * name, adds the extension and opens a QSaveFile. Encode then flattens transparency and sends the
 * page either to Qt's JPEG writer or through ColorQuantizer and GifWriter.
 */
#include "report/contracts/BmpToFile.h"

#include "outside/bmp_to_file/ColorQuantizer.h"
#include "outside/bmp_to_file/GifWriter.h"
#include "platform/os/Big5.h"
#include "platform/os/Files.h"

#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <cstring>
#include <type_traits>

using namespace Qt::StringLiterals;

extern "C" Q_DECL_EXPORT int BMPToFile(const QImage *bitmap, int format, char *fileName, int size);
static_assert(std::is_same_v<decltype(&BMPToFile), BmpToFile::TEntry>);

namespace {

constexpr int JpegQuality = 90;

// The page without transparency: transparent parts over white.
QImage Opaque(const QImage &page)
{
    if (!page.hasAlphaChannel())
        return page;
    // Neither output path carries alpha, so without this step transparent pixels would show
    // whatever colour their bytes happen to hold.
    QImage opaque(page.size(), QImage::Format_RGB32);
    if (opaque.isNull())
        return {};
    opaque.setDotsPerMeterX(page.dotsPerMeterX());
    opaque.setDotsPerMeterY(page.dotsPerMeterY());
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, page);
    return opaque;
}

bool Encode(const QImage &page, int format, QIODevice &device)
{
    const QImage opaque = Opaque(page);
    if (opaque.isNull())
        return false;
    if (format == BmpToFile::Jpeg) {
        QImageWriter writer(&device, "jpeg");
        writer.setQuality(JpegQuality);
        return writer.write(opaque);
    }
    const QImage indexed = ColorQuantizer::ToIndexed8(opaque);
    return !indexed.isNull() && GifWriter::Write(indexed, device);
}

int Convert(const QImage *bitmap, int format, char *fileName, int size)
{
    if (!bitmap || bitmap->isNull())
        return BmpToFile::InvalidBitmap;
    if (format != BmpToFile::Jpeg && format != BmpToFile::Gif)
        return BmpToFile::InvalidFormat;
    if (!fileName || size <= 0)
        return BmpToFile::InvalidFileName;
    // The terminator must lie within size bytes: with size 4, "abc" gives length 3 and passes,
    // while four characters without a zero give length 4 and are refused.
    const std::size_t length = strnlen(fileName, std::size_t(size));
    if (length == 0 || length == std::size_t(size))
        return BmpToFile::InvalidFileName;

    const QByteArray extension = format == BmpToFile::Jpeg ? ".jpg"_ba : ".gif"_ba;
    const QString target = Files::toPlatformPath(Big5::decode(QByteArrayView(fileName, qsizetype(length))))
                           + QString::fromLatin1(extension);

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return BmpToFile::WriteFailed;
    if (!Encode(*bitmap, format, file)) {
        // The encoder may have written part of a picture; cancelling drops it, and an existing
        // target keeps its old content.
        file.cancelWriting();
        return BmpToFile::WriteFailed;
    }
    if (!Files::commit(file))
        return BmpToFile::WriteFailed;

    // The caller's name gets the extension only if it fits with its terminator: length 5 plus 4
    // needs a size of at least 10. Otherwise the name stays as it was and the call still succeeds.
    if (length + std::size_t(extension.size()) < std::size_t(size))
        std::memcpy(fileName + length, extension.constData(), std::size_t(extension.size()) + 1);
    return BmpToFile::Success;
}

} // namespace

int BMPToFile(const QImage *bitmap, int format, char *fileName, int size)
{
    // Nothing may escape into the caller, which knows only a result code.
    try {
        return Convert(bitmap, format, fileName, size);
    } catch (...) {
        return BmpToFile::WriteFailed;
    }
}
