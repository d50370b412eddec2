/*
 * Turns a report document into a complete PDF on a QIODevice. Write first resolves the document's
 * fonts to faces, then reserves numbers for the objects that pages refer to or that depend on the
 * pages, and streams the pages through QRPdf::BuildPages. Faces, pictures, the resource dictionary
 * and the page tree follow, because their content depends on what the pages used. The page
 * callback collects that use in faceUse, pictureUsed and kids without a lock: its calls come one
 * at a time, and the lists are read after the pipeline's threads have joined. TPdfFile notes the
 * byte offset of each object as it begins, so Finish has to come last.
 */
#include "platform/reports/QRPdfWriter.h"

#include "platform/reports/QRDocument.h"
#include "platform/reports/QRPdfContent.h"
#include "platform/reports/QRPdfFace.h"
#include "platform/reports/QRPdfPipeline.h"

#include <QHashFunctions>
#include <QIODevice>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Faces for the characters a font's own face lacks: the report font's
// substitute for Chinese, a Latin face for the rest.
const char16_t *const FallbackFamilies[] = {u"AR PL UMing TW", u"DejaVu Sans"};

// A PDF text string: UTF-16 big-endian with its byte order mark, in hex.
QByteArray TextString(const QString &text)
{
    QByteArray out = "<FEFF";
    // Setting bit 16 gives five hex digits, and mid(1) drops the leading 1, which keeps the zeros:
    // 'A' is 0x41, then "10041", then "0041". Characters above U+FFFF are already surrogate pairs
    // in a QString, so both halves come out as UTF-16 wants. Hex also spares the escaping of
    // brackets and backslashes.
    for (QChar c : text)
        out.append(QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper());
    out.append('>');
    return out;
}

// An indirect reference. The generation is 0 because Begin opens objects with generation 0.
QByteArray Ref(int object)
{
    return QByteArray::number(object) + " 0 R";
}

QByteArray Num(double value)
{
    // The last byte AppendNumber wrote is cut off, since callers set their own space or bracket
    // after the number.
    QByteArray out;
    QRPdf::AppendNumber(out, value);
    out.chop(1);
    return out;
}

// The file as it is written: byte offsets of the objects for the
// cross-reference table, written through a buffer.
class TPdfFile
{
public:
    // Entry 0 is the head of the cross-reference table's free list. With it in place an object's
    // number is its index in m_offsets, and the first Reserve returns 1.
    explicit TPdfFile(QIODevice &device) : m_device(device) { m_offsets.push_back(0); }

    // Gives out the next object number before the object's content is known, so others can refer
    // to it. The offset stays -1 until Begin is called for that number.
    int Reserve()
    {
        m_offsets.push_back(-1);
        return int(m_offsets.size()) - 1;
    }
    void Begin(int object)
    {
        // The offset is what has left the buffer plus what still waits in it: 1048600 bytes
        // flushed and 50 buffered give 1048650. It must be taken before the object's header is
        // written.
        m_offsets[size_t(object)] = m_position + m_buffer.size();
        Write(QByteArray::number(object) + " 0 obj\n");
    }
    void Object(int object, const QByteArray &body)
    {
        Begin(object);
        Write(body);
        Write("\nendobj\n");
    }
    // The dictionary comes without its << >>, and the data must already be encoded as its /Filter
    // says. /Length counts the data alone, not the line break before endstream.
    void Stream(int object, const QByteArray &dictionary, const QByteArray &data)
    {
        Begin(object);
        Write("<<" + dictionary + " /Length " + QByteArray::number(data.size()) + ">>\nstream\n");
        Write(data);
        Write("\nendstream\nendobj\n");
    }
    void Write(const QByteArray &bytes) { WriteView(bytes); }
    // Collects small writes and passes them on once the buffer reaches 1 MiB. A failure shows in
    // no return value here, so callers ask Failed().
    void WriteView(QByteArrayView bytes)
    {
        m_buffer.append(bytes);
        if (m_buffer.size() >= (1 << 20))
            Flush();
    }
    // A short write counts as a failure, and the failure sticks: later calls write nothing but
    // still empty the buffer, so memory does not grow while the caller winds up.
    bool Flush()
    {
        if (!m_buffer.isEmpty() && !m_failed) {
            if (m_device.write(m_buffer) != m_buffer.size())
                m_failed = true;
            // Must happen before the buffer is cleared, or the offsets of later objects would be
            // too small.
            m_position += m_buffer.size();
        }
        m_buffer.clear();
        return !m_failed;
    }
    bool Failed() const { return m_failed; }
    QString ErrorText() const { return m_device.errorString(); }

