/*
 * Keeps a report's paper, margins and column layout in millimetres and converts them when a
 * property is read or written in the report's units. Those accessors go through ToUnits and ToMM,
 * so a change of the report's units alters the numbers read but not the stored layout. Named
 * papers take their dimensions from PaperDimensionsMM, while Custom uses two fields of its own.
 * Writing Width or Length switches the page to Custom, and SetPaperSize fills both custom fields
 * before the new value goes in. Negative lengths are stored as 0, and listeners learn of changes
 * through Changed.
 */
#include "platform/reports/QRPage.h"

#include "platform/reports/QRUnits.h"
#include "platform/reports/QuickRep.h"

#include <QPageSize>
#include <QPrinterInfo>

#include <cmath>

namespace {

// The millimetres compared here come out of a unit conversion, so an exact test could take a value
// written back unchanged for a new one.
bool Differs(double a, double b)
{
    return std::abs(a - b) > 1e-9;
}

} // namespace

TQRPage::TQRPage(TQuickRep *report) : TPersistent(report), m_report(report) {}

TQRPage::~TQRPage() = default;

QSizeF TQRPage::PaperDimensionsMM(TQRPaperSize paperSize)
{
    constexpr double in = QRUnits::MillimetresPerInch;
    switch (paperSize) {
    case Default: {
        // The default printer's paper; A4 when there is none (headless runs).
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        // Both tests are needed: a printer can exist without reporting a usable page size, and
        // that case also ends at A4.
        if (!printer.isNull()) {
            const QPageSize size = printer.defaultPageSize();
            if (size.isValid())
                return size.size(QPageSize::Millimeter);
        }
        return QSizeF(210, 297);
    }
    case Letter:
    case LetterSmall:
    case Note:
        return QSizeF(8.5 * in, 11 * in);
    case Tabloid:
    case qr11X17:
        return QSizeF(11 * in, 17 * in);
    case Ledger:
        // The one named sheet here that is wider than long: Tabloid's 11 by 17 inches, turned.
        return QSizeF(17 * in, 11 * in);
    case Legal:
        return QSizeF(8.5 * in, 14 * in);
    case Statement:
        return QSizeF(5.5 * in, 8.5 * in);
    case Executive:
        return QSizeF(7.25 * in, 10.5 * in);
    case A3:
        return QSizeF(297, 420);
    case A4:
    case A4Small:
        return QSizeF(210, 297);
    case A5:
        return QSizeF(148, 210);
    case B4:
        return QSizeF(250, 354);
    case B5:
        return QSizeF(182, 257);
    case Folio:
        return QSizeF(8.5 * in, 13 * in);
    case Quarto:
        return QSizeF(215, 275);
    case qr10X14:
        return QSizeF(10 * in, 14 * in);
    case Env9:
        return QSizeF(3.875 * in, 8.875 * in);
    case Env10:
        return QSizeF(4.125 * in, 9.5 * in);
    case Env11:
        return QSizeF(4.5 * in, 10.375 * in);
    case Env12:
        return QSizeF(4.75 * in, 11 * in);
    case Env14:
        return QSizeF(5 * in, 11.5 * in);
    case CSheet:
        return QSizeF(17 * in, 22 * in);
    case DSheet:
        return QSizeF(22 * in, 34 * in);
    case ESheet:
        return QSizeF(34 * in, 44 * in);
    // PaperSizeMM answers for Custom from the fields before it would get here, so this empty size
    // reaches direct callers.
    case Custom:
        break;
    }
    return QSizeF();
}

// Converts by way of pixels, the common ground between the two unit systems. The flag picks the
// axis: true for widths, side margins and column space, false for lengths and top and bottom
// margins. ToMM takes the same two steps backwards and needs the same axis to give the value back.
double TQRPage::ToUnits(double mm, bool horizontal) const
{
    return TQuickRep::PixelsToUnits(m_report, QRUnits::MMToPixels(mm), horizontal);
}

double TQRPage::ToMM(double units, bool horizontal) const
{
    return QRUnits::PixelsToMM(TQuickRep::UnitsToPixels(m_report, units, horizontal));
}

void TQRPage::SetOrientation(TPrinterOrientation orientation)
{
    if (m_orientation == orientation)
        return;
    m_orientation = orientation;
    Q_EMIT Changed();
}

void TQRPage::SetPaperSize(TQRPaperSize paperSize)
{
    if (m_paperSize == paperSize)
        return;
    if (paperSize == Custom) {
        // A custom paper starts from the size the page had.
        const QSizeF current = PaperSizeMM();
        m_customWidth = current.width();
        m_customLength = current.height();
    }
    // Changed only after PaperSizeMM has been read above; set earlier, it would make that call
    // return the old custom fields instead of the paper being left.
    m_paperSize = paperSize;
    Q_EMIT Changed();
}

void TQRPage::SetPaperFormName(const QString &name)
{
    if (m_paperFormName == name)
        return;
    m_paperFormName = name;
    Q_EMIT Changed();
}

void TQRPage::SetColumns(int columns)
{
    // Clamped before the comparison, so writing 0 or -3 to a one-column page counts as no change.
    columns = std::max(1, columns);
    if (m_columns == columns)
        return;
    m_columns = columns;
    Q_EMIT Changed();
}

