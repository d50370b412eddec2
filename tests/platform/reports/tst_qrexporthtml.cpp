/*
 * Exports a prepared report to HTML, reads the file back with Python's parser and compares it with
 * the document it came from. initTestCase prepares one layout that the tests share and looks for
 * Python. Parse runs the script and turns its JSON into THtml, and VerifyTexts then matches the
 * parsed elements with the page items by order, text, place and alignment. Checks on the raw bytes
 * stand before the parsing, so they also run without Python. The last test builds a small document
 * by hand for escaping and pictures.
 */
#include "QRExportFixture.h"

#include "platform/reports/QRExportHTML.h"

#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads an HTML file with Python's parser: the declared charset, the title,
// whether there is a style sheet, and per element of a page its page number,
// tag, class, style properties and text.
const char *const ParseScript = R"PY(
import html.parser, json, re, sys
data = open(sys.argv[1], 'rb').read()
m = re.search(rb'charset=([A-Za-z0-9_-]+)', data[:1024])
charset = m.group(1).decode('ascii').lower() if m else 'utf-8'
# Browsers read "big5" as the Windows code page 950 superset.
text = data.decode('cp950' if charset == 'big5' else charset)
class Parser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.page = 0; self.items = []; self.stack = []; self.title = ''; self.in_title = False; self.style = False
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'title': self.in_title = True
        if tag == 'style': self.style = True
        if tag == 'div' and 'page' in (a.get('class') or '').split():
            self.page += 1
            self.items.append({'page': self.page, 'tag': 'page', 'style': a.get('style') or '', 'class': a.get('class'), 'text': ''})
            return
        if self.page and tag in ('div', 'img', 'svg'):
            item = {'page': self.page, 'tag': tag, 'class': a.get('class') or '', 'style': a.get('style') or '', 'text': ''}
            self.items.append(item)
            if tag == 'div': self.stack.append(item)
    def handle_endtag(self, tag):
        if tag == 'title': self.in_title = False
        if tag == 'div' and self.stack: self.stack.pop()
    def handle_data(self, d):
        if self.in_title: self.title += d
        elif self.stack: self.stack[-1]['text'] += d
p = Parser(); p.feed(text); p.close()
print(json.dumps({'charset': charset, 'title': p.title, 'stylesheet': p.style, 'items': p.items}))
)PY";

// One element as the script reports it. Page counts from 1, and the div of a page has the tag
// "page", so a search for "div" finds only the elements on it. Text is what stands directly in the
// element, as the script gives it to the innermost open div.
struct THtmlItem
{
    int Page = 0;
    QString Tag;
    QString Class;
    QHash<QString, QString> Style;
    QString Text;

    // "10pt" gives 10. A missing property or another unit gives -1, so it cannot pass for a place
    // at 0.
    double Points(const QString &property) const
    {
        QString value = Style.value(property);
        return value.endsWith(u"pt"_s) ? value.chopped(2).toDouble() : -1;
    }
};

struct THtml
{
    QString Charset;
    QString Title;
    bool StyleSheet = false;
    QList<THtmlItem> Items;
};

// If the script fails, its error output is logged and the result stays empty, so the caller's
// check of the charset fails.
THtml Parse(const QString &python, const QString &file)
{
    THtml result;
    const ExportTest::TRun run = ExportTest::Run(python, {u"-c"_s, QString::fromUtf8(ParseScript), file});
    if (!run.Ok) {
        qWarning("%s", qPrintable(run.Err));
        return result;
    }
    // The script's JSON output is plain ASCII with other characters escaped, so the Chinese texts
    // do not depend on the encoding of the console.
    const QJsonObject root = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    result.Charset = root.value(u"charset"_s).toString();
    result.Title = root.value(u"title"_s).toString();
    result.StyleSheet = root.value(u"stylesheet"_s).toBool();
    for (const QJsonValue &value : root.value(u"items"_s).toArray()) {
        const QJsonObject o = value.toObject();
        THtmlItem item;
        item.Page = o.value(u"page"_s).toInt();
        item.Tag = o.value(u"tag"_s).toString();
        item.Class = o.value(u"class"_s).toString();
        item.Text = o.value(u"text"_s).toString();
        // "left: 10pt; top: 0pt" becomes left = 10pt and top = 0pt. The split ignores quotes, so a
        // value with a semicolon in it would be torn apart.
        for (const QString &declaration : o.value(u"style"_s).toString().split(u';', Qt::SkipEmptyParts)) {
            // Only the first colon separates name and value; a piece without a name before it is
            // dropped.
            const qsizetype colon = declaration.indexOf(u':');
            if (colon > 0)
                item.Style.insert(declaration.left(colon).trimmed(), declaration.mid(colon + 1).trimmed());
        }
        result.Items.append(item);
    }
    return result;
}

} // namespace

