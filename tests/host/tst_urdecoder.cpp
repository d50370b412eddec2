/*
 * Tests TurDecoder, the connector between a plug-in window and its host, from two sides. Towards
 * the host it binds to published events on construction, builds request packets and hands back the
 * answers, with a recorder playing the host. Towards the document it keeps the context XML, reads
 * and writes values by section index, and finds match rules and the product ini through folders
 * named in that XML. Order matters in both: a main form is set before the decoder is constructed,
 * and a context is loaded before files are looked up.
 */
#include "host/HostEvents.h"
#include "host/LibXML.h"
#include "host/urDecoder.h"

#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/os/Big5.h"
#include "platform/os/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

/// What the test host received.
class THostRecorder : public QObject
{
    Q_OBJECT
public:
    // The call is recorded before it can raise, so a failing request still leaves its trace. The
    // answer repeats the kind, for example "answer 9", so the result alone shows which kind was
    // sent.
    void LoadData(QObject *Sender, int Kind, const QString &Request, QString &Result)
    {
        sender = Sender;
        kinds.append(Kind);
        requests.append(Request);
        if (Request == u"raise")
            throw Exception(u"host failed"_s);
        Result = u"answer "_s + QString::number(Kind);
    }
    // Only the latest call is kept, unlike data requests, which are collected in lists.
    void LoadForm(const QString &FormName, QObject *Sender, QString &Result, const QString &Params, int Mode)
    {
        formName = FormName;
        sender = Sender;
        params = Params;
        mode = Mode;
        Result = u"chosen"_s;
    }
    void AppExcep(QObject *, const Exception &) {}

    // Overwritten by both events, so it tells the sender of the latest call of either sort.
    QObject *sender = nullptr;
    // Grows in step with requests: entries at the same position belong to the same call.
    QList<int> kinds;
    QStringList requests;
    QString formName;
    QString params;
    int mode = 0;
};

/// A host main form with the three published events.
class TTestHostForm : public QWidget, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TMethod OnLoadData MEMBER FOnLoadData)
    Q_PROPERTY(TMethod OnLoadForm MEMBER FOnLoadForm)
    Q_PROPERTY(TMethod onAppExcep MEMBER FOnAppExcep)
public:
    explicit TTestHostForm(THostRecorder *recorder, TComponent *owner = nullptr) : TComponent(this, owner)
    {
        // The events call into the recorder, so each test declares the recorder before the form
        // and it is destroyed after it.
        FOnLoadData = TMethod::Bind(recorder, &THostRecorder::LoadData);
        FOnLoadForm = TMethod::Bind(recorder, &THostRecorder::LoadForm);
        FOnAppExcep = TMethod::Bind(recorder, &THostRecorder::AppExcep);
    }
    // The properties expose these members, so the events can be fetched by name through the
    // meta-object without knowledge of this class.
    TMethod FOnLoadData;
    TMethod FOnLoadForm;
    TMethod FOnAppExcep;
};

/// A host main form that answers data requests only.
class TDataOnlyHostForm : public QWidget, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TMethod OnLoadData MEMBER FOnLoadData)
public:
    explicit TDataOnlyHostForm(THostRecorder *recorder) : TComponent(this, nullptr)
    {
        // Without OnLoadForm and onAppExcep properties, the decoder's two matching events have to
        // stay empty.
        FOnLoadData = TMethod::Bind(recorder, &THostRecorder::LoadData);
    }
    TMethod FOnLoadData;
};

/// Stands for the base window that owns the connector.
class TTestWindow : public QWidget, public TComponent
{
    Q_OBJECT
public:
    TTestWindow() : TComponent(this, nullptr) {}
};

/// Sets the application's main form for one test.
struct TMainFormScope
{
    // Create this after the host form and before the decoder. The decoder chooses its target while
    // it is constructed, and the application forgets the form before the form is destroyed.
    explicit TMainFormScope(QWidget *form) { Application()->SetMainForm(form); }
    // Resets to null rather than to the former main form, so these scopes cannot be nested.
    ~TMainFormScope() { Application()->SetMainForm(nullptr); }
};

