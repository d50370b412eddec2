/*
 * Shows a style table in an editable grid and gives back the changed table when the user presses
 * OK. EditStyles passes the table to SetStyles, the model keeps its own copy ordered by Seq, and
 * Styles() returns another copy, sorted and renumbered, so the caller's table stays as it was.
 * Cell edits go from the delegate's editors to the model's setData, which checks them; colours
 * take a separate way through EditColor and SetColor. The colour picker is one function shared by
 * the dialogs of the process. A row number holds just until the next reordering, so a field is
 * found again by its name.
 */
#include "report/RPDataViewFmtF.h"

#include "platform/core/Colors.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int Swatch = 16;

// Here color is both the starting value and the result. It is written after a valid choice, so a
// cancelled dialog leaves the caller's value as it was.
bool DefaultPickColor(int &color, QWidget *parent)
{
    const QColor chosen = QColorDialog::getColor(Colors::ToQColor(TColor(color)), parent, u"顏色"_s);
    // QColorDialog::getColor returns an invalid colour when the user cancels.
    if (!chosen.isValid())
        return false;
    color = int(Colors::FromQColor(chosen));
    return true;
}

// Holds the picker in a function-local static, which is built on first use and so does not depend
// on the order of static initialisation. The reference lets SetColorPicker assign through it.
TDataViewFmtF::TPickColor &PickColor()
{
    static TDataViewFmtF::TPickColor picker = DefaultPickColor;
    return picker;
}

// The grid's cells: lists for alignment and negative style, a number box for
// the width, a colour square, red negative styles.
class TStyleDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Chooses the editor by column. The limits set here guide the user while typing; setData
    // checks length, caption and list values again, because the model can also be written without
    // an editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        switch (index.column()) {
        case TDataViewFmtModel::cAlign:
        case TDataViewFmtModel::cNegStyle: {
            auto *box = new QComboBox(parent);
            const bool align = index.column() == TDataViewFmtModel::cAlign;
            box->setObjectName(align ? u"cboAlign"_s : u"cboNegStyle"_s);
            box->addItems(align ? TDataViewFmtModel::AlignTexts() : TDataViewFmtModel::NegStyleTexts());
            return box;
        }
        case TDataViewFmtModel::cLength:
        case TDataViewFmtModel::cSeq: {
            auto *box = new QSpinBox(parent);
            // A width runs from 1 to MaxLength, a place from 1 to the number of rows: with 8
            // fields, Seq offers 1 to 8.
            box->setRange(1, index.column() == TDataViewFmtModel::cLength ? TFieldStyle::MaxLength
                                                                          : index.model()->rowCount());
            return box;
        }
        case TDataViewFmtModel::cCaption: {
            auto *edit = new QLineEdit(parent);
            edit->setMaxLength(TFieldStyle::MaxCaption);
            return edit;
        }
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }

    // The base class would fill a combo box through its text, but the model's edit value for these
    // columns is a list index. Align 2 therefore selects the third entry, "置中".
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            box->setCurrentIndex(index.data(Qt::EditRole).toInt());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // The counterpart of setEditorData: it hands over the index. A text such as "靠右" would fail
    // the toInt check in setData and the edit would be lost.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, box->currentIndex(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != TDataViewFmtModel::cBGColor) {
            QStyleOptionViewItem red = option;
            const bool selected = option.state.testFlag(QStyle::State_Selected);
            // Red goes into the palette of a copy, as option is const, and it lasts because the
            // model gives no foreground colour that would replace it. A selected cell keeps its
            // highlighted text colour. Colours are stored as 0x00BBGGRR, so 255 is pure red.
            if (index.column() == TDataViewFmtModel::cNegStyle && !selected
                && TFieldStyle::NegativeInRed(index.data(Qt::EditRole).toInt()))
                red.palette.setColor(QPalette::Text, Colors::ToQColor(TColor(255)));
            QStyledItemDelegate::paint(painter, red, index);
            return;
        }
        // The cell is cleared and shows a square of the row's colour.
        painter->save();
        painter->fillRect(option.rect, option.palette.base());
        const QRect r = option.rect;
        // QRect::right() is left + width - 1, hence the + 1 before halving. A cell with left 100
        // and width 60 has right 159: (100 + 159 + 1 - 16) / 2 = 122, so the square covers 122 to
        // 137 and leaves 22 pixels on both sides.
        const QRect square((r.left() + r.right() + 1 - Swatch) / 2, (r.top() + r.bottom() + 1 - Swatch) / 2, Swatch,
                           Swatch);
        painter->fillRect(square, Colors::ToQColor(TColor(index.data(Qt::EditRole).toInt())));
        painter->setPen(QPen(Qt::black, 1));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the size
        // shrinks by one to keep the frame on the square.
        painter->drawRect(square.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

} // namespace

