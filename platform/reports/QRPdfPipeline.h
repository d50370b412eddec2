#pragma once

#include "platform/reports/QRPdfContent.h"

#include <QByteArray>

#include <functional>
#include <memory>

class TQRDocument;
struct libdeflate_compressor;

namespace QRPdf {

struct TCompressorDeleter
{
    void operator()(libdeflate_compressor *compressor) const;
};
using TCompressor = std::unique_ptr<libdeflate_compressor, TCompressorDeleter>;

/// A zlib compressor at a level (1 fastest .. 12 smallest); null when
/// libdeflate could not make one.
TCompressor MakeCompressor(int level);
/// The data deflated in the zlib format, as PDF's Flate filter reads it.
QByteArray Deflate(libdeflate_compressor *compressor, const QByteArray &data);

/// One page as the pipeline hands it out: its content stream compressed,
/// and what it uses.
struct TBuiltPage
{
    int Number = 0; ///< from 1
    QByteArray Content;
    TQRPdfPageUse Use;
};

/// Builds and compresses pages first..last (from 1) of the document on
/// `threads` threads, the calling one among them, and hands them to
/// `write` in page order, one call at a time, on whichever of the threads
/// holds the next page when it is done: no single thread stands between
/// the others and the file, so a thread the system holds back stalls no
/// one. At most 64 pages a thread are in flight. False when `write`
/// returned false (nothing more is built then).
bool BuildPages(const TQRDocument &document, const TQRPdfResources &resources, int first, int last, int threads,
                int level, const std::function<bool(TBuiltPage &page)> &write);

} // namespace QRPdf
