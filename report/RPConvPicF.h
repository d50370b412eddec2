#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QProgressBar;
class QPushButton;

/// The progress window of a picture conversion "轉圖檔中": the page being
/// converted, as a bar and as "i/n", and a cancel button. It is created with
/// the report format as owner, shown modeless while the pages are written and
/// freed afterwards.
class TfrmConvPic : public TForm
{
    Q_OBJECT

public:
    explicit TfrmConvPic(TComponent *owner, QWidget *parent = nullptr);
    ~TfrmConvPic() override;

    /// Sets the bar's range to 1..PageCount and shows page Page: the bar's
    /// position and "Page/PageCount"; the window is repainted at once.
    void ShowPage(int Page, int PageCount);

    /// Asks the owning report format to stop the conversion after the page
    /// being written; nothing when the owner is no report format.
    void btnCancelClick(QObject *Sender);

    QProgressBar *ProgressBar;
    QLabel *Label1;
    QLabel *lblState;
    QPushButton *btnCancel;
};
