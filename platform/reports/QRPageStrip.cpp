/*
 * Shows a printer object's pages as a vertical list of thumbnails and reports the one the user
 * picks. The nested model holds the page count and a cache of pictures, and draws a thumbnail when
 * the view asks for its decoration. New pages reach it through PageAvailable and become inserted
 * rows. Rows count from 0 and pages from 1, so the code shifts by one wherever the two meet.
 */
#include "platform/reports/QRPageStrip.h"

#include "platform/reports/QRPrinter.h"

#include <QAbstractListModel>
#include <QCache>
#include <QPainter>
#include <QPixmap>

#include <cmath>

class TQRPageStrip::TModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void SetQRPrinter(TQRPrinter *printer)
    {
        beginResetModel();
        disconnect(m_connection);
        m_printer = printer;
        m_count = printer ? printer->PageCount() : 0;
        // The cache is keyed by page number alone, so pictures of the former printer would
        // otherwise appear under the new one's pages.
        m_thumbnails.clear();
        if (printer)
            m_connection = connect(printer, &TQRPrinter::PageAvailable, this, &TModel::PagesAvailable);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_count; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || !m_printer)
            return {};
        const int page = index.row() + 1;
        switch (role) {
        case Qt::DisplayRole:
            return QString::number(page);
        case Qt::DecorationRole:
            return Thumbnail(page);
        case Qt::TextAlignmentRole:
            return int(Qt::AlignHCenter | Qt::AlignBottom);
        default:
            return {};
        }
    }

    // Fixes the width and derives the height from the paper: 595 by 842 gives 96 by 136, rounded
    // up. Without a usable paper size it assumes a height of width times the square root of 2,
    // which gives 135.
    QSize ThumbnailSize() const
    {
        const QSizeF paper = m_printer ? m_printer->Document().PageSize() : QSizeF();
        if (paper.isEmpty())
            return QSize(ThumbnailWidth, int(ThumbnailWidth * std::sqrt(2.0)));
        return QSize(ThumbnailWidth, int(std::ceil(ThumbnailWidth * paper.height() / paper.width())));
    }

private:
    QPixmap Thumbnail(int page) const
    {
        if (const QPixmap *cached = m_thumbnails.object(page))
            return *cached;
        const QSize size = ThumbnailSize();
        QPixmap pixmap(size);
        pixmap.fill(Qt::white);
        {
            // The inner block ends the painter before the pixmap is copied into the cache.
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            const double scale = size.width() / m_printer->Document().PageSize().width();
            m_printer->RenderPage(painter, page, QPointF(0, 0), scale);
            painter.setPen(Qt::gray);
            painter.setBrush(Qt::NoBrush);
            // A one-pixel outline reaches one pixel beyond its rectangle's size, so the rectangle
            // is made smaller to keep the right and bottom edges visible.
            painter.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
        }
        // The cache owns this copy and may drop it later, so the caller gets the local pixmap.
        m_thumbnails.insert(page, new QPixmap(pixmap));
        return pixmap;
    }

    void PagesAvailable(int count)
    {
        if (count <= m_count)
            return;
        // The count is a total, not an increment: going from 10 to 12 inserts rows 10 and 11.
        // m_count must change between the begin and end calls.
        beginInsertRows({}, m_count, count - 1);
        m_count = count;
        endInsertRows();
    }

    QPointer<TQRPrinter> m_printer;
    int m_count = 0;
    // Thumbnails of the pages seen last: a long report keeps only some.
    mutable QCache<int, QPixmap> m_thumbnails{400};
    QMetaObject::Connection m_connection;
};

TQRPageStrip::TQRPageStrip(QWidget *parent) : QListView(parent), m_model(new TModel(this))
{
    setModel(m_model);
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSpacing(6);
    setIconSize(m_model->ThumbnailSize());
    setFixedWidth(ThumbnailWidth + 40);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setModel creates the selection model, so this connection has to follow it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!m_settingPage && current.isValid())
            Q_EMIT PageChosen(current.row() + 1);
    });
}

TQRPageStrip::~TQRPageStrip() = default;

void TQRPageStrip::SetQRPrinter(TQRPrinter *printer)
{
    m_model->SetQRPrinter(printer);
    setIconSize(m_model->ThumbnailSize());
}

void TQRPageStrip::SetCurrentPage(int page)
{
    const QModelIndex index = m_model->index(page - 1, 0);
    if (!index.isValid() || index == currentIndex())
        return;
    // setCurrentIndex fires currentChanged before it returns; the flag keeps that from being
    // reported as a user's choice.
    m_settingPage = true;
    setCurrentIndex(index);
    m_settingPage = false;
    scrollTo(index);
}

int TQRPageStrip::CurrentPage() const
{
    return currentIndex().isValid() ? currentIndex().row() + 1 : 0;
}
