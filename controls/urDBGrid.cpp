/*
 * Shows a data set as a table whose cells, titles and record marker are painted by this code
 * instead of the widget style. The data source hands its data set to the model, and a model reset
 * or layout change arranges the columns again from the Selected lines. The grid's current row and
 * the data set's record number follow each other through two guarded connections. The delegate and
 * the header start the painting, and the grid works out default colours that event handlers may
 * then change. The sort order is read from the data set while painting, so no copy of it can go
 * stale.
 */
#include "controls/urDBGrid.h"

#include "base/LibColor.h"
#include "controls/urPictureStore.h"
#include "platform/core/TypInfo.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

// ---- Colours

TurGridColors::TurGridColors(QObject *parent) : TPersistent(parent) {}

TurGridColors::~TurGridColors() = default;

// Like the other colour setters here, this raises Changed even when the colour stays the same. The
// grid's constructor connects that signal to a repaint of the cells and both headers.
void TurGridColors::SetIndexField(TColor color)
{
    m_indexField = color;
    Q_EMIT Changed();
}

void TurGridColors::SetFixField(TColor color)
{
    m_fixField = color;
    Q_EMIT Changed();
}

void TurGridColors::SetTitle(TColor color)
{
    m_title = color;
    Q_EMIT Changed();
}

void TurGridColors::SetReadOnlyField(TColor color)
{
    m_readOnlyField = color;
    Q_EMIT Changed();
}

// ---- Cells and titles

class TurGridDelegate : public QStyledItemDelegate
{
public:
    explicit TurGridDelegate(TurDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Translates Qt's style flags into the grid's own state set and leaves the drawing to
    // PaintCell. The base class's paint is not called, so the style draws no selection or focus
    // rectangle of its own.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        TurDBGrid::TGridDrawState state;
        const bool highlight = option.state.testFlag(QStyle::State_Selected);
        if (highlight)
            state |= TurDBGrid::gdSelected;
        if (option.state.testFlag(QStyle::State_HasFocus))
            state |= TurDBGrid::gdFocused;
        // Fixed goes by the place on screen, not by the field: with FixedCols 2 the cells at
        // visual positions 0 and 1 are fixed, whichever columns were moved there.
        if (m_grid->horizontalHeader()->visualIndex(index.column()) < m_grid->FixedCols())
            state |= TurDBGrid::gdFixed;
        if (index.row() == m_grid->m_model->CurrentRow())
            state |= TurDBGrid::gdActiveRow;
        m_grid->PaintCell(*painter, option.rect, index.row(), index.column(), state, highlight);
    }

private:
    TurDBGrid *m_grid;
};

