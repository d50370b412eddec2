/*
 * Turns a report layout into pages and prints them, and converts between report units and design
 * pixels. Print and Preview both go through Prepare, which creates the TQRPrinter on first use and
 * runs a TQRPreparation that fills it; Print then sends these pages to a QPrinter set up by
 * ApplyTo. While m_preparation is set a pass is running, and NewPage, LastPage and PageNumber
 * answer from it. ArrangeBands and paintEvent serve the design surface, where geometry is in
 * pixels at 96 dpi.
 */
#include "platform/reports/QuickRep.h"

#include "platform/core/Font.h"
#include "platform/data/DataSet.h"
#include "platform/reports/Picture.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRPage.h"
#include "platform/reports/QRPreparation.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QRUnits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

// ---- TQRPrinterSettings

TQRPrinterSettings::TQRPrinterSettings(QObject *parent) : TPersistent(parent) {}

TQRPrinterSettings::~TQRPrinterSettings() = default;

QStringList TQRPrinterSettings::PrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

namespace {
QString &PdfFileOverride()
{
    static QString fileName;
    return fileName;
}
} // namespace

void TQRPrinterSettings::SetPrintToPdfFile(const QString &fileName)
{
    PdfFileOverride() = fileName;
}

QString TQRPrinterSettings::PrintToPdfFile()
{
    return PdfFileOverride();
}

void TQRPrinterSettings::ApplyTo(QPrinter &printer) const
{
    if (!PdfFileOverride().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PdfFileOverride());
    }
    const QStringList names = PrinterNames();
    // A PDF override must win here: setting a valid printer name would switch QPrinter back to
    // native output. An index of -1 or past the installed printers leaves the default printer.
    if (PdfFileOverride().isEmpty() && m_printerIndex >= 0 && m_printerIndex < names.size())
        printer.setPrinterName(names.at(m_printerIndex));
    printer.setCopyCount(m_copies);
    if (m_firstPage > 0 || m_lastPage > 0)
        printer.setFromTo(std::max(1, m_firstPage), m_lastPage > 0 ? m_lastPage : 0);
}

// ---- TQuickRep

TQuickRep::TQuickRep(TComponent *owner, QWidget *parent)
    : TQRPrintable(owner, parent),
      m_page(new TQRPage(this)),
      m_picture(new TPicture(this)),
      m_printerSettings(new TQRPrinterSettings(this))
{
    // The design surface shows the paper at 96 dpi.
    const QSizeF paper = m_page->PrintedSizeMM();
    // The casts drop fractions: a paper of 210 by 297 mm gives 793 by 1122 pixels.
    resize(int(QRUnits::MMToPixels(paper.width())), int(QRUnits::MMToPixels(paper.height())));
}

TQuickRep::~TQuickRep()
{
    // Free the pages before the bands they were made from.
    delete m_printer.data();
}

void TQuickRep::SetPage(TQRPage *page)
{
    if (page)
        m_page->Assign(page);
}

void TQuickRep::SetUnits(TQRUnit units)
{
    m_units = units;
}

TDataSet *TQuickRep::DataSet() const
{
    // m_dataSet is a QPointer, so a data set destroyed elsewhere reads as nullptr here instead of
    // dangling.
    return qobject_cast<TDataSet *>(m_dataSet.data());
}

void TQuickRep::SetDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
}

void TQuickRep::SetZoom(int zoom)
{
    m_zoom = std::clamp(zoom, 10, 1000);
}

void TQuickRep::SetPicture(TPicture *picture)
{
    if (picture)
        m_picture->Assign(picture);
}

void TQuickRep::SetPrinterSettings(TQRPrinterSettings *settings)
{
    if (settings)
        m_printerSettings->Assign(settings);
}

QList<TQRCustomBand *> TQuickRep::Bands() const
{
    QList<TQRCustomBand *> bands;
    for (QObject *child : children()) {
        if (auto *band = qobject_cast<TQRCustomBand *>(child))
            bands.append(band);
    }
    return bands;
}

