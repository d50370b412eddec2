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
/// selection, several are chosen. The arrow and page keys in the search line
/// move the selection in the grid; Enter chooses. Its size and position are
/// kept per user.
class TPickerDialog : public QDialog
{
    Q_OBJECT

public:
    /// headers: the column headers, in the rows' column order.
    TPickerDialog(const QString &title, const QStringList &headers, const QList<QVariantList> &rows, bool multiSelect,
                  const QString &search, QWidget *parent = nullptr);

    /// Hides the columns (by their index in the rows).
    void HideColumns(const QList<int> &columns);

    /// The chosen rows, as indexes into the rows given, in table order.
    QList<int> SelectedRows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_search = nullptr;
    QTableView *m_view = nullptr;
    QStandardItemModel *m_model = nullptr;
    QSortFilterProxyModel *m_filter = nullptr;
};
