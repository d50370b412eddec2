#pragma once

// The button picture store "MOXIMG": the module "BIN\MOXIMG.dll" of an
// installation, here BIN/libMOXIMG.so, loaded by name (DynamicModule). It
// holds the bitmaps of the edit controls' buttons, named "BMP" + n in
// decimal ("BMP1"). Each is a bitmap without file header, as a Windows bitmap
// resource is: a 40-byte BITMAPINFOHEADER, then the pixels (24 bits, rows
// bottom-up, each padded to four bytes). Prefixing the 14-byte file header
// "BM" plus twelve zero bytes makes it a BMP file that QImage reads. The
// colour of the bottom-left pixel is the transparent colour.
//
// Its one entry, with C linkage:
//
//     int MoxImgResource(const char *name, const unsigned char **data, int *size);
//
// When the module holds the bitmap of that name (compared without regard to
// case), sets *data and *size to its bytes, which stay valid while the module
// is loaded, and returns 1. Otherwise, or when an argument is null, returns 0
// and leaves *data and *size alone.
namespace MoxImg {

/// The name of the entry.
inline constexpr char EntryName[] = "MoxImgResource";

/// The entry's type.
using TEntry = int (*)(const char *name, const unsigned char **data, int *size);

/// The pictures the store holds, by number: 16 x 16 glyphs.
enum Picture : int {
    Lookup = 1,   ///< "BMP1": a magnifying glass, for lookup buttons
    Calendar = 2, ///< "BMP2": a calendar sheet, for date edits
    Ellipsis = 3, ///< "BMP3": three dots, for a generic choice
    Folder = 4,   ///< "BMP4": a folder, for choosing files and folders
    DropDown = 5, ///< "BMP5": an arrow down, for drop-down lists
    Clear = 6,    ///< "BMP6": a red cross, for clearing a field
    // The report tool bar's buttons, in its order.
    PrinterSetup = 7, ///< a printer with a gear
    Print = 8,        ///< a printer with a sheet
    Preview = 9,      ///< a sheet under a magnifying glass
    Chart = 10,       ///< a bar chart
    Picture = 11,     ///< a landscape picture
    WordFile = 12,    ///< a sheet marked W, blue
    ExcelFile = 13,   ///< a sheet with a grid marked X, green
    HtmlFile = 14,    ///< a sheet marked <>, orange
    TextFile = 15,    ///< a sheet of text lines
    Fax = 16,         ///< a fax machine
    Mail = 17,        ///< an envelope
    Design = 18,      ///< a pencil over a sheet
    Margins = 19,     ///< a sheet with its margins dashed
    Exit = 20,        ///< a door with an arrow going out
};

/// The highest picture number.
inline constexpr int LastPicture = Exit;

} // namespace MoxImg
