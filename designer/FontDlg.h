#pragma once

#include "moxframework_export.h"

#include "designer/DesignDialog.h"

class QCheckBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class TColorBox;
class TFont;

/// The font dialog of the designer: name, size, styles and colour of a font.
class MOXFRAMEWORK_EXPORT TFontDlg : public TOkCancelForm
{
    Q_OBJECT

public:
    explicit TFontDlg(TComponent *owner, QWidget *parent = nullptr);
    ~TFontDlg() override;

    /// Shows the font's values.
    void SetFont(const TFont &Font);
    /// Writes the chosen values into Font; false (Font unchanged) when the
    /// size or the colour does not parse.
    bool GetFont(TFont &Font) const;

    QFontComboBox *cboName;
    QLineEdit *edtSize;
    QCheckBox *chkBold;
    QCheckBox *chkItalic;
    QCheckBox *chkUnderline;
    QCheckBox *chkStrikeOut;
    TColorBox *cboColor;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};
