/*
 * Builds a tabbed page container whose tabs share one width and are painted by the control. The
 * custom tab bar measures the tabs and, for each visible one, calls back into the control, which
 * fills in colour and caption or hands the drawing to OnDrawTab. Pages keep their own caption and
 * visibility and report changes to their control, which copies them into Qt's tabs and forces a
 * new layout. Membership is held twice, in the page's pointer and in Qt's tab list; InsertPage and
 * RemovePage keep both in step. While they or SetActivePage run, a shared flag silences OnChange.
 */
#include "controls/urPage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

// The tab bar of the page control: fixed-size tabs drawn by the control.
class TurPageTabBar : public QTabBar
{
public:
    explicit TurPageTabBar(TurPageControl *control) : QTabBar(control), m_control(control)
    {
        // Without this the bar could stretch tabs beyond the size that tabSizeHint gives.
        setExpanding(false);
        setDrawBase(true);
    }

protected:
    // Measures in bold because the active tab is drawn bold, so selecting a tab never changes its
    // width. With no fixed width, a widest visible caption of 60 pixels makes each tab 84 wide.
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        int widest = 0;
        for (int i = 0; i < count(); ++i) {
            if (isTabVisible(i))
                widest = std::max(widest, metrics.horizontalAdvance(tabText(i)));
        }
        size.setWidth(m_control->TabWidth() > 0 ? m_control->TabWidth() : widest + 24);
        size.setHeight(m_control->TabHeight() > 0 ? m_control->TabHeight()
                                                  : std::max(size.height(), metrics.height() + 10));
        return size;
    }

    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        // Counts visible tabs only, while i counts all of them: with tab 1 of three hidden, tab 2
        // is drawn as position 1.
        int position = 0;
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i))
                continue;
            QStyleOptionTab option;
            initStyleOption(&option, i);
            // The style paints just the tab's shape; DrawTab adds the caption, which would
            // otherwise appear twice.
            option.text.clear();
            painter.drawControl(QStyle::CE_TabBarTabShape, option);
            m_control->DrawTab(painter, position, tabRect(i), i == currentIndex());
            ++position;
        }
    }

private:
    TurPageControl *m_control;
};

// ---- Page

TTabSheet::TTabSheet(TComponent *owner, QWidget *parent)
    : QWidget(parent), TComponent(this, owner), TurControlProps(this, QPalette::Window, clBtnFace)
{}

TTabSheet::~TTabSheet() = default;

void TTabSheet::SetCaption(const QString &caption)
{
    m_caption = caption;
    if (m_pageControl)
        m_pageControl->PageChanged(this);
}

void TTabSheet::SetTabVisible(bool visible)
{
    m_tabVisible = visible;
    if (m_pageControl)
        m_pageControl->PageChanged(this);
}

int TTabSheet::PageIndex() const
{
    return m_pageControl ? m_pageControl->indexOf(this) : -1;
}

void TTabSheet::SetPageIndex(int index)
{
    if (!m_pageControl)
        return;
    const int from = m_pageControl->indexOf(this);
    // Out-of-range positions go to the nearest end: with three pages, 9 becomes 2 and -4 becomes
    // 0.
    const int to = std::clamp(index, 0, m_pageControl->count() - 1);
    // Moving the tab is enough, since QTabWidget follows its bar and reorders the pages to match.
    if (from >= 0 && from != to)
        m_pageControl->tabBar()->moveTab(from, to);
}

void TTabSheet::SetPageControl(TurPageControl *pageControl)
{
    if (pageControl == m_pageControl)
        return;
    if (m_pageControl)
        m_pageControl->RemovePage(this);
    if (pageControl)
        pageControl->InsertPage(this);
}

// ---- Page control

TurPageControl::TurPageControl(TComponent *owner, QWidget *parent)
    : QTabWidget(parent), TComponent(this, owner), TurControlProps(this, QPalette::Window, clBtnFace)
{
    // Qt requires a replacement tab bar to be set before the first tab is added.
    setTabBar(new TurPageTabBar(this));
    setUsesScrollButtons(true);
    m_changeConnection = connect(this, &QTabWidget::currentChanged, this, [this] {
        if (!m_settingPage)
            m_onChange.Call<TNotifyEvent>(this);
    });
}

TurPageControl::~TurPageControl()
{
    // The owned pages go after this body; removing them must not reach OnChange.
    disconnect(m_changeConnection);
}

TTabSheet *TurPageControl::Pages(int index) const
{
    return qobject_cast<TTabSheet *>(widget(index));
}

void TurPageControl::InsertPage(TTabSheet *page)
{
    if (!page || page->m_pageControl == this)
        return;
    if (page->m_pageControl)
        page->m_pageControl->RemovePage(page);
    page->m_pageControl = this;
    // Adding the first page makes it current, and hiding its tab can change the selection again;
    // neither may reach OnChange.
    m_settingPage = true;
    const int index = addTab(page, page->Caption());
    setTabVisible(index, page->TabVisible());
    m_settingPage = false;
}

