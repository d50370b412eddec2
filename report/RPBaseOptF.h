#pragma once

#include "moxframework_export.h"

#include "base/Radical.h"
#include "controls/RPControls.h"
#include "designer/SaveLoadForm.h"
#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/ui/Controls.h"
#include "report/RPLayoutOwner.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>

class TDisabledWindows;
class TRPBaseFmt;
class TTabSheet;
class TVKDesigner;
class TfrmRPDesignProp;
class TtobReport;
class TurADODataSet;
class TurButtonEdit;
class TurCheckBox;
class TurConditionStorage;
class TurEdit;
class TurPageControl;

// ---- The report options window -----------------------------------------------------

/// The options window of every report: the window the host opens, in which
/// the user enters the report's conditions, chooses a standard style or a
/// custom format, and previews, prints, exports, converts or sends the report
/// from the report tool bar. A concrete report derives from it, adds its
/// condition controls to tbsBase, registers its layout class in SetupReport
/// and supplies the report parameters in GetReportParams.
///
/// Every action builds a fresh layout of the registered class (owned by this
/// window, freed before the next action), hands it the format file, date
/// settings, sign-off and note texts and the user's margin settings, and runs
/// its query. The last-used conditions are stored (CondStore) at the start of
/// every report action, per company, and restored when the window opens.
///
/// Folders are kept as the context gives them (platform paths here), each
/// ending with a separator; files built from style names never leave their folder.
class MOXFRAMEWORK_EXPORT TRPBaseOpt : public TfrmRadical, public TRPLayoutOwner
{
    Q_OBJECT

public:
    /// Export kinds of ExportReport and the layout's ExportToFile.
    /// Export kinds of ExportReport and the layout's ExportToFile; ExportReportTo
    /// also writes the saved-report form the preview saves.
    enum TExportKind : int { ekText = 0, ekWord = 1, ekExcel = 2, ekHTML = 3, ekSavedReport = 4 };
    /// Picture formats of the layout's ConvertToPictures.
    enum TPictureFormat : int { pfBMP = 0, pfJPEG = 1, pfGIF = 2 };
    /// Send-out kinds of SendReport and the flags of SetSendOutFlags.
    enum TSendKind : int { skMail = 1, skFax = 2 };
    static constexpr int SendMailFlag = 0x01;
    static constexpr int SendFaxFlag = 0x02;

    /// The caption of the standard format in the copy-source list.
    static QString StandardFormatCaption();

    explicit TRPBaseOpt(TComponent *owner, QWidget *parent = nullptr);
    ~TRPBaseOpt() override;

    // ---- what the layout reads (TRPLayoutOwner)

    void GetOwnerText(int Index, QString &Text) const override;
    quint16 OwnerRights() const override { return FRights; }
    TurDecoder *Connector() const override { return FDecoder; }
    /// The added-information document of the format in use: the custom one
    /// (chkDesign), else the forced or chosen style's, in the custom folder
    /// when it is there, else in the report-format folder.
    QString CurrentAddtionFile() const override;
    QString OwnerCaption() const override { return Caption(); }
    /// The caption and the date range the window shows (GetDateRange), made
    /// safe for a file name: "收入日報表 113-01-05~113-01-31.xls".
    QString SuggestedFileName(const QString &Extension) const override;

    // ---- operations for derived windows and for the layout

    /// The layout class every action builds (registered through
    /// RPBaseFmtF::RegisterLayoutClass); nullptr for none.
    void SetLayoutClass(const QMetaObject *LayoutClass) { FLayoutClass = LayoutClass; }
    const QMetaObject *LayoutClass() const { return FLayoutClass; }
    /// Bit 0 shows the e-mail button, bit 1 the fax button.
    void SetSendOutFlags(int Flags);
    int SendOutFlags() const { return FSendOutFlags; }
    /// Show: the style label and box; otherwise the fixed-style panel.
    void ShowStyleName(bool Show);

