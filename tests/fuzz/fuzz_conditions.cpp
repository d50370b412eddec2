// Condition files (last-used conditions): any text applies or is ignored; a
// number that does not read is the documented conversion error.
#include "FuzzSupport.h"

#include "conditions/urConditionStorage.h"
#include "controls/urChkBox.h"
#include "controls/urEdit.h"
#include "platform/core/Exception.h"
#include "platform/os/TextFile.h"

using namespace Qt::StringLiterals;

namespace {

// The controls an options window stores, with texts, numbers, Booleans and
// enumerations among their properties.
struct TWindow
{
    TWindow()
    {
        auto *date = new TurDateEdit(&owner, nullptr);
        date->SetName(u"edDate01"_s);
        auto *store = new TurButtonEdit(&owner, nullptr);
        store->SetName(u"edStoreId01"_s);
        auto *design = new TurCheckBox(&owner, nullptr);
        design->SetName(u"chkDesign"_s);
        storage = new TurConditionStorage(&owner);
        storage->SetItems({u"edDate01.Text"_s, u"edDate01.DateType"_s, u"edDate01.MaxLength"_s, u"edStoreId01.Text"_s,
                           u"edStoreId01.LabelPosition"_s, u"chkDesign.checked"_s, u"chkDesign.State"_s,
                           u"chkDesign.Color"_s, u"chkDesign.Font.Style"_s});
    }

    TComponentObject owner{nullptr};
    TurConditionStorage *storage;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TWindow *window = [] {
        FuzzSupport::EnsureApplication();
        return new TWindow;
    }();
    try {
        window->storage->ApplyXml(TextFile::decode(FuzzSupport::Bytes(data, size)));
    } catch (const EConvertError &) {
        // A stored number that does not read as one.
    }
    window->storage->BuildXml();
    return 0;
}