    void Finish(int root, int info)
    {
        // Taken before the table is written, because startxref must point at the word "xref"
        // itself.
        const qint64 xref = m_position + m_buffer.size();
        Write("xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n");
        char line[32];
        for (size_t i = 1; i < m_offsets.size(); ++i) {
            // Reserved and never written: a free entry.
            if (m_offsets[i] < 0)
                std::snprintf(line, sizeof line, "%010d 00000 f \n", 0);
            else
                std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(m_offsets[i]));
            // Entries have a fixed length of 20 bytes: ten digits, a space, five digits, a space,
            // the letter, a space and the line break. Readers find an entry by multiplying, so the
            // terminating null must stay out.
            WriteView(QByteArrayView(line, 20));
        }
        Write("trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size())) + " /Root " + Ref(root) + " /Info "
              + Ref(info) + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
        // Sends the rest of the buffer. A full device may show only here, so the caller has to
        // check Failed() afterwards.
        Flush();
    }

private:
    // Not owned; it must outlive this object.
    QIODevice &m_device;
    QByteArray m_buffer;
    // Bytes handed to the device since this object was made, not the device's own position:
    // offsets count from where the PDF begins.
    qint64 m_position = 0;
    // By object number; -1 for one reserved but not begun.
    std::vector<qint64> m_offsets;
    bool m_failed = false;
};

// What the pages used of one face, merged in page order.
struct TFaceUse
{
    std::vector<char32_t> Unicode; // by glyph; 0: not used
    // Kept apart from Unicode, since a glyph can be drawn without a known character: it still
    // needs its outline and width, but gets no ToUnicode entry.
    std::vector<bool> Used;
};

// The faces of the document's fonts: each font's own face first, then the
// fallbacks; faces shared by key.
bool MakeResources(const TQRDocument &document, TQRPdfResources &resources)
{
    std::map<QString, int> byKey;
    // Returns the index of the font's face in resources.Faces, or -1 when there is none. Fonts
    // with the same key share one index, so their face is embedded once.
    auto faceFor = [&](const QFont &font) -> int {
        const QString key = TQRPdfFace::KeyOf(font);
        if (key.isEmpty())
            return -1;
        if (const auto known = byKey.find(key); known != byKey.end())
            return known->second;
        std::unique_ptr<TQRPdfFace> face = TQRPdfFace::FromFont(font);
        // Remembered when it cannot be embedded too, so it is tried once.
        const int index = face ? int(resources.Faces.size()) : -1;
        byKey.emplace(key, index);
        if (face)
            resources.Faces.push_back(std::move(face));
        return index;
    };
    // Adds one TQRPdfFont per entry in the document's order, so an index into document.Fonts()
    // also fits resources.Fonts.
    for (const TQRFontEntry &entry : document.Fonts()) {
        TQRPdfFont font;
        font.Size = entry.SizePoints;
        font.Underline = entry.Font.underline();
        font.StrikeOut = entry.Font.strikeOut();
        // A missing face of the font's own ends the whole run as Unsupported, while a missing
        // fallback is merely left out below.
        const int primary = faceFor(entry.Font);
        if (primary < 0)
            return false;
        font.Faces.push_back(primary);
        for (const char16_t *family : FallbackFamilies) {
            QFont fallback = entry.Font;
            fallback.setFamilies({QString::fromUtf16(family)});
            const int index = faceFor(fallback);
            // The fallback may resolve to a face already listed, such as the font's own; listing
            // it twice would add nothing.
            if (index >= 0 && std::find(font.Faces.begin(), font.Faces.end(), index) == font.Faces.end())
                font.Faces.push_back(index);
        }
        resources.Fonts.push_back(std::move(font));
    }
    return true;
}

