/*
 * Builds a row of buttons from a static table and turns clicks and shortcut keys into action
 * codes. A button's TButton value is its index in Buttons, FButtons and FHintTexts alike, so the
 * enum and the table must keep the same order. A click goes through DoAction to the owner's
 * OnAction handler; a key goes through ToolbarKeyDown to the same click, using a handler that
 * SetState installs, not the constructor. Rights decide what is enabled, the table what is visible
 * at first.
 */
#include "report/RPToolbarT.h"

#include "controls/SpeedButton.h"
#include "controls/urPictureStore.h"
#include "platform/core/Font.h"

#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

struct TButtonInfo
{
    const char16_t *name;
    const char16_t *caption;
    const char16_t *hint;
    bool visible;
    // Passed to OnAction and independent of the button order: bPrint has index 1 but code 4.
    int code;
    int picture;                  ///< the glyph in the button picture store
    QStyle::StandardPixmap glyph; ///< the glyph without the store
};

// In button order.
const TButtonInfo Buttons[TtobReport::ButtonCount] = {
    {u"btnPrinterSetup", u"設定", u"120002000", true, 16, 7, QStyle::SP_FileDialogDetailedView},
    {u"btnPrint", u"列印", u"120002001", true, 4, 8, QStyle::SP_DialogSaveButton},
    {u"btnPreview", u"預覽", u"120002002", true, 17, 9, QStyle::SP_FileDialogContentsView},
    {u"btnOLAP", u"圖表", u"120002003", false, 26, 10, QStyle::SP_FileDialogListView},
    {u"btnConvPic", u"轉圖", u"120002004", true, 18, 11, QStyle::SP_DesktopIcon},
    {u"btnConvWord", u"Word", u"120002005", true, 20, 12, QStyle::SP_FileIcon},
    {u"btnConvExcel", u"Excel", u"120002006", true, 21, 13, QStyle::SP_FileDialogInfoView},
    {u"btnConvHTML", u"HTML", u"120002007", false, 22, 14, QStyle::SP_ComputerIcon},
    {u"btnConvText", u"Text", u"120002008", false, 23, 15, QStyle::SP_FileLinkIcon},
    {u"btnSendFax", u"傳真", u"120002009", false, 24, 16, QStyle::SP_DriveNetIcon},
    {u"btnSendMail", u"郵件", u"120002010", false, 25, 17, QStyle::SP_MessageBoxInformation},
    {u"btnDesign", u"設計", u"120002011", false, 19, 18, QStyle::SP_BrowserReload},
    {u"btnMargin", u"設定", u"120002013", true, 61, 19, QStyle::SP_TitleBarNormalButton},
    {u"btnClose", u"離開", u"120002012", true, 12, 20, QStyle::SP_DialogCloseButton},
};

struct TShortcut
{
    quint16 key;
    bool ctrlAlt; ///< only with exactly Ctrl+Alt (else with any shift state)
    TtobReport::TButton button;
};

// F8 alone previews, with Ctrl+Alt it exports to Word: the Ctrl+Alt rows come first.
const TShortcut Shortcuts[] = {
    {80, true, TtobReport::bPrinterSetup}, {112, true, TtobReport::bPrinterSetup}, {68, true, TtobReport::bDesign},
    {100, true, TtobReport::bDesign},      {71, true, TtobReport::bOLAP},          {103, true, TtobReport::bOLAP},
    {87, true, TtobReport::bConvWord},     {119, true, TtobReport::bConvWord},     {88, true, TtobReport::bConvExcel},
    {120, true, TtobReport::bConvExcel},   {72, true, TtobReport::bConvHTML},      {104, true, TtobReport::bConvHTML},
    {84, true, TtobReport::bConvText},     {116, true, TtobReport::bConvText},     {70, true, TtobReport::bSendFax},
    {102, true, TtobReport::bSendFax},     {83, true, TtobReport::bSendMail},      {115, true, TtobReport::bSendMail},
    {77, true, TtobReport::bMargin},       {109, true, TtobReport::bMargin},       {27, false, TtobReport::bClose},
    {117, false, TtobReport::bConvPic},    {118, false, TtobReport::bPrint},       {119, false, TtobReport::bPreview},
};

} // namespace

