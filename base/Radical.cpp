#include "base/Radical.h"
#include "base/Radical_p.h"

#include "base/LibColor.h"
#include "base/RadicalD.h"
#include "base/urADODataSet.h"
#include "base/urCommon.h"
#include "host/LibRTTI.h"
#include "host/urDecoder.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/Font.h"
#include "platform/core/MethodTable.h"
#include "platform/core/TypInfo.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/TextFormat.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"
#include "platform/os/ShellOpen.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTextEdit>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace RadicalControls {

// The name test finds the platform's own controls anywhere in the inheritance chain, the casts
// find plain Qt widgets. A null object gives false in both.
bool IsMemo(const QObject *object)
{
    return Radical::InheritsFromName(object, u"TCustomMemo") || qobject_cast<const QPlainTextEdit *>(object)
           || qobject_cast<const QTextEdit *>(object);
}

// Memos count as edits too, so code that wants single-line edits only has to ask IsMemo as well.
bool IsEdit(const QObject *object)
{
    return Radical::InheritsFromName(object, u"TCustomEdit") || qobject_cast<const QLineEdit *>(object)
           || IsMemo(object);
}

bool IsComboBox(const QObject *object)
{
    return Radical::InheritsFromName(object, u"TCustomComboBox") || qobject_cast<const QComboBox *>(object);
}

// Any Qt item view counts, so lists and trees are treated as grids here.
bool IsGrid(const QObject *object)
{
    return Radical::InheritsFromName(object, u"TwwDBGrid") || qobject_cast<const QAbstractItemView *>(object);
}

// The system's data grid, whose columns follow the fields of its data source.
bool IsDBGrid(const QObject *object)
{
    return Radical::InheritsFromName(object, u"TurDBGrid");
}

} // namespace RadicalControls

using namespace RadicalControls;

namespace {

const QString kRegistryKey = u"\\Software\\Orvanta\\MOX"_s;

// The identity of the getExcep binding (see TMethod::FromCallable).
const char kGetExcepKey = 0;

// Shared by the whole process; SetDateSeparator replaces it from the context of each window that
// is initialised.
QString g_dateSeparator = u"/"_s;

// True when a grid holds the widget (an editor inside a grid cell).
bool InsideGrid(const QWidget *widget, const QWidget *window)
{
    // The walk starts at the parent, so a focused grid is not inside itself, and it ends at the
    // window, so whatever holds the window does not count.
    for (const QWidget *w = widget ? widget->parentWidget() : nullptr; w && w != window; w = w->parentWidget()) {
        if (IsGrid(w))
            return true;
    }
    return false;
}

// A file under a folder of the context, in the system's path form.
QString FolderFile(const QString &folder, const QString &fileName)
{
    return Files::withoutTrailingSeparator(folder) + u'\\' + fileName;
}

bool SystemFileExists(const QString &path)
{
    // FolderFile joins with backslashes, so the path has to be converted before the file system is
    // asked.
    return Files::fileExists(Files::toPlatformPath(path));
}

// Help files of the sibling products: by product type, and for the one
// module code of product type 0 that has a help file of its own.
QString ProductHelpFile(qint64 productType)
{
    switch (productType) {
    case 1:
        return u"MOXPOS.chm"_s;
    case 2:
        return u"MOXHRM.chm"_s;
    case 3:
        return u"MOXCRM.chm"_s;
    // The empty result makes PrepareShow keep the help file it already has.
    default:
        return {};
    }
}

QString ModuleHelpFile(const QString &moduleCode)
{
    // Any other code is used as it is written: "POS" gives "POS.chm".
    if (moduleCode.compare(u"crm"_s, Qt::CaseInsensitive) == 0)
        return u"MOXCRM.chm"_s;
    return moduleCode + u".chm"_s;
}

// ---- The program-use log

const char *const kLogParams[9] = {"BUE002", "BUE003", "BUE004", "BUE005", "BUE006",
                                   "BUE007", "BUE008", "BUE901", "BUE903"};

} // namespace

// ---- TFieldData -------------------------------------------------------------------

