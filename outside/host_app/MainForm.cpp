#include "outside/host_app/MainForm.h"

#include "platform/ui/WindowGeometry.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

TMainForm::TMainForm(TComponent *owner, QWidget *parent) : QWidget(parent), TComponent(this, owner)
{
    SetName(u"frmMain"_s);
    setWindowTitle(u"MOX 主程式"_s);
    resize(760, 520);

    auto *layout = new QVBoxLayout(this);
    m_session = new QLabel(this);
    layout->addWidget(m_session);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    m_programs = new QTreeWidget(splitter);
    m_programs->setHeaderLabels({u"程式代號"_s, u"程式名稱"_s, u"版本"_s});
    m_programs->setRootIsDecorated(false);
    m_programs->header()->setStretchLastSection(true);
    m_log = new QPlainTextEdit(splitter);
    m_log->setReadOnly(true);
    m_log->setPlaceholderText(u"主程式訊息"_s);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_open = new QPushButton(u"開啟程式(&O)"_s, this);
    auto *quit = new QPushButton(u"結束(&X)"_s, this);
    buttons->addWidget(m_open);
    buttons->addWidget(quit);
    layout->addLayout(buttons);

    connect(m_open, &QPushButton::clicked, this, &TMainForm::OpenCurrent);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_programs, &QTreeWidget::itemActivated, this, &TMainForm::OpenCurrent);

    WindowGeometry::Remember(this, u"MainForm"_s);
    // Program windows are shown later and from other modules: catch each as it is shown.
    qApp->installEventFilter(this);
}

namespace {

// The window a program window belongs to: its nearest owner that is a shown
// window, when the main form is among its owners.
QWidget *OwningWindow(const QWidget *window, const TComponent *mainForm)
{
    QWidget *nearest = nullptr;
    const TComponent *component = AsComponent(window);
    for (const TComponent *c = component ? component->Owner() : nullptr; c; c = c->Owner()) {
        auto *widget = qobject_cast<QWidget *>(c->Self());
        if (!nearest && widget && widget->isWindow() && widget->isVisible() && widget != window)
            nearest = widget;
        if (c == mainForm)
            return nearest;
    }
    return nullptr;
}

} // namespace

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // A program's window stays above the window it belongs to (the options
    // window above the main form, its preview above it). The show event comes
    // before the window is mapped, so the window manager learns the transient
    // parent with the window itself.
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow() && window->windowHandle() && !window->windowHandle()->transientParent()) {
            if (QWidget *owner = OwningWindow(window, this); owner && owner->windowHandle())
                window->windowHandle()->setTransientParent(owner->windowHandle());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::SetSessionText(const QString &company, const QString &user)
{
    m_session->setText(u"公司：%1　　使用者：%2"_s.arg(company, user));
    setWindowTitle(u"MOX 主程式 - "_s + company);
}

void TMainForm::SetPrograms(const QList<QStringList> &programs)
{
    m_programs->clear();
    for (const QStringList &p : programs)
        m_programs->addTopLevelItem(new QTreeWidgetItem(p));
    if (m_programs->topLevelItemCount() > 0)
        m_programs->setCurrentItem(m_programs->topLevelItem(0));
    m_programs->resizeColumnToContents(0);
    m_open->setEnabled(m_programs->topLevelItemCount() > 0);
}

void TMainForm::AddLogLine(const QString &line)
{
    m_log->appendPlainText(line);
}

void TMainForm::OpenCurrent()
{
    if (const QTreeWidgetItem *item = m_programs->currentItem())
        Q_EMIT OpenRequested(item->text(0));
}
