/*
 * Builds the options window in code, restores its stored conditions and turns tool bar actions
 * into finished reports. FormCreate sets provisional folders and makes the tool bar; InitWindow
 * then replaces the folders with the host's context, applies the design rights and, when another
 * program started the window in automatic mode, runs the outputs without showing it. A manual
 * action goes through BuildReport, which creates a layout in FLayout, gives it the format, texts
 * and margins and runs its query; only then is it previewed, printed or sent. FLayout is shared by
 * these steps, so a successful BuildReport has to come before code that uses it.
 */
#include "report/RPBaseOptF.h"
#include "report/RPBaseOptF_p.h"

#include "base/LibColor.h"
#include "base/urADODataSet.h"
#include "base/urCommon.h"
#include "conditions/urConditionStorage.h"
#include "controls/SpeedButton.h"
#include "controls/urChkBox.h"
#include "controls/urEdit.h"
#include "controls/urPage.h"
#include "designer/RPSetMarginF.h"
#include "designer/VKDesigner.h"
#include "host/urDecoder.h"
#include "report/RPBaseFmtF.h"
#include "report/RPOutputF.h"
#include "report/RPToolbarT.h"

#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/Font.h"
#include "platform/os/Files.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRPage.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DisabledWindows.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace RPBaseOptPrivate;

namespace {

const QString kRegistryKey = u"\\Software\\Orvanta\\MOX"_s;

constexpr int kWindowWidth = 469;
constexpr int kWindowHeight = 343;
// Serves twice: as the fixed height of pnlNew and as the amount ApplyDesignRights adds to the
// window, so the pages keep their height when the panel appears.
constexpr int kNewPanelHeight = 70;

void SetBounds(QWidget *widget, int left, int top, int width, int height)
{
    ControlGeometry::SetBounds(widget, left, top, width, height);
}

// The window's controls stay disabled while a report is made (the tool bar
// disables itself), enabled again on every way out.
class TControlsDisabled
{
public:
    explicit TControlsDisabled(std::initializer_list<QWidget *> controls)
    {
        // Only controls that are enabled now are remembered. One that was already disabled stays
        // out of the list and is still disabled after the report.
        for (QWidget *control : controls) {
            if (control && control->isEnabled()) {
                control->setEnabled(false);
                m_controls.append(control);
            }
        }
    }
    ~TControlsDisabled()
    {
        // The pointers are QPointers because an action can run for long or close the window. A
        // control freed meanwhile reads as null here and is skipped.
        for (const QPointer<QWidget> &control : std::as_const(m_controls)) {
            if (control)
                control->setEnabled(true);
        }
    }
    // A copy would enable the controls when the first of the two objects ends, while the action is
    // still running.
    TControlsDisabled(const TControlsDisabled &) = delete;
    TControlsDisabled &operator=(const TControlsDisabled &) = delete;

private:
    QList<QPointer<QWidget>> m_controls;
};

} // namespace

// ---- TRPBaseOpt: creation ---------------------------------------------------------

QString TRPBaseOpt::StandardFormatCaption()
{
    return u"標準格式"_s;
}

TRPBaseOpt::TRPBaseOpt(TComponent *owner, QWidget *parent) : TfrmRadical(owner, parent)
{
    SetWindowName(u"RPBaseOpt"_s);
    SetCaption(u"報表條件祖先"_s);
    SetPosition(poScreenCenter);
    resize(kWindowWidth, kWindowHeight);
    CreateControls();
}

TRPBaseOpt::~TRPBaseOpt()
{
    // Designing ends without saving; the layout goes before the controls it
    // may refer to.
    VKDesign->SetOnActiveChanged(TMethod());
    // The change handler was cleared just before, so switching the designer off here cannot call
    // VKDesignActiveChanged in a window that is being destroyed.
    VKDesign->SetActive(false);
    FLayout.reset();
    // The pages go (last first) before their page control, whose tab changes
    // must not reach this window's handlers then.
    pgPageCtrl->SetOnChange(TMethod());
}

// Keeps the plain name in FWindowName and gives the component a name that is free in its owner.
// With "RPBaseOpt" taken by another window the name becomes "RPBaseOpt_1", then "RPBaseOpt_2" and
// so on. A window that already has the name, compared without case, is left as it is.
void TRPBaseOpt::SetWindowName(const QString &WindowName)
{
    FWindowName = WindowName;
    if (Name().compare(WindowName, Qt::CaseInsensitive) == 0)
        return;
    QString name = WindowName;
    const TComponent *scope = Owner();
    // Finding this window itself counts as free. Without an owner there is nothing to collide with
    // and the loop ends at once.
    for (int i = 1; scope && scope->FindComponent(name) && scope->FindComponent(name) != this; ++i)
        name = WindowName + u'_' + QString::number(i);
    SetName(name);
}

