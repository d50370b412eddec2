/*
 * Exercises the XML helpers layered on pugixml: reading and writing values by node and path, the
 * angle-bracket escapes, the cipher with its base64 text form, serialisation, and loading from
 * text or file. Several checks are tables: a slot ending in _data fills rows, and the slot of the
 * same name runs once per row and fetches the columns by name. Enciphered values tie the areas
 * together, since they are stored as a mark comment plus base64 text and have to survive saving
 * and parsing. The cipher settings are shared by the whole process, so the test that changes them
 * puts the defaults back.
 */
#include "host/LibXML.h"

#include "platform/os/Big5.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_LibXML : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nodeValue_data();
    void nodeValue();
    void getNodeTextCreatesTheElement();
    void findNode_data();
    void findNode();
    void findNodeCreates();
    void setNodeValue();
    void invalidNamesAreRefused();
    void firstChildText_data();
    void firstChildText();
    void emptyNodesAreTolerated();
    void escaping();
    void cipherRoundTrip_data();
    void cipherRoundTrip();
    void cipherKnownAnswer();
    void cipherSettings();
    void base64Decoding_data();
    void base64Decoding();
    void base64IsOneLine();
    void malformedTextRaises_data();
    void malformedTextRaises();
    void parseErrorOffsetCountsCharacters();
    void serialisation();
    void loadFile_data();
    void loadFile();
    void loadFileErrors();
};

void tst_LibXML::nodeValue_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");

    // The cipher text is produced at run time with the key in force, so the rows using it test
    // reading only; cipherKnownAnswer pins down the actual value.
    const QString secret = LibXML::EncipherValue(u"C:\\MOX\\自訂\\", LibXML::CipherSettings().Key);

    QTest::newRow("attribute") << u"<E N=\"a\"/>"_s << u"a"_s;
    QTest::newRow("attribute wins over CDATA") << u"<E N=\"a\"><N><![CDATA[b]]></N></E>"_s << u"a"_s;
    // An empty attribute counts as absent: the read falls through to the child element and gives
    // b.
    QTest::newRow("empty attribute gives CDATA") << u"<E N=\"\"><N><![CDATA[b]]></N></E>"_s << u"b"_s;
    // Two decodings follow each other: the parser turns the amp entity into &, then the value read
    // turns #x3c; and #x3e; into angle brackets.
    QTest::newRow("angles unescaped") << u"<E N=\"#x3c;x#x3e;&amp;\"/>"_s << u"<x>&"_s;
    QTest::newRow("CDATA trimmed") << u"<E><N><![CDATA[ \t v \r\n]]></N></E>"_s << u"v"_s;
    QTest::newRow("blank CDATA skipped") << u"<E><N><![CDATA[   ]]><![CDATA[second]]></N></E>"_s << u"second"_s;
    QTest::newRow("later CDATA ignored") << u"<E><N><![CDATA[a]]><![CDATA[b]]></N></E>"_s << u"a"_s;
    // A CDATA section cannot contain its own end mark, so the text is split after the two
    // brackets. The sections hold x]] and >y, and joining them gives x]]>y, whereas the row above
    // shows that ordinary neighbouring sections are not joined.
    QTest::newRow("split \"]]>\" read whole") << u"<E><N><![CDATA[x]]]]><![CDATA[>y]]></N></E>"_s << u"x]]>y"_s;
    QTest::newRow("text content not a value") << u"<E><N>plain</N></E>"_s << QString();
    QTest::newRow("Encrypt without CDATA") << u"<E><N><!--Encrypt--></N></E>"_s << QString();
    QTest::newRow("enciphered") << (u"<E><N><!--Encrypt--><![CDATA["_s + secret + u"]]></N></E>"_s)
                                << u"C:\\MOX\\自訂\\"_s;
    // The mark counts on either side of the CDATA, so a reader may not decide about deciphering as
    // soon as it meets the text.
    QTest::newRow("Encrypt comment after CDATA")
        << (u"<E><N><![CDATA["_s + secret + u"]]><!--Encrypt--></N></E>"_s) << u"C:\\MOX\\自訂\\"_s;
    // The mark is the exact comment text. With blanks around the word, x is returned as it stands
    // instead of being deciphered.
    QTest::newRow("other comment not a mark") << u"<E><N><!-- Encrypt --><![CDATA[x]]></N></E>"_s << u"x"_s;
    QTest::newRow("missing") << u"<E/>"_s << QString();
}

