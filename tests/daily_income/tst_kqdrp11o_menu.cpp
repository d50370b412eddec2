// The base window's window menu and help-video button on the daily income
// report's options window, opened in moxhost on the demo installation: the
// small button at the top right and the context menu of the form's empty
// area offer "下一個(&T)" and "程式版號(&V)"; the help-video button shows
// "Cdrom.bmp" when the program has videos and starts the player.

#include "tst_rpbaseopt_windows.h"

#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "outside/host_app/MainForm.h"
#include "platform/os/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuardedApplication.h"

#include "tests/support/HostDemo.h"
#include "tests/support/OptionsWindow.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::FindOptionsWindow;
using TestSupport::ProcessDeferredDeletes;

// A separator becomes "-", so comparing the list checks the items' order and the place of the
// separator in one step.
QStringList ActionTexts(const QMenu *menu)
{
    QStringList texts;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions)
        texts.append(action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

} // namespace

class tst_Kqdrp11oMenu : public QObject
{
    Q_OBJECT

private:
    // Declared before the session and so destroyed after it: the folder outlasts the host that
    // works in it.
    QTemporaryDir m_dir;
    QString m_install;
    // Not owned. The service object is handed to Dialogs, and this pointer stays behind to clear
    // and read its messages.
    TScriptedDialogService *m_dialogs = nullptr;
    std::unique_ptr<THostSession> m_session;

    // Looks for the window straight after the signal, so it relies on the host opening it before
    // the emit returns. A missing window comes back as null for the caller to check; a failed
    // activation is only a warning. The QPointer turns null once the window is deleted, which
    // callers use to check closing.
    QPointer<TRPBaseOpt> OpenReport()
    {
        Q_EMIT m_session->MainForm()->OpenRequested(u"KQDRP11"_s);
        QPointer<TRPBaseOpt> w = FindOptionsWindow();
        if (w) {
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w))
                qWarning("the options window did not become active");
        }
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_install = TestSupport::CreateHostDemo(m_dir, 100, &error, {u"DEMO2"_s});
        QVERIFY2(!m_install.isEmpty(), qPrintable(error));
        m_dialogs = TestSupport::UseScriptedDialogs();
        THostOptions host;
        host.Install = m_install;
        host.Company = u"DEMO2"_s;
        m_session = std::make_unique<THostSession>(host);
        QVERIFY2(m_session->Start(&error), qPrintable(error));
        m_session->MainForm()->show();
    }

    void cleanupTestCase() { m_session.reset(); }

    void windowMenu()
    {
        m_dialogs->Clear();
        QPointer<TRPBaseOpt> w = OpenReport();
        QVERIFY(w);
        QToolButton *button = w->WindowMenuButton();
        QVERIFY(button->isVisible());
        QCOMPARE(button->geometry().right(), w->width() - 3);
        QCOMPARE(button->y(), 2);
        QVERIFY(!w->StudyButton()->isVisible()); // the demo program has no videos
        const QStringList items = {u"下一個(&T)\tCtrl+F6"_s, u"-"_s, u"程式版號(&V)\tCtrl+Alt+V"_s};
        QCOMPARE(ActionTexts(button->menu()), items);
        const QString artefacts = TestSupport::ArtefactDir();
        QVERIFY(w->grab().save(artefacts + u"/tst_kqdrp11o_menu.png"_s));

        // The version item shows what the host says of the program.
        w->WindowMenu()->actions().at(2)->trigger();
        QCOMPARE(m_dialogs->Messages().size(), 1);
        QVERIFY2(m_dialogs->Messages().first().contains(u"KQDRP11"_s), qPrintable(m_dialogs->Messages().first()));
        QVERIFY(m_dialogs->Messages().first().endsWith(u"HelpContextID=1101"_s));

        // Ctrl+F6 and the menu's item go on to the next window, the host's main window.
        // (The offscreen platform does not hand the activation back after a popup.)
        for (int way = 0; way < 2; ++way) {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            if (way == 0)
                QTest::keyClick(w->focusWidget() ? w->focusWidget() : w.data(), Qt::Key_F6, Qt::ControlModifier);
            else
                w->WindowMenu()->actions().at(0)->trigger();
            QVERIFY(QTest::qWaitForWindowActive(m_session->MainForm()));
        }
        // The same menu on the form's empty area.
        QStringList offered;
        QTimer::singleShot(0, this, [&offered] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                offered = ActionTexts(menu);
                menu->close();
            }
        });
        const QPoint empty(w->width() - 10, w->height() - 10);
        QVERIFY(!w->childAt(empty) || !w->childAt(empty)->focusPolicy());
        QContextMenuEvent event(QContextMenuEvent::Mouse, empty, w->mapToGlobal(empty));
        QApplication::sendEvent(w->childAt(empty) ? w->childAt(empty) : w.data(), &event);
        QCOMPARE(offered, items);

        w->close();
        ProcessDeferredDeletes();
        QVERIFY(!w);
    }

    // With videos named in the program row, the folder of the registry value
    // "Study", the player and "Cdrom.bmp" in the installation folder, the
    // help-video button shows and plays; without the picture it is not shown.
    void studyButton()
    {
        const QString videos = m_dir.filePath(u"videos"_s);
        QVERIFY(QDir().mkpath(videos + u"/KQD/wmv"_s));
        QFile video(videos + u"/KQD/wmv/intro.wmv"_s);
        QVERIFY(video.open(QIODevice::WriteOnly));
        video.close();
        QVERIFY(m_session->Database().Query(u"UPDATE MOXBCA SET BCA028 = 'intro.wmv' WHERE BCA002 = 'KQDRP11'"_s).Ok);
        Registry registry(Registry::Root::LocalMachine);
        QVERIFY(registry.openKey(u"\\Software\\Orvanta\\MOX"_s, true));
        QVERIFY(registry.writeString(u"Study"_s, videos + u"/player.exe"_s));
        const QString played = m_dir.filePath(u"played.txt"_s);
        QFile player(m_install + u"/Lumivue.exe"_s);
        QVERIFY(player.open(QIODevice::WriteOnly));
        player.write(("#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(played) + "'\n"));
        player.close();
        QVERIFY(player.setPermissions(player.permissions() | QFileDevice::ExeOwner));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(m_install + u"/Cdrom.bmp"_s, "BMP"));

        QPointer<TRPBaseOpt> w = OpenReport();
        QVERIFY(w);
        QToolButton *study = w->StudyButton();
        QVERIFY2(study->isVisible(), qPrintable(w->StudyFiles()));
        QVERIFY(!study->icon().isNull());
        QCOMPARE(study->geometry().right(), w->WindowMenuButton()->x() - 3);
        QVERIFY(w->grab().save(TestSupport::Artefact(u"tst_kqdrp11o_menu_study.png"_s)));
        QTest::mouseClick(study, Qt::LeftButton);
        QTRY_VERIFY(QFileInfo(played).size() > 0);
        QFile text(played);
        QVERIFY(text.open(QIODevice::ReadOnly));
        QVERIFY2(text.readAll().contains("intro.wmv"), "the player gets the video list");
        w->close();
        ProcessDeferredDeletes();

        QVERIFY(QFile::remove(m_install + u"/Cdrom.bmp"_s));
        w = OpenReport();
        QVERIFY(w);
        QVERIFY(!w->StudyButton()->isVisible());
        w->close();
        ProcessDeferredDeletes();
    }
};

int main(int argc, char **argv)
{
    // Built before the test object and destroyed after it, since widgets need a living
    // application.
    TGuardedApplication app(argc, argv);
    tst_Kqdrp11oMenu test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kqdrp11o_menu.moc"
