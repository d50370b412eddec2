// The comparison writer on PoDoFo: a streamed document (pages written as
// they are finished), the face subset through PoDoFo's TrueType subsetter
// with an identity encoding, drawn with its painter.

#include "PdfLibraries.h"

#include "platform/reports/QRDocument.h"

#include <podofo/podofo.h>

#include <QFile>

#include <memory>

using namespace Qt::StringLiterals;

namespace PdfLibraries {

namespace {

// Draws a report's pages into a PDF file by turning the canvas calls that Replay is given into
// PoDoFo painter calls. WriteWithPodofo opens the streamed document, makes one subset font and
// lends both to the canvas, which keeps references and owns neither. Callers measure y from the
// top of the page and PDF from the bottom, so each drawing call flips it with the height BeginPage
// stored; BeginPage must therefore come before any drawing, and EndPage closes the page.
class TPodofoCanvas : public TCanvas
{
public:
    TPodofoCanvas(PoDoFo::PdfStreamedDocument &document, PoDoFo::PdfFont &font) : m_document(document), m_font(font) {}

    bool BeginPage(double width, double height) override
    {
        PoDoFo::PdfPage *page = m_document.CreatePage(PoDoFo::PdfRect(0, 0, width, height));
        if (!page)
            return false;
        m_painter.SetPage(page);
        m_height = height;
        // Forgets the size so that the first text of the new page sets the font again; a PDF page
        // does not inherit the font chosen on the page before.
        m_size = -1;
        return true;
    }
    double TextWidth(const QByteArray &utf8, double size) override
    {
        // The metrics measure at the font's current size, so it has to be set before measuring
        // too.
        SetSize(size);
        return m_font.GetFontMetrics()->StringWidth(String(utf8));
    }
    void Text(double x, double baseline, const QByteArray &utf8, double size, quint32 rgb) override
    {
        SetSize(size);
        m_painter.SetColor(Red(rgb), Green(rgb), Blue(rgb));
        m_painter.DrawText(x, m_height - baseline, String(utf8));
    }
    void Line(double x1, double y1, double x2, double y2, double width, quint32 rgb) override
    {
        m_painter.SetStrokingColor(Red(rgb), Green(rgb), Blue(rgb));
        m_painter.SetStrokeWidth(width);
        m_painter.DrawLine(x1, m_height - y1, x2, m_height - y2);
    }
    void Fill(double left, double top, double width, double height, quint32 rgb) override
    {
        m_painter.SetColor(Red(rgb), Green(rgb), Blue(rgb));
        // The rectangle is placed by its lower left corner: on a page 842 high, top 100 and height
        // 20 give y = 722.
        m_painter.Rectangle(left, m_height - top - height, width, height);
        m_painter.Fill();
    }
    bool EndPage() override
    {
        m_painter.FinishPage();
        return true;
    }

private:
    // Colours are 0xRRGGBB and PoDoFo takes parts from 0 to 1: 0xff8000 gives 1, 0.502 and 0.
    // Higher bits are ignored.
    static double Red(quint32 rgb) { return double((rgb >> 16) & 0xff) / 255; }
    static double Green(quint32 rgb) { return double((rgb >> 8) & 0xff) / 255; }
    static double Blue(quint32 rgb) { return double(rgb & 0xff) / 255; }
    static PoDoFo::PdfString String(const QByteArray &utf8)
    {
        return PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8 *>(utf8.constData()), utf8.size());
    }
    void SetSize(double size)
    {
        if (size == m_size)
            return;
        // The size goes to the font first, because the painter takes it from the font when SetFont
        // is called.
        m_font.SetFontSize(float(size));
        m_painter.SetFont(&m_font);
        m_size = size;
    }

    PoDoFo::PdfStreamedDocument &m_document;
    PoDoFo::PdfFont &m_font;
    PoDoFo::PdfPainter m_painter;
    double m_height = 0;
    double m_size = -1;
};

} // namespace

bool WriteWithPodofo(const TQRDocument &document, const TFace &face, const QString &fileName, QString *error)
{
    try {
        PoDoFo::PdfStreamedDocument pdf(QFile::encodeName(fileName).constData());
        const QByteArray file = QFile::encodeName(face.File);
        // The encoding is the font's to delete.
        PoDoFo::PdfFont *font = pdf.CreateFontSubset(
            "bench face", false, false, false, new PoDoFo::PdfIdentityEncoding(0, 0xffff, true), file.constData());
        if (!font) {
            if (error)
                *error = u"PoDoFo could not load the face"_s;
            return false;
        }
        TPodofoCanvas canvas(pdf, *font);
        if (!Replay(document, canvas)) {
            if (error)
                *error = u"drawing failed"_s;
            return false;
        }
        // Finishes the file inside the try block, so an error raised while closing is also
        // reported as a failure.
        pdf.Close();
        return true;
    } catch (const PoDoFo::PdfError &e) {
        if (error)
            *error = u"PoDoFo: %1"_s.arg(QString::fromLatin1(PoDoFo::PdfError::ErrorName(e.GetError())));
        return false;
    }
}

} // namespace PdfLibraries