void tst_LibXML::nodeValue()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    const TXmlDocument doc = LibXML::LoadXmlText(xml);
    QCOMPARE(LibXML::GetNodeValue(doc.DocumentElement(), u"N"), expected);
}

// Reading text by path has a side effect: A exists and B does not, so the read returns nothing but
// leaves an empty B behind. To look without changing the document, use FindNode with false or
// GetFirstChildText.
void tst_LibXML::getNodeTextCreatesTheElement()
{
    const TXmlDocument doc = LibXML::LoadXmlText(u"<MOX><A/></MOX>"_s);
    QCOMPARE(LibXML::GetNodeText(doc, u"MOX\\A\\B"), QString());
    QCOMPARE(LibXML::GetXmlText(doc), u"<MOX><A><B/></A></MOX>"_s);
    // A second read finds the element it created: nothing more is added.
    QCOMPARE(LibXML::GetNodeText(doc, u"\\MOX\\A\\B"), QString());
    QCOMPARE(LibXML::GetXmlText(doc), u"<MOX><A><B/></A></MOX>"_s);
}

void tst_LibXML::findNode_data()
{
    QTest::addColumn<bool>("fromDocument");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("found");

    // From the document the first step names the root, while from an element the path starts below
    // it. That is why PathInfo alone finds nothing from the document.
    QTest::newRow("root from document") << true << u"MOX"_s << u"MOX"_s;
    QTest::newRow("leading backslash") << true << u"\\MOX\\PathInfo"_s << u"PathInfo"_s;
    QTest::newRow("deep") << true << u"MOX\\PathInfo\\Custom"_s << u"Custom"_s;
    QTest::newRow("from element") << false << u"PathInfo\\Custom"_s << u"Custom"_s;
    // An empty path names the start node itself, here the root MOX.
    QTest::newRow("empty path") << false << QString() << u"MOX"_s;
    QTest::newRow("wrong root") << true << u"PathInfo"_s << QString();
    QTest::newRow("missing step") << false << u"PathInfo\\Nothing"_s << QString();
    QTest::newRow("names are case-sensitive") << false << u"pathinfo"_s << QString();
}

void tst_LibXML::findNode()
{
    QFETCH(bool, fromDocument);
    QFETCH(QString, path);
    QFETCH(QString, found);
    const TXmlDocument doc = LibXML::LoadXmlText(u"<MOX><PathInfo><Custom/></PathInfo></MOX>"_s);
    const pugi::xml_node start = fromDocument ? doc.Node() : doc.DocumentElement();
    const pugi::xml_node node = LibXML::FindNode(start, path, false);
    // A null node has an empty name, and that compares equal to the QString() in the rows where
    // nothing is found.
    QCOMPARE(QString::fromUtf8(node.name()), found);
}

void tst_LibXML::findNodeCreates()
{
    const TXmlDocument doc = LibXML::LoadXmlText(u"<MOX><A/></MOX>"_s);
    // The existing A is reused and only B and C are added, so creation starts at the first missing
    // step.
    const pugi::xml_node node = LibXML::FindNode(doc, u"MOX\\A\\B\\C", true);
    QCOMPARE(QString::fromUtf8(node.name()), u"C"_s);
    QCOMPARE(LibXML::GetXmlText(doc), u"<MOX><A><B><C/></B></A></MOX>"_s);
    // A document has one root: a path naming another root is not created.
    QVERIFY(!LibXML::FindNode(doc, u"Other", true));
    QCOMPARE(LibXML::GetXmlText(doc), u"<MOX><A><B><C/></B></A></MOX>"_s);
    // An empty document gets its root.
    const TXmlDocument empty;
    QVERIFY(LibXML::FindNode(empty, u"MOX\\AppInfo", true));
    QCOMPARE(LibXML::GetXmlText(empty), u"<MOX><AppInfo/></MOX>"_s);
}

