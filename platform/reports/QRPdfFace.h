#pragma once

#include "moxplatform_export.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QFont;
struct hb_buffer_t;
struct hb_face_t;
struct hb_font_t;

/// A font face as the PDF writer embeds it: the face Qt draws a font with,
/// mapped from its font file (taken out of its collection when the file
/// holds several) or copied from Qt's tables, its glyphs by character and
/// their advances, and subsets of it.
///
/// Glyph() and Advance() may be called from several threads at once.
class MOXPLATFORM_EXPORT TQRPdfFace
{
public:
    /// The face Qt uses for `font` (its first family that resolves); nullptr
    /// when the face has no TrueType outlines.
    static std::unique_ptr<TQRPdfFace> FromFont(const QFont &font);
    ~TQRPdfFace();
    TQRPdfFace(const TQRPdfFace &) = delete;
    TQRPdfFace &operator=(const TQRPdfFace &) = delete;

    /// Family, style and the simulated bold and italic: document fonts of
    /// one face share it.
    QString Key() const { return m_key; }
    /// The key of the face FromFont would make, without making it; empty
    /// when Qt has no face for the font.
    static QString KeyOf(const QFont &font);
    /// The face's PostScript name, or its family without blanks.
    QString PostScriptName() const { return m_postScriptName; }
    int UnitsPerEm() const { return m_unitsPerEm; }
    int GlyphCount() const { return int(m_advances.size()); }
    /// The glyph of a character; 0 when the face has none.
    quint16 Glyph(char32_t c) const;
    /// The advance of a glyph in font units.
    int Advance(quint16 glyph) const { return glyph < m_advances.size() ? m_advances[glyph] : 0; }
    /// Ascent and descent as Qt lays text out, per em (descent positive).
    double Ascent() const { return m_ascent; }
    double Descent() const { return m_descent; }
    double Leading() const { return m_leading; }
    /// In font units, for the font descriptor.
    QRectF BoundingBox() const { return m_boundingBox; }
    int CapHeight() const { return m_capHeight; }
    /// Whether the face kerns pairs of glyphs (Latin faces mostly do; the
    /// Ming faces do not).
    bool HasKerning() const { return m_kerning; }
    /// The kerning of a run of characters, as Qt lays it out: for each
    /// character the font units its glyph's advance changes by. False (and
    /// `adjust` untouched) when the face does not kern or the run's glyphs
    /// are not one for each character. `buffer` is the caller's scratch
    /// buffer (hb_buffer_create), one per thread.
    bool Kerning(const char32_t *chars, size_t count, hb_buffer_t *buffer, std::vector<int> &adjust) const;
    bool Bold() const { return m_bold; }
    bool Italic() const { return m_italic; }

    /// A TrueType font program of the whole face, standing alone (out of
    /// its collection), with the tables the writer uses.
    QByteArray Program() const;
    /// A TrueType font program holding the glyphs (and what they are made
    /// of) at their own glyph ids; empty when subsetting failed.
    QByteArray Subset(const std::vector<quint16> &glyphs) const;

private:
    TQRPdfFace() = default;
    quint16 LookUp(char32_t c) const;

    QString m_key;
    QString m_postScriptName;
    QByteArray m_program; // the face's own copy, when it is not mapped from its file
    hb_face_t *m_face = nullptr;
    hb_font_t *m_font = nullptr;
    int m_unitsPerEm = 1000;
    std::vector<int> m_advances;
    // Glyphs of the basic multilingual plane, looked up once: glyph + 1, 0 unknown.
    std::unique_ptr<std::atomic<quint32>[]> m_bmp;
    double m_ascent = 0.8;
    double m_descent = 0.2;
    double m_leading = 0;
    QRectF m_boundingBox;
    int m_capHeight = 700;
    bool m_kerning = false;
    bool m_bold = false;
    bool m_italic = false;
};
