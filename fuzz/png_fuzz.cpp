// Decodes arbitrary bytes as a PNG: whatever they are, the decoder refuses or decodes them without
// reading or writing out of bounds, and what it decodes is a whole picture of the size it says.
#include "forms/png.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    forms::png::Image image;
    if (forms::png::Decode({data, size}, image)) {
        if (image.width <= 0 || image.height <= 0 ||
            image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) ||
            image.pixels.size() > forms::png::kMaxPixels) {
            std::fprintf(stderr, "a decoded picture of %dx%d with %zu pixels\n", image.width,
                         image.height, image.pixels.size());
            std::abort();
        }
        for (const std::uint32_t p : image.pixels) {
            const std::uint32_t a = p >> 24;
            if (((p >> 16) & 0xFF) > a || ((p >> 8) & 0xFF) > a || (p & 0xFF) > a) {
                std::fprintf(stderr, "a colour brighter than its opacity allows: %08x\n", p);
                std::abort();
            }
        }
    } else if (image.width != 0 || !image.pixels.empty()) {
        std::fprintf(stderr, "a refused picture left behind\n");
        std::abort();
    }
    return 0;
}