class TurGridHeader : public QHeaderView
{
public:
    TurGridHeader(Qt::Orientation orientation, TurDBGrid *grid) : QHeaderView(orientation, grid), m_grid(grid) {}

protected:
    // Serves both headers: the vertical one returns early after drawing the record marker, the
    // horizontal one draws title, border and sort picture. The painter's state is saved and
    // restored on both ways out, because the header view goes on painting other sections with it.
    void paintSection(QPainter *painter, const QRect &rect, int section) const override
    {
        painter->save();
        if (orientation() == Qt::Vertical) {
            // The indicator column is a fixed cell; it marks the current record.
            painter->fillRect(rect, Colors::ToQColor(m_grid->Colors()->FixField()));
            if (section == m_grid->m_model->CurrentRow()) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(Colors::ToQColor(clWindowText));
                const QPoint c = rect.center();
                // A small triangle pointing right: around a centre of (6, 10) its corners are (4,
                // 6), (8, 10) and (4, 14).
                painter->drawPolygon(QPolygon({c + QPoint(-2, -4), c + QPoint(2, 0), c + QPoint(-2, 4)}));
            }
            painter->restore();
            return;
        }
        const TField *field = m_grid->ColumnField(section);
        const QString fieldName = field ? field->FieldName() : QString();
        TColor brush = m_grid->CalcTitleColor(fieldName);
        TColor fontColor = clWindowText;
        int alignment = int(Qt::AlignCenter);
        // The handler runs after the defaults are set and before anything is painted, so the
        // colours and alignment it leaves in these variables are the ones used below.
        m_grid->OnCalcTitleAttributes().Call<TurDBGrid::TCalcTitleAttributesEvent>(m_grid, fieldName, fontColor, brush,
                                                                                   alignment);
        painter->fillRect(rect, Colors::ToQColor(brush));
        painter->setPen(Colors::ToQColor(clBtnShadow));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        QRect textRect = rect.adjusted(3, 0, -3, 0);
        const int image = m_grid->CalcTitleImage(section);
        if (image >= 0 && image < m_grid->TitleImages().size()) {
            const QImage &picture = m_grid->TitleImages().at(image);
            // Shortens the text so that it cannot run under the picture. In a section from x 0 to
            // 99 with a picture 9 wide, the text ends at 85 and the picture covers 88 to 96.
            textRect.setRight(textRect.right() - picture.width() - 2);
            painter->drawImage(
                QPoint(rect.right() - picture.width() - 2, rect.top() + (rect.height() - picture.height()) / 2),
                picture);
        }
        painter->setPen(Colors::ToQColor(fontColor));
        painter->drawText(textRect, alignment | Qt::TextSingleLine, m_grid->ColumnTitle(section));
        painter->restore();
    }

private:
    TurDBGrid *m_grid;
};

// ---- Grid

