/*
 * Drives the SQL dialog and the picture dialog without a user. For a modal dialog a callback is
 * given to OnModal first, and the blocking call follows; file choices and messages go to a
 * scripted dialog service that TScript installs for one test. Queries are answered by Tester,
 * which returns a fixed two-row recordset or refuses. The remaining steps press buttons or call
 * click handlers directly on a dialog that is not modal.
 */
#include "base/urADODataSet.h"
#include "designer/LoadPictureF.h"
#include "designer/RPsetaddSQL.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::ArtefactDir;
using TestSupport::OnModal;

// A host answer with two rows.
const QString Answer =
    u"<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
    " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'><s:Schema id='RowsetSchema'>"
    "<s:ElementType name='row' content='eltOnly'><s:AttributeType name='DHA001' rs:number='1' rs:nullable='true'>"
    "<s:datatype dt:type='string' dt:maxLength='20'/></s:AttributeType><s:extends type='rs:rowbase'/>"
    "</s:ElementType></s:Schema><rs:data><z:row DHA001='S001'/><z:row DHA001='S002'/></rs:data></xml>"_s;

// The tester of the options window: refuses what writes, answers the rest.
bool Tester(const QString &SQL, QString &Result)
{
    // Cleared first, so a refused query leaves no earlier answer behind. The text is put in upper
    // case before the search, so "update MOXDHA ..." is refused like its upper-case form, and a
    // blank text is refused too.
    Result.clear();
    if (SQL.trimmed().isEmpty() || SQL.toUpper().contains(u"UPDATE"_s))
        return false;
    Result = Answer;
    return true;
}

// Installs the scripted service for its own lifetime and puts the previous one back at the end,
// also when a failing check leaves the test early. It must exist before the dialog action whose
// answers it scripts.
class TScript
{
public:
    TScript() : m_previous(Dialogs::SetService(std::make_unique<TScriptedDialogService>())) {}
    ~TScript() { Dialogs::SetService(std::move(m_previous)); }
    // The cast holds only while a scripted service is the installed one, which the constructor
    // sees to.
    TScriptedDialogService &Service() { return static_cast<TScriptedDialogService &>(Dialogs::Service()); }

private:
    std::unique_ptr<TDialogService> m_previous;
};

} // namespace

