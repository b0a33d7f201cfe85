#include "skin/skin.h"

namespace skin {

void RegisterClasses() {
    forms::RegisterClass(TsuiForm::StaticClassInfo());
    forms::RegisterClass(TsuiButton::StaticClassInfo());
    forms::RegisterClass(TsuiMessageDialog::StaticClassInfo());
}

} // namespace skin
