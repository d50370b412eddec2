#pragma once

#include "moxplatform_export.h"

class QEvent;
class QWidget;

/// The form-designer hook: while a form has a designer, every event for the
/// form and for each widget inside it is offered to the designer before the
/// widget sees it.
class MOXPLATFORM_EXPORT IDesignerHook
{
public:
    virtual ~IDesignerHook();
    /// Sender is the widget the event is for (the form or a widget inside it).
    /// Returns true when the designer consumed the event; the widget then does
    /// not see it.
    virtual bool IsDesignMsg(QWidget *Sender, QEvent *Event) = 0;
};

/// Design state: which forms have a designer, and the routing of their events.
namespace DesignHook {

/// Gives a top-level form a designer (nullptr takes it away). Refused (false)
/// for a widget that is not a window, and for a form that has another designer.
MOXPLATFORM_EXPORT bool SetDesigner(QWidget *Form, IDesignerHook *Hook);
/// The designer of a form, or nullptr.
MOXPLATFORM_EXPORT IDesignerHook *Designer(const QWidget *Form);
/// True while the widget's form has a designer: the widget is in design state.
MOXPLATFORM_EXPORT bool IsDesigning(const QWidget *Widget);
/// Marks a widget whose events the routing leaves to the widget itself (the
/// designer's own handles and outlines, which offer what they need).
MOXPLATFORM_EXPORT void SetSelfRouted(QWidget *Widget);
/// Sends an event to a widget of a designed form without offering it to the
/// designer (the designer forwarding an event it has seen).
bool SendPastDesigner(QWidget *Widget, QEvent *Event);

} // namespace DesignHook
