/*
 * Stands in for the host program so that report options windows can be tested without it. The host
 * widget registers itself as the application's main form and takes data, form and exception
 * callbacks, recording what arrives and replying from answers the test has set beforehand. The
 * OptionsHost functions build the context document and record sets as text and handle modal
 * windows. The test window registers its own layout class during setup, and that layout supplies a
 * fixed query and keeps the parameters it was given. The layout's settings are static, so they
 * carry over from one window to the next.
 */
#include "tst_rpbaseopt_windows.h"

#include "LayoutHost.h"

#include "host/HostEvents.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "report/RPBaseFmtF.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

// ---- TOptionsHost

TOptionsHost::TOptionsHost() : QWidget(nullptr), TComponent(this, nullptr)
{
    m_onLoadData = TMethod::Bind(this, &TOptionsHost::LoadData);
    m_onLoadForm = TMethod::Bind(this, &TOptionsHost::LoadForm);
    m_onAppExcep = TMethod::Bind(this, &TOptionsHost::AppExcep);
    Application()->SetMainForm(this);
}

TOptionsHost::~TOptionsHost()
{
    // Another host may have become the main form since; clearing without this check would
    // unregister it.
    if (Application()->MainForm() == this)
        Application()->SetMainForm(nullptr);
}

QStringList TOptionsHost::ReportStatements() const
{
    QStringList statements;
    for (const QString &sql : m_statements) {
        // The match is a case-sensitive substring search over the whole statement, so a report
        // query that merely mentions one of these names is dropped too.
        if (!sql.contains(u"sysobjects"_s) && !sql.contains(u"MOXBWA"_s) && !sql.contains(u"SaveToMOXBUE"_s))
            statements.append(sql);
    }
    return statements;
}

// Clears only what was recorded; answer functions, messages and queued form answers stay in force.
void TOptionsHost::ClearRecords()
{
    m_statements.clear();
    m_codes.clear();
    m_forms.clear();
    m_exceptions.clear();
}

// Result keeps the caller's value when a packet does not parse, no answer function is set or the
// kind is unknown.
void TOptionsHost::LoadData(QObject *, int Kind, const QString &Request, QString &Result)
{
    switch (Kind) {
    case HostEvents::rkSql:
        if (const std::optional<TSqlPacket> packet = HostPackets::ParseSql(Request)) {
            m_statements.append(packet->Sql);
            if (m_sqlAnswer)
                Result = m_sqlAnswer(packet->Sql);
        }
        break;
    case HostEvents::rkCode:
        if (const std::optional<TCodePacket> packet = HostPackets::ParseCode(Request)) {
            m_codes.append(*packet);
            if (m_codeAnswer)
                Result = m_codeAnswer(*packet);
        }
        break;
    case HostEvents::rkMessage:
        // An id without a message overwrites Result with an empty string.
        Result = m_messages.value(Request);
        break;
    default:
        break;
    }
}

void TOptionsHost::LoadForm(const QString &FormName, QObject *, QString &Result, const QString &Params, int)
{
    // Parameters that do not parse are recorded as an empty list, so the request itself still
    // shows up.
    m_forms.append({FormName, HostPackets::ParseParams(Params).value_or(QList<TFormParam>())});
    // Takes the oldest answer queued for this form and leaves the others in order. With A:1, B:2,
    // A:3 queued, a request for A returns 1 and leaves B:2, A:3. Without a match, Result is
    // untouched.
    for (qsizetype i = 0; i < m_formAnswers.size(); ++i) {
        if (m_formAnswers.at(i).first == FormName) {
            Result = m_formAnswers.takeAt(i).second;
            return;
        }
    }
}

void TOptionsHost::AppExcep(QObject *, const Exception &E)
{
    m_exceptions.append(E.Message());
}

// ---- contexts