TFieldData::TFieldData(TComponent *owner, const QString &fieldName, int order, const QString &fixed)
    : TComponentObject(owner), FFixed(fixed), FFieldName(fieldName), FOrder(order)
{}

// ---- TfrmRadical: creation ----------------------------------------------------------

TfrmRadical::TfrmRadical(TComponent *owner, QWidget *parent) : TForm(owner, parent)
{
    SetCaption(u"frmRadical"_s);
    SetColor(clBtnFace);
    Font()->SetName(u"細明體"_s);
    Font()->SetHeight(-12);
    Font()->SetCharset(136); // Chinese Big5
    SetKeyPreview(true);
    resize(607, 457);

    FOnVkShowIt = TMethod::Bind(this, &TfrmRadical::DoShowIt);
    // The decoder has to exist before the next statement hands its exception handler to the
    // application.
    FDecoder = new TurDecoder(this);
    Application()->SetOnException(FDecoder->OnAppExcep());
    // Adapts GetExceptionText, which returns its text, to the form of TgetExceptionMsg, which
    // delivers it through a reference. The lambda holds this, so the binding must not be called
    // after the window is gone.
    FGetExcep = TMethod::FromCallable<TgetExceptionMsg>(
        this, &kGetExcepKey, [this](QObject *sender, QString &result) { result = GetExceptionText(sender); });
    CreateWindowMenu();
}

TfrmRadical::~TfrmRadical() = default;

// Creation waits until the constructors are done, because during the base constructor metaObject()
// and virtual calls still resolve to the base class, and FormCreate uses metaObject() to find the
// module of the real window class.
void TfrmRadical::AfterConstruction()
{
    EnsureCreated();
}

void TfrmRadical::EnsureCreated()
{
    if (FCreated)
        return;
    // Set before FormCreate runs, so a call that comes back here in the meantime, from showEvent
    // for instance, returns at once instead of creating twice.
    FCreated = true;
    FormCreate();
}

void TfrmRadical::FormCreate()
{
    ApplyColors();
    // A window class from a shared library waits for its host to call SetMetaphor and DoShowIt.
    // One compiled into the program itself has no host and starts here.
    if (!Radical::IsLibraryModule(metaObject()) && PrepareShow())
        StandaloneStart();
}

void TfrmRadical::StandaloneStart()
{
    // A window in a program of its own supplies the context the host would give.
    FDecoder->SetValue(TurDecoder::UsrInfo, u"ID"_s, false, u"VK"_s);
    FDecoder->SetValue(TurDecoder::ConnectInfo, u"ConnectString"_s, false,
                       urCommon::RegistryString(kRegistryKey, u"StandaloneConnectString"_s, {}, true));
    // ApplyContext sets the caption from this entry, so the window's own caption is stored first
    // to survive that.
    FDecoder->SetValue(TurDecoder::AppInfo, u"Caption"_s, true, Caption());
    // Ten "T" characters make RightsFromAppPower set each of the bits 0 to 9.
    FDecoder->SetValue(TurDecoder::AppInfo, u"AppPower"_s, false, u"TTTTTTTTTT"_s);
    const QString folder = QCoreApplication::applicationDirPath() + u'/';
    FDecoder->SetValue(TurDecoder::PathInfo, u"Install"_s, true, folder);
    FDecoder->SetValue(TurDecoder::PathInfo, u"System"_s, false, folder);
    // An empty text skips LoadContext and so keeps the entries set above, while caption, rights
    // and rules are still taken from them. InitWindow follows because it reads the same context.
    ApplyContext(QString());
    InitWindow();
}

void TfrmRadical::SetFormStyle(TFormStyle style)
{
    if (style == FFormStyle)
        return;
    FFormStyle = style;
    // Qt hides a window whose flags change, so the visibility is noted before the change and the
    // window is shown again afterwards.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, style == fsStayOnTop);
    if (wasVisible)
        show();
}

void TfrmRadical::SetMetaphor(const QString &text)
{
    // Creation comes first because a standalone start writes context entries of its own, which
    // must not land on top of the text given here.
    EnsureCreated();
    ApplyContext(text);
}

