// A plug-in module whose window constructs.
#include "host/PluginEntry.h"

#include "platform/core/Component.h"

#include <QWidget>

// QWidget stands first among the bases, as moc requires; the owner goes to TComponent, and the
// widget has no parent.
class TTestPluginWindow : public QWidget, public TComponent
{
    Q_OBJECT
public:
    explicit TTestPluginWindow(TComponent *owner) : TComponent(this, owner) {}
};

MOX_EXPORT_START_PLUG(TTestPluginWindow)

#include "testplugin_ok.moc"
