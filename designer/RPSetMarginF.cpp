/*
 * Reads and writes the report margin settings in an ini file, one section per report, and shows
 * them in a small dialog for editing. The free functions choose the folder, find a path that can
 * be written and turn a section into TMarginSettings and back. Both the dialog and
 * ReadMarginSettings go through UsableFile and ReadSection, so they agree on which file counts and
 * how it is read. The dialog loads its ini object into FIniFile when shown, changes and saves it
 * on OK, and drops it on close; a null FIniFile means there is nothing to save into.
 */
#include "designer/RPSetMarginF.h"

#include "base/LibColor.h"
#include "base/urCommon.h"
#include "controls/urChkBox.h"
#include "designer/SpinEdit.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace RPSetMarginF {

namespace {

// These texts are the key names inside the ini file. Changing one makes values already saved under
// the old name read as missing, so they fall back to the default.
const QString LeftMarginKey = u"Left Margin"_s;
const QString TopMarginKey = u"Top Margin"_s;
const QString ZoomToA4Key = u"ZoomToA4"_s;
const QString PrintTotalCountKey = u"PrintTotalCount"_s;
const QString PrintBlackKey = u"PrintBlack"_s;
// Carries its own trailing slash, so a user id or file name can be appended directly.
const QString FormatFolder = u"RPTFORMAT/"_s;

QString Flag(bool value)
{
    return value ? u"T"_s : u"F"_s;
}

} // namespace

QString SettingsFileName()
{
    return u"MarginSettings.ini"_s;
}

QString SettingsFilePath(const QString &folder)
{
    return Files::withTrailingSeparator(folder) + SettingsFileName();
}

// With user id A01 the result is RPTFORMAT/A01/ below the install folder if that folder exists,
// otherwise the shared RPTFORMAT/. Nothing is created here, unlike in ReadMarginSettings.
QString DialogFolder(const QString &installDir, const QString &userId)
{
    const QString formats = Files::withTrailingSeparator(installDir) + FormatFolder;
    const QString user = formats + userId + u'/';
    return Files::folderExists(user) ? user : formats;
}

// Tests write access by really creating a file beside the target, since that also covers rights
// which attributes don't show. The probe is removed again at once. If it can't be created, the
// caller gets the redirected path instead, so callers must use the returned name and not the one
// they passed in.
QString UsableFile(const QString &fileName)
{
    QFile test(QFileInfo(fileName).path() + u"/Test_##_.Tes"_s);
    if (test.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        test.close();
        test.remove();
        return fileName;
    }
    const QString redirected = urCommon::VirtualStorePath(fileName, false);
    // The redirected copy starts from what the protected folder holds.
    if (!Files::fileExists(redirected) && Files::fileExists(fileName))
        Files::copyFileOver(fileName, redirected);
    return redirected;
}

// Gives nullopt both for a missing section and for a margin that is not a whole number, so one bad
// margin discards the whole section, flags included. A missing margin key is no error, because it
// reads as DefaultMargin.
std::optional<TMarginSettings> ReadSection(const IniFile &ini, const QString &section)
{
    if (!ini.sectionExists(section))
        return std::nullopt;
    TMarginSettings settings;
    const auto readMargin = [&](const QString &key, int &margin) {
        bool ok = false;
        // The default goes through the same text conversion as a stored value. "12" gives 12,
        // while "12mm" or an empty value clears ok.
        margin = ini.readString(section, key, QString::number(TMarginSettings::DefaultMargin)).toInt(&ok, 10);
        return ok;
    };
    if (!readMargin(LeftMarginKey, settings.LeftMargin) || !readMargin(TopMarginKey, settings.TopMargin))
        return std::nullopt;
    // The match is exact: "T" is on, and anything else, such as "t" or "1", is off.
    const auto readFlag = [&](const QString &key) { return ini.readString(section, key, Flag(false)) == u"T"; };
    settings.ZoomToA4 = readFlag(ZoomToA4Key);
    settings.PrintTotalCount = readFlag(PrintTotalCountKey);
    settings.PrintBlack = readFlag(PrintBlackKey);
    return settings;
}

// Changes the ini object in memory; the caller must save it to reach the disk.
void WriteSection(IniFile &ini, const QString &section, const TMarginSettings &settings)
{
    ini.writeString(section, LeftMarginKey, QString::number(settings.LeftMargin));
    ini.writeString(section, TopMarginKey, QString::number(settings.TopMargin));
    ini.writeString(section, ZoomToA4Key, Flag(settings.ZoomToA4));
    ini.writeString(section, PrintTotalCountKey, Flag(settings.PrintTotalCount));
    ini.writeString(section, PrintBlackKey, Flag(settings.PrintBlack));
}

