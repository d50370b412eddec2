// Condition files (last-used conditions): any text applies or is ignored; a
// number that does not read is the documented conversion error.
#include "FuzzSupport.h"

#include "conditions/urConditionStorage.h"
#include "controls/urChkBox.h"
#include "controls/urEdit.h"
#include "platform/core/Exception.h"
#include "platform/os/TextFile.h"

namespace {

// The controls an options window stores, with texts, numbers, Booleans and
// enumerations among their properties.
struct TWindow
{
    TWindow()
    {
        auto *date = new TurDateEdit(&owner, nullptr);
        date->SetName(QStringLiteral("edDate01"));
        auto *store = new TurButtonEdit(&owner, nullptr);
        store->SetName(QStringLiteral("edStoreId01"));
        auto *design = new TurCheckBox(&owner, nullptr);
        design->SetName(QStringLiteral("chkDesign"));
        storage = new TurConditionStorage(&owner);
        storage->SetItems({QStringLiteral("edDate01.Text"), QStringLiteral("edDate01.DateType"),
                           QStringLiteral("edDate01.MaxLength"), QStringLiteral("edStoreId01.Text"),
                           QStringLiteral("edStoreId01.LabelPosition"), QStringLiteral("chkDesign.checked"),
                           QStringLiteral("chkDesign.State"), QStringLiteral("chkDesign.Color"),
                           QStringLiteral("chkDesign.Font.Style")});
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
