// Reading a line of text from its pixels: where its leftmost ink stands in the line, which tells
// which end of a sentence a picture starts with (an apostrophe stands high, a full stop low).
#pragma once

#include <cstdint>
#include <functional>

namespace formstest {

enum class InkEnd { None, High, Low };

// `rgb(x, y)` gives 0x00RRGGBB; the background is the colour at (0, 0).
inline InkEnd LeftmostInk(int width, int height,
                          const std::function<std::uint32_t(int, int)>& rgb) {
    const auto luma = [](std::uint32_t c) {
        return (30 * int((c >> 16) & 0xFF) + 59 * int((c >> 8) & 0xFF) + 11 * int(c & 0xFF)) / 100;
    };
    const int background = luma(rgb(0, 0));
    const auto ink = [&](int x, int y) {
        const int d = luma(rgb(x, y)) - background;
        return d > 96 || d < -96;
    };
    int left = width, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (ink(x, y)) {
                left = x < left ? x : left;
                top = y < top ? y : top;
                bottom = y;
            }
        }
    }
    if (bottom < 0) {
        return InkEnd::None;
    }
    long sum = 0, count = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x < left + 2 && x < width; ++x) {
            if (ink(x, y)) {
                sum += y;
                ++count;
            }
        }
    }
    return 2 * sum < count * (top + bottom) ? InkEnd::High : InkEnd::Low;
}

} // namespace formstest
