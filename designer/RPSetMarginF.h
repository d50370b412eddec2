#pragma once

#include "moxframework_export.h"

#include "platform/ui/Forms.h"

#include <QString>

#include <memory>
#include <optional>

class IniFile;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class TSpinEdit;
class TurCheckBox;

/// The print adjustments of one report for one user, as "MarginSettings.ini"
/// keeps them in the report's section.
struct TMarginSettings
{
    /// The margin when the file gives none, in millimetres.
    static constexpr int DefaultMargin = 10;

    int LeftMargin = DefaultMargin; ///< "Left Margin", millimetres
    int TopMargin = DefaultMargin;  ///< "Top Margin", millimetres
    bool ZoomToA4 = false;          ///< "ZoomToA4": force the paper to A4
    bool PrintTotalCount = false;   ///< "PrintTotalCount": print the page count
    bool PrintBlack = false;        ///< "PrintBlack": amounts at or below zero in black

    friend bool operator==(const TMarginSettings &, const TMarginSettings &) = default;
};

/// Reading and writing the margin settings file. Folders are platform paths;
/// one without a trailing separator gets one.
namespace RPSetMarginF {

/// "MarginSettings.ini".
QString SettingsFileName();

/// The settings file of a folder: folder + "MarginSettings.ini".
QString SettingsFilePath(const QString &folder);

/// The folder the margin dialog works in: installDir + "RPTFORMAT/" + userId
/// + "/" when that folder exists, else installDir + "RPTFORMAT/".
MOXFRAMEWORK_EXPORT QString DialogFolder(const QString &installDir, const QString &userId);

/// The file to use for the settings file fileName. A write test creates and
/// removes "Test_##_.Tes" beside it: when that works, fileName itself; when
/// not, its per-user redirection (urCommon::VirtualStorePath, folders created),
/// which starts as a copy of fileName when only fileName exists.
QString UsableFile(const QString &fileName);

/// The settings of section; nullopt when the section is missing or a margin
/// is no whole number in decimal. Absent keys take their defaults; a flag is
/// true only for the exact text "T".
MOXFRAMEWORK_EXPORT std::optional<TMarginSettings> ReadSection(const IniFile &ini, const QString &section);

/// Writes the five keys of section, in file order: margins in decimal, flags
/// as "T" or "F".
MOXFRAMEWORK_EXPORT void WriteSection(IniFile &ini, const QString &section, const TMarginSettings &settings);

/// The settings the options window applies before a preview or print, for
/// the user's file installDir + "RPTFORMAT/" + userId + "/MarginSettings.ini":
/// a missing file is first created (its folder with all levels; as a copy of
/// the installation's "RPTFORMAT/MarginSettings.ini" when that exists, else
/// empty), with an information box when the folder or the file cannot be made;
/// then the usable file (UsableFile) is read. nullopt when nothing was read:
/// the file could not be made or read, or ReadSection gave nothing.
MOXFRAMEWORK_EXPORT std::optional<TMarginSettings> ReadMarginSettings(const QString &installDir, const QString &userId,
                                                                      const QString &section);

} // namespace RPSetMarginF

/// The margin dialog "邊界微調": edits the section Section of the settings
/// file in Folder. The caller sets both, shows it modally and frees it.
class MOXFRAMEWORK_EXPORT TSetMarginDlg : public TForm
{
    Q_OBJECT
    Q_PROPERTY(QString Folder READ Folder WRITE SetFolder)
    Q_PROPERTY(QString Section READ Section WRITE SetSection)

public:
    explicit TSetMarginDlg(TComponent *owner, QWidget *parent = nullptr);
    ~TSetMarginDlg() override;

    /// The folder of "MarginSettings.ini".
    QString Folder() const { return FFolder; }
    void SetFolder(const QString &folder) { FFolder = folder; }
    /// The section of the report: the options window's name and suffix.
    QString Section() const { return FSection; }
    void SetSection(const QString &section) { FSection = section; }
    /// The file the dialog reads and writes since it was shown (the settings
    /// file or its redirection); empty while it holds no settings.
    QString SettingsFile() const;

    /// The settings as the controls show them.
    TMarginSettings Settings() const;

    // The form's handlers.
    void FormCreate(QObject *Sender);
    /// Reads the settings into the controls; on failure shows the error box,
    /// the red notice, and disables OK.
    void FormShow(QObject *Sender);
    /// Greys the margins while "還原預設值" is ticked.
    void CBDefaultClick(QObject *Sender);
    /// Writes the settings (or with "還原預設值" erases the section) and closes with OK.
    void btnOkClick(QObject *Sender);
    /// Closes with Cancel, writing nothing.
    void btncloseClick(QObject *Sender);
    /// Releases the settings held.
    void FormClose(QObject *Sender, TCloseAction &Action);

protected:
    /// Enter confirms with OK (while it is enabled), Escape cancels.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CreateControls();
    bool LoadSettings();

    QLabel *Label2;
    QLabel *Label1;
    QFrame *PnlSetting;
    QLabel *LblLeftM;
    TSpinEdit *EdLeft;
    QLabel *Lblmm1;
    QLabel *LblTopM;
    TSpinEdit *EdTop;
    QLabel *Lblmm2;
    TurCheckBox *CBDefault;
    QLabel *Label3;
    QLabel *Label5;
    QCheckBox *chkZoomToA4;
    QLabel *Label4;
    QCheckBox *chkPrintTotalPageCount;
    QLabel *Label6;
    QCheckBox *chkPrintBlack;
    QLabel *Label7;
    QLabel *lblinierror;
    QPushButton *btnOk;
    QPushButton *btnclose;

    QString FFolder;
    QString FSection;
    std::unique_ptr<IniFile> FIniFile;
};