// Makes the controls that the rest of the class reaches through its members. The window owns each
// component, while the second constructor argument is only the widget it sits in; names are set
// because the condition store refers to controls by name.
void TRPBaseOpt::CreateControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlToolbar = new TRPPanel(this, this);
    pnlToolbar->SetName(u"pnlToolbar"_s);
    pnlToolbar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlToolbar->setFixedHeight(43);
    layout->addWidget(pnlToolbar);

    pgPageCtrl = new TurPageControl(this, this);
    pgPageCtrl->SetName(u"pgPageCtrl"_s);
    pgPageCtrl->SetMultiLine(true);
    pgPageCtrl->SetOnChange(TMethod::Bind(this, &TRPBaseOpt::pgPageCtrlChange));
    layout->addWidget(pgPageCtrl, 1);

    const auto newSheet = [this](const QString &name, const QString &caption) {
        auto *sheet = new TTabSheet(this, pgPageCtrl);
        sheet->SetName(name);
        sheet->SetCaption(caption);
        sheet->SetPageControl(pgPageCtrl);
        return sheet;
    };
    const auto newLabel = [this](QWidget *parent, const QString &name, const QString &caption, int left, int top) {
        auto *label = new TRPLabel(this, parent);
        label->SetName(name);
        label->SetCaption(caption);
        label->adjustSize();
        label->move(left, top);
        return label;
    };
    const auto newCombo = [this](QWidget *parent, const QString &name, bool sorted) {
        auto *box = new TRPComboBox(this, parent);
        box->SetName(name);
        box->SetStyle(TRPComboBox::csDropDownList);
        box->SetSorted(sorted);
        return box;
    };
    const auto newButton = [this](QWidget *parent, const QString &name, const QString &caption) {
        auto *button = new TRPButton(this, parent);
        button->SetName(name);
        button->SetCaption(caption);
        return button;
    };
    // Both code fields share this handler. The cast binds it to the base class part of the window,
    // where the method is declared.
    const TMethod editDialog = TMethod::Bind(static_cast<TfrmRadical *>(this), &TfrmRadical::urDBButtonEditDialog);

    // The conditions: a derived window adds its controls above the fixed-style panel.
    tbsBase = newSheet(u"tbsBase"_s, u"選項條件"_s);
    lblStyleName = newLabel(tbsBase, u"lblStyleName"_s, u"格式名稱"_s, 20, 164);
    // Not sorted, unlike the format lists: the styles keep the order in which ListStandardStyles
    // returns them.
    cboStyleName = newCombo(tbsBase, u"cboStyleName"_s, false);
    SetBounds(cboStyleName, 84, 160, 220, 20);
    pnlFixStyle = new TRPPanel(this, tbsBase);
    pnlFixStyle->SetName(u"pnlFixStyle"_s);
    pnlFixStyle->setFixedHeight(90);
    auto *baseLayout = new QVBoxLayout(tbsBase);
    baseLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes up the free height and pushes pnlFixStyle to the bottom. The label and the
    // combo box above are placed by coordinates and are not part of this layout.
    baseLayout->addStretch(1);
    baseLayout->addWidget(pnlFixStyle);

    // Sign-off and note.
    tbsSigninNote = newSheet(u"tbsSigninNote"_s, u"簽核/註記"_s);
    edtSigninID = new TurButtonEdit(this, tbsSigninNote);
    edtSigninID->SetName(u"edtSigninID"_s);
    edtSigninID->SetCaption(u"簽核"_s);
    edtSigninID->SetHotKey(Keys::VK_F2);
    edtSigninID->SetOnDialog(editDialog);
    edtSigninID->SetOnExit(TMethod::Bind(this, &TRPBaseOpt::edtSigninIDExit));
    edtSigninID->SetButtonGlyphIndex(RPBaseOptF::LookupGlyph);
    SetBounds(edtSigninID, 56, 14, 80, 21);
    edtSignin = new TRPEdit(this, tbsSigninNote);
    edtSignin->SetName(u"edtSignin"_s);
    SetBounds(edtSignin, 56, 42, 390, 21);
    edtNoteID = new TurButtonEdit(this, tbsSigninNote);
    edtNoteID->SetName(u"edtNoteID"_s);
    edtNoteID->SetCaption(u"註記"_s);
    edtNoteID->SetHotKey(Keys::VK_F2);
    edtNoteID->SetOnDialog(editDialog);
    edtNoteID->SetOnExit(TMethod::Bind(this, &TRPBaseOpt::edtNoteIDExit));
    edtNoteID->SetButtonGlyphIndex(RPBaseOptF::LookupGlyph);
    SetBounds(edtNoteID, 56, 76, 80, 21);
    mmoNote = new TRPMemo(this, tbsSigninNote);
    mmoNote->SetName(u"mmoNote"_s);
    SetBounds(mmoNote, 56, 104, 390, 66);

    // Creating a custom format.
    tbsDesign = newSheet(u"tbsDesign"_s, u"建立新自訂格式"_s);
    lblNew = newLabel(tbsDesign, u"lblNew"_s, u"建立新自訂格式："_s, 12, 10);
    lblStep1 = newLabel(tbsDesign, u"lblStep1"_s, u"步驟1："_s, 24, 38);
    lblStand = newLabel(tbsDesign, u"lblStand"_s, u"請選擇複製標準格式"_s, 84, 38);
    cboFile = newCombo(tbsDesign, u"cboFile"_s, true);
    cboFile->SetOnKeyPress(TMethod::Bind(this, &TRPBaseOpt::cboDesignKeyPress));
    SetBounds(cboFile, 84, 56, 220, 20);
    lblStep2 = newLabel(tbsDesign, u"lblStep2"_s, u"步驟2："_s, 24, 92);
    edDesign = new TurEdit(this, tbsDesign);
    edDesign->SetName(u"edDesign"_s);
    edDesign->SetCaption(u"請輸入新格式名稱"_s);
    edDesign->SetLabelPosition(urEdit::lpAbove);
    SetBounds(edDesign, 84, 110, 220, 21);
    lblStep3 = newLabel(tbsDesign, u"lblStep3"_s, u"步驟3："_s, 24, 148);
    btnNew = newButton(tbsDesign, u"btnNew"_s, u"建立新格式"_s);
    SetBounds(btnNew, 84, 144, 110, 25);
    // Kept for stored designs; never shown.
    lblCust = newLabel(tbsDesign, u"lblCust"_s, QString(), 0, 0);
    cboDesignCust = newCombo(tbsDesign, u"cboDesignCust"_s, true);
    BtnExpend = newButton(tbsDesign, u"BtnExpend"_s, QString());
    lblText_A = newLabel(tbsDesign, u"lblText_A"_s, QString(), 0, 0);
    lblText_B = newLabel(tbsDesign, u"lblText_B"_s, QString(), 0, 0);
    lblText_C = newLabel(tbsDesign, u"lblText_C"_s, QString(), 0, 0);
    Bvl01 = new TRPBevel(this, tbsDesign);
    Bvl01->SetName(u"Bvl01"_s);
    Bvl02 = new TRPBevel(this, tbsDesign);
    Bvl02->SetName(u"Bvl02"_s);
    for (QWidget *hidden : std::initializer_list<QWidget *>{lblCust, cboDesignCust, BtnExpend, lblText_A, lblText_B,
                                                            lblText_C, Bvl01, Bvl02})
        hidden->hide();

    // Printing with a custom format.
    pnlNew = new TRPPanel(this, this);
    pnlNew->SetName(u"pnlNew"_s);
    pnlNew->setFixedHeight(kNewPanelHeight);
    pnlNew->hide(); // shown with the design rights
    layout->addWidget(pnlNew);
    chkDesign = new TurCheckBox(this, pnlNew);
    chkDesign->SetName(u"chkDesign"_s);
    chkDesign->SetCaption(u"使用自訂格式列印"_s);
    chkDesign->SetOnClick(TMethod::Bind(this, &TRPBaseOpt::chkDesignClick));
    SetBounds(chkDesign, 8, 8, 130, 20);
    cboDesign = newCombo(pnlNew, u"cboDesign"_s, true);
    cboDesign->SetOnKeyPress(TMethod::Bind(this, &TRPBaseOpt::cboDesignKeyPress));
    SetBounds(cboDesign, 140, 8, 190, 20);
    btnDesign = newButton(pnlNew, u"btnDesign"_s, u"修改自訂格式"_s);
    btnDesign->SetOnClick(TMethod::Bind(this, &TRPBaseOpt::btnDesignClick));
    SetBounds(btnDesign, 340, 5, 110, 25);
    lblText_D1 = newLabel(pnlNew, u"lblText_D1"_s, u"請注意！"_s, 8, 36);
    lblText_D2 = newLabel(pnlNew, u"lblText_D2"_s,
                          u"當選擇[使用自訂格式列印]時，[選項條件]內的 \"紙張\" 及 \"格式\" 就失效！"_s, 8, 52);
    // newLabel sized the labels with the normal font. Bold text is wider, so they are measured
    // again or their ends would be cut off.
    for (TRPLabel *notice : {lblText_D1, lblText_D2}) {
        notice->Font()->SetStyle(TFont::fsBold);
        notice->Font()->SetColor(clRed);
        notice->adjustSize();
    }

    CondStore = new TurConditionStorage(this);
    CondStore->SetName(u"CondStore"_s);
    // An item is a component name, a dot and a property. Renaming one of these controls means
    // changing its item here and in the AppendConditionItem calls of InitWindow.
    CondStore->SetItems({u"cboStyleName.Text"_s, u"edtSigninID.Text"_s, u"edtNoteID.Text"_s, u"chkDesign.checked"_s,
                         u"cboDesign.text"_s});

    VKDesign = new TVKDesigner(this);
    VKDesign->SetName(u"VKDesign"_s);
    VKDesign->SetOnActiveChanged(TMethod::Bind(this, &TRPBaseOpt::VKDesignActiveChanged));

    urADODataSet1 = new TurADODataSet(this);
    urADODataSet1->SetName(u"urADODataSet1"_s);

    // Done last because a page change can reach pgPageCtrlChange, which touches chkDesign,
    // btnDesign and cboDesign; all three exist by now.
    pgPageCtrl->SetActivePage(tbsBase);
}