// Builds the CMap that leads from glyph ids back to text, for copying and searching. Glyph 0 and
// glyphs without a character are left out.
QByteArray ToUnicodeMap(const TFaceUse &use)
{
    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<int, char32_t>> entries;
    for (size_t g = 1; g < use.Unicode.size(); ++g) {
        if (use.Unicode[g] != 0)
            entries.emplace_back(int(g), use.Unicode[g]);
    }
    auto hex16 = [](uint v) { return QByteArray::number(v | 0x10000, 16).mid(1).toUpper(); };
    // A bfchar block may hold at most 100 entries, so 250 glyphs become blocks of 100, 100 and 50.
    // The count in front of each block must match its lines.
    for (size_t from = 0; from < entries.size(); from += 100) {
        const size_t to = std::min(entries.size(), from + 100);
        map += QByteArray::number(qsizetype(to - from)) + " beginbfchar\n";
        for (size_t i = from; i < to; ++i) {
            const char32_t c = entries[i].second;
            QByteArray target;
            // The target is UTF-16, so a character above U+FFFF takes two units: U+20000 becomes
            // D840DC00.
            if (c > 0xFFFF)
                target = hex16(QChar::highSurrogate(c)) + hex16(QChar::lowSurrogate(c));
            else
                target = hex16(uint(c));
            map += '<' + hex16(uint(entries[i].first)) + "> <" + target + ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

// The glyph widths of the used glyphs, per thousand of the em, as /W wants them.
QByteArray WidthArray(const TQRPdfFace &face, const TFaceUse &use, double defaultWidth)
{
    QByteArray widths = "[";
    int runStart = -1;
    // Not -1: glyph 0 would then look like the continuation of a run, and its width would be
    // written with no bracket open.
    int last = -2;
    const double scale = 1000.0 / face.UnitsPerEm();
    for (size_t g = 0; g < use.Used.size(); ++g) {
        if (!use.Used[g])
            continue;
        const double width = face.Advance(quint16(g)) * scale;
        // Such glyphs are covered by /DW. The exact comparison works because WriteFace computes
        // the default with the same formula.
        if (width == defaultWidth)
            continue;
        // Neighbouring glyphs share one bracket. Glyphs 5, 6 and 9 with widths 500, 600 and 700
        // give 5 [500 600] 9 [700]. A glyph skipped above does not move last, so it ends the run
        // too.
        if (int(g) != last + 1) {
            if (runStart >= 0)
                widths += "]";
            widths += ' ' + QByteArray::number(qsizetype(g)) + " [";
            runStart = int(g);
        }
        QRPdf::AppendNumber(widths, width);
        last = int(g);
    }
    if (runStart >= 0)
        widths += "]";
    widths += " ]";
    return widths;
}

// Six capital letters naming the subset, the same for the same glyphs.
QByteArray SubsetTag(const std::vector<quint16> &glyphs, int face)
{
    // The face index seeds the hash, so two faces with the same glyph list do not start from the
    // same value.
    size_t hash = qHashBits(glyphs.data(), glyphs.size() * sizeof(quint16), size_t(face));
    QByteArray tag;
    for (int i = 0; i < 6; ++i) {
        // Takes the hash as base-26 digits, lowest first: 27 gives "BBAAAA".
        tag.append(char('A' + hash % 26));
        hash /= 26;
    }
    return tag;
}

// Writes one face as up to five objects: the Type 0 font at base, then the CIDFont, the
// descriptor, the font program and the ToUnicode map. The five numbers must have been reserved in
// a row, since the objects refer to each other as base + 1 to base + 4.
void WriteFace(TPdfFile &file, int base, int index, const TQRPdfFace &face, const TFaceUse &use,
               libdeflate_compressor *compressor)
{
    // Filled in rising glyph order, which gives the same list whatever order the pages used the
    // glyphs in.
    std::vector<quint16> glyphs;
    for (size_t g = 0; g < use.Used.size(); ++g) {
        if (use.Used[g])
            glyphs.push_back(quint16(g));
    }
    const QByteArray name = SubsetTag(glyphs, index) + '+' + face.PostScriptName().toLatin1();
    const QByteArray program = face.Subset(glyphs);
    const double scale = 1000.0 / face.UnitsPerEm();
    // The width of the ideograph U+4E00 serves as the default, since Chinese glyphs mostly share
    // one advance; /W then lists just the exceptions.
    const double defaultWidth = face.Advance(face.Glyph(0x4E00)) * scale;
    const QRectF box = face.BoundingBox();
    file.Object(base, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts ["
                          + Ref(base + 1) + "] /ToUnicode " + Ref(base + 4) + " >>");
    file.Object(base + 1, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
                              + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                              + " /FontDescriptor " + Ref(base + 2) + " /DW " + Num(defaultWidth) + " /W "
                              + WidthArray(face, use, defaultWidth) + " /CIDToGIDMap /Identity >>");
    // The box and cap height are in font units and need scale; ascent and descent are multiplied
    // by 1000 alone, as fractions of the em. PDF wants the descent negative, below the baseline.
    file.Object(base + 2, "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox ["
                              + Num(box.left() * scale) + ' ' + Num(box.top() * scale) + ' ' + Num(box.right() * scale)
                              + ' ' + Num(box.bottom() * scale) + "] /ItalicAngle 0 /Ascent "
                              + Num(face.Ascent() * 1000) + " /Descent " + Num(-face.Descent() * 1000) + " /CapHeight "
                              + Num(face.CapHeight() * scale) + " /StemV 80"
                              + (program.isEmpty() ? QByteArray() : " /FontFile2 " + Ref(base + 3)) + " >>");
    // Without a program the descriptor has no /FontFile2, and base + 3 ends up as a free entry in
    // the cross-reference table.
    if (!program.isEmpty()) {
        // /Length1 is the size of the program before compression.
        file.Stream(base + 3, "/Filter /FlateDecode /Length1 " + QByteArray::number(program.size()),
                    QRPdf::Deflate(compressor, program));
    }
    file.Stream(base + 4, "/Filter /FlateDecode", QRPdf::Deflate(compressor, ToUnicodeMap(use)));
}

// The frame of a baseline or progressive JPEG file: what a PDF reader's
// DCT decoder needs to be told.
struct TJpegFrame
{
    int Width = 0;
    int Height = 0;
    int Components = 0;
    int Precision = 0;
};

// Walks the marker segments up to the frame header without decoding anything. Empty, cut off or
// non-JPEG data gives nullopt, which sends WritePicture to the decoded pixels.
std::optional<TJpegFrame> JpegFrame(const QByteArray &jpeg)
{
    const auto *bytes = reinterpret_cast<const uchar *>(jpeg.constData());
    const qsizetype size = jpeg.size();
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return std::nullopt;
    qsizetype at = 2;
    while (at + 4 <= size) {
        if (bytes[at] != 0xFF)
            return std::nullopt;
        const uchar marker = bytes[at + 1];
        // A marker may be preceded by several 0xFF bytes. Moving on by one lets the next 0xFF
        // serve as the marker's prefix.
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // The length counts its own two bytes but not the marker's two. A segment at 2 with length
        // 16 therefore ends at 20, where the next marker is expected.
        const int length = (bytes[at + 2] << 8) | bytes[at + 3];
        if (length < 2 || at + 2 + length > size)
            return std::nullopt;
        // Start of frame: every SOFn but the differential and arithmetic-coded ones.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            // Eight bytes are the length itself, the precision, height, width and component count,
            // so the reads up to at + 9 stay within the segment checked above.
            if (length < 8)
                return std::nullopt;
            TJpegFrame frame;
            frame.Precision = bytes[at + 4];
            frame.Height = (bytes[at + 5] << 8) | bytes[at + 6];
            frame.Width = (bytes[at + 7] << 8) | bytes[at + 8];
            frame.Components = bytes[at + 9];
            return frame;
        }
        // C4, C8 and CC lie in the same range but are not frame headers, so they are stepped over
        // like other segments.
        if (marker == 0xDA || (marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC))
            return std::nullopt; // scan before any frame, or a coding PDF readers need not know
        at += 2 + length;
    }
    return std::nullopt;
}

// Writes the picture at base and, when it has an alpha channel and goes in as pixels, its soft
// mask at base + 1. Both numbers must be reserved; an unused base + 1 stays a free entry.
void WritePicture(TPdfFile &file, int base, const QImage &picture, const QByteArray &jpeg,
                  libdeflate_compressor *compressor)
{
    // A JPEG file goes in as it is (smaller, and no second loss) when it is
    // the picture drawn: grey or RGB, 8 bits, of the decoded size.
    if (const std::optional<TJpegFrame> frame = JpegFrame(jpeg);
        frame && frame->Precision == 8 && (frame->Components == 1 || frame->Components == 3)
        && frame->Width == picture.width() && frame->Height == picture.height()) {
        // The bytes are not deflated again, as DCT data is already compressed. Four-component or
        // 12-bit files, and those whose size differs from the picture's, take the pixel path
        // below.
        file.Stream(base,
                    "/Type /XObject /Subtype /Image /Width " + QByteArray::number(frame->Width) + " /Height "
                        + QByteArray::number(frame->Height) + " /ColorSpace "
                        + (frame->Components == 1 ? "/DeviceGray" : "/DeviceRGB")
                        + " /BitsPerComponent 8 /Filter /DCTDecode",
                    jpeg);
        return;
    }
    // RGB888 has no room for transparency; that goes into the mask.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
    // QImage pads its rows to four bytes while PDF wants them packed, so just the pixels of each
    // row are copied: 15 of 16 bytes at a width of 5.
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
    QByteArray dictionary = "/Type /XObject /Subtype /Image /Width " + QByteArray::number(rgb.width()) + " /Height "
                            + QByteArray::number(rgb.height())
                            + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode";
    if (picture.hasAlphaChannel()) {
        const QImage alpha = picture.convertToFormat(QImage::Format_Alpha8);
        QByteArray mask;
        // One byte a pixel, again without the row padding.
        for (int y = 0; y < alpha.height(); ++y)
            mask.append(reinterpret_cast<const char *>(alpha.constScanLine(y)), alpha.width());
        file.Stream(base + 1,
                    "/Type /XObject /Subtype /Image /Width " + QByteArray::number(alpha.width()) + " /Height "
                        + QByteArray::number(alpha.height())
                        + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                    QRPdf::Deflate(compressor, mask));
        dictionary += " /SMask " + Ref(base + 1);
    }
    file.Stream(base, dictionary, QRPdf::Deflate(compressor, pixels));
}

QByteArray DateText(const QDateTime &when)
{
    const int offset = when.offsetFromUtc() / 60;
    // Adding 100 and dropping the first digit pads to two places. An offset of 330 minutes gives
    // +05'30', and -210 gives -03'30'; the sign is set apart, so both parts use the absolute
    // value.
    QByteArray zone = offset == 0 ? QByteArray("Z")
                                  : (offset > 0 ? "+" : "-") + QByteArray::number(std::abs(offset) / 60 + 100).mid(1)
                                        + '\'' + QByteArray::number(std::abs(offset) % 60 + 100).mid(1) + '\'';
    return "(D:" + when.toString(u"yyyyMMddHHmmss"_s).toLatin1() + zone + ')';
}

} // namespace

namespace QRPdfWriter {

TResult Write(const TQRDocument &document, QIODevice &device, const TQRPdfOptions &options, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return TResult::Failed;
    };
    TQRPdfResources resources;
    if (!MakeResources(document, resources)) {
        if (error)
            *error = u"A font of the report has no TrueType outlines to embed"_s;
        return TResult::Unsupported;
    }
    const int pageCount = document.PageCount();
    // Limits the range to pages that exist: 8 to 20 of a 10-page document becomes 8 to 10. An
    // empty document gives first 1 and last 0, which skips the page step below and leaves a page
    // tree with no kids.
    const int first = std::clamp(options.FirstPage > 0 ? options.FirstPage : 1, 1, std::max(1, pageCount));
    const int last = std::min(options.LastPage > 0 ? options.LastPage : pageCount, pageCount);
    const int threads = std::clamp(options.Threads > 0 ? options.Threads : QThread::idealThreadCount(), 1, 64);
    const int level = std::clamp(options.CompressionLevel, 1, 12);
    // Used on the calling thread for faces and pictures. The pipeline's threads each make their
    // own, since a libdeflate compressor must not be used by two threads at once.
    const QRPdf::TCompressor compressor = QRPdf::MakeCompressor(level);
    if (!compressor)
        return fail(u"The PDF compressor could not be made"_s);

    TPdfFile file(device);
    // The second line is a comment of bytes above 127, which tells transfer tools that the file is
    // binary.
    file.Write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    // These reservations fix the numbers: catalog 1, page tree 2, info 3, resources 4. Faces
    // follow from 5 in steps of five and then pictures in steps of two, so with two faces the
    // first picture is 15.
    const int catalog = file.Reserve();
    const int pagesRoot = file.Reserve();
    const int info = file.Reserve();
    const int resourceDict = file.Reserve();
    std::vector<int> faceBase;
    for (size_t f = 0; f < resources.Faces.size(); ++f) {
        faceBase.push_back(file.Reserve());
        for (int k = 1; k < 5; ++k)
            file.Reserve();
    }
    std::vector<int> pictureBase;
    for (qsizetype p = 0; p < document.Pictures().size(); ++p) {
        pictureBase.push_back(file.Reserve());
        file.Reserve();
    }

    std::vector<TFaceUse> faceUse(resources.Faces.size());
    for (size_t f = 0; f < resources.Faces.size(); ++f) {
        // Sized by the whole face's glyph count, because glyph ids index these lists directly.
        faceUse[f].Unicode.assign(size_t(resources.Faces[f]->GlyphCount()), 0);
        faceUse[f].Used.assign(size_t(resources.Faces[f]->GlyphCount()), false);
    }
    std::vector<bool> pictureUsed(size_t(document.Pictures().size()), false);
    // Pages on the document's paper share one dictionary head; a page with
    // a paper of its own (turned or another size) gets its own media box.
    auto pageDictionary = [&](const QSizeF &size) -> QByteArray {
        // Left open after /Contents: the caller adds the reference and the closing brackets.
        return "<< /Type /Page /Parent " + Ref(pagesRoot) + " /MediaBox [0 0 " + Num(size.width()) + ' '
               + Num(size.height()) + "] /Resources " + Ref(resourceDict) + " /Contents ";
    };
    const QByteArray usualPage = pageDictionary(document.PageSize());
    std::vector<int> kids;
    if (last >= first) {
        // Called for each page in order, by one thread at a time.
        auto write = [&](QRPdf::TBuiltPage &built) {
            // Numbers are taken here rather than while pages are built, so they follow page order
            // and do not depend on which thread finished first.
            const int pageObject = file.Reserve();
            const int contentObject = file.Reserve();
            // Number counts from 1, PageSizeOf from 0.
            const QSizeF paper = document.PageSizeOf(built.Number - 1);
            file.Object(pageObject, (paper == document.PageSize() ? usualPage : pageDictionary(paper))
                                        + Ref(contentObject) + " >>");
            file.Stream(contentObject, "/Filter /FlateDecode", built.Content);
            kids.push_back(pageObject);
            // The first character a glyph showed names it for copying and searching.
            for (size_t i = 0; i < built.Use.Glyphs.size(); ++i) {
                // The upper 16 bits hold the face's index and the lower 16 the glyph id:
                // 0x00020041 is glyph 65 of face 2. Unicodes runs parallel to Glyphs.
                const quint32 key = built.Use.Glyphs[i];
                TFaceUse &use = faceUse[key >> 16];
                const quint16 glyph = quint16(key & 0xFFFF);
                if (glyph >= use.Used.size())
                    continue;
                use.Used[glyph] = true;
                if (use.Unicode[glyph] == 0)
                    use.Unicode[glyph] = built.Use.Unicodes[i];
            }
            for (int picture : built.Use.Pictures)
                pictureUsed[size_t(picture)] = true;
            // False stops the pipeline. With the buffer in between, a device error may show some
            // pages after the one that filled it.
            return !file.Failed();
        };
        // The result can be dropped, as the callback returns false just when Failed() is true, and
        // that is asked next.
        QRPdf::BuildPages(document, resources, first, last, threads, level, write);
    }
    if (file.Failed())
        return fail(file.ErrorText());

    QByteArray fonts;
    for (size_t f = 0; f < resources.Faces.size(); ++f) {
        // A face no page drew with stays out of the file.
        if (std::find(faceUse[f].Used.begin(), faceUse[f].Used.end(), true) == faceUse[f].Used.end())
            continue;
        WriteFace(file, faceBase[f], int(f), *resources.Faces[f], faceUse[f], compressor.get());
        // The name carries the face's index, so unused faces leave gaps, as in /F0 /F2, instead of
        // renaming the ones after them.
        fonts += " /F" + QByteArray::number(qsizetype(f)) + ' ' + Ref(faceBase[f]);
    }
    QByteArray pictures;
    for (size_t p = 0; p < pictureUsed.size(); ++p) {
        if (!pictureUsed[p])
            continue;
        WritePicture(file, pictureBase[p], document.Pictures().at(qsizetype(p)), document.PictureJpeg(qint32(p)),
                     compressor.get());
        pictures += " /Im" + QByteArray::number(qsizetype(p)) + ' ' + Ref(pictureBase[p]);
    }
    // One dictionary serves all pages, so it lists what the whole range used.
    file.Object(resourceDict,
                "<< /Font <<" + fonts + " >> /XObject <<" + pictures + " >> /ProcSet [/PDF /Text /ImageC] >>");
    QByteArray kidList;
    kidList.reserve(qsizetype(kids.size()) * 10);
    // Breaks the line before every tenth reference, which keeps lines short in a long document.
    for (size_t i = 0; i < kids.size(); ++i)
        kidList += (i % 10 == 0 ? "\n" : " ") + Ref(kids[i]);
    file.Object(pagesRoot,
                "<< /Type /Pages /Kids [" + kidList + "] /Count " + QByteArray::number(qsizetype(kids.size())) + " >>");
    file.Object(catalog, "<< /Type /Catalog /Pages " + Ref(pagesRoot) + " >>");
    // Without a given date the current time goes in, so two runs over the same document can differ
    // in this entry.
    const QDateTime created = options.CreationDate.isValid() ? options.CreationDate : QDateTime::currentDateTime();
    file.Object(info, "<< /Title " + TextString(document.Title()) + " /Creator " + TextString(options.Creator)
                          + " /Producer " + TextString(options.Creator) + " /CreationDate " + DateText(created)
                          + " >>");
    file.Finish(catalog, info);
    // Asked again because the objects since the last check, and the final flush, may have met the
    // first error.
    if (file.Failed())
        return fail(file.ErrorText());
    return TResult::Written;
}

} // namespace QRPdfWriter