// Steps of the path are separated by /, the pugixml default. A path that leads nowhere gives a
// null node without children and so an empty text, which differs from the marker for a packet that
// cannot be parsed.
QString ReadPacketText(const QString &packet, const char *path)
{
    pugi::xml_document doc;
    const QByteArray utf8 = packet.toUtf8();
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size())))
        return u"<unparsable>"_s;
    // The text content, as a DOM reader sees it: adjacent sections joined.
    QString text;
    for (const pugi::xml_node child : doc.first_element_by_path(path).children())
        text += QString::fromUtf8(child.value());
    return text;
}

void WriteIni(const QString &fileName, const QString &text)
{
    // Opening for writing only empties an existing file, so a second call replaces the content.
    // The file closes when the function returns, before a decoder reads it.
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Big5::encode(text));
}

// A folder as the host writes it: "\" as separator and at the end.
QString HostFolder(const QString &path)
{
    // For example, /tmp/a becomes \tmp\a\.
    return QString(path).replace(u'/', u'\\') + u'\\';
}

// The arguments are pasted in without escaping, so they must not contain quotes, & or <. Without a
// product type the attribute is present but empty.
QString ContextWithFolders(const QString &custom, const QString &system, const QString &productType = {})
{
    return u"<MOX><ConnectInfo/><UsrInfo ID=\"VK\"/><CompanyInfo ProductType=\""_s + productType
           + u"\"/><PathInfo Custom=\""_s + custom + u"\" System=\""_s + system + u"\"/></MOX>"_s;
}

} // namespace

class tst_urDecoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test, failed ones included, so no main form is carried over into the next.
    void cleanup() { Application()->SetMainForm(nullptr); }

    // host side
    void bindingTarget();
    void sqlPacket();
    void filterPacket();
    void codePacketWithoutValues();
    void codePacketValues();
    void messageAndVersionRequests();
    void parameterBlocks();
    void hostWithoutLoadForm();
    void noHostLeavesResultsEmpty();
    void hostExceptionsPropagate();

    // document side
    void defaultDocument();
    void sectionIndices();
    void setValueCreatesSectionAtTheEnd();
    void setValueForms();
    void replaceSection();
    void replaceSectionKeepsDocumentOnBadText();
    void encipheredFolder();
    void keyReadTwice();
    void loadContextFailureKeepsDocument();
    void reciveValues();
    void matchRules();
    void matcherReadSection();
    void productIni();
};

void tst_urDecoder::bindingTarget()
{
    THostRecorder recorder;
    TTestHostForm host(&recorder);
    TTestWindow window;

    { // The main form of another component.
        TMainFormScope scope(&host);
        TurDecoder decoder(&window);
        QCOMPARE(decoder.HostForm(), &host);
        QVERIFY(!decoder.OnLoadData().IsEmpty());
        QVERIFY(!decoder.OnLoadForm().IsEmpty());
        QVERIFY(!decoder.OnAppExcep().IsEmpty());
    }
    { // No main form: the owner's own events.
        TurDecoder decoder(&host);
        // The owner becomes the target here, and noHostLeavesResultsEmpty shows that this holds
        // even for an owner with no events at all.
        QCOMPARE(decoder.HostForm(), &host);
        QVERIFY(!decoder.OnLoadData().IsEmpty());
    }
    { // The owner is the main form: nothing to bind.
        TMainFormScope scope(&host);
        TurDecoder decoder(&host);
        // Null and not the owner: this is how the case differs from the one without a main form.
        QCOMPARE(decoder.HostForm(), nullptr);
        QVERIFY(decoder.OnLoadData().IsEmpty());
        QVERIFY(decoder.OnLoadForm().IsEmpty());
        QVERIFY(decoder.OnAppExcep().IsEmpty());
    }
}

void tst_urDecoder::sqlPacket()
{
    THostRecorder recorder;
    TTestHostForm host(&recorder);
    TMainFormScope scope(&host);
    TTestWindow window;
    TurDecoder decoder(&window);

    // The text contains the CDATA end mark twice. Each is split after its last bracket: a]]>b
    // becomes a]] and >b, and ]]]> becomes ]]] and >. The < and the quotes need no escaping inside
    // CDATA.
    const QString sql = u"select 'a]]>b', ']]]>' from MOXDDA where DDA001 < '收'"_s;
    // A leftover value shows whether the call really replaces the result.
    QString result = u"stale"_s;
    decoder.RequestSql(sql, 0, result);
    QCOMPARE(result, u"answer 0"_s);
    QCOMPARE(recorder.kinds, QList<int>{0});
    // The host sees the window that owns the decoder as the sender, not the decoder itself.
    QCOMPARE(recorder.sender, &window);
    QCOMPARE(recorder.requests.at(0),
             u"<MOX><ServerPack MaxRows=\"0\"><SQL><![CDATA[select 'a]]]]><![CDATA[>b', ']]]]]><![CDATA[>' "
             "from MOXDDA where DDA001 < '收']]></SQL></ServerPack></MOX>"_s);
    // Whatever the splitting looks like, a parser that joins the sections has to get back the
    // original SQL.
    QCOMPARE(ReadPacketText(recorder.requests.at(0), "MOX/ServerPack/SQL"), sql);
}

