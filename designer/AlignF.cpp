/*
 * Asks for a horizontal and a vertical way to align controls and moves the controls accordingly.
 * AskAlignment runs the form modally and turns the item picked in each radio group into a code
 * through the two tables; AlignControls takes such codes, in any combination, and does the moving.
 * It first checks the container and computes the offsets, then spreads the controls evenly, then
 * places them one by one against the first. The order of the radio items and of the tables has to
 * agree, since position is all that links them.
 */
#include "designer/AlignF.h"

#include "designer/RadioGroup.h"
#include "platform/ui/Controls.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The codes of the dialog's items, by item position.
constexpr std::array<int, 6> HorizontalCodes = {0, 1, 3, 4, 6, 7};
// Item 3 shows why there are two tables: it means 4 (right sides) horizontally but 5 (bottoms)
// vertically.
constexpr std::array<int, 6> VerticalCodes = {0, 2, 3, 5, 6, 7};

// An index outside the table, such as -1 for no item, gives 0, which is acNone.
int CodeOf(const std::array<int, 6> &codes, int index)
{
    return index >= 0 && index < int(codes.size()) ? codes[index] : 0;
}

// Lays the controls out one after the other with equal gaps between them,
// from the first to the last in the order of their position.
template <class Position, class SetPosition, class Extent>
void SpaceEqually(QList<QWidget *> controls, Position position, SetPosition setPosition, Extent extent)
{
    if (controls.size() < 2)
        return;
    // The list came by value, so sorting leaves the caller's order, and with it the reference
    // control, alone.
    std::sort(controls.begin(), controls.end(),
              [&](const QWidget *a, const QWidget *b) { return position(a) < position(b); });
    const QWidget *first = controls.first();
    const QWidget *last = controls.last();
    int between = 0;
    for (qsizetype i = 1; i + 1 < controls.size(); ++i)
        between += extent(controls[i]);
    // Positions 0, 50, 200 with widths 20, 30, 40: (200 - 0 - 20 - 30) / 2 = 75, so the middle one
    // goes to 95 and the last stays at 200. The gap is negative when the controls overlap in
    // total.
    const int gap = (position(last) - position(first) - extent(first) - between) / int(controls.size() - 1);
    int running = position(first);
    for (QWidget *control : controls) {
        setPosition(control, running);
        running += extent(control) + gap;
    }
}

} // namespace

namespace AlignF {

bool AskAlignment(int &Horizontal, int &Vertical)
{
    TAlignmentForm form(nullptr);
    const bool ok = form.ShowModal() == TForm::mrOk;
    // The codes are read while the form still exists; any result other than OK gives acNone for
    // both, which AlignControls treats as no move.
    Horizontal = ok ? form.HorizontalCode() : acNone;
    Vertical = ok ? form.VerticalCode() : acNone;
    return ok;
}

void AlignControls(const QList<QWidget *> &Controls, int Horizontal, int Vertical)
{
    if (Controls.isEmpty())
        return;
    using namespace ControlGeometry;
    int offsetX = 0;
    int offsetY = 0;
    const bool needsContainer =
        Horizontal == acSpace || Horizontal == acWindowCenter || Vertical == acSpace || Vertical == acWindowCenter;
    if (needsContainer) {
        QWidget *container = Controls.first()->parentWidget();
        if (!container)
            return;
        // Sums of the centres, for their average. Nothing has moved yet, so a foreign parent found
        // midway still leaves every control in place.
        int sumX = 0;
        int sumY = 0;
        for (const QWidget *control : Controls) {
            if (control->parentWidget() != container)
                return;
            sumX += Left(control) + Width(control) / 2;
            sumY += Top(control) + Height(control) / 2;
        }
        const int count = int(Controls.size());
        // With a container 400 wide and centres at 50 and 150 the average is 100, so each control
        // moves by 200 - 100 = 100 and their distances stay the same.
        offsetX = container->contentsRect().width() / 2 - sumX / count;
        offsetY = container->contentsRect().height() / 2 - sumY / count;
    }
    // Spacing needs the whole list at once, so it runs ahead of the loop, where acSpace falls to
    // the default branch.
    if (Horizontal == acSpace)
        SpaceEqually(
            Controls, [](const QWidget *w) { return Left(w); }, [](QWidget *w, int v) { SetLeft(w, v); },
            [](const QWidget *w) { return Width(w); });
    if (Vertical == acSpace)
        SpaceEqually(
            Controls, [](const QWidget *w) { return Top(w); }, [](QWidget *w, int v) { SetTop(w, v); },
            [](const QWidget *w) { return Height(w); });
    for (QWidget *control : Controls) {
        // The reference is read afresh: it is aligned to itself first and never moves.
        const QWidget *reference = Controls.first();
        switch (Horizontal) {
        case acLeft:
            SetLeft(control, Left(reference));
            break;
        case acCenter:
            // A reference at 100 with width 80 puts a control of width 40 at 100 + (80 - 40) / 2 =
            // 120.
            SetLeft(control, Left(reference) + (Width(reference) - Width(control)) / 2);
            break;
        case acRight:
            SetLeft(control, Left(reference) + Width(reference) - Width(control));
            break;
        case acWindowCenter:
            SetLeft(control, Left(control) + offsetX);
            break;
        default:
            break;
        }
        switch (Vertical) {
        case acTop:
            SetTop(control, Top(reference));
            break;
        case acCenter:
            SetTop(control, Top(reference) + (Height(reference) - Height(control)) / 2);
            break;
        case acBottom:
            SetTop(control, Top(reference) + Height(reference) - Height(control));
            break;
        case acWindowCenter:
            SetTop(control, Top(control) + offsetY);
            break;
        default:
            break;
        }
    }
}

} // namespace AlignF

TAlignmentForm::TAlignmentForm(TComponent *owner, QWidget *parent) : TOkCancelForm(owner, parent)
{
    SetCaption(u"對齊方式"_s);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // The items have to stay in the order of HorizontalCodes, and those of the other group in the
    // order of VerticalCodes.
    HorizontalAlignment =
        new TRadioGroup(u"水平"_s, {u"不改變"_s, u"左邊"_s, u"中間"_s, u"右邊"_s, u"間隔相同"_s, u"視窗中間"_s}, this);
    HorizontalAlignment->setObjectName(u"HorizontalAlignment"_s);
    VerticalAlignment =
        new TRadioGroup(u"垂直"_s, {u"不改變"_s, u"上面"_s, u"中間"_s, u"下面"_s, u"間隔相同"_s, u"視窗中間"_s}, this);
    VerticalAlignment->setObjectName(u"VerticalAlignment"_s);
    btnOK = new QPushButton(u"確定"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(u"取消"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto *groups = new QHBoxLayout;
    groups->addWidget(HorizontalAlignment);
    groups->addWidget(VerticalAlignment);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    resize(313, 193);
}

TAlignmentForm::~TAlignmentForm() = default;

int TAlignmentForm::HorizontalCode() const
{
    return CodeOf(HorizontalCodes, HorizontalAlignment->ItemIndex());
}

int TAlignmentForm::VerticalCode() const
{
    return CodeOf(VerticalCodes, VerticalAlignment->ItemIndex());
}

void TAlignmentForm::DoShow()
{
    // Both groups go back to item 0, so a form shown a second time does not start with the earlier
    // choice.
    TOkCancelForm::DoShow();
    HorizontalAlignment->SetItemIndex(0);
    VerticalAlignment->SetItemIndex(0);
}
