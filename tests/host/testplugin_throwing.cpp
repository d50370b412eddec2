// A plug-in module whose window fails in its constructor.
#include "host/PluginEntry.h"

#include "platform/core/Component.h"
#include "platform/core/Exception.h"

#include <QWidget>

using namespace Qt::StringLiterals;

class TFailingPluginWindow : public QWidget, public TComponent
{
    Q_OBJECT
public:
    explicit TFailingPluginWindow(TComponent *owner) : TComponent(this, owner)
    {
        SetName(u"Window"_s);
        // Both bases are complete and the name is set by now, so C++ destroys the bases again and
        // the caller gets the exception, never a window.
        throw EComponentError(u"window failed"_s);
    }
};

MOX_EXPORT_START_PLUG(TFailingPluginWindow)

#include "testplugin_throwing.moc"
