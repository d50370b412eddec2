/*
 * Fills an editable combo box with the sixteen standard colours and converts between its text and
 * a TColor, whether the text was picked or typed.
 */
#include "designer/ColorBox.h"

#include <QLineEdit>
#include <QPixmap>

namespace {

constexpr TColor StandardColours[] = {clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
                                      clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};

} // namespace

TColorBox::TColorBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed text is not added to the list.
    setInsertPolicy(QComboBox::NoInsert);
    for (const TColor colour : StandardColours) {
        QPixmap swatch(12, 12);
        swatch.fill(Colors::ToQColor(colour));
        // The number kept as item data is what SetColour looks up.
        addItem(QIcon(swatch), Colors::ColorToIdent(colour), int(colour));
    }
}

TColorBox::~TColorBox() = default;

bool TColorBox::Colour(TColor &colour) const
{
    return Colors::TryStringToColor(currentText().trimmed(), colour);
}

void TColorBox::SetColour(TColor colour)
{
    const int index = findData(int(colour));
    // A colour outside the list gives -1, and its text is then written into the edit field.
    setCurrentIndex(index);
    if (index < 0)
        setEditText(Colors::ColorToString(colour));
}

void TColorBox::ClearColour()
{
    setCurrentIndex(-1);
    setEditText(QString());
}