void tst_urDecoder::filterPacket()
{
    TTestWindow window;
    TurDecoder decoder(&window);
    // This call only builds the text and sends nothing, so no host is set up. The row limit 50
    // goes into MaxRows, and the condition is split in the same way as SQL.
    const QString packet = decoder.BuildFilterPacket(u"BGA001 = 'x]]>'"_s, u"BGA001"_s, 50);
    QCOMPARE(packet, u"<MOX><ServerPack MaxRows=\"50\"><Filter><![CDATA[BGA001 = 'x]]]]><![CDATA[>']]></Filter>"
                     "<OrderBy><![CDATA[BGA001]]></OrderBy></ServerPack></MOX>"_s);
    QCOMPARE(ReadPacketText(packet, "MOX/ServerPack/Filter"), u"BGA001 = 'x]]>'"_s);
}

void tst_urDecoder::codePacketWithoutValues()
{
    THostRecorder recorder;
    TTestHostForm host(&recorder);
    TMainFormScope scope(&host);
    TTestWindow window;
    TurDecoder decoder(&window);

    QString result;
    // The omitted arguments show their defaults: no row limit is given, so MaxRows is -1, and
    // OrderBy is an empty attribute. An empty filter leaves its element out, while Values is
    // written even with nothing in it.
    decoder.RequestCode(u"MOXDDA"_s, u"DDA"_s, result);
    QCOMPARE(recorder.kinds, QList<int>{1});
    QCOMPARE(recorder.requests.at(0),
             u"<MOX><Code Name=\"MOXDDA\" ID=\"DDA\" MaxRows=\"-1\" OrderBy=\"\"/><Values></Values></MOX>"_s);
    QCOMPARE(result, u"answer 1"_s);
}

void tst_urDecoder::codePacketValues()
{
    THostRecorder recorder;
    TTestHostForm host(&recorder);
    TMainFormScope scope(&host);
    TTestWindow window;
    TurDecoder decoder(&window);

    QString result;
    // Three places need different treatment. The order goes into an attribute, so its quotes
    // become entities; the values go into elements numbered from 1, so & and < become entities;
    // the filter is a CDATA section and only its end mark is split.
    decoder.RequestCode(u"MOXDDA"_s, u"DDA"_s, result, -1, u"DDA001 \"desc\""_s, {u"a<b"_s, u"R&D"_s},
                        u"DDA002 > ']]>'"_s);
    const QString packet = recorder.requests.at(0);
    QCOMPARE(packet, u"<MOX><Code Name=\"MOXDDA\" ID=\"DDA\" MaxRows=\"-1\" OrderBy=\"DDA001 &quot;desc&quot;\"/>"
                     "<Filter><![CDATA[DDA002 > ']]]]><![CDATA[>']]></Filter>"
                     "<Values><Value1>a&lt;b</Value1><Value2>R&amp;D</Value2></Values></MOX>"_s);
    QCOMPARE(ReadPacketText(packet, "MOX/Values/Value1"), u"a<b"_s);
    QCOMPARE(ReadPacketText(packet, "MOX/Filter"), u"DDA002 > ']]>'"_s);
}

void tst_urDecoder::messageAndVersionRequests()
{
    THostRecorder recorder;
    TTestHostForm host(&recorder);
    TMainFormScope scope(&host);
    TTestWindow window;
    TurDecoder decoder(&window);

    QString result;
    // A message number and a program name travel as bare text, not inside an XML packet; the kind,
    // 9 or 8, tells the host how to read them.
    decoder.RequestMessage(u"120001001"_s, result);
    QCOMPARE(result, u"answer 9"_s);
    decoder.RequestVersionText(u"KQDRP11"_s, result);
    QCOMPARE(result, u"answer 8"_s);
    // SendRequest is the general form: kind and text reach the host unchanged.
    decoder.SendRequest(HostEvents::rkSql, u"<MOX/>"_s, result);
    QCOMPARE(recorder.kinds, (QList<int>{9, 8, 0}));
    QCOMPARE(recorder.requests, (QStringList{u"120001001"_s, u"KQDRP11"_s, u"<MOX/>"_s}));
}