// The folders set here are provisional and hold until InitWindow has read the host's context. The
// tool bar is made before SetupReport, because SetSendOutFlags changes its buttons.
void TRPBaseOpt::FormCreate()
{
    TfrmRadical::FormCreate();
    const QString install = Files::toPlatformPath(u"C:\\MOX\\"_s);
    FOwnerContext.InstallDir = Files::withTrailingSeparator(install);
    FOwnerContext.TempDir = FOwnerContext.InstallDir;
    FConditionDir = FOwnerContext.InstallDir + u"LASTCND/"_s;
    FFormatDir = FOwnerContext.InstallDir + u"RPTFORMAT/"_s;
    FCustomDir = FOwnerContext.InstallDir + u"modify/"_s;
    // The first entry has to be the format folder: InitWindow takes OutputDirs[0] as FFormatDir.
    FOwnerContext.OutputDirs = {FOwnerContext.InstallDir + u"RPTFORMAT/"_s, FOwnerContext.InstallDir + u"FAX/"_s};
    ShowStyleName(false);

    FToolbar = CreateToolbar();
    FToolbar->move(2, 2);
    FToolbar->SetOnAction(TMethod::Bind(this, &TRPBaseOpt::DoToolbarAction));
    FToolbar->show();
    pnlToolbar->SetColor(LibColor::Color(LibColor::Setting::tbColor));
    SetupReport();
    // The button shows only when the registry text is exactly "TRUE"; a missing value or another
    // spelling such as "true" hides it.
    FToolbar->btnPrinterSetup->setVisible(
        urCommon::RegistryString(kRegistryKey, RPBaseOptF::ShowPrinterSetupName(), {}, true) == u"TRUE");
    // SetSendOutFlags may have arranged the buttons already, but the visibility of one has changed
    // since, so the positions are worked out again.
    FToolbar->Refresh();
    FToolbar->ArrangeButtons();
}