// Reads one section without the dialog, first making sure that the user has a settings file.
// Failing to create the folder or file shows a message; an unreadable file or a section that
// ReadSection rejects gives nullopt silently, so the caller needs its own fallback.
std::optional<TMarginSettings> ReadMarginSettings(const QString &installDir, const QString &userId,
                                                  const QString &section)
{
    const QString formats = Files::withTrailingSeparator(installDir) + FormatFolder;
    const QString userFolder = formats + userId;
    const QString fileName = SettingsFilePath(userFolder);
    if (!Files::fileExists(fileName)) {
        // The folder must exist before the file can be copied or written into it.
        if (!Files::forceFolders(userFolder)) {
            Dialogs::ShowMessage(u"為了儲存設定條件須建立目錄\r目錄路徑："_s + userFolder + u"\r"_s
                                 + u"建立目錄失敗,可能原因為沒有寫入權限 "_s);
            return std::nullopt;
        }
        const QString installed = formats + SettingsFileName();
        // A first-time user starts with a copy of the shared settings, or with an empty file if
        // there are none. After that the user's own file exists, so later changes to the shared
        // one no longer reach this user.
        const bool made =
            Files::fileExists(installed) ? Files::copyFileOver(installed, fileName) : Files::writeAtomic(fileName, {});
        if (!made) {
            Dialogs::ShowMessage(u"為了儲存設定條件須建立檔案\r檔案路徑："_s + fileName + u"\r"_s
                                 + u"寫入檔案失敗,可能原因為沒有寫入或修改權限 "_s);
            return std::nullopt;
        }
    }
    IniFile ini;
    if (!ini.load(UsableFile(fileName)))
        return std::nullopt;
    return ReadSection(ini, section);
}

} // namespace RPSetMarginF

namespace {

// Upper limit in mm for both margins; it fits the two characters that the edits accept.
constexpr int MarginLimit = 30;

// Passing clDefault leaves the palette alone, so the label keeps the colours inherited from its
// parent.
QLabel *NewLabel(QWidget *parent, const QString &name, const QString &text, const QRect &bounds,
                 TColor color = clDefault)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(bounds);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (color != clDefault) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Colors::ToQColor(color));
        label->setPalette(palette);
    }
    return label;
}

QCheckBox *NewCheckBox(QWidget *parent, const QString &name, const QString &caption, const QRect &bounds)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(bounds);
    return box;
}

QPushButton *NewButton(QWidget *parent, const QString &name, const QString &caption, const QRect &bounds)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(bounds);
    return button;
}

} // namespace

// The controls must exist before FormCreate and the show handler run. Settings are read at show
// time, not here, so constructing the dialog touches no settings file.
TSetMarginDlg::TSetMarginDlg(TComponent *owner, QWidget *parent) : TForm(owner, parent)
{
    SetCaption(u"邊界微調"_s);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // The controls are placed by fixed coordinates, so a new row needs a larger height here as
    // well as moved buttons. The buttons end at 290 + 75 = 365, which leaves 12 on the right as on
    // the left.
    setFixedSize(377, 340);
    CreateControls();
    SetOnShow(TMethod::Bind(this, &TSetMarginDlg::FormShow));
    SetOnClose(TMethod::Bind(this, &TSetMarginDlg::FormClose));
    FormCreate(this);
}

TSetMarginDlg::~TSetMarginDlg() = default;

