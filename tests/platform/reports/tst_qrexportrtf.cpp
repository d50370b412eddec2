/*
 * Exports one prepared report to RTF and checks it twice: first the bytes of the RTF itself, then
 * where its words land once LibreOffice has turned it into a PDF. The first slot fills the shared
 * layout, path and bytes; the later slots work from them, except the one on an empty document,
 * which builds its own. The layout also supplies the expected positions and texts. For the PDF,
 * the output of pdftotext is parsed into words, pieces of one run are joined, and each text is
 * looked up by page.
 */
#include "QRExportFixture.h"

#include "platform/reports/QRExportRTF.h"

#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A word of pdftotext's bounding-box output, in points from the page's corner.
struct TWord
{
    int Page = 0; // from 1
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;
    QString Text;
};

// One pattern matches both page tags and words in the order of the output, so the number of page
// tags met so far is the page of the next word. Output without a match gives an empty list.
QList<TWord> Words(const QString &bboxHtml)
{
    QList<TWord> words;
    int page = 0;
    static const QRegularExpression pattern(
        u"<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"_s);
    QRegularExpressionMatchIterator it = pattern.globalMatch(bboxHtml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(u"<page"_s)) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        // The ampersand is decoded last: "&amp;lt;" must end as "&lt;", and decoding it first
        // would turn it into "<".
        text.replace(u"&lt;"_s, u"<"_s)
            .replace(u"&gt;"_s, u">"_s)
            .replace(u"&quot;"_s, u"\""_s)
            .replace(u"&amp;"_s, u"&"_s);
        words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble(), text});
    }
    // Runs in another font (Latin digits after Chinese) come as words of
    // their own: join the words that touch on a line.
    std::stable_sort(words.begin(), words.end(), [](const TWord &a, const TWord &b) {
        // Pieces with the same top become neighbours from left to right, so the pass below has to
        // look only at the last joined word.
        return std::tie(a.Page, a.YMin, a.XMin) < std::tie(b.Page, b.YMin, b.XMin);
    });
    QList<TWord> joined;
    for (const TWord &word : std::as_const(words)) {
        if (!joined.isEmpty()) {
            TWord &last = joined.last();
            // With the last word ending at x 60, a piece starting at 61.5 is joined and one at 63
            // stays a word of its own. A slight overlap, a negative gap, joins too, as long as the
            // piece doesn't start left of the word.
            if (last.Page == word.Page && std::abs(last.YMin - word.YMin) < 1 && word.XMin - last.XMax < 2.5
                && word.XMin >= last.XMin) {
                last.Text += word.Text;
                // Only the right edge moves; left, top and bottom stay those of the first piece.
                // The check of right-aligned texts relies on this edge.
                last.XMax = word.XMax;
                continue;
            }
        }
        joined.append(word);
    }
    return joined;
}

// Compares the whole text and returns the first match on the page, or null. The pointer goes into
// the caller's list and holds only while that list is unchanged.
const TWord *FindWord(const QList<TWord> &words, int page, const QString &text)
{
    for (const TWord &word : words) {
        if (word.Page == page && word.Text == text)
            return &word;
    }
    return nullptr;
}

} // namespace

class tst_QRExportRTF : public QObject
{
    Q_OBJECT

private:
    TExportLayout m_layout;
    QString m_file;
    QByteArray m_rtf;

private Q_SLOTS:
    // Qt Test runs this slot before the others and skips them if it fails, so they can count on
    // m_rtf being filled.
    void initTestCase()
    {
        QVERIFY(m_layout.Report->Prepare());
        QCOMPARE(m_layout.PageCount(), 3);
        m_file = TestSupport::Artefact(u"tst_qrexportrtf.rtf"_s);
        TQRRTFExportFilter filter(m_file);
        QString error;
        QVERIFY2(filter.Export(m_layout.Document(), &error), qPrintable(error));
        m_rtf = TestSupport::ReadAll(m_file);
        QVERIFY(!m_rtf.isEmpty());
        qInfo("rtf: %s", qPrintable(m_file));
    }