void TurPageControl::RemovePage(TTabSheet *page)
{
    const int index = indexOf(page);
    if (index < 0)
        return;
    m_settingPage = true;
    // Removing the current page selects another one, hence the flag. Qt takes the page out without
    // deleting it.
    removeTab(index);
    m_settingPage = false;
    page->m_pageControl = nullptr;
    // Detaches the page from the widget tree, so that destroying this control does not delete it
    // as a child.
    page->setParent(nullptr);
}

TTabSheet *TurPageControl::ActivePage() const
{
    return qobject_cast<TTabSheet *>(currentWidget());
}

void TurPageControl::SetActivePage(TTabSheet *page)
{
    if (!page || indexOf(page) < 0)
        return;
    m_settingPage = true;
    setCurrentWidget(page);
    m_settingPage = false;
}

void TurPageControl::SetActivePageIndex(int index)
{
    // An index outside the pages gives nullptr, which SetActivePage ignores, so the selection
    // stays.
    SetActivePage(Pages(index));
}

void TurPageControl::SetTabWidth(int width)
{
    m_tabWidth = std::max(0, width);
    UpdateTabs();
}

void TurPageControl::SetTabHeight(int height)
{
    m_tabHeight = std::max(0, height);
    UpdateTabs();
}

void TurPageControl::SetColorStyle(TColorStyle style)
{
    m_colorStyle = style;
    tabBar()->update();
}

void TurPageControl::SetOnDrawTab(const TMethod &handler)
{
    m_onDrawTab = handler;
    tabBar()->update();
}

void TurPageControl::PageChanged(TTabSheet *page)
{
    const int index = indexOf(page);
    if (index < 0)
        return;
    setTabText(index, page->Caption());
    setTabVisible(index, page->TabVisible());
    UpdateTabs();
}

void TurPageControl::UpdateTabs()
{
    // Tab sizes depend on every caption: have the bar lay them out again.
    QEvent event(QEvent::FontChange);
    // A font change makes QTabBar drop its cached layout and ask tabSizeHint again. The event is
    // handled before sendEvent returns, so a local object is enough.
    QCoreApplication::sendEvent(tabBar(), &event);
    tabBar()->update();
}

// Translates a visible position back to a page, the reverse of the counting in the bar's
// paintEvent. With pages A, B (hidden) and C, position 1 gives C's caption.
QString TurPageControl::TabCaption(int tabIndex) const
{
    int position = 0;
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        if (position == tabIndex) {
            const TTabSheet *page = Pages(i);
            return page ? page->Caption() : tabText(i);
        }
        ++position;
    }
    return {};
}

void TurPageControl::TabColors(TColorStyle style, int tabIndex, bool active, QColor &background, QColor &text)
{
    switch (style) {
    case csMultiColor: {
        static const QColor colors[5] = {QColor(150, 255, 150), QColor(100, 200, 200), QColor(150, 150, 255),
                                         QColor(200, 200, 100), QColor(255, 150, 150)};
        // The double remainder keeps the index within 0 to 4 even for negative positions: 7 gives
        // 2, and -1 gives 4.
        background = colors[((tabIndex % 5) + 5) % 5];
        text = Qt::black;
        break;
    }
    case csBlackWhite:
        background = Colors::ToQColor(active ? clActiveCaption : clInactiveCaption);
        text = Qt::white;
        break;
    case csNone:
        background = Colors::ToQColor(clBtnFace);
        text = Qt::black;
        break;
    }
}

void TurPageControl::DrawTab(QPainter &painter, int tabIndex, const QRect &rect, bool active)
{
    if (!m_onDrawTab.IsEmpty()) {
        m_canvas = &painter;
        // Holds a reference to m_canvas itself, so the pointer is cleared on leaving the block,
        // even if the handler throws. Canvas() therefore never outlives the painter.
        struct Reset
        {
            QPainter *&canvas;
            ~Reset() { canvas = nullptr; }
        } reset{m_canvas};
        m_onDrawTab.Call<TDrawTabEvent>(this, tabIndex, rect, active);
        return;
    }
    painter.save();
    QRect r = rect;
    QFont font = tabBar()->font();
    if (active)
        r.adjust(2, 2, -2, -2);
    font.setBold(active);
    painter.setFont(font);
    QColor background;
    QColor text;
    TabColors(m_colorStyle, tabIndex, active, background, text);
    painter.fillRect(r, background);
    QRect textRect = r;
    // Lowering the top by 2 shifts the vertically centred caption of an inactive tab down by about
    // one pixel.
    if (!active)
        textRect.setTop(textRect.top() + 2);
    painter.setPen(text);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, TabCaption(tabIndex));
    painter.restore();
}