namespace OptionsHost {

namespace {

QString Attribute(const QString &name, const QString &value)
{
    // The leading space lets calls be chained directly after the element name; escaping keeps
    // quotes and angle brackets in a value from breaking the markup.
    return u' ' + name + u"=\""_s + value.toHtmlEscaped() + u'"';
}

} // namespace

QString Context(const TOptionsContext &c)
{
    QString xml = u"<MOX><ConnectInfo ConnectString=\"test\"/>"_s;
    xml += u"<UsrInfo"_s + Attribute(u"ID"_s, c.UserId) + Attribute(u"Name"_s, u"測試員"_s) + u"/>"_s;
    xml += u"<CompanyInfo"_s + Attribute(u"ID"_s, c.CompanyId) + Attribute(u"Name"_s, u"測試公司"_s)
           + Attribute(u"ProductType"_s, c.ProductType) + u"/>"_s;
    if (!c.Root.isEmpty()) {
        // The folder names are appended directly, so the root must end in a slash: "C:/t" becomes
        // "C:/t/" and Custom "C:/t/modify".
        const QString root = c.Root.endsWith(u'/') ? c.Root : c.Root + u'/';
        xml += u"<PathInfo"_s + Attribute(u"Install"_s, root) + Attribute(u"System"_s, root)
               + Attribute(u"Custom"_s, root + u"modify"_s) + Attribute(u"RprFormat"_s, root + u"RPTFORMAT/"_s)
               + Attribute(u"LastCnd"_s, c.LastCnd.isEmpty() ? root + u"LASTCND"_s : c.LastCnd)
               + Attribute(u"Temp"_s, root + u"TEMP/"_s) + Attribute(u"Fax"_s, root + u"FAX/"_s) + u"/>"_s;
    } else {
        // The element is still written, but without attributes, and LastCnd is ignored.
        xml += u"<PathInfo/>"_s;
    }
    xml += u"<AppInfo"_s + Attribute(u"Name"_s, c.ProgramName) + Attribute(u"Caption"_s, u"測試報表"_s)
           + Attribute(u"AppPower"_s, c.AppPower) + Attribute(u"Design"_s, c.Design)
           + Attribute(u"DesignCuser"_s, c.DesignCuser) + u"/>"_s;
    if (!c.Recive.isEmpty()) {
        xml += u"<Recive>"_s;
        // Values go in raw, so they must not contain "]]>", and each name must be a valid element
        // name.
        for (const auto &[name, value] : c.Recive)
            xml += u'<' + name + u"><![CDATA["_s + value + u"]]></"_s + name + u'>';
        xml += u"</Recive>"_s;
    }
    xml += u"<CommonInfo"_s + Attribute(u"CAA002"_s, c.IsROC ? u"T"_s : u"F"_s) + Attribute(u"CAA003"_s, c.Separator)
           + Attribute(u"CAA004"_s, u"NTD"_s) + u"/>"_s;
    return xml + u"</MOX>"_s;
}

QString RecordSet(const QStringList &columns, const QList<QStringList> &rows)
{
    QList<QVariantList> values;
    for (const QStringList &row : rows) {
        QVariantList line;
        for (const QString &value : row)
            line.append(value);
        values.append(line);
    }
    return LayoutHost::RecordSet(columns, values);
}

QTimer *OnNextModal(std::function<void(QWidget *modal)> f)
{
    return TestSupport::OnModal([f = std::move(f)](QWidget *modal) {
        // f may close and delete the window itself; the guarded pointer then turns null and the
        // close is skipped.
        const QPointer<QWidget> shown = modal;
        f(modal);
        if (shown)
            shown->close();
    });
}

} // namespace OptionsHost

// ---- TTestLayout

TTestLayout::TTestLayout(TComponent *owner, QWidget *parent) : TRPDetailFmt(owner, parent)
{
    SetLayoutName(u"fmtTest"_s);
    // PictureCount is read only here, so a test must set it before the layout is created. A count
    // of 2 gives imgPicture1 and imgPicture2.
    for (int i = 1; i <= PictureCount; ++i) {
        auto *picture = new TQRImage(this, bndDetail);
        picture->SetName(u"imgPicture"_s + QString::number(i));
    }
}

TTestLayout::~TTestLayout() = default;

bool TTestLayout::PrepareQuery(QVariant &Params)
{
    // The base runs first, so LastParams includes any change it makes to Params and the query
    // parts set below replace its own. Its return value is ignored.
    TRPDetailFmt::PrepareQuery(Params);
    LastParams = Params;
    FSelectPart = u"select TESTCOL"_s;
    FFromPart = u" from TESTROWS"_s;
    return true;
}

// ---- TTestReportOpt

TTestReportOpt::TTestReportOpt(TComponent *owner, QWidget *parent) : TRPBaseOpt(owner, parent) {}

TTestReportOpt::~TTestReportOpt() = default;

void TTestReportOpt::SetupReport()
{
    TRPBaseOpt::SetupReport();
    RPDetailFmtF::RegisterClasses();
    RPBaseFmtF::RegisterLayoutClass<TTestLayout>();
    SetLayoutClass(&TTestLayout::staticMetaObject);
}

bool TTestReportOpt::GetReportParams(QVariant &Params)
{
    TRPBaseOpt::GetReportParams(Params);
    // Replaces whatever the base collected with one fixed value; ParamsResult alone decides the
    // outcome reported to the caller.
    Params = QVariantList{u"test"_s};
    return ParamsResult;
}

void TTestReportOpt::PrintReport(bool Preview)
{
    // Counted before the base call, so an attempt that throws is still included.
    ++(Preview ? Previews : Prints);
    TRPBaseOpt::PrintReport(Preview);
}
