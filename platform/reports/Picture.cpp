/*
 * Keeps a graphic as its file bytes with the decoded image beside them, and converts it to and
 * from the stored form. Stored data, files, raw bytes and other pictures all end in SetGraphic(),
 * which replaces class name, bytes and image together. Decoding comes first, so a failed load
 * changes nothing, whereas SetData() clears the picture.
 */
#include "platform/reports/Picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// The stored class name of a graphic by its file format.
QString GraphicClassFor(const QByteArray &format)
{
    const QByteArray f = format.toLower();
    if (f == "bmp")
        return u"TBitmap"_s;
    if (f == "jpg" || f == "jpeg")
        return u"TJPEGImage"_s;
    if (f == "gif")
        return u"TGIFImage"_s;
    if (f == "ico")
        return u"TIcon"_s;
    return u"TPngImage"_s;
}

// format may be set even when decoding fails; callers use it only on success.
bool Decode(const QByteArray &bytes, QImage &image, QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    format = reader.format();
    image = reader.read();
    return !image.isNull();
}

} // namespace

TPicture::TPicture(QObject *parent) : TPersistent(parent) {}

TPicture::~TPicture() = default;

QByteArray TPicture::Data() const
{
    if (IsEmpty())
        return {};
    // The length has to fit in one byte, so a longer name is cut. "TBitmap" with 10 file bytes
    // gives 1 + 7 + 4 + 10 = 22 bytes.
    const QByteArray name = m_graphicClass.toLatin1().left(255);
    QByteArray data;
    data.reserve(1 + name.size() + 4 + m_bytes.size());
    data.append(char(name.size()));
    data.append(name);
    char count[4];
    qToLittleEndian<quint32>(quint32(m_bytes.size()), count);
    data.append(count, 4);
    data.append(m_bytes);
    return data;
}

void TPicture::SetData(const QByteArray &data)
{
    if (data.isEmpty()) {
        Clear();
        return;
    }
    // Read as unsigned, so that lengths above 127 do not turn negative.
    const int nameLength = quint8(data.at(0));
    if (1 + nameLength > data.size()) {
        Clear();
        return;
    }
    const QString graphicClass = QString::fromLatin1(data.mid(1, nameLength));
    QByteArray payload = data.mid(1 + nameLength);
    if (payload.size() >= 4) {
        const quint32 count = qFromLittleEndian<quint32>(payload.constData());
        // The four bytes are a count only if they equal the number of bytes after them, such as
        // 100 in a payload of 104. Otherwise they belong to the graphic.
        if (count == quint32(payload.size() - 4))
            payload = payload.mid(4);
    }
    QImage image;
    QByteArray format;
    if (!Decode(payload, image, format)) {
        Clear();
        return;
    }
    // A stored class name wins over the one derived from the format.
    SetGraphic(graphicClass.isEmpty() ? GraphicClassFor(format) : graphicClass, payload, image);
}

bool TPicture::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadFromBytes(file.readAll());
}

bool TPicture::LoadFromBytes(const QByteArray &bytes)
{
    QImage image;
    QByteArray format;
    if (!Decode(bytes, image, format))
        return false;
    SetGraphic(GraphicClassFor(format), bytes, image);
    return true;
}

void TPicture::Clear()
{
    // Clearing an empty picture raises no version and emits nothing.
    if (IsEmpty() && m_bytes.isEmpty())
        return;
    SetGraphic(QString(), QByteArray(), QImage());
}

void TPicture::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TPicture *>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    if (other != this)
        SetGraphic(other->m_graphicClass, other->m_bytes, other->m_image);
}

// All fields and the version are set before Changed() goes out, so a directly connected slot sees
// the new picture.
void TPicture::SetGraphic(const QString &graphicClass, const QByteArray &bytes, const QImage &image)
{
    m_graphicClass = graphicClass;
    m_bytes = bytes;
    m_image = image;
    ++m_version;
    Q_EMIT Changed();
}