// ---- the model

const QStringList &TDataViewFmtModel::AlignTexts()
{
    // The position in the list is the stored Align value: 0 left, 1 right, 2 centred. Reordering
    // the texts would change the meaning of saved tables.
    static const QStringList texts = {u"靠左"_s, u"靠右"_s, u"置中"_s};
    return texts;
}

const QStringList &TDataViewFmtModel::NegStyleTexts()
{
    // The position is the stored NegStyle value, 0 to 4. The delegate passes the same number to
    // NegativeInRed, so the red entries 1, 3 and 4 have to agree with that function.
    static const QStringList texts = {u"-1黑字"_s, u"-1紅字"_s, u"(1)黑字"_s, u"(1)紅字"_s, u"1紅字"_s};
    return texts;
}

TDataViewFmtModel::TDataViewFmtModel(QObject *parent) : QAbstractTableModel(parent) {}

TDataViewFmtModel::~TDataViewFmtModel() = default;

// Sorting inside the reset makes the row order the Seq order before views read it again. The reset
// also clears a view's current cell, which is why SetStyles sets it afterwards.
void TDataViewFmtModel::SetTable(const TDataViewStyleTable &Table)
{
    beginResetModel();
    m_table = Table;
    m_table.SortBySeq();
    endResetModel();
}

// The way to change a colour, since setData refuses the BGColor column. A row out of range is
// ignored.
void TDataViewFmtModel::SetColor(int Row, int Color)
{
    if (Row < 0 || Row >= m_table.Count())
        return;
    TFieldStyle style = m_table.At(Row);
    style.BGColor = Color;
    m_table.Replace(Row, style);
    Q_EMIT dataChanged(index(Row, cBGColor), index(Row, cBGColor));
}

// Exchange works on Seq numbers, not on rows: a row with Seq 3 and Step -1 asks for 3 and 2 to be
// exchanged.
bool TDataViewFmtModel::MoveRow(int Row, int Step)
{
    if (Row < 0 || Row >= m_table.Count())
        return false;
    const int from = m_table.At(Row).Seq;
    // The two layout signals must stay paired, so the result is kept and returned after the second
    // one even when nothing moved. Persistent indexes are not remapped; they stay on their row
    // number, and MoveCurrent sets the current cell anew.
    Q_EMIT layoutAboutToBeChanged();
    const bool moved = m_table.Exchange(from, from + Step);
    Q_EMIT layoutChanged();
    return moved;
}

int TDataViewFmtModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.Count();
}

int TDataViewFmtModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TDataViewFmtModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.Count())
        return {};
    const TFieldStyle &style = m_table.At(index.row());
    // An invalid value means no check box, so the Visible column alone gets one.
    if (role == Qt::CheckStateRole)
        return index.column() == cVisible ? QVariant(style.Visible ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const bool edit = role == Qt::EditRole;
    switch (index.column()) {
    case cSeq:
        return style.Seq;
    case cFieldName:
        return style.FieldName;
    case cCaption:
        return style.Caption;
    case cLength:
        return style.Length;
    case cAlign:
        // Editors get the number, the display its text. QStringList::value returns an empty string
        // for an index outside the list, so a stored value without a text shows as blank.
        return edit ? QVariant(style.Align) : QVariant(AlignTexts().value(style.Align));
    case cBGColor:
        // No display text: the delegate reads the edit value and paints the square itself.
        return edit ? QVariant(style.BGColor) : QVariant();
    case cVisible:
        return edit ? QVariant(style.Visible) : QVariant();
    case cNegStyle:
        return edit ? QVariant(style.NegStyle) : QVariant(NegStyleTexts().value(style.NegStyle));
    default:
        return {};
    }
}

