#pragma once

#include "moxframework_export.h"

#include "platform/core/Colors.h"

#include <QComboBox>

/// A colour box: the standard colours by name with a swatch each, or a
/// colour typed as a name or a "$00BBGGRR" value.
class MOXFRAMEWORK_EXPORT TColorBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TColorBox(QWidget *parent = nullptr);
    ~TColorBox() override;

    /// The colour shown; false when the text is no colour.
    bool Colour(TColor &colour) const;
    void SetColour(TColor colour);
    /// No colour shown.
    void ClearColour();
};