void TSetMarginDlg::CreateControls()
{
    Label2 = NewLabel(this, u"Label2"_s, u"使用時機：當報表列出後，出現【右邊】或是【下面】資料被截掉時。"_s,
                      QRect(12, 8, 353, 28));
    Label1 = NewLabel(this, u"Label1"_s, u"說明：利用本設定作業可以對目前開啟的報表進行左邊界及上邊界的設定。"_s,
                      QRect(12, 38, 353, 28));

    PnlSetting = new QFrame(this);
    PnlSetting->setObjectName(u"PnlSetting"_s);
    PnlSetting->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PnlSetting->setGeometry(12, 70, 353, 36);
    // Child widgets inherit this palette, which is how the labels in the panel turn navy without a
    // colour of their own.
    QPalette navy = PnlSetting->palette();
    navy.setColor(QPalette::WindowText, Colors::ToQColor(clNavy));
    PnlSetting->setPalette(navy);
    LblLeftM = NewLabel(PnlSetting, u"LblLeftM"_s, u"左邊界："_s, QRect(16, 11, 60, 14));
    EdLeft = new TSpinEdit(this, PnlSetting);
    Lblmm1 = NewLabel(PnlSetting, u"Lblmm1"_s, u"mm"_s, QRect(128, 11, 24, 14));
    LblTopM = NewLabel(PnlSetting, u"LblTopM"_s, u"上邊界："_s, QRect(190, 11, 60, 14));
    EdTop = new TSpinEdit(this, PnlSetting);
    Lblmm2 = NewLabel(PnlSetting, u"Lblmm2"_s, u"mm"_s, QRect(302, 11, 24, 14));
    // Positions are relative to the panel. The left edit spans 76 to 122 and its unit label starts
    // at 128; the top edit spans 250 to 296 with its label at 302.
    const auto setUpMargin = [](TSpinEdit *edit, const QString &name, int left) {
        edit->SetName(name);
        ControlGeometry::SetBounds(edit, left, 7, 46, 22);
        edit->SetMaxLength(2);
        edit->SetMinValue(0);
        edit->SetMaxValue(MarginLimit);
        edit->SetValue(TMarginSettings::DefaultMargin);
    };
    setUpMargin(EdLeft, u"EdLeft"_s, 76);
    setUpMargin(EdTop, u"EdTop"_s, 250);

    CBDefault = new TurCheckBox(this, this);
    CBDefault->SetName(u"CBDefault"_s);
    CBDefault->SetCaption(u"還原預設值"_s);
    ControlGeometry::SetBounds(CBDefault, 12, 110, 160, 17);
    CBDefault->SetOnClick(TMethod::Bind(this, &TSetMarginDlg::CBDefaultClick));
    Label3 = NewLabel(this, u"Label3"_s, u"注意：此邊界值不包含原印表機驅動程式設定的邊界值"_s, QRect(12, 130, 353, 14),
                      clFuchsia);
    Label5 = NewLabel(this, u"Label5"_s, u"備註：邊界建議範圍為 5mm ~ 20mm"_s, QRect(12, 146, 353, 14));
    chkZoomToA4 = NewCheckBox(this, u"chkZoomToA4"_s, u"調整紙張大小為A4"_s, QRect(12, 166, 300, 17));
    Label4 = NewLabel(this, u"Label4"_s,
                      u"注意：建議當您的雷射印表機無法正確列印時(無法接受系統預設紙張格式)，"
                      u"您才需要調整系統紙張為A4 格式"_s,
                      QRect(28, 184, 337, 28), clFuchsia);
    chkPrintTotalPageCount =
        NewCheckBox(this, u"chkPrintTotalPageCount"_s, u"列印時顯示總頁次"_s, QRect(12, 216, 300, 17));
    Label6 = NewLabel(this, u"Label6"_s, u"注意：此選項會影響程式執行效能"_s, QRect(28, 234, 337, 14), clFuchsia);
    chkPrintBlack =
        NewCheckBox(this, u"chkPrintBlack"_s, u"列印時[金額、數量]小於等於0時,顯示黑色"_s, QRect(12, 252, 353, 17));
    Label7 = NewLabel(this, u"Label7"_s, u"當一些點陣式印表機無法列印報表上有顏色的字體時，請勾選此選項。"_s,
                      QRect(28, 270, 337, 28), clFuchsia);
    lblinierror = NewLabel(this, u"lblinierror"_s, u"初始化失敗，請關閉重試！"_s, QRect(12, 311, 190, 14), clRed);
    lblinierror->hide();

    btnOk = NewButton(this, u"btnOk"_s, u"確定"_s, QRect(208, 305, 75, 25));
    btnOk->setDefault(true);
    btnclose = NewButton(this, u"btnclose"_s, u"取消"_s, QRect(290, 305, 75, 25));

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(btnOk); });
    connect(btnclose, &QPushButton::clicked, this, [this] { btncloseClick(btnclose); });
    for (QCheckBox *box : {chkZoomToA4, chkPrintTotalPageCount, chkPrintBlack})
        connect(box, &QCheckBox::clicked, this, [this, box] { CBDefaultClick(box); });
}

// Empty until a load has succeeded, and again after the dialog closes. The name can differ from
// the one built from FFolder, because UsableFile may redirect it.
QString TSetMarginDlg::SettingsFile() const
{
    return FIniFile ? FIniFile->fileName() : QString();
}