void tst_urDecoder::parameterBlocks()
{
    THostRecorder recorder;
    TTestHostForm host(&recorder);
    TMainFormScope scope(&host);
    TTestWindow window;
    TurDecoder decoder(&window);

    // The last argument decides between starting a new block with true and appending to the
    // current one with false. The name becomes an element name and the value a CDATA section.
    decoder.AddParam(u"TableName"_s, u"MOXDDA"_s, true);
    decoder.AddParam(u"SeqID"_s, u"1"_s, false);
    QCOMPARE(decoder.Params(), u"<TableName><![CDATA[MOXDDA]]></TableName><SeqID><![CDATA[1]]></SeqID>"_s);

    // A second block discards the first entirely.
    decoder.AddParam(u"_Parent"_s, u"KQDRP11"_s, true);
    // The end mark in the value is split here too, so a block holds well-formed elements for any
    // such value.
    decoder.AddParam(u"_ParamValue1"_s, u"x]]>y"_s, false);
    const QString block = u"<_Parent><![CDATA[KQDRP11]]></_Parent>"
                          "<_ParamValue1><![CDATA[x]]]]><![CDATA[>y]]></_ParamValue1>"_s;
    QCOMPARE(decoder.Params(), block);

    QString result;
    // OpenForm takes no parameters of its own: it sends the block collected so far, with the
    // decoder's owner as sender and mode 1.
    decoder.OpenForm(u"UWCALENDAR"_s, result);
    QCOMPARE(result, u"chosen"_s);
    QCOMPARE(recorder.formName, u"UWCALENDAR"_s);
    QCOMPARE(recorder.sender, &window);
    QCOMPARE(recorder.params, block);
    QCOMPARE(recorder.mode, 1);
    // The block lives on after the request.
    QCOMPARE(decoder.Params(), block);
    // A block is a row of elements without a common root, so it needs a wrapper before it can be
    // parsed.
    const TXmlDocument parsed = LibXML::LoadXmlText(u"<R>"_s + block + u"</R>"_s);
    QCOMPARE(LibXML::GetNodeText(parsed, u"R\\_ParamValue1"), u"x]]>y"_s);
}

void tst_urDecoder::hostWithoutLoadForm()
{
    THostRecorder recorder;
    TDataOnlyHostForm host(&recorder);
    TMainFormScope scope(&host);
    TTestWindow window;
    TurDecoder decoder(&window);

    QString result;
    decoder.RequestSql(u"select 1"_s, 0, result);
    QCOMPARE(result, u"answer 0"_s);
    result = u"stale"_s;
    decoder.AddParam(u"TableName"_s, u"MOXDDA"_s, true);
    // Without a form event nothing reaches the recorder, but the old result is still cleared, so a
    // caller cannot mistake it for an answer.
    decoder.OpenForm(u"UWCALENDAR"_s, result);
    QCOMPARE(result, QString());
    QVERIFY(recorder.formName.isEmpty());
    QVERIFY(decoder.OnAppExcep().IsEmpty());
}

void tst_urDecoder::noHostLeavesResultsEmpty()
{
    TTestWindow window;
    TurDecoder decoder(&window);
    // With no main form the owner is taken as host, and this one publishes no events. Both kinds
    // of request then return quietly with an empty result.
    QCOMPARE(decoder.HostForm(), &window);
    QString result = u"stale"_s;
    decoder.RequestSql(u"select 1"_s, 0, result);
    QCOMPARE(result, QString());
    result = u"stale"_s;
    decoder.OpenForm(u"UWCALENDAR"_s, result);
    QCOMPARE(result, QString());
}

void tst_urDecoder::hostExceptionsPropagate()
{
    THostRecorder recorder;
    TTestHostForm host(&recorder);
    TMainFormScope scope(&host);
    TTestWindow window;
    TurDecoder decoder(&window);
    QString result;
    // The decoder does not swallow exceptions from the host; the caller of the request has to
    // handle them.
    QVERIFY_THROWS_EXCEPTION(Exception, decoder.SendRequest(0, u"raise"_s, result));
}