    /// Whether the custom folder holds the format file of the style (C_S.dat,
    /// or C.dat for an empty style); FileName receives its name in any case.
    bool FindCustomFormat(const QString &StyleName, QString &FileName) const;
    /// The format file of the forced or chosen style: the custom folder's
    /// when it holds one, else the report-format folder's.
    QString StandardFormatFile() const;
    /// The format file of the custom format chosen in cboDesign.
    QString CustomFormatFile() const;
    /// A custom format is chosen and its file exists in the custom folder.
    bool CustomFormatExists() const;
    /// chkDesign is checked.
    bool UseCustomFormat() const;
    /// The styles of the report-format folder: the name between "C_" and
    /// ".dat" of every file C*.dat (C.dat gives an empty name), in name order.
    /// List is emptied first; nothing without a layout class.
    void ListStandardStyles(QStringList &List) const;
    /// The same for the custom folder, appended to List.
    void ListCustomStyles(QStringList &List) const;
    /// Refills cboDesign, cboFile (standard, "標準格式" when there are none,
    /// then custom styles) from the folders, keeping their choices when still
    /// there (else the first item), and empties edDesign.
    void RefreshFormatLists();

    /// The sign-off titles of the code in edtSigninID (MOXDIA): true when the
    /// code is empty or found; otherwise the code is emptied, and with
    /// ShowMessage the user is told.
    bool SigninLookup(bool ShowMessage);
    /// The note lines of the code in edtNoteID (MOXDJA), as SigninLookup.
    bool NoteLookup(bool ShowMessage);

    /// The condition file: the condition folder, the class name and ".xml".
    QString ConditionFile() const;
    /// Stores the current conditions (the folder is created when missing); a
    /// warning tells the user when they cannot be stored.
    void SaveConditions();
    /// Restores the stored conditions; a file that does not parse or has
    /// another version is ignored.
    void LoadConditions();

    /// Runs a tool bar action (codes of the report tool bar); other codes do nothing.
    virtual void DoToolbarAction(QObject *Sender, int Code);
    /// The report parameters for the layout's query; true to go on. The base
    /// leaves Params untouched.
    virtual bool GetReportParams(QVariant &Params);
    /// Builds a fresh layout with data in Layout(); false when there is none
    /// (no parameters, no class, no custom format file, a failed query, or no
    /// rows, which the user is told). A false result may leave the layout
    /// until the next action.
    virtual bool BuildReport();
    /// Previews (the layout's preview, rebuilt as long as it asks for a rerun)
    /// or prints the report; the layout is freed afterwards.
    virtual void PrintReport(bool Preview);
    /// Exports the report to a file of the kind the user names.
    virtual void ExportReport(int Kind);
    /// Builds the report and exports it to the file (no dialog, no question);
    /// false when there was nothing to export or writing failed (Error, when
    /// given, then says why writing failed, if known).
    bool ExportReportTo(const QString &FileName, int Kind, QString *Error = nullptr);
    /// Builds the report and writes the data view's grid with the named style
    /// (empty: the system style) to an Excel file. False, Error saying why,
    /// when there was nothing to write, the style does not read or does not
    /// fit the report's fields, or writing failed.
    bool ExportDataViewTo(const QString &FileName, const QString &StyleName, QString *Error = nullptr);
    /// Converts the report's pages to picture files under the name the user gives.
    virtual void ConvertToPictures();
    /// Builds the report and converts its pages to BaseName1, BaseName2, ...
    /// in the picture format; false when not every page was converted.
    bool ConvertToPicturesAt(const QString &BaseName, int Format);
    /// Sends the report by e-mail (1) or fax (2) when the send-out flags allow it.
    virtual bool SendReport(int Kind);
    /// The data view of the report; true and nothing shown in the base.
    virtual bool ShowDataView();
    /// Builds the report and shows its result set in the data view (the
    /// layout's data view mode); the layout is freed afterwards. False when
    /// there was nothing to show.
    bool ShowReportInDataView();

    // ---- custom formats (RPBaseOptF_Formats.cpp)

