/*
 * Shows and edits the properties of the control selected in the designer, and also creates and
 * deletes controls and edits the added SQL. Each editor is a row tied to a property path;
 * BuildRecords resolves the paths against the selected component, ShowFields copies the values
 * into the editors, and ApplyField writes one back. The designer drives the window through
 * DesignMessage, and FDesigner is used to select, clear and report changes. Records hold pointers
 * into the selected component, so they have to be dropped or rebuilt whenever the selection
 * changes or controls are deleted.
 */
#include "designer/RPDesignPropF.h"

#include "designer/ColorBox.h"
#include "designer/FontDlg.h"
#include "designer/LoadPictureF.h"
#include "designer/RPsetaddSQL.h"
#include "platform/core/Application.h"
#include "platform/core/Font.h"
#include "platform/core/TypInfo.h"
#include "platform/reports/Picture.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Used for a number or colour that does not parse, both by RefuseNumber and after the font dialog.
const QString NumberErrorText = u"輸入數值錯誤"_s;
// EditSQL looks for this exact text, in this case, in the added SQL.
const QString WhereMarker = u"/*where*/"_s;

// The position in this list is the value written to Page.PaperSize, since ApplyField stores the
// combo index: "A4" stands at index 9 and writes 9. Inserting or reordering entries would change
// what a choice means.
QStringList PaperSizes()
{
    return {u"系統"_s,      u"Letter"_s, u"LetterSmall"_s, u"Tabloid"_s, u"Ledger"_s, u"Legal"_s,  u"Statement"_s,
            u"Executive"_s, u"A3"_s,     u"A4"_s,          u"A4Small"_s, u"A5"_s,     u"B4"_s,     u"B5"_s,
            u"Folio"_s,     u"Quarto"_s, u"qr10X14"_s,     u"qr11X17"_s, u"Note"_s,   u"Env9"_s,   u"Env10"_s,
            u"Env11"_s,     u"Env12"_s,  u"Env14"_s,       u"CSheet"_s,  u"DSheet"_s, u"ESheet"_s, u"自訂"_s};
}

// Gives "Name:ClassName", with the name in front so that the sorted component list is ordered by
// name. An object that is no component gives an empty text.
QString EntryText(const QObject *component)
{
    const TComponent *c = AsComponent(component);
    return c ? c->Name() + u':' + c->ClassName() : QString();
}

} // namespace

TfrmRPDesignProp::TfrmRPDesignProp(TComponent *owner, QWidget *parent) : TForm(owner, parent)
{
    SetName(u"frmRPDesignProp"_s);
    SetCaption(u"物件屬性"_s);
    // A tool window on top, without a close button: closing only hides it.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    CreateControls();
    resize(240, 380);
}

TfrmRPDesignProp::~TfrmRPDesignProp() = default;

// Builds one editor, connects it to ApplyField and appends its row. The handlers capture the path
// and not a pointer to the row, because FRows still grows while rows are being added.
void TfrmRPDesignProp::AddRow(int Page, const QString &Path, TKind Kind, const QString &EditorName,
                              const QString &Label, const QStringList &Items, bool ShowAllAfter)
{
    // The cast relies on CreateControls having given the page a QFormLayout before any row is
    // added.
    auto *layout = static_cast<QFormLayout *>(PageControl1->widget(Page)->layout());
    TRow row{Path, Kind, ShowAllAfter, nullptr, nullptr};
    QWidget *page = PageControl1->widget(Page);
    switch (Kind) {
    case TKind::Real:
    case TKind::Integer:
    case TKind::Text: {
        auto *edit = new QLineEdit(page);
        // The caption is applied with each keystroke. The other fields wait until editing is
        // finished, so that a half-typed number is not refused.
        if (Path == u"Caption"_s)
            connect(edit, &QLineEdit::textEdited, this, [this, Path] { ApplyField(Path); });
        else
            connect(edit, &QLineEdit::editingFinished, this, [this, Path] { ApplyField(Path); });
        row.Editor = edit;
        break;
    }
    case TKind::Boolean: {
        auto *box = new QCheckBox(Label, page);
        // clicked comes from the user and not from setChecked, so showing a value does not write
        // it back.
        connect(box, &QCheckBox::clicked, this, [this, Path] { ApplyField(Path); });
        row.Editor = box;
        break;
    }
    case TKind::Colour: {
        auto *box = new TColorBox(page);
        // A colour can arrive in two ways: picked from the list, which activates the box, or
        // typed, which ends in the line edit's editingFinished.
        connect(box, &QComboBox::activated, this, [this, Path] { ApplyField(Path); });
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, Path] { ApplyField(Path); });
        row.Editor = box;
        break;
    }
    case TKind::Enumeration:
    case TKind::Field: {
        auto *box = new QComboBox(page);
        box->addItems(Items);
        connect(box, &QComboBox::activated, this, [this, Path] { ApplyField(Path); });
        row.Editor = box;
        break;
    }
    case TKind::Font:
    case TKind::Picture: {
        auto *button = new QPushButton(Label, page);
        connect(button, &QPushButton::clicked, this,
                Kind == TKind::Font ? &TfrmRPDesignProp::EditFont : &TfrmRPDesignProp::EditPicture);
        row.Editor = button;
        break;
    }
    }
    row.Editor->setObjectName(EditorName);
    // These controls carry their own caption, so row.Label stays null, and ShowRow has to test it
    // before use.
    if (Kind == TKind::Boolean || Kind == TKind::Font || Kind == TKind::Picture) {
        layout->addRow(row.Editor);
    } else {
        row.Label = new QLabel(Label, page);
        layout->addRow(row.Label, row.Editor);
    }
    FRows.append(row);
}

