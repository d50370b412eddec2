// The daily income report end to end in the host application: a user opens
// it in moxhost on the demo company, types ROC dates or picks them from the
// calendar, picks warehouses, previews, prints to a PDF file, closes, and
// finds the conditions again on the next opening; and moxhost's batch run
// writes the report as a PDF file. Host forms answer from a form script,
// message boxes from the scripted dialog service.

#include "tst_rpbaseopt_windows.h"

#include "controls/urEdit.h"
#include "controls/urPage.h"
#include "demo/DemoInstallation.h"
#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "outside/host_app/MainForm.h"
#include "platform/core/Application.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/reports/QRPreview.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::PressKey;
using TestSupport::ProcessDeferredDeletes;
using TestSupport::Control;

TRPBaseOpt *FindOptionsWindow()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() == u"optkqdrp11" && window->isVisible())
            return qobject_cast<TRPBaseOpt *>(window);
    }
    return nullptr;
}

QString BuildDir()
{
    return qEnvironmentVariable("MOX_BUILD_DIR", QDir::currentPath());
}

} // namespace

class tst_Kqdrp11oHost : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_install;
    TScriptedDialogService *m_dialogs = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("MOX_REGISTRY_USER_DIR", QFile::encodeName(m_dir.filePath(u"registry/user"_s)));
        qputenv("MOX_REGISTRY_MACHINE_DIR", QFile::encodeName(m_dir.filePath(u"registry/machine"_s)));
        m_install = m_dir.filePath(u"install"_s);
        TDemoOptions options;
        options.Out = m_install;
        options.Lines = 300;
        options.ModulesFrom = BuildDir() + u"/bin"_s;
        QString error;
        QVERIFY2(DemoInstallation::Create(options, &error), qPrintable(error));
        auto dialogs = std::make_unique<TScriptedDialogService>();
        m_dialogs = dialogs.get();
        Dialogs::SetService(std::move(dialogs));
    }

    void userPath()
    {
        const QString formScript = m_dir.filePath(u"forms.txt"_s);
        {
            QFile file(formScript);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("UWCALENDAR text 20240131\n"
                       "UWcommon select DDA001=W01\n"
                       "UWcommon select DDA001=W03\n");
        }
        THostOptions options;
        options.Install = m_install;
        options.Company = u"DEMO2"_s; // product type DA2, ROC dates
        options.User = u"ADMIN"_s;
        options.FormScript = formScript;
        THostSession session(options);
        QString error;
        QVERIFY2(session.Start(&error), qPrintable(error));

        Q_EMIT session.MainForm()->OpenRequested(u"KQDRP11"_s);
        QPointer<TRPBaseOpt> w = FindOptionsWindow();
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->Caption(), u"收入日報表"_s);

        // A ROC date typed, one picked from the calendar.
        auto *date1 = Control<TurDateEdit>(w, u"edDate01");
        auto *date2 = Control<TurDateEdit>(w, u"edDate02");
        date1->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(date1, u"1130105"_s);
        PressKey(w, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(date2));
        QCOMPARE(date1->EditText(), u"113/01/05"_s);
        QCOMPARE(date1->Text(), u"20240105"_s);
        PressKey(w, Qt::Key_F2);
        QCOMPARE(date2->Text(), u"20240131"_s);
        QCOMPARE(date2->EditText(), u"113/01/31"_s);

        // Warehouses from the picker: F2 in the first, the button of the second.
        auto *store1 = Control<TurButtonEdit>(w, u"edStoreId01");
        auto *store2 = Control<TurButtonEdit>(w, u"edStoreId02");
        QVERIFY(store1->isVisible());
        store1->setFocus(Qt::TabFocusReason);
        PressKey(w, Qt::Key_F2);
        QCOMPARE(store1->Text(), u"W01"_s);
        QTest::mouseClick(store2->EditButton(), Qt::LeftButton);
        QCOMPARE(store2->Text(), u"W03"_s);

        const QString artefacts = BuildDir() + u"/tests/artefacts"_s;
        QDir().mkpath(artefacts);
        QVERIFY(w->grab().save(artefacts + u"/tst_kqdrp11o_host.png"_s));
        auto *pages = Control<TurPageControl>(w, u"pgPageCtrl");
        for (const char16_t *sheet : {u"tbsSigninNote", u"tbsDesign"}) {
            pages->SetActivePage(Control<TTabSheet>(w, sheet));
            QVERIFY(w->grab().save(artefacts + u"/tst_kqdrp11o_host_"_s + QString::fromUtf16(sheet) + u".png"_s));
        }
        pages->SetActivePage(Control<TTabSheet>(w, u"tbsBase"));

        // F8 previews the report in the engine's page viewer.
        int pageCount = 0;
        int shownPage = 0;
        OptionsHost::OnNextModal([&](QWidget *viewer) {
            if (const auto *preview = viewer->findChild<TQRPreview *>()) {
                pageCount = preview->PageCount();
                shownPage = preview->PageNumber();
            }
        });
        PressKey(w, Qt::Key_F8);
        QVERIFY2(pageCount > 0, qPrintable(m_dialogs->Messages().join(u'\n')));
        QCOMPARE(shownPage, 1);
        QVERIFY(!w->Layout());
        // The offscreen platform does not hand the activation back after a modal window.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));

        // F7 prints, here to a PDF file.
        const QString pdf = m_dir.filePath(u"printed.pdf"_s);
        TQRPrinterSettings::SetPrintToPdfFile(pdf);
        PressKey(w, Qt::Key_F7);
        TQRPrinterSettings::SetPrintToPdfFile({});
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(m_dialogs->Messages().isEmpty());
        QVERIFY2(session.Log().ErrorCount() == 0, "the host logged an error");

        // Escape closes the window; the next one starts from the stored conditions.
        PressKey(w, Qt::Key_Escape);
        ProcessDeferredDeletes();
        QVERIFY(!w);
        Q_EMIT session.MainForm()->OpenRequested(u"KQDRP11"_s);
        QPointer<TRPBaseOpt> again = FindOptionsWindow();
        QVERIFY(again);
        QCOMPARE(Control<TurDateEdit>(again, u"edDate01")->Text(), u"20240105"_s);
        QCOMPARE(Control<TurDateEdit>(again, u"edDate02")->Text(), u"20240131"_s);
        QCOMPARE(Control<TurButtonEdit>(again, u"edStoreId01")->Text(), u"W01"_s);
        QCOMPARE(Control<TurButtonEdit>(again, u"edStoreId02")->Text(), u"W03"_s);
        again->close();
        ProcessDeferredDeletes();
    }

    void batch_data()
    {
        QTest::addColumn<QString>("company");
        QTest::newRow("DEMO1 (DA1)") << u"DEMO1"_s;
        QTest::newRow("DEMO2 (DA2)") << u"DEMO2"_s;
    }

    void batch()
    {
        QFETCH(QString, company);
        const QString pdf = m_dir.filePath(company + u".pdf"_s);
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(BuildDir() + u"/bin/moxhost"_s, {u"--install"_s, m_install, u"--company"_s, company, u"--program"_s,
                                                    u"KQDRP11"_s, u"--batch"_s, u"--pdf"_s, pdf});
        QVERIFY(host.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(host.readAll());
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
    }
};

int main(int argc, char **argv)
{
    TGuardedApplication app(argc, argv);
    tst_Kqdrp11oHost test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kqdrp11o_host.moc"
