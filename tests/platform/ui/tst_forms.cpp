/*
 * Checks a form's published properties, its modal loop, the way a close request is decided and the
 * key preview. The test form supplies handlers whose answers are plain fields, so a test changes a
 * field and repeats the same call.
 */
#include "platform/core/TypInfo.h"
#include "platform/ui/Forms.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class TTestForm : public TForm
{
    Q_OBJECT
public:
    explicit TTestForm(TComponent *owner) : TForm(owner) {}

    void CanCloseHandler(QObject *, bool &canClose) { canClose = allowClose; }
    void CloseHandler(QObject *, TCloseAction &action) { action = closeAction; }

    bool allowClose = true;
    TCloseAction closeAction = caHide;
    QList<int> previewed;

protected:
    bool PreviewKey(QKeyEvent *event) override
    {
        previewed.append(event->key());
        // Returning true keeps F2 from the focused control; other keys are recorded and passed on.
        return event->key() == Qt::Key_F2;
    }
};

} // namespace

class tst_Forms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void publishedGeometryAndCaption()
    {
        TTestForm form(nullptr);
        QVERIFY(TypInfo::SetPropValue(&form, "Caption", u"收入日報表"_s));
        QVERIFY(TypInfo::SetPropValue(&form, "width", 640));
        QVERIFY(TypInfo::SetPropValue(&form, "Position", u"poScreenCenter"_s));
        QCOMPARE(form.windowTitle(), u"收入日報表"_s);
        QCOMPARE(form.width(), 640);
        QCOMPARE(form.Position(), TForm::poScreenCenter);
        QCOMPARE(TypInfo::GetPropValue(&form, "Font.Name").toString(), u"細明體"_s);
    }

    void modalResultEndsShowModal()
    {
        TTestForm form(nullptr);
        // ShowModal() blocks, so the result is set by a timer queued beforehand, which fires
        // inside the modal loop.
        QTimer::singleShot(0, &form, [&form] { form.SetModalResult(TForm::mrOk); });
        QCOMPARE(form.ShowModal(), int(TForm::mrOk));
        QVERIFY(!form.isVisible());
        QTimer::singleShot(0, &form, [&form] { form.Close(); });
        // The form is used again: closing it without a result gives mrCancel, and the earlier mrOk
        // must not persist.
        QCOMPARE(form.ShowModal(), int(TForm::mrCancel));
    }

    void closeQueryAndActions()
    {
        // On the heap, because caFree makes the form delete itself.
        auto *form = new TTestForm(nullptr);
        QPointer<TTestForm> alive(form);
        form->SetOnCloseQuery(TMethod::Bind(form, &TTestForm::CanCloseHandler));
        form->SetOnClose(TMethod::Bind(form, &TTestForm::CloseHandler));
        form->show();
        form->allowClose = false;
        form->Close();
        QVERIFY(form->isVisible());
        // With the query now agreeing, the close action decides, and caNone still keeps the form
        // open.
        form->allowClose = true;
        form->closeAction = TForm::caNone;
        form->Close();
        QVERIFY(form->isVisible());
        form->closeAction = TForm::caFree;
        form->close(); // the window button takes the same path
        QVERIFY(!form->isVisible());
        // The deletion may come later from the event loop, so this waits for it.
        QTRY_VERIFY(alive.isNull());
    }

    void keyPreviewSeesKeysFirst()
    {
        TTestForm form(nullptr);
        form.SetKeyPreview(true);
        auto *edit = new QLineEdit(&form);
        form.show();
        // Focus, and with it the key path, needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A);
        QTest::keyClick(edit, Qt::Key_F2);
        QCOMPARE(form.previewed, (QList<int>{Qt::Key_A, Qt::Key_F2}));
        QCOMPARE(edit->text(), u"a"_s);
    }
};

QTEST_MAIN(tst_Forms)
#include "tst_forms.moc"