TurDBGrid::TurDBGrid(TComponent *owner, QWidget *parent)
    : QTableView(parent),
      TComponent(this, owner),
      TurControlProps(this, QPalette::Base, clWindow),
      m_model(new TDataSetModel(this)),
      m_colors(new TurGridColors(this)),
      m_checked(urPictureStore::Transparent(urPictureStore::BuiltinPicture(u"CHECKED"))),
      m_unchecked(urPictureStore::Transparent(urPictureStore::BuiltinPicture(u"UNCHECKED"))),
      m_titleImages{urPictureStore::BuiltinPicture(u"ASC"), urPictureStore::BuiltinPicture(u"DESC")}
{
    // The headers are replaced before anything connects to them, since a connection made to the
    // view's original header would be lost with it.
    setHorizontalHeader(new TurGridHeader(Qt::Horizontal, this));
    setVerticalHeader(new TurGridHeader(Qt::Vertical, this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionsMovable(true);
    setItemDelegate(new TurGridDelegate(this));
    // Setting the model gives the view a new selection model, so the connection to
    // selectionModel() further down has to come after this line.
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    connect(m_colors, &TPersistent::Changed, this, [this] {
        viewport()->update();
        horizontalHeader()->viewport()->update();
        verticalHeader()->viewport()->update();
    });
    connect(m_model, &TDataSetModel::CurrentRowChanged, this, [this](int row) {
        // The row comparison ends the circle between grid and data set: a move that began in the
        // grid finds its row already current here. Without a current cell the column is -1, which
        // is raised to 0 to get a valid index.
        if (row >= 0 && currentIndex().row() != row)
            setCurrentIndex(m_model->index(row, std::max(0, currentIndex().column())));
        viewport()->update();
        verticalHeader()->viewport()->update();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        TDataSet *dataSet = DataSet();
        // Record numbers count from 1 and rows from 0, so row 4 is record 5. A record that is
        // already current is not set again, which keeps a move that came from the data set from
        // being sent back to it.
        if (current.isValid() && dataSet && dataSet->Active() && dataSet->RecNo() != current.row() + 1)
            dataSet->SetRecNo(current.row() + 1);
    });
    // A reset or layout change may bring other columns, so visibility, order, widths and titles
    // are worked out again. Widths and positions the user changed on the listed columns are then
    // replaced by those in Selected.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TurDBGrid::ApplySelected);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &TurDBGrid::ApplySelected);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column) { m_onColWidthChanged.Call<TColWidthChangedEvent>(this, column); });
    // The logical index is dropped; the handler gets the old and new visual positions. Moves made
    // by ApplySelected pass through here too, not just those the user drags.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) { m_onColumnMoved.Call<TColumnMovedEvent>(this, from, to); });
}

TurDBGrid::~TurDBGrid() = default;

void TurDBGrid::SetDataSource(TDataSource *source)
{
    if (source == m_dataSource)
        return;
    // Drops the old source's connections, the one for its destruction included, so that a former
    // source can no longer change what the grid shows.
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = source;
    if (source) {
        connect(source, &TDataSource::StateChanged, this, &TurDBGrid::DataSetChanged);
        connect(source, &TDataSource::DataSetChanged, this, &TurDBGrid::DataSetChanged);
        connect(source, &QObject::destroyed, this, [this] { m_model->SetDataSet(nullptr); });
    }
    DataSetChanged();
}

TDataSet *TurDBGrid::DataSet() const
{
    return m_model->DataSet();
}

void TurDBGrid::DataSetChanged()
{
    TDataSet *dataSet = m_dataSource ? m_dataSource->DataSet() : nullptr;
    // The model is given a data set only when it is a different one, so an ordinary change notice
    // does not attach the same one again. The titles are repainted in either case, as their colour
    // and sort picture depend on the data set's state.
    if (dataSet != m_model->DataSet())
        m_model->SetDataSet(dataSet);
    horizontalHeader()->viewport()->update();
}

void TurDBGrid::SetSelected(const QStringList &selected)
{
    m_selected = selected;
    ApplySelected();
}

// Reads each Selected line as field name, width in characters and title, separated by tabs. With
// an average character width of 6, a width of 10 gives 10 * 6 + 8 = 68 pixels. A missing or
// non-positive width leaves the column's width alone, and a missing title falls back to the
// model's. An empty list shows all columns and keeps their present order and widths.
void TurDBGrid::ApplySelected()
{
    QHeaderView *header = horizontalHeader();
    const int columns = m_model->columnCount();
    m_titles = QStringList(columns);
    if (m_selected.isEmpty()) {
        for (int c = 0; c < columns; ++c)
            header->setSectionHidden(c, false);
        return;
    }
    // Hiding everything first means that only columns named by a line become visible again.
    for (int c = 0; c < columns; ++c)
        header->setSectionHidden(c, true);
    const int charWidth = fontMetrics().averageCharWidth();
    int visual = 0;
    for (const QString &line : m_selected) {
        const QStringList parts = line.split(u'\t');
        int column = -1;
        for (int c = 0; c < columns; ++c) {
            const TField *field = ColumnField(c);
            if (field && field->FieldName().compare(parts.value(0).trimmed(), Qt::CaseInsensitive) == 0) {
                column = c;
                break;
            }
        }
        // A line naming an unknown field is skipped before the visual position is counted up, so
        // it leaves no gap in the order.
        if (column < 0)
            continue;
        header->setSectionHidden(column, false);
        header->moveSection(header->visualIndex(column), visual++);
        bool isNumber = false;
        const int width = parts.value(1).trimmed().toInt(&isNumber);
        if (isNumber && width > 0)
            header->resizeSection(column, width * charWidth + 8);
        m_titles[column] = parts.value(2);
    }
}

// A column outside the title list yields an empty string from value(), so it too gets the model's
// header text.
QString TurDBGrid::ColumnTitle(int column) const
{
    const QString title = m_titles.value(column);
    return title.isEmpty() ? m_model->headerData(column, Qt::Horizontal).toString() : title;
}

// Copies the settings as they are at the time of the call; later changes to them show after
// another call. The setters used here ask for the repaint themselves.
void TurDBGrid::ApplyColorSettings()
{
    using LibColor::Setting;
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Colors::ToQColor(LibColor::Color(Setting::GridEvenRowColor)));
    colors.setColor(QPalette::Text, Colors::ToQColor(LibColor::Color(Setting::GridFontColor)));
    setPalette(colors);
    SetAlternatingRowColor(LibColor::Color(Setting::GridOddRowColor));
    SetActiveRecordColor(LibColor::Color(Setting::GridActiveRowColor));
    m_colors->SetTitle(LibColor::Color(Setting::GridTitleColor));
    m_colors->SetIndexField(LibColor::Color(Setting::GridIndexFieldColor));
    m_colors->SetFixField(LibColor::Color(Setting::GridFixFieldColor));
    m_colors->SetReadOnlyField(LibColor::Color(Setting::GridReadOnlyFieldColor));
}

// Works by taking away the user actions that open an editor; the model's own rules for editing are
// not touched.
void TurDBGrid::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
}

