/*
 * Turns the bytes of a PNG into premultiplied 32-bit ARGB pixels, or refuses them. Decode has
 * DecodeInto walk the chunks with NextChunk, gathering header, palette, transparency and the
 * joined image data, where later chunks are checked against earlier ones. After the end chunk,
 * Unzip inflates the data to the exact size the header implies. Each pass is then unfiltered in
 * place, its palette indices are checked, and StorePass spreads it over the image; that order
 * matters, as each step trusts the one before.
 */
#include "forms/png.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <zlib.h>

namespace forms::png {

namespace {

// A fuzzer seldom makes a checksum that holds: its build checks none, so that it reaches what
// lies behind them.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kChecksums = false;
#else
constexpr bool kChecksums = true;
#endif

// Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 would
// overflow an int. The caller makes sure that four bytes are there.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// ---- inflate: the zlib stream of the image data, through zlib

// The whole zlib stream, to exactly `size` bytes: no more, no fewer, its checksum holding and
// nothing after it.
bool Unzip(std::span<const std::uint8_t> z, std::size_t size, std::vector<std::uint8_t>& out) {
    out.clear();
    z_stream stream{};
    // The size is tested before inflateInit, so this early return leaves no zlib state to free.
    if (z.size() > std::numeric_limits<uInt>::max() || inflateInit(&stream) != Z_OK) {
        return false;
    }
    if (!kChecksums) {
        // Tells inflate not to verify the check value at the end of the stream, to match the chunk
        // checksums being off.
        inflateValidate(&stream, 0);
    }
    stream.next_in = const_cast<Bytef*>(z.data()); // zlib only reads it
    stream.avail_in = static_cast<uInt>(z.size());
    // Grown as the data comes, not reserved from what the header claims: a few bytes that claim a
    // large picture cost no more than they are. One byte more than the picture takes tells a
    // stream that goes on from one that ends.
    const std::size_t most = size + 1;
    int status = Z_OK;
    while (status == Z_OK && out.size() < most) {
        const std::size_t have = out.size();
        // The buffer doubles from 4096 up to the limit: for a size of 5000 it is 4096 and then
        // 5001 bytes. If input runs out, inflate can make no progress and its status ends the
        // loop.
        const std::size_t grown = std::min(most, std::max<std::size_t>(2 * have, 4096));
        out.resize(grown);
        stream.next_out = out.data() + have;
        stream.avail_out = static_cast<uInt>(grown - have);
        status = inflate(&stream, Z_NO_FLUSH);
        // Trimmed to what was really written, so the next round continues right behind it.
        out.resize(grown - stream.avail_out);
    }
    inflateEnd(&stream);
    // A cut-off stream fails the first test, bytes after its end the second, and too little or too
    // much data the third.
    return status == Z_STREAM_END && stream.avail_in == 0 && out.size() == size;
}

// ---- the picture

struct Header {
    std::uint32_t width = 0, height = 0;
    int depth = 0, type = 0;
    bool interlaced = false;
    int Channels() const {
        switch (type) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
        }
    }
    int BitsPerPixel() const { return Channels() * depth; }
    // Rows are padded to whole bytes: five pixels of 4 bits are 20 bits and take 3 bytes.
    std::size_t RowBytes(std::uint32_t w) const {
        return (std::size_t(w) * std::size_t(BitsPerPixel()) + 7) / 8;
    }
};

// Sample relies on these depths: 1, 2 and 4 divide 8, so a packed sample never straddles two
// bytes. Palette indices stop at 8 bits, which keeps them within the 256 entries.
bool ValidDepth(int type, int depth) {
    switch (type) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// The pixels of a pass start at x0, y0 and lie dx apart across and dy apart down.
struct Pass {
    std::uint32_t x0, y0, dx, dy;
};
constexpr std::array<Pass, 7> kAdam7 = {{{0, 0, 8, 8},
                                         {4, 0, 8, 8},
                                         {0, 4, 4, 8},
                                         {2, 0, 4, 4},
                                         {0, 2, 2, 4},
                                         {1, 0, 2, 2},
                                         {0, 1, 1, 2}}};
// A picture without interlacing is handled as a single pass over every pixel.
constexpr Pass kWhole = {0, 0, 1, 1};

// Rounds up, as a started step still holds a pixel: width 5 from column 4 in steps of 8 gives 1.
// Width 4 from column 4 gives 0, and the comparison keeps the unsigned subtraction from wrapping.
std::uint32_t PassSize(std::uint32_t full, std::uint32_t start, std::uint32_t step) {
    return full > start ? (full - start + step - 1) / step : 0;
}

// Picks the neighbour closest to a + b - c. With 10, 20 and 12 the estimate is 18, the distances
// are 8, 2 and 6, and b wins. Ties must go to a, then b, then c, or the bytes differ from what the
// encoder filtered.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the filters of one pass in place; false for a filter type the format does not have.
bool Unfilter(std::uint8_t* data, std::uint32_t rows, std::size_t rowBytes, std::size_t bpp) {
    // Null for the first row of a pass, whose missing upper neighbours count as zero. Each
    // interlaced pass starts afresh in this way.
    std::uint8_t* prev = nullptr;
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint8_t filter = data[0];
        std::uint8_t* row = data + 1;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // The neighbours must be restored bytes, not filtered ones. Working left to right and
            // top to bottom in place ensures that.
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = prev != nullptr ? prev[i] : 0;
            const int c = prev != nullptr && i >= bpp ? prev[i - bpp] : 0;
            int add = 0;
            switch (filter) {
            case 0:
                break;
            case 1:
                add = a;
                break;
            case 2:
                add = b;
                break;
            case 3:
                // The sum is taken in int, so 200 and 100 average to 150 instead of wrapping at
                // 256 first.
                add = (a + b) / 2;
                break;
            case 4:
                add = Paeth(a, b, c);
                break;
            default:
                return false;
            }
            // The addition wraps modulo 256 on purpose: 250 plus 10 is 4.
            row[i] = std::uint8_t(row[i] + add);
        }
        prev = row;
        data += rowBytes + 1;
    }
    return true;
}

