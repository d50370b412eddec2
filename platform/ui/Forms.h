#pragma once

#include "moxplatform_export.h"

#include "platform/core/Colors.h"
#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/ui/Controls.h"

#include <QPointer>
#include <QWidget>

class QEventLoop;
class QKeyEvent;
class TFont;

/// A top-level window of the system: a widget and a component, with the
/// published properties and events windows are described with. Its owner is
/// kept apart from its Qt parent (a form usually has no Qt parent).
class MOXPLATFORM_EXPORT TForm : public QWidget, public TComponent
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE SetKeyPreview)
    Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(TWindowState WindowState READ WindowState WRITE SetWindowState)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(TMethod OnShow READ OnShow WRITE SetOnShow)
    Q_PROPERTY(TMethod OnClose READ OnClose WRITE SetOnClose)
    Q_PROPERTY(TMethod OnCloseQuery READ OnCloseQuery WRITE SetOnCloseQuery)
    Q_PROPERTY(TMethod OnDestroy READ OnDestroy WRITE SetOnDestroy)

public:
    enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
    Q_ENUM(TBorderStyle)
    enum TPosition {
        poDesigned,
        poDefault,
        poDefaultPosOnly,
        poDefaultSizeOnly,
        poScreenCenter,
        poDesktopCenter,
        poMainFormCenter,
        poOwnerFormCenter
    };
    Q_ENUM(TPosition)
    enum TWindowState { wsNormal, wsMinimized, wsMaximized };
    Q_ENUM(TWindowState)
    enum TCloseAction { caNone, caHide, caFree, caMinimize };
    Q_ENUM(TCloseAction)

    /// Modal results, with the values the system uses.
    enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

    using TCloseEvent = void(QObject *Sender, TCloseAction &Action);
    using TCloseQueryEvent = void(QObject *Sender, bool &CanClose);

    explicit TForm(TComponent *owner, QWidget *parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }
    int ClientWidth() const { return width(); }
    void SetClientWidth(int value) { resize(value, height()); }
    int ClientHeight() const { return height(); }
    void SetClientHeight(int value) { resize(width(), value); }
    TColor Color() const { return m_color; }
    void SetColor(int color);
    TFont *Font() const { return m_font; }
    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool value) { m_keyPreview = value; }
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position) { m_position = position; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);
    int ModalResult() const { return m_modalResult; }
    /// A non-zero result ends a modal run.
    void SetModalResult(int result);

    TMethod OnShow() const { return m_onShow; }
    void SetOnShow(const TMethod &m) { m_onShow = m; }
    TMethod OnClose() const { return m_onClose; }
    void SetOnClose(const TMethod &m) { m_onClose = m; }
    TMethod OnCloseQuery() const { return m_onCloseQuery; }
    void SetOnCloseQuery(const TMethod &m) { m_onCloseQuery = m; }
    TMethod OnDestroy() const { return m_onDestroy; }
    void SetOnDestroy(const TMethod &m) { m_onDestroy = m; }

    /// Shows the form modally and returns its modal result (mrCancel when it
    /// was closed without one).
    int ShowModal();
    bool IsModal() const { return m_modalLoop != nullptr; }
    /// Asks to close: CloseQuery, then the close action (hide by default,
    /// free with caFree, nothing with caNone).
    void Close();

protected:
    /// May the form close? The base asks OnCloseQuery.
    virtual bool CloseQuery();
    /// Decides the close action; the base calls OnClose.
    virtual void DoClose(TCloseAction &action);
    /// Called before OnShow when the form is shown.
    virtual void DoShow();
    /// With KeyPreview, every key pressed in the form reaches this first;
    /// return true when handled, so the focused control does not see it.
    virtual bool PreviewKey(QKeyEvent *event);

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PositionOnShow();
    void ApplyFont();

    TColor m_color = clBtnFace;
    TFont *m_font;
    bool m_keyPreview = false;
    TBorderStyle m_borderStyle = bsSizeable;
    TPosition m_position = poDesigned;
    int m_modalResult = mrNone;
    QEventLoop *m_modalLoop = nullptr;
    bool m_closing = false;
    bool m_positioned = false;
    TMethod m_onShow;
    TMethod m_onClose;
    TMethod m_onCloseQuery;
    TMethod m_onDestroy;
};