TMarginSettings TSetMarginDlg::Settings() const
{
    TMarginSettings settings;
    settings.LeftMargin = EdLeft->Value();
    settings.TopMargin = EdTop->Value();
    settings.ZoomToA4 = chkZoomToA4->isChecked();
    settings.PrintTotalCount = chkPrintTotalPageCount->isChecked();
    settings.PrintBlack = chkPrintBlack->isChecked();
    return settings;
}

void TSetMarginDlg::FormCreate(QObject *)
{
    // The colour settings may have changed since the last dialog.
    LibColor::LoadColors();
    SetColor(LibColor::Color(LibColor::Setting::FormColor));
}

// FIniFile is cleared first and set last, so a failed load or an exception on the way leaves it
// null and btnOkClick has nothing to write.
bool TSetMarginDlg::LoadSettings()
{
    FIniFile.reset();
    auto ini = std::make_unique<IniFile>();
    if (!ini->load(RPSetMarginF::UsableFile(RPSetMarginF::SettingsFilePath(FFolder))))
        return false;
    // A missing section, or one that does not read, shows the defaults.
    const TMarginSettings settings = RPSetMarginF::ReadSection(*ini, FSection).value_or(TMarginSettings());
    EdLeft->SetValue(settings.LeftMargin);
    EdTop->SetValue(settings.TopMargin);
    chkZoomToA4->setChecked(settings.ZoomToA4);
    chkPrintTotalPageCount->setChecked(settings.PrintTotalCount);
    chkPrintBlack->setChecked(settings.PrintBlack);
    FIniFile = std::move(ini);
    return true;
}

// A load that throws is treated like one that returns false: the error label appears, OK is
// disabled and a message names the path. The dialog stays open, so the user can still cancel.
void TSetMarginDlg::FormShow(QObject *)
{
    bool loaded = false;
    try {
        loaded = LoadSettings();
    } catch (const std::exception &) {
        loaded = false;
    }
    lblinierror->setVisible(!loaded);
    btnOk->setEnabled(loaded);
    if (!loaded) {
        Dialogs::MessageBox(RPSetMarginF::SettingsFilePath(FFolder) + u"\n"_s + u"建立物件失敗，請檢查路徑權限！"_s,
                            u"Error"_s, MB_OK | MB_ICONERROR);
    }
}

// Works from the state of CBDefault and ignores the sender, so the clicks of the other check
// boxes, which are also connected here, change nothing. While the defaults are chosen the margin
// controls are greyed out.
void TSetMarginDlg::CBDefaultClick(QObject *)
{
    const bool enabled = !CBDefault->Checked();
    for (QWidget *control :
         std::initializer_list<QWidget *>{PnlSetting, EdLeft, EdTop, LblLeftM, Lblmm1, LblTopM, Lblmm2})
        control->setEnabled(enabled);
}

// Choosing the defaults erases the section instead of writing default numbers; the next load finds
// no section and shows the defaults.
void TSetMarginDlg::btnOkClick(QObject *)
{
    if (!FIniFile)
        return;
    if (CBDefault->Checked())
        FIniFile->eraseSection(FSection);
    else
        RPSetMarginF::WriteSection(*FIniFile, FSection, Settings());
    try {
        QString error;
        // save reports failure by its result, which is turned into an exception so that both kinds
        // of failure take the same path. The handler returns before the modal result is set, so
        // the dialog stays open with the input intact.
        if (!FIniFile->save(&error))
            throw Exception(error);
    } catch (...) {
        Application()->HandleException(this);
        return;
    }
    SetModalResult(mrOk);
    // Setting the result is enough for a modal dialog; one shown non-modally has to be closed
    // explicitly.
    if (!IsModal())
        Close();
}

void TSetMarginDlg::btncloseClick(QObject *)
{
    SetModalResult(mrCancel);
    if (!IsModal())
        Close();
}

// Enter and Escape go through the buttons' click, so they run the same handlers as the mouse.
// Enter is swallowed when OK is disabled after a failed load.
void TSetMarginDlg::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (btnOk->isEnabled())
            btnOk->click();
        return;
    case Qt::Key_Escape:
        btnclose->click();
        return;
    default:
        TForm::keyPressEvent(event);
    }
}

// Dropping the ini object makes the next show read the file afresh, and changes that were not
// saved are lost with it.
void TSetMarginDlg::FormClose(QObject *, TCloseAction &)
{
    FIniFile.reset();
}
