#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariant>

class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

/// The host's picker forms ("UWcommon", "UWgoods", "UWcust", ...): the rows
/// of a table in a grid with a search line; one row or, with multiple
/// selection, several are chosen.
class TPickerDialog : public QDialog
{
    Q_OBJECT

public:
    TPickerDialog(const QString &title, const QStringList &columns, const QList<QVariantList> &rows,
                  bool multiSelect, const QString &search, QWidget *parent = nullptr);

    /// The chosen rows, as indexes into the rows given, in table order.
    QList<int> SelectedRows() const;

private:
    QLineEdit *m_search = nullptr;
    QTableView *m_view = nullptr;
    QStandardItemModel *m_model = nullptr;
    QSortFilterProxyModel *m_filter = nullptr;
};
