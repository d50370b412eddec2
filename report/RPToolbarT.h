#pragma once

#include "moxframework_export.h"

#include "report/ToolBarT.h"

#include <array>
#include <functional>

class TSpeedButton;

/// The report tool bar of the options windows: fourteen command buttons in a
/// row without gaps, switched on by the report-output right (bit 0x40 of the
/// rights word; "離開" always stays on), with shortcut keys. Every button and
/// shortcut becomes one OnAction call with the button's action code. The
/// hints stay message identifiers; the tooltips show their texts once the
/// owner can ask for them (SetHintTexts).
class MOXFRAMEWORK_EXPORT TtobReport : public TfraToolbar
{
    Q_OBJECT

public:
    /// The buttons in their order (layout and rights walk this order).
    enum TButton {
        bPrinterSetup,
        bPrint,
        bPreview,
        bOLAP,
        bConvPic,
        bConvWord,
        bConvExcel,
        bConvHTML,
        bConvText,
        bSendFax,
        bSendMail,
        bDesign,
        bMargin,
        bClose,
        ButtonCount
    };

    /// The right that switches the output buttons on.
    static constexpr quint16 OutputRight = 0x40;

    explicit TtobReport(TComponent *owner, QWidget *parent = nullptr);
    ~TtobReport() override;

    /// Stores the state; installs ToolbarKeyDown as OnKeyDown when no key
    /// handler is set yet.
    void SetState(quint8 state) override;
    /// Stores the rights; every button but btnClose is enabled exactly when
    /// the rights hold OutputRight.
    void SetRights(quint16 rights) override;

    /// Places the visible buttons in order at top 0, each at the sum of the
    /// widths of the visible buttons before it.
    void ArrangeButtons();

    /// The shortcut keys: a key that selects a visible, enabled button runs
    /// its click and becomes 0; any other key stays for the owner.
    void ToolbarKeyDown(QObject *sender, quint16 &key, TShiftState shift);

    TSpeedButton *Button(TButton button) const { return FButtons[button]; }
    /// The action code of a button.
    static int ActionCode(TButton button);
    /// The button a key selects (ButtonCount when none).
    static TButton ShortcutButton(quint16 key, TShiftState shift);

    /// The tooltip texts of the buttons: each hint (a message identifier)
    /// through MessageText; an empty text leaves the hint as it is.
    void SetHintTexts(const std::function<QString(const QString &MessageID)> &MessageText);
    /// The text a button's tooltip shows.
    QString HintText(TButton button) const;
    /// True once SetHintTexts ran.
    bool HasHintTexts() const { return FHintTextsSet; }

    // The buttons, owned by the frame.
    TSpeedButton *btnPrinterSetup = nullptr;
    TSpeedButton *btnPrint = nullptr;
    TSpeedButton *btnPreview = nullptr;
    TSpeedButton *btnOLAP = nullptr;
    TSpeedButton *btnConvPic = nullptr;
    TSpeedButton *btnConvWord = nullptr;
    TSpeedButton *btnConvExcel = nullptr;
    TSpeedButton *btnConvHTML = nullptr;
    TSpeedButton *btnConvText = nullptr;
    TSpeedButton *btnSendFax = nullptr;
    TSpeedButton *btnSendMail = nullptr;
    TSpeedButton *btnDesign = nullptr;
    TSpeedButton *btnMargin = nullptr;
    TSpeedButton *btnClose = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *pnlToolbar;
    std::array<TSpeedButton *, ButtonCount> FButtons{};
    std::array<QString, ButtonCount> FHintTexts;
    bool FHintTextsSet = false;
};
