/*
 * Shows a font's name, size, styles and colour for editing and writes the edited values back into
 * a font. The caller runs SetFont, then the modal dialog, then GetFont after OK. The buttons set
 * just the modal result, so nothing typed is checked until GetFont parses the size and the colour.
 * The dialog holds no font of its own: the editors are the whole state between the two calls.
 */
#include "designer/FontDlg.h"

#include "designer/ColorBox.h"
#include "platform/core/Font.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFontDlg::TFontDlg(TComponent *owner, QWidget *parent) : TOkCancelForm(owner, parent)
{
    SetCaption(u"字型"_s);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    cboName = new QFontComboBox(this);
    cboName->setObjectName(u"cboName"_s);
    edtSize = new QLineEdit(this);
    edtSize->setObjectName(u"edtSize"_s);
    chkBold = new QCheckBox(u"粗體"_s, this);
    chkItalic = new QCheckBox(u"斜體"_s, this);
    chkUnderline = new QCheckBox(u"底線"_s, this);
    chkStrikeOut = new QCheckBox(u"刪除線"_s, this);
    cboColor = new TColorBox(this);
    cboColor->setObjectName(u"cboColor"_s);
    btnOK = new QPushButton(u"確定"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(u"取消"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto *form = new QFormLayout;
    form->addRow(u"字型"_s, cboName);
    form->addRow(u"大小"_s, edtSize);
    form->addRow(u"顏色"_s, cboColor);
    auto *styles = new QHBoxLayout;
    for (QCheckBox *box : {chkBold, chkItalic, chkUnderline, chkStrikeOut})
        styles->addWidget(box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(styles);
    layout->addLayout(buttons);
}

TFontDlg::~TFontDlg() = default;

void TFontDlg::SetFont(const TFont &Font)
{
    cboName->setCurrentFont(QFont(Font.Name()));
    // The name is written again as text, because setCurrentFont selects from the installed
    // families and may leave another name in the box. It has to come second, or the selection
    // would replace it.
    cboName->setEditText(Font.Name());
    edtSize->setText(QString::number(Font.Size()));
    const TFont::TFontStyles style = Font.Style();
    chkBold->setChecked(style.testFlag(TFont::fsBold));
    chkItalic->setChecked(style.testFlag(TFont::fsItalic));
    chkUnderline->setChecked(style.testFlag(TFont::fsUnderline));
    chkStrikeOut->setChecked(style.testFlag(TFont::fsStrikeOut));
    cboColor->SetColour(Font.Color());
}

bool TFontDlg::GetFont(TFont &Font) const
{
    bool sizeOk = false;
    // Spaces around the number are accepted: " 12 " gives 12, while an empty text, "12pt" or 0 is
    // refused below.
    const int size = edtSize->text().trimmed().toInt(&sizeOk);
    TColor colour = clBlack;
    // Size and colour are both checked before the first write, which is what keeps Font unchanged
    // on false.
    if (!sizeOk || size <= 0 || !cboColor->Colour(colour))
        return false;
    // Built from an empty set, so an unchecked box removes its style from Font.
    TFont::TFontStyles style;
    style.setFlag(TFont::fsBold, chkBold->isChecked());
    style.setFlag(TFont::fsItalic, chkItalic->isChecked());
    style.setFlag(TFont::fsUnderline, chkUnderline->isChecked());
    style.setFlag(TFont::fsStrikeOut, chkStrikeOut->isChecked());
    const QString name = cboName->currentText().trimmed();
    // An emptied name box keeps the name that Font came with and does not count as an error.
    if (!name.isEmpty())
        Font.SetName(name);
    Font.SetSize(size);
    Font.SetStyle(style);
    Font.SetColor(colour);
    return true;
}