    /// btnNew: a new custom format named after edDesign, copied from the
    /// format cboFile names (or written from the standard layout), added to
    /// cboDesign and selected.
    void btnNewClick(QObject *Sender);
    /// Designing starts: the parameters prepare the query parts of the
    /// layout in FLayout (state stDesigning), so that its fields can be listed.
    bool BeginDesign();
    /// Designing ends: the layout takes the designer's added controls and,
    /// when the user confirms "120001000", its format file and then its added
    /// information (with AddedSQL) are written; the layout is freed and the
    /// windows enabled again.
    void EndDesign(const TAddedControlList &Controls, const QString &AddedSQL);
    /// The designer's SQL test: false when the upper-case text holds INSERT,
    /// DELETE, UPDATE, DROP, TRUNCATE or ALTER anywhere.
    static bool IsSafeSQL(const QString &SQL);
    /// The field-list provider: the names of the fields the statement returns
    /// (its placeholders replaced, "/*where*/" by " where (0=1)"), without the
    /// record-keeping columns, sorted, one per line. Sent read-only. False
    /// (Fields empty, SQLError() saying why) when refused or failing.
    bool GetFieldList(const QString &SQL, QString &Fields);
    /// The SQL tester: the host's answer to the statement, sent read-only.
    /// False for an empty or refused text, an error, no answer, or an answer
    /// "FALSE" (any case) or "0".
    bool TestSQL(const QString &SQL, QString &Answer);
    /// Why the last GetFieldList or TestSQL failed; empty after a success.
    QString SQLError() const { return FSQLError; }

    // ---- state

    /// The layout of the current action, or nullptr.
    TRPBaseFmt *Layout() const { return FLayout.get(); }
    TtobReport *Toolbar() const { return FToolbar; }
    TVKDesigner *Designer() const { return VKDesign; }
    TurConditionStorage *ConditionStorage() const { return CondStore; }
    /// The printer of the last print or printer setup; empty for the default printer.
    QString PrinterName() const { return FPrinterName; }
    bool AutoRun() const { return FAutoRun; }
    QString ForcedStyle() const { return FForcedStyle; }
    QString ParentProgram() const { return FParentProgram; }
    bool IsROC() const { return FIsROC; }
    QString DateSeparator() const { return FDateSeparator; }
    QString ConditionDir() const { return FConditionDir; }
    QString FormatDir() const { return FFormatDir; }
    QString CustomDir() const { return FCustomDir; }
    bool CanDesign() const { return FCanDesign; }
    bool CanDesignCustom() const { return FCanDesignCustom; }
    /// The margin-settings section: the window's design name (without the
    /// "_1" a second window beside it gets) and this suffix, so that every
    /// window of a report uses the user's margins.
    QString MarginSection() const { return FWindowName + FMarginSuffix; }

    // ---- published handlers

    void edtSigninIDExit(QObject *Sender);
    void edtNoteIDExit(QObject *Sender);
    /// btnDesign and cboDesign are enabled exactly when chkDesign is checked.
    void chkDesignClick(QObject *Sender);
    /// Opens the designer when chkDesign is checked.
    void btnDesignClick(QObject *Sender);
    void pgPageCtrlChange(QObject *Sender);
    /// The format lists take no typed keys.
    void cboDesignKeyPress(QObject *Sender, QChar &Key);
    /// VKDesign switched on: designing starts (BeginDesign), the property
    /// editor opens over the designed layout and this window is disabled; an
    /// error there switches the designer off again without saving. Switched
    /// off: the editor hands back the added controls and SQL (EndDesign).
    void VKDesignActiveChanged(QObject *Sender);
    /// The design property editor while designing, or nullptr.
    TfrmRPDesignProp *PropEditor() const { return FPropEditor; }

protected:
    // ---- overrides of the base window

    /// The inherited step; then the folder defaults, the hidden style box, the
    /// tool bar, the tool bar colour, SetupReport, and the printer-setup button
    /// as the registry's "ShowPrinterSetup" says.
    void FormCreate() override;
    /// The inherited step; then the context into fields, the tool bar rights
    /// and buttons, the stored or parent program's conditions, style and format
    /// lists, design rights, sign-off and note; a window opened to print at
    /// once prints and is freed without being shown.
    bool InitWindow() override;
    /// The inherited step; then the sign-off and note lookups.
    void KeyF2(quint16 &Key, QWidget *ActiveControl) override;
    /// Every key goes to the tool bar's shortcuts first.
    void FormKeyDown(QObject *Sender, quint16 &Key, TShiftState Shift) override;
    /// The inherited step; the window is always freed.
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    /// The inherited step; then the tool bar's tooltips get their message
    /// texts (once), and the first condition field takes the focus, so that
    /// typing goes into it at once.
    void DoShow() override;