TtobReport *TRPBaseOpt::CreateToolbar()
{
    return new TtobReport(this, pnlToolbar);
}

// The base offers neither fax nor mail, so both buttons start hidden.
void TRPBaseOpt::SetupReport()
{
    SetSendOutFlags(0);
}

// The flags are kept as well as shown: SendReport tests FSendOutFlags again before it builds a
// report, so a hidden button is not the only barrier. FToolbar must exist when this is called.
void TRPBaseOpt::SetSendOutFlags(int Flags)
{
    FToolbar->btnSendFax->setVisible((Flags & SendFaxFlag) != 0);
    FToolbar->btnSendMail->setVisible((Flags & SendMailFlag) != 0);
    FSendOutFlags = Flags;
    FToolbar->Refresh();
    FToolbar->ArrangeButtons();
}

// The style list and the fixed-style panel exclude each other: showing one hides and disables the
// other.
void TRPBaseOpt::ShowStyleName(bool Show)
{
    pnlFixStyle->setVisible(!Show);
    pnlFixStyle->setEnabled(!Show);
    lblStyleName->setVisible(Show);
    cboStyleName->setVisible(Show);
    cboStyleName->setEnabled(Show);
}

// ---- context ------------------------------------------------------------------------

QString TRPBaseOpt::ContextText(int Section, const QString &Key) const
{
    return FDecoder->GetValue(Section, Key);
}

QString TRPBaseOpt::ContextFolder(const QString &Key) const
{
    return TRPOwnerContext::Folder(*FDecoder, Key);
}

// Layouts built by this window get their texts from here, for example the report title during
// their creation step.
void TRPBaseOpt::GetOwnerText(int Index, QString &Text) const
{
    FOwnerContext.OwnerText(Index, Text);
}

// ---- initialisation -----------------------------------------------------------------

bool TRPBaseOpt::InitWindow()
{
    // The order below matters: context and folders first, then the stored conditions, then rights
    // and format lists, then what the calling program passed, and last an automatic run. False
    // means the window cannot be used.
    if (!TfrmRadical::InitWindow())
        return false;

    FToolbar->SetRights(FRights);

    // Replaces the whole provisional context of FormCreate, including its install and output
    // folders.
    FOwnerContext = TRPOwnerContext::Read(*FDecoder);
    // The ids name folders (the company's conditions, the user's margins):
    // one that would lead out of its folder is refused.
    const QString &companyId = FOwnerContext.CompanyID;
    const QString &userId = FOwnerContext.UserID;
    if (!Files::isPlainName(companyId) || !Files::isPlainName(userId)) {
        // If the company id is plain, the user id must be the one that failed. When both are bad,
        // the message names the company id.
        const QString id = Files::isPlainName(companyId) ? u"使用者代號 ["_s + userId : u"公司代號 ["_s + companyId;
        Dialogs::MessageBox(id + u"] 含有路徑字元，不能作為資料夾名稱"_s, Caption(), MB_OK | MB_ICONERROR);
        return false;
    }
    // Conditions are kept per company: the company id is the last folder of the path, and
    // ConditionFile adds the file name.
    FConditionDir = ContextFolder(u"LastCnd"_s) + FOwnerContext.CompanyID;
    FFormatDir = FOwnerContext.OutputDirs[0];
    FCustomDir = ContextFolder(u"Custom"_s);
    FIsROC = FOwnerContext.IsROC;
    FDateSeparator = FOwnerContext.DateSeparator;

    FToolbar->btnDesign->setVisible(ContextText(TurDecoder::AppInfo, u"Design"_s) == u"T");
    FToolbar->Refresh();
    FToolbar->ArrangeButtons();
    FAutoRun = false;

    // CreateControls lists these two already and a second entry is not added, so the calls matter
    // only where the item list was replaced in between. They must come before LoadConditions.
    AppendConditionItem(u"chkDesign.checked"_s);
    AppendConditionItem(u"cboDesign.text"_s);

    // Counts and values arrive as text. A missing or unreadable count converts to 0, which is the
    // case without parameters.
    const int paramCount = ContextText(TurDecoder::Recive, u"_ParamCount"_s).trimmed().toInt();
    QStringList paramValues;
    if (paramCount < 1) {
        LoadConditions();
    } else {
        for (int i = 1; i <= paramCount; ++i)
            paramValues.append(ContextText(TurDecoder::Recive, u"_ParamValue"_s + QString::number(i)));
        // The first parameter is also the automatic-run switch. With "1" the stored conditions are
        // not loaded; with "0" or a text that is no number they are loaded as for a manual start.
        if (paramValues.first().trimmed().toInt() < 1)
            LoadConditions();
    }

    QStringList styles;
    ListStandardStyles(styles);
    cboStyleName->SetItems(styles);
    FCanDesign = ContextText(TurDecoder::AppInfo, u"Design"_s) == u"T";
    FCanDesignCustom = ContextText(TurDecoder::AppInfo, u"DesignCuser"_s) == u"T";
    RefreshFormatLists();
    ApplyDesignRights();
    // Has to follow ApplyDesignRights, which enables btnDesign whenever a design right exists.
    // This call disables it again while the custom format box is not checked.
    chkDesignClick(chkDesign);

    FParentProgram = ContextText(TurDecoder::Recive, u"_Parent"_s);
    QString parentStyle;
    if (!FParentProgram.isEmpty()) {
        QString noteCode;
        QString signinCode;
        QString settings;
        // Looks up the settings stored for this program. The first row is cut at tabs: with T, N1,
        // S1 and A4 in it, FAutoRun becomes true, the note code N1, the sign-off code S1, and the
        // rest, A4, is the style to select. Without a row nothing changes.
        LookupByCode(u"MOXCCA "_s, u"001"_s, {}, {u"CCA003"_s, u"CCA004"_s, u"CCA005"_s, u"CCA006"_s},
                     u"CCA002="_s + urCommon::QuotedStr(FOwnerContext.ProgramName), settings);
        if (!settings.isEmpty()) {
            QString row = FirstRow(settings);
            FAutoRun = urCommon::FetchToken(row, kTab) == u"T";
            noteCode = urCommon::FetchToken(row, kTab);
            signinCode = urCommon::FetchToken(row, kTab);
            parentStyle = row;
            if (!parentStyle.isEmpty())
                SetStyleName(parentStyle);
        }
        QStringList keyNames;
        QStringList keyValues;
        // Key names and values are numbered from 1 and appended in pairs, so the same index in
        // both lists belongs together.
        const int keyCount = ContextText(TurDecoder::Recive, u"_KeyCount"_s).trimmed().toInt();
        for (int i = 1; i <= keyCount; ++i) {
            keyNames.append(ContextText(TurDecoder::Recive, u"_KeyName"_s + QString::number(i)));
            keyValues.append(ContextText(TurDecoder::Recive, u"_KeyValue"_s + QString::number(i)));
        }
        // The parameter decides over the program's setting.
        if (paramCount > 0)
            FAutoRun = paramValues.first().trimmed().toInt() > 0;
        // The codes from the program's settings replace those in the fields only for an automatic
        // run. A window the user is going to see keeps the codes it has.
        if (FAutoRun) {
            edtNoteID->SetText(noteCode);
            edtSigninID->SetText(signinCode);
        }
        ApplyParentParams(keyNames, paramValues, keyValues);
    }

    if (!edtSigninID->Text().trimmed().isEmpty())
        SigninLookup(false);
    if (!edtNoteID->Text().trimmed().isEmpty())
        NoteLookup(false);
    // These two join the list only after LoadConditions has run, so a start does not count on
    // stored sign-off and note texts, while later saves include them.
    AppendConditionItem(u"edtSignin.Text"_s);
    AppendConditionItem(u"mmoNote.Lines.Strings"_s);

    if (FAutoRun) {
        FForcedStyle = parentStyle;
        // The window is freed without being shown, also when printing fails.
        try {
            RunAutoOutputs();
        } catch (...) {
            Application()->HandleException(this);
        }
        FShowStyle = Radical::ShowFree;
    }
    FMarginSuffix.clear();
    return true;
}