void tst_LibXML::setNodeValue()
{
    const TXmlDocument doc = LibXML::LoadXmlText(u"<E N=\"old\"><N><![CDATA[x]]><M/></N></E>"_s);
    pugi::xml_node e = doc.DocumentElement();

    // A plain value goes into an attribute with its angle brackets spelled as #x3c; and #x3e;.
    // GetNodeValue reverses exactly this spelling, so the two functions can only change together.
    LibXML::SetNodeValue(e, u"P", u"a<b>c"_s, false);
    QCOMPARE(QString::fromUtf8(e.attribute("P").value()), u"a#x3c;b#x3e;c"_s);
    QCOMPARE(LibXML::GetNodeValue(e, u"P"), u"a<b>c"_s);

    // Enciphered: the attribute goes, the child holds only the mark and the cipher text.
    LibXML::SetNodeValue(e, u"N", u"收入日報表"_s, true);
    QVERIFY(!e.attribute("N"));
    const QString cipher = LibXML::EncipherValue(u"收入日報表", LibXML::CipherSettings().Key);
    QCOMPARE(LibXML::GetXmlText(e.child("N")), u"<N><!--Encrypt--><![CDATA["_s + cipher + u"]]></N>"_s);
    QCOMPARE(LibXML::GetNodeValue(e, u"N"), u"收入日報表"_s);

    // The enciphered form survives a serialisation round trip.
    const TXmlDocument again = LibXML::LoadXmlText(LibXML::GetXmlText(doc));
    QCOMPARE(LibXML::GetNodeValue(again.DocumentElement(), u"N"), u"收入日報表"_s);
}

void tst_LibXML::invalidNamesAreRefused()
{
    const TXmlDocument doc = LibXML::LoadXmlText(u"<E/>"_s);
    // A name with a blank and a name starting with a digit are not legal in XML. The exception has
    // to come before any change to the tree, which the last comparison confirms.
    QVERIFY_THROWS_EXCEPTION(EXmlError, LibXML::SetNodeValue(doc.DocumentElement(), u"a b", u"x"_s, false));
    QVERIFY_THROWS_EXCEPTION(EXmlError, LibXML::FindNode(doc.DocumentElement(), u"1st", true));
    QCOMPARE(LibXML::GetXmlText(doc), u"<E/>"_s);
}

void tst_LibXML::firstChildText_data()
{
    QTest::addColumn<bool>("fromDocument");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // These paths leave out the root even when the start is the document, unlike FindNode, where
    // the first step from a document is the root.
    QTest::newRow("text") << true << u"SQL"_s << u"select 1"_s;
    QTest::newRow("CDATA") << true << u"Details\\TableInfo"_s << u"MOXDDA"_s;
    // Only the first child counts. Details begins with the TableInfo element, so the text further
    // down is not collected.
    QTest::newRow("first child is an element") << true << u"Details"_s << QString();
    QTest::newRow("no children") << true << u"Empty"_s << QString();
    QTest::newRow("missing") << true << u"Nothing"_s << QString();
    QTest::newRow("from element") << false << u"\\SQL"_s << u"select 1"_s;
}

void tst_LibXML::firstChildText()
{
    QFETCH(bool, fromDocument);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const TXmlDocument doc =
        LibXML::LoadXmlText(u"<Projects><SQL>select 1</SQL><Details><TableInfo><![CDATA[MOXDDA]]></TableInfo></Details>"
                            "<Empty/></Projects>"_s);
    const pugi::xml_node start = fromDocument ? doc.Node() : doc.DocumentElement();
    QCOMPARE(LibXML::GetFirstChildText(start, path), expected);
    // Nothing is created by this read.
    QVERIFY(!doc.DocumentElement().child("Nothing"));
}

