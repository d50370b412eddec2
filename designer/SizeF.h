#pragma once

#include "moxframework_export.h"

#include "designer/DesignDialog.h"

#include <QList>

class QLineEdit;
class QPushButton;
class QWidget;
class TRadioGroup;

/// Size codes: −1 no change, −2 shrink to the smallest, −3 grow to the
/// largest, a positive number the size in pixels.
namespace SizeF {

enum TSizeCode : int { scNone = -1, scSmallest = -2, scLargest = -3 };

/// Shows the size dialog modally. On OK the width and height codes; both −1
/// and false on Cancel, and also when a typed size is no whole number (the
/// user is told).
MOXFRAMEWORK_EXPORT bool AskSize(int &Width, int &Height);

/// Gives the controls a common width and height (see the size codes). One
/// control only takes a positive size; with several, a code that is not
/// positive and not −2 or −3 gives every control the first one's size.
MOXFRAMEWORK_EXPORT void SizeControls(const QList<QWidget *> &Controls, int Width, int Height);

} // namespace SizeF

/// The size dialog "大小": a width and a height choice, with the typed sizes
/// beside their last items.
class MOXFRAMEWORK_EXPORT TSizeForm : public TOkCancelForm
{
    Q_OBJECT

public:
    explicit TSizeForm(TComponent *owner, QWidget *parent = nullptr);
    ~TSizeForm() override;

    /// The code of a group and its edit; false with the edit's text when it
    /// is no whole number (an empty edit counts as 0).
    static bool SizeCode(const TRadioGroup *Group, const QLineEdit *Edit, int &Code, QString &BadText);

    TRadioGroup *HorizontalSize;
    TRadioGroup *VerticalSize;
    QLineEdit *SizeWidth;
    QLineEdit *SizeHeight;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void DoShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