QVariant TDataViewFmtModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles = {u"順序"_s, u"欄位名稱"_s, u"抬頭"_s, u"長度"_s,
                                       u"靠齊"_s, u"顏色"_s,     u"顯示"_s, u"負數型態"_s};
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// FieldName is the key by which rows are found again, so it stays read-only. BGColor opens no
// editor either, which leaves its double click to the dialog's colour picker.
Qt::ItemFlags TDataViewFmtModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    switch (index.column()) {
    case cFieldName:
    case cBGColor:
        return f;
    case cVisible:
        return f | Qt::ItemIsUserCheckable;
    default:
        return f | Qt::ItemIsEditable;
    }
}

bool TDataViewFmtModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_table.Count())
        return false;
    // Changes go into a copy, so a refused value leaves the table untouched.
    TFieldStyle style = m_table.At(index.row());
    bool ok = true;
    if (role == Qt::CheckStateRole && index.column() == cVisible) {
        // Views send a Qt::CheckState here; a partly checked state would count as hidden.
        style.Visible = value.toInt() == Qt::Checked;
    } else if (role == Qt::EditRole) {
        switch (index.column()) {
        case cSeq:
            style.Seq = value.toInt(&ok);
            break;
        case cCaption:
            style.Caption = value.toString().left(TFieldStyle::MaxCaption);
            break;
        case cLength:
            style.Length = value.toInt(&ok);
            ok = ok && style.Length > 0 && style.Length <= TFieldStyle::MaxLength;
            break;
        case cAlign:
            style.Align = value.toInt(&ok);
            ok = ok && style.Align >= 0 && style.Align < AlignTexts().size();
            break;
        case cNegStyle:
            style.NegStyle = value.toInt(&ok);
            ok = ok && style.NegStyle >= 0 && style.NegStyle < NegStyleTexts().size();
            break;
        default:
            return false;
        }
    } else {
        return false;
    }
    if (!ok)
        return false;
    // Changing Seq can move the row, so views are told of a new layout instead of changed data.
    // Afterwards the same index may show another field.
    if (index.column() == cSeq) {
        // A new place for the row: the others keep their order around it.
        Q_EMIT layoutAboutToBeChanged();
        m_table.Replace(index.row(), style);
        Q_EMIT layoutChanged();
        return true;
    }
    m_table.Replace(index.row(), style);
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

// ---- the dialog

TDataViewFmtF::TDataViewFmtF(TComponent *owner, QWidget *parent) : TOkCancelForm(owner, parent)
{
    SetName(u"DataViewFmtF"_s);
    SetCaption(u"資料瀏覽 - 欄位屬性"_s);
    SetPosition(poScreenCenter);

    urClientDataSet1 = new TDataViewFmtModel(this);
    urClientDataSet1->setObjectName(u"urClientDataSet1"_s);
    wwDBGrid1 = new QTableView(this);
    wwDBGrid1->setObjectName(u"wwDBGrid1"_s);
    wwDBGrid1->setModel(urClientDataSet1);
    // A view does not take ownership of its delegate, so the grid is made its parent.
    wwDBGrid1->setItemDelegate(new TStyleDelegate(wwDBGrid1));
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    wwDBGrid1->verticalHeader()->hide();
    QFont bold = wwDBGrid1->horizontalHeader()->font();
    bold.setBold(true);
    // The bold font is set before the titles are measured below, otherwise the columns would be
    // too narrow for them.
    wwDBGrid1->horizontalHeader()->setFont(bold);
    const int character = wwDBGrid1->fontMetrics().averageCharWidth();
    // Widths in characters, as wide as the titles need at least.
    const std::array<int, TDataViewFmtModel::ColumnCount> widths = {3, 10, 20, 3, 6, 8, 1, 1};
    for (int c = 0; c < TDataViewFmtModel::ColumnCount; ++c) {
        const int title = wwDBGrid1->horizontalHeader()->fontMetrics().horizontalAdvance(
                              urClientDataSet1->headerData(c, Qt::Horizontal).toString())
                          + 16;
        // With an average character of 7 pixels, Caption gets 20 * 7 + 12 = 152. Visible would get
        // 1 * 7 + 12 = 19, so there the title's width plus 16 decides.
        wwDBGrid1->setColumnWidth(c, std::max(widths[size_t(c)] * character + 12, title));
    }
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == TDataViewFmtModel::cBGColor)
            EditColor(index.row());
    });

    const auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    btnMoveUp = button(u"btnMoveUp"_s, u"上移"_s);
    btnMoveDown = button(u"btnMoveDown"_s, u"下移"_s);
    btnOK = button(u"btnOK"_s, u"確定"_s);
    btnCancel = button(u"btnCancel"_s, u"取消"_s);
    connect(btnMoveUp, &QPushButton::clicked, this, [this] { btnMoveUpClick(btnMoveUp); });
    connect(btnMoveDown, &QPushButton::clicked, this, [this] { btnMoveDownClick(btnMoveDown); });
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnMoveUp);
    buttons->addWidget(btnMoveDown);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(wwDBGrid1, 1);
    layout->addLayout(buttons);
    int gridWidth = 0;
    for (int c = 0; c < TDataViewFmtModel::ColumnCount; ++c)
        gridWidth += wwDBGrid1->columnWidth(c);
    resize(gridWidth + 48, 420);
}

