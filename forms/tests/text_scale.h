// What both backends' tests of text at 100%, 150% and 200% share: the scales, the interface's
// texts, and how each backend draws one (InkOf, defined in its test file; not DrawText, which
// windows.h defines as a macro).
#pragma once

#include "forms/graphics.h"
#include "text_ink.h"

#include <string>
#include <vector>

namespace forms::testing {

inline constexpr double kScales[] = {1.0, 1.5, 2.0};

struct Text {
    const char* what;
    std::string text;
    int height; // the font's, as the window's description has it
};

// The Persian texts of the interface, each in its font's height.
inline const std::vector<Text>& PersianTexts() {
    static const std::vector<Text> texts = {
        {"window caption", "رقم کنترلي شناسه واريز کننده", -11},
        {"label", "شناسه واريز کننده", -13},
        {"button", "رقم کنترلي", -11},
        {"result button", "تائيد", -11},
    };
    return texts;
}

// The text in Tahoma of that height and style, black on white, centred in a box of `box` logical
// pixels, drawn by the backend's canvas at `scale` device pixels per logical pixel.
InkImage InkOf(const std::string& text, int height, TFontStyles style, double scale, TSize box);

} // namespace forms::testing
