#pragma once

#include "moxframework_export.h"

#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Keys.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <memory>
#include <vector>

class QMenu;
class QToolButton;
class TDataSet;
class TDataSource;
class TdmRadical;
class TurADODataSet;
class TurDecoder;

// ---- What the host calls on a base window --------------------------------------
//
// The host reaches a window through two published event properties (by name,
// through LibRTTI::GetEventProp) and calls them synchronously:
//
//   "onVkShowIt"  TVkShowit         shows the window (TfrmRadical::DoShowIt)
//   "getExcep"    TgetExceptionMsg  asks for the window's exception text
//
// and writes the context document into the published string property
// "Metaphor" before showing it.

/// "onVkShowIt": shows the window. ShowStyle (Radical::TShowStyle): 0 frees the
/// window without showing it; 1 shows it modally at the screen centre, Return
/// receiving its return value when it was closed with OK, and frees it; 2 shows
/// it as a child window; 3 frees it without showing it, Return receiving its
/// return value. Other values leave it created and hidden. Return is emptied first.
using TVkShowit = void(qint32 ShowStyle, QString &Return);

/// "getExcep": Result receives the window's text for the exception being reported.
using TgetExceptionMsg = void(QObject *Sender, QString &Result);

/// The user's rights on the running program, built from AppInfo "AppPower".
using TUserRights = quint16;

/// The nine values of one program-use log entry, bound in order to @BUE002,
/// @BUE003, @BUE004, @BUE005, @BUE006, @BUE007, @BUE008, @BUE901 and @BUE903.
using TLogValues = std::array<QString, 9>;

/// One row of the user's column layout (table MOXBCB).
class MOXFRAMEWORK_EXPORT TFieldData : public TComponentObject
{
    Q_OBJECT

public:
    TFieldData(TComponent *owner, const QString &fieldName, int order, const QString &fixed);

    QString FFixed;     ///< BCB008: "T" makes the column fixed
    QString FFieldName; ///< BCB003
    int FOrder = 0;     ///< BCB007: the column position
};

/// A field name of the column layout with, for shown fields (kind other than
/// "T"), its position and fixed flag.
struct TFieldSetting
{
    QString FieldName;
    std::unique_ptr<TFieldData> Data;
};
using TFieldSettings = std::vector<TFieldSetting>;

/// The base of every window a plug-in shows for the host.
///
/// It owns the window's host connector and context document (FDecoder),
/// receives the context through Metaphor, turns AppInfo "AppPower" into the
/// rights word, shows itself through onVkShowIt, and gives every derived
/// window the same conventions: colours from the user's settings, keys (Esc
/// closes, Enter moves on, F2/F3/F12 call KeyF2/KeyF3/KeyF12, F10 starts the
/// help video, Ctrl+Alt+V shows the version, F1 the help file), messages by
/// identifier (Radical::ShowMessageByID), the program-use log and the removal
/// of the program's row from MOXBWA on close; and lookups, host forms, field
/// texts from the product ini file and the user's column layout.
///
/// Creation runs in two steps: the constructor makes the connector and binds
/// the published events; the creation step (FormCreate, virtual) runs once
/// the most derived constructor has finished, so that it sees the derived
/// window's components and overrides: on AfterConstruction(), or at the
/// latest when Metaphor is written, the window is shown or DoShowIt is called.
///
/// A derived window overrides the virtual operations (calling the inherited
/// one first) and uses the protected fields.
class MOXFRAMEWORK_EXPORT TfrmRadical : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TFormStyle FormStyle READ FormStyle WRITE SetFormStyle)
    Q_PROPERTY(QString Metaphor READ Metaphor WRITE SetMetaphor)
    Q_PROPERTY(TMethod onVkShowIt READ onVkShowIt WRITE SetonVkShowIt)
    Q_PROPERTY(TMethod getExcep READ getExcep WRITE SetgetExcep)

