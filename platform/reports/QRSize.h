#pragma once

#include "moxplatform_export.h"

#include "platform/core/Persistent.h"

#include <QList>

class QWidget;

/// The position and size of a report component in the report's units
/// (TQuickRep::Units): a view of the component's design geometry (pixels at
/// 96 dpi), rounded to whole pixels when written.
///
/// `Values` is the stored form: Height, Left, Top, Width, in this order. A
/// list of two values is read as Height and Width.
class MOXPLATFORM_EXPORT TQRSize : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(double Height READ Height WRITE SetHeight STORED false)
    Q_PROPERTY(double Left READ Left WRITE SetLeft STORED false)
    Q_PROPERTY(double Top READ Top WRITE SetTop STORED false)
    Q_PROPERTY(double Width READ Width WRITE SetWidth STORED false)
    Q_PROPERTY(QList<double> Values READ Values WRITE SetValues)

public:
    explicit TQRSize(QWidget *control);
    ~TQRSize() override;

    double Height() const;
    void SetHeight(double value);
    double Left() const;
    void SetLeft(double value);
    double Top() const;
    void SetTop(double value);
    double Width() const;
    void SetWidth(double value);
    QList<double> Values() const;
    void SetValues(const QList<double> &values);

    void Assign(const TPersistent *source) override;

private:
    double ToUnits(int pixels, bool horizontal) const;
    int ToPixels(double units, bool horizontal) const;

    QWidget *m_control;
};
