/*
 * Checks how the application object reports exceptions and how a scripted dialog service answers
 * message boxes and file dialogs. Before each test, init() installs a new scripted service and
 * clears the exception handler, so records and answers do not leak from one test to the next. A
 * reported exception then goes either to a bound handler or to the dialog service, and the tests
 * look at the receiving side. main() creates the guarded application first, since the tests reach
 * it through Application().
 */
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuardedApplication.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class TThrowingWidget : public QWidget
{
public:
    bool event(QEvent *e) override
    {
        // The throw is limited to QEvent::User, so other events Qt delivers to the widget behave
        // as usual.
        if (e->type() == QEvent::User)
            throw Exception(u"boom"_s);
        return QWidget::event(e);
    }
};

class THandlerHost : public QObject
{
    Q_OBJECT
public:
    void OnAppExcep(QObject *sender, const Exception &e)
    {
        lastSender = sender;
        lastMessage = e.Message();
    }
    QObject *lastSender = nullptr;
    QString lastMessage;
};

} // namespace

class tst_Application : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        auto scripted = std::make_unique<TScriptedDialogService>();
        // Taken before the move, which empties the unique_ptr. The pointer does not own the
        // service.
        m_dialogs = scripted.get();
        Dialogs::SetService(std::move(scripted));
        Application()->SetOnException(TMethod());
    }

    void sharedInstance() { QCOMPARE(Application(), TApplication::Instance()); }

    void exceptionsGoToTheHandler()
    {
        THandlerHost host;
        Application()->SetOnException(TMethod::Bind(&host, &THandlerHost::OnAppExcep));
        try {
            throw EConvertError(u"'x' is not a valid integer value"_s);
        } catch (...) {
            // HandleException gets no exception argument, so the call has to stay inside the catch
            // block, where the exception is still current.
            Application()->HandleException(&host);
        }
        QCOMPARE(host.lastSender, &host);
        QCOMPARE(host.lastMessage, u"'x' is not a valid integer value"_s);
        QVERIFY(m_dialogs->Records().isEmpty());
    }

    void withoutHandlerTheMessageIsShown()
    {
        try {
            throw std::runtime_error("disk full");
        } catch (...) {
            Application()->HandleException(nullptr);
        }
        QCOMPARE(m_dialogs->Messages(), QStringList{u"disk full."_s});
        try {
            throw EAbort();
        } catch (...) {
            Application()->HandleException(nullptr);
        }
        // EAbort is silent: the count stays at the one message from "disk full".
        QCOMPARE(m_dialogs->Messages().size(), 1);
    }

    void exceptionsDoNotCrossTheEventLoop()
    {
        TThrowingWidget w;
        QEvent e(QEvent::User);
        // The exception thrown in event() turns into a result of false, as if the event was not
        // handled.
        QCOMPARE(QCoreApplication::sendEvent(&w, &e), false);
        QCOMPARE(m_dialogs->Messages(), QStringList{u"boom."_s});
    }

    void scriptedAnswers()
    {
        QVERIFY(m_dialogs->AddScriptLine(u"IDNO"_s));
        QVERIFY(m_dialogs->AddScriptLine(u"file:/tmp/out.pdf"_s));
        QVERIFY(!m_dialogs->AddScriptLine(u"maybe"_s));
        QCOMPARE(Dialogs::MessageBox(u"Overwrite?"_s, u"Q"_s, MB_YESNO), IDNO);
        QCOMPARE(Dialogs::GetSaveFileName({}), u"/tmp/out.pdf"_s);
        // Exhausted: default button, marked unanswered.
        QCOMPARE(Dialogs::MessageBox(u"Sure?"_s, u"Q"_s, MB_YESNO | MB_DEFBUTTON2), IDNO);
        QCOMPARE(Dialogs::GetOpenFileName({}), QString());
        // Counts the two calls made after both script lines were used up.
        QCOMPARE(m_dialogs->UnansweredCount(), 2);
    }

    void filters()
    {
        // A pattern already present in the description is not added twice, while "All" gets its
        // own, with ';' turned into a blank.
        QCOMPARE(Dialogs::QtFilter(u"Text files (*.txt)|*.txt|All|*.*;*"_s), u"Text files (*.txt);;All (*.* *)"_s);
    }

private:
    TScriptedDialogService *m_dialogs = nullptr;
};

int main(int argc, char **argv)
{
    TGuardedApplication app(argc, argv);
    tst_Application test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
