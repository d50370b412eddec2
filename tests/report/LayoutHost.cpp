/*
 * Plays the host application for layout tests and builds the two texts they need: a context
 * document and a record-set answer. Requests reach LoadData through the method bound to
 * OnLoadData. A message request is looked up in a table, while an SQL request is unpacked,
 * recorded and handed to the test's answer function. The object is reachable as the application's
 * main form from construction on.
 */
#include "LayoutHost.h"

#include "host/HostEvents.h"
#include "outside/host_app/HostPackets.h"
#include "outside/host_app/RecordSetText.h"
#include "platform/core/Application.h"

using namespace Qt::StringLiterals;

TLayoutHost::TLayoutHost() : QWidget(nullptr), TComponent(this, nullptr)
{
    m_onLoadData = TMethod::Bind(this, &TLayoutHost::LoadData);
    Application()->SetMainForm(this);
}

TLayoutHost::~TLayoutHost()
{
    // When one host replaces another, the new one is already the main form by the time the old one
    // dies, so the old one must not clear it.
    if (Application()->MainForm() == this)
        Application()->SetMainForm(nullptr);
}

void TLayoutHost::LoadData(QObject *, int Kind, const QString &Request, QString &Result)
{
    if (Kind == HostEvents::rkMessage) {
        Result = m_messages.value(Request);
        return;
    }
    if (Kind != HostEvents::rkSql)
        return;
    const std::optional<TSqlPacket> packet = HostPackets::ParseSql(Request);
    if (!packet)
        return;
    // Recorded before answering, so the statement is listed even when no answer function is set.
    m_statements.append(packet->Sql);
    if (m_sqlAnswer)
        Result = m_sqlAnswer(packet->Sql, packet->MaxRows);
}

namespace LayoutHost {

QString Context(const TLayoutContext &c)
{
    QString common = u"CAA002='%1' CAA003='/' CAA004='%2'"_s.arg(c.IsROC ? u"T"_s : u"F"_s, c.Currency);
    // The index is the last digit of the key: seven entries give CAA010 to CAA016.
    for (int i = 0; i < c.Decimals.size(); ++i)
        common += u" CAA01%1='%2'"_s.arg(i).arg(c.Decimals.at(i));
    return u"<MOX><ConnectInfo ConnectString='test'/><UsrInfo ID='U01' Name='%1'/>"
           "<CompanyInfo ID='C01' Name='%2' ProductType='%3'/>"
           "<PathInfo Install='/tmp/mox/' Temp='/tmp/mox/TEMP/' RprFormat='/tmp/mox/RPTFORMAT/' Fax='/tmp/mox/FAX/'/>"
           "<AppInfo Name='KQDRP11' Caption='收入日報表' AppPower='%4' Design='F' DesignCuser='F'/>"
           "<CommonInfo %5/></MOX>"_s.arg(c.UserName, c.CompanyName, c.ProductType, c.AppPower, common);
}

QString RecordSet(const QStringList &columns, const QList<QVariantList> &rows)
{
    QList<TRecordSetColumn> defs;
    for (const QString &column : columns) {
        TRecordSetColumn def;
        const bool numeric = column.endsWith(u'#');
        def.Name = numeric ? column.chopped(1) : column;
        def.Type = numeric ? QMetaType::Double : QMetaType::QString;
        defs.append(def);
    }
    TRecordSetText text(defs);
    for (const QVariantList &row : rows)
        text.AddRow(row);
    return text.Text();
}

} // namespace LayoutHost
