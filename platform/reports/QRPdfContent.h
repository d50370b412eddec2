#pragma once

#include <QByteArray>
#include <QRgb>

#include <memory>
#include <vector>

class TQRDocument;
class TQRPdfFace;
struct hb_buffer_t;
struct TQRPageItem;
struct TQRPreparedPage;

namespace QRPdf {

/// Appends a number as PDF writes it: at most two decimals, no trailing
/// zeros, and a blank.
void AppendNumber(QByteArray &out, double value);

} // namespace QRPdf

/// How the PDF writer prints one font of the document: the faces it draws
/// with (the one Qt chose first, then faces for characters that one lacks),
/// its size and Qt's line metrics.
struct TQRPdfFont
{
    std::vector<int> Faces; ///< indices into TQRPdfResources::Faces
    double Size = 9;        ///< the em in points
    bool Underline = false;
    bool StrikeOut = false;
};

/// The faces and fonts of one document, shared (read-only) by the threads
/// that build pages.
struct TQRPdfResources
{
    TQRPdfResources();
    ~TQRPdfResources();
    std::vector<std::unique_ptr<TQRPdfFace>> Faces;
    std::vector<TQRPdfFont> Fonts; ///< by document font index
};

/// What one page needs besides its content: the glyphs shown, each with the
/// character it shows (for the ToUnicode maps), and the pictures drawn.
struct TQRPdfPageUse
{
    std::vector<quint32> Glyphs;    ///< face << 16 | glyph, sorted, unique
    std::vector<char32_t> Unicodes; ///< the character of each glyph
    std::vector<int> Pictures;      ///< sorted, unique
    void Clear();
};

/// Builds the content stream of a page from its display list: text as glyph
/// runs of the page's fonts (/F<face>), one positioning and one show
/// operator per run, lines, boxes, fills and pictures (/Im<index>). Points
/// are the document's, turned so that y runs upwards from the paper's
/// bottom edge. One builder per thread.
class TQRPdfContentBuilder
{
public:
    TQRPdfContentBuilder(const TQRDocument &document, const TQRPdfResources &resources);
    ~TQRPdfContentBuilder();
    TQRPdfContentBuilder(const TQRPdfContentBuilder &) = delete;
    TQRPdfContentBuilder &operator=(const TQRPdfContentBuilder &) = delete;

    /// The page's content stream (not compressed) into `content`, what it
    /// uses into `use`; `pageHeight` is its paper's, in points.
    void Build(const TQRPreparedPage &page, double pageHeight, QByteArray &content, TQRPdfPageUse &use);

private:
    // The lines of the text item being written: glyph runs of one face
    // each, in buffers kept from item to item.
    struct TGlyphRun
    {
        int Face = -1;
        size_t First = 0; // into m_runGlyphs
        size_t Count = 0;
        double Width = 0; // points
        bool Kerned = false;
    };
    struct TLine
    {
        size_t FirstRun = 0; // into m_runs
        size_t RunCount = 0;
        double Width = 0;
    };
    struct TPlaced
    {
        int Face;
        quint16 Glyph;
        char32_t Char;
        double Advance; // points, kerned
        int Kern;       // font units
    };
    struct TShapeBufferDeleter
    {
        void operator()(hb_buffer_t *buffer) const;
    };

    void Text(const TQRPageItem &item);
    void Lines(const TQRPageItem &item, const TQRPdfFont &font);
    void StartLine();
    void Kern(const TQRPdfFont &font);
    void AppendGlyph(const TPlaced &placed);
    void Frame(const TQRPageItem &item);
    void Shape(const TQRPageItem &item);
    void Fill(double left, double top, double width, double height, QRgb color);
    void LineItem(const TQRPageItem &item);
    void Picture(const TQRPageItem &item);

    void BeginText();
    void EndText();
    void SetFill(QRgb color);
    void SetStroke(QRgb color);
    void SetPen(quint16 pen);
    void ResetState();
    void Num(double value);
    void Op(const char *op);
    double Y(double top) const { return m_pageHeight - top; }

    const TQRDocument &m_document;
    const TQRPdfResources &m_resources;
    double m_pageHeight = 0;
    QByteArray *m_out = nullptr;
    TQRPdfPageUse *m_use = nullptr;
    std::vector<std::pair<quint32, char32_t>> m_glyphs; // the page's, each once
    std::vector<std::vector<int>> m_seen;               // by face and glyph: the page stamp it was last seen on
    int m_pageStamp = 0;
    std::vector<TLine> m_lines;
    std::vector<TGlyphRun> m_runs;
    std::vector<quint16> m_runGlyphs;
    std::vector<int> m_runKerns; // font units, by glyph of m_runGlyphs
    std::unique_ptr<hb_buffer_t, TShapeBufferDeleter> m_shapeBuffer;
    std::vector<char32_t> m_kernChars;
    std::vector<int> m_kernAdjust;
    std::vector<TPlaced> m_word;

    // The graphics state as written so far.
    bool m_inText = false;
    QRgb m_fill = 0;
    bool m_fillSet = false;
    QRgb m_stroke = 0;
    bool m_strokeSet = false;
    double m_lineWidth = -1;
    int m_dash = -1;
    int m_textFace = -1;
    double m_textSize = -1;
    int m_renderMode = 0;
};
