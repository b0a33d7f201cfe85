// The skin styles: their colours and the code that draws title bars, title-bar buttons and
// button faces in them. Everything here draws on a forms::TCanvas, so a style looks the same on
// every backend.
#pragma once

#include "forms/graphics.h"

#include <string_view>

namespace skin {

// BlueGlass and MacOS are other names some descriptions use; they draw as DeepBlue and Protein.
enum class TsuiUIStyle { DeepBlue, Protein, BlueGlass, MacOS };

enum class TsuiTitleBarButtonType { suiControlBox, suiClose, suiMax, suiMin };

// Where a title-bar section lies: at the left end, at the right end, or over the rest.
enum class TsuiTitleBarAlign { suiLeft, suiClient, suiRight };

// Normal, with the mouse over it, and with the left button held down on it.
enum class TsuiButtonState { Normal, MouseOn, MouseDown };

// The colours and measures of one style.
struct StyleData {
    std::string_view name;

    // Defaults of a skin frame panel in this style.
    forms::TColor borderColor;
    int borderWidth;
    forms::TColor color;

    int titleBarHeight;
    // Title bar: a glossy upper half over a deeper lower half, a light line along the top and a
    // dark one along the bottom.
    forms::TColor titleGlossTop, titleGlossBottom, titleBodyTop, titleBodyBottom;
    forms::TColor titleHighlight, titleEdge;
    // Tints that the left and the right sections fade in from their outer ends.
    forms::TColor titleLeftTint, titleRightTint;
    forms::TColor captionShadow;

    // Title-bar buttons, per state: face gradient top and bottom; frame; glyph and its shadow.
    struct Face {
        forms::TColor top, bottom;
    };
    Face titleButton[3];
    Face closeButton[3];
    forms::TColor titleButtonFrame, titleButtonHighlight, glyph, glyphShadow;

    // Push buttons, per state.
    Face button[3];
    forms::TColor buttonBorder, buttonBorderHot, buttonHighlight, buttonDisabledFace,
        buttonDisabledText;
    // Text over the style's own panel and buttons, where a system colour would not stand out.
    forms::TColor text = forms::clBlack;
};

// The data of a style; the alias names give the data of the style they stand for.
const StyleData& StyleOf(TsuiUIStyle style);

// Size of a title-bar button drawn by the style.
forms::TSize TitleButtonSize(TsuiUIStyle style, TsuiTitleBarButtonType type);

// A title-bar button in `r`. `restore` draws the maximise button as "restore" (window maximised).
// A transparent button shows only its glyph in the normal state.
void DrawTitleButton(forms::TCanvas& canvas, TsuiUIStyle style, TsuiTitleBarButtonType type,
                     TsuiButtonState state, const forms::TRect& r, bool restore = false,
                     bool transparent = false);

// One section of the title bar, filling `r` (its height is the title bar's). The three sections
// drawn side by side join without a seam.
void DrawTitleSection(forms::TCanvas& canvas, TsuiUIStyle style, TsuiTitleBarAlign align,
                      const forms::TRect& r);

// Width of the left and of the right section drawn by the style.
constexpr int kTitleSectionWidth = 97;

// The face of a push button filling `r`, with its frame. `background` fills the corners unless
// the button is transparent.
void DrawButtonFace(forms::TCanvas& canvas, TsuiUIStyle style, TsuiButtonState state, bool enabled,
                    const forms::TRect& r, forms::TColor background, bool transparent);

// Mixes two colours: t = 0 gives `a`, t = 1 gives `b`.
forms::TColor Mix(forms::TColor a, forms::TColor b, double t);

} // namespace skin

namespace forms {
FORMS_ENUM_NAMES(skin::TsuiUIStyle, {"DeepBlue", skin::TsuiUIStyle::DeepBlue},
                 {"Protein", skin::TsuiUIStyle::Protein},
                 {"BlueGlass", skin::TsuiUIStyle::BlueGlass}, {"MacOS", skin::TsuiUIStyle::MacOS});
FORMS_ENUM_NAMES(skin::TsuiTitleBarButtonType,
                 {"suiControlBox", skin::TsuiTitleBarButtonType::suiControlBox},
                 {"suiClose", skin::TsuiTitleBarButtonType::suiClose},
                 {"suiMax", skin::TsuiTitleBarButtonType::suiMax},
                 {"suiMin", skin::TsuiTitleBarButtonType::suiMin});
FORMS_ENUM_NAMES(skin::TsuiTitleBarAlign, {"suiLeft", skin::TsuiTitleBarAlign::suiLeft},
                 {"suiClient", skin::TsuiTitleBarAlign::suiClient},
                 {"suiRight", skin::TsuiTitleBarAlign::suiRight});
} // namespace forms