class tst_QRExportHTML : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests, which only read it after initTestCase has prepared it.
    TExportLayout m_layout;
    QString m_python;

    // Every text of every page is an element of its page at its place.
    void VerifyTexts(const THtml &html)
    {
        // Pages are counted first, because the comparison below goes by the layout's page numbers
        // and would not notice extra pages in the file.
        int pages = 0;
        for (const THtmlItem &item : html.Items) {
            if (item.Tag == u"page"_s)
                ++pages;
        }
        QCOMPARE(pages, m_layout.PageCount());
        for (int page = 1; page <= m_layout.PageCount(); ++page) {
            QList<const THtmlItem *> texts;
            for (const THtmlItem &item : html.Items) {
                // Lines and boxes are divs as well but hold no text. TextItems leaves out empty
                // texts in the same way, so the two lists can be compared one by one.
                if (item.Page == page && item.Tag == u"div"_s && !item.Text.isEmpty())
                    texts.append(&item);
            }
            const QList<const TQRPageItem *> expected = m_layout.TextItems(page);
            // The sizes have to agree before the loop, which uses one index for both lists. A
            // failed check returns from this helper only; the calling test goes on but already
            // counts as failed.
            QCOMPARE(texts.size(), expected.size());
            for (qsizetype i = 0; i < texts.size(); ++i) {
                const THtmlItem &element = *texts.at(i);
                const TQRPageItem &item = *expected.at(i);
                QCOMPARE(element.Text, item.Text());
                // Places are written with two decimals, so they can be off by up to 0.005 from the
                // exact value.
                QVERIFY(std::abs(element.Points(u"left"_s) - item.Left) < 0.01);
                QVERIFY(std::abs(element.Points(u"top"_s) - item.Top) < 0.01);
                QVERIFY(std::abs(element.Points(u"width"_s) - item.Width) < 0.01);
                QVERIFY(std::abs(element.Points(u"height"_s) - item.Height) < 0.01);
                // Left-aligned text carries no text-align at all, so the expected value is empty.
                const QString align = item.Alignment == TQRItemAlignment::Right    ? u"right"_s
                                      : item.Alignment == TQRItemAlignment::Center ? u"center"_s
                                                                                   : QString();
                QCOMPARE(element.Style.value(u"text-align"_s), align);
            }
        }
    }

