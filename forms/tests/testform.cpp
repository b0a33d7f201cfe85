/*
 * Registers the test form's fields and methods under the names that form descriptions use, and
 * defines the two handlers, which record their calls for the tests.
 */
#include "testform.h"

using namespace forms;

const ClassInfo& TTestForm::StaticClassInfo() {
    static const ClassInfo info = ClassBuilder<TTestForm>("TTestForm", &TForm::StaticClassInfo())
                                      .Field("Label1", &TTestForm::Label1)
                                      .Field("Edit1", &TTestForm::Edit1)
                                      .Field("Edit2", &TTestForm::Edit2)
                                      .Method("Edit1KeyPress", &TTestForm::Edit1KeyPress)
                                      .Method("Edit1Click", &TTestForm::Edit1Click)
                                      .Build();
    return info;
}

// The key is recorded before it is changed, so keys holds what arrived. A replacement wins over
// dropping.
void TTestForm::Edit1KeyPress(TObject*, char32_t& Key) {
    keys.push_back(Key);
    if (replace_with != 0) {
        Key = replace_with;
    } else if (Key > drop_above) {
        Key = 0;
    }
}

void TTestForm::Edit1Click(TObject*) {
    ++clicks;
}
