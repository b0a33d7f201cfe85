// A PNG decoder of our own, for backends whose platform decodes pictures only through a heavy
// service (Windows' imaging component needs COM): every colour type and bit depth, interlaced or
// not, to premultiplied 32-bit pixels. Chunks, filters and colour types are ours; the compressed
// data is inflated by zlib. It is strict: damaged or incomplete data is refused as a whole, never
// decoded in part.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace forms::png {

struct Image {
    int width = 0;
    int height = 0;
    // Row after row from the top, each pixel 0xAARRGGBB with its colour premultiplied by its
    // opacity (the layout of a 32-bit top-down DIB with alpha).
    std::vector<std::uint32_t> pixels;
};

// The largest picture decoded, in pixels: what is larger is refused rather than allocated.
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;

// Whether `data` starts with the PNG signature, after which its first chunk starts.
bool HasSignature(std::span<const std::uint8_t> data);
inline constexpr std::size_t kFirstChunk = 8;

// One chunk of a PNG: its four-letter type and its data.
struct Chunk {
    const std::uint8_t* type = nullptr;
    std::span<const std::uint8_t> body;
    bool Is(const char* name) const { return std::equal(type, type + 4, name); }
};

// Reads the chunk that starts at `at` and moves `at` past it; false when the data cuts it short,
// its length is beyond the format's, its type is not four ASCII letters, or (with `checksums`)
// its CRC does not hold.
bool NextChunk(std::span<const std::uint8_t> data, std::size_t& at, Chunk& chunk,
               bool checksums = true);

// The CRC-32 of PNG chunks (and zip files): of a chunk's type and data, stored after them.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n);

// Decodes `data`; false, with `out` left empty, when it is not a whole, well-formed PNG (a
// checksum that does not hold, compressed data that is cut or malformed, a palette index beyond
// the palette, a picture larger than kMaxPixels). Bytes after the end chunk are not read.
bool Decode(std::span<const std::uint8_t> data, Image& out);

} // namespace forms::png