public:
    enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
    Q_ENUM(TFormStyle)

    /// System command of the version dialog (the window menu item and Ctrl+Alt+V).
    static constexpr int SC_VERSION = 0xFFFA;
    /// System command that activates the application's next window (the
    /// window menu item and Ctrl+F6).
    static constexpr int SC_NEXTWINDOW = 0xF040;

    explicit TfrmRadical(TComponent *owner, QWidget *parent = nullptr);
    ~TfrmRadical() override;

    /// Runs the creation step (FormCreate) unless it ran already. Call it right
    /// after constructing a window; otherwise it runs before the first use.
    void AfterConstruction();

    // ---- published properties

    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle style);
    /// The context text last written.
    QString Metaphor() const { return FMetaphor; }
    /// The context step: a non-empty text replaces the context document (an
    /// EXmlError is raised when it does not parse, the previous document and
    /// Metaphor staying); then caption := AppInfo "Caption", the rights word
    /// from AppInfo "AppPower", and the matching rules and product ini file
    /// follow the new folders and product type.
    void SetMetaphor(const QString &text);
    TMethod onVkShowIt() const { return FOnVkShowIt; }
    void SetonVkShowIt(const TMethod &handler) { FOnVkShowIt = handler; }
    TMethod getExcep() const { return FGetExcep; }
    void SetgetExcep(const TMethod &handler) { FGetExcep = handler; }

    // ---- state

    /// The host connector and context document (owned; lives as long as the window).
    TurDecoder *Decoder() const { return FDecoder; }
    /// The user's rights word.
    TUserRights Rights() const { return FRights; }
    /// The class name in upper case without its first four characters
    /// ("Toptkqdrp11" gives "KQDRP11").
    QString ProgramId() const;
    int ShowStyle() const { return FShowStyle; }
    QString ReturnValue() const { return FReturnValue; }
    /// The help-video list: each existing video as a double-quoted path and ";".
    QString StudyFiles() const { return FStudyFiles; }
    /// The help file chosen for the product type, and the help context.
    QString HelpFile() const { return FHelpFile; }
    qint64 HelpContext() const { return FHelpContext; }
    /// 3 at creation; 2 while a new record is being added (SetDataState).
    quint8 DataState() const { return FDataState; }
    /// The window's data module (editing windows), or nullptr.
    TdmRadical *DataModule() const { return FDataModule; }
    /// The focused control of the window: the innermost component holding the
    /// focus widget (the focus widget itself when no component holds it).
    QWidget *ActiveControl() const;

    // ---- operations

    /// The host's show entry (onVkShowIt); see TVkShowit. Runs PrepareShow,
    /// InitWindow, ApplyFieldTexts and ApplyFieldLayout (failures of these two
    /// ignored), then shows or frees the window by style. The busy cursor
    /// shows meanwhile.
    void DoShowIt(qint32 ShowStyle, QString &Return);
    /// Hides the window, makes it a child window and shows it with its size at
    /// the screen centre, 120 pixels of its height taken as above it.
    void ShowAsChild();
    /// Writes a program-use log entry through the stored procedure
    /// SaveToMOXBUE, once the database has been found to hold the procedure
    /// and the table MOXBUE (checked until found). Values are passed as SQL
    /// string literals. A security program ("MOXSC...") with an action "4..."
    /// also logs every field of the data module's master dataset.
    void LogProgramUse(const TLogValues &Values);
    /// Colours from the user's colour settings: the window, and the named
    /// edits and combo boxes that show no data of a data source.
    void ApplyColors();
    /// The help videos of the program: the existing files named by its MOXBCA
    /// row below the video root of the registry value "Study".
    QString LoadStudyFiles();
    /// Handles a system command: SC_VERSION shows the version dialog,
    /// SC_NEXTWINDOW activates the application's next visible window.
    virtual void SysCommand(int command);

    // ---- window menu and help-video button (the window manager owns the title bar)

    /// The window menu: "下一個(&T)" (SC_NEXTWINDOW) and "程式版號(&V)"
    /// (SC_VERSION). A small button at the form's top right opens it, and so
    /// does the context menu of the form's empty area.
    QMenu *WindowMenu() const { return FWindowMenu; }
    QToolButton *WindowMenuButton() const { return FWindowMenuButton; }
    /// The help-video button beside it, showing "Cdrom.bmp" of the
    /// installation folder; shown when the program has help videos, the
    /// connector exists and the picture does. A click acts as F10.
    QToolButton *StudyButton() const { return FStudyButton; }

    // ---- lookups, host forms and field layout

    /// Opens the host's lookup window for Name ("table" or "table-form") with
    /// the lookup parameter block; Result receives its answer (rows separated
    /// by "\r", values by "\t"), empty when it gives none.
    void OpenLookup(const QString &Name, const QString &SeqID, const QStringList &ParamValues,
                    const QStringList &ReturnFields, bool MultiSelected, QString &Result);
    /// Asks the host for the rows of code table Name with identifier ID that
    /// match Values and Filter; Result receives ReturnFields of every row
    /// (values separated by "\t", rows by "\r"), empty when there is none.
    void LookupByCode(const QString &Name, const QString &ID, const QStringList &Values,
                      const QStringList &ReturnFields, const QString &Filter, QString &Result);
    /// Spreads the first row of a lookup answer over up to three controls
    /// (SetControlValue); a missing value is written as an empty text. An empty
    /// Text changes nothing.
    void FillControls(const QString &Text, QObject *C1, QObject *C2 = nullptr, QObject *C3 = nullptr);
    /// Opens the host form with the parameter values (no keys); see OpenHostFormEx.
    void OpenHostForm(const QString &FormName, const QStringList &ParamValues, QString &Result);
    /// Opens the host form with the program-opening parameter block ("_Parent",
    /// "_ParentLimit", keys and parameter values); Result receives its answer.
    void OpenHostFormEx(const QString &FormName, const QStringList &KeyNames, const QStringList &KeyValues,
                        const QStringList &ParamValues, QString &Result);
    /// Caption and visibility of the field FieldName from section "FIELD" of
    /// the product ini file: for the field of the data source's dataset (when
    /// given and present) and for the control.
    void ApplyFieldText(QObject *Control, TDataSource *DataSource, const QString &FieldName);
    /// The user's column layout rows of the kind ("T": hidden fields; others:
    /// shown fields with position and fixed flag) for this program and, when
    /// given, the grid; empty when the table or rows are missing.
    TFieldSettings LoadFieldSettings(const QString &GridName, const QString &Kind);
    /// Applies layout rows to every grid of the window: visibility, and with
    /// Visible also positions and fixed columns.
    void ApplyFieldSettings(const TFieldSettings &List, bool Visible);
    /// Writes Text into the control: into its data field when it is bound to
    /// one (published DataSource and DataField), else its published Text, else
    /// its Caption. False only without a control.
    static bool SetControlValue(QObject *Control, const QString &Text);

    /// The published handler for the OnDialog event of button edits: acts as
    /// the edit's hot key (F2 when it has none) pressed in the edit.
    void urDBButtonEditDialog(QObject *Sender);