void tst_LibXML::emptyNodesAreTolerated()
{
    // A default-constructed pugixml node is a null handle. Reads on it give empty text, writes do
    // nothing, and FindNode returns a null node even when asked to create, as there is no parent
    // to attach to.
    const pugi::xml_node none;
    QCOMPARE(LibXML::GetNodeText(none, u"A"), QString());
    QCOMPARE(LibXML::GetNodeValue(none, u"A"), QString());
    LibXML::SetNodeValue(none, u"A", u"x"_s, false);
    LibXML::SetNodeValue(none, u"A", u"x"_s, true);
    QCOMPARE(LibXML::GetFirstChildText(none, u"A"), QString());
    QCOMPARE(LibXML::GetXmlText(none), QString());
    QVERIFY(!LibXML::FindNode(none, u"A", true));
}

void tst_LibXML::escaping()
{
    QCOMPARE(LibXML::EscapeXml(u"a&b<c>d\"e"_s), u"a&amp;b&lt;c&gt;d&quot;e"_s);
    // Entities already present are not recognised: the & is escaped again, so parsing gives back
    // the same four characters. Replacing & after the brackets would also damage the entities just
    // written.
    QCOMPARE(LibXML::EscapeXml(u"&lt;"_s), u"&amp;lt;"_s);
    QCOMPARE(LibXML::EscapeXml(u"<<>>"_s), u"&lt;&lt;&gt;&gt;"_s);
    QCOMPARE(LibXML::EscapeAngles(u"<a>"_s), u"#x3c;a#x3e;"_s);
    QCOMPARE(LibXML::UnescapeAngles(u"#x3c;a#x3e;"_s), u"<a>"_s);
    // A "#x3c;" that a user typed comes back as "<": the convention is not reversible.
    QCOMPARE(LibXML::UnescapeAngles(LibXML::EscapeAngles(u"#x3c;"_s)), u"<"_s);
}

void tst_LibXML::cipherRoundTrip_data()
{
    QTest::addColumn<QString>("plain");

    QString ascii;
    // 7 and 95 share no factor, so the steps visit each of the 95 printable ASCII characters, from
    // blank to ~, before repeating.
    for (int i = 0; i < 10000; ++i)
        ascii += QChar(u' ' + (i * 7) % 95);
    QString big5;
    // Whole copies of 22 characters are appended until the limit is passed: 228 copies, or 5016
    // characters.
    while (big5.size() < 5000)
        big5 += u"收入日報表，銷貨退回；倉庫 A01～Z99。"_s;

    QTest::newRow("0 bytes") << QString();
    QTest::newRow("1 byte") << u"x"_s;
    // 255 and 256 bytes lie on either side of what a one-byte counter can hold.
    QTest::newRow("255 bytes") << ascii.left(255);
    QTest::newRow("256 bytes") << ascii.left(256);
    QTest::newRow("10000 bytes") << ascii;
    QTest::newRow("Big5 text") << big5;
    QTest::newRow("control characters") << u"\x01\t\r\n\x7f"_s;
}

void tst_LibXML::cipherRoundTrip()
{
    QFETCH(QString, plain);
    // The lowest key, the default and the highest 16-bit key.
    for (const quint16 key : {quint16(0), LibXML::CipherSettings().Key, quint16(0xFFFF)}) {
        const QString cipher = LibXML::EncipherValue(plain, key);
        // Enciphering adds no length: there is one cipher byte per Big5 byte, and a Chinese
        // character takes two.
        QCOMPARE(LibXML::Base64Decode(cipher).size(), Big5::encode(plain).size());
        QCOMPARE(LibXML::DecipherValue(cipher, key), plain);
    }
}