void TfrmRadical::ApplyContext(const QString &text)
{
    // Parsing precedes every assignment, so an exception leaves FMetaphor, caption and rights as
    // they were.
    if (!text.isEmpty())
        FDecoder->LoadContext(text); // raises when it does not parse; nothing changed then
    FMetaphor = text;
    SetCaption(ContextValue(TurDecoder::AppInfo, u"Caption"_s));
    FRights = Radical::RightsFromAppPower(ContextValue(TurDecoder::AppInfo, u"AppPower"_s));
    FDecoder->LoadMatchRules();
    FDecoder->OpenProductIni();
}

QString TfrmRadical::ContextValue(int section, const QString &key) const
{
    return FDecoder->GetValue(section, key);
}

QString TfrmRadical::InstallFile(const QString &fileName) const
{
    return FolderFile(ContextValue(TurDecoder::PathInfo, u"Install"_s), fileName);
}

QString TfrmRadical::ProgramId() const
{
    return Radical::ProgramIdOf(ClassName());
}

QWidget *TfrmRadical::ActiveControl() const
{
    // The focus may sit on a plain Qt widget inside a composite control. The walk climbs to the
    // nearest ancestor that is a component, and falls back to the focused widget, or null, when
    // there is none below the window.
    QWidget *focus = focusWidget();
    for (QWidget *w = focus; w && w != this; w = w->parentWidget()) {
        if (AsComponent(w))
            return w;
    }
    return focus;
}

// ---- showing ------------------------------------------------------------------------

void TfrmRadical::DoShowIt(qint32 ShowStyle, QString &Return)
{
    // Emptied at the start, so a refused show, a cancelled dialog or a child window leaves the
    // caller with an empty text.
    Return.clear();
    TBusyCursor busy;
    EnsureCreated();
    // Stored before PrepareShow and InitWindow, so code they call can already see the style.
    FShowStyle = ShowStyle;
    if (!PrepareShow()) {
        Close();
        return;
    }
    InitWindow();
    try {
        ApplyFieldTexts();
    } catch (...) {
        // The window is shown without the field texts.
    }
    try {
        ApplyFieldLayout(nullptr);
    } catch (...) {
        // The window is shown without the user's column layout.
    }

    switch (FShowStyle) {
    case Radical::ShowFree:
        // Deletion is left to the event loop because this method is still running on the object.
        deleteLater();
        break;
    case Radical::ShowModal: {
        SetPosition(poScreenCenter);
        // The window can be deleted while its modal loop runs. The pointer then turns null, and
        // the method leaves without touching a member; Return is still empty.
        QPointer<TfrmRadical> self(this);
        const int result = ShowModal();
        if (!self)
            return;
        // The return value is handed over only after mrOk; any other modal result leaves Return
        // empty.
        if (result == mrOk)
            Return = FReturnValue;
        deleteLater();
        break;
    }
    case Radical::ShowChild:
        ShowAsChild();
        break;
    // The window is never shown in this style: InitWindow and the steps after it have run, and
    // whatever FReturnValue holds by now is the answer.
    case Radical::ShowReturn:
        Return = FReturnValue;
        deleteLater();
        break;
    default:
        break;
    }
}

void TfrmRadical::ShowAsChild()
{
    // Hidden first, so SetFormStyle finds the window invisible and does not show it before it has
    // its place and size.
    if (isVisible())
        hide();
    const int w = width();
    const int h = height();
    SetFormStyle(fsMDIChild);
    const QRect screenRect = screen() ? screen()->geometry() : QRect();
    // The 120 added to the height puts the window 60 pixels above the centre. On a 1920 by 1080
    // screen a 607 by 457 window goes to x = 1313 / 2 = 656 and y = 503 / 2 = 251.
    move((screenRect.width() - w) / 2, (screenRect.height() - (h + 120)) / 2);
    resize(w, h);
    show();
}

