/*
 * Implements the helpers that drive widgets, settings, dialogs and files in tests. The window
 * helpers work with the application's event loop: they send keys, deliver postponed deletions and
 * watch for modal windows with a timer. The others set process-wide state, such as environment
 * variables and the dialog service, or read and write files.
 */
#include "tests/support/TestSupport.h"

#include "platform/reports/QRDocument.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace TestSupport {

bool InContinuousIntegration()
{
    return qEnvironmentVariable("CI").compare(u"true", Qt::CaseInsensitive) == 0;
}

void ProcessDeferredDeletes()
{
    // Three rounds, because a deletion or an event may post another deleteLater(); a longer chain
    // is left for the next call.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void PressKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != window)
        target = window;
    QTest::keyClick(target, key, modifiers);
}

QTimer *OnModal(std::function<void(QWidget *)> work)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    // A modal window already up when the watch starts is not the next one: a
    // nested watch would otherwise take the outer window while the inner one
    // is still being prepared.
    const QPointer<QWidget> alreadyShown = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, alreadyShown, work = std::move(work)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == alreadyShown)
            return;
        // Stopped before the work runs: the work may spin an event loop of its own, and another
        // tick there would call it again.
        timer->stop();
        timer->deleteLater();
        work(modal);
    });
    timer->start();
    return timer;
}

void UsePrivateRegistry(const QTemporaryDir &dir)
{
    // Environment variables reach programs the test starts afterwards too, so they use the same
    // folders.
    qputenv("MOX_REGISTRY_USER_DIR", QFile::encodeName(dir.filePath(u"registry/user"_s)));
    qputenv("MOX_REGISTRY_MACHINE_DIR", QFile::encodeName(dir.filePath(u"registry/machine"_s)));
}

TScriptedDialogService *UseScriptedDialogs()
{
    auto dialogs = std::make_unique<TScriptedDialogService>();
    // Taken before the move, which leaves the unique_ptr empty.
    TScriptedDialogService *service = dialogs.get();
    Dialogs::SetService(std::move(dialogs));
    return service;
}

QString BuildDir()
{
    return qEnvironmentVariable("MOX_BUILD_DIR", QDir::currentPath());
}

QString ArtefactDir()
{
    const QString dir = BuildDir() + u"/tests/artefacts"_s;
    QDir().mkpath(dir);
    return dir;
}

QString Artefact(const QString &name)
{
    return ArtefactDir() + u'/' + name;
}

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString &fileName, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

const TQRItemText *ItemText(const QString &text, double number)
{
    // Static, so the returned pointer stays good after the caller's own documents are gone.
    static TQRDocument texts;
    return texts.InternText(text, number);
}

} // namespace TestSupport
