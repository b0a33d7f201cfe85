// A window laid out like the program's main window, for the tests of the skin components, on any
// backend.
#pragma once

#include "forms/form.h"
#include "forms/stdctrls.h"
#include "skin/skin.h"

#include <cstdint>

class TSkinTestForm : public forms::TForm {
    FORMS_CLASS(TSkinTestForm)
public:
    using TForm::TForm;
    skin::TsuiForm* suiForm1 = nullptr;
    forms::TEdit* Edit1 = nullptr;
    skin::TsuiButton* suiButton1 = nullptr;
    skin::TsuiMessageDialog* suiMessageDialog1 = nullptr;

    void suiButton1Click(forms::TObject* Sender);
    int clicks = 0;
};

namespace skintest {

inline forms::TPoint Centre(const forms::TRect& r) {
    return {r.left + r.Width() / 2, r.top + r.Height() / 2};
}

// The index of the first title-bar button of a kind.
int ButtonIndex(skin::TsuiForm& panel, skin::TsuiTitleBarButtonType type);

// 0x00RRGGBB of a pixel, split.
struct Rgb {
    int r, g, b;
};
inline Rgb Split(std::uint32_t rgb) {
    return {int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF};
}

} // namespace skintest
