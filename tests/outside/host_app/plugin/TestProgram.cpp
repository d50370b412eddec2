/*
 * A plug-in window that plays a fixed conversation with its host and writes down what was said.
 * StartPlug creates the window, and DoShowIt, bound as its show handler, picks a scenario from the
 * environment variable MOX_TEST_SCENARIO. Requests go through Data and Form to handlers looked up
 * on the host's main form, and each request is stored with its answer in m_exchanges. At the end
 * the list is saved as JSON in the folder named by the context, so m_metaphor must hold the
 * context XML before DoShowIt runs.
 */
#include "TestProgram.h"

#include "host/HostEvents.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/TypInfo.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// Text in CDATA: "]]>" is split over two sections, as the connector does.
QString CData(QString text)
{
    // The first section ends after the two brackets and the next one begins with the ">", so the
    // end mark never appears whole inside a section and a parser joins the parts back into the
    // original text.
    return u"<![CDATA["_s + text.replace(u"]]>"_s, u"]]]]><![CDATA[>"_s) + u"]]>"_s;
}

QString SqlPacket(const QString &sql)
{
    return u"<MOX><ServerPack MaxRows=\"0\"><SQL>"_s + CData(sql) + u"</SQL></ServerPack></MOX>"_s;
}

QString Escape(QString text)
{
    // The ampersand goes first; replaced last, it would also change the ampersands that the other
    // two replacements bring in.
    return text.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
}

QString CodePacket(const QString &table, const QString &filter, const QStringList &values)
{
    // The filter is put into its CDATA section unsplit, so it must not contain "]]>". An empty
    // filter leaves its element out, while the values element is written even for an empty list.
    QString packet = u"<MOX><Code Name=\"%1\" ID=\"001\" MaxRows=\"-1\" OrderBy=\"\"/>"_s.arg(table);
    if (!filter.isEmpty())
        packet += u"<Filter><![CDATA["_s + filter + u"]]></Filter>"_s;
    packet += u"<Values>"_s;
    // Elements are numbered from 1. The value is inserted by the last arg call, so a percent sign
    // in it is not taken for a placeholder.
    for (int i = 0; i < values.size(); ++i)
        packet += u"<Value%1>%2</Value%1>"_s.arg(i + 1).arg(Escape(values[i]));
    return packet + u"</Values></MOX>"_s;
}

QString Param(const QString &name, const QString &value)
{
    // Passing both strings to one arg call fills them in a single pass, so "%2" inside a name or
    // value stays as it is. The name must be a valid element name and the value must not contain
    // "]]>".
    return u"<%1><![CDATA[%2]]></%1>"_s.arg(name, value);
}

// The daily income report's query for the product type, as the report sends it.
QString ReportQuery(const QString &productType)
{
    QString s1 = u" select  '33' as SOURCE,KEA001,KEA003,KEA004,KEA021,KEA023,KEA024,KEA025,KEA030,KEB002,KEB003,"
                 "KEB004,KEB005,KEB006,KEB007,KEB010,KEB011,KEB013,DFA002,DEA002,DBA002,KEA008 "_s;
    QString f1 = u" from  WVTKEA  left join  WVTKEB  on  KEA001=KEB001  left join  MOXDFA  on  DFA001=KEA004 "
                 " left join  MOXDBA  on  DBA001=KEA006  left join  MOXDEA  on  DEA001=KEB003 "_s;
    // The range is given both ways round, so that the order of the two dates does not matter. Here
    // the second half matches nothing, as no value lies between a later and an earlier date.
    QString w1 =
        u" where (1=1)  and (( KEA003 between '20240101' and '20241231' ) or ( KEA003 between '20241231' and '20240101' ))"_s;
    QString order = u" order by KEA003,KEA001,KEB002 "_s;
    // The extra column and the extra join belong together: DDA003 comes from MOXDDA. The column
    // reads like "name(code)", built from DDA003 and KEB006.
    if (productType == u"DA2"_s) {
        s1 += u" ,DDA003 +'('+KEB006+')'  as  KEB006C "_s;
        f1 += u" left join  MOXDDA  on  DDA001=KEB006 "_s;
        order = u" order by KEB006,KEA003,KEA001,KEB002 "_s;
    }
    const QString q1 = s1 + f1 + w1;
    QString from = u" from ("_s;
    // Both selects list 22 columns in the same order, as a union demands. The result takes its
    // column names from the first select, which is why the sort can use KEA003 for rows of WVTKFA
    // too. SOURCE, '33' or '34', keeps rows of the two halves distinct, and the amounts of the
    // second are negated.
    if (productType == u"DA1"_s) {
        const QString q2 =
            u" select  '34' as SOURCE ,KFA001,KFA003,KFA004,KFA021,KFA023*(-1),KFA024*(-1),KFA025*(-1),KFA030,KFB002,"
            "KFB003,KFB004,KFB005,KFB006,KFB007*(-1) as KFB007 ,KFB010,KFB011*(-1) as  KFB011 ,KFB013,DFA002,DEA002,"
            "DBA002,KFA008  from  WVTKFA   left join  WVTKFB  on  KFA001=KFB001   left join  MOXDFA  on  DFA001=KFA004 "
            "  left join  MOXDEA  on  DEA001=KFB003   left join  MOXDBA  on  DBA001=KFA006  where (1=1)  and (( KFA003 "
            "between '20240101' and '20241231' ) or ( KFA003 between '20241231' and '20240101' ))"_s;
        from += q1 + u" union  "_s + q2;
        order = u" order by KEA003,SOURCE,KEA001,KEB002 "_s;
    } else {
        from += q1;
    }
    // SQL Server requires an alias for a derived table and does not accept a plain order by inside
    // one, so the sort is added outside.
    from += u") as TempTable "_s;
    return u" select  *  "_s + from + order;
}

} // namespace

