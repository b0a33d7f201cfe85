// Measures of drawn text shared by both backends' tests: how much ink a text has (its weight),
// and whether every mark of it is there (a dot lost at a small size) when compared with the same
// text drawn four times as large and scaled down.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace forms::testing {

// The coverage of dark text on white, 0 (paper) to 1 (full ink), per device pixel.
struct InkImage {
    int width = 0, height = 0;
    std::vector<double> ink;

    InkImage(int w, int h) : width(w), height(h), ink(std::size_t(w) * std::size_t(h), 0.0) {}
    // From any image: `pixel` gives 0x00RRGGBB.
    static InkImage Read(int w, int h, const std::function<std::uint32_t(int, int)>& pixel) {
        InkImage out(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = pixel(x, y);
                const double lum =
                    0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
                out.At(x, y) = 1.0 - lum / 255.0;
            }
        }
        return out;
    }
    double& At(int x, int y) { return ink[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    double At(int x, int y) const {
        return ink[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    double Total() const {
        double sum = 0;
        for (double v : ink) {
            sum += v;
        }
        return sum;
    }
    // Averaged over blocks of factor × factor pixels.
    InkImage Reduced(int factor) const {
        InkImage out(width / factor, height / factor);
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                double sum = 0;
                for (int dy = 0; dy < factor; ++dy) {
                    for (int dx = 0; dx < factor; ++dx) {
                        sum += At(x * factor + dx, y * factor + dy);
                    }
                }
                out.At(x, y) = sum / (factor * factor);
            }
        }
        return out;
    }
};

// A mark of the reference (a letter's body, a dot) that the drawing lacks: its box, and the ink
// both have there.
struct MissingMark {
    int left, top, right, bottom;
    double reference, drawn;
};

// Every connected mark of `reference` (pixels of at least `threshold` coverage) must have at
// least `share` of its ink in `drawn` within a pixel of its box. A dot lost by the drawing is a
// small mark with no ink beside it.
inline std::vector<MissingMark> MissingMarks(const InkImage& reference, const InkImage& drawn,
                                             double threshold = 0.45, double share = 0.35) {
    std::vector<MissingMark> missing;
    const int w = std::min(reference.width, drawn.width),
              h = std::min(reference.height, drawn.height);
    std::vector<char> seen(std::size_t(w) * std::size_t(h), 0);
    const auto inkAt = [&](int x, int y) { return reference.At(x, y) >= threshold; };
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (!inkAt(x0, y0) || seen[std::size_t(y0) * w + x0]) {
                continue;
            }
            MissingMark m{x0, y0, x0, y0, 0, 0};
            std::vector<std::pair<int, int>> stack{{x0, y0}};
            seen[std::size_t(y0) * w + x0] = 1;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                m.left = std::min(m.left, x);
                m.right = std::max(m.right, x);
                m.top = std::min(m.top, y);
                m.bottom = std::max(m.bottom, y);
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && inkAt(nx, ny) &&
                        !seen[std::size_t(ny) * w + nx]) {
                        seen[std::size_t(ny) * w + nx] = 1;
                        stack.emplace_back(nx, ny);
                    }
                }
            }
            for (int y = std::max(0, m.top - 1); y <= std::min(h - 1, m.bottom + 1); ++y) {
                for (int x = std::max(0, m.left - 1); x <= std::min(w - 1, m.right + 1); ++x) {
                    m.reference += reference.At(x, y);
                    m.drawn += drawn.At(x, y);
                }
            }
            if (m.drawn < share * m.reference) {
                missing.push_back(m);
            }
        }
    }
    return missing;
}

inline std::string Describe(const std::vector<MissingMark>& marks) {
    std::string out;
    for (const MissingMark& m : marks) {
        out += "mark at " + std::to_string(m.left) + "," + std::to_string(m.top) + "-" +
               std::to_string(m.right) + "," + std::to_string(m.bottom) + ": ink " +
               std::to_string(m.drawn) + " of " + std::to_string(m.reference) + "; ";
    }
    return out;
}

} // namespace forms::testing
