#pragma once

#include "moxframework_export.h"

#include "designer/DesignDialog.h"

#include <QList>

class QPushButton;
class QWidget;
class TRadioGroup;

/// Alignment codes of both directions: 0 no change, 1 left sides, 2 tops,
/// 3 centres, 4 right sides, 5 bottoms, 6 space equally, 7 centre in the container.
namespace AlignF {

enum TAlignCode : int {
    acNone = 0,
    acLeft = 1,
    acTop = 2,
    acCenter = 3,
    acRight = 4,
    acBottom = 5,
    acSpace = 6,
    acWindowCenter = 7
};

/// Shows the alignment dialog modally; on OK the chosen codes, false on Cancel.
MOXFRAMEWORK_EXPORT bool AskAlignment(int &Horizontal, int &Vertical);

/// Aligns the controls to the first one of the list (the reference). Spacing
/// and centring in the container (6, 7) need every control on the reference's
/// parent; otherwise nothing at all is done.
MOXFRAMEWORK_EXPORT void AlignControls(const QList<QWidget *> &Controls, int Horizontal, int Vertical);

} // namespace AlignF

/// The alignment dialog "對齊方式": a horizontal and a vertical choice, both
/// back at "不改變" each time the dialog is shown.
class MOXFRAMEWORK_EXPORT TAlignmentForm : public TOkCancelForm
{
    Q_OBJECT

public:
    explicit TAlignmentForm(TComponent *owner, QWidget *parent = nullptr);
    ~TAlignmentForm() override;

    /// The codes of the chosen items.
    int HorizontalCode() const;
    int VerticalCode() const;

    TRadioGroup *HorizontalAlignment;
    TRadioGroup *VerticalAlignment;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void DoShow() override;
};
