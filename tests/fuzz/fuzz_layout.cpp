// A format file read into the daily income report's live layout (a fresh
// one each time, as every report action builds one): errors are reported,
// never a crash or a hang.
#include "FuzzSupport.h"

#include "daily_income/kqdrp11r.h"
#include "platform/core/ComponentText.h"
#include "report/RPBaseFmtF.h"
#include "report/RPBatchRun.h"

using namespace Qt::StringLiterals;

namespace {

TRPBatchOwner &Owner()
{
    static TRPBatchOwner *owner = [] {
        FuzzSupport::EnsureApplication();
        kqdrp11r::RegisterClasses();
        auto *made = new TRPBatchOwner;
        made->LoadContext(u"<MOX><UsrInfo ID='U01'/><CompanyInfo ID='C01' ProductType='1'/><PathInfo/>"
                          "<AppInfo Name='KQDRP11' AppPower='TTTTTTTTTT'/><CommonInfo CAA002='T' CAA003='/'/></MOX>"_s);
        return made;
    }();
    return *owner;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::unique_ptr<TRPBaseFmt> layout = RPBaseFmtF::CreateLayout(u"Tfmtkqdrp11", &Owner());
    if (!layout)
        FuzzSupport::Violated("the daily income layout cannot be made");
    TComponentTextLog log;
    ComponentText::Read(layout.get(), FuzzSupport::Bytes(data, size), &log);
    return 0;
}