struct Palette {
    std::array<std::uint32_t, 256> argb{}; // not premultiplied
    int size = 0;
};

// Samples of 1 to 16 bits from a row; a 16-bit sample whole, so transparency keys compare exactly.
unsigned Sample(const std::uint8_t* row, std::size_t index, int depth) {
    switch (depth) {
    case 16:
        return unsigned(row[index * 2]) << 8 | row[index * 2 + 1];
    case 8:
        return row[index];
    default: {
        // The leftmost sample sits in the highest bits. At depth 2, index 1 starts at bit 2, so
        // the shift is 4 and the mask 3.
        const std::size_t bit = index * std::size_t(depth);
        const unsigned shift = 8 - unsigned(depth) - unsigned(bit % 8);
        return (row[bit / 8] >> shift) & ((1u << depth) - 1);
    }
    }
}

// Shallow samples are stretched so that the largest becomes 255: at depth 2, a 2 becomes 510 / 3 =
// 170. Depth 8 comes out unchanged, and 16 bits keep the high byte.
std::uint8_t To8(unsigned v, int depth) {
    return depth == 16 ? std::uint8_t(v >> 8) : std::uint8_t(v * 255 / ((1u << depth) - 1));
}

std::uint32_t Premultiplied(unsigned a, unsigned r, unsigned g, unsigned b) {
    // Adding 127 rounds to the nearest value: 101 at opacity 128 is about 50.7 and gives 51. With
    // opacity 0 every channel becomes 0.
    const auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
    return std::uint32_t(a) << 24 | pre(r) << 16 | pre(g) << 8 | pre(b);
}

struct Transparency {
    bool keyed = false; // grey or RGB: the one sample value that is transparent
    std::array<unsigned, 3> key{};
};

