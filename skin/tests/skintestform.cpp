/*
 * Registers the test window's fields and its click handler by name, so that a form description can
 * fill the pointers and bind the event, and finds a panel's title-bar button by its type.
 */
#include "skintestform.h"

using namespace forms;

const ClassInfo& TSkinTestForm::StaticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TSkinTestForm>("TSkinTestForm", &TForm::StaticClassInfo())
            .Field("suiForm1", &TSkinTestForm::suiForm1)
            .Field("Edit1", &TSkinTestForm::Edit1)
            .Field("suiButton1", &TSkinTestForm::suiButton1)
            .Field("suiMessageDialog1", &TSkinTestForm::suiMessageDialog1)
            .Method("suiButton1Click", &TSkinTestForm::suiButton1Click)
            .Build();
    return info;
}

void TSkinTestForm::suiButton1Click(TObject*) {
    ++clicks;
}

namespace skintest {

int ButtonIndex(skin::TsuiForm& panel, skin::TsuiTitleBarButtonType type) {
    for (int i = 0; i < panel.TitleBarButtons().Count(); ++i) {
        if (panel.TitleBarButtons()[i].ButtonType() == type) {
            return i;
        }
    }
    // No button of that type: -1 is never a valid index.
    return -1;
}

} // namespace skintest