void tst_urDecoder::defaultDocument()
{
    TTestWindow window;
    TurDecoder decoder(&window);
    // Compared before any value is read, because reading a missing key from an existing section
    // adds an empty element to the document.
    QCOMPARE(decoder.GetContextXml(), u"<MOX><ConnectInfo/><UsrInfo/><CompanyInfo/><PathInfo/></MOX>"_s);
    QVERIFY(decoder.HasMatcher());
    for (const char16_t *key : {u"Install", u"System", u"Custom", u"Temp", u"LastCnd", u"RprFormat", u"Fax"})
        QCOMPARE(decoder.GetValue(TurDecoder::PathInfo, QString::fromUtf16(key)), QString());
    // The folders are all empty at this point, so there is nothing to load; the two calls have to
    // return normally and leave lookups empty.
    decoder.LoadMatchRules();
    QCOMPARE(decoder.MatchValue(u"Any"_s, u"Key"_s), QString());
    decoder.OpenProductIni();
    QCOMPARE(decoder.ProductIni(), nullptr);
    QCOMPARE(decoder.GetValue(TurDecoder::AppInfo, u"Caption"_s), QString());

    decoder.LoadContext(u"<MOX><AppInfo Caption=\"x\"/></MOX>"_s);
    // An empty text means a fresh default document, although LoadXmlText raises for the same
    // input. AppInfo and the elements left by the reads above are gone.
    decoder.LoadContext(QString());
    QCOMPARE(decoder.GetContextXml(), u"<MOX><ConnectInfo/><UsrInfo/><CompanyInfo/><PathInfo/></MOX>"_s);
}

void tst_urDecoder::sectionIndices()
{
    // The position in this list is the section index. Index 4 has no name, so the sections after
    // it still start at 5.
    const QStringList names = {u"ConnectInfo"_s, u"UsrInfo"_s, u"CompanyInfo"_s, u"PathInfo"_s, QString(),
                               u"AppInfo"_s,     u"Recive"_s,  u"CommonInfo"_s,  u"Response"_s};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(TurDecoder::SectionName(i), names.at(i));
    QCOMPARE(TurDecoder::SectionName(-1), QString());
    QCOMPARE(TurDecoder::SectionName(9), QString());

    TTestWindow window;
    TurDecoder decoder(&window);
    const QString before = decoder.GetContextXml();
    // An index without a section name is ignored on writing and gives empty text on reading, even
    // when asked to clear.
    decoder.SetValue(4, u"Key"_s, true, u"x"_s);
    QCOMPARE(decoder.GetValue(4, u"Key"_s), QString());
    QCOMPARE(decoder.GetContextXml(), before);
}

void tst_urDecoder::setValueCreatesSectionAtTheEnd()
{
    TTestWindow window;
    TurDecoder decoder(&window);
    // True as third argument clears the section first. AppInfo does not exist, so it is created
    // behind the four default sections, and the brackets in the value are stored as #x3c; and
    // #x3e;.
    decoder.SetValue(TurDecoder::AppInfo, u"Caption"_s, true, u"收入日報表 <A>"_s);
    QCOMPARE(decoder.GetContextXml(), u"<MOX><ConnectInfo/><UsrInfo/><CompanyInfo/><PathInfo/>"
                                      "<AppInfo Caption=\"收入日報表 #x3c;A#x3e;\"/></MOX>"_s);
    QCOMPARE(decoder.GetValue(TurDecoder::AppInfo, u"Caption"_s), u"收入日報表 <A>"_s);
}

void tst_urDecoder::setValueForms()
{
    TTestWindow window;
    TurDecoder decoder(&window);
    decoder.LoadContext(u"<MOX><UsrInfo ID=\"A\" Name=\"B\"/><PathInfo/></MOX>"_s);

    // Clear with an empty value leaves the section empty, moved to the end.
    decoder.SetValue(TurDecoder::UsrInfo, u"ID"_s, true, QString());
    QCOMPARE(decoder.GetContextXml(), u"<MOX><PathInfo/><UsrInfo/></MOX>"_s);
    // Without clear an empty value is written as an empty attribute.
    decoder.SetValue(TurDecoder::UsrInfo, u"ID"_s, false, QString());
    QCOMPARE(decoder.GetContextXml(), u"<MOX><PathInfo/><UsrInfo ID=\"\"/></MOX>"_s);
    // Without clear a missing section is not created.
    decoder.SetValue(TurDecoder::CommonInfo, u"CAA002"_s, false, u"T"_s);
    QCOMPARE(decoder.GetContextXml(), u"<MOX><PathInfo/><UsrInfo ID=\"\"/></MOX>"_s);
    decoder.SetValue(TurDecoder::UsrInfo, u"ID"_s, false, u"VK"_s);
    QCOMPARE(decoder.GetValue(TurDecoder::UsrInfo, u"ID"_s), u"VK"_s);
}