// The widget gets no parent; the owner goes to the TComponent part alone. It may be null, which is
// checked before its components are searched.
TTestProgram::TTestProgram(TComponent *owner) : QWidget(nullptr), TComponent(this, owner)
{
    // A second window under the same owner (one opened by the first) takes
    // a name of its own.
    SetName(owner && owner->FindComponent(u"frmHostTest"_s) ? u"frmHostTest_1"_s : u"frmHostTest"_s);
    m_onVkShowIt = TMethod::Bind(this, &TTestProgram::DoShowIt);
    // StartPlug catches this and returns 0, which is how the host sees a window that could not be
    // created.
    if (qEnvironmentVariable("MOX_TEST_SCENARIO") == u"nowindow"_s)
        throw Exception(u"the test program refuses to be created"_s);
}

QString TTestProgram::ContextValue(const QString &section, const QString &key) const
{
    QXmlStreamReader xml(m_metaphor);
    // MOX is entered and the other elements are skipped whole, so only sections directly below it
    // can match, and the first match wins. A missing section, a missing attribute or unreadable
    // XML gives an empty string.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"MOX"_s)
            continue;
        if (xml.name() == section)
            return xml.attributes().value(key).toString();
        // Without this the next read would go into the section's children and end the loop at its
        // closing tag, before later sections are reached.
        xml.skipCurrentElement();
    }
    return {};
}

QString TTestProgram::Data(int kind, const QString &request)
{
    QString result;
    // The handler is looked up by property name for every request, so a handler changed on the
    // main form in the meantime takes effect. It fills result by reference, and the exchange is
    // recorded once it returns.
    const TMethod handler =
        TypInfo::GetPropValue(Application()->MainForm(), HostEvents::OnLoadDataName).value<TMethod>();
    handler.Call<TLoadDataEvent>(this, kind, request, result);
    m_exchanges.append(QJsonObject{{u"kind"_s, kind}, {u"request"_s, request}, {u"answer"_s, result}});
    return result;
}

QString TTestProgram::Form(const QString &name, const QString &params)
{
    QString result;
    // Works like Data, but also names the program to open. If the handler throws, the exchange is
    // not recorded.
    const TMethod handler =
        TypInfo::GetPropValue(Application()->MainForm(), HostEvents::OnLoadFormName).value<TMethod>();
    handler.Call<TLoadFormEvent>(name, this, result, params, HostEvents::FormMode);
    m_exchanges.append(QJsonObject{{u"form"_s, name}, {u"request"_s, params}, {u"answer"_s, result}});
    return result;
}