// An item already in the list is not added twice. Otherwise a copy of the list is extended and set
// back as a whole.
void TRPBaseOpt::AppendConditionItem(const QString &Item)
{
    if (CondStore->IndexOfItem(Item) >= 0)
        return;
    QStringList items = CondStore->Items();
    items.append(Item);
    CondStore->SetItems(items);
}

void TRPBaseOpt::GetStyleName(QString &Name) const
{
    Name = cboStyleName->Text();
}

void TRPBaseOpt::SetStyleName(const QString &Name)
{
    cboStyleName->SetText(Name);
}

// The base has no parameters to collect. A false result makes BuildReport give up before a layout
// is created, without a message of its own.
bool TRPBaseOpt::GetReportParams(QVariant &)
{
    return true;
}

// Called for tool bar code 26 and does nothing in the base. ShowReportInDataView is the ready-made
// way to show the layout's result set instead of pages.
bool TRPBaseOpt::ShowDataView()
{
    return true;
}

bool TRPBaseOpt::ShowReportInDataView()
{
    if (!BuildReport())
        return false;
    FLayout->SetDataViewMode(true);
    FLayout->ShowReport();
    ReleaseLayout();
    return true;
}

// ---- design rights ------------------------------------------------------------------

void TRPBaseOpt::ApplyDesignRights()
{
    // Either right is enough to show the design controls.
    const bool design = FCanDesign || FCanDesignCustom;
    for (QWidget *control : std::initializer_list<QWidget *>{btnDesign, lblNew, lblStand, cboFile, edDesign, btnNew}) {
        control->setVisible(design);
        control->setEnabled(design);
    }
    tbsDesign->SetTabVisible(design);
    // The design page has just been hidden, so the conditions page is brought to the front, unless
    // that one is hidden as well.
    if (!design && tbsBase->TabVisible())
        pgPageCtrl->SetActivePage(tbsBase);
    // Read before setVisible changes it, so that calling this method again does not grow the
    // window a second time. isHidden also gives the right answer while the window itself is not
    // shown yet, when isVisible would be false for each child. From the initial height of 343 the
    // window grows to 413.
    const bool grow = design && pnlNew->isHidden();
    pnlNew->setVisible(design);
    if (grow)
        resize(width(), height() + kNewPanelHeight);
    if (width() < kWindowWidth)
        resize(kWindowWidth, height());
}