private Q_SLOTS:
    // QTest runs this once before the other tests. The default 70 rows fill three pages, so the
    // tests cover page breaks too.
    void initTestCase()
    {
        QVERIFY(m_layout.Report->Prepare());
        QCOMPARE(m_layout.PageCount(), 3);
        m_python = ExportTest::PythonWith(u"html.parser"_s);
    }

    void documentFilter()
    {
        const QString file = TestSupport::Artefact(u"tst_qrexporthtml.htm"_s);
        QString error;
        QVERIFY2(TQRHTMLExportFilter(file).Export(m_layout.Document(), &error), qPrintable(error));
        qInfo("html: %s", qPrintable(file));
        const QByteArray bytes = TestSupport::ReadAll(file);
        // Big5 on disk; what code page 950 lacks as character references.
        QVERIFY(bytes.contains("charset=big5"));
        // 堃 is U+5803, which is 22531 in decimal, and 喆 is U+5586, which is 21894.
        QVERIFY(bytes.contains("&#22531;")); // 堃
        QVERIFY(bytes.contains("&#21894;")); // 喆
        // This is the name of row 3: the markup characters are escaped, while braces and the
        // backslash pass through unchanged.
        QVERIFY(bytes.contains("A&amp;B &lt;C&gt; {x}\\3"));
        if (m_python.isEmpty())
            MOX_SKIP_OR_FAIL("python3 is not installed");
        const THtml html = Parse(m_python, file);
        QCOMPARE(html.Charset, u"big5"_s);
        QCOMPARE(html.Title, u"收入日報表"_s);
        QVERIFY(html.StyleSheet);
        VerifyTexts(html);
        // The page is the paper: landscape A4 in points.
        const THtmlItem &page = html.Items.first();
        QCOMPARE(page.Tag, u"page"_s);
        // Lines, the amounts' bottom frames and the filled rectangle as bordered boxes.
        int lines = 0;
        bool filled = false;
        bool framed = false;
        for (const THtmlItem &item : html.Items) {
            // The text has to be empty, so a framed text is not counted as a line.
            if (item.Style.value(u"border-top"_s).contains(u"solid"_s) && item.Text.isEmpty())
                ++lines;
            // A box framed on all sides has the property "border" and not "border-top", so it is
            // not counted as a line above.
            if (item.Style.value(u"background-color"_s) == u"#ffff00"_s && item.Style.contains(u"border"_s))
                filled = true;
            // 1,234.50 is the amount of row 0. The text is blue while its frame stays black, so
            // the font colour must not spill over into the frame.
            if (item.Text == u"1,234.50"_s && item.Style.value(u"border-bottom"_s).endsWith(u"#000000"_s)
                && item.Style.value(u"color"_s) == u"#0000ff"_s)
                framed = true;
        }
        // The shape in the page header draws a top and a bottom line on each page, so three pages
        // make six.
        QCOMPARE(lines, 2 * m_layout.PageCount());
        QVERIFY(filled);
        QVERIFY(framed);
    }

    void mailFilterInlinesItsStyles()
    {
        const QString file = TestSupport::Artefact(u"tst_qrexporthtml_mail.htm"_s);
        TgtQRHTMLExportFilter filter(file);
        QCOMPARE(filter.FilterName(), TgtQRHTMLExportFilter::DisplayName());
        QCOMPARE(filter.Extension(), u"htm"_s);
        QString error;
        QVERIFY2(filter.Export(m_layout.Document(), &error), qPrintable(error));
        if (m_python.isEmpty())
            MOX_SKIP_OR_FAIL("python3 is not installed");
        const THtml html = Parse(m_python, file);
        QCOMPARE(html.Charset, u"big5"_s);
        // With no style sheet to fall back on, each element has to bring its position and font in
        // its own style, which the loop below checks.
        QVERIFY(!html.StyleSheet);
        VerifyTexts(html);
        for (const THtmlItem &item : html.Items) {
            if (item.Tag == u"page"_s) {
                // Landscape A4 is 297 by 210 mm: 297 / 25.4 * 72 gives 841.89 points and 210 /
                // 25.4 * 72 gives 595.28.
                QCOMPARE(item.Points(u"width"_s), 841.89);
                QCOMPARE(item.Points(u"height"_s), 595.28);
                continue;
            }
            QCOMPARE(item.Style.value(u"position"_s), u"absolute"_s);
            if (!item.Text.isEmpty())
                QVERIFY2(item.Style.value(u"font-family"_s).startsWith(u"'細明體'"_s),
                         qPrintable(item.Style.value(u"font-family"_s)));
        }
    }

    void markupAndPictures()
    {
        TQRDocument document;
        document.SetPageSize(QSizeF(200, 100));
        document.SetTitle(u"<t&>"_s);
        TFont font;
        // Both kinds of quote would end the quoted name inside the style, so the exported name has
        // to come out without them, as Arials x.
        font.SetName(u"Arial's \"x\""_s);
        const quint16 f = document.InternFont(font);
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        const qint32 picture = document.InternPicture(1, image);
        TQRPageItem text;
        text.Font = f;
        // 𠀀 is U+20000, two UTF-16 units but one character, and has to come out as the single
        // reference 131072. Written unit by unit it would give two invalid references.
        text.Content = document.InternText(u"\"q\" 𠀀\x01"_s);
        text.Width = 50;
        text.Height = 10;
        TQRPageItem pic;
        pic.Kind = TQRItemKind::Picture;
        pic.Picture = picture;
        pic.Left = 10;
        pic.Width = 20;
        pic.Height = 20;
        // No report or printer is involved: the filter needs nothing but the document.
        document.AddPage().Items = {text, pic};
        const QString file = TestSupport::Artefact(u"tst_qrexporthtml_markup.htm"_s);
        QVERIFY(TQRHTMLExportFilter(file).Export(document));
        const QByteArray bytes = TestSupport::ReadAll(file);
        QVERIFY(bytes.contains("<title>&lt;t&amp;&gt;</title>"));
        QVERIFY(bytes.contains("&quot;q&quot; &#131072;</div>")); // no control character, the pair as one reference
        QVERIFY(bytes.contains("font-family: 'Arials x'"));
        QVERIFY(bytes.contains("<img class=\"i\" style=\"left: 10pt; top: 0pt; width: 20pt; height: 20pt;\" "
                               "src=\"data:image/png;base64,"));
    }
};

// The application object is created before the test object, whose member m_layout builds widgets
// in its constructor.
QTEST_MAIN(tst_QRExportHTML)
#include "tst_qrexporthtml.moc"