void tst_LibXML::cipherKnownAnswer()
{
    // Values written by the host and stored in documents depend on exactly this.
    QCOMPARE(LibXML::EncipherValue(u"MOX", LibXML::CipherSettings().Key), u"AEWM"_s);
    QCOMPARE(LibXML::DecipherValue(u"AEWM", LibXML::CipherSettings().Key), u"MOX"_s);
    QCOMPARE(LibXML::DecipherValue(QString(), 1), QString());
}

void tst_LibXML::cipherSettings()
{
    const TCipherSettings defaults = LibXML::CipherSettings();
    QCOMPARE(defaults, (TCipherSettings{19791, 17029, 33289}));
    const QString withDefaults = LibXML::EncipherValue(u"abcdef", defaults.Key);

    // The key stays the same, so a different result can only come from the other two numbers.
    // EncipherValue takes them from the shared settings, not from its arguments.
    LibXML::SetCipherSettings(TCipherSettings{defaults.Key, 3, 7});
    const QString withOther = LibXML::EncipherValue(u"abcdef", defaults.Key);
    QVERIFY(withOther != withDefaults);
    QCOMPARE(LibXML::DecipherValue(withOther, defaults.Key), u"abcdef"_s);
    // Deciphering needs the settings that were used for enciphering, so the defaults have to be
    // back before other code handles values written with them.
    LibXML::SetCipherSettings(defaults);
    QCOMPARE(LibXML::EncipherValue(u"abcdef", defaults.Key), withDefaults);
}

void tst_LibXML::base64Decoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("plain") << u"SGVsbG8="_s << QByteArray("Hello");
    QTest::newRow("no padding") << u"SGVsbG8"_s << QByteArray("Hello");
    QTest::newRow("line breaks") << u"SGVs\r\nbG8=\r\n"_s << QByteArray("Hello");
    // Characters outside the standard digits are skipped, including the hyphen, which the URL form
    // of base64 uses as a digit.
    QTest::newRow("junk") << u" S*G-V.s!b\tG8中=="_s << QByteArray("Hello");
    // Decoding stops at the first pad: SGk= gives Hi and the second group is not read.
    QTest::newRow("pad ends the data") << u"SGk=SGk="_s << QByteArray("Hi");
    // 64 digits of 6 bits make 48 bytes. Qt's own decoder supplies the expected value as an
    // independent reference.
    QTest::newRow("all 64 digits") << u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"_s
                                   << QByteArray::fromBase64(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QTest::newRow("only junk") << u"*** ***"_s << QByteArray();
}

void tst_LibXML::base64Decoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(LibXML::Base64Decode(text), bytes);
}

void tst_LibXML::base64IsOneLine()
{
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.append(char(i));
    const QString text = LibXML::Base64Encode(bytes);
    QVERIFY(!text.contains(u'\n') && !text.contains(u'\r'));
    // 3000 bytes form 1000 groups of three with four digits each, which leaves no room for padding
    // or inserted breaks.
    QCOMPARE(text.size(), 4000);
    QCOMPARE(LibXML::Base64Decode(text), bytes);
    QCOMPARE(LibXML::Base64Encode("Hello"), u"SGVsbG8="_s);
}

void tst_LibXML::malformedTextRaises_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << u"  \r\n"_s;
    QTest::newRow("declaration only") << u"<?xml version=\"1.0\"?>"_s;
    QTest::newRow("unclosed") << u"<MOX><UsrInfo>"_s;
    QTest::newRow("mismatched") << u"<MOX></Mox>"_s;
    // The pieces are well formed by themselves, but a document has a single root element and, as
    // the next two rows show, no text beside it.
    QTest::newRow("two roots") << u"<MOX/><MOX/>"_s;
    QTest::newRow("text after root") << u"<MOX/>junk"_s;
    QTest::newRow("text before root") << u"junk<MOX/>"_s;
    QTest::newRow("bad attribute") << u"<MOX a=b/>"_s;
    QTest::newRow("not XML") << u"ConnectString=x"_s;
}

