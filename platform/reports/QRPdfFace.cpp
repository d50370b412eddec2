#include "platform/reports/QRPdfFace.h"

#include <QFont>
#include <QRawFont>
#include <QtEndian>

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The tables a TrueType face needs to draw its glyphs, and those that kern
// them (GPOS, kern: read by the writer, left out of the subsets); the other
// layout tables are left out (the writer places glyphs itself) and so are
// bitmaps.
constexpr std::array<const char *, 17> FaceTables = {"GPOS", "OS/2", "cmap", "cvt ", "fpgm", "gasp",
                                                     "glyf", "head", "hhea", "hmtx", "kern", "loca",
                                                     "maxp", "name", "post", "prep", "vhea"};

constexpr hb_tag_t KernTag = HB_TAG('k', 'e', 'r', 'n');

hb_tag_t TagOf(const char *tag)
{
    return HB_TAG(tag[0], tag[1], tag[2], tag[3]);
}

bool HasTable(hb_face_t *face, const char *tag)
{
    hb_blob_t *blob = hb_face_reference_table(face, TagOf(tag));
    const bool has = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    return has;
}

QByteArray TableOf(hb_face_t *face, hb_tag_t tag)
{
    hb_blob_t *blob = hb_face_reference_table(face, tag);
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob, &length);
    QByteArray table(data, qsizetype(length));
    hb_blob_destroy(blob);
    return table;
}

// Whether the face has pair kerning: a legacy kern table, or a GPOS kern
// feature.
bool FaceKerns(hb_face_t *face)
{
    if (HasTable(face, "kern"))
        return true;
    hb_tag_t tags[64];
    for (unsigned start = 0;;) {
        unsigned count = 64;
        hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GPOS, start, &count, tags);
        if (std::find(tags, tags + count, KernTag) != tags + count)
            return true;
        if (count < 64)
            return false;
        start += count;
    }
}

// An sfnt file of the tables, in tag order as the format wants them. It
// only feeds HarfBuzz, which reads no checksums (the subsets it makes carry
// their own): summing a CJK face's outlines would cost more than the rest.
QByteArray SfntOf(const std::vector<std::pair<QByteArray, QByteArray>> &tables)
{
    const auto count = quint16(tables.size());
    quint16 power = 1;
    quint16 selector = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    QByteArray out;
    auto u16 = [&out](quint16 v) { out.append(char(v >> 8)).append(char(v & 0xff)); };
    auto u32 = [&out](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xff));
    };
    u32(0x00010000);
    u16(count);
    u16(quint16(power * 16));
    u16(selector);
    u16(quint16(count * 16 - power * 16));
    quint32 offset = 12 + 16 * quint32(count);
    for (const auto &[tag, data] : tables) {
        out.append(tag);
        u32(0);
        u32(offset);
        u32(quint32(data.size()));
        offset += quint32((data.size() + 3) & ~3);
    }
    for (const auto &[tag, data] : tables) {
        out.append(data);
        out.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
    }
    return out;
}

// A standalone face of those of FaceTables that `tableData` (a tag to the
// table's data, empty when the face has none) gives.
template <class TableData>
QByteArray FaceProgram(TableData tableData)
{
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    for (const char *tag : FaceTables) {
        QByteArray data = tableData(tag);
        if (!data.isEmpty())
            tables.emplace_back(QByteArray(tag), std::move(data));
    }
    return SfntOf(tables);
}

qint16 S16(const QByteArray &table, int offset)
{
    // A missing or short table reads as 0, so callers need no check of their own.
    if (offset + 2 > table.size())
        return 0;
    return qFromBigEndian<qint16>(table.constData() + offset);
}

} // namespace

namespace {

// Bold and italic drawn from a face that has neither: the writer slants or
// strokes its outlines.
bool SimulatesBold(const QFont &font, const QRawFont &raw)
{
    return font.bold() && raw.weight() < QFont::DemiBold;
}

bool SimulatesItalic(const QFont &font, const QRawFont &raw)
{
    return font.italic() && raw.style() == QFont::StyleNormal;
}

QString KeyOf(const QFont &font, const QRawFont &raw)
{
    return raw.familyName() + u'|' + raw.styleName() + (SimulatesBold(font, raw) ? u"|b"_s : QString())
           + (SimulatesItalic(font, raw) ? u"|i"_s : QString());
}

} // namespace