    // RTF measures in twips, 20 to the point: A4 is 841.89 by 595.28 points, which gives 16837.8
    // and 11905.6, rounded to 16838 and 11906.
    void pageSetup()
    {
        QVERIFY(m_rtf.startsWith("{\\rtf1\\ansi"));
        QVERIFY(m_rtf.trimmed().endsWith('}'));
        // Landscape A4: the wider width, the landscape flags of document and section.
        QVERIFY(m_rtf.contains("\\paperw16838\\paperh11906"));
        QVERIFY(m_rtf.contains("\\landscape"));
        QVERIFY(m_rtf.contains("\\lndscpsxn\\pgwsxn16838\\pghsxn11906"));
    }

    void pageBreaks()
    {
        // A section per page: a bare \page misplaces frames, and after a page
        // break paragraph a full page's frame anchors run onto a blank page.
        QCOMPARE(m_rtf.count("\\sect\\sectd"), m_layout.PageCount() - 1);
        // The search also hits longer control words that begin with \page, so none of those may
        // appear either.
        QCOMPARE(m_rtf.count("\\page"), 0);
    }

    void framesAndText()
    {
        // Nothing but ASCII: Chinese text travels as Unicode escapes.
        for (char c : std::as_const(m_rtf))
            QVERIFY2(uchar(c) < 0x80, "a byte outside ASCII");
        QVERIFY(m_rtf.contains("{\\uc1\\u29579?\\u22531?}0")); // 王堃0
        QVERIFY(m_rtf.contains("{\\uc1\\u26446?\\u21894?}1")); // 李喆1
        QVERIFY(m_rtf.contains("A&B <C> \\{x\\}\\\\3"));
        // One frame per text, placed on the page in twips.
        int texts = 0;
        for (int page = 1; page <= m_layout.PageCount(); ++page)
            texts += int(m_layout.TextItems(page).size());
        // Equal totals catch a text that was dropped as well as one written twice.
        QCOMPARE(int(m_rtf.count("\\pvpg\\phpg\\posx")), texts);
        const TQRPageItem *name = m_layout.FindText(1, u"李喆1"_s);
        QVERIFY(name);
        // A text at left 36 and top 60 points would give \posx720\posy1200.
        const QByteArray frame = "\\posx" + QByteArray::number(std::lround(name->Left * 20)) + "\\posy"
                                 + QByteArray::number(std::lround(name->Top * 20));
        QVERIFY2(m_rtf.contains(frame), frame.constData());
        // The amounts: right-aligned, blue, and their frame side and the lines are shapes.
        QVERIFY(m_rtf.contains("\\qr\\sb0\\sa0"));
        QVERIFY(m_rtf.contains("\\red0\\green0\\blue255;"));
        QVERIFY(m_rtf.contains("{\\sp{\\sn shapeType}{\\sv 20}}"));
        QVERIFY(m_rtf.contains(
            "{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn fFilled}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv 65535}}"));
    }