// Sorts the non-child bands by rank, moves the footers linked to groups in front of other footers,
// then stacks everything downwards. With groups G1 and G2, their footers F1 and F2, a detail and a
// summary, the result is G1, G2, detail, F2, F1, summary.
void TQuickRep::ArrangeBands()
{
    // The order bands print in; child bands follow their parent.
    auto rank = [](const TQRCustomBand *band) {
        switch (band->BandType()) {
        case TQRCustomBand::rbPageHeader:
            return 0;
        case TQRCustomBand::rbTitle:
            return 1;
        case TQRCustomBand::rbColumnHeader:
            return 2;
        case TQRCustomBand::rbGroupHeader:
            return 3;
        case TQRCustomBand::rbDetail:
            return 4;
        case TQRCustomBand::rbSubDetail:
            return 5;
        case TQRCustomBand::rbGroupFooter:
            return 6;
        case TQRCustomBand::rbSummary:
            return 7;
        case TQRCustomBand::rbPageFooter:
            return 8;
        case TQRCustomBand::rbChild:
            break;
        }
        return 9;
    };
    QList<TQRCustomBand *> bands = Bands();
    QList<TQRCustomBand *> ordered;
    for (TQRCustomBand *band : bands) {
        if (band->BandType() != TQRCustomBand::rbChild)
            ordered.append(band);
    }
    // Must be stable: groups share rank 3, and their child order decides which is the outer one.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&rank](const TQRCustomBand *a, const TQRCustomBand *b) { return rank(a) < rank(b); });
    // Group footers in reverse order of their groups, innermost first.
    QList<TQRCustomBand *> footers;
    QList<TQRCustomBand *> rest;
    for (TQRCustomBand *band : ordered) {
        if (auto *group = qobject_cast<TQRGroup *>(band); group && group->FooterBand())
            footers.prepend(group->FooterBand());
    }
    for (TQRCustomBand *band : ordered) {
        if (!footers.contains(band))
            rest.append(band);
    }
    // Rank 6 and up are group footers no group links to, the summary and the page footer; without
    // any of them footerAt is the end of the list.
    const qsizetype footerAt =
        std::find_if(rest.begin(), rest.end(), [&rank](const TQRCustomBand *b) { return rank(b) >= 6; }) - rest.begin();
    // Inserting from the back at one fixed position keeps the list's order: F1 goes in first, then
    // F2 pushes it down.
    for (qsizetype i = footers.size() - 1; i >= 0; --i)
        rest.insert(footerAt, footers.at(i));
    const int left = int(QRUnits::MMToPixels(m_page->LeftMarginMM()));
    const int width = std::max(0, this->width() - left - int(QRUnits::MMToPixels(m_page->RightMarginMM())));
    int y = int(QRUnits::MMToPixels(m_page->TopMarginMM()));
    // Recursive, so a child band directly follows its parent and brings its own children before
    // the parent's next child. y is shared by the calls and grows by each band's height.
    std::function<void(TQRCustomBand *)> place = [&](TQRCustomBand *band) {
        band->SetBounds(left, y, width, band->Height());
        y += band->Height();
        for (TQRCustomBand *child : bands) {
            if (auto *c = qobject_cast<TQRChildBand *>(child); c && c->ParentBand() == band)
                place(child);
        }
    };
    for (TQRCustomBand *band : rest)
        place(band);
}

QStringList TQuickRep::CheckExpressions() const
{
    QStringList faults;
    auto check = [&faults](const TComponent *component, const QString &text) {
        const QString fault = TQRExpression::SyntaxError(text);
        if (!fault.isEmpty())
            faults.append(component->Name() + u".Expression: "_s + fault);
    };
    for (TQRCustomBand *band : Bands()) {
        // A group's own expression is checked first and then, as for every band, the expressions
        // placed directly on it; more deeply nested ones are not visited.
        if (auto *group = qobject_cast<TQRGroup *>(band))
            check(group, group->Expression());
        for (QObject *child : band->children()) {
            if (auto *expr = qobject_cast<TQRExpr *>(child))
                check(expr, expr->Expression());
        }
    }
    return faults;
}