QString TQRPdfFace::KeyOf(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    return raw.isValid() ? ::KeyOf(font, raw) : QString();
}

namespace {

// The face in the font file Qt loaded it from, mapped rather than read:
// only the pages of the glyphs a report uses are ever touched. Fontconfig
// names the files of the family and style; the one whose head and maxp
// tables are Qt's is the face. Nullptr when none is (a font Qt was given
// as data, say).
hb_face_t *FileFace(const QRawFont &raw)
{
    const QByteArray family = raw.familyName().toUtf8();
    const QByteArray style = raw.styleName().toUtf8();
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8 *>(style.constData()));
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!fonts)
        return nullptr;
    const QByteArray head = raw.fontTable("head");
    const QByteArray maxp = raw.fontTable("maxp");
    hb_face_t *found = nullptr;
    for (int i = 0; i < fonts->nfont && !found; ++i) {
        FcChar8 *file = nullptr;
        int index = 0;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch
            || FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index) != FcResultMatch)
            continue;
        hb_blob_t *blob = hb_blob_create_from_file_or_fail(reinterpret_cast<const char *>(file));
        if (!blob)
            continue;
        hb_face_t *face = hb_face_create(blob, unsigned(index));
        hb_blob_destroy(blob);
        if (!head.isEmpty() && TableOf(face, HB_TAG('h', 'e', 'a', 'd')) == head
            && TableOf(face, HB_TAG('m', 'a', 'x', 'p')) == maxp)
            found = face;
        else
            hb_face_destroy(face);
    }
    FcFontSetDestroy(fonts);
    return found;
}

// The face as a standalone sfnt of Qt's tables: for faces fontconfig does
// not know.
hb_face_t *CopiedFace(const QRawFont &raw, QByteArray &program)
{
    program = FaceProgram([&raw](const char *tag) { return raw.fontTable(tag); });
    hb_blob_t *blob =
        hb_blob_create(program.constData(), unsigned(program.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t *face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    return face;
}

} // namespace

std::unique_ptr<TQRPdfFace> TQRPdfFace::FromFont(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return nullptr;
    std::unique_ptr<TQRPdfFace> face(new TQRPdfFace);
    face->m_face = FileFace(raw);
    if (!face->m_face)
        face->m_face = CopiedFace(raw, face->m_program);
    hb_face_make_immutable(face->m_face);
    for (const char *tag : {"glyf", "loca", "head", "hmtx", "cmap"}) {
        if (!HasTable(face->m_face, tag))
            return nullptr;
    }
    face->m_font = hb_font_create(face->m_face);
    hb_font_make_immutable(face->m_font);
    face->m_unitsPerEm = int(std::max(16u, hb_face_get_upem(face->m_face)));
    const unsigned glyphs = hb_face_get_glyph_count(face->m_face);
    if (glyphs == 0 || glyphs > 0xFFFF)
        return nullptr;
    face->m_advances.resize(glyphs);
    for (unsigned g = 0; g < glyphs; ++g)
        face->m_advances[g] = int(hb_font_get_glyph_h_advance(face->m_font, g));
    face->m_bmp = std::make_unique<std::atomic<quint32>[]>(0x10000);
    face->m_kerning = FaceKerns(face->m_face);

    face->m_key = ::KeyOf(font, raw);
    QString name = raw.familyName() + u'-' + raw.styleName();
    name.remove(u' ');
    for (QChar &c : name) {
        // A PDF name of the face: plain printable ASCII without delimiters.
        if (c.unicode() < 0x21 || c.unicode() > 0x7e || QStringView(u"()<>[]{}/%#").contains(c))
            c = u'-';
    }
    face->m_postScriptName = name;
    face->m_bold = SimulatesBold(font, raw);
    face->m_italic = SimulatesItalic(font, raw);

    // Qt's line metrics at a large size, per em.
    QRawFont large = raw;
    large.setPixelSize(1000);
    face->m_ascent = large.ascent() / 1000.0;
    face->m_descent = large.descent() / 1000.0;
    face->m_leading = large.leading() / 1000.0;
    const QByteArray head = raw.fontTable("head");
    face->m_boundingBox = QRectF(QPointF(S16(head, 36), S16(head, 38)), QPointF(S16(head, 40), S16(head, 42)));
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() >= 90 && S16(os2, 0) >= 2 && S16(os2, 88) > 0)
        face->m_capHeight = S16(os2, 88);
    else
        face->m_capHeight = int(std::lround(face->m_ascent * face->m_unitsPerEm));
    return face;
}

