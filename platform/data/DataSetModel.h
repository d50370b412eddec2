#pragma once

#include "moxplatform_export.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class TDataSet;
class TDataSource;
class TField;

/// A table model over a data set for grids: one row per record in the data
/// set's order, one column per visible field. Display text comes from the
/// fields (DisplayText); editing writes through the data set (Edit, SetText,
/// Post). The model follows the data set through a data source of its own.
class MOXPLATFORM_EXPORT TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TDataSetModel(QObject *parent = nullptr);
    ~TDataSetModel() override;

    TDataSet *DataSet() const;
    void SetDataSet(TDataSet *dataSet);
    /// The field shown in a column, or nullptr.
    TField *FieldAt(int column) const;
    /// The column of a field, or -1 when it is not shown.
    int ColumnOf(const TField *field) const;
    /// The row of the current record, or -1.
    int CurrentRow() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    /// A client data set fetching on demand brings its next packet when a
    /// view scrolls to the last record fetched; the records come as rows
    /// inserted at the end (a reset when an index sorts them in), so the view
    /// stays where it was.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    /// The data set's current record moved to `row`.
    void CurrentRowChanged(int row);

private:
    void Reset();
    void RecordChanged(TField *field);

    TDataSource *m_source = nullptr; // owned through the Qt parent
    QList<QPointer<TField>> m_columns;
    int m_rowCount = 0;
    bool m_fetching = false; // the data set's change while fetching is announced as inserted rows
};
