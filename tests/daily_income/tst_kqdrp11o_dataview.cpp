// The daily income report's data view in moxhost on the demo company: a clerk
// opens it from the options window (Ctrl+Alt+G), hides a column, renames a
// caption and widens a column in the field format dialog, saves the style
// under a name, prints to a PDF file from the data view's tool bar, sorts by
// a title click, and finds the style again when the data view opens anew. A
// user without the output right cannot open it; a style file that does not
// read falls back to the system style and stays as it was.

#include "tst_rpbaseopt_windows.h"

#include "controls/urEdit.h"
#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "outside/host_app/MainForm.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/reports/QRPreview.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"
#include "report/RPDataViewF.h"
#include "report/RPDataViewFmt.h"
#include "report/RPDataViewFmtF.h"
#include "report/RPDataviewStyleListF.h"

#include "tests/support/ExternalReaders.h"
#include "tests/support/HostDemo.h"
#include "tests/support/OptionsWindow.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::BuildDir;
using TestSupport::Control;
using TestSupport::FindOptionsWindow;
using TestSupport::PressKey;
using TestSupport::ProcessDeferredDeletes;
using TestSupport::ReadAll;

// The column of the grid that shows the field, or -1.
int GridColumn(const TRPDataView &view, const QString &fieldName)
{
    // The result is the model's column, which stays the same when the user moves the column on
    // screen; use the header's visualIndex for the position shown. Columns with no field are
    // passed over.
    for (int c = 0; c < view.urDBGrid1->model()->columnCount(); ++c) {
        const TField *field = view.urDBGrid1->ColumnField(c);
        if (field && field->FieldName() == fieldName)
            return c;
    }
    return -1;
}

QString HeaderText(const TRPDataView &view, int column)
{
    // The grid paints its own titles from the style; the title text is the
    // one it would paint.
    const QStringList selected = view.urDBGrid1->Selected();
    const TField *field = view.urDBGrid1->ColumnField(column);
    for (const QString &line : selected) {
        // A line of the selection is split by tabs, with the field name in the first part and the
        // title from the third on. Taking the rest of the line keeps a title whole even if it has
        // a tab in it. A field not in the list gives an empty text.
        if (field && line.section(u'\t', 0, 0) == field->FieldName())
            return line.section(u'\t', 2);
    }
    return {};
}

// The first sheet of a workbook as xlrd reads it: rows of [type, value, format].
const char *const SheetScript = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=sys.stderr)
rows = []
for sh in book.sheets():
    for r in range(sh.nrows):
        row = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
            row.append([cell.ctype, cell.value, fmt])
        rows.append(row)
print(json.dumps(rows))
)PY";

} // namespace

