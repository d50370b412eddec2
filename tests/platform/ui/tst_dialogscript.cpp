// The dialog script: the answers a batch run or a test gives the message
// boxes and file and printer dialogs, one line each.
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The first answer the script holds, as "<dialog> <answer>": the dialog
// that takes it is asked, so the answer is read as the product reads it.
QString FirstAnswer(TScriptedDialogService &script)
{
    // A dialog the script cannot answer raises UnansweredCount by one, which tells who took the
    // answer, so the count must be zero on entry. With "file:/tmp/x" the message box raises it to
    // 1, the file dialog leaves it at 1, and the file answer is returned.
    const QString button = QString::number(script.MessageBox(u"?"_s, u"Q"_s, MB_YESNO));
    if (script.UnansweredCount() == 0)
        return u"message "_s + button;
    // Passed by reference: "FILE#2:/tmp/out" sets it to 2, and the name, having no extension,
    // takes .xls from the second filter.
    int filterIndex = 1;
    const QString file =
        script.SaveFileName({u"Save"_s, {}, {}, u"PDF (*.pdf)|*.pdf|Excel (*.xls)|*.xls"_s, 1, {}, true}, filterIndex);
    if (script.UnansweredCount() == 1)
        return u"file %1 %2"_s.arg(file).arg(filterIndex);
    // No row expects this name, so a chosen printer that is not handed back would show as "printer
    // default".
    QString printer = u"default"_s;
    const bool chosen = script.PrinterSetup(printer);
    if (script.UnansweredCount() == 2)
        return u"printer "_s + (chosen ? printer : u"cancelled"_s);
    return u"none"_s;
}

} // namespace

// Checks single lines in rows() and whole files in files(). Both judge what was stored by asking
// the dialogs through FirstAnswer().
class tst_DialogScript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("answer");
        // The numbers are those of the Windows API: IDYES is 6, IDNO 7, IDCANCEL 2.
        QTest::newRow("button name") << u"IDYES"_s << true << u"message 6"_s;
        QTest::newRow("button name in any case") << u" idcancel "_s << true << u"message 2"_s;
        QTest::newRow("button number") << u"7"_s << true << u"message 7"_s;
        QTest::newRow("file") << u"file: /tmp/a b.pdf "_s << true << u"file /tmp/a b.pdf 1"_s;
        QTest::newRow("file with filter") << u"FILE#2:/tmp/out"_s << true << u"file /tmp/out.xls 2"_s;
        // An empty name is an answer that cancels the dialog. It leaves two blanks in the text,
        // and the filter index keeps its 1.
        QTest::newRow("file dialog cancelled") << u"file:"_s << true << u"file  1"_s;
        QTest::newRow("printer") << u"printer:Office"_s << true << u"printer Office"_s;
        QTest::newRow("printer dialog cancelled") << u"printer:"_s << true << u"printer cancelled"_s;
        // Comments and blank lines are accepted yet store nothing, hence true together with
        // "none".
        QTest::newRow("comment") << u"  # IDYES"_s << true << u"none"_s;
        QTest::newRow("blank") << u" \t"_s << true << u"none"_s;

        QTest::newRow("unknown word") << u"maybe"_s << false << u"none"_s;
        QTest::newRow("button name run on") << u"IDYESNO"_s << false << u"none"_s;
        QTest::newRow("number with text") << u"6 please"_s << false << u"none"_s;
        // Larger than 2147483647, the highest 32-bit int.
        QTest::newRow("number too large") << u"99999999999"_s << false << u"none"_s;
        QTest::newRow("file without colon") << u"file /tmp/x"_s << false << u"none"_s;
        QTest::newRow("filter without colon") << u"file#2"_s << false << u"none"_s;
        QTest::newRow("filter missing") << u"file#:/tmp/x"_s << false << u"none"_s;
        QTest::newRow("filter not a number") << u"file#pdf:/tmp/x"_s << false << u"none"_s;
        QTest::newRow("filter zero") << u"file#0:/tmp/x"_s << false << u"none"_s;
        QTest::newRow("filter negative") << u"file#-1:/tmp/x"_s << false << u"none"_s;
        QTest::newRow("printer without colon") << u"printer Office"_s << false << u"none"_s;
    }
    void rows()
    {
        QFETCH(QString, line);
        QFETCH(bool, accepted);
        QFETCH(QString, answer);
        TScriptedDialogService script;
        QCOMPARE(script.AddScriptLine(line), accepted);
        // Asked after refused lines too: "none" shows that they left no answer behind.
        QCOMPARE(FirstAnswer(script), answer);
    }

    // A malformed line refuses the whole file and names its line; a file
    // that cannot be read says so.
    void files()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath(u"answers.txt"_s);
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# answers\r\nIDNO\r\nfile:/tmp/out.pdf\r\nfile#x:/tmp/out.xls\r\nIDYES\r\n");
        // Closing flushes the text, which LoadScript then reads through the file's name.
        file.close();

        TScriptedDialogService script;
        QString error;
        QVERIFY(!script.LoadScript(fileName, &error));
        // Lines count from 1 and the comment line counts too; the quoted line has lost its
        // carriage return.
        QCOMPARE(error, fileName + u":4: not a dialog answer: file#x:/tmp/out.xls"_s);

        QVERIFY(!script.LoadScript(dir.filePath(u"missing.txt"_s), &error));
        QVERIFY2(error.startsWith(u"Cannot read the dialog script "_s + dir.filePath(u"missing.txt"_s)),
                 qPrintable(error));

        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("IDNO\r\nfile:/tmp/out.pdf\r\n");
        file.close();
        // A new service, so nothing from the refused loads can stand before IDNO.
        TScriptedDialogService good;
        QVERIFY(good.LoadScript(fileName, &error));
        QCOMPARE(FirstAnswer(good), u"message 7"_s);
        // The first call used up IDNO and left the count at zero. Now the message box goes
        // unanswered and the file dialog takes the next line.
        QCOMPARE(FirstAnswer(good), u"file /tmp/out.pdf 1"_s);
    }
};

QTEST_GUILESS_MAIN(tst_DialogScript)
#include "tst_dialogscript.moc"