TtobReport::TtobReport(TComponent *owner, QWidget *parent) : TfraToolbar(owner, parent)
{
    // The frame's name, unless its owner holds a second tool bar.
    if (!owner || !owner->FindComponent(u"tobReport"))
        SetName(u"tobReport"_s);
    // The frame is not shown yet, so Qt holds back the resize event. That keeps resizeEvent from
    // running before pnlToolbar exists, and it is why the panel gets its geometry by hand below.
    resize(474, 53);
    pnlToolbar = new QWidget(this);
    pnlToolbar->setObjectName(u"pnlToolbar"_s);
    pnlToolbar->setGeometry(rect());
    TFont panelFont;
    panelFont.SetName(u"細明體"_s);
    panelFont.SetSize(9);
    panelFont.SetCharset(TFont::CHINESEBIG5_CHARSET);
    pnlToolbar->setFont(panelFont.ToQFont());

    for (int i = 0; i < ButtonCount; ++i) {
        const TButtonInfo &info = Buttons[i];
        auto *button = new TSpeedButton(this, pnlToolbar);
        button->SetName(QString::fromUtf16(info.name));
        button->SetCaption(QString::fromUtf16(info.caption));
        button->SetHint(QString::fromUtf16(info.hint));
        // The preview button shows no tooltip: eventFilter skips a button whose ShowHint is false.
        button->SetShowHint(i != bPreview);
        button->SetLayout(TSpeedButton::blGlyphTop);
        button->SetFlat(true);
        button->resize(32, 38);
        button->setIconSize(QSize(16, 16));
        const QImage picture = urPictureStore::ButtonPicture(info.picture);
        if (picture.isNull())
            button->setIcon(style()->standardIcon(info.glyph));
        else
            button->SetGlyph(picture);
        // Lets eventFilter replace the message identifier with its text when a tooltip is due.
        button->installEventFilter(this);
        button->setVisible(info.visible);
        const int code = info.code;
        // The sender is the tool bar, not the button, because DoAction disables its sender only
        // when that is a TfraToolbar; this way the whole row is blocked while the action runs.
        button->SetOnClick(
            TMethod::FromCallable<TNotifyEvent>(this, &info, [this, code](QObject *) { DoAction(this, code); }));
        FButtons[i] = button;
    }
    btnPrinterSetup = FButtons[bPrinterSetup];
    btnPrint = FButtons[bPrint];
    btnPreview = FButtons[bPreview];
    btnOLAP = FButtons[bOLAP];
    btnConvPic = FButtons[bConvPic];
    btnConvWord = FButtons[bConvWord];
    btnConvExcel = FButtons[bConvExcel];
    btnConvHTML = FButtons[bConvHTML];
    btnConvText = FButtons[bConvText];
    btnSendFax = FButtons[bSendFax];
    btnSendMail = FButtons[bSendMail];
    btnDesign = FButtons[bDesign];
    btnMargin = FButtons[bMargin];
    btnClose = FButtons[bClose];
    // Needs the sizes and visibility set in the loop. With buttons 32 wide, btnPreview lands at 64
    // and btnConvPic at 96, since the hidden btnOLAP takes no room.
    ArrangeButtons();
}

TtobReport::~TtobReport() = default;

int TtobReport::ActionCode(TButton button)
{
    // A value outside the enum's buttons, ButtonCount included, gives 0, which is no button's
    // code.
    return button >= 0 && button < ButtonCount ? Buttons[button].code : 0;
}

void TtobReport::SetState(quint8 state)
{
    TfraToolbar::SetState(state);
    // The base class calls SetState from SetRights, SetLayoutValue and Refresh too, so any of
    // these also installs the handler. One the owner set earlier is kept.
    if (FOnKeyDown.IsEmpty())
        FOnKeyDown = TMethod::Bind(this, &TtobReport::ToolbarKeyDown);
}

void TtobReport::SetRights(quint16 rights)
{
    // Must come first: it stores FRights, which the next line reads. The initial value 511
    // contains 0x40, while 0x3F would leave only btnClose enabled.
    TfraToolbar::SetRights(rights);
    const bool output = (FRights & OutputRight) != 0;
    for (int i = 0; i < ButtonCount; ++i) {
        if (i != bClose)
            FButtons[i]->setEnabled(output);
    }
}

void TtobReport::ArrangeButtons()
{
    int left = 0;
    for (TSpeedButton *button : FButtons) {
        // isHidden rather than isVisible: before the window is shown isVisible is false for every
        // button, and all would be skipped. Hiding or showing a button later moves nothing until
        // this method is called again.
        if (button->isHidden())
            continue;
        button->move(left, 0);
        left += button->width();
    }
}

TtobReport::TButton TtobReport::ShortcutButton(quint16 key, TShiftState shift)
{
    const bool ctrlAlt = Keys::IsCtrlAlt(shift);
    for (const TShortcut &shortcut : Shortcuts) {
        // The first matching row wins. Key 119 with Ctrl+Alt stops at bConvWord; without it that
        // row is passed over and the search ends at bPreview.
        if (shortcut.key == key && (!shortcut.ctrlAlt || ctrlAlt))
            return shortcut.button;
    }
    return ButtonCount;
}

void TtobReport::ToolbarKeyDown(QObject *, quint16 &key, TShiftState shift)
{
    const TButton selected = ShortcutButton(key, shift);
    if (selected == ButtonCount)
        return;
    TSpeedButton *button = FButtons[selected];
    // The key stays unchanged for the owner here. While an action runs, the disabled tool bar
    // makes its buttons report disabled as well, so a shortcut cannot start a second one.
    if (button->isHidden() || !button->isEnabled())
        return;
    // Cleared before the click, because the action may free this tool bar; nothing after Click
    // touches a member.
    key = 0;
    button->Click();
}

void TtobReport::SetHintTexts(const std::function<QString(const QString &MessageID)> &MessageText)
{
    // Hint keeps the identifier, so a repeated call looks the texts up afresh. An empty
    // MessageText clears them all, yet FHintTextsSet still becomes true.
    for (int i = 0; i < ButtonCount; ++i)
        FHintTexts[i] = MessageText ? MessageText(FButtons[i]->Hint()) : QString();
    FHintTextsSet = true;
}

QString TtobReport::HintText(TButton button) const
{
    if (button < 0 || button >= ButtonCount)
        return {};
    // Without a text the identifier itself comes back, for example "120002001" for bPrint.
    return FHintTexts[button].isEmpty() ? FButtons[button]->Hint() : FHintTexts[button];
}

bool TtobReport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        for (int i = 0; i < ButtonCount; ++i) {
            if (watched != FButtons[i] || FHintTexts[i].isEmpty() || !FButtons[i]->ShowHint())
                continue;
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), FHintTexts[i], FButtons[i]);
            // Stops the event here, or the button would go on to handle the tooltip itself.
            // Buttons without a text fall through to the base class.
            return true;
        }
    }
    return TfraToolbar::eventFilter(watched, event);
}

void TtobReport::resizeEvent(QResizeEvent *event)
{
    TfraToolbar::resizeEvent(event);
    pnlToolbar->setGeometry(rect());
}