void TfrmRadical::showEvent(QShowEvent *event)
{
    EnsureCreated();
    // Above the controls a derived window read after the base's creation.
    PlaceCaptionButtons();
    TForm::showEvent(event);
}

bool TfrmRadical::PrepareShow()
{
    bool ok = false;
    // An entry that is empty or not a whole number counts as help context 0.
    FHelpContext = ContextValue(TurDecoder::AppInfo, u"HelpContext"_s).trimmed().toLongLong(&ok);
    if (!ok)
        FHelpContext = 0;
    // The host keeps its product type in the tag of the shared application object.
    const qint64 productType = LibRTTI::GetOrdPropValue(Application(), "Tag");
    if (productType == 0) {
        // Characters four to six of the window's name are the module code: "frmPOS01" gives "POS".
        // A name of three characters or fewer gives none, and FHelpFile stays as it is.
        const QString moduleCode = Name().mid(3, 3);
        if (!moduleCode.isEmpty())
            FHelpFile = ModuleHelpFile(moduleCode);
    } else if (const QString file = ProductHelpFile(productType); !file.isEmpty()) {
        FHelpFile = file;
    }
    return true;
}

bool TfrmRadical::ShowHelp()
{
    // False tells PreviewKey that F1 was not used, so the key goes on to the focused control.
    if (FHelpFile.isEmpty())
        return false;
    const QString file = InstallFile(FHelpFile);
    if (!SystemFileExists(file))
        return false;
    ShellOpen::open(Files::toPlatformPath(file));
    return true;
}

// ---- initialisation -----------------------------------------------------------------

TdmRadical *TfrmRadical::GetDataModule()
{
    // A window without a data module is valid; InitWindow and LogProgramUse both test for null.
    return nullptr;
}

bool TfrmRadical::InitWindow()
{
    Radical::SetDateSeparator(ContextValue(TurDecoder::CommonInfo, u"CAA003"_s));

    FDataModule = GetDataModule();
    if (FDataModule) {
        FDataModule->ReadContext();
        FDataModule->LoadFieldTable();
    }

    const QString user = ContextValue(TurDecoder::UsrInfo, u"ID"_s);
    LogProgramUse({ProgramId(), {}, {}, urCommon::ComputerName(u"VK"_s), u"2A"_s, {}, {}, user, user});

    const QList<QWidget *> controls = findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (LibRTTI::HasPublishedProp(control, "ImeName"))
            LibRTTI::SetStrPropValue(control, "ImeName", QString());
    }

    FStudyFiles = LoadStudyFiles();
    UpdateStudyButton();
    return true;
}

void TfrmRadical::SetDataState(quint8 Value)
{
    FDataState = Value;
}

// Does nothing here. FormKeyDown clears F2 after the call, so a value left in the reference has no
// effect; the same holds for F3 and F12.
void TfrmRadical::KeyF2(quint16 &, QWidget *) {}

void TfrmRadical::KeyF3(quint16 &, QWidget *) {}

void TfrmRadical::KeyF12(quint16 &, QWidget *) {}

void TfrmRadical::GetDoProcDll(QObject *Component, QString &Value)
{
    Value = LibRTTI::GetStrPropValue(Component, "DoProcDll");
}

void TfrmRadical::BeforeLookup(const QString &, const QString &) {}

QString TfrmRadical::GetExceptionText(QObject *)
{
    return {};
}

QString TfrmRadical::GetProgramName()
{
    return ContextValue(TurDecoder::AppInfo, u"Name"_s);
}

// ---- requests and the program-use log ----------------------------------------------------

std::unique_ptr<TurADODataSet> TfrmRadical::OpenSql(const QString &sql)
{
    QString answer;
    FDecoder->RequestSql(sql, 0, answer);
    // Created without an owner, so the returned pointer alone owns it. Callers must expect null,
    // which stands for an answer that could not be loaded.
    auto dataSet = std::make_unique<TurADODataSet>(nullptr);
    if (!dataSet->LoadFromText(answer))
        return nullptr;
    return dataSet;
}

