/*
 * Shows rows as text in a grid that can be searched and sorted, and reports the choice as indexes
 * into the caller's rows. Data passes from the item model through a filter proxy to the view, so
 * view positions differ from row indexes once the user filters or sorts. Each item therefore
 * carries its original row number, which SelectedRows reads back. The search line keeps the focus
 * while the event filter hands movement keys to the grid. Accepting does not require a selection,
 * so the result can be empty.
 */
#include "outside/host_app/PickerDialog.h"

#include "platform/ui/WindowGeometry.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TPickerDialog::TPickerDialog(const QString &title, const QStringList &headers, const QList<QVariantList> &rows,
                             bool multiSelect, const QString &search, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"PickerDialog"_s);
    setWindowTitle(title);
    resize(720, 480);
    WindowGeometry::Remember(this, u"PickerDialog"_s);
    auto *layout = new QVBoxLayout(this);
    auto *searchLabel = new QLabel(u"搜尋(&S)："_s, this);
    m_search = new QLineEdit(this);
    m_search->setClearButtonEnabled(true);
    searchLabel->setBuddy(m_search);
    layout->addWidget(searchLabel);
    layout->addWidget(m_search);

    m_model = new QStandardItemModel(int(rows.size()), int(headers.size()), this);
    m_model->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < headers.size(); ++c) {
            // The headers decide the number of columns: a row with fewer values gets empty cells,
            // and surplus values are not shown.
            auto *item = new QStandardItem(rows[r].value(c).toString());
            item->setEditable(false);
            // The row number is stored in every column, so it can be read from whichever cell an
            // index points to.
            item->setData(r, Qt::UserRole);
            m_model->setItem(r, c, item);
        }
    }
    m_filter = new QSortFilterProxyModel(this);
    m_filter->setSourceModel(m_model);
    // Column -1 makes the filter look in all columns, including those HideColumns takes out of the
    // view.
    m_filter->setFilterKeyColumn(-1);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);

    m_view = new QTableView(this);
    m_view->setModel(m_filter);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    m_view->setSortingEnabled(true);
    // Enabling sorting sorts at once by the header's current column; -1 puts the rows back into
    // the caller's order until the user clicks a header.
    m_view->sortByColumn(-1, Qt::AscendingOrder);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->verticalHeader()->hide();
    layout->addWidget(m_view);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"確定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_view, &QTableView::doubleClicked, this, &QDialog::accept);
    connect(m_search, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);
    // Set after the filter is connected, so an initial search text narrows the list at once. The
    // first row is selected further down, once the filter has run.
    m_search->setText(search);
    // After the filter (connected above): a narrowed list keeps a row chosen.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        if (m_filter->rowCount() > 0 && !m_view->selectionModel()->hasSelection())
            m_view->selectRow(0);
    });
    if (m_filter->rowCount() > 0)
        m_view->selectRow(0);
    m_view->resizeColumnsToContents();
    m_search->installEventFilter(this);
    m_search->setFocus();
}

void TPickerDialog::HideColumns(const QList<int> &columns)
{
    for (int c : columns)
        m_view->setColumnHidden(c, true);
}

bool TPickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            // The grid moves its selection as if it had the focus; typing stays in the search line.
            if (!m_view->currentIndex().isValid() && m_filter->rowCount() > 0)
                m_view->setCurrentIndex(m_filter->index(0, m_view->horizontalHeader()->logicalIndexAt(0)));
            // The event goes straight to the view, and returning true keeps the key from the
            // search line as well.
            QApplication::sendEvent(m_view, key);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QList<int> TPickerDialog::SelectedRows() const
{
    QList<int> rows;
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    // With rows 1 and 3 chosen in a grid sorted downwards, the selection may give 3 before 1;
    // sorting the stored numbers returns 1, 3.
    for (const QModelIndex &index : selected)
        rows.append(m_filter->mapToSource(index).data(Qt::UserRole).toInt());
    std::sort(rows.begin(), rows.end());
    return rows;
}