void tst_urDecoder::replaceSection()
{
    TTestWindow window;
    TurDecoder decoder(&window);
    // The text is the inner XML of the section, not the section itself. The old element is removed
    // and the new one appended, so UsrInfo moves from second place to last.
    decoder.ReplaceSection(TurDecoder::UsrInfo, u"<Name><![CDATA[王小明]]></Name>"_s);
    QCOMPARE(decoder.GetContextXml(), u"<MOX><ConnectInfo/><CompanyInfo/><PathInfo/>"
                                      "<UsrInfo><Name><![CDATA[王小明]]></Name></UsrInfo></MOX>"_s);
    QCOMPARE(decoder.GetValue(TurDecoder::UsrInfo, u"Name"_s), u"王小明"_s);
    // Clearing follows the same rule: ConnectInfo becomes an empty element at the end.
    decoder.ClearSection(TurDecoder::ConnectInfo);
    QCOMPARE(decoder.GetContextXml(), u"<MOX><CompanyInfo/><PathInfo/>"
                                      "<UsrInfo><Name><![CDATA[王小明]]></Name></UsrInfo><ConnectInfo/></MOX>"_s);
}

void tst_urDecoder::replaceSectionKeepsDocumentOnBadText()
{
    TTestWindow window;
    TurDecoder decoder(&window);
    decoder.SetValue(TurDecoder::UsrInfo, u"ID"_s, false, u"VK"_s);
    const QString before = decoder.GetContextXml();
    QVERIFY_THROWS_EXCEPTION(EXmlError, decoder.ReplaceSection(TurDecoder::UsrInfo, u"<Name>"_s));
    // Placed between a pair of UsrInfo tags, this text would parse as three neighbouring elements
    // and slip an extra ConnectInfo into the document. It has to be refused like the unclosed
    // element above.
    QVERIFY_THROWS_EXCEPTION(EXmlError,
                             decoder.ReplaceSection(TurDecoder::UsrInfo, u"</UsrInfo><ConnectInfo/><UsrInfo>"_s));
    // The new text must therefore be checked before the old section is removed.
    QCOMPARE(decoder.GetContextXml(), before);
    QCOMPARE(decoder.GetValue(TurDecoder::UsrInfo, u"ID"_s), u"VK"_s);
}

void tst_urDecoder::encipheredFolder()
{
    const QString folder = u"C:\\MOX\\自訂\\"_s;
    const QString cipher = LibXML::EncipherValue(folder, LibXML::CipherSettings().Key);
    TTestWindow window;
    TurDecoder decoder(&window);
    // One section mixes both storage forms: System is a plain attribute, Custom an enciphered
    // child element. GetValue hides the difference from the caller.
    decoder.LoadContext(u"<MOX><PathInfo System=\"C:\\MOX\\SYSTEM\\\"><Custom><!--Encrypt--><![CDATA["_s + cipher
                        + u"]]></Custom></PathInfo></MOX>"_s);
    QCOMPARE(decoder.GetValue(TurDecoder::PathInfo, u"Custom"_s), folder);
    QCOMPARE(decoder.GetValue(TurDecoder::PathInfo, u"System"_s), u"C:\\MOX\\SYSTEM\\"_s);
}