void TfrmRPDesignProp::CreateControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    cboClassName = new QComboBox(this);
    cboClassName->setObjectName(u"cboClassName"_s);
    connect(cboClassName, &QComboBox::activated, this, &TfrmRPDesignProp::ComponentChosen);
    layout->addWidget(cboClassName);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    layout->addWidget(PageControl1);
    // The tabs have to be added in the order of the pg constants, since AddRow and the tab checks
    // use those as tab indexes.
    for (const QString &caption : {u"位置/控制"_s, u"文字"_s, u"圖形/框線"_s, u"頁面"_s, u"自訂元件"_s}) {
        auto *page = new QWidget(PageControl1);
        auto *form = new QFormLayout(page);
        form->setContentsMargins(4, 4, 4, 4);
        form->setVerticalSpacing(3);
        PageControl1->addTab(page, caption);
    }
    PageControl1->widget(pgCreate)->setObjectName(u"tsCreateComp"_s);

    using K = TKind;
    AddRow(pgPosition, u"Size.Left"_s, K::Real, u"edtSizeLeft"_s, u"左"_s);
    AddRow(pgPosition, u"Size.Top"_s, K::Real, u"edtSizeTop"_s, u"上"_s);
    AddRow(pgPosition, u"Size.Width"_s, K::Real, u"edtSizeWidth"_s, u"寬"_s);
    AddRow(pgPosition, u"Size.Height"_s, K::Real, u"edtSizeHeight"_s, u"高"_s);
    AddRow(pgPosition, u"AutoSize"_s, K::Boolean, u"chkAutoSize"_s, u"自動伸縮大小"_s);
    AddRow(pgPosition, u"Transparent"_s, K::Boolean, u"chkTransparent"_s, u"透明"_s);
    AddRow(pgPosition, u"Enabled"_s, K::Boolean, u"chkEnabled"_s, u"可列印"_s);
    AddRow(pgPosition, u"Color"_s, K::Colour, u"cboColor"_s, u"背景顏色"_s);
    // For enumerations the item position is the property's value: choosing the third item here
    // writes 2.
    AddRow(pgText, u"Alignment"_s, K::Enumeration, u"cboAlignment"_s, u"靠齊方式"_s, {u"靠左"_s, u"靠右"_s, u"置中"_s});
    AddRow(pgText, u"AutoStretch"_s, K::Boolean, u"chkAutoStretch"_s, u"自動折行"_s);
    AddRow(pgText, u"WordWrap"_s, K::Boolean, u"chkWordWrap"_s, u"整字斷字"_s);
    AddRow(pgText, u"ParentFont"_s, K::Boolean, u"chkParentFont"_s, u"使用父字型"_s);
    AddRow(pgText, u"Font"_s, K::Font, u"btnFont"_s, u"字型..."_s);
    AddRow(pgText, u"Caption"_s, K::Text, u"edtCaption"_s, u"文字內容"_s);
    AddRow(pgFrame, u"Frame.DrawLeft"_s, K::Boolean, u"chkFrameLeft"_s, u"左"_s);
    AddRow(pgFrame, u"Frame.DrawTop"_s, K::Boolean, u"chkFrameTop"_s, u"上"_s);
    AddRow(pgFrame, u"Frame.DrawRight"_s, K::Boolean, u"chkFrameRight"_s, u"右"_s);
    AddRow(pgFrame, u"Frame.DrawBottom"_s, K::Boolean, u"chkFrameBottom"_s, u"下"_s);
    AddRow(pgFrame, u"Frame.Color"_s, K::Colour, u"cboFrameColor"_s, u"顏色"_s);
    AddRow(pgFrame, u"Frame.Style"_s, K::Enumeration, u"cboFrameStyle"_s, u"線樣式"_s,
           {u"Solid"_s, u"Dash"_s, u"Dot"_s, u"DashDot"_s, u"dashDotDot"_s, u"Clear"_s, u"InsideFrame"_s});
    AddRow(pgFrame, u"Frame.Width"_s, K::Integer, u"edtFrameWidth"_s, u"寬度"_s);
    AddRow(pgFrame, u"Picture"_s, K::Picture, u"btnPicture"_s, u"圖形..."_s);
    AddRow(pgFrame, u"Stretch"_s, K::Boolean, u"chkStretch"_s, u"自動縮放"_s);
    AddRow(pgPage, u"Page.LeftMargin"_s, K::Real, u"edtLeftMargin"_s, u"左邊界"_s);
    AddRow(pgPage, u"Page.TopMargin"_s, K::Real, u"edtTopMargin"_s, u"上邊界"_s);
    AddRow(pgPage, u"Page.RightMargin"_s, K::Real, u"edtRightMargin"_s, u"右邊界"_s);
    AddRow(pgPage, u"Page.BottomMargin"_s, K::Real, u"edtBottomMargin"_s, u"下邊界"_s);
    // The closing true sets ShowAllAfter: ApplyField then reads all fields again, so values that
    // change along with the paper size are shown as well.
    AddRow(pgPage, u"Page.PaperSize"_s, K::Enumeration, u"cboPaperSize"_s, u"紙張"_s, PaperSizes(), true);
    AddRow(pgPage, u"Page.Width"_s, K::Real, u"edtPaperWidth"_s, u"寬度"_s);
    AddRow(pgPage, u"Page.Length"_s, K::Real, u"edtPaperLength"_s, u"高度"_s);
    AddRow(pgPage, u"Page.PaperFormName"_s, K::Text, u"edtPaperName"_s, u"紙張名稱"_s, {}, true);
    AddRow(pgPage, u"Units"_s, K::Enumeration, u"cboUnits"_s, u"單位"_s,
           {u"MM"_s, u"Inches"_s, u"Pixels"_s, u"Characters"_s, u"Native"_s}, true);
    AddRow(pgPage, u"PageStyle"_s, K::Enumeration, u"cboPageStyle"_s, u"紙張樣式"_s,
           {u"無"_s, u"全頁式"_s, u"半頁式"_s});
    // The box starts without items; SetFieldList fills it.
    AddRow(pgText, u"DataField"_s, K::Field, u"cboFieldList"_s, u"欄位名稱"_s);
    AddRow(pgPage, u"Page.Orientation"_s, K::Enumeration, u"cboORIENTATION"_s, u"報表方向"_s,
           {u"poPortrait"_s, u"poLandscape"_s}, true);

    // The create buttons: one group, "一般狀態" pressed.
    QWidget *create = PageControl1->widget(pgCreate);
    FCreateGroup = new QButtonGroup(this);
    const struct
    {
        const char16_t *name;
        const char16_t *caption;
        const char16_t *hint;
    } buttons[] = {{u"spNormal", u"一般狀態", u""},
                   {u"sbCreateLabel", u"標籤", u"加入TQRLabel"},
                   {u"spCreateText", u"欄位", u"加入TQRDBText"},
                   {u"spCreateShap", u"圖形", u"加入TQRShape"},
                   {u"spCreateMemo", u"多行", u"加入TQRMemo"}};
    for (const auto &b : buttons) {
        auto *button = new QToolButton(create);
        button->setObjectName(QString::fromUtf16(b.name));
        button->setText(QString::fromUtf16(b.caption));
        button->setToolTip(QString::fromUtf16(b.hint));
        button->setCheckable(true);
        button->setMinimumSize(24, 24);
        // The id is the position in FCreateButtons, read before the append: 0 is the normal state,
        // and 1 to 4 are the kinds that CreateControl switches on.
        FCreateGroup->addButton(button, int(FCreateButtons.size()));
        FCreateButtons.append(button);
        static_cast<QFormLayout *>(create->layout())->addRow(button);
    }
    // The button for multi-line text is hidden but keeps its id 4 and can still be reached through
    // CreateButton.
    FCreateButtons.last()->hide();
    FCreateButtons.first()->setChecked(true);
    // Arming a create button clears the selection, so that the next click makes a selection change.
    connect(FCreateGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (id != 0 && FDesigner)
            FDesigner->ClearSelection();
    });
    // The page "自訂元件" always opens in the normal state.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { FCreateButtons.first()->setChecked(true); });
    PageControl1->setCurrentIndex(pgPosition);
    // No records exist yet, so this leaves the fields empty and disabled until a control is
    // selected.
    ShowFields();
}