// Expects rows already unfiltered and, for palette pictures, indices already checked.
void StorePass(const Header& h, const Pass& p, const std::uint8_t* data, const Palette& palette,
               const Transparency& t, Image& image) {
    const std::uint32_t pw = PassSize(h.width, p.x0, p.dx), ph = PassSize(h.height, p.y0, p.dy);
    const std::size_t rowBytes = h.RowBytes(pw);
    const int ch = h.Channels();
    for (std::uint32_t y = 0; y < ph; ++y) {
        // Steps over the filter byte that still precedes each row.
        const std::uint8_t* row = data + std::size_t(y) * (rowBytes + 1) + 1;
        std::uint32_t* out =
            image.pixels.data() + std::size_t(p.y0 + y * p.dy) * std::size_t(h.width);
        for (std::uint32_t x = 0; x < pw; ++x) {
            const std::size_t s = std::size_t(x) * std::size_t(ch);
            std::uint32_t pixel = 0;
            switch (h.type) {
            case 0: {
                const unsigned v = Sample(row, s, h.depth);
                const unsigned g = To8(v, h.depth);
                // The key is compared with the raw sample, before To8: the 16-bit values 0x1234
                // and 0x1256 would both shrink to 0x12.
                pixel = t.keyed && v == t.key[0] ? 0 : Premultiplied(255, g, g, g);
                break;
            }
            case 2: {
                const unsigned r = Sample(row, s, h.depth), g = Sample(row, s + 1, h.depth),
                               b = Sample(row, s + 2, h.depth);
                pixel = t.keyed && r == t.key[0] && g == t.key[1] && b == t.key[2]
                            ? 0
                            : Premultiplied(255, To8(r, h.depth), To8(g, h.depth), To8(b, h.depth));
                break;
            }
            case 3: {
                const std::uint32_t c = palette.argb[Sample(row, s, h.depth)];
                pixel = Premultiplied(c >> 24, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
                break;
            }
            case 4: {
                const unsigned g = To8(Sample(row, s, h.depth), h.depth);
                pixel = Premultiplied(To8(Sample(row, s + 1, h.depth), h.depth), g, g, g);
                break;
            }
            default:
                // Only type 6 gets here, since ValidDepth refused the types not listed. Its
                // opacity is the fourth sample.
                pixel = Premultiplied(To8(Sample(row, s + 3, h.depth), h.depth),
                                      To8(Sample(row, s, h.depth), h.depth),
                                      To8(Sample(row, s + 1, h.depth), h.depth),
                                      To8(Sample(row, s + 2, h.depth), h.depth));
                break;
            }
            // For the pass that starts at column 4 with steps of 8, x = 1 lands in column 12.
            out[p.x0 + x * p.dx] = pixel;
        }
    }
}

// May return false with the image partly filled; Decode throws that away.
bool DecodeInto(std::span<const std::uint8_t> data, Image& image) {
    if (!HasSignature(data)) {
        return false;
    }
    Header h;
    Palette palette;
    Transparency t;
    bool haveHeader = false, havePalette = false, haveTransparency = false, ended = false;
    int idat = 0; // 0 none yet, 1 in the run of image data chunks, 2 after it
    std::vector<std::uint8_t> z;
    // NextChunk moves the position on. Only the end chunk ends the loop successfully: data that
    // runs out before it makes NextChunk fail, and bytes after it are not looked at.
    for (std::size_t at = kFirstChunk; !ended;) {
        Chunk chunk;
        if (!NextChunk(data, at, chunk, kChecksums)) {
            return false;
        }
        const std::uint8_t* type = chunk.type;
        const std::uint8_t* body = chunk.body.data();
        const auto length = static_cast<std::uint32_t>(chunk.body.size());
        const auto is = [&](const char* name) { return chunk.Is(name); };
        // With the header guaranteed to come first, the branches below can rely on its type and
        // depth.
        if (!haveHeader && !is("IHDR")) {
            return false;
        }
        // Any other chunk closes the run of image data, and a later IDAT is then refused.
        if (idat == 1 && !is("IDAT")) {
            idat = 2;
        }
        if (is("IHDR")) {
            // The length is checked before the body is read, as the fields reach up to byte 12.
            if (haveHeader || length != 13) {
                return false;
            }
            haveHeader = true;
            h.width = BigEndian32(body);
            h.height = BigEndian32(body + 4);
            h.depth = body[8];
            h.type = body[9];
            h.interlaced = body[12] == 1;
            // The product is taken in 64 bits, since 65536 by 65536 would wrap to 0 in 32. Bytes
            // 10 and 11 are the compression and filter methods, for which PNG defines only 0.
            if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFFu || h.height > 0x7FFFFFFFu ||
                std::uint64_t(h.width) * h.height > kMaxPixels || !ValidDepth(h.type, h.depth) ||
                body[10] != 0 || body[11] != 0 || body[12] > 1) {
                return false;
            }
        } else if (is("PLTE")) {
            // A palette comes once, before transparency and image data, and not in grey pictures.
            // An indexed picture may have no more colours than its depth can address: 4 at depth
            // 2.
            if (havePalette || idat != 0 || haveTransparency || length % 3 != 0 || length == 0 ||
                length / 3 > 256 || h.type == 0 || h.type == 4 ||
                (h.type == 3 && int(length / 3) > (1 << h.depth))) {
                return false;
            }
            havePalette = true;
            palette.size = int(length / 3);
            for (int i = 0; i < palette.size; ++i) {
                const std::uint8_t* c = body + 3 * i;
                // Entries start out opaque; a tRNS chunk may lower that.
                palette.argb[std::size_t(i)] =
                    0xFF000000u | std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
            }
        } else if (is("tRNS")) {
            if (haveTransparency || idat != 0) {
                return false;
            }
            haveTransparency = true;
            if (h.type == 3) {
                // The chunk may be shorter than the palette, and the colours it does not reach
                // stay opaque.
                if (!havePalette || int(length) > palette.size) {
                    return false;
                }
                for (std::uint32_t i = 0; i < length; ++i) {
                    palette.argb[i] = (palette.argb[i] & 0xFFFFFFu) | std::uint32_t(body[i]) << 24;
                }
            } else if (h.type == 0 || h.type == 2) {
                const int n = h.type == 0 ? 1 : 3;
                // Each key sample takes two bytes, whatever the depth of the picture.
                if (length != std::uint32_t(2 * n)) {
                    return false;
                }
                t.keyed = true;
                // Only the bit depth's low bits of a key count; encoders leave the rest zero.
                const unsigned mask = h.depth == 16 ? 0xFFFFu : (1u << h.depth) - 1;
                for (int i = 0; i < n; ++i) {
                    t.key[std::size_t(i)] = (unsigned(body[2 * i]) << 8 | body[2 * i + 1]) & mask;
                }
            } else {
                return false; // these carry opacity of their own
            }
        } else if (is("IDAT")) {
            if (idat == 2 || (h.type == 3 && !havePalette)) {
                return false;
            }
            idat = 1;
            // The chunks are slices of one zlib stream and may be cut anywhere, so they are joined
            // before inflating.
            z.insert(z.end(), body, body + length);
        } else if (is("IEND")) {
            if (length != 0 || idat == 0) {
                return false;
            }
            ended = true;
        } else if ((type[0] & 0x20) == 0) {
            // Bit 0x20 is what makes an ASCII letter lower case. A lower-case first letter, as in
            // gAMA, marks a chunk that can be skipped.
            return false; // a chunk the picture cannot be shown without, unknown to us
        }
    }

    // What the filtered passes take, in bytes: each row with its filter byte.
    std::span<const Pass> passes =
        h.interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(&kWhole, 1);
    std::uint64_t total = 0;
    for (const Pass& p : passes) {
        const std::uint32_t pw = PassSize(h.width, p.x0, p.dx), ph = PassSize(h.height, p.y0, p.dy);
        // An empty pass has no bytes at all, not even filter bytes: an interlaced picture of one
        // pixel consists of the first pass alone.
        if (pw != 0 && ph != 0) {
            total += std::uint64_t(ph) * (h.RowBytes(pw) + 1);
        }
    }
    std::vector<std::uint8_t> raw;
    if (total > (kMaxPixels + 1) * 8 * 8 || !Unzip(z, std::size_t(total), raw)) {
        return false;
    }
    image.width = int(h.width);
    image.height = int(h.height);
    // The pixels are allocated only once the data has proved to be as long as the header implies.
    image.pixels.assign(std::size_t(h.width) * h.height, 0u);
    // The filters look back by whole bytes, at least one: 1-bit grey gives 1, and RGBA of 16 bits
    // gives 8.
    const std::size_t bpp = std::max<std::size_t>(1, std::size_t(h.BitsPerPixel()) / 8);
    std::uint8_t* at = raw.data();
    for (const Pass& p : passes) {
        const std::uint32_t pw = PassSize(h.width, p.x0, p.dx), ph = PassSize(h.height, p.y0, p.dy);
        if (pw == 0 || ph == 0) {
            continue;
        }
        const std::size_t rowBytes = h.RowBytes(pw);
        if (!Unfilter(at, ph, rowBytes, bpp)) {
            return false;
        }
        // This has to wait for Unfilter, because filtered bytes are differences and not yet
        // indices.
        if (h.type == 3) {
            // Every index must name a colour of the palette.
            for (std::uint32_t y = 0; y < ph; ++y) {
                const std::uint8_t* row = at + std::size_t(y) * (rowBytes + 1) + 1;
                for (std::uint32_t x = 0; x < pw; ++x) {
                    if (int(Sample(row, x, h.depth)) >= palette.size) {
                        return false;
                    }
                }
            }
        }
        StorePass(h, p, at, palette, t, image);
        // Moves to the next pass. Unzip delivered exactly the total counted above by the same
        // sizes, so the walk stays inside the buffer.
        at += std::size_t(ph) * (rowBytes + 1);
    }
    return true;
}

} // namespace

