/*
 * Collects a search text and asks for a search in either direction, without searching itself. The
 * buttons and the Enter key emit FindRequested with the text and a flag that is true for
 * backwards. The receiver is expected to report back through SetResult, and that report stays
 * until the text is edited. Open shows the bar, and closing it merely hides it, so the text is
 * still there the next time.
 */
#include "report/RPFindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

TRPFindBar::TRPFindBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"FindBar"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    auto *label = new QLabel(u"尋找(&F)："_s, this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(u"edtFind"_s);
    m_edit->setClearButtonEnabled(true);
    m_edit->setMinimumWidth(200);
    // Makes the label's Alt+F shortcut move the focus to the edit.
    label->setBuddy(m_edit);
    m_next = new QToolButton(this);
    m_next->setObjectName(u"btnFindNext"_s);
    m_next->setText(u"下一個"_s);
    m_next->setToolTip(u"尋找下一個 (Enter、F3)"_s);
    m_next->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_previous = new QToolButton(this);
    m_previous->setObjectName(u"btnFindPrevious"_s);
    m_previous->setText(u"上一個"_s);
    m_previous->setToolTip(u"尋找上一個 (Shift+Enter、Shift+F3)"_s);
    m_previous->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_result = new QLabel(this);
    m_result->setObjectName(u"lblFindResult"_s);
    auto *close = new QToolButton(this);
    close->setObjectName(u"btnFindClose"_s);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setAutoRaise(true);
    close->setToolTip(u"關閉尋找列"_s);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(m_next);
    layout->addWidget(m_previous);
    // The result takes the spare width, which keeps the close button at the right end.
    layout->addWidget(m_result, 1);
    layout->addWidget(close);

    connect(m_next, &QToolButton::clicked, this, [this] { Q_EMIT FindRequested(Text(), false); });
    connect(m_previous, &QToolButton::clicked, this, [this] { Q_EMIT FindRequested(Text(), true); });
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    // A result belongs to the text that was searched, so an edit clears it.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { m_result->clear(); });
    // The filter sees key presses before the edit does, which lets eventFilter tell Enter from
    // Shift+Enter.
    m_edit->installEventFilter(this);
}

QString TRPFindBar::Text() const
{
    return m_edit->text();
}

void TRPFindBar::Open()
{
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, typing replaces it and Enter repeats the search.
    m_edit->selectAll();
}

void TRPFindBar::SetResult(const QString &result, bool found)
{
    m_result->setText(result);
    QPalette palette = m_result->palette();
    // The normal colour is taken from the Text role, because WindowText may still hold the red of
    // an earlier failed search.
    palette.setColor(QPalette::WindowText, found ? palette.color(QPalette::Text) : QColor(0xC0, 0x20, 0x20));
    m_result->setPalette(palette);
}

QString TRPFindBar::Result() const
{
    return m_result->text();
}

bool TRPFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return is the main key and Enter the one on the keypad; both start a search.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Q_EMIT FindRequested(Text(), (key->modifiers() & Qt::ShiftModifier) != 0);
            // Returning true ends the handling here, so the edit does not get the key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