TQRPdfFace::~TQRPdfFace()
{
    // The handles go first: m_program, which they read, is destroyed after this body.
    hb_font_destroy(m_font);
    hb_face_destroy(m_face);
}

quint16 TQRPdfFace::LookUp(char32_t c) const
{
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(m_font, c, &glyph) || glyph > 0xFFFF)
        return 0;
    return quint16(glyph);
}

quint16 TQRPdfFace::Glyph(char32_t c) const
{
    if (c > 0xFFFF)
        return LookUp(c);
    // Every thread that looks a character up finds the same glyph: relaxed
    // order is enough.
    std::atomic<quint32> &slot = m_bmp[c];
    // A character the face lacks is cached too, as 1 for glyph 0, so it is not searched for again.
    const quint32 known = slot.load(std::memory_order_relaxed);
    if (known != 0)
        return quint16(known - 1);
    const quint16 glyph = LookUp(c);
    slot.store(quint32(glyph) + 1, std::memory_order_relaxed);
    return glyph;
}

bool TQRPdfFace::Kerning(const char32_t *chars, size_t count, hb_buffer_t *buffer, std::vector<int> &adjust) const
{
    if (!m_kerning || count < 2)
        return false;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t *>(chars), int(count), 0, int(count));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    // Kerning alone: substitutions would change the glyphs the writer chose.
    static const hb_feature_t features[] = {
        {KernTag, 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('r', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'c', 'm', 'p'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'o', 'c', 'l'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    hb_shape(m_font, buffer, features, sizeof features / sizeof *features);
    unsigned shaped = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &shaped);
    const hb_glyph_position_t *position = hb_buffer_get_glyph_positions(buffer, &shaped);
    if (shaped != count)
        return false;
    adjust.resize(count);
    for (unsigned i = 0; i < shaped; ++i) {
        if (info[i].cluster != i || info[i].codepoint != Glyph(chars[i]))
            return false;
        adjust[i] = int(position[i].x_advance) - Advance(quint16(info[i].codepoint));
    }
    return true;
}

QByteArray TQRPdfFace::Program() const
{
    if (!m_program.isEmpty())
        return m_program;
    return FaceProgram([this](const char *tag) { return TableOf(m_face, TagOf(tag)); });
}

QByteArray TQRPdfFace::Subset(const std::vector<quint16> &glyphs) const
{
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    if (!input)
        return {};
    hb_set_t *set = hb_subset_input_glyph_set(input);
    hb_set_add(set, 0);
    for (quint16 g : glyphs)
        hb_set_add(set, g);
    // The pages name glyphs by their ids in the whole face.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    // The tables that draw the glyphs, no more: the pages carry the kerning,
    // a PDF reader reads no layout tables, and bitmaps are for screens.
    hb_set_t *dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    hb_tag_t tags[64];
    for (unsigned start = 0;;) {
        unsigned count = 64;
        hb_face_get_table_tags(m_face, start, &count, tags);
        for (unsigned i = 0; i < count; ++i)
            hb_set_add(dropped, tags[i]);
        if (count < 64)
            break;
        start += count;
    }
    for (const char *tag : FaceTables)
        hb_set_del(dropped, TagOf(tag));
    hb_set_add(dropped, HB_OT_TAG_GPOS);
    hb_set_add(dropped, KernTag);
    hb_face_t *subset = hb_subset_or_fail(m_face, input);
    hb_subset_input_destroy(input);
    if (!subset)
        return {};
    hb_blob_t *blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob, &length);
    QByteArray program(data, qsizetype(length));
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    return program;
}
