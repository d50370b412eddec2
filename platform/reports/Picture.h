#pragma once

#include "moxplatform_export.h"

#include "platform/core/Persistent.h"

#include <QByteArray>
#include <QImage>
#include <QString>

/// A picture as components store it: a graphic of some class (bitmap, JPEG,
/// PNG, GIF) kept as the bytes it was loaded from, and decoded for drawing.
///
/// `Data` is the stored form: a length byte and the graphic's class name
/// ("TBitmap", "TJPEGImage", ...), then a 32-bit little-endian byte count and
/// the graphic's file bytes. Reading also accepts the file bytes without the
/// count. An empty picture stores an empty Data.
class MOXPLATFORM_EXPORT TPicture : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)

public:
    explicit TPicture(QObject *parent = nullptr);
    ~TPicture() override;

    QByteArray Data() const;
    /// Replaces the picture by a stored form; data that holds no readable
    /// graphic leaves the picture empty.
    void SetData(const QByteArray &data);

    /// Loads a picture file. Returns false (the picture unchanged) when the
    /// file cannot be read or decoded.
    bool LoadFromFile(const QString &fileName);
    /// Replaces the picture by a graphic's file bytes; false when they do not decode.
    bool LoadFromBytes(const QByteArray &bytes);
    void Clear();

    bool IsEmpty() const { return m_image.isNull(); }
    const QImage &Image() const { return m_image; }
    /// The graphic's file bytes, as they were loaded.
    const QByteArray &FileBytes() const { return m_bytes; }
    /// The class name the graphic is stored under ("TBitmap", ...); empty when empty.
    QString GraphicClass() const { return m_graphicClass; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    /// Increases with every change; lets caches tell pictures apart.
    quint64 Version() const { return m_version; }

    void Assign(const TPersistent *source) override;

private:
    void SetGraphic(const QString &graphicClass, const QByteArray &bytes, const QImage &image);

    QString m_graphicClass;
    QByteArray m_bytes;
    QImage m_image;
    quint64 m_version = 0;
};
