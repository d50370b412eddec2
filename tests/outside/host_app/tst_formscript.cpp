// The form script: the answers a batch run or a test gives the host's forms
// (calendar, pickers), one "<form> <answer>" line each.
#include "outside/host_app/FormScript.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An answer as one comparable text: "text <value>", "select <column> <values
// joined by |>" or "cancel".
QString Describe(const std::optional<TFormAnswer> &answer)
{
    // "none" means that the script held no answer for the form, which the tests keep apart from an
    // answer that cancels it.
    if (!answer)
        return u"none"_s;
    // There is no default label, so a compiler that checks enum switches can point out a kind not
    // handled here. Cancel leaves the switch for the return at the end.
    switch (answer->Kind) {
    case TFormAnswer::Text:
        return u"text "_s + answer->Value;
    case TFormAnswer::Select:
        return u"select %1 %2"_s.arg(answer->Column, answer->Values.join(u'|'));
    case TFormAnswer::Cancel:
        break;
    }
    return u"cancel"_s;
}

} // namespace

// rows() passes one line at a time through AddLine() and Take(), while files() writes whole files
// for Load(). Both compare answers through Describe(), so a change to its format has to be made in
// the expected texts too.
class tst_FormScript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // "refused" as the expected answer means that AddLine() must fail. "none" means that the line
    // is accepted but holds nothing for UWCOMMON.
    void rows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("answer"); ///< what UWCOMMON takes; "refused" for a malformed row
        QTest::newRow("text") << u"UWCOMMON text 20240131"_s << u"text 20240131"_s;
        // In the raw string each escape reaches the parser as two characters. The expected text
        // holds a real tab, one backslash and a line break.
        QTest::newRow("text with escapes") << uR"(UWCOMMON text a\tb\\c\n)"_s << u"text a\tb\\c\n"_s;
        // The spaces around the value are dropped, but the one between its words is kept.
        QTest::newRow("spaces and case") << u"  uwcommon   TEXT   two words  "_s << u"text two words"_s;
        // Describe() puts a space after the kind, so an empty value leaves "text " with the space
        // at its end.
        QTest::newRow("empty text") << u"UWCOMMON text"_s << u"text "_s;
        // Spaces around the equals sign and the comma are dropped, and the values keep the order
        // of the line: W03 before W01.
        QTest::newRow("select") << u"UWCOMMON select DDA001 = W03 , W01"_s << u"select DDA001 W03|W01"_s;
        // With the equals sign an empty value is accepted; the same line without the sign is
        // refused further down.
        QTest::newRow("select an empty value") << u"UWCOMMON select DDA001="_s << u"select DDA001 "_s;
        QTest::newRow("cancel") << u"UWCOMMON Cancel"_s << u"cancel"_s;
        QTest::newRow("any form") << u"* text x"_s << u"text x"_s;
        QTest::newRow("other form") << u"UWCALENDAR text x"_s << u"none"_s;
        QTest::newRow("comment") << u" # UWCOMMON text x"_s << u"none"_s;

        QTest::newRow("form alone") << u"UWCOMMON"_s << u"refused"_s;
        QTest::newRow("unknown answer") << u"UWCOMMON pick DDA001=W01"_s << u"refused"_s;
        QTest::newRow("select without values") << u"UWCOMMON select DDA001"_s << u"refused"_s;
        QTest::newRow("select without column") << u"UWCOMMON select =W01"_s << u"refused"_s;
        QTest::newRow("cancel with a value") << u"UWCOMMON cancel now"_s << u"refused"_s;
        // Tabs do not separate the parts of a line, although \t is a valid escape inside a text
        // value.
        QTest::newRow("tabs for spaces") << u"UWCOMMON\ttext\tx"_s << u"refused"_s;
    }
    void rows()
    {
        QFETCH(QString, line);
        QFETCH(QString, answer);
        TFormScript script;
        QString error;
        const bool accepted = script.AddLine(line, &error);
        if (answer == u"refused") {
            QVERIFY(!accepted);
            // The message must quote the line as it was given, without the blanks around it.
            QVERIFY2(error.contains(line.trimmed()), qPrintable(error));
            // A refused line must leave nothing behind in the script.
            QCOMPARE(script.Remaining(), 0);
            return;
        }
        QVERIFY2(accepted, qPrintable(error));
        QCOMPARE(Describe(script.Take(u"UWCOMMON"_s)), answer);
    }

    // A malformed line refuses the file and names the file and line; a
    // file that cannot be read says so.
    void files()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath(u"forms.txt"_s);
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# answers\r\nUWCALENDAR text 20240131\r\n\r\nUWcommon select DDA001\r\n");
        // Closing writes the buffered text out; until then Load() could read an incomplete file.
        file.close();
        TFormScript script;
        QString error;
        QVERIFY(!script.Load(fileName, &error));
        QVERIFY2(error.startsWith(fileName + u", line 4: \"UWcommon select DDA001\""_s), qPrintable(error));

        const QString missing = dir.filePath(u"missing.txt"_s);
        // The error string still holds the message of the first failure, so the check below also
        // proves that Load() replaces it.
        QVERIFY(!script.Load(missing, &error));
        QVERIFY2(error.startsWith(u"cannot read the form script "_s + missing), qPrintable(error));

        // The same file gets new contents; Truncate drops the old lines.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("UWCALENDAR text 20240131\r\nUWCALENDAR cancel\r\n");
        file.close();
        TFormScript good;
        QVERIFY2(good.Load(fileName, &error), qPrintable(error));
        // Two answers for the same form are handed out in the order of the file. Each Take() uses
        // one up, which is why nothing remains at the end.
        QCOMPARE(Describe(good.Take(u"UWCALENDAR"_s)), u"text 20240131"_s);
        QCOMPARE(Describe(good.Take(u"UWCALENDAR"_s)), u"cancel"_s);
        QCOMPARE(good.Remaining(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_FormScript)
#include "tst_formscript.moc"