// Besides the click, InitWindow and each page change call this to bring the button and the list in
// line with the box, so it must stay free of side effects.
void TRPBaseOpt::chkDesignClick(QObject *)
{
    const bool custom = chkDesign->Checked();
    btnDesign->setEnabled(custom);
    cboDesign->setEnabled(custom);
}

void TRPBaseOpt::btnDesignClick(QObject *)
{
    if (chkDesign->Checked())
        OpenDesigner();
}

void TRPBaseOpt::pgPageCtrlChange(QObject *)
{
    chkDesignClick(chkDesign);
}

// Swallows the typed character, so the keyboard cannot change the selection by letter.
void TRPBaseOpt::cboDesignKeyPress(QObject *, QChar &Key)
{
    Key = QChar();
}

// ---- keys and closing ---------------------------------------------------------------------

void TRPBaseOpt::FormKeyDown(QObject *Sender, quint16 &Key, TShiftState Shift)
{
    // The tool bar sees the key first. A key it has used comes back as 0 and is not handed to the
    // base window, so one key press does not act twice.
    if (FToolbar)
        FToolbar->KeyDown(Key, Shift);
    if (Key != 0)
        TfrmRadical::FormKeyDown(Sender, Key, Shift);
}

void TRPBaseOpt::FormClose(QObject *Sender, TCloseAction &Action)
{
    TfrmRadical::FormClose(Sender, Action);
    // Set after the inherited handler so that this value wins: closing frees the window.
    Action = caFree;
}

// ---- conditions ---------------------------------------------------------------------------

QString TRPBaseOpt::ConditionFile() const
{
    // One file per window class in the company's folder. A trailing separator is removed first, so
    // "LASTCND" and "LASTCND/" both give "LASTCND/" followed by the class name and ".xml".
    return Files::withoutTrailingSeparator(FConditionDir) + u'/' + ClassName() + u".xml"_s;
}

// Creates the folder when it is missing, then writes the file. A failure of either step ends in
// one warning and is not passed on, so a report still runs when its conditions cannot be stored.
void TRPBaseOpt::SaveConditions()
{
    const QString file = ConditionFile();
    bool saved = Files::forceFolders(PlatformPath(Files::withoutTrailingSeparator(FConditionDir)));
    if (saved) {
        try {
            CondStore->SaveConditionFile(PlatformPath(file));
        } catch (const Exception &) {
            saved = false;
        }
    }
    if (!saved)
        Dialogs::MessageBox(file + u" 無法產生"_s + u'\n' + u"查詢條件將不會被儲存"_s, Caption(),
                            MB_OK | MB_ICONWARNING);
}

void TRPBaseOpt::LoadConditions()
{
    try {
        CondStore->LoadConditionFile(PlatformPath(ConditionFile()));
    } catch (const Exception &) {
        // A stored value that does not read: say so and open the window with what was applied.
        Application()->HandleException(this);
    }
}

// ---- running a report ---------------------------------------------------------------------

void TRPBaseOpt::Inform(const QString &Text)
{
    Dialogs::MessageBox(Text, Caption(), MB_OK | MB_ICONINFORMATION);
}

void TRPBaseOpt::DoToolbarAction(QObject *, int Code)
{
    // Lives until the action has returned, also when it throws, so the conditions cannot be edited
    // while a report is being made from them.
    const TControlsDisabled busy({pgPageCtrl, pnlNew});
    switch (Code) {
    case 4:
        PrintReport(false);
        break;
    case 17:
        PrintReport(true);
        break;
    case 16:
        PrinterSetup();
        break;
    case 18:
        ConvertToPictures();
        break;
    case 19:
        OpenDesigner();
        break;
    case 20:
        ExportReport(ekWord);
        break;
    case 21:
        ExportReport(ekExcel);
        break;
    case 22:
        ExportReport(ekHTML);
        break;
    case 23:
        ExportReport(ekText);
        break;
    case 24:
        SendReport(skFax);
        break;
    case 25:
        SendReport(skMail);
        break;
    // ShowDataView does not have to go through BuildReport, which saves the conditions for the
    // other outputs, so they are saved here first.
    case 26:
        SaveConditions();
        ShowDataView();
        break;
    case 61:
        MarginSetup();
        break;
    case 12:
        Close();
        break;
    default:
        break;
    }
}

// Lays the user's stored print settings over the format, so it must run after ReadFormatFile.
// Without stored settings the layout keeps what its format says.
void TRPBaseOpt::ApplyMarginSettings()
{
    const std::optional<TMarginSettings> margins =
        RPSetMarginF::ReadMarginSettings(PlatformPath(FOwnerContext.InstallDir), FOwnerContext.UserID, MarginSection());
    if (!margins)
        return;
    TQRPage *page = FLayout->QuickRep1()->Page();
    // Only the left and top margins come from the settings. The right and bottom ones are passed
    // back as they are, because the call sets all four.
    page->SetMarginsMM(margins->LeftMargin, margins->TopMargin, page->RightMarginMM(), page->BottomMarginMM());
    if (margins->ZoomToA4)
        page->SetPaperSize(TQRPage::A4);
    // Must be set before PrepareReport, where CountPagesIfNeeded decides by this flag whether a
    // counting pass is due.
    FLayout->SetPrintTotalCount(margins->PrintTotalCount);
    FLayout->SetPrintBlack(margins->PrintBlack);
}

