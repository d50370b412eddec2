/*
 * Gives a Qt window the life of a form: font and colours, border style, placement on first show,
 * modal running and a close that handlers can refuse. The window's close button and, during
 * ShowModal, a new modal result both lead into Close, which asks CloseQuery, lets DoClose choose
 * an action and, unless that action keeps the form, hides it and ends the modal loop. An event
 * filter on the application, which must exist first, previews keys for the form.
 */
#include "platform/ui/Forms.h"

#include "platform/core/Font.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>

using namespace Qt::StringLiterals;

TForm::TForm(TComponent *owner, QWidget *parent)
    : QWidget(parent, Qt::Window), TComponent(this, owner), m_font(new TFont(this))
{
    m_font->SetName(u"細明體"_s);
    m_font->SetSize(9);
    ApplyFont();
    connect(m_font, &TPersistent::Changed, this, &TForm::ApplyFont);
    // Key preview sees the keys of every widget of the form first.
    qApp->installEventFilter(this);
}

TForm::~TForm()
{
    // Ends the loop ShowModal waits in; ShowModal then finds its QPointer empty and returns
    // mrCancel without touching members.
    if (m_modalLoop)
        m_modalLoop->exit(mrCancel);
    m_onDestroy.Call<TNotifyEvent>(this);
}

void TForm::ApplyFont()
{
    setFont(m_font->ToQFont());
    // Starting from the current palette keeps the background set by SetColor, which in turn keeps
    // these text colours.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Colors::ToQColor(m_font->Color()));
    p.setColor(QPalette::Text, Colors::ToQColor(m_font->Color()));
    setPalette(p);
}

void TForm::SetColor(int color)
{
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, Colors::ToQColor(color));
    setPalette(p);
    setAutoFillBackground(true);
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    Qt::WindowFlags flags = Qt::Window;
    switch (style) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsDialog:
    case bsSingle:
        flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool;
        break;
    case bsSizeable:
        break;
    }
    // setWindowFlags hides a visible window, so it has to be shown again.
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible)
        show();
}

TForm::TWindowState TForm::WindowState() const
{
    if (isMaximized())
        return wsMaximized;
    if (isMinimized())
        return wsMinimized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    switch (state) {
    case wsNormal:
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        break;
    case wsMinimized:
        setWindowState(windowState() | Qt::WindowMinimized);
        break;
    case wsMaximized:
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    }
}

// Closes the form just while it runs modally. Called from a close handler it only stores the
// result, because Close returns at once when already closing; the outer Close then ends the loop
// with it.
void TForm::SetModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_modalLoop)
        Close();
}

int TForm::ShowModal()
{
    m_modalResult = mrNone;
    // The window that was active gets the activation back afterwards, also
    // when this one freed itself on closing.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    const auto reactivate = qScopeGuard([previous] {
        if (previous && previous->isVisible())
            previous->activateWindow();
    });
    // Modality is set before show(), as Qt does not apply a change to a window already visible.
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_modalLoop = &loop;
    QPointer<TForm> self(this);
    loop.exec(QEventLoop::DialogExec);
    // Destroyed while the loop ran: no member may be used from here.
    if (!self)
        return mrCancel;
    m_modalLoop = nullptr;
    setWindowModality(Qt::NonModal);
    if (m_modalResult == mrNone)
        m_modalResult = mrCancel;
    return m_modalResult;
}

void TForm::Close()
{
    if (m_closing)
        return;
    // A handler that throws must not leave the form unable to close again.
    struct ClosingGuard
    {
        bool &flag;
        explicit ClosingGuard(bool &f) : flag(f) { flag = true; }
        ~ClosingGuard() { flag = false; }
    };
    TCloseAction action = caHide;
    {
        ClosingGuard guard(m_closing);
        if (!CloseQuery()) {
            // A refused close drops the result that asked for it, and the modal loop goes on.
            if (m_modalLoop)
                m_modalResult = mrNone;
            return;
        }
        DoClose(action);
    }
    if (action == caNone) {
        if (m_modalLoop)
            m_modalResult = mrNone;
        return;
    }
    if (m_modalResult == mrNone && m_modalLoop)
        m_modalResult = mrCancel;
    if (action == caMinimize) {
        showMinimized();
        return;
    }
    hide();
    if (m_modalLoop)
        m_modalLoop->exit(m_modalResult);
    // Deletion is deferred because the call may come from a handler of the form or of its widgets.
    if (action == caFree)
        deleteLater();
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    m_onCloseQuery.Call<TCloseQueryEvent>(this, canClose);
    return canClose;
}

void TForm::DoClose(TCloseAction &action)
{
    m_onClose.Call<TCloseEvent>(this, action);
}

void TForm::DoShow()
{
    m_onShow.Call<TNotifyEvent>(this);
}

bool TForm::PreviewKey(QKeyEvent *)
{
    return false;
}

// Ignoring the event keeps Qt from hiding the window itself, so a refusal by CloseQuery leaves it
// open.
void TForm::closeEvent(QCloseEvent *event)
{
    // The window's close button goes through the same path as Close().
    event->ignore();
    if (!m_closing)
        Close();
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as on restoring a minimized window, and
    // do not count as a new show.
    if (!event->spontaneous()) {
        PositionOnShow();
        DoShow();
    }
}

void TForm::PositionOnShow()
{
    if (m_positioned)
        return;
    m_positioned = true;
    QWidget *anchor = nullptr;
    if (m_position == poMainFormCenter || m_position == poOwnerFormCenter) {
        if (const TComponent *owner = Owner())
            anchor = qobject_cast<QWidget *>(owner->Self());
    }
    QRect area;
    if (anchor && anchor->isVisible())
        area = anchor->frameGeometry();
    else if (m_position == poScreenCenter || m_position == poDesktopCenter || anchor)
        area = screen() ? screen()->availableGeometry() : QRect();
    // On an area of 1920x1080 from 0,0 a 400x300 form moves to 959 - 199 and 539 - 149, that is
    // 760,390. When no case above chose an area, it is invalid and the form stays put.
    if (area.isValid())
        move(area.center() - rect().center());
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    if (m_keyPreview && event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // A key no widget accepts travels on to the receiver's parents: preview
        // it once, when it reaches the focused widget (or the form itself).
        QWidget *target = QApplication::focusWidget();
        if (!target || target->window() != this)
            target = this;
        // True from PreviewKey consumes the key, and the widget does not see it.
        if (widget == target && isActiveWindow())
            return PreviewKey(static_cast<QKeyEvent *>(event));
    }
    return QWidget::eventFilter(watched, event);
}