bool HasSignature(std::span<const std::uint8_t> data) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is tested first, so short data is not read past its end.
    return data.size() >= 8 && std::equal(kSignature, kSignature + 8, data.begin());
}

// On failure the position and the chunk are left as they were. On success the chunk points into
// the data, which must outlive it.
bool NextChunk(std::span<const std::uint8_t> data, std::size_t& at, Chunk& chunk, bool checksums) {
    // The smallest chunk has 12 bytes: length, type and checksum of 4 each, around an empty body.
    if (at > data.size() || data.size() - at < 12) {
        return false;
    }
    const std::uint32_t length = BigEndian32(&data[at]);
    // Subtracting from what is left avoids an overflow in adding to the position. With 33 bytes
    // and the position at 8, a body may have up to 13.
    if (length > 0x7FFFFFFFu || length > data.size() - at - 12) {
        return false;
    }
    const std::uint8_t* type = &data[at + 4];
    const auto letter = [](std::uint8_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    if (!std::all_of(type, type + 4, letter)) {
        return false;
    }
    // The checksum covers the type and the body but not the length field, and is stored right
    // behind the body.
    if (checksums && Crc32(type, length + 4) != BigEndian32(type + 4 + length)) {
        return false;
    }
    chunk.type = type;
    chunk.body = data.subspan(at + 8, length);
    at += 12 + std::size_t(length);
    return true;
}

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    // crc32_z takes a size_t length, where crc32 takes a uInt; the inner call with null gives the
    // starting value.
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), p, n));
}

// Decoding into a local image means that the caller gets either the whole picture or an empty one,
// and old contents of the output do not survive a failure.
bool Decode(std::span<const std::uint8_t> data, Image& out) {
    Image image;
    if (!DecodeInto(data, image)) {
        out = Image{};
        return false;
    }
    out = std::move(image);
    return true;
}

} // namespace forms::png