void tst_urDecoder::keyReadTwice()
{
    TTestWindow window;
    TurDecoder decoder(&window);
    decoder.LoadContext(u"<MOX><CommonInfo CAA002=\"T\"><CAA003><![CDATA[/]]></CAA003></CommonInfo></MOX>"_s);
    // The three keys cover an attribute, a CDATA child and a missing value. Only the first read of
    // the missing one may change the document; a second read must neither add another element nor
    // give a different value.
    for (const QString &key : {u"CAA002"_s, u"CAA003"_s, u"CAA010"_s}) {
        const QString first = decoder.GetValue(TurDecoder::CommonInfo, key);
        const QString afterFirst = decoder.GetContextXml();
        QCOMPARE(decoder.GetValue(TurDecoder::CommonInfo, key), first);
        QCOMPARE(decoder.GetContextXml(), afterFirst);
    }
    // The missing key left one empty element behind.
    QCOMPARE(decoder.GetContextXml(),
             u"<MOX><CommonInfo CAA002=\"T\"><CAA003><![CDATA[/]]></CAA003><CAA010/></CommonInfo></MOX>"_s);
    QCOMPARE(decoder.GetValue(TurDecoder::CommonInfo, u"CAA003"_s), u"/"_s);
    // A missing section is not created by a read.
    QCOMPARE(decoder.GetValue(TurDecoder::AppInfo, u"Caption"_s), QString());
    QVERIFY(!decoder.GetContextXml().contains(u"AppInfo"));
}

void tst_urDecoder::loadContextFailureKeepsDocument()
{
    TTestWindow window;
    TurDecoder decoder(&window);
    decoder.LoadContext(u"<MOX><UsrInfo ID=\"VK\"/></MOX>"_s);
    // Keeps the document as it was, to compare after the failed load. UsrInfo is not closed in the
    // new text, so parsing fails, and the decoder may only switch to a document that has parsed
    // completely.
    const TXmlDocument before = decoder.Document();
    QVERIFY_THROWS_EXCEPTION(EXmlError, decoder.LoadContext(u"<MOX><UsrInfo ID=\"X\"></MOX>"_s));
    QVERIFY(decoder.Document() == before);
    QCOMPARE(decoder.GetValue(TurDecoder::UsrInfo, u"ID"_s), u"VK"_s);
}

void tst_urDecoder::reciveValues()
{
    TTestWindow window;
    TurDecoder decoder(&window);
    decoder.LoadContext(u"<MOX><Recive><_Parent><![CDATA[KQDRP10]]></_Parent><_KeyCount><![CDATA[1]]></_KeyCount>"
                        "</Recive></MOX>"_s);
    QCOMPARE(decoder.GetReciveValue(u"_Parent"_s), u"KQDRP10"_s);
    QCOMPARE(decoder.GetReciveValue(u"_KeyCount"_s), u"1"_s);
    // A key that is missing from the section gives empty text and is added as an empty element.
    QCOMPARE(decoder.GetReciveValue(u"_ParamCount"_s), QString());
    QVERIFY(decoder.GetContextXml().contains(u"<_ParamCount/>"));

    // Without a Recive section the read creates it.
    decoder.LoadContext(QString());
    // This is where the call differs from GetValue, which leaves a missing section missing. The
    // default document has no Recive, so both the section and the key are appended.
    QCOMPARE(decoder.GetReciveValue(u"_Parent"_s), QString());
    QVERIFY(decoder.GetContextXml().endsWith(u"<Recive><_Parent/></Recive></MOX>"));
}

void tst_urDecoder::matchRules()
{
    QTemporaryDir custom;
    QTemporaryDir system;
    TTestWindow window;
    TurDecoder decoder(&window);

    // Only the system folder has one.
    WriteIni(system.filePath(u"Match.ini"_s), u"[Report]\r\nKQDRP11=system\r\n"_s);
    // The rules are looked up in the folders of PathInfo, so the context has to be in place before
    // LoadMatchRules.
    decoder.LoadContext(ContextWithFolders(HostFolder(custom.path()), HostFolder(system.path())));
    decoder.LoadMatchRules();
    // Section and key are found regardless of letter case.
    QCOMPARE(decoder.MatchValue(u"report"_s, u"kqdrp11"_s), u"system"_s);

    // The custom folder's comes first.
    WriteIni(custom.filePath(u"Match.ini"_s), u"[Report]\r\nKQDRP11=自訂\r\n"_s);
    // The new file takes effect only with another load. The context is unchanged, so the different
    // answer comes from the search order alone.
    decoder.LoadMatchRules();
    QCOMPARE(decoder.MatchValue(u"Report"_s, u"KQDRP11"_s), u"自訂"_s);

    // Folders without the file: the rules stay.
    QTemporaryDir empty;
    decoder.LoadContext(ContextWithFolders(empty.path(), empty.path() + u'/'));
    decoder.LoadMatchRules();
    QCOMPARE(decoder.MatchValue(u"Report"_s, u"KQDRP11"_s), u"自訂"_s);
    QCOMPARE(decoder.MatchValue(u"Report"_s, u"Other"_s), QString());
}