void tst_LibXML::malformedTextRaises()
{
    QFETCH(QString, text);
    try {
        LibXML::LoadXmlText(text);
        QFAIL("no exception");
    } catch (const EXmlError &e) {
        QVERIFY(!e.Message().isEmpty());
        // The offset may equal the length, because an unclosed element shows only at the end of
        // the text. For empty text, 0 is the one value allowed.
        QVERIFY(e.Offset() >= 0 && e.Offset() <= text.size());
    }
}

void tst_LibXML::parseErrorOffsetCountsCharacters()
{
    try {
        LibXML::LoadXmlText(u"<!--收入日報--><MOX/><MOX/>"_s);
        QFAIL("no exception");
    } catch (const EXmlError &e) {
        // The second root starts at 4 + 4 + 3 + 6 = 17: comment opening, four Chinese characters,
        // comment end, first root. In UTF-8 those four characters take 12 bytes and the offset
        // would be 25, so a byte position will not do.
        QCOMPARE(e.Offset(), 17);
    }
}

void tst_LibXML::serialisation()
{
    const QString text =
        u"<?xml version=\"1.0\" encoding=\"Big5\"?><MOX a=\"1\"><!--c--><B><![CDATA[x]]]]><![CDATA[>y]]></B></MOX>"_s;
    const TXmlDocument doc = LibXML::LoadXmlText(text);
    // The output matches the input character for character: no indentation is added, the split
    // CDATA stays split, and the declared encoding is kept although the text is a QString.
    QCOMPARE(LibXML::GetXmlText(doc), text);
    QCOMPARE(LibXML::GetNodeText(doc, u"MOX\\B"), u"x]]>y"_s);
    QCOMPARE(LibXML::GetXmlText(doc.DocumentElement().child("B")), u"<B><![CDATA[x]]]]><![CDATA[>y]]></B>"_s);
}

void tst_LibXML::loadFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString body = u"<AddtionInfo Caption=\"收入日報表\"/>"_s;

    QTest::newRow("Big5 declared") << (QByteArray("<?xml version=\"1.0\" encoding=\"Big5\" ?>\r\n")
                                       + Big5::encode(body));
    QTest::newRow("UTF-8 declared") << (QByteArray("<?xml version='1.0' encoding='UTF-8'?>") + body.toUtf8());
    QTest::newRow("UTF-8 with BOM") << (QByteArray("\xEF\xBB\xBF") + body.toUtf8());
    // With neither declaration nor byte order mark, the encoding has to be told from the bytes
    // alone, in this row and the next.
    QTest::newRow("undeclared UTF-8") << body.toUtf8();
    QTest::newRow("undeclared Big5") << Big5::encode(body);
}

void tst_LibXML::loadFile()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString name = dir.filePath(u"info.xml"_s);
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the buffered bytes, so the loader, which opens the file by name, sees all of
    // them.
    file.close();
    const TXmlDocument doc = LibXML::LoadXmlFile(name);
    QCOMPARE(LibXML::GetNodeValue(doc.DocumentElement(), u"Caption"), u"收入日報表"_s);
}

void tst_LibXML::loadFileErrors()
{
    QTemporaryDir dir;
    // A file that cannot be opened and one with malformed content raise the same exception type,
    // so a caller needs one handler for both.
    QVERIFY_THROWS_EXCEPTION(EXmlError, LibXML::LoadXmlFile(dir.filePath(u"missing.xml"_s)));
    const QString broken = dir.filePath(u"broken.xml"_s);
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"Big5\" ?><AddtionInfo><AddtionSQL>");
    file.close();
    QVERIFY_THROWS_EXCEPTION(EXmlError, LibXML::LoadXmlFile(broken));
}

// Nothing here needs a window, so a core application without GUI is enough.
QTEST_GUILESS_MAIN(tst_LibXML)
#include "tst_libxml.moc"
