// The daily income report's exports as a clerk makes them: in moxhost on the
// demo companies, from the options window's toolbar and from the preview's
// Save, each file opened by its real reader and compared with the report
// the printer gets (a PDF file): the text file's pages, the RTF converted by
// LibreOffice with the PDF's page count and every text, the workbook read by
// xlrd with its amounts as numbers that sum to the printed total, the HTML's
// numbers. Message boxes and save dialogs answer from the scripted dialog
// service, except the one save dialog shown for real and kept as a picture.

#include "tst_rpbaseopt_windows.h"

#include "controls/urEdit.h"
#include "demo/DemoInstallation.h"
#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "outside/host_app/MainForm.h"
#include "platform/os/Big5.h"
#include "platform/os/IniFile.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"
#include "report/RPPreviewF.h"
#include "report/RPToolbarT.h"
#include "tests/support/ExternalReaders.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::Control;

namespace {

// Every cell of every sheet: sheet, row, column, xlrd type (1 text, 2
// number), value and number format.
const char *const WorkbookScript = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=sys.stderr)
cells = []
for s, sh in enumerate(book.sheets()):
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
            cells.append([s, r, c, cell.ctype, cell.value, fmt])
print(json.dumps({'sheets': book.nsheets, 'cells': cells}))
)PY";

// The texts of an HTML document as a browser shows them, one per element.
const char *const HtmlScript = R"PY(
import json, sys
from html.parser import HTMLParser
class Texts(HTMLParser):
    def __init__(self):
        super().__init__()
        self.texts = []
        self.skip = 0
    def handle_starttag(self, tag, attrs):
        if tag in ('style', 'script', 'title'):
            self.skip += 1
    def handle_endtag(self, tag):
        if tag in ('style', 'script', 'title'):
            self.skip -= 1
    def handle_data(self, data):
        if not self.skip and data.strip():
            self.texts.append(data.strip())
parser = Texts()
parser.feed(open(sys.argv[1], encoding=sys.argv[2]).read())
print(json.dumps(parser.texts))
)PY";

// One cell that is not empty, as ReadWorkbook takes it from the script's output. Row and Column
// count from 0, and depending on IsNumber either Number or Text is filled while the other keeps
// its default.
struct TCell
{
    int Sheet = 0;
    int Row = 0;
    int Column = 0;
    // True only for xlrd's type 2. A cell of xlrd's date type would count as text here, with an
    // empty Text, because its JSON value is no string.
    bool IsNumber = false;
    double Number = 0;
    QString Text;
    // The number format belonging to the cell's style, such as #,##0.00, not the formatted value.
    QString Format;
};

// Numbers as the report prints them: "1,234.50", "-12", "0.00".
const QRegularExpression &PrintedNumber()
{
    // Either digits grouped in threes or digits without commas. "1,234.50" and "1234.5" match,
    // "1,23" and "2024/01/05" don't. The anchors make the whole word count, so parts of codes and
    // dates are not taken for numbers.
    static const QRegularExpression number(u"^-?[0-9]{1,3}(,[0-9]{3})*(\\.[0-9]+)?$|^-?[0-9]+(\\.[0-9]+)?$"_s);
    return number;
}

