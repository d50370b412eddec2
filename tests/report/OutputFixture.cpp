/*
 * Sets up output tests: a temporary installation, a window that owns layouts, and a layout that
 * prints one page per row. A test first registers the classes, then builds an owner on the
 * installation's root folder, and NewLayout creates the layout by class name and runs its query
 * against a TLayoutHost. The folders the owner reports come from the context document it was
 * given, so that document and the installation have to name the same root. The layout records what
 * its send-out hooks receive.
 */
#include "OutputFixture.h"

#include "LayoutHost.h"

#include "base/urADODataSet.h"
#include "host/urDecoder.h"
#include "platform/core/MethodTable.h"
#include "platform/os/Files.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QuickRep.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

// ---- TOutputInstallation

TOutputInstallation::TOutputInstallation()
{
    for (const QString &folder : {u"BIN"_s, u"LOG"_s, u"TEMP"_s, u"FAX"_s, u"RPTFORMAT"_s})
        QDir().mkpath(m_dir.filePath(folder));
}

QString TOutputInstallation::Root() const
{
    // Path() and Context() append names directly to this result, so the slash has to be there.
    return m_dir.path() + u'/';
}

QString TOutputInstallation::Path(const QString &relative) const
{
    return Root() + relative;
}

bool TOutputInstallation::InstallModule(const QString &builtFile, const QString &name) const
{
    return Files::copyFileOver(builtFile, Path(u"BIN/lib"_s + name + u".so"_s));
}

// ---- TOutputOwner

TOutputOwner::TOutputOwner(const QString &installDir) : TfrmRadical(nullptr)
{
    SetName(u"optOutputTest"_s);
    AfterConstruction();
    SetMetaphor(OutputFixture::Context(installDir));
}

TOutputOwner::~TOutputOwner() = default;