TDataViewFmtF::~TDataViewFmtF() = default;

void TDataViewFmtF::SetStyles(const TDataViewStyleTable &Styles)
{
    urClientDataSet1->SetTable(Styles);
    // Caption is the first column a user may want to type in. With an empty table there is no
    // current cell, and MoveCurrent then does nothing.
    if (urClientDataSet1->rowCount() > 0)
        wwDBGrid1->setCurrentIndex(urClientDataSet1->index(0, TDataViewFmtModel::cCaption));
}

TDataViewStyleTable TDataViewFmtF::Styles() const
{
    TDataViewStyleTable styles = urClientDataSet1->Table();
    // Sorting has to come first, because Renumber counts in table order: Seq 2, 5, 9 becomes 1, 2,
    // 3. The model keeps its own numbers.
    styles.SortBySeq();
    styles.Renumber();
    return styles;
}

TDataViewFmtF::TPickColor TDataViewFmtF::SetColorPicker(TPickColor Picker)
{
    TPickColor previous = PickColor();
    // An empty std::function would throw when EditColor calls it, so the default takes its place.
    // The previous picker was copied before, which lets the caller put it back.
    PickColor() = Picker ? std::move(Picker) : TPickColor(DefaultPickColor);
    return previous;
}

void TDataViewFmtF::EditColor(int Row)
{
    if (Row < 0 || Row >= urClientDataSet1->rowCount())
        return;
    // The picker works on a local copy, so the model changes after a confirmed choice.
    int color = urClientDataSet1->Table().At(Row).BGColor;
    if (PickColor()(color, this))
        urClientDataSet1->SetColor(Row, color);
}

void TDataViewFmtF::MoveCurrent(int Step)
{
    const QModelIndex current = wwDBGrid1->currentIndex();
    if (!current.isValid())
        return;
    // The name is read before the move; afterwards this row number belongs to the neighbour.
    const QString field = urClientDataSet1->Table().At(current.row()).FieldName;
    if (!urClientDataSet1->MoveRow(current.row(), Step))
        return;
    // The moved field stays the current one.
    const int row = urClientDataSet1->Table().IndexOf(field);
    wwDBGrid1->setCurrentIndex(urClientDataSet1->index(row, current.column()));
}

void TDataViewFmtF::btnMoveUpClick(QObject *)
{
    MoveCurrent(-1);
}

void TDataViewFmtF::btnMoveDownClick(QObject *)
{
    MoveCurrent(+1);
}

namespace RPDataViewFmtF {

std::optional<TDataViewStyleTable> EditStyles(const TDataViewStyleTable &Styles, QWidget *Parent)
{
    TDataViewFmtF dialog(nullptr, Parent);
    // A widget with a parent is normally shown inside it; the dialog flag makes it a window of its
    // own.
    if (Parent)
        dialog.setWindowFlag(Qt::Dialog);
    dialog.SetStyles(Styles);
    // Any result other than mrOk drops the edits.
    if (dialog.ShowModal() != TForm::mrOk)
        return std::nullopt;
    return dialog.Styles();
}

} // namespace RPDataViewFmtF