void tst_urDecoder::matcherReadSection()
{
    QTemporaryDir dir;
    TurIniMatcher matcher;
    QStringList list{u"kept"_s};
    // Before the first load the list is left as it was; after a load, even of a missing file, it
    // is emptied first, as the last lines show.
    matcher.ReadSection(u"Fields"_s, list);
    QCOMPARE(list, QStringList{u"kept"_s});
    QCOMPARE(matcher.ReadString(u"Fields"_s, u"A"_s), QString());

    // One list line per file line, also for an ident that repeats.
    WriteIni(dir.filePath(u"Match.ini"_s),
             u"[Fields]\r\nA=x=y\r\nb=2\r\nk=1\r\nK=2\r\n[Other]\r\nC=3\r\n[fields]\r\nk=3\r\n"_s);
    matcher.LoadFromFile(dir.filePath(u"Match.ini"_s));
    matcher.ReadSection(u"FIELDS"_s, list);
    // An entry is the value, a tab, then the ident as spelled in the file. The line A=x=y is split
    // at its first equals sign, and the two sections Fields and fields are read as one, in file
    // order, so k appears three times.
    QCOMPARE(list, (QStringList{u"x=y\tA"_s, u"2\tb"_s, u"1\tk"_s, u"2\tK"_s, u"3\tk"_s}));
    QCOMPARE(matcher.ReadString(u"fields"_s, u"a"_s), u"x=y"_s);
    // Of the three lines for k, the first one wins.
    QCOMPARE(matcher.ReadString(u"fields"_s, u"k"_s), u"1"_s);
    matcher.ReadSection(u"Missing"_s, list);
    QCOMPARE(list, QStringList());

    // A missing file gives an empty rule set.
    matcher.LoadFromFile(dir.filePath(u"none.ini"_s));
    QCOMPARE(matcher.ReadString(u"Fields"_s, u"A"_s), QString());
    list = QStringList{u"kept"_s};
    matcher.ReadSection(u"Fields"_s, list);
    QCOMPARE(list, QStringList());
}

void tst_urDecoder::productIni()
{
    QTemporaryDir custom;
    QTemporaryDir system;
    TTestWindow window;
    TurDecoder decoder(&window);

    WriteIni(system.filePath(u"P1.ini"_s), u"[Help]\r\nFile=system\r\n"_s);
    // The product type gives the file name: P1 leads to P1.ini, searched in the custom folder
    // first and then in the system folder.
    decoder.LoadContext(ContextWithFolders(HostFolder(custom.path()), HostFolder(system.path()), u"P1"_s));
    decoder.OpenProductIni();
    QVERIFY(decoder.ProductIni());
    QCOMPARE(decoder.ProductIni()->readString(u"Help"_s, u"File"_s), u"system"_s);

    WriteIni(custom.filePath(u"P1.ini"_s), u"[Help]\r\nFile=custom\r\n"_s);
    decoder.OpenProductIni();
    // Fetch the ini again after each OpenProductIni instead of keeping the pointer, since the call
    // replaces or drops the previous object.
    QCOMPARE(decoder.ProductIni()->readString(u"Help"_s, u"File"_s), u"custom"_s);

    // Another product type without a file: none, and the previous one is gone.
    decoder.SetValue(TurDecoder::CompanyInfo, u"ProductType"_s, false, u"P2"_s);
    decoder.OpenProductIni();
    QCOMPARE(decoder.ProductIni(), nullptr);

    // A product type never leads out of the folders.
    QDir(custom.path()).mkdir(u"sub"_s);
    // The file really exists in the subfolder, so a null result for the first two types comes from
    // refusing the separator and not from a missing file.
    WriteIni(custom.filePath(u"sub/P3.ini"_s), u"[Help]\r\nFile=sub\r\n"_s);
    for (const QString &type : {u"sub/P3"_s, u"sub\\P3"_s, u"../P1"_s}) {
        decoder.SetValue(TurDecoder::CompanyInfo, u"ProductType"_s, false, type);
        decoder.OpenProductIni();
        QCOMPARE(decoder.ProductIni(), nullptr);
    }
}

// The forms used here are widgets and need a full application object, whose main form the tests
// set and clear.
QTEST_MAIN(tst_urDecoder)
#include "tst_urdecoder.moc"