    // ---- virtual operations of the options window

    /// Hides the fax and e-mail buttons; a derived window registers its layout class here.
    virtual void SetupReport();
    /// Called when another program opened the window. The base reads the
    /// condition file a batch run names (RPBaseOptF::BatchConditionKey); a
    /// derived window applies the keys it knows after the inherited step.
    virtual void ApplyParentParams(const QStringList &KeyNames, const QStringList &ParamValues,
                                   const QStringList &KeyValues);
    /// A new report tool bar owned by the window.
    virtual TtobReport *CreateToolbar();
    virtual void GetStyleName(QString &Name) const;
    /// The bounds of the report's date range as the window shows them, for
    /// suggested file names; none in the base.
    virtual void GetDateRange(QString &From, QString &To) const;
    virtual void SetStyleName(const QString &Name);
    /// The page-counting pass when the layout prints page totals and needs
    /// one (TRPBaseFmt::CountPagesIfNeeded).
    virtual void PrepareReport();
    /// Disables every other window of the application, remembering them and the active one.
    virtual void DisableOtherWindows();
    /// Enables the windows DisableOtherWindows disabled and reactivates the saved one.
    virtual void EnableOtherWindows();
    /// The printer-setup dialog; a confirmed choice becomes PrinterName().
    virtual void PrinterSetup();
    /// The margin dialog for this window's section.
    virtual void MarginSetup();
    /// The runtime designer hand-off: the chosen custom format (chkDesign) or
    /// the standard format is loaded into a new layout for designing.
    virtual void OpenDesigner();
    /// The design property editor over FLayout, filled and registered with the designer.
    void OpenPropertyEditor();
    /// Tells the user why the format of FLayout was not applied, if it was not.
    void ReportFormatError();
    /// The layout's query; a format's own SQL that fails or lacks fields the
    /// layout prints is reported to the user. False when there is no data set.
    bool RunLayoutQuery(QVariant &Params);
    /// Shows or hides the design tab, the design controls and pnlNew by the
    /// design rights (AppInfo "Design", "DesignCuser").
    void ApplyDesignRights();

    /// Gives the window the name, or the name followed by "_1", "_2", ...
    /// when another component of its owner has it.
    void SetWindowName(const QString &WindowName);
    /// The class name of the layout class; empty without one.
    QString LayoutClassName() const;

    // ---- components

    TRPPanel *pnlToolbar = nullptr;
    TurPageControl *pgPageCtrl = nullptr;
    TTabSheet *tbsBase = nullptr;
    TRPLabel *lblStyleName = nullptr;
    TRPComboBox *cboStyleName = nullptr;
    TRPPanel *pnlFixStyle = nullptr;
    TTabSheet *tbsSigninNote = nullptr;
    TurButtonEdit *edtSigninID = nullptr;
    TRPEdit *edtSignin = nullptr;
    TurButtonEdit *edtNoteID = nullptr;
    TRPMemo *mmoNote = nullptr;
    TTabSheet *tbsDesign = nullptr;
    TRPLabel *lblNew = nullptr;
    TRPLabel *lblStep1 = nullptr;
    TRPLabel *lblStep2 = nullptr;
    TRPLabel *lblStep3 = nullptr;
    TRPLabel *lblStand = nullptr;
    TRPComboBox *cboFile = nullptr;
    TurEdit *edDesign = nullptr;
    TRPButton *btnNew = nullptr;
    TRPLabel *lblCust = nullptr;
    TRPComboBox *cboDesignCust = nullptr;
    TRPButton *BtnExpend = nullptr;
    TRPLabel *lblText_A = nullptr;
    TRPLabel *lblText_B = nullptr;
    TRPLabel *lblText_C = nullptr;
    TRPBevel *Bvl01 = nullptr;
    TRPBevel *Bvl02 = nullptr;
    TRPPanel *pnlNew = nullptr;
    TurCheckBox *chkDesign = nullptr;
    TRPComboBox *cboDesign = nullptr;
    TRPButton *btnDesign = nullptr;
    TRPLabel *lblText_D1 = nullptr;
    TRPLabel *lblText_D2 = nullptr;
    TurConditionStorage *CondStore = nullptr;
    TVKDesigner *VKDesign = nullptr;
    TurADODataSet *urADODataSet1 = nullptr;