void TTestProgram::DoShowIt(qint32 ShowStyle, QString &Return)
{
    Return.clear();
    const QString scenario = qEnvironmentVariable("MOX_TEST_SCENARIO");
    // Opened by another HOSTTEST window through "OnLoadForm": it only reports.
    const bool opened = m_metaphor.contains(u"<_Parent><![CDATA[HOSTTEST]]></_Parent>"_s);
    // Comes before all the rest, so this scenario sends no request, writes no transcript and
    // leaves Return empty.
    if (scenario == u"throw"_s)
        throw Exception(u"the test program failed on purpose"_s);
    // The environment variable holds for the whole process, so a window opened by "openprogram"
    // sees the same scenario. Without this empty branch it would open yet another window, and so
    // on.
    if (opened) {
    } else if (scenario == u"openprogram"_s) {
        Form(u"HOSTTEST"_s, Param(u"_Parent"_s, u"HOSTTEST"_s) + Param(u"_ParentLimit"_s, u"TTTTTTTTTT"_s)
                                + Param(u"_KeyCount"_s, u"1"_s) + Param(u"_KeyName1"_s, u"KEA001"_s)
                                + Param(u"_KeyValue1"_s, u"SA<01> & 'x'"_s) + Param(u"_ParamCount"_s, u"1"_s)
                                + Param(u"_ParamValue1"_s, u"0"_s));
        Form(u"NOSUCHPROGRAM"_s, Param(u"_Parent"_s, u"HOSTTEST"_s));
    } else if (scenario == u"badpacket"_s) {
        // The elements are left unclosed, so the host gets XML that cannot be parsed.
        Data(HostEvents::rkSql, u"<MOX><ServerPack><SQL>select 1"_s);
    } else if (scenario == u"badkind"_s) {
        Data(5, u"select 1"_s);
    } else {
        // The product type from the context decides which form of the report query is sent further
        // down.
        const QString product = ContextValue(u"CompanyInfo"_s, u"ProductType"_s);
        Data(HostEvents::rkSql, SqlPacket(u"select count(*) as N from WVTKEB"_s));
        Data(HostEvents::rkSql, SqlPacket(u"select * from NO_SUCH_TABLE"_s));
        Data(HostEvents::rkSql,
             SqlPacket(u"SELECT * FROM  sysobjects WHERE (name = 'SaveToMOXBUE' or  name = 'MOXBUE' )"_s));
        // The doubled quote in O''Brien is SQL's way of writing one quote inside a string.
        Data(HostEvents::rkSql,
             SqlPacket(u"exec dbo.SaveToMOXBUE @BUE002='HOSTTEST', @BUE003='O''Brien', @BUE004='', "
                       "@BUE005='PC1', @BUE006='2A', @BUE007='', @BUE008='', @BUE901='ADMIN', @BUE903='ADMIN'"_s));
        Data(HostEvents::rkSql, SqlPacket(ReportQuery(product)));
        // The marker is part of the SQL and also of the returned label, so the request and the
        // answer both have to carry "]]>" through XML.
        Data(HostEvents::rkSql,
             SqlPacket(u"select Label = DDA003 + ' ]]> ' + DDA001 from MOXDDA where DDA001 = 'W01'"_s));
        Data(HostEvents::rkCode, CodePacket(u"MOXDIA"_s, u"DIA001='S01'"_s, {}));
        Data(HostEvents::rkCode, CodePacket(u"MOXCCA "_s, u"CCA002='KQDRP11'"_s, {}));
        Data(HostEvents::rkCode, CodePacket(u"MOXDFA"_s, {}, {u"C00001"_s}));
        // Escape leaves single quotes alone, so the value arrives with them. Taken as data it is
        // one odd code; pasted into the SQL as text it would alter the condition.
        Data(HostEvents::rkCode, CodePacket(u"MOXDFA"_s, {}, {u"x' OR '1'='1"_s}));
        Data(HostEvents::rkVersionText, u"HOSTTEST"_s);
        Data(HostEvents::rkMessage, u"120001001"_s);
        Data(HostEvents::rkMessage, u"999999999"_s);
        // A key count of 0 means that no key name or value follows, while the one parameter is
        // numbered from 1.
        Form(u"UWCALENDAR"_s, Param(u"_Parent"_s, u"HOSTTEST"_s) + Param(u"_ParentLimit"_s, u"TTTTTTTTTT"_s)
                                  + Param(u"_KeyCount"_s, u"0"_s) + Param(u"_ParamCount"_s, u"1"_s)
                                  + Param(u"_ParamValue1"_s, u"20240105"_s));
        Form(u"UWcommon"_s, Param(u"TableName"_s, u"MOXDDA"_s) + Param(u"SeqID"_s, u"001"_s)
                                + Param(u"ParamValues"_s, QString()) + Param(u"ReturnFields"_s, u"DDA001\tDDA003\t"_s)
                                + Param(u"MultiSelected"_s, u"True"_s) + Param(u"MPowerKind"_s, u"TTTTTTTTTT"_s)
                                + Param(u"Value"_s, QString()));
    }
    const QJsonObject transcript{
        {u"context"_s, m_metaphor}, {u"showStyle"_s, ShowStyle}, {u"exchanges"_s, m_exchanges}};
    // The folder and the file name are simply joined, so the Temp path must end with a separator.
    // The opened window uses its own file name, otherwise the two transcripts would overwrite each
    // other.
    QFile file(ContextValue(u"PathInfo"_s, u"Temp"_s) + (opened ? u"hosttest-opened.json"_s : u"hosttest.json"_s));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(transcript).toJson());
    Return = opened ? u"opened done"_s : u"done"_s;
    // Deletion waits for the event loop, because the host is still inside a call to this object.
    deleteLater();
}

// The module's one export, as the plug-in entry defines it: the owner and the
// created window cross the boundary as the addresses of their QObjects.
extern "C" Q_DECL_EXPORT quintptr StartPlug(quintptr AOwner, const unsigned char *Params)
{
    Q_UNUSED(Params);
    // No exception may leave a function with C linkage that a separately built host calls, so any
    // failure turns into 0.
    try {
        TComponent *owner = AOwner ? AsComponent(reinterpret_cast<QObject *>(AOwner)) : nullptr;
        auto *window = new TTestProgram(owner);
        // The cast to QObject comes first: with several base classes the window's own address can
        // differ from that of its QObject part, and the other side converts the number back to a
        // QObject.
        return reinterpret_cast<quintptr>(static_cast<QObject *>(window));
    } catch (...) {
        return 0;
    }
}