void TfrmRadical::SaveToMOXBUE(const TLogValues &values)
{
    QString sql = u"exec dbo.SaveToMOXBUE "_s;
    // Builds "@BUE002='...', @BUE003='...'" and so on. Names and values are paired by index, so
    // the order in kLogParams and in every TLogValues list must agree.
    for (int i = 0; i < 9; ++i) {
        if (i > 0)
            sql += u", "_s;
        sql += u'@' + QLatin1StringView(kLogParams[i]) + u'=' + urCommon::QuotedStr(values[i]);
    }
    QString answer;
    FDecoder->RequestSql(sql, 0, answer);
}

void TfrmRadical::LogProgramUse(const TLogValues &Values)
{
    if (!FLogChecked) {
        const std::unique_ptr<TurADODataSet> objects =
            OpenSql(u"SELECT * FROM  sysobjects WHERE (name = 'SaveToMOXBUE' or  name = 'MOXBUE' )"_s);
        // Both the procedure and the table must exist. The flag is set only on success, so a
        // failed check is repeated at the next call, while a passed one saves this window further
        // queries.
        if (!objects || objects->RecordCount() < 2)
            return;
        FLogChecked = true;
    }
    // A copy, because the detail lines below reuse the entry with a new action code, field name
    // and field text.
    TLogValues values = Values;
    SaveToMOXBUE(values);

    // Security programs log every field of the record they act on.
    if (values[0].startsWith(u"MOXSC"_s) && values[4].startsWith(u'4')) {
        values[4] = values[4].endsWith(u'A') ? u"6A"_s : u"6B"_s;
        TDataSet *master = FDataModule ? FDataModule->MasterDataSet() : nullptr;
        if (!master)
            return;
        for (int i = 0; i < master->FieldCount(); ++i) {
            TField *field = master->Fields(i);
            values[1] = field->FieldName();
            values[2] = field->AsString();
            SaveToMOXBUE(values);
        }
    }
}

// ---- closing ------------------------------------------------------------------------

void TfrmRadical::DoClose(TCloseAction &action)
{
    // Runs before the base class, so the base acts on the action FormClose has chosen.
    FormClose(this, action);
    TForm::DoClose(action);
}

void TfrmRadical::FormClose(QObject *, TCloseAction &Action)
{
    // Decided before the early return below, so a window without a context is freed as well.
    if (FFreeOnClose)
        Action = caFree;
    if (!FDecoder || FDecoder->GetContextXml().trimmed().isEmpty())
        return;
    // A failing host request is reported, and the window still closes.
    try {
        QString programName;
        try {
            programName = ContextValue(TurDecoder::AppInfo, u"Name"_s).toUpper();
        } catch (const Exception &) {
            programName.clear();
        }
        // The context's name may be missing or fail to read; the id derived from the class name
        // then takes its place.
        if (programName.isEmpty())
            programName = ProgramId();
        const QString computer = urCommon::ComputerName(u"VK"_s);
        const QString user = ContextValue(TurDecoder::UsrInfo, u"ID"_s);
        QString answer;
        // Removes the entry of this computer, user and program only; the same user's other
        // programs keep theirs.
        FDecoder->RequestSql(u"DELETE FROM MOXBWA WHERE BWA001="_s + urCommon::QuotedStr(computer) + u" AND BWA002="_s
                                 + urCommon::QuotedStr(user) + u" AND BWA003="_s + urCommon::QuotedStr(programName),
                             0, answer);
        LogProgramUse({ProgramId(), {}, {}, computer, u"2C"_s, {}, {}, user, user});
    } catch (...) {
        Application()->HandleException(this);
    }
}

// ---- keys -------------------------------------------------------------------------

