#pragma once

#include "moxframework_export.h"

#include "platform/reports/Picture.h"
#include "platform/ui/Forms.h"

class QLabel;
class QPushButton;
class QToolButton;

/// The picture dialog "圖片" of a picture control: the picture is loaded
/// from a file, saved to one, copied, pasted (the system clipboard) or
/// cleared. The caller copies the picture in before and out after OK.
class MOXFRAMEWORK_EXPORT TfrmPicture : public TForm
{
    Q_OBJECT

public:
    explicit TfrmPicture(TComponent *owner, QWidget *parent = nullptr);
    ~TfrmPicture() override;

    /// The picture file filter of the open and save dialogs.
    static QString PictureFilter();

    void SetPicture(const TPicture &Picture);
    const TPicture &Picture() const { return FPicture; }

    /// The toolbar's operations. A file that does not load is reported and
    /// the picture stays as it was.
    void OpenButtonClick();
    void SaveButtonClick();
    void CopyButtonClick();
    void PasteButtonClick();
    void ClearButtonClick();

    QToolButton *OpenButton;
    QToolButton *SaveButton;
    QToolButton *CopyButton;
    QToolButton *PasteButton;
    QToolButton *ClearButton;
    QLabel *Image;
    QPushButton *OkBut;
    QPushButton *CancelBut;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowPicture();

    TPicture FPicture;
};