// The SQL dialog of a custom format and the picture dialog.
class tst_SqlPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sqlDialogShowsBothTexts()
    {
        // Registered before EditAddedSQL, since that call returns only once the dialog has been
        // closed.
        OnModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmSetSQL *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->Caption(), u"自訂SQL"_s);
            // The dialog opens on the page for the own SQL; the original text is on page 0.
            QCOMPARE(dialog->pcSQL->currentIndex(), 1);
            QCOMPARE(dialog->pcSQL->tabText(0), u"原有SQL"_s);
            QCOMPARE(dialog->memOrgSQL->toPlainText(), u"select 1 /*where*/"_s);
            QVERIFY(dialog->memAddSQL->toPlainText().isEmpty());
            dialog->memAddSQL->setPlainText(u"select DHA001\nfrom MOXDHA /*where*/"_s);
            QTest::mouseClick(dialog->btnSuer, Qt::LeftButton);
        });
        QString sql;
        QVERIFY(RPsetaddSQL::EditAddedSQL(u"select 1 /*where*/"_s, sql, Tester));
        // The editor's line feed comes back as CR LF, and the last line gets one as well, so two
        // lines typed give two line ends.
        QCOMPARE(sql, u"select DHA001\r\nfrom MOXDHA /*where*/\r\n"_s);

        // Cancel returns an empty text.
        OnModal(
            [](QWidget *modal) { QTest::mouseClick(qobject_cast<TfrmSetSQL *>(modal)->btnCancel, Qt::LeftButton); });
        // sql still holds the text of the first call here, so its being empty afterwards shows
        // that cancelling clears it.
        QVERIFY(!RPsetaddSQL::EditAddedSQL(u"select 1"_s, sql, Tester));
        QVERIFY(sql.isEmpty());
    }

    void sqlTest()
    {
        TScript script;
        TfrmSetSQL dialog(nullptr);
        // Without the modal call the test has to supply the tester itself.
        dialog.SetTester(Tester);
        dialog.memAddSQL->setPlainText(u"select DHA001 from MOXDHA"_s);
        QTest::mouseClick(dialog.btnTestSQL, Qt::LeftButton);
        QVERIFY(dialog.urADODataSet1->Active());
        // The rows S001 and S002 of the fixed answer.
        QCOMPARE(dialog.urADODataSet1->RecordCount(), 2);
        dialog.resize(628, 480);
        dialog.show();
        // The window has to be on screen before its picture is taken.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(ArtefactDir() + u"/TfrmSetSQL.png"_s));
        // An UPDATE shows nothing and leaves the grid empty.
        dialog.memAddSQL->setPlainText(u"update MOXDHA set DHA002 = 'x'"_s);
        QTest::mouseClick(dialog.btnTestSQL, Qt::LeftButton);
        // The data set was open with two rows from the first query; the refusal has to close it
        // and not leave the old rows in view.
        QVERIFY(!dialog.urADODataSet1->Active());
        QVERIFY(script.Service().Records().isEmpty());
    }

    void pictureOpenClearPaste()
    {
        TScript script;
        QTemporaryDir folder;
        const QString good = folder.filePath(u"logo.bmp"_s);
        // Width and height differ, so the later size checks would notice swapped sides.
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(good));
        const QString bad = folder.filePath(u"broken.jpg"_s);
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The name promises a JPEG but the content is plain text, so the failure comes from
        // loading and not from a missing file.
        file.write("not a picture");
        file.close();

        TfrmPicture dialog(nullptr);
        QCOMPARE(dialog.Caption(), u"圖片"_s);
        // The answer is laid down before the click, because the handler asks for the file name
        // while it runs.
        script.Service().AnswerFile(good);
        dialog.OpenButtonClick();
        QCOMPARE(dialog.Picture().Width(), 16);
        // A file that does not load is reported; the picture stays.
        script.Service().AnswerFile(bad);
        dialog.OpenButtonClick();
        QCOMPARE(script.Service().Messages().size(), 1);
        QCOMPARE(dialog.Picture().Width(), 16);
        QCOMPARE(script.Service().Records().first().kind, TDialogRecord::OpenFile);

        // Copy, clear, paste: the system clipboard holds the picture.
        dialog.CopyButtonClick();
        // The order matters: after the clear the dialog's own picture is gone, so what the paste
        // brings can only come from the clipboard.
        dialog.ClearButtonClick();
        QVERIFY(dialog.Picture().IsEmpty());
        dialog.PasteButtonClick();
        QCOMPARE(dialog.Picture().Width(), 16);
        QCOMPARE(dialog.Picture().Image().pixelColor(3, 3), QColor(Qt::red));

        // Saved as the kind it is.
        const QString saved = folder.filePath(u"saved.bmp"_s);
        script.Service().AnswerFile(saved);
        dialog.SaveButtonClick();
        QCOMPARE(QImage(saved).size(), QSize(16, 8));

        // Cleared and confirmed: the caller gets no picture.
        OnModal([](QWidget *modal) {
            // The modal window is the same dialog object that the test holds, so its picture can
            // be examined after ShowModal returns.
            auto *picture = qobject_cast<TfrmPicture *>(modal);
            picture->ClearButtonClick();
            QTest::mouseClick(picture->OkBut, Qt::LeftButton);
        });
        // Confirming without a picture still returns mrOk, so a caller has to look at the picture
        // to tell "cleared" from "chosen".
        QCOMPARE(dialog.ShowModal(), int(TForm::mrOk));
        QVERIFY(dialog.Picture().IsEmpty());
    }
};

QTEST_MAIN(tst_SqlPicture)
#include "tst_sqlpicture.moc"
