/*
 * Supplies the pictures the controls draw: numbered button pictures out of a dynamically loaded
 * module, and check box, arrow and ellipsis glyphs painted in code. One process-wide Store holds
 * the folder, the source and a cache by number; the painted glyphs do without it. The first
 * request for a number makes the source if there is none, turns the number into a resource name
 * and keeps the answer. Replacing or releasing the source empties the cache, so pictures of two
 * sources do not mix.
 */
#include "controls/urPictureStore.h"

#include "platform/os/DynamicModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

TurPictureSource::~TurPictureSource() = default;

struct TurModulePictureSource::Private
{
    using ResourceEntry = int (*)(const char *, const unsigned char **, int *);
    DynamicModule module;
    ResourceEntry entry = nullptr;
};

TurModulePictureSource::TurModulePictureSource(const QString &installDir) : d(std::make_unique<Private>())
{
    // Found by name as Windows finds a library: in the BIN folder, else beside the program.
    for (const QString &moduleName :
         {QDir(installDir).filePath(u"BIN/MOXIMG"_s), QDir(installDir).filePath(u"MOXIMG"_s)}) {
        // The first file that loads ends the search, even when it lacks the entry; IsLoaded then
        // answers false and Resource gives null images.
        if (d->module.load(moduleName)) {
            d->entry = d->module.resolveAs<Private::ResourceEntry>(EntryName);
            break;
        }
    }
}

// Defined here, where Private is complete, because the unique_ptr has to delete it.
TurModulePictureSource::~TurModulePictureSource() = default;

bool TurModulePictureSource::IsLoaded() const
{
    return d->entry != nullptr;
}

QImage TurModulePictureSource::Resource(const QString &name)
{
    if (!d->entry)
        return {};
    const unsigned char *data = nullptr;
    int size = 0;
    const QByteArray latin = name.toLatin1();
    // A picture counts only with the return value 1, a data pointer and a positive size; anything
    // else becomes a null image.
    if (d->entry(latin.constData(), &data, &size) != 1 || !data || size <= 0)
        return {};
    // The bytes stay the module's; ImageFromResource copies them in front of decoding, so the
    // image does not point into the module.
    return urPictureStore::ImageFromResource(QByteArrayView(reinterpret_cast<const char *>(data), size));
}

namespace urPictureStore {

namespace {

struct Store
{
    QString installDir;
    std::unique_ptr<TurPictureSource> source;
    // Tells a source handed in by SetSource from one made by Source(), so that SetInstallDir drops
    // only the latter.
    bool sourceGiven = false;
    // Null images are kept too: a number the source lacks is asked for once, until the cache is
    // cleared.
    QHash<int, QImage> pictures;

    TurPictureSource *Source()
    {
        // Made at the first request, so SetInstallDir can still name the folder before anything is
        // loaded.
        if (!source && !sourceGiven) {
            const QString dir = installDir.isEmpty() ? QCoreApplication::applicationDirPath() : installDir;
            source = std::make_unique<TurModulePictureSource>(dir);
        }
        return source.get();
    }
};

Store &TheStore()
{
    static Store store;
    return store;
}

QImage NewPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The check box pictures: a sunken white box of 13 x 13 in a 19 x 14 cell.
QImage CheckPicture(QStringView name)
{
    QImage image = NewPicture(19, 14);
    QPainter p(&image);
    // Covers x 1 to 13 and y 0 to 12; the rest of the 19 x 14 cell stays transparent as a margin.
    const QRect box(1, 0, 13, 13);
    const bool grayed = name == u"GRAYED";
    p.fillRect(box, grayed ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(box.topLeft(), box.topRight());
    p.drawLine(box.topLeft(), box.bottomLeft());
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawLine(box.left() + 1, box.top() + 1, box.right() - 1, box.top() + 1);
    p.drawLine(box.left() + 1, box.top() + 1, box.left() + 1, box.bottom() - 1);
    p.setPen(QColor(0xD4, 0xD0, 0xC8));
    p.drawLine(box.bottomLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomRight());
    if (name == u"UNCHECKED")
        return image;
    // Switched on only for the tick, so that the straight edges drawn above stay sharp.
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(4.5, 6.5);
    tick.lineTo(6.5, 9.0);
    tick.lineTo(11.0, 3.5);
    p.setPen(QPen(grayed ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black), 2.0));
    p.drawPath(tick);
    return image;
}

QImage ArrowPicture(bool up)
{
    QImage image = NewPicture(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    QPolygonF arrow;
    if (up)
        arrow << QPointF(8, 4) << QPointF(13, 11) << QPointF(3, 11);
    else
        arrow << QPointF(3, 5) << QPointF(13, 5) << QPointF(8, 12);
    p.drawPolygon(arrow);
    return image;
}

} // namespace

QImage ButtonPicture(int index)
{
    if (index <= 0)
        return {};
    Store &store = TheStore();
    const auto known = store.pictures.constFind(index);
    if (known != store.pictures.cend())
        return *known;
    TurPictureSource *source = store.Source();
    QImage picture = source ? source->Resource(u"BMP"_s + QString::number(index)) : QImage();
    store.pictures.insert(index, picture);
    return picture;
}

void SetInstallDir(const QString &installDir)
{
    Store &store = TheStore();
    store.installDir = installDir;
    // A source given by SetSource stays in use; the new folder then counts only once that source
    // is gone.
    if (!store.sourceGiven)
        Release();
}

void SetSource(std::unique_ptr<TurPictureSource> source)
{
    Store &store = TheStore();
    store.pictures.clear();
    // Asked before the move, which leaves the parameter null.
    store.sourceGiven = source != nullptr;
    store.source = std::move(source);
}

void Release()
{
    Store &store = TheStore();
    store.pictures.clear();
    store.source.reset();
    store.sourceGiven = false;
}

QImage ImageFromResource(QByteArrayView resource)
{
    QByteArray file;
    file.reserve(14 + resource.size());
    file.append("BM");
    file.append(12, '\0');
    file.append(resource.data(), resource.size());
    return QImage::fromData(file, "BMP");
}

QImage BuiltinPicture(QStringView name)
{
    if (name == u"CHECKED" || name == u"UNCHECKED" || name == u"GRAYED")
        return CheckPicture(name);
    if (name == u"ASC")
        return ArrowPicture(true);
    if (name == u"DESC")
        return ArrowPicture(false);
    return {};
}

QImage FallbackButtonGlyph()
{
    QImage image = NewPicture(16, 16);
    QPainter p(&image);
    for (int x : {3, 7, 11})
        p.fillRect(x, 10, 2, 2, Qt::black);
    return image;
}

QImage Transparent(const QImage &picture)
{
    // A null picture has no bottom-left pixel to read and goes back as it came.
    if (picture.isNull() || picture.hasAlphaChannel())
        return picture;
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    // Read before the loop, which clears this pixel too. Pixels of the same colour inside the
    // picture turn transparent as well, not just the background around it.
    const QRgb key = result.pixel(0, result.height() - 1);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return result;
}

} // namespace urPictureStore
