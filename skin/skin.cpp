/*
 * Hands the class information of the three skin components to the forms registry.
 */
#include "skin/skin.h"

namespace skin {

void RegisterClasses() {
    forms::RegisterComponentClass(TsuiForm::StaticClassInfo());
    forms::RegisterComponentClass(TsuiButton::StaticClassInfo());
    forms::RegisterComponentClass(TsuiMessageDialog::StaticClassInfo());
}

} // namespace skin