bool TfrmRadical::PreviewKey(QKeyEvent *event)
{
    // A local copy: the handlers receive it by reference and set it to 0 to claim the key. The Qt
    // event itself is not changed.
    quint16 key = Keys::VirtualKey(*event);
    const TShiftState shift = Keys::ShiftState(*event);
    // The window menu's "下一個(&T)" is the platform's, before any key of the window.
    if (key == Keys::VK_F6 && shift == TShiftState(ssCtrl)) {
        SysCommand(SC_NEXTWINDOW);
        return true;
    }
    // Zero means the key has no virtual code. Such a key skips FormKeyDown but can still deliver a
    // character below.
    if (key != 0) {
        FormKeyDown(this, key, shift);
        if (key == 0)
            return true;
        // F1 counts only without modifiers, and only if a help file was really opened.
        if (key == Keys::VK_F1 && shift == TShiftState() && ShowHelp())
            return true;
    }
    QChar character;
    // Return and the keypad's Enter are mapped by key code, so FormKeyPress has a single character
    // to test whatever text the event carries.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        character = QChar(u'\r');
    else if (!event->text().isEmpty())
        character = event->text().front();
    if (!character.isNull()) {
        FormKeyPress(this, character);
        if (character.isNull())
            return true;
    }
    // Unclaimed keys return false and go on to the focused control.
    return false;
}

void TfrmRadical::FormKeyDown(QObject *, quint16 &Key, TShiftState Shift)
{
    switch (Key) {
    case Keys::VK_ESCAPE:
        Close();
        Key = 0;
        break;
    case Keys::VK_F2:
        KeyF2(Key, ActiveControl());
        Key = 0;
        break;
    case Keys::VK_F3:
        KeyF3(Key, ActiveControl());
        Key = 0;
        break;
    case Keys::VK_F10:
        // F10 is used up even when there is nothing to play, so it never reaches the focused
        // control.
        if (!FStudyFiles.isEmpty() && SystemFileExists(InstallFile(u"Lumivue.exe"_s)))
            StartHelpVideo();
        Key = 0;
        break;
    case Keys::VK_F12:
        KeyF12(Key, ActiveControl());
        Key = 0;
        break;
    // The virtual code of a letter key equals its capital letter. Key is cleared only with
    // Ctrl+Alt, so an ordinary V can still be typed.
    case 'V':
        if (Keys::IsCtrlAlt(Shift)) {
            SysCommand(SC_VERSION);
            Key = 0;
        }
        break;

    default:
        break;
    }
}

void TfrmRadical::FormKeyPress(QObject *, QChar &Key)
{
    if (Key != u'\r')
        return;
    // focus is the widget that has the caret, control the component around it. Either can be the
    // memo, so both are tested, and in a memo Enter stays a line break.
    QWidget *focus = focusWidget();
    QWidget *control = ActiveControl();
    if (!focus || IsMemo(control) || IsMemo(focus))
        return;
    // Claims Enter from here on, even when an editor inside a grid cell has the focus and nothing
    // is moved below.
    Key = QChar();
    // A grid moves to its next cell, as the system's grids (which publish Options) do.
    if (focus == control
        && (LibRTTI::HasPublishedProp(control, "Scrollbars") || LibRTTI::HasPublishedProp(control, "Options")
            || IsGrid(control))) {
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, u"\t"_s);
        QCoreApplication::sendEvent(control, &tab);
    } else if (!InsideGrid(focus, this)) {
        focusNextChild();
    }
}

void TfrmRadical::urDBButtonEditDialog(QObject *Sender)
{
    // A click on the button replays the key that does the same job: F2, unless the control
    // publishes another Hotkey. With VK_F3 there, the click ends in KeyF3.
    quint16 key = Keys::VK_F2;
    if (LibRTTI::HasPublishedProp(Sender, "Hotkey")) {
        key = quint16(LibRTTI::GetOrdPropValue(Sender, "Hotkey"));
        auto *control = qobject_cast<QWidget *>(Sender);
        // Focus moves to the control first, because FormKeyDown passes ActiveControl() to the key
        // methods and would otherwise report the control used before.
        if (control && control->isEnabled() && control->isVisibleTo(this) && control->focusPolicy() != Qt::NoFocus)
            control->setFocus();
    }
    FormKeyDown(this, key, TShiftState());
}