QSizeF TQRPage::PaperSizeMM() const
{
    if (m_paperSize == Custom)
        return QSizeF(m_customWidth, m_customLength);
    return PaperDimensionsMM(m_paperSize);
}

QSizeF TQRPage::PrintedSizeMM() const
{
    const QSizeF paper = PaperSizeMM();
    // A4 in landscape gives 297 by 210; the stored dimensions stay as they are.
    return m_orientation == poLandscape ? paper.transposed() : paper;
}

// Takes millimetres directly, without ToMM, and announces the four margins with a single Changed.
void TQRPage::SetMarginsMM(double left, double top, double right, double bottom)
{
    m_leftMargin = std::max(0.0, left);
    m_topMargin = std::max(0.0, top);
    m_rightMargin = std::max(0.0, right);
    m_bottomMargin = std::max(0.0, bottom);
    Q_EMIT Changed();
}

QList<double> TQRPage::Values() const
{
    // The order must match the indexes in SetValues. Positions 3 and 6 carry the custom fields,
    // not Length() and Width(), so a custom size is kept even while a named paper is selected.
    return {BottomMargin(),
            ColumnSpace(),
            LeftMargin(),
            ToUnits(m_customLength, false),
            RightMargin(),
            TopMargin(),
            ToUnits(m_customWidth, true)};
}

void TQRPage::SetValues(const QList<double> &values)
{
    // The list is checked as a whole before the first field is written, so a wrong count, a NaN or
    // an infinity leaves the page untouched.
    if (values.size() != 7)
        return;
    for (double v : values) {
        if (!std::isfinite(v))
            return;
    }
    m_bottomMargin = std::max(0.0, ToMM(values.at(0), false));
    m_columnSpace = std::max(0.0, ToMM(values.at(1), true));
    m_leftMargin = std::max(0.0, ToMM(values.at(2), true));
    m_customLength = std::max(0.0, ToMM(values.at(3), false));
    m_rightMargin = std::max(0.0, ToMM(values.at(4), true));
    m_topMargin = std::max(0.0, ToMM(values.at(5), false));
    m_customWidth = std::max(0.0, ToMM(values.at(6), true));
    Q_EMIT Changed();
}

double TQRPage::Width() const
{
    return ToUnits(PaperSizeMM().width(), true);
}

void TQRPage::SetWidth(double value)
{
    const double mm = std::max(0.0, ToMM(value, true));
    if (m_paperSize == Custom && !Differs(mm, m_customWidth))
        return;
    // Must come before the assignment, because it overwrites both custom fields with the current
    // paper. That also preserves the other dimension: an A4 page given a width of 100 mm becomes
    // 100 by 297.
    SetPaperSize(Custom);
    m_customWidth = mm;
    Q_EMIT Changed();
}

double TQRPage::Length() const
{
    return ToUnits(PaperSizeMM().height(), false);
}

void TQRPage::SetLength(double value)
{
    const double mm = std::max(0.0, ToMM(value, false));
    if (m_paperSize == Custom && !Differs(mm, m_customLength))
        return;
    // As in SetWidth, the switch comes first and the new length replaces the copied one.
    SetPaperSize(Custom);
    m_customLength = mm;
    Q_EMIT Changed();
}

double TQRPage::LeftMargin() const
{
    return ToUnits(m_leftMargin, true);
}

void TQRPage::SetLeftMargin(double value)
{
    m_leftMargin = std::max(0.0, ToMM(value, true));
    Q_EMIT Changed();
}

double TQRPage::TopMargin() const
{
    return ToUnits(m_topMargin, false);
}

void TQRPage::SetTopMargin(double value)
{
    m_topMargin = std::max(0.0, ToMM(value, false));
    Q_EMIT Changed();
}

double TQRPage::RightMargin() const
{
    return ToUnits(m_rightMargin, true);
}

void TQRPage::SetRightMargin(double value)
{
    m_rightMargin = std::max(0.0, ToMM(value, true));
    Q_EMIT Changed();
}

double TQRPage::BottomMargin() const
{
    return ToUnits(m_bottomMargin, false);
}

void TQRPage::SetBottomMargin(double value)
{
    m_bottomMargin = std::max(0.0, ToMM(value, false));
    Q_EMIT Changed();
}

double TQRPage::ColumnSpace() const
{
    return ToUnits(m_columnSpace, true);
}

// Columns stand side by side, so the gap between them is converted on the horizontal axis.
void TQRPage::SetColumnSpace(double value)
{
    m_columnSpace = std::max(0.0, ToMM(value, true));
    Q_EMIT Changed();
}

void TQRPage::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TQRPage *>(source);
    // Null or an object of another class goes to the base class.
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // The fields are in millimetres, so they copy over even when the two reports use different
    // units. m_report is left alone: the page still belongs to its own report.
    m_orientation = other->m_orientation;
    m_paperSize = other->m_paperSize;
    m_paperFormName = other->m_paperFormName;
    m_columns = other->m_columns;
    m_customWidth = other->m_customWidth;
    m_customLength = other->m_customLength;
    m_leftMargin = other->m_leftMargin;
    m_topMargin = other->m_topMargin;
    m_rightMargin = other->m_rightMargin;
    m_bottomMargin = other->m_bottomMargin;
    m_columnSpace = other->m_columnSpace;
    Q_EMIT Changed();
}
