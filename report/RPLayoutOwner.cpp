/*
 * Takes the host's facts out of the decoder in one pass, into a plain struct, and answers the
 * numbered owner texts from that copy. Read fills the struct and passes the folders through
 * Folder; OwnerText then only picks a field, so a later change in the context document shows only
 * after another Read.
 */
#include "report/RPLayoutOwner.h"

#include "host/urDecoder.h"
#include "platform/os/Files.h"

using namespace Qt::StringLiterals;

TRPLayoutOwner::~TRPLayoutOwner() = default;

QString TRPLayoutOwner::SuggestedFileName(const QString &) const
{
    return {};
}

QString TRPOwnerContext::Folder(TurDecoder &decoder, const QString &key)
{
    return Files::withTrailingSeparator(decoder.GetValue(TurDecoder::PathInfo, key));
}

TRPOwnerContext TRPOwnerContext::Read(TurDecoder &decoder)
{
    TRPOwnerContext context;
    context.ProgramName = decoder.GetValue(TurDecoder::AppInfo, u"Name"_s);
    context.CompanyID = decoder.GetValue(TurDecoder::CompanyInfo, u"ID"_s);
    context.CompanyName = decoder.GetValue(TurDecoder::CompanyInfo, u"Name"_s);
    context.UserID = decoder.GetValue(TurDecoder::UsrInfo, u"ID"_s);
    context.UserName = decoder.GetValue(TurDecoder::UsrInfo, u"Name"_s);
    context.InstallDir = Folder(decoder, u"Install"_s);
    context.TempDir = Folder(decoder, u"Temp"_s);
    // OwnerText relies on this order: element 0 answers otOutputDir1, element 1 otOutputDir2.
    context.OutputDirs = {Folder(decoder, u"RprFormat"_s), Folder(decoder, u"Fax"_s)};
    // The comparison is exact: "t", an empty value or another text leaves the flag false.
    context.IsROC = decoder.GetValue(TurDecoder::CommonInfo, u"CAA002"_s) == u"T";
    context.DateSeparator = decoder.GetValue(TurDecoder::CommonInfo, u"CAA003"_s);
    return context;
}

void TRPOwnerContext::OwnerText(int Index, QString &Text) const
{
    switch (Index) {
    case TRPLayoutOwner::otProgramName:
        Text = ProgramName;
        break;
    case TRPLayoutOwner::otUnused:
        // Unlike an unknown index, this one has an answer, the empty text, so what the caller had
        // in Text is wiped.
        Text.clear();
        break;
    case TRPLayoutOwner::otCompanyID:
        Text = CompanyID;
        break;
    case TRPLayoutOwner::otCompanyName:
        Text = CompanyName;
        break;
    case TRPLayoutOwner::otUserID:
        Text = UserID;
        break;
    case TRPLayoutOwner::otUserName:
        Text = UserName;
        break;
    case TRPLayoutOwner::otInstallDir:
        Text = InstallDir;
        break;
    case TRPLayoutOwner::otOutputDir1:
        Text = OutputDirs[0];
        break;
    case TRPLayoutOwner::otOutputDir2:
        Text = OutputDirs[1];
        break;
    case TRPLayoutOwner::otTempDir:
        Text = TempDir;
        break;
    default:
        break;
    }
}