void TfrmRadical::StartHelpVideo()
{
    // The extension of the list taken as one file name: ".exe" names a program to open itself.
    const qsizetype dot = FStudyFiles.lastIndexOf(u'.');
    QString extension;
    if (dot >= 0) {
        const QString tail = FStudyFiles.mid(dot + 1);
        // A backslash or colon after the dot means the dot belongs to a folder name and the last
        // file has no extension.
        if (!tail.contains(u'\\') && !tail.contains(u':'))
            extension = tail.toUpper();
    }
    // The list ends in a quote and a semicolon, so the text after the dot reads like EXE"; and has
    // to be searched rather than compared.
    if (extension.contains(u"EXE"_s)) {
        ShellOpen::open(Files::toPlatformPath(FStudyFiles));
        return;
    }
    // The whole list is passed as one argument. The process is detached and keeps running after
    // this window closes.
    QProcess::startDetached(Files::toPlatformPath(InstallFile(u"Lumivue.exe"_s)), {FStudyFiles});
}

// ---- colours ------------------------------------------------------------------------

void TfrmRadical::ApplyColors()
{
    // Read again for each window, so changed settings show in windows created later. The loop
    // below reaches only the components that exist at this moment.
    LibColor::LoadColors();
    SetColor(LibColor::Color(LibColor::Setting::FormColor));
    Font()->SetColor(LibColor::Color(LibColor::Setting::FontColor));
    const QList<TComponent *> components = ComponentList();
    for (TComponent *component : components) {
        try {
            ColorComponent(component->Self());
        } catch (const std::exception &) {
            // This component keeps its colours; the others are still coloured.
        }
    }
}

void TfrmRadical::ColorComponent(QObject *component)
{
    // Objects that are no components, or have no name, keep their colours.
    const TComponent *asComponent = AsComponent(component);
    if (!asComponent || asComponent->Name().isEmpty())
        return;
    // Controls bound to a data source are left out; only free edits, memos and combo boxes get the
    // common field colours.
    if (LibRTTI::GetOrdPropValue(component, "DataSource") != 0)
        return;
    if (!IsEdit(component) && !IsComboBox(component))
        return;
    TypInfo::SetPropValue(component, "Font.Color", LibColor::Color(LibColor::Setting::CommonFieldFontColor));
    LibRTTI::SetOrdPropValue(component, "Color", LibColor::Color(LibColor::Setting::CommonFieldColor));
    const TColor fontColor = LibColor::Color(LibColor::Setting::FontColor);
    // This class keeps its label as an object of its own, reached by a property path; the other
    // controls publish the label's colour directly.
    if (asComponent->ClassName().compare(u"TURDATEEDIT"_s, Qt::CaseInsensitive) == 0)
        TypInfo::SetPropValue(component, "EditLabel.Font.Color", fontColor);
    else
        LibRTTI::SetOrdPropValue(component, "LabelColor", fontColor);
}

// ---- help videos --------------------------------------------------------------------

QString TfrmRadical::LoadStudyFiles()
{
    QString list;
    const QString study = urCommon::RegistryString(kRegistryKey, u"Study"_s, {}, true);
    // Accepts either kind of separator. "D:\Video\run.exe" is cut after index 8 and loses the
    // trailing backslash, leaving "D:\Video". Without a separator both searches give -1, the root
    // is empty and no query is sent.
    const qsizetype cut = qMax(study.lastIndexOf(u'\\'), study.lastIndexOf(u'/'));
    QString root = study.left(cut + 1);
    if (!root.isEmpty())
        root.chop(1);
    if (root.isEmpty())
        return list;

    const std::unique_ptr<TurADODataSet> row =
        OpenSql(u"SELECT BCA002,BCA027,BCA028 FROM MOXBCA where BCA002= "_s
                + urCommon::QuotedStr(ContextValue(TurDecoder::AppInfo, u"Name"_s)));
    if (!row || row->IsEmpty())
        return list;
    const TField *namesField = row->FindField(u"BCA028"_s);
    const TField *folderField = row->FindField(u"BCA027"_s);
    const QString names = namesField ? namesField->AsString() : QString();
    if (names.isEmpty())
        return list;
    const QString folder = folderField ? folderField->AsString() : QString();
    const QString delimiter = u";"_s;
    const int count = urCommon::TokenCount(names, delimiter);
    // Tokens are numbered from 1. With root "D:\Video", folder "POS" and names "a.wmv;b.wmv" the
    // first path is "D:\Video\POS\wmv\a.wmv". Files that do not exist are left out, so the list
    // can be empty although names were found.
    for (int i = 1; i <= count; ++i) {
        const QString path = root + u'\\' + folder + u"\\wmv\\"_s + urCommon::GetToken(names, delimiter, i);
        if (SystemFileExists(path))
            list += u'"' + path + u"\";"_s;
    }
    return list;
}

