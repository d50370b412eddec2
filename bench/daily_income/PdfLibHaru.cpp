// The comparison writer on libharu: its TrueType loader (which embeds the
// glyphs used) with its UTF-8 encoder, the whole document in memory until
// it is saved, as libharu works.

#include "PdfLibraries.h"

#include "platform/reports/QRDocument.h"

#include <hpdf.h>

#include <QFile>

#include <memory>

using namespace Qt::StringLiterals;

namespace PdfLibraries {

namespace {

// Lets a unique_ptr own the document, so that each return from WriteWithLibHaru frees it along
// with its pages and fonts.
struct TDocDeleter
{
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};

// libharu's error callback; data is the QString given to HPDF_New. Only the first error is kept,
// so later ones cannot hide the cause. The status is in hexadecimal, the detail in decimal.
void OnError(HPDF_STATUS status, HPDF_STATUS detail, void *data)
{
    auto *error = static_cast<QString *>(data);
    if (error->isEmpty())
        *error = u"libharu error %1 (%2)"_s.arg(status, 0, 16).arg(detail);
}

// Draws Replay's calls on the current page. PDF measures y upwards from the bottom edge, so each y
// is subtracted from the page height. The document and font are borrowed and must outlive the
// canvas.
class THaruCanvas : public TCanvas
{
public:
    THaruCanvas(HPDF_Doc doc, HPDF_Font font) : m_doc(doc), m_font(font) {}

    bool BeginPage(double width, double height) override
    {
        m_page = HPDF_AddPage(m_doc);
        if (!m_page)
            return false;
        HPDF_Page_SetWidth(m_page, HPDF_REAL(width));
        HPDF_Page_SetHeight(m_page, HPDF_REAL(height));
        m_height = height;
        return true;
    }
    double TextWidth(const QByteArray &utf8, double size) override
    {
        // libharu measures with the page's current font, so it is set first; a page must have been
        // begun.
        HPDF_Page_SetFontAndSize(m_page, m_font, HPDF_REAL(size));
        return HPDF_Page_TextWidth(m_page, utf8.constData());
    }
    void Text(double x, double baseline, const QByteArray &utf8, double size, quint32 rgb) override
    {
        HPDF_Page_SetRGBFill(m_page, Red(rgb), Green(rgb), Blue(rgb));
        // Text may be shown only between BeginText and EndText.
        HPDF_Page_BeginText(m_page);
        HPDF_Page_SetFontAndSize(m_page, m_font, HPDF_REAL(size));
        HPDF_Page_TextOut(m_page, HPDF_REAL(x), HPDF_REAL(m_height - baseline), utf8.constData());
        HPDF_Page_EndText(m_page);
    }
    void Line(double x1, double y1, double x2, double y2, double width, quint32 rgb) override
    {
        HPDF_Page_SetRGBStroke(m_page, Red(rgb), Green(rgb), Blue(rgb));
        HPDF_Page_SetLineWidth(m_page, HPDF_REAL(width));
        HPDF_Page_MoveTo(m_page, HPDF_REAL(x1), HPDF_REAL(m_height - y1));
        HPDF_Page_LineTo(m_page, HPDF_REAL(x2), HPDF_REAL(m_height - y2));
        HPDF_Page_Stroke(m_page);
    }
    void Fill(double left, double top, double width, double height, quint32 rgb) override
    {
        HPDF_Page_SetRGBFill(m_page, Red(rgb), Green(rgb), Blue(rgb));
        // The rectangle starts at its lower left corner, so the height comes off too: top 100 and
        // height 20 on a page 842 high give 722.
        HPDF_Page_Rectangle(m_page, HPDF_REAL(left), HPDF_REAL(m_height - top - height), HPDF_REAL(width),
                            HPDF_REAL(height));
        HPDF_Page_Fill(m_page);
    }
    // The drawing calls above ignore their return values; an error in any of them shows here,
    // through the document's error state.
    bool EndPage() override { return HPDF_GetError(m_doc) == HPDF_OK; }

private:
    // Each channel becomes 0 to 1: 0xff8000 gives 1, about 0.5 and 0.
    static HPDF_REAL Red(quint32 rgb) { return HPDF_REAL((rgb >> 16) & 0xff) / 255; }
    static HPDF_REAL Green(quint32 rgb) { return HPDF_REAL((rgb >> 8) & 0xff) / 255; }
    static HPDF_REAL Blue(quint32 rgb) { return HPDF_REAL(rgb & 0xff) / 255; }

    HPDF_Doc m_doc;
    HPDF_Font m_font;
    HPDF_Page m_page = nullptr;
    double m_height = 0;
};

} // namespace

bool WriteWithLibHaru(const TQRDocument &document, const TFace &face, const QString &fileName, QString *error)
{
    // Declared before the document so that it is destroyed after it, since the callback holds its
    // address.
    QString failure;
    const std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, TDocDeleter> doc(HPDF_New(OnError, &failure));
    // Adds libharu's own message, if there is one, to the failed step.
    auto fail = [&](const QString &what) {
        if (error)
            *error = what + (failure.isEmpty() ? QString() : u": "_s + failure);
        return false;
    };
    if (!doc)
        return fail(u"HPDF_New failed"_s);
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    // Must come before HPDF_GetFont, which looks up the "UTF-8" encoder by name.
    HPDF_UseUTFEncodings(doc.get());
    const QByteArray file = QFile::encodeName(face.File);
    // A collection needs the index of the face within it; a plain TrueType file has just one.
    // HPDF_TRUE embeds the font.
    const char *name = face.File.endsWith(u".ttc"_s, Qt::CaseInsensitive)
                           ? HPDF_LoadTTFontFromFile2(doc.get(), file.constData(), HPDF_UINT(face.Index), HPDF_TRUE)
                           : HPDF_LoadTTFontFromFile(doc.get(), file.constData(), HPDF_TRUE);
    if (!name)
        return fail(u"the face could not be loaded"_s);
    const HPDF_Font font = HPDF_GetFont(doc.get(), name, "UTF-8");
    if (!font)
        return fail(u"no UTF-8 font"_s);
    THaruCanvas canvas(doc.get(), font);
    if (!Replay(document, canvas))
        return fail(u"drawing failed"_s);
    if (HPDF_SaveToFile(doc.get(), QFile::encodeName(fileName).constData()) != HPDF_OK)
        return fail(u"saving failed"_s);
    return true;
}

} // namespace PdfLibraries
