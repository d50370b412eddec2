/*
 * Presents a data set as a Qt table by caching its shape, the visible fields and the record count,
 * while cell contents are read from the data set on demand. Signals of an owned data source keep
 * the cache current: structural changes rebuild it through Reset, value changes become dataChanged
 * for the current row, and scrolling becomes CurrentRowChanged. Edits go the other way, moving the
 * data set's cursor to the edited row and posting there. While a packet is fetched Reset is held
 * back, so that the new records can be added as rows.
 */
#include "platform/data/DataSetModel.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include "platform/core/Exception.h"

#include <QScopedValueRollback>

TDataSetModel::TDataSetModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_source = new TDataSource(nullptr);
    m_source->setParent(this);
    connect(m_source, &TDataSource::DataSetChanged, this, &TDataSetModel::Reset);
    connect(m_source, &TDataSource::LayoutChanged, this, &TDataSetModel::Reset);
    // Going between browsing and editing leaves the record count alone, so no reset is made and
    // the view keeps its selection and scroll position. A changed count or a closed data set makes
    // the cache stale.
    connect(m_source, &TDataSource::StateChanged, this, [this] {
        const TDataSet *ds = DataSet();
        if ((ds ? ds->RecordCount() : 0) != m_rowCount || !ds || !ds->Active())
            Reset();
    });
    connect(m_source, &TDataSource::RecordChanged, this, &TDataSetModel::RecordChanged);
    connect(m_source, &TDataSource::DataSetScrolled, this, [this] { Q_EMIT CurrentRowChanged(CurrentRow()); });
}

TDataSetModel::~TDataSetModel() = default;

TDataSet *TDataSetModel::DataSet() const
{
    return m_source->DataSet();
}

void TDataSetModel::SetDataSet(TDataSet *dataSet)
{
    m_source->SetDataSet(dataSet);
    Reset();
}

void TDataSetModel::Reset()
{
    // fetchMore compares the new record count with the old m_rowCount, so a change announced
    // during the fetch must leave the cache untouched.
    if (m_fetching)
        return;
    beginResetModel();
    m_columns.clear();
    m_rowCount = 0;
    if (TDataSet *ds = DataSet(); ds && ds->Active()) {
        for (TField *field : ds->FieldList()) {
            if (field->Visible())
                m_columns.append(field);
        }
        m_rowCount = ds->RecordCount();
    }
    endResetModel();
    Q_EMIT CurrentRowChanged(CurrentRow());
}

void TDataSetModel::RecordChanged(TField *field)
{
    // The signal concerns the current record, so the row comes from the cursor. The range check
    // drops a missing record (-1) and a record not yet counted in m_rowCount.
    const int row = CurrentRow();
    if (row < 0 || row >= m_rowCount)
        return;
    if (field) {
        const int column = ColumnOf(field);
        if (column >= 0)
            Q_EMIT dataChanged(index(row, column), index(row, column));
        return;
    }
    if (!m_columns.isEmpty())
        Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

TField *TDataSetModel::FieldAt(int column) const
{
    // A field destroyed since the last Reset reads as nullptr through its QPointer, so callers
    // treat it like a column out of range.
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).data() : nullptr;
}

int TDataSetModel::ColumnOf(const TField *field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i) == field)
            return i;
    }
    return -1;
}

int TDataSetModel::CurrentRow() const
{
    const TDataSet *ds = DataSet();
    // RecNo counts from 1 and gives 0 without a current record: record 1 is row 0, and none is -1.
    return ds && ds->Active() ? ds->RecNo() - 1 : -1;
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    TField *field = FieldAt(index.column());
    TDataSet *ds = DataSet();
    if (!field || !ds || !ds->Active() || index.row() >= m_rowCount)
        return QVariant();
    try {
        switch (role) {
        case Qt::DisplayRole:
            return ds->DisplayTextAt(field, index.row());
        case Qt::EditRole:
            return DataTypes::StandardValue(ds->FieldValueAt(field, index.row()));
        case Qt::TextAlignmentRole:
            return int(DataTypes::IsNumericType(field->DataType()) ? Qt::AlignRight | Qt::AlignVCenter
                                                                   : Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return QVariant();
        }
    } catch (const std::exception &) {
        // A field handler failed for this cell: show it empty rather than
        // letting the exception into the view's painting.
        return QVariant();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        const TField *field = FieldAt(section);
        return field ? QVariant(field->DisplayLabel()) : QVariant();
    }
    return section + 1;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const TField *field = FieldAt(index.column());
    const TDataSet *ds = DataSet();
    if (field && ds && ds->CanModify() && !field->ReadOnly() && field->IsDataField())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TField *field = FieldAt(index.column());
    TDataSet *ds = DataSet();
    if (role != Qt::EditRole || !field || !ds || !ds->Active() || index.row() >= m_rowCount)
        return false;
    try {
        // Edit works on the current record, so the cursor must be on the edited row first; row 4
        // is record 5.
        if (ds->RecNo() != index.row() + 1)
            ds->SetRecNo(index.row() + 1);
        ds->Edit();
        field->SetText(value.toString());
        ds->Post();
    } catch (const std::exception &) {
        // Leaves no half-made edit behind when SetText or Post throws; the view learns of the
        // failure from the false result.
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Cancel();
        return false;
    }
    return true;
}

bool TDataSetModel::canFetchMore(const QModelIndex &parent) const
{
    const auto *client = qobject_cast<const TClientDataSet *>(DataSet());
    return !parent.isValid() && client && client->Active() && client->State() == dsBrowse && client->FetchOnDemand()
           && client->HasMoreRecords();
}

void TDataSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    auto *client = qobject_cast<TClientDataSet *>(DataSet());
    try {
        // The rollback ends with the try block, so m_fetching is already false when the handler
        // calls Reset; otherwise that Reset would do nothing.
        const QScopedValueRollback fetching(m_fetching, true);
        client->GetNextPacket();
    } catch (...) {
        Reset();
        throw;
    }
    const int count = client->RecordCount();
    // An index may place new records among the old ones, which rows appended at the end would
    // misrepresent.
    const bool sortedIn = !client->IndexFieldNames().isEmpty() || !client->IndexName().isEmpty();
    if (sortedIn || count < m_rowCount) {
        Reset();
    } else if (count > m_rowCount) {
        // With 50 rows known and 80 records now, rows 50 to 79 are announced. Qt needs the
        // announcement before rowCount changes.
        beginInsertRows(QModelIndex(), m_rowCount, count - 1);
        m_rowCount = count;
        endInsertRows();
    }
}