    void libreOfficePlacesTheFrames()
    {
        const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
        if (soffice.isEmpty())
            MOX_SKIP_OR_FAIL("LibreOffice (soffice, package libreoffice-writer-nogui) is not installed");
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            MOX_SKIP_OR_FAIL("pdftotext (package poppler-utils) is not installed");
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The profile inside the temporary directory keeps the conversion apart from the user's
        // own settings and from an office already running.
        const ExportTest::TRun convert =
            ExportTest::Run(soffice,
                            {u"-env:UserInstallation=file://"_s + work.path() + u"/profile"_s, u"--headless"_s,
                             u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, work.path(), m_file},
                            240000);
        const QString pdf = work.path() + u"/tst_qrexportrtf.pdf"_s;
        // The file is checked as well as the run, since a converter can end normally without
        // having written anything.
        QVERIFY2(convert.Ok && QFile::exists(pdf), qPrintable(convert.Out + convert.Err));
        // QFile::copy doesn't overwrite, so the PDF of an earlier run has to go first. The copy
        // outlives the temporary directory, which is deleted at the end of the slot.
        QFile::remove(TestSupport::Artefact(u"tst_qrexportrtf.pdf"_s));
        QFile::copy(pdf, TestSupport::Artefact(u"tst_qrexportrtf.pdf"_s));

        const ExportTest::TRun info = ExportTest::Run(u"pdfinfo"_s, {pdf});
        QVERIFY(info.Ok);
        QVERIFY2(info.Out.contains(u"Pages:           3"_s), qPrintable(info.Out));
        const QRegularExpressionMatch size =
            QRegularExpression(u"Page size: +([0-9.]+) x ([0-9.]+) pts"_s).match(info.Out);
        QVERIFY2(size.hasMatch(), qPrintable(info.Out));
        QVERIFY(std::abs(size.captured(1).toDouble() - 841.89) < 0.5);
        QVERIFY(std::abs(size.captured(2).toDouble() - 595.28) < 0.5);

        const ExportTest::TRun boxes = ExportTest::Run(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
        QVERIFY(boxes.Ok);
        const QList<TWord> words = Words(boxes.Out);
        QVERIFY(!words.isEmpty());
        // Every page's texts on their own page, where the report put them.
        int checked = 0;
        for (int page = 1; page <= m_layout.PageCount(); ++page) {
            for (const TQRPageItem *item : m_layout.TextItems(page)) {
                if (item->Text().contains(u' '))
                    continue; // pdftotext splits it into words
                const TWord *word = FindWord(words, page, item->Text());
                QVERIFY2(word, qPrintable(u"page %1: %2"_s.arg(page).arg(item->Text())));
                // Compares the edge that the alignment holds fixed, because a substituted font
                // changes the width of a text. A right-aligned item at left 400, width 75 is
                // expected to end at 475, wherever it begins.
                const double expectedX = item->Alignment == TQRItemAlignment::Right    ? item->Left + item->Width
                                         : item->Alignment == TQRItemAlignment::Center ? item->Left + item->Width / 2
                                                                                       : item->Left;
                const double x = item->Alignment == TQRItemAlignment::Right    ? word->XMax
                                 : item->Alignment == TQRItemAlignment::Center ? (word->XMin + word->XMax) / 2
                                                                               : word->XMin;
                QVERIFY2(std::abs(x - expectedX) < 3,
                         qPrintable(u"%1: x %2, expected %3"_s.arg(item->Text()).arg(x).arg(expectedX)));
                // The band is wider downwards, as the word's box depends on the font: a top of 60
                // accepts anything between 57 and 66.
                QVERIFY2(word->YMin > item->Top - 3 && word->YMin < item->Top + 6,
                         qPrintable(u"%1: y %2, expected %3"_s.arg(item->Text()).arg(word->YMin).arg(item->Top)));
                ++checked;
            }
        }
        // Texts with blanks are skipped above, so this makes sure that enough were really
        // compared.
        QVERIFY(checked > 100);
        QVERIFY(FindWord(words, 1, u"王堃0"_s));
        QVERIFY(FindWord(words, 3, u"頁次:3"_s));
    }

    // A document without pages must still export as complete RTF with its paper size, here
    // portrait and so without the landscape flag.
    void emptyDocument()
    {
        TQRDocument document;
        document.SetPageSize(QSizeF(595.28, 841.89));
        const QString file = TestSupport::Artefact(u"tst_qrexportrtf_empty.rtf"_s);
        QVERIFY(TQRRTFExportFilter(file).Export(document));
        const QByteArray rtf = TestSupport::ReadAll(file);
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(!rtf.contains("\\landscape"));
        QVERIFY(rtf.contains("\\paperw11906\\paperh16838"));
    }
};

QTEST_MAIN(tst_QRExportRTF)
#include "tst_qrexportrtf.moc"