QString TOutputOwner::Folder(const QString &key) const
{
    // Context() gives Temp without a final slash, so "/x/TEMP" becomes "/x/TEMP/" here, while Fax
    // already ends in one and stays as it is. A missing key stays empty, since adding a slash
    // would turn it into the file system root.
    QString folder = Decoder()->GetValue(TurDecoder::PathInfo, key);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// An index without a case leaves Text as the caller passed it, whereas otUnused empties it.
void TOutputOwner::GetOwnerText(int Index, QString &Text) const
{
    switch (Index) {
    case otProgramName:
        Text = Decoder()->GetValue(TurDecoder::AppInfo, u"Name"_s);
        break;
    case otUnused:
        Text.clear();
        break;
    case otCompanyID:
        Text = Decoder()->GetValue(TurDecoder::CompanyInfo, u"ID"_s);
        break;
    case otCompanyName:
        Text = Decoder()->GetValue(TurDecoder::CompanyInfo, u"Name"_s);
        break;
    case otUserID:
        Text = Decoder()->GetValue(TurDecoder::UsrInfo, u"ID"_s);
        break;
    case otUserName:
        Text = Decoder()->GetValue(TurDecoder::UsrInfo, u"Name"_s);
        break;
    case otInstallDir:
        Text = Folder(u"Install"_s);
        break;
    case otOutputDir1:
        Text = Folder(u"RprFormat"_s);
        break;
    case otOutputDir2:
        Text = Folder(u"Fax"_s);
        break;
    case otTempDir:
        Text = Folder(u"Temp"_s);
        break;
    default:
        break;
    }
}

// ---- TfmtOutputTest

TfmtOutputTest::TfmtOutputTest(TComponent *owner) : TRPBaseFmt(owner)
{
    SetLayoutName(u"fmtOutputTest"_s);
    FSendOutFlags = 3;
    // A page header: the first row's page holds nothing else yet, so it
    // stays on page 1.
    auto *title = new TQRBand(this, QuickRep1());
    title->SetName(u"bndTitle"_s);
    title->SetBandType(TQRCustomBand::rbPageHeader);
    title->SetHeight(40);
    auto *caption = new TQRLabel(this, title);
    caption->SetName(u"lblTitle"_s);
    caption->SetCaption(u"輸出測試報表"_s);
    bndDetail = new TQRBand(this, QuickRep1());
    bndDetail->SetName(u"bndDetail"_s);
    bndDetail->SetBandType(TQRCustomBand::rbDetail);
    bndDetail->SetForceNewPage(true);
    bndDetail->SetHeight(24);
    dbLine = new TQRDBText(this, bndDetail);
    dbLine->SetName(u"dbLine"_s);
    dbLine->SetDataField(u"LINE"_s);
}

TfmtOutputTest::~TfmtOutputTest() = default;

void TfmtOutputTest::QuickRep1BeforePrint(TQuickRep *Sender, bool &PrintReport)
{
    // The base handler runs first, then the recipients are added. Nothing is removed here, so each
    // call appends the whole list once more.
    TRPBaseFmt::QuickRep1BeforePrint(Sender, PrintReport);
    FSendOutList.append(Recipients);
}

void TfmtOutputTest::SendOutHook1(QObject *, QString &Text)
{
    // The prefix tells the two hooks apart in the shared list. Text is logged as received and not
    // changed.
    HookCalls.append(u"1:"_s + Text);
}

void TfmtOutputTest::SendOutHook2(QObject *, QString &Text)
{
    HookCalls.append(u"2:"_s + Text);
}

// ---- helpers

namespace OutputFixture {

void RegisterClasses()
{
    RPBaseFmtF::RegisterClasses();
    // CreateLayout finds the class by its name, so this has to run before NewLayout.
    RPBaseFmtF::RegisterLayoutClass<TfmtOutputTest>();
    RegisterMethod<TfmtOutputTest>(u"SendOutHook1", &TfmtOutputTest::SendOutHook1);
    RegisterMethod<TfmtOutputTest>(u"SendOutHook2", &TfmtOutputTest::SendOutHook2);
}

QString Context(const QString &installDir)
{
    // The one argument replaces each %1, and names are appended to it directly, so installDir must
    // end with "/": "/x/" gives "/x/TEMP", but "/x" would give "/xTEMP".
    return u"<MOX><ConnectInfo ConnectString='test'/><UsrInfo ID='U01' Name='測試員'/>"
           "<CompanyInfo ID='C01' Name='測試公司' ProductType='DA2'/>"
           "<PathInfo Install='%1' Temp='%1TEMP' RprFormat='%1RPTFORMAT/' Fax='%1FAX/'/>"
           "<AppInfo Name='KQDRP11' Caption='收入日報表' AppPower='TTTTTTTTTT' Design='F' DesignCuser='F'/>"
           "<CommonInfo CAA002='F' CAA003='/' CAA010='0' CAA011='2' CAA012='2' CAA013='0' CAA014='0'"
           " CAA015='4' CAA016='2'/></MOX>"_s.arg(installDir);
}

QString Rows(int count)
{
    QList<QVariantList> rows;
    // Numbering starts at 1, and a count of 0 gives a record set with its column but no rows.
    for (int i = 1; i <= count; ++i)
        rows.append({u"line %1"_s.arg(i)});
    return LayoutHost::RecordSet({u"LINE"_s}, rows);
}

std::unique_ptr<TfmtOutputTest> NewLayout(TOutputOwner &owner, TLayoutHost &host, int pages)
{
    // The page count is captured by value because the host keeps the function after this call
    // returns. It replaces an answer set earlier and gives the same rows for any statement.
    host.SetSqlAnswer([pages](const QString &, int) { return Rows(pages); });
    std::unique_ptr<TRPBaseFmt> layout = RPBaseFmtF::CreateLayout(u"TfmtOutputTest", &owner);
    // The cast is unchecked and relies on the class name in the line above. A null layout passes
    // through it and is caught by the test below.
    auto result = std::unique_ptr<TfmtOutputTest>(static_cast<TfmtOutputTest *>(layout.release()));
    QVariant params;
    if (!result || !result->RunQuery(params))
        return nullptr;
    return result;
}

} // namespace OutputFixture