QAbstractButton *TfrmRPDesignProp::CreateButton(int Index) const
{
    // An index out of range gives null.
    return FCreateButtons.value(Index);
}

// Ignores case, in line with the records, whose keys are the paths in upper case. Gives null for
// an unknown path.
const TfrmRPDesignProp::TRow *TfrmRPDesignProp::Row(const QString &Path) const
{
    for (const TRow &row : FRows) {
        if (row.Path.compare(Path, Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

QWidget *TfrmRPDesignProp::Editor(const QString &Path) const
{
    const TRow *row = Row(Path);
    return row ? row->Editor : nullptr;
}

QLabel *TfrmRPDesignProp::EditorLabel(const QString &Path) const
{
    const TRow *row = Row(Path);
    return row ? row->Label : nullptr;
}

bool TfrmRPDesignProp::HasRecord(const QString &Path) const
{
    return FPropertyRecords.count(Path.toUpper()) > 0;
}

// The first non-empty text stays; later calls have no effect.
void TfrmRPDesignProp::SetLayoutSQL(const QString &SQL)
{
    if (FLayoutSQL.isEmpty())
        FLayoutSQL = SQL;
}

void TfrmRPDesignProp::SetFieldList(const QString &Fields)
{
    auto *box = static_cast<QComboBox *>(Editor(u"DataField"_s));
    const QSignalBlocker blocker(box);
    box->clear();
    // The pair "\r\n" is tried first and counts as one break. Empty lines are dropped, so
    // "A\r\nB\n\nC" gives A, B and C.
    box->addItems(Fields.split(QRegularExpression(u"\r\n|\r|\n"_s), Qt::SkipEmptyParts));
    // Refilling the box loses its current item, so the component's own field is selected again.
    if (FComponent)
        ShowFields();
}

QStringList TfrmRPDesignProp::FieldList() const
{
    const auto *box = static_cast<const QComboBox *>(Editor(u"DataField"_s));
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// ---- records and fields ---------------------------------------------------------------------

void TfrmRPDesignProp::DropRecords()
{
    FPropertyRecords.clear();
    FComponent = nullptr;
}

// Makes a record for each row whose path leads to a property of the component. Rows without a
// record are the ones ShowRow disables, so this decides which fields suit the component. Null just
// drops the old records.
void TfrmRPDesignProp::BuildRecords(QObject *Component)
{
    DropRecords();
    FComponent = Component;
    if (!Component)
        return;
    for (const TRow &row : std::as_const(FRows)) {
        QMetaProperty leaf;
        // For a path such as "Size.Left" the holder is the object behind Size and the leaf is its
        // property Left.
        QObject *holder = TypInfo::ResolvePropPath(Component, row.Path, &leaf);
        if (!holder)
            continue;
        TInfoRec record{holder, leaf};
        // A path that ends in an object (Font, Picture) records that object.
        if (TypInfo::PropKind(leaf) == TypInfo::TPropKind::Object)
            record.Instance = TypInfo::ObjectFromVariant(leaf.read(holder));
        // An object property that is null gets no record, so its button is disabled.
        if (record.Instance)
            FPropertyRecords.emplace(row.Path.toUpper(), record);
    }
}

void TfrmRPDesignProp::ShowRow(const TRow &Row)
{
    const auto found = FPropertyRecords.find(Row.Path.toUpper());
    // A record alone is not enough; its object has to be there too.
    const bool has = found != FPropertyRecords.end() && found->second.Instance;
    QWidget *editor = Row.Editor;
    // Blocked before setEnabled, because disabling a focused line edit takes the focus away and
    // could emit editingFinished, which would apply the field.
    const QSignalBlocker blocker(editor);
    editor->setEnabled(has);
    if (Row.Label)
        Row.Label->setEnabled(has);
    // Font and picture rows have no value to show; their buttons open a dialog on the recorded
    // object.
    const QVariant value = has && Row.Kind != TKind::Font && Row.Kind != TKind::Picture
                               ? found->second.PropInfo.read(found->second.Instance)
                               : QVariant();
    switch (Row.Kind) {
    case TKind::Real:
        // Two decimals with a point, so 12.5 appears as "12.50".
        static_cast<QLineEdit *>(editor)->setText(has ? QString::number(value.toDouble(), 'f', 2) : QString());
        break;
    case TKind::Integer:
        static_cast<QLineEdit *>(editor)->setText(has ? QString::number(value.toLongLong()) : QString());
        break;
    case TKind::Text:
        static_cast<QLineEdit *>(editor)->setText(has ? value.toString() : QString());
        break;
    case TKind::Boolean:
        static_cast<QCheckBox *>(editor)->setChecked(has && value.toBool());
        break;
    case TKind::Colour:
        if (has)
            static_cast<TColorBox *>(editor)->SetColour(TColor(value.toInt()));
        else
            static_cast<TColorBox *>(editor)->ClearColour();
        break;
    case TKind::Enumeration:
        // Without a record -1 leaves the box blank, which ApplyField takes as nothing chosen.
        static_cast<QComboBox *>(editor)->setCurrentIndex(has ? value.toInt() : -1);
        break;
    case TKind::Field: {
        auto *box = static_cast<QComboBox *>(editor);
        if (!has)
            box->setCurrentIndex(-1);
        else if (const int index = box->findText(value.toString()); index >= 0)
            box->setCurrentIndex(index);
        break;
    }
    case TKind::Font:
    case TKind::Picture:
        break;
    }
}

void TfrmRPDesignProp::ShowFields()
{
    for (const TRow &row : std::as_const(FRows))
        ShowRow(row);
}

// Leaves the text as typed and puts the focus back on it, so the user can correct the entry.
void TfrmRPDesignProp::RefuseNumber(QWidget *Editor)
{
    Dialogs::MessageBox(NumberErrorText, Caption(), MB_OK);
    Editor->setFocus();
}

// Reads the row's editor, converts the text or state by the row's kind and writes it to the
// recorded object. Returns true just when the property was set; a missing record, an entry that
// does not parse, an empty choice or a refused write gives false.
bool TfrmRPDesignProp::ApplyField(const QString &Path)
{
    const TRow *row = Row(Path);
    const auto found = row ? FPropertyRecords.find(row->Path.toUpper()) : FPropertyRecords.end();
    if (found == FPropertyRecords.end() || !found->second.Instance)
        return false;
    // The object that holds the leaf, not always the component: for "Frame.Color" it is the frame,
    // and the name is just "Color".
    QObject *instance = found->second.Instance;
    const QString name = QString::fromLatin1(found->second.PropInfo.name());
    QVariant value;
    switch (row->Kind) {
    case TKind::Real:
    case TKind::Integer: {
        const QString text = static_cast<QLineEdit *>(row->Editor)->text().trimmed();
        bool ok = false;
        // Empty text does not convert and is refused like any other wrong number; an Integer row
        // also refuses "1.5".
        value = row->Kind == TKind::Real ? QVariant(text.toDouble(&ok)) : QVariant(text.toInt(&ok));
        if (!ok) {
            RefuseNumber(row->Editor);
            return false;
        }
        break;
    }
    case TKind::Colour: {
        TColor colour = clNone;
        if (!static_cast<TColorBox *>(row->Editor)->Colour(colour)) {
            RefuseNumber(row->Editor);
            return false;
        }
        value = int(colour);
        break;
    }
    case TKind::Boolean:
        value = static_cast<QCheckBox *>(row->Editor)->isChecked();
        break;
    case TKind::Enumeration: {
        const int index = static_cast<QComboBox *>(row->Editor)->currentIndex();
        if (index < 0)
            return false;
        value = index;
        break;
    }
    case TKind::Text:
        value = static_cast<QLineEdit *>(row->Editor)->text();
        break;
    case TKind::Field:
        value = static_cast<QComboBox *>(row->Editor)->currentText();
        break;
    case TKind::Font:
    case TKind::Picture:
        // These are changed through EditFont and EditPicture.
        return false;
    }
    if (!TypInfo::SetPropValue(instance, name, value))
        return false;
    // From here on just the row is used: handling a DesignMsgModified message rebuilds the
    // records, which would leave the iterator found invalid.
    if (FDesigner)
        FDesigner->Modified();
    if (row->ShowAllAfter)
        ShowFields();
    return true;
}

void TfrmRPDesignProp::EditFont()
{
    // The lookup goes to the map directly, so the key has to be in upper case.
    const auto found = FPropertyRecords.find(u"FONT"_s);
    auto *font = found != FPropertyRecords.end() ? qobject_cast<TFont *>(found->second.Instance) : nullptr;
    if (!font)
        return;
    TFontDlg dialog(nullptr);
    dialog.SetFont(*font);
    if (dialog.ShowModal() != mrOk)
        return;
    TFont chosen;
    // The edit starts from a copy of the font, so what GetFont does not set keeps its value, and a
    // failed GetFont leaves the component's font as it was.
    chosen.Assign(font);
    if (!dialog.GetFont(chosen)) {
        Dialogs::MessageBox(NumberErrorText, Caption(), MB_OK);
        return;
    }
    // Through the component, so that a change of its font ends ParentFont.
    if (auto *printable = qobject_cast<TQRPrintable *>(FComponent.data()))
        printable->SetFont(&chosen);
    else
        font->Assign(&chosen);
    // Shows ParentFont again after the font change.
    ShowFields();
}

void TfrmRPDesignProp::EditPicture()
{
    const auto found = FPropertyRecords.find(u"PICTURE"_s);
    auto *picture = found != FPropertyRecords.end() ? qobject_cast<TPicture *>(found->second.Instance) : nullptr;
    if (!picture)
        return;
    // The dialog edits its own copy, so the component's picture is written on OK alone.
    TfrmPicture dialog(nullptr);
    dialog.SetPicture(*picture);
    if (dialog.ShowModal() == mrOk)
        picture->Assign(&dialog.Picture());
}

// ---- designer messages ------------------------------------------------------------------------

void TfrmRPDesignProp::DesignMessage(TDesignMessage &Message)
{
    // A local copy, empty when the message has no selection, since handlers clear the designer's
    // selection while they still work with the list.
    const QList<QWidget *> selection = Message.Selection ? *Message.Selection : QList<QWidget *>();
    switch (Message.Msg) {
    case DesignMsgSelectionChanged:
        SelectionChanged(selection, Message.Designer);
        break;
    case DesignMsgModified:
        // Records are resolved again because the change may have replaced objects they point to.
        // With no control or several there is no single set of values to show, so the fields are
        // emptied.
        if (selection.size() == 1) {
            BuildRecords(selection.first());
            ShowFields();
        } else {
            DropRecords();
            ShowFields();
        }
        break;
    case DesignMsgDelete:
        DeleteAddedControls(selection);
        break;
    case DesignMsgEditSQL:
        EditSQL();
        break;
    default:
        break;
    }
}

// Switches to the sender's designer if it is a new one, then either uses the click to create a
// control or shows the selected control's properties.
void TfrmRPDesignProp::SelectionChanged(const QList<QWidget *> &Selection, TVKFormDesigner *Designer)
{
    // A null designer keeps the one in use. A new one needs its component list filled before the
    // selected control can be looked up in it.
    if (Designer && Designer != FDesigner) {
        FDesigner = Designer;
        FillComponentList();
    }
    // With a create button pressed, the selected control marks the place for a new one. Once it is
    // created there is nothing to show; if CreateControl returns false the selection is handled as
    // usual.
    if (PageControl1->currentIndex() == pgCreate && Selection.size() == 1 && CreateControl(Selection.first()))
        return;
    cboClassName->setCurrentIndex(-1);
    // Emptied first, so that a selection of none or several leaves blank, disabled fields.
    DropRecords();
    ShowFields();
    if (Selection.size() != 1)
        return;
    for (int i = 0; i < cboClassName->count(); ++i) {
        // Compared by pointer, not by text. setCurrentIndex does not emit activated, so
        // ComponentChosen is not called in return.
        if (cboClassName->itemData(i).value<QObject *>() == Selection.first())
            cboClassName->setCurrentIndex(i);
    }
    BuildRecords(Selection.first());
    ShowFields();
}

void TfrmRPDesignProp::AddToComponentList(QObject *Component)
{
    cboClassName->addItem(EntryText(Component), QVariant::fromValue(Component));
    // The object pointer is item data and moves with its text, so positions may change here but
    // pairs do not.
    cboClassName->model()->sort(0, Qt::AscendingOrder);
}

// Lists the root and those of its components that are widgets and can be selected. Without a
// designer or a root component the list stays empty.
void TfrmRPDesignProp::FillComponentList()
{
    cboClassName->clear();
    QWidget *root = FDesigner ? FDesigner->GetRoot() : nullptr;
    const TComponent *rootComponent = AsComponent(root);
    if (!rootComponent)
        return;
    cboClassName->addItem(EntryText(root), QVariant::fromValue<QObject *>(root));
    for (TComponent *component : rootComponent->ComponentList()) {
        auto *widget = qobject_cast<QWidget *>(component->Self());
        // The selected ones are designable too.
        if (widget && (FDesigner->IsSelectable(widget) || FDesigner->Selection().contains(widget)))
            cboClassName->addItem(EntryText(widget), QVariant::fromValue<QObject *>(widget));
    }
    cboClassName->model()->sort(0, Qt::AscendingOrder);
    // A box that gets its first item selects it by itself; -1 undoes that, as no component has
    // been chosen yet.
    cboClassName->setCurrentIndex(-1);
}

// Passes the choice to the designer and does not touch the fields; they are filled when the
// selection is reported to SelectionChanged.
void TfrmRPDesignProp::ComponentChosen(int Index)
{
    if (FDesigner && Index >= 0)
        FDesigner->SelectComponent(qobject_cast<QWidget *>(cboClassName->itemData(Index).value<QObject *>()));
}

// Puts a new control of the pressed button's kind on the band under the click. Returns true after
// a control was made, and false when no create button is pressed or no band or report is found.
bool TfrmRPDesignProp::CreateControl(QWidget *Clicked)
{
    // 0 is the normal state and -1 no pressed button; neither creates anything.
    const int kind = FCreateGroup->checkedId();
    if (kind <= 0 || !FDesigner)
        return false;
    TQRCustomBand *band = nullptr;
    // Searches upwards from the clicked widget itself, so a click on a label inside a band finds
    // that band as well.
    for (QWidget *w = Clicked; w && !band; w = w->parentWidget())
        band = qobject_cast<TQRCustomBand *>(w);
    if (!band)
        return false;
    // Released as soon as a band is found, so one press creates at most one control, and the
    // ClearSelection below cannot start another. A click outside any band leaves the button
    // pressed.
    FCreateButtons.first()->setChecked(true);
    QWidget *root = FDesigner->GetRoot();
    TComponent *rootComponent = AsComponent(root);
    TQuickRep *report = nullptr;
    // If the root holds several reports, the last one in its list supplies the data set and the
    // font.
    for (TComponent *component : rootComponent ? rootComponent->ComponentList() : QList<TComponent *>()) {
        if (auto *r = qobject_cast<TQuickRep *>(component->Self()))
            report = r;
    }
    if (!report)
        return false;
    TQRPrintable *control = nullptr;
    switch (kind) {
    case 1:
        control = new TQRLabel(rootComponent, band);
        break;
    case 2:
        control = new TQRDBText(rootComponent, band);
        break;
    case 3:
        control = new TQRShape(rootComponent, band);
        break;
    default:
        control = new TQRMemo(rootComponent, band);
        break;
    }
    const QString className = control->ClassName();
    control->SetName(FDesigner->UniqueName(u"addtion_"_s + className.mid(1, className.size() - 2)));
    // The mouse position is in screen coordinates and has to be turned into the band's.
    control->move(band->mapFromGlobal(FDesigner->LastMousePos()));
    control->SetEnabled(true);
    control->show();
    // Just the kinds that have this property are given the report's data set.
    if (TypInfo::GetPropInfo(control, "DataSet"))
        TypInfo::SetPropValue(control, "DataSet", QVariant::fromValue<QObject *>(report->DataSet()));
    control->SetFont(report->Font());
    // This entry is what later allows the control to be deleted; DeleteAddedControls passes over
    // controls that are not in the list.
    FAddedControls.append({control->Name(), control});
    AddToComponentList(control);
    FDesigner->ClearSelection();
    return true;
}

// Deletes those selected controls that CreateControl made; others in the selection stay in the
// report.
void TfrmRPDesignProp::DeleteAddedControls(const QList<QWidget *> &Selection)
{
    if (Selection.isEmpty())
        return;
    const QList<QWidget *> selected = Selection;
    // The selection is let go before the deletion, so that the designer does not keep pointers to
    // deleted controls.
    if (FDesigner)
        FDesigner->ClearSelection();
    // Runs backwards, because removeAt shifts the entries behind the removed one.
    for (qsizetype i = FAddedControls.size() - 1; i >= 0; --i) {
        QWidget *control = FAddedControls[i].second;
        if (!control || !selected.contains(control))
            continue;
        // The list entry is found by the control's pointer and goes before the control does, so
        // ComponentChosen cannot pick a deleted object.
        const int entry = cboClassName->findData(QVariant::fromValue<QObject *>(control));
        if (entry >= 0)
            cboClassName->removeItem(entry);
        FAddedControls.removeAt(i);
        delete control;
    }
    // The records may point into a control just deleted.
    DropRecords();
    ShowFields();
}

// ---- the format's SQL ---------------------------------------------------------------------------

void TfrmRPDesignProp::EditSQL()
{
    // Showing the editor again can deliver the key that opened the dialog once more.
    if (FEditingSQL)
        return;
    // Set back when the method is left, by whichever way.
    const QScopedValueRollback editing(FEditingSQL, true);
    hide();
    // Errors of the dialog stay here instead of going to the host.
    const TMethod handler = Application()->OnException();
    Application()->SetOnException(TMethod());
    // Carries the last typed text from round to round, so editing again starts from it, while
    // FAddedSQL keeps the accepted text.
    QString text = FAddedSQL;
    for (;;) {
        QString edited = text;
        // Leaving the dialog without accepting ends the loop with FAddedSQL as it was, even after
        // earlier rounds.
        if (!RPsetaddSQL::EditAddedSQL(FLayoutSQL, edited, FSQLTester))
            break;
        // Blank text removes the added SQL, and the field list is read again from the layout's own
        // SQL.
        if (edited.trimmed().isEmpty()) {
            QString fields;
            if (FFieldListProvider && FFieldListProvider(FLayoutSQL, fields))
                SetFieldList(fields);
            FAddedSQL.clear();
            break;
        }
        text = edited;
        // A missing marker is a question and not an error: Yes opens the editor again, any other
        // answer goes on with the text as it is.
        if (!text.contains(WhereMarker)
            && Dialogs::MessageBox(u"SQL中沒有設定/*where*/字串可能會有查詢條件設定的問題,\r是否重新設定？"_s,
                                   Caption(), MB_YESNO | MB_ICONQUESTION)
                   == IDYES)
            continue;
        if (FFieldListProvider) {
            QString fields;
            // The provider both tests the SQL and delivers its fields. If it fails, Yes goes back
            // to editing, while any other answer drops the new text and keeps the earlier
            // FAddedSQL.
            if (!FFieldListProvider(text, fields)) {
                if (Dialogs::MessageBox(u"SQL發生錯誤,是否重新編輯?"_s, Caption(), MB_YESNO | MB_ICONQUESTION) == IDYES)
                    continue;
                break;
            }
            FAddedSQL = text;
            // SQL that yields no fields is accepted too, but the present field list stays.
            if (!fields.isEmpty())
                SetFieldList(fields);
        } else {
            // Without a provider the text is taken as typed and the field list does not change.
            FAddedSQL = text;
        }
        break;
    }
    // The host's handler returns before the window is shown again.
    Application()->SetOnException(handler);
    show();
}

// ---- the window ------------------------------------------------------------------------------

void TfrmRPDesignProp::changeEvent(QEvent *event)
{
    // A value typed but not applied yet is applied when the window loses activation.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        for (const TRow &row : std::as_const(FRows)) {
            // Just the line edit that has the window's focus is applied, so untouched fields are
            // not written. The cast leaves out check boxes, combo boxes and the colour box.
            if (row.Editor == focusWidget() && qobject_cast<QLineEdit *>(row.Editor))
                ApplyField(row.Path);
        }
    }
    TForm::changeEvent(event);
}

void TfrmRPDesignProp::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window in existence, along with its added controls, its SQL and
    // its link to the designer.
    event->ignore();
    hide();
}