bool TQuickRep::Prepare()
{
    // Refused before the try block, so a handler that calls Prepare during a pass does not clear
    // the pages being made.
    if (m_preparation)
        throw EInvalidOperation(u"The report %1 is being prepared already"_s.arg(Name()));
    if (!m_printer)
        m_printer = new TQRPrinter(this);
    TQRPreparation preparation(this, m_printer);
    try {
        return preparation.Run();
    } catch (...) {
        // A pass that failed leaves no half-made pages behind.
        if (m_printer)
            m_printer->Clear();
        throw;
    }
}

bool TQuickRep::Preview()
{
    if (!m_printer)
        m_printer = new TQRPrinter(this);
    m_onPreview.Call<TNotifyEvent>(this);
    return Prepare();
}

bool TQuickRep::Print(QString *errorMessage)
{
    if (!Prepare())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    m_printerSettings->ApplyTo(printer);
    return m_printer->Print(printer, errorMessage);
}

void TQuickRep::FreePrinter()
{
    // The QPointer turns null on deletion, so a second call deletes nothing and the next Prepare
    // starts with a fresh printer.
    delete m_printer.data();
}

void TQuickRep::NewPage()
{
    if (m_preparation)
        m_preparation->RequestNewPage();
}

bool TQuickRep::LastPage() const
{
    return m_preparation && m_preparation->LastPage();
}

int TQuickRep::PageNumber() const
{
    return m_preparation ? m_preparation->PageNumber() : 0;
}

TQuickRep *TQuickRep::ReportOf(const QWidget *widget)
{
    // Starts at the widget itself, so a report yields itself; a null widget skips the loop.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *report = qobject_cast<const TQuickRep *>(w))
            return const_cast<TQuickRep *>(report);
    }
    return nullptr;
}

namespace {

// Pixels per unit of a report, across or down.
double PixelsPerUnit(const TQuickRep *report, bool horizontal)
{
    // No report counts as MM. One MM is about 3.78 pixels, one Native about 0.378; only Characters
    // differs between across and down.
    switch (report ? report->Units() : TQuickRep::MM) {
    case TQuickRep::MM:
        return QRUnits::MMToPixels(1);
    case TQuickRep::Inches:
        return QRUnits::PixelsPerInch;
    case TQuickRep::Pixels:
        return 1;
    case TQuickRep::Native:
        return QRUnits::MMToPixels(0.1);
    case TQuickRep::Characters: {
        QFont font = report->Font()->ToQFont();
        font.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF metrics(font);
        const double size = horizontal ? metrics.averageCharWidth() : metrics.height();
        // A font measuring zero would make PixelsToUnits divide by zero, so such a size counts as
        // one pixel.
        return size > 0 ? size : 1;
    }
    }
    return QRUnits::MMToPixels(1);
}

} // namespace

double TQuickRep::UnitsToPixels(const TQuickRep *report, double value, bool horizontal)
{
    return value * PixelsPerUnit(report, horizontal);
}

// The inverse of UnitsToPixels, since both use one factor: with Inches, 48 pixels give 0.5.
// Nothing is rounded here.
double TQuickRep::PixelsToUnits(const TQuickRep *report, double pixels, bool horizontal)
{
    return pixels / PixelsPerUnit(report, horizontal);
}

QString TQuickRep::DesignText() const
{
    return QString();
}

void TQuickRep::paintEvent(QPaintEvent *event)
{
    TQRPrintable::paintEvent(event);
    // The margins, dotted, on the design surface.
    QPainter painter(this);
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    const double left = QRUnits::MMToPixels(m_page->LeftMarginMM());
    const double top = QRUnits::MMToPixels(m_page->TopMarginMM());
    // Measured from the widget's current edge, as ArrangeBands does for the band width.
    const double right = width() - QRUnits::MMToPixels(m_page->RightMarginMM());
    const double bottom = height() - QRUnits::MMToPixels(m_page->BottomMarginMM());
    painter.drawRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
}
