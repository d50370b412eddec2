/*
 * Asks the user for a common width and height and applies them to a list of controls. AskSize runs
 * a TSizeForm, turns each radio group and its edit into a size code through SizeCode, and hands
 * the two codes back. SizeControls takes such codes later and works out one target per direction
 * before it resizes anything. The two halves share nothing but the codes: a positive number is a
 * size in pixels, the negative ones name a rule. The item order of the radio groups is part of
 * that contract, since SizeCode switches on the index.
 */
#include "designer/SizeF.h"

#include "designer/RadioGroup.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The item of a size group that takes the typed size.
constexpr int TypedItem = 3;

// The common extent of several controls for a size code.
template <class Extent>
int TargetExtent(const QList<QWidget *> &controls, int code, Extent extent)
{
    // A positive code is the answer at once, and the loop leaves it alone. Otherwise the first
    // control's extent is the start value, so the list must not be empty. For widths 40, 25 and
    // 60, scSmallest gives 25, scLargest gives 60 and code 0 stays at 40.
    int target = code > 0 ? code : extent(controls.first());
    for (const QWidget *control : controls) {
        if (code == SizeF::scSmallest)
            target = std::min(target, extent(control));
        else if (code == SizeF::scLargest)
            target = std::max(target, extent(control));
    }
    return target;
}

} // namespace

namespace SizeF {

// Both results are set to scNone before the dialog opens, so a caller that ignores the return
// value still changes nothing after Cancel or a bad number.
bool AskSize(int &Width, int &Height)
{
    Width = scNone;
    Height = scNone;
    TSizeForm form(nullptr);
    if (form.ShowModal() != TForm::mrOk)
        return false;
    // Local codes keep the outputs at scNone when the width is valid but the height is not.
    int width = scNone;
    int height = scNone;
    QString badText;
    // The width is checked first and a failure there skips the height, so one message names one
    // bad text.
    if (!TSizeForm::SizeCode(form.HorizontalSize, form.SizeWidth, width, badText)
        || !TSizeForm::SizeCode(form.VerticalSize, form.SizeHeight, height, badText)) {
        Dialogs::MessageBox(u"'%1' is not a valid integer value"_s.arg(badText), form.Caption(), MB_OK | MB_ICONERROR);
        return false;
    }
    Width = width;
    Height = height;
    return true;
}

void SizeControls(const QList<QWidget *> &Controls, int Width, int Height)
{
    if (Controls.isEmpty())
        return;
    using namespace ControlGeometry;
    // With one control there is nothing to compare, so shrink, grow and 0 leave it as it is.
    if (Controls.size() == 1) {
        if (Width > 0)
            SetWidth(Controls.first(), Width);
        if (Height > 0)
            SetHeight(Controls.first(), Height);
        return;
    }
    // Both targets are measured before the first resize; measuring inside the loop would read
    // sizes already changed. The calls are qualified because the parameters Width and Height hide
    // the functions of the same name.
    const int width = TargetExtent(Controls, Width, [](const QWidget *w) { return ControlGeometry::Width(w); });
    const int height = TargetExtent(Controls, Height, [](const QWidget *w) { return ControlGeometry::Height(w); });
    for (QWidget *control : Controls) {
        // The test is needed although a target exists: for scNone the target is the first
        // control's width, which would otherwise be given to all of them.
        if (Width != scNone)
            SetWidth(control, width);
        if (Height != scNone)
            SetHeight(control, height);
    }
}

} // namespace SizeF

TSizeForm::TSizeForm(TComponent *owner, QWidget *parent) : TOkCancelForm(owner, parent)
{
    SetCaption(u"大小"_s);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // The item order matters: index 0 is no change, 1 smallest, 2 largest and 3 (TypedItem) the
    // typed size, as SizeCode reads them.
    HorizontalSize = new TRadioGroup(u"寬度"_s, {u"不改變"_s, u"縮至最小"_s, u"放至最大"_s, u"寬度:"_s}, this);
    HorizontalSize->setObjectName(u"HorizontalSize"_s);
    VerticalSize = new TRadioGroup(u"高度"_s, {u"不改變"_s, u"縮至最小"_s, u"放至最大"_s, u"高度:"_s}, this);
    VerticalSize->setObjectName(u"VerticalSize"_s);
    SizeWidth = new QLineEdit(u"0"_s, this);
    SizeWidth->setObjectName(u"SizeWidth"_s);
    SizeHeight = new QLineEdit(u"0"_s, this);
    SizeHeight->setObjectName(u"SizeHeight"_s);
    for (QLineEdit *edit : {SizeWidth, SizeHeight}) {
        edit->setFixedWidth(48);
        edit->installEventFilter(this);
    }
    // textEdited reports typing but not setText, so filling the edit from code does not switch the
    // group to the typed item.
    connect(SizeWidth, &QLineEdit::textEdited, this, [this] { HorizontalSize->SetItemIndex(TypedItem); });
    connect(SizeHeight, &QLineEdit::textEdited, this, [this] { VerticalSize->SetItemIndex(TypedItem); });
    btnOK = new QPushButton(u"確定"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(u"取消"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    // Each edit stands beside the last item of its group.
    auto *groups = new QGridLayout;
    groups->addWidget(HorizontalSize, 0, 0);
    groups->addWidget(SizeWidth, 0, 1, Qt::AlignBottom);
    groups->addWidget(VerticalSize, 0, 2);
    groups->addWidget(SizeHeight, 0, 3, Qt::AlignBottom);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    resize(313, 169);
}

TSizeForm::~TSizeForm() = default;

bool TSizeForm::SizeCode(const TRadioGroup *Group, const QLineEdit *Edit, int &Code, QString &BadText)
{
    switch (Group->ItemIndex()) {
    case 1:
        Code = SizeF::scSmallest;
        return true;
    case 2:
        Code = SizeF::scLargest;
        return true;
    case TypedItem: {
        const QString text = Edit->text().trimmed();
        bool ok = true;
        // An empty edit gives 0, which SizeControls ignores for one control and treats as "the
        // first one's size" for several.
        Code = text.isEmpty() ? 0 : text.toInt(&ok);
        if (!ok)
            BadText = Edit->text();
        return ok;
    }
    // Item 0 and a group without a chosen item both mean no change.
    default:
        Code = SizeF::scNone;
        return true;
    }
}

// Each showing starts at "no change" in both directions, while the edits keep their text.
void TSizeForm::DoShow()
{
    TOkCancelForm::DoShow();
    HorizontalSize->SetItemIndex(0);
    VerticalSize->SetItemIndex(0);
}

bool TSizeForm::eventFilter(QObject *watched, QEvent *event)
{
    // Entering an edit chooses the item it belongs to.
    if (event->type() == QEvent::FocusIn) {
        if (watched == SizeWidth)
            HorizontalSize->SetItemIndex(TypedItem);
        else if (watched == SizeHeight)
            VerticalSize->SetItemIndex(TypedItem);
    }
    // The event is passed on, so the edit still receives its focus normally.
    return TOkCancelForm::eventFilter(watched, event);
}
