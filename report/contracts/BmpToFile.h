#pragma once

class QImage;

// The picture library "VKBmpToFile": the module "BIN\VKBmpToFile.dll" of an
// installation, here BIN/libVKBmpToFile.so, loaded by name for one call. It
// writes one page picture as a JPEG or a GIF file.
//
// Its one entry, with C linkage:
//
//     int BMPToFile(const QImage *bitmap, int format, char *fileName, int size);
//
//  - bitmap: the page. It takes the place of the Windows library's handle of
//    a device-dependent bitmap: a pointer to a QImage of any format, read
//    only and not kept after the call. Transparent parts are written white.
//  - format: 1 JPEG, 2 GIF (Format below); anything else fails.
//  - fileName: a buffer of size bytes holding the zero-terminated target file
//    name without extension, in code page 950 (Big5) as the system's 8-bit
//    texts are. A system path ("D:\Out\rep1") is mapped to a platform path as
//    Files::toPlatformPath() does. The library appends ".jpg" or ".gif", writes
//    that file atomically (an existing file is replaced only by a complete
//    one) and, when the extended name fits, rewrites the buffer with it.
//  - size: the buffer size, 256 (FileNameBufferSize) as the system passes it.
//
// It returns 0 (Success) when the file was written, otherwise a Result code;
// on failure no file is left behind and the buffer is unchanged.
namespace BmpToFile {

/// The name of the entry.
inline constexpr char EntryName[] = "BMPToFile";

/// The entry's type.
using TEntry = int (*)(const QImage *bitmap, int format, char *fileName, int size);

/// The picture formats the library writes.
enum Format : int { Jpeg = 1, Gif = 2 };

/// The results of the entry.
enum Result : int {
    Success = 0,
    InvalidBitmap = 1,   ///< no bitmap, or an empty one
    InvalidFormat = 2,   ///< format is neither Jpeg nor Gif
    InvalidFileName = 3, ///< no buffer, no terminating zero within size, or an empty name
    WriteFailed = 4,     ///< the file could not be encoded or written
};

/// The size of the file name buffer the system passes.
inline constexpr int FileNameBufferSize = 256;

} // namespace BmpToFile