    // ---- fields

    TRPOwnerContext FOwnerContext; ///< what GetOwnerText answers
    QString FConditionDir;
    QString FFormatDir;
    QString FCustomDir;
    bool FIsROC = false;
    QString FDateSeparator;
    const QMetaObject *FLayoutClass = nullptr;
    std::unique_ptr<TRPBaseFmt> FLayout;
    QString FPrinterName;
    int FSendOutFlags = 0;
    bool FAutoRun = false;
    QString FForcedStyle;
    QString FParentProgram;
    bool FCanDesign = false;
    bool FCanDesignCustom = false;
    QString FMarginSuffix;
    QString FWindowName;                                ///< the name SetWindowName was given
    TtobReport *FToolbar = nullptr;                     ///< owned component
    std::unique_ptr<TDisabledWindows> FDisabledWindows; ///< while designing
    QString FSQLError;
    TfrmRPDesignProp *FPropEditor = nullptr; ///< owned component, while designing
    bool FDesignFailed = false;

private:
    void CreateControls();
    QString ContextText(int Section, const QString &Key) const;
    QString ContextFolder(const QString &Key) const;
    QString FormatFile(const QString &Folder, const QString &StyleName, const QString &Extension) const;
    /// The format file of a style: the custom folder's, else the report-format folder's.
    QString FormatFileOf(const QString &StyleName) const;
    void ListStyles(const QString &Folder, QStringList &List) const;
    bool RefuseEmptyCustomFormat(const QString &Message);
    /// Frees the layout of the action, keeping the printer it used as PrinterName().
    void ReleaseLayout();
    void AppendConditionItem(const QString &Item);
    /// The outputs of a window opened to print at once: the batch entries of
    /// the parameter block (print, export, pictures, in that order), or a
    /// print when it names none. A failed output raises.
    void RunAutoOutputs();
    bool SaveReportTo(const QString &FileName, QString *Error);
    bool AskAboutPictures();
    void PrintLayout();
    void ApplyMarginSettings();
    void Inform(const QString &Text);
    QString FieldListSQL(const QString &SQL) const;
    static QString UnsafeSQLText();
};

/// Free functions and constants of the options base.
namespace RPBaseOptF {

/// Button pictures of the edits' lookup buttons (numbers of the button picture store).
constexpr int LookupGlyph = 1;   ///< a lookup window
constexpr int CalendarGlyph = 2; ///< the calendar

/// The registry value that shows the printer-setup button ("TRUE").
QString ShowPrinterSetupName();

/// Entries of the parameter block (Recive) of a batch run, besides the
/// auto-run ones: a condition file read before the keys are applied; "T" to
/// print; an export file and its kind (TExportKind); a picture base name and
/// its format (TPictureFormat).
QString BatchConditionKey();
QString BatchPrintKey();
QString BatchExportKey();
QString BatchExportKindKey();
QString BatchPicturesKey();
QString BatchPictureKindKey();
/// A batch run's data view output: the Excel file and the style name.
QString BatchDataViewKey();
QString BatchDataViewStyleKey();

/// A style name as part of a file name: path separators and drive colons
/// become "_", so that the file stays in its folder.
QString StyleFilePart(const QString &StyleName);

/// A text as a file name's part: characters that no file name may hold
/// ("/", "\", ":", "*", "?", quotes, "<", ">", "|", control characters)
/// become "-", so a date "113/01/05" gives "113-01-05".
QString FileNamePart(const QString &Text);

/// The suggested name of a report file: title, then "From~To" when either
/// bound is given, each made a file name's part, then "." and the extension.
MOXFRAMEWORK_EXPORT QString ReportFileName(const QString &Title, const QString &From, const QString &To,
                                           const QString &Extension);

/// A file name without its extension: the name part loses everything from
/// its last "." on, when that "." follows its first character.
MOXFRAMEWORK_EXPORT QString WithoutExtension(const QString &FileName);

} // namespace RPBaseOptF
