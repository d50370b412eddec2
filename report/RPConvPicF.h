#pragma once

#include "moxframework_export.h"

#include "platform/ui/Forms.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

/// The progress window of a picture conversion "轉圖檔中": the page being
/// converted, as a bar and as "i/n", and a cancel button. It is created with
/// the report format as owner, shown modeless while the pages are written and
/// freed afterwards.
class MOXFRAMEWORK_EXPORT TfrmConvPic : public TForm
{
    Q_OBJECT

public:
    explicit TfrmConvPic(TComponent *owner, QWidget *parent = nullptr);
    ~TfrmConvPic() override;

    /// Sets the bar's range to 1..PageCount and shows page Page: the bar's
    /// position and "Page/PageCount"; the window is repainted at once.
    void ShowPage(int Page, int PageCount);

    /// Called when the user cancels: the conversion stops after the page
    /// being written.
    void SetOnCancel(std::function<void()> handler) { m_onCancel = std::move(handler); }
    void btnCancelClick(QObject *Sender);

    QProgressBar *ProgressBar;
    QLabel *Label1;
    QLabel *lblState;
    QPushButton *btnCancel;

private:
    std::function<void()> m_onCancel;
};
