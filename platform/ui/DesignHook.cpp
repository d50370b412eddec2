/*
 * Offers the events of designed windows to their designer before the widgets get them, through one
 * event filter on the application. SetDesigner fills a table from window to designer, the filter
 * looks up each widget's window in it, and SendPastDesigner suspends that lookup while it
 * delivers. The application object must exist before the first designer is set.
 */
#include "platform/ui/DesignHook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QWidget>

IDesignerHook::~IDesignerHook() = default;

namespace DesignHook {

namespace {

constexpr char SelfRoutedProperty[] = "_mox_designSelfRouted";

// The application-wide event filter that offers the events of designed forms
// to their designers. Made on first use and kept: a designer may switch
// itself off while one of its events is being filtered.
class TDesignRouter : public QObject
{
public:
    QHash<const QWidget *, IDesignerHook *> designers;
    // A count and not a flag, so nested SendPastDesigner calls keep the filter off until the
    // outermost one returns.
    int bypass = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (designers.isEmpty() || bypass > 0 || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // The key is the widget's window, so a separate window opened from a designed form is
        // looked up under itself, not under the form.
        IDesignerHook *hook = designers.value(widget->window());
        if (!hook || widget->property(SelfRoutedProperty).toBool())
            return false;
        return hook->IsDesignMsg(widget, event);
    }
};

TDesignRouter *&Router()
{
    static TDesignRouter *router = nullptr;
    return router;
}

} // namespace

bool SetDesigner(QWidget *Form, IDesignerHook *Hook)
{
    if (!Form || !Form->isWindow())
        return false;
    TDesignRouter *&router = Router();
    if (!Hook) {
        if (router)
            router->designers.remove(Form);
        return true;
    }
    // With Hook as the fallback value, a form without an entry passes this test; just a different
    // designer already in the table is refused.
    if (router && router->designers.value(Form, Hook) != Hook)
        return false;
    if (!router) {
        router = new TDesignRouter;
        router->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(router);
    }
    if (router->designers.contains(Form))
        return true;
    router->designers.insert(Form, Hook);
    // A form destroyed while designed leaves the routing.
    QObject::connect(Form, &QObject::destroyed, router, [router, Form] { router->designers.remove(Form); });
    return true;
}

IDesignerHook *Designer(const QWidget *Form)
{
    const TDesignRouter *router = Router();
    return router && Form ? router->designers.value(Form) : nullptr;
}

bool IsDesigning(const QWidget *Widget)
{
    return Widget && Designer(Widget->window()) != nullptr;
}

void SetSelfRouted(QWidget *Widget)
{
    Widget->setProperty(SelfRoutedProperty, true);
}

bool SendPastDesigner(QWidget *Widget, QEvent *Event)
{
    TDesignRouter *router = Router();
    if (!router)
        return QCoreApplication::sendEvent(Widget, Event);
    // The destructor lowers the count even when a handler throws; otherwise designers would stay
    // shut out afterwards.
    struct TBypass
    {
        int &count;
        explicit TBypass(int &c) : count(c) { ++count; }
        ~TBypass() { --count; }
    } bypass(router->bypass);
    return QCoreApplication::sendEvent(Widget, Event);
}

} // namespace DesignHook