// The tests share one demo installation and its style folder, so a file saved by one is there for
// the next. Qt Test runs them in the order declared, and userPath relies on coming first: it
// expects a style list that is still empty. Modal windows are driven by callbacks handed to
// OnNextModal before the action that opens the window, because that action returns only after the
// window has closed.
class tst_Kqdrp11oDataView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Root folder of the demo installation inside m_dir; it goes when the test object does.
    QString m_install;
    TScriptedDialogService *m_dialogs = nullptr;

    QString StyleFolder() const { return m_install + u"/RPTFORMAT/"_s; }

    // Opens the options window of the user with the January dates typed.
    QPointer<TRPBaseOpt> OpenWindow(THostSession &session)
    {
        // Asks for the program through the main form's own signal. The result is null if no
        // options window came up or it did not become active, so callers check it before going on.
        Q_EMIT session.MainForm()->OpenRequested(u"KQDRP11"_s);
        QPointer<TRPBaseOpt> w = FindOptionsWindow();
        if (!w)
            return w;
        w->activateWindow();
        // The data view is opened by a keyboard shortcut, which a window that is not active would
        // miss.
        if (!QTest::qWaitForWindowActive(w))
            return nullptr;
        auto *date1 = Control<TurDateEdit>(w, u"edDate01");
        auto *date2 = Control<TurDateEdit>(w, u"edDate02");
        // Set directly, not typed, as typing is tested with the options window. The batch run
        // below uses the same range, January 2024.
        date1->SetText(u"20240101"_s);
        date2->SetText(u"20240131"_s);
        return w;
    }

    THostOptions Options(const QString &user) const
    {
        THostOptions options;
        options.Install = m_install;
        options.Company = u"DEMO1"_s;
        options.User = user;
        return options;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // An empty path means the demo could not be built; the reason is then in error.
        m_install = TestSupport::CreateHostDemo(m_dir, 300, &error);
        QVERIFY2(!m_install.isEmpty(), qPrintable(error));
        // Messages are answered by script and kept in a list, so no box waits for a user and the
        // tests can read what was said.
        m_dialogs = TestSupport::UseScriptedDialogs();
        // A custom format's added information shares the folder; it is no style.
        QFile other(StyleFolder() + u"Tfmtkqdrp11_月報AddtionInfo.xml"_s);
        // The name begins like that of a style of this report, so only its ending keeps it out of
        // the style list. userPath checks that twice: an empty list at first, and later 月報 alone.
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("<?xml version=\"1.0\" encoding=\"Big5\"?><AddtionInfo/>");
    }

    void userPath()
    {
        THostSession session(Options(u"ADMIN"_s));
        QString error;
        QVERIFY2(session.Start(&error), qPrintable(error));
        QPointer<TRPBaseOpt> w = OpenWindow(session);
        QVERIFY2(w, qPrintable(m_dialogs->Messages().join(u'\n')));
        const QString artefacts = TestSupport::ArtefactDir();
        const QString pdf = m_dir.filePath(u"dataview.pdf"_s);

        // The field format dialog: a column hidden, a caption renamed, a column wider.
        QString hidden;
        QString renamed;
        QString widened;
        int rows = 0;
        // A failed QVERIFY in a callback leaves only that callback, not the test. Each step
        // therefore records its outcome in one of these variables, which start at a value that
        // fails, and the test checks them once the data view has closed.
        bool dialogShown = false;
        bool styleSaved = false;
        bool sorted = false;
        bool enterMoves = false;
        int previewPages = 0;
        // Runs when the shortcut further down opens the data view. It captures the locals by
        // reference, which holds because PressKey does not return before the view is closed.
        OptionsHost::OnNextModal([&](QWidget *modal) {
            auto *view = qobject_cast<TRPDataView *>(modal);
            QVERIFY(view);
            QCOMPARE(view->Caption(), u"資料預覽"_s);
            rows = view->urDBGrid1->model()->rowCount();
            const TDataViewStyleTable styles = view->Style()->Styles();
            QVERIFY(styles.Count() >= 3);
            // Field names are kept, not positions: the same fields are looked up again after the
            // columns are restyled and in the second data view.
            hidden = styles.At(0).FieldName;
            renamed = styles.At(1).FieldName;
            widened = styles.At(2).FieldName;
            QVERIFY(view->grab().save(artefacts + u"/tst_kqdrp11o_dataview.png"_s));

            // Set up inside the outer callback, because the dialog opens on top of the data view.
            // It runs during actEditStyle's trigger, so the references to both functions' locals
            // are still good.
            OptionsHost::OnNextModal([&](QWidget *dialogWindow) {
                auto *dialog = qobject_cast<TDataViewFmtF *>(dialogWindow);
                QVERIFY(dialog);
                dialogShown = true;
                // Typed into the grid's cells as a clerk does.
                QTableView *grid = dialog->wwDBGrid1;
                QAbstractItemModel *model = grid->model();
                dialog->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(dialog));
                grid->setFocus();
                // Edits one cell as a user would: make it current, open its editor, replace the
                // content and confirm with Return.
                const auto type = [&](int row, int column, const QString &text) {
                    grid->setCurrentIndex(model->index(row, column));
                    grid->edit(model->index(row, column));
                    // The open editor is the viewport's visible child; asking for
                    // the focus widget instead depends on the window manager's
                    // activation, which a loaded machine delays.
                    QWidget *editor = nullptr;
                    // An editor left over from an earlier cell may still be a child of the
                    // viewport, so hidden ones are passed over.
                    for (QWidget *child : grid->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                        if (child->isVisible())
                            editor = child;
                    QVERIFY(editor);
                    // Selects the old content first; otherwise 40 would be added to the length
                    // already there instead of replacing it.
                    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                    // Typed text, Chinese included (QTest's key clicks take ASCII only).
                    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
                    // sendEvent delivers at once and does not take ownership, so an event on the
                    // stack will do.
                    QApplication::sendEvent(editor, &typed);
                    QTest::keyClick(editor, Qt::Key_Return);
                };
                grid->setCurrentIndex(model->index(0, TDataViewFmtModel::cVisible));
                // The visible column is a tick box in effect: Space on the current cell switches
                // it without an editor.
                QTest::keyClick(grid, Qt::Key_Space);
                type(1, TDataViewFmtModel::cCaption, u"單據號碼"_s);
                type(2, TDataViewFmtModel::cLength, u"40"_s);
                QVERIFY(!dialog->urClientDataSet1->Table().At(0).Visible);
                QCOMPARE(dialog->urClientDataSet1->Table().At(1).Caption, u"單據號碼"_s);
                QCOMPARE(dialog->urClientDataSet1->Table().At(2).Length, 40);
                // Set through the model, as this column takes a number from the enumeration and
                // not typed text.
                model->setData(model->index(3, TDataViewFmtModel::cNegStyle), int(TFieldStyle::nsParenthesesRed));
                // 上移 and 下移 move the current field and keep it current.
                const QString fourth = dialog->urClientDataSet1->Table().At(3).FieldName;
                // Row 3 goes up to row 2 and back down again, so the order is the same afterwards
                // and rows 0 to 2 are still the fields noted above.
                grid->setCurrentIndex(model->index(3, TDataViewFmtModel::cCaption));
                QTest::mouseClick(dialog->btnMoveUp, Qt::LeftButton);
                QCOMPARE(dialog->urClientDataSet1->Table().At(2).FieldName, fourth);
                QCOMPARE(grid->currentIndex().row(), 2);
                QTest::mouseClick(dialog->btnMoveDown, Qt::LeftButton);
                QCOMPARE(dialog->urClientDataSet1->Table().At(3).FieldName, fourth);
                // The replacement answers at once with a fixed colour, where the normal picker
                // would wait for a user. SetColorPicker hands back the previous one, which is put
                // in place again right after the call.
                const TDataViewFmtF::TPickColor picker = TDataViewFmtF::SetColorPicker([](int &color, QWidget *) {
                    color = 0x00C0FFFF;
                    return true;
                });
                dialog->EditColor(3);
                TDataViewFmtF::SetColorPicker(picker);
                QVERIFY(dialog->grab().save(artefacts + u"/tst_kqdrp11o_dataview_fields.png"_s));
                QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
            });
            // Returns after the dialog's OK, so the checks below already see the new style.
            view->actEditStyle->trigger();
            QVERIFY(view->Style()->Modified());
            // A hidden column is still in the model; only its header section is hidden. GridColumn
            // can therefore find it.
            QVERIFY(view->urDBGrid1->horizontalHeader()->isSectionHidden(GridColumn(*view, hidden)));
            QCOMPARE(HeaderText(*view, GridColumn(*view, renamed)), u"單據號碼"_s);
            const int character = view->urDBGrid1->fontMetrics().averageCharWidth();
            // The length counts characters: the width is 40 average characters of the grid's font
            // plus 8 pixels. With an average of 7 pixels that is 288. Measuring the font here
            // keeps the test independent of the one installed.
            QCOMPARE(view->urDBGrid1->columnWidth(GridColumn(*view, widened)), 40 * character + 8);
            QVERIFY(view->grab().save(artefacts + u"/tst_kqdrp11o_dataview_styled.png"_s));

            // Saved under a new name typed into the style list.
            OptionsHost::OnNextModal([&](QWidget *listWindow) {
                auto *list = qobject_cast<TDataviewStyleList *>(listWindow);
                QVERIFY(list);
                // Nothing has been saved so far, and the added information written by initTestCase
                // must not be listed.
                QCOMPARE(list->lstStyleName->count(), 0);
                QTest::mouseClick(list->rdoCustom, Qt::LeftButton);
                // The spaces around the name are there to be removed: the style is called 月報
                // below, and so is its file.
                list->edtStyleName->setText(u" 月報 "_s);
                QTest::mouseClick(list->btnOK, Qt::LeftButton);
            });
            view->actSaveAsStyle->trigger();
            QCOMPARE(view->StyleName(), u"月報"_s);
            // Saving clears the modified mark. Closing the view then has nothing to ask, which the
            // empty message list further down depends on.
            styleSaved = !view->Style()->Modified();

            // A title click sorts the grid, not the report.
            const int column = GridColumn(*view, widened);
            // The click lands in the middle of the title, away from the borders where a press
            // would resize the column. The position comes from the viewport, so scrolling is
            // allowed for.
            QTest::mouseClick(view->urDBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(view->urDBGrid1->horizontalHeader()->sectionViewportPosition(column)
                                         + view->urDBGrid1->columnWidth(column) / 2,
                                     5));
            sorted = TurDBGrid::OrderOf(view->GridDataSet()).FieldName == widened;

            // Enter moves to the next cell; the report's preview opens from the tool bar.
            view->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(view));
            view->urDBGrid1->setFocus();
            view->urDBGrid1->setCurrentIndex(view->urDBGrid1->model()->index(0, column));
            QTest::keyClick(view->urDBGrid1, Qt::Key_Return);
            // Only a change of column within row 0 is asked for, since which column comes next
            // depends on the style.
            enterMoves =
                view->urDBGrid1->currentIndex().column() != column && view->urDBGrid1->currentIndex().row() == 0;
            OptionsHost::OnNextModal([&](QWidget *preview) {
                // Without a preview in the window the count stays 0, and the check at the end
                // fails.
                if (const auto *pages = preview->findChild<TQRPreview *>())
                    previewPages = pages->PageCount();
            });
            view->actReportView->trigger();

            // Printed from the data view's tool bar.
            m_dialogs->AnswerPrinter(u"LaserJet 4"_s);
            // The redirection to a file holds for every print that follows, so it is set just
            // around this one and cleared straight after.
            TQRPrinterSettings::SetPrintToPdfFile(pdf);
            view->actPrint->trigger();
            TQRPrinterSettings::SetPrintToPdfFile({});
        });
        PressKey(w, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
        // Checked first: if the view did not open or had no data, the recorded messages say why.
        QVERIFY2(rows > 0, qPrintable(m_dialogs->Messages().join(u'\n')));
        QVERIFY(dialogShown);
        QVERIFY(styleSaved);
        QVERIFY(sorted);
        QVERIFY(enterMoves);
        QVERIFY(previewPages > 0);
        // A named style is stored under the layout class, an underscore and the name. The file
        // without a name is the system style, which saving under a name must leave alone.
        QVERIFY(QFile::exists(StyleFolder() + u"Tfmtkqdrp11_月報.xml"_s));
        QVERIFY(!QFile::exists(StyleFolder() + u"Tfmtkqdrp11.xml"_s));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QProcess text;
        text.start(u"pdftotext"_s, {pdf, u"-"_s});
        // waitForFinished also gives false when the program could not be started, so a missing
        // tool ends in the skip and not in a wrong result. The limit is 60 seconds.
        if (text.waitForFinished(60000) && text.exitCode() == 0)
            QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(u"收入日報表"_s));
        else
            MOX_SKIP_OR_FAIL("pdftotext is not installed");
        // Once the data view has closed, the options window must not hold on to the layout it was
        // built from.
        QVERIFY(!w->Layout());
        QVERIFY2(m_dialogs->Messages().isEmpty(), qPrintable(m_dialogs->Messages().join(u'\n')));

        // Opened anew: the system style; the named style loads from the list,
        // which offers it and not the added information beside it.
        QStringList offered;
        bool styleShown = false;
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        OptionsHost::OnNextModal([&](QWidget *modal) {
            auto *view = qobject_cast<TRPDataView *>(modal);
            QVERIFY(view);
            // The style chosen last is not remembered: the view starts without a name and the
            // hidden column is back.
            QVERIFY(view->StyleName().isEmpty());
            QVERIFY(!view->urDBGrid1->horizontalHeader()->isSectionHidden(GridColumn(*view, hidden)));
            OptionsHost::OnNextModal([&](QWidget *listWindow) {
                auto *list = qobject_cast<TDataviewStyleList *>(listWindow);
                QVERIFY(list);
                for (int i = 0; i < list->lstStyleName->count(); ++i)
                    offered.append(list->lstStyleName->item(i)->text());
                QTest::mouseClick(list->rdoCustom, Qt::LeftButton);
                // The only style in the list is already filled in, so OK can follow without
                // typing.
                QCOMPARE(list->edtStyleName->text(), u"月報"_s);
                QTest::mouseClick(list->btnOK, Qt::LeftButton);
            });
            view->actLoadStyle->trigger();
            // All four parts of the loaded style must be there: the hidden column, the new
            // caption, the length of 40, and no modified mark, as loading is not a change by the
            // user.
            styleShown = view->urDBGrid1->horizontalHeader()->isSectionHidden(GridColumn(*view, hidden))
                         && HeaderText(*view, GridColumn(*view, renamed)) == u"單據號碼"_s
                         && view->Style()->GetFieldStyle(widened)->Length == 40 && !view->Style()->Modified();
        });
        PressKey(w, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(offered, QStringList{u"月報"_s});
        QVERIFY(styleShown);
        QVERIFY2(session.Log().ErrorCount() == 0, "the host logged an error");
        // The window is closed and the pending deletions are run while the session still exists;
        // it is destroyed at the end of this function.
        w->close();
        ProcessDeferredDeletes();
    }

    // A style file that does not read is told, kept, and the system style
    // shows; sizing and moving columns change the style; closing with a
    // modified style: cancel keeps the window, no closes without saving, yes
    // saves the style the next opening shows.
    void closingAndBrokenStyle()
    {
        const QString broken = StyleFolder() + u"Tfmtkqdrp11_壞.xml"_s;
        {
            // The inner block closes the file, so its content is on disk before the program reads
            // it.
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // XML that breaks off with its elements still open. The same bytes are compared at the
            // end to show that the file was not rewritten.
            file.write("<DATAPACKET Version=\"2.0\"><METADATA>");
        }
        THostSession session(Options(u"ADMIN"_s));
        QString error;
        QVERIFY2(session.Start(&error), qPrintable(error));
        QPointer<TRPBaseOpt> w = OpenWindow(session);
        QVERIFY(w);
        // Drops whatever was said while opening. From here message 0 is the one about the broken
        // style and message 1 the question on closing.
        m_dialogs->Clear();
        bool keptOpen = false;
        bool fellBack = false;
        bool moved = false;
        OptionsHost::OnNextModal([&](QWidget *modal) {
            auto *view = qobject_cast<TRPDataView *>(modal);
            QVERIFY(view);
            OptionsHost::OnNextModal([&](QWidget *listWindow) {
                auto *list = qobject_cast<TDataviewStyleList *>(listWindow);
                QVERIFY(list);
                QTest::mouseClick(list->rdoCustom, Qt::LeftButton);
                list->edtStyleName->setText(u"壞"_s);
                QTest::mouseClick(list->btnOK, Qt::LeftButton);
            });
            view->actLoadStyle->trigger();
            // No style name and exactly one message: the user was told once and the system style
            // is in use.
            fellBack = view->StyleName().isEmpty() && m_dialogs->Messages().size() == 1;
            // Sizing and moving columns in the grid changes the style.
            QHeaderView *header = view->urDBGrid1->horizontalHeader();
            const QString first = view->Style()->Styles().At(0).FieldName;
            const QString second = view->Style()->Styles().At(1).FieldName;
            const int character = view->urDBGrid1->fontMetrics().averageCharWidth();
            // The width formula backwards: with characters of 7 pixels the section becomes 239
            // wide, and (239 - 8) / 7 gives the length 33 expected below.
            header->resizeSection(GridColumn(*view, first), 33 * character + 8);
            // moveSection takes positions on screen, hence the visualIndex. The second field moves
            // to the front and gets Seq 1, which pushes the first to Seq 2.
            header->moveSection(header->visualIndex(GridColumn(*view, second)), 0);
            const TFieldStyle *sized = view->Style()->GetFieldStyle(first);
            moved = sized->Length == 33 && sized->Seq == 2 && view->Style()->GetFieldStyle(second)->Seq == 1
                    && view->Style()->Modified();
            // Answers the question raised by the close on the next line. Cancel must leave the
            // view on screen.
            m_dialogs->AnswerMessage(IDCANCEL);
            view->close();
            keptOpen = view->isVisible();
            // For the close that follows once this callback is over. Answered no, the view goes
            // away and no system style may be written, which is checked below.
            m_dialogs->AnswerMessage(IDNO);
        });
        PressKey(w, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY2(fellBack, qPrintable(m_dialogs->Messages().join(u'\n')));
        QVERIFY(moved);
        QVERIFY(keptOpen);
        QVERIFY(m_dialogs->Messages().at(1).contains(u"資料檢視格式已經修改"_s));
        QCOMPARE(ReadAll(broken), QByteArray("<DATAPACKET Version=\"2.0\"><METADATA>"));
        QVERIFY(!QFile::exists(StyleFolder() + u"Tfmtkqdrp11.xml"_s));

        // Answered yes, the system style is saved, and the next opening shows it.
        QString sizedField;
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        OptionsHost::OnNextModal([&](QWidget *modal) {
            auto *view = qobject_cast<TRPDataView *>(modal);
            QVERIFY(view);
            // Kept by name, so the next data view can be asked about the same field.
            sizedField = view->Style()->Styles().At(0).FieldName;
            const int character = view->urDBGrid1->fontMetrics().averageCharWidth();
            view->urDBGrid1->horizontalHeader()->resizeSection(GridColumn(*view, sizedField), 21 * character + 8);
            // Answers the question that comes when the view closes after this callback; yes writes
            // the file checked below.
            m_dialogs->AnswerMessage(IDYES);
        });
        PressKey(w, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(QFile::exists(StyleFolder() + u"Tfmtkqdrp11.xml"_s));
        bool shown = false;
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        OptionsHost::OnNextModal([&](QWidget *modal) {
            auto *view = qobject_cast<TRPDataView *>(modal);
            QVERIFY(view);
            const int character = view->urDBGrid1->fontMetrics().averageCharWidth();
            // Both sides are checked: the length read from the file and the width the grid made of
            // it. Nothing is changed here, so closing raises no question.
            shown = view->Style()->GetFieldStyle(sizedField)->Length == 21
                    && view->urDBGrid1->columnWidth(GridColumn(*view, sizedField)) == 21 * character + 8;
        });
        PressKey(w, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(shown);
        // Removed so that later tests start from the built-in system style again.
        QFile::remove(StyleFolder() + u"Tfmtkqdrp11.xml"_s);
        w->close();
        ProcessDeferredDeletes();
    }

    // moxhost's batch run writes the data view's grid with a named style.
    void batchDataView()
    {
        TDataViewStyleTable styles;
        TFieldStyle source;
        source.Seq = 1;
        source.FieldName = u"SOURCE"_s;
        // An invisible field must not take up a column in the workbook. The document number with
        // Seq 2 is therefore expected in the first column and the total in the second.
        source.Visible = false;
        TFieldStyle doc;
        doc.Seq = 2;
        doc.FieldName = u"KEA001"_s;
        doc.Caption = u"單號"_s;
        doc.Length = 16;
        TFieldStyle total;
        total.Seq = 3;
        total.FieldName = u"KEA025"_s;
        total.Caption = u"合計"_s;
        total.Length = 12;
        total.Align = TFieldStyle::alRight;
        total.NegStyle = TFieldStyle::nsParenthesesRed;
        for (const TFieldStyle &row : {source, doc, total})
            styles.Append(row);
        {
            // Saved in the same packet form as a style from the dialog, and closed by the inner
            // block before another process reads it.
            QFile file(StyleFolder() + u"Tfmtkqdrp11_批次.xml"_s);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(styles.ToPacket().toUtf8());
        }
        const QString xls = m_dir.filePath(u"dataview.xls"_s);
        const QStringList batch = {u"--install"_s,
                                   m_install,
                                   u"--company"_s,
                                   u"DEMO1"_s,
                                   u"--program"_s,
                                   u"KQDRP11"_s,
                                   u"--batch"_s,
                                   u"--date-from"_s,
                                   u"20240101"_s,
                                   u"--date-to"_s,
                                   u"20240131"_s,
                                   u"--data-view"_s,
                                   xls,
                                   u"--data-view-style"_s,
                                   u"批次"_s};
        // Runs the host as a separate process with up to three minutes to finish. The style and
        // the output reach it only through the command line and the folder.
        const ExportTest::TRun run = ExportTest::Run(BuildDir() + u"/bin/moxhost"_s, batch, 180000);
        QVERIFY2(run.Ok, qPrintable(run.Out + run.Err));
        const QString python = ExportTest::PythonWith(u"xlrd"_s);
        if (python.isEmpty())
            MOX_SKIP_OR_FAIL("python3-xlrd is needed");
        // With -c the script's first argument is the workbook. xlrd's log goes to the error
        // output, so a complaint about the file's structure fails the check even if the rows could
        // be read.
        const ExportTest::TRun read = ExportTest::Run(python, {u"-c"_s, QString::fromUtf8(SheetScript), xls});
        QVERIFY2(read.Ok && read.Err.isEmpty(), qPrintable(read.Err));
        const QJsonArray rows = QJsonDocument::fromJson(read.Out.toUtf8()).array();
        QVERIFY(rows.size() > 1);
        const QJsonArray titles = rows.at(0).toArray();
        // Each cell is a list of type, value and format, so at(1) is the value shown. Row 0 has
        // the captions of the style, not the field names.
        QCOMPARE(titles.at(0).toArray().at(1).toString(), u"單號"_s);
        QCOMPARE(titles.at(1).toArray().at(1).toString(), u"合計"_s);
        for (const QJsonValue &title : titles)
            QVERIFY(title.toArray().at(1).toString() != u"SOURCE"_s);
        const QJsonArray first = rows.at(1).toArray();
        QVERIFY(first.at(0).toArray().at(1).toString().startsWith(u"SA"_s));
        QCOMPARE(first.at(1).toArray().at(0).toInt(), 2); // a number cell
        // Negative totals show in parentheses: a format with a negative section.
        const QString format = first.at(1).toArray().at(2).toString();
        // Takes what follows the first semicolon, the part of a number format for negatives:
        // 0.00;(0.00) gives (0.00). A format without a semicolon gives an empty text and fails.
        QVERIFY2(format.section(u';', 1).contains(u'('), qPrintable(format));

        // A style that does not read fails the run and leaves no file.
        {
            // Opening for writing empties the file first, so only the broken start of a packet is
            // left.
            QFile file(StyleFolder() + u"Tfmtkqdrp11_批次.xml"_s);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<DATAPACKET");
        }
        const QString none = m_dir.filePath(u"none.xls"_s);
        QStringList broken = batch;
        // Only the output path changes, so the broken style is the one difference that can make
        // this run fail. A new name also makes sure that no file from the first run is found
        // below.
        broken[broken.indexOf(xls)] = none;
        const ExportTest::TRun failed = ExportTest::Run(BuildDir() + u"/bin/moxhost"_s, broken, 180000);
        QVERIFY(!failed.Ok);
        // The output has to name the style file, so that whoever runs the batch knows which one to
        // look at.
        QVERIFY2(QString(failed.Out + failed.Err).contains(u"Tfmtkqdrp11_批次.xml"_s),
                 qPrintable(failed.Out + failed.Err));
        QVERIFY(!QFile::exists(none));
    }

    void onlyWithTheOutputRight()
    {
        THostSession session(Options(u"VIEWER"_s));
        QString error;
        QVERIFY2(session.Start(&error), qPrintable(error));
        QPointer<TRPBaseOpt> w = OpenWindow(session);
        QVERIFY(w);
        bool opened = false;
        // Here the callback should not run at all. The timer it hangs on is kept in order to stop
        // it later.
        QTimer *watch = OptionsHost::OnNextModal([&](QWidget *) { opened = true; });
        PressKey(w, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
        // Gives the event loop a moment, so a data view that opens late is noticed too.
        QTest::qWait(50);
        // The callback refers to a local variable; without this a later modal window could still
        // call it after the function has returned.
        delete watch;
        QVERIFY(!opened);
        // The refusal must come before the layout is created, not just before the view is shown.
        QVERIFY(!w->Layout());
        w->close();
        ProcessDeferredDeletes();
    }
};

MOX_GUARDED_TEST_MAIN(tst_Kqdrp11oDataView)
#include "tst_kqdrp11o_dataview.moc"