protected:
    // ---- creation and closing handlers (derived windows call the inherited one first)

    /// The creation step: colours; standalone start when the window does not
    /// run inside a plug-in module.
    virtual void FormCreate();
    /// Frees the window on close (FFreeOnClose), removes the program's row of
    /// MOXBWA and logs the close ("2C"), unless there is no context.
    virtual void FormClose(QObject *Sender, TCloseAction &Action);
    /// The key-down handling of the window (see the class comment); a handled
    /// key is set to 0.
    virtual void FormKeyDown(QObject *Sender, quint16 &Key, TShiftState Shift);
    /// Enter acts as Tab outside memos; a handled key is set to a null character.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);

    // ---- virtual operations

    /// The window's data module; none in the base.
    virtual TdmRadical *GetDataModule();
    /// Initialises the shown window from its context: date separator, data
    /// module, open log ("2A"), input method names, help videos. True to go on.
    virtual bool InitWindow();
    virtual void SetDataState(quint8 Value);
    virtual void KeyF2(quint16 &Key, QWidget *ActiveControl);
    virtual void KeyF3(quint16 &Key, QWidget *ActiveControl);
    virtual void KeyF12(quint16 &Key, QWidget *ActiveControl);
    /// The component's published string property "DoProcDll" (empty without).
    virtual void GetDoProcDll(QObject *Component, QString &Value);
    /// Field captions and visibility from the product ini file for the grids
    /// and data controls the window owns.
    virtual void ApplyFieldTexts();
    /// Called by OpenLookup before the host form opens.
    virtual void BeforeLookup(const QString &Name, const QString &SeqID);
    /// The user's column layout for the grid (all grids of the window when none).
    virtual void ApplyFieldLayout(QWidget *Grid);
    /// A field gets the field visibility, a control the control visibility.
    virtual void SetItemVisible(QObject *Item, bool Visible);
    virtual QString GetExceptionText(QObject *Sender);
    /// AppInfo "Name".
    virtual QString GetProgramName();
    /// Chooses the help file and context; False closes the window instead of
    /// showing it.
    virtual bool PrepareShow();

    // ---- platform hooks

    bool PreviewKey(QKeyEvent *event) override;
    void DoClose(TCloseAction &action) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    /// Opens the help file of the window when it exists in the installation
    /// folder; false when there is none.
    bool ShowHelp();

    // ---- fields

    QString FStudyFiles;
    QString FMetaphor;
    bool FFreeOnClose = true;
    TurDecoder *FDecoder = nullptr; ///< owned as component
    TUserRights FRights = 0;
    qint32 FShowStyle = 0;
    TdmRadical *FDataModule = nullptr;
    quint8 FDataState = 3;
    QString FReturnValue;
    bool FLogChecked = false;
    QString FHelpFile;
    qint64 FHelpContext = 0;

