/*
 * Keeps window geometry in the user's registry as Base64 text. An event filter object attached to
 * the window does the work: it reads the stored value at the first show and writes a new one at
 * later hides.
 */
#include "platform/ui/WindowGeometry.h"

#include "platform/os/Registry.h"

#include <QEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace WindowGeometry {

namespace {

const QString GeometryKey = u"\\Software\\Orvanta\\MOX\\WindowGeometry"_s;

void Store(const QString &name, const QByteArray &geometry)
{
    Registry registry(Registry::Root::CurrentUser);
    // A store that cannot be written only costs the remembered size.
    if (registry.openKey(GeometryKey, true))
        registry.writeString(name, QString::fromLatin1(geometry.toBase64()));
}

// Watches one window: restores before its first show, stores on every hide.
class TGeometryKeeper : public QObject
{
public:
    // The window is also the parent, so the keeper is deleted with it.
    TGeometryKeeper(QWidget *window, const QString &name) : QObject(window), m_window(window), m_name(name)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show && !m_restored) {
            // The flag is set even when nothing is stored; it also lets hides be stored from now
            // on.
            m_restored = true;
            const QByteArray geometry = Stored(m_name);
            if (!geometry.isEmpty())
                m_window->restoreGeometry(geometry);
        } else if (event->type() == QEvent::Hide && m_restored && !event->spontaneous()) {
            // Spontaneous hides, which come from the window system (minimizing, for example), are
            // left out; only hides made by the program are stored.
            Store(m_name, m_window->saveGeometry());
        }
        // The filter only watches; the window still receives the event.
        return false;
    }

private:
    QWidget *m_window;
    QString m_name;
    bool m_restored = false;
};

} // namespace

void Remember(QWidget *window, const QString &name)
{
    if (window && !name.isEmpty())
        new TGeometryKeeper(window, name);
}

QByteArray Stored(const QString &name)
{
    Registry registry(Registry::Root::CurrentUser);
    if (!registry.openKeyReadOnly(GeometryKey))
        return {};
    return QByteArray::fromBase64(registry.readString(name).toLatin1());
}

} // namespace WindowGeometry