// Returns true only with a layout in FLayout whose query is open and has records. After false,
// FLayout may still hold a half-prepared layout; the next build or the destructor frees it, and
// callers must not use it.
bool TRPBaseOpt::BuildReport()
{
    // An automatic run works with values from the calling program, which must not overwrite the
    // conditions the user stored.
    if (!FAutoRun)
        SaveConditions();
    FLayout.reset();
    QVariant params;
    if (!GetReportParams(params))
        return false;
    if (!FLayoutClass)
        return false;
    FLayout = RPBaseFmtF::CreateLayout(LayoutClassName(), this);
    if (!FLayout)
        return false;
    if (chkDesign->Checked()) {
        if (!CustomFormatExists()) {
            Inform(u"找不到自訂格式檔,請先[建立格式檔]!"_s);
            return false;
        }
        FLayout->ReadFormatFile(PlatformPath(CustomFormatFile()));
    } else {
        FLayout->ReadFormatFile(PlatformPath(StandardFormatFile()));
    }
    // The results of ReadFormatFile are not tested above, because a format is applied completely
    // or not at all. After a failure the report goes on with the layout's own design, and the
    // reason is reported here.
    ReportFormatError();
    // From here to SetPrinterName the layout receives what it needs from the window. This has to
    // be finished before the query runs and pages are prepared.
    FLayout->SetDateSettings(FIsROC, FDateSeparator);
    FLayout->SetSigninText(edtSignin->Text());
    FLayout->SetNoteText(mmoNote->Lines().join(u"\r\n"_s));
    ApplyMarginSettings();
    FLayout->LoadSettings();
    FLayout->SetPrinterName(FPrinterName);
    if (!RunLayoutQuery(params))
        return false;
    // A query without records counts as not built: the user gets a message and callers produce no
    // output.
    if (FLayout->urADODataSet1()->IsEmpty()) {
        Radical::ShowMessageByID(this, u"120001001"_s, {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    PrepareReport();
    return true;
}

void TRPBaseOpt::PrepareReport()
{
    FLayout->CountPagesIfNeeded();
}

// Prints FLayout, which must have been built. A failure becomes an exception or a message,
// depending on the kind of run.
void TRPBaseOpt::PrintLayout()
{
    QString reason;
    if (FLayout->PrintOut(&reason))
        return;
    // Batch runs print into a PDF file (the engine's printer setting): a file
    // that cannot be written must not pass for a printed report.
    const QString pdf = TQRPrinterSettings::PrintToPdfFile();
    QString why;
    if (!pdf.isEmpty())
        why = pdf + u": the report could not be printed"_s + BecauseOf(reason);
    else
        why = TRPOutput::NotPrintedText();
    // In an automatic run or when printing to a PDF file the failure is thrown, so the caller
    // learns of it and no message box waits for an answer. Otherwise the user is told directly.
    if (FAutoRun || !pdf.isEmpty())
        throw Exception(why);
    Dialogs::MessageBox(why, Caption(), MB_OK | MB_ICONERROR);
}

void TRPBaseOpt::PrintReport(bool Preview)
{
    if (!BuildReport())
        return;
    if (Preview) {
        FLayout->ShowReport();
        // A drill-down can close the preview and ask for a rerun. The report is then built again
        // from the start, with a new query, so it shows data changed in the opened program. A new
        // layout starts with Rerun false, so the loop ends once a preview closes without such a
        // request.
        while (FLayout->Rerun()) {
            FLayout.reset();
            if (!BuildReport())
                break;
            FLayout->ShowReport();
        }
    } else {
        PrintLayout();
    }
    ReleaseLayout();
}

// Frees the layout and keeps its printer for the next build, so the name must be read before the
// reset. An index outside the printer list gives an empty name, with which SetPrinterName chooses
// the default printer. Does nothing when no layout is left, as after a failed rerun.
void TRPBaseOpt::ReleaseLayout()
{
    if (!FLayout)
        return;
    // The printer the report engine used is the one the next print starts from.
    const int printer = FLayout->QuickRep1()->PrinterSettings()->PrinterIndex();
    FPrinterName = TQRPrinterSettings::PrinterNames().value(printer);
    FLayout.reset();
}

// True means refused: custom formats are switched on but none is selected. The caller supplies the
// message for its own kind of output and stops.
bool TRPBaseOpt::RefuseEmptyCustomFormat(const QString &Message)
{
    if (!chkDesign->Checked() || !cboDesign->Text().isEmpty())
        return false;
    Inform(Message);
    return true;
}

// Looks for pictures in a separate layout created only for this check, so FLayout is not touched
// and no query runs. The first answer other than yes ends the export. A layout class that is
// missing or cannot be created counts as having no pictures.
bool TRPBaseOpt::AskAboutPictures()
{
    if (!FLayoutClass)
        return true;
    const std::unique_ptr<TRPBaseFmt> probe = RPBaseFmtF::CreateLayout(LayoutClassName(), this);
    if (!probe)
        return true;
    const QList<TComponent *> components = probe->ComponentList();
    for (const TComponent *component : components) {
        if (qobject_cast<const TQRImage *>(component->Self())
            && Radical::ShowMessageByID(this, u"110001032"_s, {}, MB_YESNO) != IDYES)
            return false;
    }
    return true;
}

// Settles everything the user has to answer before any report is built, so cancelling at any
// question costs no query. An unknown kind ends without a message.
void TRPBaseOpt::ExportReport(int Kind)
{
    if (RefuseEmptyCustomFormat(u"請選擇要匯出檔案的自訂格式"_s))
        return;
    TFileDialogRequest request;
    switch (Kind) {
    case ekText:
        request.Filter = u"Text File(*.txt)|*.txt"_s;
        request.DefaultExt = u"txt"_s;
        break;
    case ekWord:
        request.Filter = u"Word File(*.rtf)|*.rtf"_s;
        request.DefaultExt = u"rtf"_s;
        break;
    case ekExcel:
        request.Filter = u"Excel File(*.xls)|*.xls"_s;
        request.DefaultExt = u"xls"_s;
        break;
    case ekHTML:
        request.Filter = u"HTML File(*.htm)|*.htm"_s;
        request.DefaultExt = u"htm"_s;
        break;
    default:
        return;
    }
    if (!AskAboutPictures())
        return;
    request.InitialDir = PlatformPath(FOwnerContext.TempDir);
    request.FileName = SuggestedFileName(request.DefaultExt);
    // The question below asks about an existing file.
    request.OverwritePrompt = false;
    const QString file = Dialogs::GetSaveFileName(request);
    if (file.isEmpty())
        return;
    // Any answer but yes abandons the export; the file dialog is not opened again.
    if (FileExists(file) && Radical::ShowMessageByID(this, u"120001009"_s, {file}, MB_YESNO) != IDYES)
        return;
    ExportReportTo(file, Kind);
}

void TRPBaseOpt::ConvertToPictures()
{
    if (RefuseEmptyCustomFormat(u"請選擇要輸出圖檔的自訂格式"_s))
        return;
    TFileDialogRequest request;
    request.Filter = u"BMP File(*.bmp)|*.bmp|JPEG File(*.jpg)|*.jpg|GIF File(*.gif)|*.gif"_s;
    request.DefaultExt = u"bmp"_s;
    request.InitialDir = PlatformPath(FOwnerContext.TempDir);
    request.FileName = SuggestedFileName(request.DefaultExt);
    // Goes in as the preselected file type and comes back as the one the user chose.
    int filterIndex = request.FilterIndex;
    const QString file = Dialogs::GetSaveFileName(request, &filterIndex);
    if (file.isEmpty())
        return;
    // The chosen file type, not the name typed, gives the format.
    const int format = std::clamp(filterIndex - 1, int(pfBMP), int(pfGIF));
    // The file types of the dialog count from 1 and the formats from 0, so the second entry, JPEG,
    // gives 1; the clamp keeps an odd index within the three formats. The extension is dropped
    // because the name is only the base for one file per page.
    ConvertToPicturesAt(RPBaseOptF::WithoutExtension(file), format);
}

bool TRPBaseOpt::SendReport(int Kind)
{
    if (RefuseEmptyCustomFormat(u"請選擇要傳送的自訂格式"_s))
        return false;
    // The kind must match its own flag: a window that offers only mail refuses fax even when the
    // action is called directly.
    const bool allowed = (Kind == skMail && (FSendOutFlags & SendMailFlag) != 0)
                         || (Kind == skFax && (FSendOutFlags & SendFaxFlag) != 0);
    if (!allowed || !BuildReport())
        return false;
    const bool sent = FLayout->SendOut(Kind);
    // A plain reset instead of ReleaseLayout: sending leaves the printer remembered for the next
    // print as it was.
    FLayout.reset();
    return sent;
}

// ---- printer and margins ---------------------------------------------------------------------

void TRPBaseOpt::PrinterSetup()
{
    // The dialog works on a copy, so cancelling leaves the current choice untouched. BuildReport
    // hands the accepted name to the next layout.
    QString printer = FPrinterName;
    if (Dialogs::PrinterSetup(printer))
        FPrinterName = printer;
}

void TRPBaseOpt::MarginSetup()
{
    TSetMarginDlg dialog(this);
    // Folder and section come from the same install folder, user id and MarginSection that
    // ApplyMarginSettings uses, so what is stored here is found by the next build. A layout
    // already built does not change.
    dialog.SetFolder(RPSetMarginF::DialogFolder(PlatformPath(FOwnerContext.InstallDir), FOwnerContext.UserID));
    dialog.SetSection(MarginSection());
    dialog.ShowModal();
}

// ---- other windows ------------------------------------------------------------------------------

void TRPBaseOpt::DisableOtherWindows()
{
    // The designed layout stays usable; windows disabled before are let go first.
    FDisabledWindows.reset();
    // The assignment alone would not do: the new object is made before the old one is freed, so it
    // would meet windows that the old one still holds disabled.
    FDisabledWindows = std::make_unique<TDisabledWindows>(std::initializer_list<const QWidget *>{this, FLayout.get()});
}

void TRPBaseOpt::EnableOtherWindows()
{
    FDisabledWindows.reset();
}

// ---- free functions -----------------------------------------------------------------------------

namespace RPBaseOptF {

QString ShowPrinterSetupName()
{
    return u"ShowPrinterSetup"_s;
}

// Makes a style name usable as part of a file name by replacing path characters: "A/B:C" becomes
// "A_B_C". Names that differ only in these characters give the same part.
QString StyleFilePart(const QString &StyleName)
{
    QString part = StyleName;
    part.replace(u'/', u'_').replace(u'\\', u'_').replace(u':', u'_');
    return part;
}

// Cuts the extension only when the last dot lies inside the file name and is not its first
// character. "out/page.bmp" has its name at 4 and the dot at 8 and gives "out/page". "a.b/report"
// and "out/.bmp" come back unchanged, since their dots lie before or at the start of the name.
QString WithoutExtension(const QString &FileName)
{
    const qsizetype nameStart = std::max(FileName.lastIndexOf(u'/'), FileName.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = FileName.lastIndexOf(u'.');
    return dot > nameStart ? FileName.left(dot) : FileName;
}

} // namespace RPBaseOptF
