#pragma once

#include "moxframework_export.h"

#include "controls/urControl.h"
#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/ui/Controls.h"

#include <QPointer>
#include <QTabWidget>

class QPainter;
class TurPageControl;

/// A page of a page control; its caption is the tab's text.
class MOXFRAMEWORK_EXPORT TTabSheet : public QWidget, public TComponent, public TurControlProps
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool TabVisible READ TabVisible WRITE SetTabVisible)
    Q_PROPERTY(int PageIndex READ PageIndex WRITE SetPageIndex)
    Q_PROPERTY(TurPageControl *PageControl READ PageControl WRITE SetPageControl)

public:
    explicit TTabSheet(TComponent *owner, QWidget *parent = nullptr);
    ~TTabSheet() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool visible);
    /// The page's position among all pages of its control; -1 without one.
    int PageIndex() const;
    void SetPageIndex(int index);
    TurPageControl *PageControl() const { return m_pageControl; }
    /// Moves the page to that control (at the end), or out of any with nullptr.
    void SetPageControl(TurPageControl *pageControl);

private:
    friend class TurPageControl;
    QPointer<TurPageControl> m_pageControl;
    QString m_caption;
    bool m_tabVisible = true;
};

/// The page control of the options windows: fixed-size tabs that the control
/// draws itself in colours (ColorStyle), or OnDrawTab draws.
class MOXFRAMEWORK_EXPORT TurPageControl : public QTabWidget, public TComponent, public TurControlProps
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(TTabSheet *ActivePage READ ActivePage WRITE SetActivePage)
    Q_PROPERTY(int ActivePageIndex READ ActivePageIndex WRITE SetActivePageIndex)
    Q_PROPERTY(bool MultiLine READ MultiLine WRITE SetMultiLine)
    Q_PROPERTY(int TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(int TabHeight READ TabHeight WRITE SetTabHeight)
    Q_PROPERTY(TColorStyle ColorStyle READ ColorStyle WRITE SetColorStyle)
    Q_PROPERTY(TMethod OnDrawTab READ OnDrawTab WRITE SetOnDrawTab)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)

public:
    enum TColorStyle { csMultiColor, csBlackWhite, csNone };
    Q_ENUM(TColorStyle)

    /// OnDrawTab: TabIndex counts the visible tabs; draw on Canvas().
    using TDrawTabEvent = void(QObject *Control, int TabIndex, const QRect &Rect, bool Active);

    explicit TurPageControl(TComponent *owner, QWidget *parent = nullptr);
    ~TurPageControl() override;

    int PageCount() const { return count(); }
    TTabSheet *Pages(int index) const;
    /// Adds the page at the end (a page of another control moves here).
    void InsertPage(TTabSheet *page);
    void RemovePage(TTabSheet *page);

    TTabSheet *ActivePage() const;
    /// Shows the page; raises no OnChange.
    void SetActivePage(TTabSheet *page);
    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int index);
    /// Stored; tabs always stay in one row here.
    bool MultiLine() const { return m_multiLine; }
    void SetMultiLine(bool multiLine) { m_multiLine = multiLine; }
    /// Fixed tab size; 0 sizes every tab to the widest caption.
    int TabWidth() const { return m_tabWidth; }
    void SetTabWidth(int width);
    int TabHeight() const { return m_tabHeight; }
    void SetTabHeight(int height);
    TColorStyle ColorStyle() const { return m_colorStyle; }
    /// Sets the colouring and repaints.
    void SetColorStyle(TColorStyle style);

    TMethod OnDrawTab() const { return m_onDrawTab; }
    void SetOnDrawTab(const TMethod &handler);
    /// Raised when the user selects another page.
    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod &handler) { m_onChange = handler; }

    /// The caption shown at a tab position, counting only pages whose tab is
    /// visible; empty past the last.
    QString TabCaption(int tabIndex) const;
    /// The painter while tabs are drawn (OnDrawTab draws on it); else nullptr.
    QPainter *Canvas() const { return m_canvas; }

    /// Draws one tab: OnDrawTab when set, else the control's own drawing.
    void DrawTab(QPainter &painter, int tabIndex, const QRect &rect, bool active);
    /// The background and text colours of a tab in a colour style.
    static void TabColors(TColorStyle style, int tabIndex, bool active, QColor &background, QColor &text);

private:
    friend class TTabSheet;
    friend class TurPageTabBar;
    void PageChanged(TTabSheet *page);
    void UpdateTabs();

    bool m_multiLine = false;
    int m_tabWidth = 0;
    int m_tabHeight = 0;
    bool m_settingPage = false;
    TColorStyle m_colorStyle = csMultiColor;
    TMethod m_onDrawTab;
    TMethod m_onChange;
    QPainter *m_canvas = nullptr;
    QMetaObject::Connection m_changeConnection;
};
