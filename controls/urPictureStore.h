#pragma once

#include "moxframework_export.h"

#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <memory>

/// Where the controls' button pictures come from.
class MOXFRAMEWORK_EXPORT TurPictureSource
{
public:
    virtual ~TurPictureSource();
    /// The bitmap resource of that name ("BMP12"), or a null image.
    virtual QImage Resource(const QString &name) = 0;
};

/// The picture library "MOXIMG" in the BIN folder of an installation. The
/// module exports
///
///     extern "C" int MoxImgResource(const char *name, const unsigned char **data, int *size);
///
/// which, when the module holds the bitmap resource of that name, sets data
/// and size to the bitmap without file header (a BITMAPINFOHEADER, the
/// palette and the pixels, data owned by the module) and returns 1; otherwise
/// it returns 0. A missing module or entry yields no pictures.
class MOXFRAMEWORK_EXPORT TurModulePictureSource : public TurPictureSource
{
public:
    /// Loads "BIN/MOXIMG" under installDir, else "MOXIMG" in installDir itself.
    explicit TurModulePictureSource(const QString &installDir);
    ~TurModulePictureSource() override;

    bool IsLoaded() const;
    QImage Resource(const QString &name) override;

    /// The name of the module's one entry.
    static constexpr const char *EntryName = "MoxImgResource";

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// The pictures of the controls: button pictures n ("BMP" + n) of the picture
/// library, loaded on first use and released at the end of the process or by
/// Release(), and the built-in pictures of the check box and the grid.
namespace urPictureStore {

/// The button picture n; a null image for n <= 0 or when the library lacks it.
MOXFRAMEWORK_EXPORT QImage ButtonPicture(int index);

/// The installation folder whose BIN folder holds the picture library; the
/// folder of the running program until set. Releases a library already loaded.
MOXFRAMEWORK_EXPORT void SetInstallDir(const QString &installDir);
/// Replaces the picture source (another store, or a test's); nullptr goes
/// back to the picture library.
MOXFRAMEWORK_EXPORT void SetSource(std::unique_ptr<TurPictureSource> source);
/// Releases the picture library and forgets the pictures taken from it.
MOXFRAMEWORK_EXPORT void Release();

/// A bitmap resource as the library holds it (no file header) made loadable:
/// the 14-byte file header "BM" and twelve zero bytes in front, read as BMP.
MOXFRAMEWORK_EXPORT QImage ImageFromResource(QByteArrayView resource);

/// The built-in pictures "CHECKED", "UNCHECKED", "GRAYED" (19 x 14) and "ASC",
/// "DESC" (16 x 16, arrows up and down); a null image for other names.
QImage BuiltinPicture(QStringView name);

/// The glyph a lookup button shows when its picture is missing: an ellipsis.
MOXFRAMEWORK_EXPORT QImage FallbackButtonGlyph();

/// The picture with its transparent colour made transparent: a picture with
/// an alpha channel is kept, otherwise the colour of its bottom-left pixel is
/// left out.
QImage Transparent(const QImage &picture);

} // namespace urPictureStore