void TurDBGrid::SetFixedCols(int count)
{
    m_fixedCols = std::max(0, count);
    viewport()->update();
}

void TurDBGrid::SetActiveRecordColor(TColor color)
{
    m_activeRecordColor = color;
    viewport()->update();
}

void TurDBGrid::SetAlternatingRowColor(TColor color)
{
    m_alternatingRowColor = color;
    viewport()->update();
}

TField *TurDBGrid::ColumnField(int column) const
{
    return m_model->FieldAt(column);
}

TurGridOrder TurDBGrid::Order() const
{
    return OrderOf(DataSet());
}

// An empty or unknown field name, or a grid without a data set, gets the ordinary title colour.
TColor TurDBGrid::CalcTitleColor(const QString &fieldName) const
{
    const TDataSet *dataSet = DataSet();
    const TField *field = dataSet ? dataSet->FindField(fieldName) : nullptr;
    return field && field->ReadOnly() ? m_colors->ReadOnlyField() : m_colors->Title();
}

// The order of the steps is the order of precedence, as later ones overwrite the brush. The active
// record's colour replaces the fixed colour, and the sorted column's colour replaces both. A fixed
// cell that is also highlighted returns to the fixed colour, even in the sorted column. The font
// colour set for an active row stays when the brush changes afterwards.
void TurDBGrid::CalcCellColor(const TField *field, TGridDrawState state, bool highlight, TColor &brush,
                              TColor &fontColor) const
{
    const bool fixed = state.testFlag(gdFixed);
    if (fixed)
        brush = m_colors->FixField();
    if (highlight || state.testFlag(gdActiveRow)) {
        brush = m_activeRecordColor;
        fontColor = Font()->Color();
    }
    const TurGridOrder order = Order();
    if (field && !order.FieldName.isEmpty() && field->FieldName().compare(order.FieldName, Qt::CaseInsensitive) == 0)
        brush = m_colors->IndexField();
    if (fixed && highlight)
        brush = m_colors->FixField();
}

// Returns -1 for a column the data set is not sorted by, and the header then draws no picture.
int TurDBGrid::CalcTitleImage(int column) const
{
    const TField *field = ColumnField(column);
    const TurGridOrder order = Order();
    if (!field || order.FieldName.isEmpty() || field->FieldName().compare(order.FieldName, Qt::CaseInsensitive) != 0)
        return -1;
    return order.Ascending ? ImageDesc : ImageAsc;
}

// Centres the picture, then shifts it 2 right and 1 down. For a 50 by 20 cell at (0, 0) and a 13
// by 13 picture, integer division gives 18 and 3, so it lands at (20, 4).
QRect TurDBGrid::CheckPictureRect(const QRect &cell, const QSize &picture)
{
    return QRect(cell.left() + (cell.width() - picture.width()) / 2 + 2,
                 cell.top() + (cell.height() - picture.height()) / 2 + 1, picture.width(), picture.height());
}