private:
    void EnsureCreated();
    void StandaloneStart();
    void ApplyContext(const QString &text);
    void StartHelpVideo();
    void CreateWindowMenu();
    void PlaceCaptionButtons();
    void UpdateStudyButton();
    QString ContextValue(int section, const QString &key) const;
    QString InstallFile(const QString &fileName) const;
    std::unique_ptr<TurADODataSet> OpenSql(const QString &sql);
    void SaveToMOXBUE(const TLogValues &values);
    void ColorComponent(QObject *component);

    QMenu *FWindowMenu = nullptr;             ///< child of the window
    QToolButton *FWindowMenuButton = nullptr; ///< child of the window
    QToolButton *FStudyButton = nullptr;      ///< child of the window
    QPixmap FStudyBitmap;                     ///< "Cdrom.bmp", loaded once
    TFormStyle FFormStyle = fsNormal;
    TMethod FOnVkShowIt;
    TMethod FGetExcep;
    bool FCreated = false;
    bool FCreating = false;
};

/// Free functions and constants of the base window unit.
namespace Radical {

/// Show styles of DoShowIt.
enum TShowStyle : qint32 { ShowFree = 0, ShowModal = 1, ShowChild = 2, ShowReturn = 3 };

/// The rights bits that this system tests.
constexpr TUserRights RightCost = 0x0020;   ///< cost amounts are shown
constexpr TUserRights RightOutput = 0x0040; ///< report output
constexpr TUserRights RightSale = 0x0200;   ///< sale amounts are shown

/// The rights word of an "AppPower" text: character n (1 to 10) grants its bit
/// when it is exactly "T" (characters 1..10 grant bits 0, 1, 4, 3, 2, 6, 7, 8,
/// 5, 9); bit 9 also when the text has fewer than ten characters.
MOXFRAMEWORK_EXPORT TUserRights RightsFromAppPower(const QString &appPower);

/// The program identifier of a class name: upper case, without its first four characters.
MOXFRAMEWORK_EXPORT QString ProgramIdOf(const QString &className);

/// Shows the message of the identifier, as the host gives its text, formatted
/// with Args ("%s", "%d", ...; EConvertError when they do not fit), or
/// "Message ID[<id>] not define" when the host knows none. Caption: the given
/// one, else the window's. Returns the message box's answer (IDOK, IDNO, ...).
MOXFRAMEWORK_EXPORT int ShowMessageByID(TfrmRadical *Window, const QString &MessageID, const QVariantList &Args = {},
                                        int Flags = 0, const QString &Caption = {});

/// True when the class or one of its ancestors has the name (case-insensitive).
bool InheritsFromName(const QMetaObject *metaObject, QStringView name);
/// InheritsFromName of the object's class; false for nullptr.
bool InheritsFromName(const QObject *object, QStringView name);

/// True when the module holding the class's code is a shared library (a
/// plug-in module) rather than a program.
MOXFRAMEWORK_EXPORT bool IsLibraryModule(const QMetaObject *metaObject);

/// The process's date separator ("/" until the context sets "/" or "-").
MOXFRAMEWORK_EXPORT QString DateSeparator();
/// Sets the process's date separator to "/" or "-"; any other text is ignored.
MOXFRAMEWORK_EXPORT void SetDateSeparator(const QString &separator);

/// Registers the base window's published handlers by name
/// ("urDBButtonEditDialog") for component texts.
MOXFRAMEWORK_EXPORT void RegisterMethods();

} // namespace Radical