// The lines of a page as a reader shows them: blanks left out (texts of two
// controls that touch read joined in a PDF), the print stamp's time too.
QStringList Lines(const QString &page)
{
    static const QRegularExpression time(u"[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?"_s);
    static const QRegularExpression blanks(u"\\s+"_s);
    QStringList lines;
    for (QString line : page.split(u'\n')) {
        // The time goes first, while blanks still separate it from its neighbours: "5 9:30"
        // without its blank would read "59:30" and lose the 5 as well.
        line.remove(time).remove(blanks);
        // Lines left empty are dropped, so the number of blank lines between two texts doesn't
        // matter in a comparison.
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

// Gives the text of each page, or an empty list if pdftotext fails. The option -layout keeps texts
// of one line together, and the final "-" sends the result to standard output.
QStringList PdfPages(const QString &pdf)
{
    const ExportTest::TRun text = ExportTest::Run(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!text.Ok)
        return {};
    // pdftotext ends every page with a form feed, so three pages split into four pieces, the last
    // one empty. Only that one piece is removed, and a blank last page still counts.
    QStringList pages = text.Out.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The text frames of each page of an RTF file, in points.
QList<QList<QRectF>> RtfFrames(const QByteArray &rtf)
{
    // The four control words must follow each other directly and in this order. A frame written in
    // another order would be missed.
    static const QRegularExpression frame(u"\\\\posx(-?[0-9]+)\\\\posy(-?[0-9]+)\\\\absw([0-9]+)\\\\absh(-?[0-9]+)"_s);
    QList<QList<QRectF>> pages;
    // QByteArray splits at a single character, so each section break is first replaced by a byte
    // that doesn't occur in RTF text. Two breaks give three entries, and a section without frames
    // still gives an empty one.
    const QList<QByteArray> sections = QByteArray(rtf).replace("\\sect\\sectd", "\x01").split('\x01');
    for (const QByteArray &section : sections) {
        QList<QRectF> frames;
        QRegularExpressionMatchIterator it = frame.globalMatch(QString::fromLatin1(section));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // RTF measures in twips, twenty to a point, so 1440 becomes 72. A negative height
            // means an exact one, hence the absolute value.
            frames.append(QRectF(m.captured(1).toDouble() / 20, m.captured(2).toDouble() / 20,
                                 m.captured(3).toDouble() / 20, std::abs(m.captured(4).toDouble()) / 20));
        }
        pages.append(frames);
    }
    return pages;
}

// Turns "1,234.50" into 1234.5. The parameter is a copy because remove changes it; text that is no
// number gives 0.
double PrintedValue(QString text)
{
    return text.remove(u',').toDouble();
}

// The scripted dialogs, but the save dialog is the desktop's own.
class TDesktopSaveDialog : public TScriptedDialogService
{
public:
    QString SaveFileName(const TFileDialogRequest &request, int &filterIndex) override
    {
        // Only this call leaves the script. Messages are still answered by the base class, so a
        // save through the real dialog doesn't stop at a message box.
        return TQtDialogService().SaveFileName(request, filterIndex);
    }
};

// The file's kind by its first bytes.
QString KindOf(const QString &file)
{
    const QByteArray head = TestSupport::ReadAll(file).left(16);
    if (head.startsWith("{\\rtf1"))
        return u"rtf"_s;
    if (head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return u"xls"_s;
    if (head.startsWith("<!DOCTYPE html") || head.startsWith("<html"))
        return u"htm"_s;
    // Plain text has no mark of its own: whatever is not empty and matches none of the above
    // counts as text. An empty head gives an empty kind, which no expected value matches.
    return head.isEmpty() ? QString() : u"txt"_s;
}

// A picture of the dialog with its file type list dropped down.
QImage PictureWithTypes(QFileDialog *dialog)
{
    auto *types = dialog->findChild<QComboBox *>(u"fileTypeCombo"_s);
    QImage picture = dialog->grab().toImage();
    if (!types)
        return picture;
    // The dropped list is a window of its own and would be missing from a picture of the dialog.
    // It is therefore grabbed separately and painted in at its place.
    types->showPopup();
    QCoreApplication::processEvents();
    QWidget *list = types->view()->window();
    const QImage dropped = list->grab().toImage();
    const QPoint at = list->mapToGlobal(QPoint()) - dialog->mapToGlobal(QPoint());
    // The canvas grows to the right and downwards as needed: a list 80 high that begins at 380
    // needs 460, even if the dialog is only 400 high.
    QImage both(std::max(picture.width(), at.x() + dropped.width()),
                std::max(picture.height(), at.y() + dropped.height()), QImage::Format_ARGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, picture);
    painter.drawImage(at, dropped);
    painter.end();
    // The caller goes on working with the dialog, so the list is closed again.
    types->hidePopup();
    return both;
}

} // namespace

// Each test opens the report with Open, prints it through PrintedPages as the reference, and then
// lets Export write the formats it compares. Scripted answers, installation and tool paths are
// shared, while session and window belong to one test and are torn down by Close. Both printing
// and exporting go through the window's toolbar action, so a window must be open before either is
// called.
class tst_Kqdrp11oExports : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_install;
    TScriptedDialogService *m_dialogs = nullptr;
    QString m_python;
    QString m_soffice;
    std::unique_ptr<THostSession> m_session;
    QPointer<TRPBaseOpt> m_window;

    // The name contains the company, so the rows of a test don't overwrite each other's files.
    // pageTotals passes a made-up company name to keep its files apart too.
    QString Artefact(const QString &company, const QString &extension) const
    {
        return TestSupport::Artefact(u"tst_kqdrp11o_exports_"_s + company + u'.' + extension);
    }

    // Opens the report in a host session on the company, for January's first half.
    bool Open(const QString &company)
    {
        // Ends an earlier session before the new one is created.
        Close();
        THostOptions options;
        options.Install = m_install;
        options.Company = company;
        options.User = u"ADMIN"_s;
        m_session = std::make_unique<THostSession>(options);
        QString error;
        if (!m_session->Start(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        Q_EMIT m_session->MainForm()->OpenRequested(u"KQDRP11"_s);
        // The window is found among the visible top-level windows by its object name. If there is
        // none, m_window stays null and Open fails.
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->objectName() == u"optkqdrp11" && window->isVisible())
                m_window = qobject_cast<TRPBaseOpt *>(window);
        }
        if (!m_window)
            return false;
        // SetText takes western dates of eight digits for both companies, also for the one that
        // prints ROC years.
        Control<TurDateEdit>(m_window, u"edDate01")->SetText(u"20240101"_s);
        Control<TurDateEdit>(m_window, u"edDate02")->SetText(u"20240115"_s);
        return true;
    }

    // Works with nothing open as well, since m_window is null then. The window is closed and its
    // deferred deletion carried out before the session goes.
    void Close()
    {
        if (m_window)
            m_window->close();
        TestSupport::ProcessDeferredDeletes();
        m_session.reset();
    }

    // The report as the printer gets it.
    QStringList PrintedPages(const QString &company)
    {
        const QString pdf = Artefact(company, u"pdf"_s);
        // Without this, a print that fails could leave the PDF of an earlier run to be read as the
        // reference.
        QFile::remove(pdf);
        // The PDF target is a static printer setting, not one of this window. It has to be cleared
        // right after printing, or later prints would go to this file too.
        TQRPrinterSettings::SetPrintToPdfFile(pdf);
        m_window->DoToolbarAction(m_window->Toolbar(), 4);
        TQRPrinterSettings::SetPrintToPdfFile({});
        return PdfPages(pdf);
    }

    // Exports from the toolbar; true when the file was written and the
    // success message said so.
    bool Export(int code, const QString &file)
    {
        // An old file would otherwise pass the size check below even if nothing had been written.
        QFile::remove(file);
        // Clear has to come before AnswerFile, and it also drops the messages of an earlier export
        // that would spoil the exact comparison below.
        m_dialogs->Clear();
        m_dialogs->AnswerFile(file);
        // The tests pass 20 for RTF, 21 for the workbook, 22 for HTML and 23 for text.
        m_window->DoToolbarAction(m_window->Toolbar(), code);
        const QStringList messages = m_dialogs->Messages();
        // The whole list is compared: one message more, such as a warning beside the success,
        // makes the export count as failed.
        if (messages != QStringList{u"匯出檔案"_s + file + u"成功!"_s}) {
            qWarning("messages: %s", qPrintable(messages.join(u" | "_s)));
            return false;
        }
        return QFileInfo(file).size() > 0;
    }

    // Returns the cells in the order the script walks them, row by row and from left to right. On
    // failure the list is empty and the sheets argument is left as it was.
    QList<TCell> ReadWorkbook(const QString &file, int *sheets = nullptr)
    {
        const ExportTest::TRun run = ExportTest::Run(m_python, {u"-c"_s, QString::fromUtf8(WorkbookScript), file});
        // The script sends xlrd's log to standard error, so a mere warning about the file's
        // structure counts as a failure too.
        if (!run.Ok || !run.Err.isEmpty()) {
            qWarning("xlrd: %s", qPrintable(run.Err));
            return {};
        }
        const QJsonObject root = QJsonDocument::fromJson(run.Out.toUtf8()).object();
        if (sheets)
            *sheets = root.value(u"sheets"_s).toInt();
        QList<TCell> cells;
        for (const QJsonValue &value : root.value(u"cells"_s).toArray()) {
            const QJsonArray a = value.toArray();
            // The positions follow the list that the script appends for each cell: sheet, row,
            // column, type, value, format. A change there has to be made here as well.
            TCell cell{a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt() == 2, 0, {}, a[5].toString()};
            if (cell.IsNumber)
                cell.Number = a[4].toDouble();
            else
                cell.Text = a[4].toString();
            cells.append(cell);
        }
        return cells;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_install = m_dir.filePath(u"install"_s);
        TDemoOptions options;
        options.Out = m_install;
        // The tests need at least two pages and more than 20 detail lines from each company's
        // first half of January, so this number can't be lowered freely.
        options.Lines = 300;
        options.ModulesFrom = qEnvironmentVariable("MOX_BUILD_DIR", QDir::currentPath()) + u"/bin"_s;
        QString error;
        QVERIFY2(DemoInstallation::Create(options, &error), qPrintable(error));
        m_dialogs = TestSupport::UseScriptedDialogs();
        m_python = ExportTest::PythonWith(u"xlrd"_s);
        m_soffice = QStandardPaths::findExecutable(u"soffice"_s);
        // Checked once here for all tests, because each of them needs at least one of these
        // programs.
        if (m_python.isEmpty() || m_soffice.isEmpty() || QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            MOX_SKIP_OR_FAIL("python3-xlrd, LibreOffice (soffice) and pdftotext are needed");
    }

    void cleanup() { Close(); }

    void exports_data()
    {
        // workbook_data and html_data call this as well, so a row added here runs in all three
        // tests.
        QTest::addColumn<QString>("company");
        QTest::newRow("DEMO1 (DA1, western dates)") << u"DEMO1"_s;
        QTest::newRow("DEMO2 (DA2, ROC dates)") << u"DEMO2"_s;
    }

    void exports()
    {
        QFETCH(QString, company);
        QVERIFY(Open(company));
        const QStringList printed = PrintedPages(company);
        // With a single page the page breaks of the exports would not be tested at all.
        QVERIFY2(printed.size() >= 2, "the report has a page or none");

        // Text: the printed pages, page by page, with the same words.
        const QString text = Artefact(company, u"txt"_s);
        QVERIFY(Export(23, text));
        // Nothing is removed from the end here, unlike in PdfPages: form feeds may stand only
        // between the pages. One after the last page would add an element and fail the next check.
        QStringList textPages = Big5::decode(TestSupport::ReadAll(text)).split(u'\f');
        // The sizes must agree before the loop, which uses the printed page's index in both lists.
        QCOMPARE(textPages.size(), printed.size());
        for (qsizetype p = 0; p < printed.size(); ++p)
            QCOMPARE(Lines(textPages.at(p)), Lines(printed.at(p)));

        // RTF: LibreOffice makes as many pages of it, with every text.
        const QString rtf = Artefact(company, u"rtf"_s);
        QVERIFY(Export(20, rtf));
        QTemporaryDir work;
        // The profile in the temporary folder keeps the conversion apart from the user's own
        // LibreOffice settings and from an instance that may be running.
        const ExportTest::TRun convert =
            ExportTest::Run(m_soffice,
                            {u"-env:UserInstallation=file://"_s + work.path() + u"/profile"_s, u"--headless"_s,
                             u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, work.path(), rtf},
                            240000);
        // LibreOffice names its result after the source file with the new extension, and
        // completeBaseName cuts off only the last suffix.
        const QString rtfPdf = work.path() + u"/"_s + QFileInfo(rtf).completeBaseName() + u".pdf"_s;
        QVERIFY2(convert.Ok && QFile::exists(rtfPdf), qPrintable(convert.Err));
        // QFile::copy doesn't overwrite, so an earlier copy has to go first. The copy is made
        // before the comparisons, because the work folder disappears when the test ends, even by a
        // failed check.
        QFile::remove(Artefact(company, u"rtf.pdf"_s));
        QFile::copy(rtfPdf, Artefact(company, u"rtf.pdf"_s));
        const QStringList rtfPages = PdfPages(rtfPdf);
        QCOMPARE(rtfPages.size(), printed.size());
        for (qsizetype p = 0; p < printed.size(); ++p)
            QCOMPARE(Lines(rtfPages.at(p)), Lines(printed.at(p)));
        // Every text fully visible: no word runs into another ...
        const auto rtfWords = ExportTest::PdfWords(rtfPdf);
        QCOMPARE(rtfWords.size(), printed.size());
        for (qsizetype p = 0; p < rtfWords.size(); ++p) {
            const auto &words = rtfWords.at(p);
            for (qsizetype i = 0; i < words.size(); ++i) {
                // Starting at i + 1 looks at each pair once and never compares a word with itself.
                for (qsizetype j = i + 1; j < words.size(); ++j) {
                    // Words of one line share their height; of neighbouring lines, at most
                    // what a descender reaches into the line below.
                    const QRectF common = words.at(i).Box.intersected(words.at(j).Box);
                    const double lower = std::min(words.at(i).Box.height(), words.at(j).Box.height());
                    // Two words may overlap by less than half a point in width, or by less than 30
                    // percent of the lower one's height. With boxes 10 high, a common strip of 2
                    // passes and one of 4 fails if it is also wide enough. Boxes that don't meet
                    // have no common width and pass.
                    QVERIFY2(
                        common.width() < 0.5 || common.height() < lower * 0.3,
                        qPrintable(u"page %1: %2 runs into %3"_s.arg(p + 1).arg(words.at(i).Text, words.at(j).Text)));
                }
            }
        }

        // ... and no frame covers another one's text: the reader draws them opaque.
        const QList<QList<QRectF>> frames = RtfFrames(TestSupport::ReadAll(rtf));
        // A section stands for a page, so a missing or extra section break shows up here.
        QCOMPARE(frames.size(), printed.size());
        for (const QList<QRectF> &page : frames) {
            for (qsizetype i = 0; i < page.size(); ++i) {
                for (qsizetype j = i + 1; j < page.size(); ++j) {
                    // Frames of one line; those of neighbouring lines may touch as the
                    // report's own boxes do.
                    const QRectF common = page.at(i).intersected(page.at(j));
                    const double lower = std::min(page.at(i).height(), page.at(j).height());
                    // The same limits as for the words: for two frames 12 points high, the common
                    // part may be up to 3.6 high. Frames that only touch side by side have no
                    // common width.
                    QVERIFY2(common.width() < 0.5 || common.height() < lower * 0.3,
                             qPrintable(u"frames at %1,%2 and %3,%4 overlap"_s.arg(page.at(i).x())
                                            .arg(page.at(i).y())
                                            .arg(page.at(j).x())
                                            .arg(page.at(j).y())));
                }
            }
        }
    }

    void previewSave()
    {
        QVERIFY(Open(u"DEMO2"_s));
        QTemporaryDir saved;
        QStringList kinds;
        QStringList filters;
        QString typed;
        QString typedKind;
        QString proposed;
        // Set before the toolbar action below, which opens the preview and returns only after it
        // has closed.
        OptionsHost::OnNextModal([&](QWidget *modal) {
            auto *preview = qobject_cast<TRPPreview *>(modal);
            if (!preview)
                return;
            // A name typed without extension, saved as the type chosen.
            for (int type = 1; type <= 4; ++type) {
                const QString file = saved.filePath(u"rep%1"_s.arg(type));
                // Cleared in every round, so that the first record and the list of messages belong
                // to this type alone.
                m_dialogs->Clear();
                m_dialogs->AnswerFile(file, type);
                preview->actSave->trigger();
                // The answer was a name without extension; the record must hold the name with the
                // extension added. If no dialog came up, value(0) gives an empty record instead of
                // failing.
                const QString written = m_dialogs->Records().value(0).file;
                // The preview's message ends without the exclamation mark that Export expects from
                // the toolbar. A type whose message differs is left out of the list, and the
                // comparison at the end then fails.
                if (m_dialogs->Messages() == QStringList{u"匯出檔案"_s + written + u"成功"_s})
                    kinds.append(QFileInfo(written).suffix() + u'=' + KindOf(written));
            }
            // The desktop's dialog: every type listed; Excel chosen, "rep" typed.
            std::unique_ptr<TDialogService> scripted = Dialogs::SetService(std::make_unique<TDesktopSaveDialog>());
            // Triggering the save blocks in the dialog's own event loop, so the timer is started
            // first and fires inside that loop. The captured locals live on until the trigger
            // returns.
            QTimer::singleShot(0, [&] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                filters = dialog->nameFilters();
                PictureWithTypes(dialog).save(TestSupport::Artefact(u"tst_kqdrp11o_exports_savedialog.png"_s));
                // Choosing the type as a user does: the proposed name follows it.
                auto *types = dialog->findChild<QComboBox *>(u"fileTypeCombo"_s);
                auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
                if (!types || !name)
                    return;
                // Index 1 is the second filter, Excel. Changing the index in code doesn't emit the
                // signals for a user's choice, so the next two lines emit them by hand.
                types->setCurrentIndex(1);
                Q_EMIT types->activated(1);
                Q_EMIT types->textActivated(types->currentText());
                // Read before "rep" replaces it further down; this is the name the dialog made for
                // the Excel type.
                proposed = name->text();
                dialog->setDirectory(saved.path());
                name->setText(u"rep"_s);
                // accept is protected in QFileDialog, so it is called by name through the
                // meta-object system.
                QMetaObject::invokeMethod(dialog, "accept");
            });
            preview->actSave->trigger();
            // Puts the scripted service back before the handler ends, since m_dialogs points to it
            // and the later tests need it. The desktop service is destroyed here.
            Dialogs::SetService(std::move(scripted));
            typed = saved.filePath(u"rep.xls"_s);
            typedKind = KindOf(typed);
        });
        m_window->DoToolbarAction(m_window->Toolbar(), 17);
        // The order is that of the type numbers 1 to 4, the same as in the filter list below.
        QCOMPARE(kinds, (QStringList{u"rtf=rtf"_s, u"xls=xls"_s, u"txt=txt"_s, u"htm=htm"_s}));
        QCOMPARE(filters, (QStringList{u"Word RTF Document (*.rtf)"_s, u"Excel Spreadsheet (*.xls)"_s,
                                       u"Text File (*.txt)"_s, u"HTML Document (*.htm)"_s}));
        QVERIFY2(proposed.endsWith(u".xls"_s), qPrintable(proposed));
        QCOMPARE(typedKind, u"xls"_s);
    }

    // With "PrintTotalCount" on, every export numbers its pages n/N as the
    // printed report does.
    void pageTotals()
    {
        // The folder is that of the user ADMIN, with whom Open starts the session.
        const QString userFolder = m_install + u"/RPTFORMAT/ADMIN/"_s;
        QVERIFY(QDir().mkpath(userFolder));
        IniFile margins;
        margins.writeString(u"optkqdrp11"_s, u"PrintTotalCount"_s, u"T"_s);
        QVERIFY(margins.saveAs(userFolder + u"MarginSettings.ini"_s));
        struct TRestore
        {
            QString File;
            // Removes the setting however the test ends, also after a failed check. The
            // installation is shared, and the other tests would otherwise run with page totals.
            ~TRestore() { QFile::remove(File); }
        } restore{userFolder + u"MarginSettings.ini"_s};
        QVERIFY(Open(u"DEMO2"_s));
        // Used only for the artefacts' names; the session runs on DEMO2.
        const QString company = u"DEMO2_total"_s;
        const QStringList printed = PrintedPages(company);
        const int pages = int(printed.size());
        QVERIFY(pages > 1);
        QStringList expected;
        // Three pages give 1/3, 2/3 and 3/3.
        for (int p = 1; p <= pages; ++p)
            expected.append(u"%1/%2"_s.arg(p).arg(pages));
        static const QRegularExpression pageNo(u"頁次:\\s*([0-9]+/[0-9]+)"_s);
        // Collects the numbers in reading order across all the texts. A list of pages and a single
        // string with the whole document therefore give the same result.
        auto numbers = [](const QStringList &texts) {
            QStringList found;
            for (const QString &text : texts) {
                QRegularExpressionMatchIterator it = pageNo.globalMatch(text);
                while (it.hasNext())
                    found.append(it.next().captured(1));
            }
            return found;
        };
        QCOMPARE(numbers(printed), expected);

        const QString text = Artefact(company, u"txt"_s);
        QVERIFY(Export(23, text));
        QCOMPARE(numbers({Big5::decode(TestSupport::ReadAll(text))}), expected);

        const QString rtf = Artefact(company, u"rtf"_s);
        QVERIFY(Export(20, rtf));
        QTemporaryDir work;
        const ExportTest::TRun convert =
            ExportTest::Run(m_soffice,
                            {u"-env:UserInstallation=file://"_s + work.path() + u"/profile"_s, u"--headless"_s,
                             u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, work.path(), rtf},
                            240000);
        QVERIFY2(convert.Ok, qPrintable(convert.Err));
        QCOMPARE(numbers(PdfPages(work.path() + u"/"_s + QFileInfo(rtf).completeBaseName() + u".pdf"_s)), expected);

        const QString html = Artefact(company, u"htm"_s);
        QVERIFY(Export(22, html));
        const ExportTest::TRun run =
            ExportTest::Run(m_python, {u"-c"_s, QString::fromUtf8(HtmlScript), html, u"big5"_s});
        QVERIFY2(run.Ok, qPrintable(run.Err));
        QStringList texts;
        for (const QJsonValue &text : QJsonDocument::fromJson(run.Out.toUtf8()).array())
            texts.append(text.toString());
        // Caption and number may be in different elements, so the texts are joined with blanks,
        // which the pattern allows between the two.
        QCOMPARE(numbers({texts.join(u' ')}), expected);

        const QString xls = Artefact(company, u"xls"_s);
        QVERIFY(Export(21, xls));
        // The page number is a text of its own beside its caption.
        static const QRegularExpression pageOfPages(u"^[0-9]+/[0-9]+$"_s);
        QStringList cells;
        // The cells come row by row, so the page numbers are found in page order. Dates with two
        // slashes don't fit the pattern.
        for (const TCell &cell : ReadWorkbook(xls)) {
            if (!cell.IsNumber && pageOfPages.match(cell.Text).hasMatch())
                cells.append(cell.Text);
        }
        QCOMPARE(cells, expected);
    }

    void workbook_data() { exports_data(); }

    void workbook()
    {
        QFETCH(QString, company);
        QVERIFY(Open(company));
        const QStringList printed = PrintedPages(company);
        QVERIFY(!printed.isEmpty());
        static const QRegularExpression grandTotal(u"彙總金額：\\s*([-0-9,.]+)"_s);
        // The grand total stands on the last printed page; its digits are kept as text, for
        // comparing both the value and the way LibreOffice shows it.
        const QRegularExpressionMatch printedTotal = grandTotal.match(printed.last());
        QVERIFY2(printedTotal.hasMatch(), qPrintable(printed.last()));

        const QString file = Artefact(company, u"xls"_s);
        QVERIFY(Export(21, file));
        int sheets = 0;
        const QList<TCell> cells = ReadWorkbook(file, &sheets);
        QVERIFY(!cells.isEmpty());
        // The helpers below look only at row and column, which is unambiguous because there is a
        // single sheet.
        QCOMPARE(sheets, 1);
        // Finds the first cell with exactly this text. The pointers stay valid because the list is
        // constant.
        auto textCell = [&cells](const QString &text) -> const TCell * {
            for (const TCell &cell : cells) {
                if (!cell.IsNumber && cell.Text == text)
                    return &cell;
            }
            return nullptr;
        };
        // Null also stands for an empty cell, since the script leaves those out, so callers check
        // the result before using it.
        auto cellAt = [&cells](int row, int column) -> const TCell * {
            for (const TCell &cell : cells) {
                if (cell.Row == row && cell.Column == column)
                    return &cell;
            }
            return nullptr;
        };
        // A column per control: quantity and unit apart, under their captions.
        const TCell *quantity = textCell(u"數量"_s);
        const TCell *unit = textCell(u"單位"_s);
        const TCell *price = textCell(u"單價"_s);
        const TCell *amount = textCell(u"金額"_s);
        // The caption of this column differs between the two companies.
        const TCell *docNo = textCell(company == u"DEMO1" ? u"銷/退貨單號"_s : u"銷貨單號"_s);
        const TCell *itemNo = textCell(u"品號"_s);
        QVERIFY(quantity && unit && price && amount && docNo && itemNo);
        QCOMPARE(unit->Column, quantity->Column + 1);

        int lines = 0;
        int gifts = 0;
        double dayTotals = 0;
        for (const TCell &cell : cells) {
            const TCell *item = cellAt(cell.Row, itemNo->Column);
            // Only the unit cell triggers the check, so each detail row counts once. Caption and
            // total rows drop out because their item column doesn't begin with G.
            if (cell.Column == unit->Column && !cell.IsNumber && item && item->Text.startsWith(u'G')) {
                // A detail line: its amounts are numbers with the report's formats,
                // its codes and names text.
                ++lines;
                const TCell *q = cellAt(cell.Row, quantity->Column);
                const TCell *a = cellAt(cell.Row, amount->Column);
                const TCell *p = cellAt(cell.Row, price->Column);
                QVERIFY(q && q->IsNumber && q->Format == u"#,##0"_s);
                QVERIFY(a && a->IsNumber && a->Format.startsWith(u"#,##0"_s));
                QVERIFY(p);
                // A gift line shows a word in place of its price, so text is allowed here, but
                // only this one.
                if (!p->IsNumber) {
                    QCOMPARE(p->Text, u"贈品"_s);
                    ++gifts;
                } else {
                    QCOMPARE(p->Format, u"#,##0.00"_s);
                }
            }
            if (!cell.IsNumber && cell.Text == u"累計金額："_s) {
                const TCell *total = cellAt(cell.Row, amount->Column);
                QVERIFY(total && total->IsNumber);
                dayTotals += total->Number;
            }
            static const QRegularExpression documentNumber(u"[A-Z]{2}[0-9]{13}$"_s);
            // The captions can occur again further down, so cells with the caption's text are
            // passed over. Everything else below the first caption has to end in two capitals and
            // 13 digits, and be text.
            if (cell.Column == docNo->Column && cell.Row > docNo->Row && cell.Text != docNo->Text)
                QVERIFY2(!cell.IsNumber && documentNumber.match(cell.Text).hasMatch(), qPrintable(cell.Text));
        }
        // The checks in the loop would pass without a single matching row. These two counts make
        // sure that detail lines and gifts were really seen.
        QVERIFY(lines > 20);
        QVERIFY(gifts > 0);
        // The day totals sum to the grand total, which is the printed one.
        const TCell *totalCaption = nullptr;
        for (const TCell &cell : cells) {
            // The caption may have words before it, hence endsWith; if several cells match, the
            // last one is taken.
            if (!cell.IsNumber && cell.Text.endsWith(u"彙總金額："_s))
                totalCaption = &cell;
        }
        QVERIFY(totalCaption);
        const TCell *total = cellAt(totalCaption->Row, amount->Column);
        QVERIFY(total && total->IsNumber);
        QCOMPARE(total->Number, PrintedValue(printedTotal.captured(1)));
        // Sums of decimal fractions are not exact in binary, so a difference below half a cent is
        // allowed.
        QVERIFY(std::abs(dayTotals - total->Number) < 0.005);

        // LibreOffice shows the numbers as the report printed them.
        QTemporaryDir work;
        const ExportTest::TRun convert = ExportTest::Run(
            m_soffice,
            {u"-env:UserInstallation=file://"_s + work.path() + u"/profile"_s, u"--headless"_s, u"--convert-to"_s,
             u"csv:Text - txt - csv (StarCalc):44,34,76"_s, u"--outdir"_s, work.path(), file},
            240000);
        // The result is decoded as UTF-8, so the character set in the filter options above and
        // this call have to agree.
        const QString csv = QString::fromUtf8(
            TestSupport::ReadAll(work.path() + u"/"_s + QFileInfo(file).completeBaseName() + u".csv"_s));
        QVERIFY2(convert.Ok && !csv.isEmpty(), qPrintable(convert.Err));
        const QStringList csvLines = csv.split(u'\n');
        // Caption and total must be on the same line. The total is expected in quotes, as a field
        // that contains the separating comma gets them, such as "1,234".
        QVERIFY2(std::any_of(csvLines.cbegin(), csvLines.cend(),
                             [&](const QString &line) {
                                 return line.contains(u"彙總金額："_s)
                                        && line.contains(u"\"%1\""_s.arg(printedTotal.captured(1)));
                             }),
                 qPrintable(csv.right(300)));
    }

    void html_data() { exports_data(); }

    void html()
    {
        QFETCH(QString, company);
        QVERIFY(Open(company));
        const QStringList printed = PrintedPages(company);
        const QString file = Artefact(company, u"htm"_s);
        QVERIFY(Export(22, file));
        const ExportTest::TRun run =
            ExportTest::Run(m_python, {u"-c"_s, QString::fromUtf8(HtmlScript), file, u"big5"_s});
        QVERIFY2(run.Ok, qPrintable(run.Err));
        // The numbers of the page, as printed.
        auto numbers = [](const QStringList &texts) {
            QStringList found;
            for (const QString &text : texts) {
                // Splitting at blanks separates the columns of a printed line, so the PDF's long
                // lines and the HTML's short texts yield the same words.
                for (const QString &word : text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts)) {
                    if (PrintedNumber().match(word).hasMatch())
                        found.append(word);
                }
            }
            // The HTML's elements need not come in the order of the printed lines, so both lists
            // are sorted. Repeated numbers stay in, and each has to occur equally often on both
            // sides.
            std::sort(found.begin(), found.end());
            return found;
        };
        QStringList texts;
        for (const QJsonValue &text : QJsonDocument::fromJson(run.Out.toUtf8()).array())
            texts.append(text.toString());
        const QStringList htmlNumbers = numbers(texts);
        // Two empty lists would be equal too, so the comparison below counts only if plenty of
        // numbers were found.
        QVERIFY(htmlNumbers.size() > 100);
        QCOMPARE(htmlNumbers, numbers(printed));
    }
};

// The moc file has to be included below because the class with Q_OBJECT is defined in a source
// file, not in a header.
MOX_GUARDED_TEST_MAIN(tst_Kqdrp11oExports)
#include "tst_kqdrp11o_exports.moc"