void TurDBGrid::PaintCell(QPainter &painter, const QRect &rect, int row, int column, TGridDrawState state,
                          bool highlight)
{
    TField *field = ColumnField(column);
    // Rows count from 0, so the second, fourth and so on take the alternating colour; clNone turns
    // the striping off.
    TColor brush = (row % 2 == 1 && m_alternatingRowColor != clNone) ? m_alternatingRowColor : Color();
    TColor fontColor = Font()->Color();
    CalcCellColor(field, state, highlight, brush, fontColor);
    // Called before the fill so that the handler has the last word on both colours. The field may
    // be null when the column has none.
    m_onCalcCellColors.Call<TCalcCellColorsEvent>(this, field, state, highlight, fontColor, brush);

    painter.save();
    painter.fillRect(rect, Colors::ToQColor(brush));
    const QModelIndex index = m_model->index(row, column);
    if (field && field->DataType() == DataTypes::ftBoolean) {
        // Asks for the stored value, not its display text, because the text need not convert to a
        // Boolean. A null value converts to false and shows the unchecked picture.
        const QVariant value = m_model->data(index, Qt::EditRole);
        const QImage &picture = value.toBool() ? m_checked : m_unchecked;
        painter.drawImage(CheckPictureRect(rect, picture.size()).topLeft(), picture);
    } else {
        const QVariant alignment = m_model->data(index, Qt::TextAlignmentRole);
        const int flags = alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
        painter.setPen(Colors::ToQColor(fontColor));
        painter.drawText(rect.adjusted(2, 0, -2, 0), flags | Qt::TextSingleLine,
                         m_model->data(index, Qt::DisplayRole).toString());
    }
    painter.restore();
    if (!m_onDrawDataCell.IsEmpty()) {
        m_canvas = &painter;
        struct Reset
        {
            // Clears the canvas when the block ends, even if the handler throws, so that no
            // pointer to the painter outlives the call.
            QPainter *&canvas;
            ~Reset() { canvas = nullptr; }
        } reset{m_canvas};
        m_onDrawDataCell.Call<TDrawDataCellEvent>(this, rect, field, state);
    }
}

// ---- Order of a data set

TurGridOrder TurDBGrid::OrderFromIndexFields(const QString &indexFieldNames, bool descending)
{
    TurGridOrder order;
    order.FieldName = indexFieldNames.section(u';', 0, 0).trimmed();
    order.Ascending = !descending;
    return order;
}

// Takes the first entry of a sort text: "NAME DESC, CITY" gives NAME, descending. A direction
// other than DESC, or none, counts as ascending, and an empty text gives an empty field name,
// which the painting code treats as unsorted.
TurGridOrder TurDBGrid::OrderFromSort(const QString &sort)
{
    TurGridOrder order;
    const QString first = sort.section(u',', 0, 0).trimmed();
    const qsizetype blank = first.indexOf(u' ');
    order.FieldName = blank < 0 ? first : first.left(blank);
    const QString direction = blank < 0 ? QString() : first.mid(blank + 1).trimmed();
    order.Ascending = direction.compare(u"DESC"_s, Qt::CaseInsensitive) != 0;
    return order;
}

// For a client data set, IndexFieldNames comes before a named index and counts as ascending; a
// named index is asked whether its first field is descending. Other data sets are recognised by a
// published Sort property, so their classes need not be known here. When nothing matches, the
// result is a default order.
TurGridOrder TurDBGrid::OrderOf(const QObject *dataSet)
{
    if (!dataSet)
        return {};
    if (const auto *client = qobject_cast<const TClientDataSet *>(dataSet)) {
        if (!client->IndexFieldNames().isEmpty())
            return OrderFromIndexFields(client->IndexFieldNames(), false);
        const TIndexDef *index =
            client->IndexName().isEmpty() ? nullptr : client->IndexDefs().Find(client->IndexName());
        if (!index)
            return {};
        TurGridOrder order = OrderFromIndexFields(index->Fields, false);
        order.Ascending = !index->IsDescending(order.FieldName);
        return order;
    }
    if (TypInfo::GetPropInfo(dataSet, u"Sort"))
        return OrderFromSort(TypInfo::GetPropValue(dataSet, u"Sort").toString());
    return {};
}
