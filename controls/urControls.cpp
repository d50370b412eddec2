/*
 * Enters eleven control classes in the class registry, one template call per class; a new control
 * needs its own line here and its header above, or this call leaves it unregistered.
 */
#include "controls/urControls.h"

#include "controls/SpeedButton.h"
#include "controls/urChkBox.h"
#include "controls/urDBGrid.h"
#include "controls/urEdit.h"
#include "controls/urPage.h"
#include "platform/core/ClassRegistry.h"

namespace urControls {

void RegisterClasses()
{
    RegisterClass<TSpeedButton>();
    RegisterClass<TurEdit>();
    RegisterClass<TurButtonEdit>();
    RegisterClass<TurMaskEdit>();
    RegisterClass<TurDateEdit>();
    RegisterClass<TurCustomDBEdit>();
    RegisterClass<TurCustomDBText>();
    RegisterClass<TurCheckBox>();
    RegisterClass<TTabSheet>();
    RegisterClass<TurPageControl>();
    RegisterClass<TurDBGrid>();
}

} // namespace urControls
