/*
 * Shows a widget's geometry in report units without storing any numbers itself. Getters read the
 * widget's pixels and convert them; setters round to pixels, move or resize the widget and emit
 * Changed. The report is looked up at each conversion.
 */
#include "platform/reports/QRSize.h"

#include "platform/reports/QuickRep.h"
#include "platform/ui/Controls.h"

#include <QWidget>

#include <cmath>

TQRSize::TQRSize(QWidget *control) : TPersistent(control), m_control(control) {}

TQRSize::~TQRSize() = default;

double TQRSize::ToUnits(int pixels, bool horizontal) const
{
    return TQuickRep::PixelsToUnits(TQuickRep::ReportOf(m_control), pixels, horizontal);
}

int TQRSize::ToPixels(double units, bool horizontal) const
{
    const double pixels = TQuickRep::UnitsToPixels(TQuickRep::ReportOf(m_control), units, horizontal);
    // An infinite or NaN result has no meaningful integer, so it becomes 0. Rounding means a value
    // may read back slightly different: 10.4 pixels are kept as 10.
    return std::isfinite(pixels) ? int(std::lround(pixels)) : 0;
}

double TQRSize::Height() const
{
    return ToUnits(ControlGeometry::Height(m_control), false);
}

void TQRSize::SetHeight(double value)
{
    ControlGeometry::SetHeight(m_control, ToPixels(value, false));
    Q_EMIT Changed();
}

double TQRSize::Left() const
{
    return ToUnits(ControlGeometry::Left(m_control), true);
}

void TQRSize::SetLeft(double value)
{
    ControlGeometry::SetLeft(m_control, ToPixels(value, true));
    Q_EMIT Changed();
}

double TQRSize::Top() const
{
    return ToUnits(ControlGeometry::Top(m_control), false);
}

void TQRSize::SetTop(double value)
{
    ControlGeometry::SetTop(m_control, ToPixels(value, false));
    Q_EMIT Changed();
}

double TQRSize::Width() const
{
    return ToUnits(ControlGeometry::Width(m_control), true);
}

void TQRSize::SetWidth(double value)
{
    ControlGeometry::SetWidth(m_control, ToPixels(value, true));
    Q_EMIT Changed();
}

QList<double> TQRSize::Values() const
{
    return {Height(), Left(), Top(), Width()};
}

void TQRSize::SetValues(const QList<double> &values)
{
    if (values.size() == 4) {
        // The list holds Height, Left, Top, Width, but SetBounds takes left, top, width, height,
        // hence the indices 1, 2, 3, 0.
        ControlGeometry::SetBounds(m_control, ToPixels(values.at(1), true), ToPixels(values.at(2), false),
                                   ToPixels(values.at(3), true), ToPixels(values.at(0), false));
    } else if (values.size() == 2) {
        m_control->resize(std::max(0, ToPixels(values.at(1), true)), std::max(0, ToPixels(values.at(0), false)));
    } else {
        // A list of another length changes nothing and emits no signal.
        return;
    }
    Q_EMIT Changed();
}

void TQRSize::Assign(const TPersistent *source)
{
    if (const auto *other = qobject_cast<const TQRSize *>(source)) {
        // Copies pixels rather than units, so nothing is rounded.
        m_control->setGeometry(other->m_control->geometry());
        Q_EMIT Changed();
        return;
    }
    TPersistent::Assign(source);
}