// ---- free functions ---------------------------------------------------------------------

namespace Radical {

TUserRights RightsFromAppPower(const QString &appPower)
{
    // The bit each of the ten characters grants.
    static constexpr int kBits[10] = {0, 1, 4, 3, 2, 6, 7, 8, 5, 9};
    TUserRights rights = 0;
    for (int i = 0; i < 10 && i < appPower.size(); ++i) {
        if (appPower.at(i) == u'T')
            rights |= TUserRights(1u << kBits[i]);
    }
    // A text of fewer than ten characters, an empty one included, gets RightSale in addition to
    // what its characters grant.
    if (appPower.size() < 10)
        rights |= RightSale;
    return rights;
}

QString ProgramIdOf(const QString &className)
{
    // Drops the first four characters, the "Tfrm" of a window class: "TfrmPos01" gives "POS01". A
    // name of four characters or fewer gives an empty id.
    return className.toUpper().mid(4);
}

int ShowMessageByID(TfrmRadical *Window, const QString &MessageID, const QVariantList &Args, int Flags,
                    const QString &Caption)
{
    QString text;
    if (Window && Window->Decoder())
        Window->Decoder()->RequestMessage(MessageID, text);
    // The text is still empty without a window, without a decoder or for an id that yields no
    // message; the box then names the id, and Args are not used.
    text = text.isEmpty() ? TextFormat::Format(u"Message ID[%s] not define"_s, {MessageID})
                          : TextFormat::Format(text, Args);
    // The window's caption stands in only when none was given; with neither, the box gets an empty
    // caption.
    const QString caption = Caption.isEmpty() && Window ? Window->Caption() : Caption;
    return Dialogs::MessageBox(text, caption, Flags);
}

bool InheritsFromName(const QMetaObject *metaObject, QStringView name)
{
    // Starts with the class itself, so an exact match counts as inheriting. A null meta-object
    // skips the loop and gives false.
    for (const QMetaObject *mo = metaObject; mo; mo = mo->superClass()) {
        if (QLatin1StringView(mo->className()).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool InheritsFromName(const QObject *object, QStringView name)
{
    return object && InheritsFromName(object->metaObject(), name);
}

bool IsLibraryModule(const QMetaObject *metaObject)
{
    // The module that holds the class: its meta-object lives in that module's data.
    Dl_info info{};
    // dladdr returns 0 when no loaded module holds the address. The answer is then false, and
    // FormCreate treats the window as standalone.
    if (!metaObject || dladdr(static_cast<const void *>(metaObject), &info) == 0 || !info.dli_fname)
        return false;
    const QString fileName = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    // Matches "libx.so" as well as a versioned "libx.so.2"; a program file normally has neither
    // form.
    return fileName.endsWith(u".so"_s, Qt::CaseInsensitive) || fileName.contains(u".so."_s, Qt::CaseInsensitive);
}

QString DateSeparator()
{
    return g_dateSeparator;
}

void SetDateSeparator(const QString &separator)
{
    // Any other text, such as an empty context entry, keeps the separator already in use.
    if (separator == u"/"_s || separator == u"-"_s)
        g_dateSeparator = separator;
}

void RegisterMethods()
{
    // Makes the handler available under its text name, which must stay the same as the method's
    // for those who look it up.
    RegisterMethod<TfrmRadical>(u"urDBButtonEditDialog", &TfrmRadical::urDBButtonEditDialog);
}

} // namespace Radical
