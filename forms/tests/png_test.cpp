// The PNG decoder: every colour type and bit depth to premultiplied pixels, every filter and
// both deflate codes, interlaced or not; and damaged data refused whole, whatever the damage.
#include "forms/png.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;
using forms::png::Decode;
using forms::png::Image;

void Put32(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        b.push_back(std::uint8_t(v >> shift));
    }
}

std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
    }
    return c ^ 0xFFFFFFFFu;
}

void Chunk(Bytes& png, const std::string& type, const Bytes& body) {
    Put32(png, std::uint32_t(body.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), body.begin(), body.end());
    Put32(png, Crc(&png[start], png.size() - start));
}

// A zlib stream of stored (uncompressed) blocks of at most `block` bytes each.
Bytes Stored(const Bytes& data, std::size_t block = 65535) {
    Bytes z = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(block, data.size() - at);
        z.push_back(at + n == data.size() ? 1 : 0);
        z.push_back(std::uint8_t(n));
        z.push_back(std::uint8_t(n >> 8));
        z.push_back(std::uint8_t(~n));
        z.push_back(std::uint8_t(~n >> 8));
        z.insert(z.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
        at += n;
    } while (at < data.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : data) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, b << 16 | a);
    return z;
}

struct Picture {
    std::uint32_t width = 1, height = 1;
    std::uint8_t depth = 8, type = 6, interlace = 0;
    Bytes palette, transparency;
    Bytes scanlines; // filter byte and samples, row after row (and pass after pass)
};

Bytes Png(const Picture& p, const Bytes& zlib) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    Put32(ihdr, p.width);
    Put32(ihdr, p.height);
    ihdr.insert(ihdr.end(), {p.depth, p.type, 0, 0, p.interlace});
    Chunk(png, "IHDR", ihdr);
    if (!p.palette.empty()) {
        Chunk(png, "PLTE", p.palette);
    }
    if (!p.transparency.empty()) {
        Chunk(png, "tRNS", p.transparency);
    }
    Chunk(png, "IDAT", zlib);
    Chunk(png, "IEND", {});
    return png;
}

Bytes Png(const Picture& p) {
    return Png(p, Stored(p.scanlines));
}

// Each colour type and bit depth, with the premultiplied pixels (0xAARRGGBB) it must give.
TEST(Png, EachKindOfPictureGivesItsPremultipliedPixels) {
    struct Case {
        const char* what;
        Picture picture;
        std::vector<std::uint32_t> pixels;
    };
    const std::vector<Case> cases = {
        {"RGBA, 8 bits: opaque, half and no opacity",
         {3, 1, 8, 6, 0, {}, {}, {0, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x80, 1, 2, 3, 0}},
         {0xFFFF0000u, 0x80008000u, 0x00000000u}},
        {"RGB, 8 bits",
         {2, 1, 8, 2, 0, {}, {}, {0, 0x10, 0x20, 0x30, 0xFF, 0xFE, 0xFD}},
         {0xFF102030u, 0xFFFFFEFDu}},
        {"RGB, 16 bits: the high byte",
         {1, 1, 16, 2, 0, {}, {}, {0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}},
         {0xFF12569Au}},
        {"RGBA, 16 bits",
         {1, 1, 16, 6, 0, {}, {}, {0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF}},
         {0xFFFF0000u}},
        {"grey, 1 bit: a row of 9 in two bytes",
         {9, 1, 1, 0, 0, {}, {}, {0, 0b10100000, 0b10000000}},
         {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
          0xFF000000u, 0xFFFFFFFFu}},
        {"grey, 2 bits: four levels",
         {4, 1, 2, 0, 0, {}, {}, {0, 0b00011011}},
         {0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu}},
        {"grey, 4 bits", {2, 1, 4, 0, 0, {}, {}, {0, 0xF0}}, {0xFFFFFFFFu, 0xFF000000u}},
        {"grey, 16 bits", {1, 1, 16, 0, 0, {}, {}, {0, 0x80, 0x00}}, {0xFF808080u}},
        {"grey and alpha, 8 bits", {1, 1, 8, 4, 0, {}, {}, {0, 0xFF, 0x80}}, {0x80808080u}},
        {"grey with a transparent level",
         {2, 1, 8, 0, 0, {}, {0x00, 0x07}, {0, 0x07, 0x08}},
         {0x00000000u, 0xFF080808u}},
        {"RGB with a transparent colour",
         {2, 1, 8, 2, 0, {}, {0, 1, 0, 2, 0, 3}, {0, 1, 2, 3, 1, 2, 4}},
         {0x00000000u, 0xFF010204u}},
        // A key's bits above the bit depth are not compared.
        {"grey, 8 bits, a key with a high byte",
         {2, 1, 8, 0, 0, {}, {0xAB, 0x07}, {0, 0x07, 0x08}},
         {0x00000000u, 0xFF080808u}},
        {"grey, 2 bits, a key with bits above the second",
         {2, 1, 2, 0, 0, {}, {0x00, 0xFE}, {0, 0b10010000}},
         {0x00000000u, 0xFF555555u}},
        {"RGB, 8 bits, a key with high bytes",
         {2, 1, 8, 2, 0, {}, {0x80, 1, 0xFF, 2, 0x01, 3}, {0, 1, 2, 3, 1, 2, 4}},
         {0x00000000u, 0xFF010204u}},
        {"palette, 2 bits, the second colour half transparent",
         {3, 1, 2, 3, 0, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0}, {0xFF, 0x80}, {0, 0b00011000}},
         {0xFFFF0000u, 0x80000080u, 0xFF00FF00u}},
        {"palette, 8 bits",
         {2, 1, 8, 3, 0, {1, 2, 3, 4, 5, 6}, {}, {0, 1, 0}},
         {0xFF040506u, 0xFF010203u}},
    };
    for (const Case& c : cases) {
        Image image;
        ASSERT_TRUE(Decode(Png(c.picture), image)) << c.what;
        EXPECT_EQ(image.width, int(c.picture.width)) << c.what;
        EXPECT_EQ(image.height, int(c.picture.height)) << c.what;
        EXPECT_EQ(image.pixels, c.pixels) << c.what;
    }
}

// A picture of `w` x `h` grey levels, unfiltered, and the pixels it gives.
Picture GreyRamp(std::uint32_t w, std::uint32_t h, std::vector<std::uint32_t>& pixels) {
    Picture p{w, h, 8, 0, 0, {}, {}, {}};
    pixels.clear();
    for (std::uint32_t y = 0; y < h; ++y) {
        p.scanlines.push_back(0);
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t v = std::uint8_t(x * 29 + y * 13);
            p.scanlines.push_back(v);
            pixels.push_back(0xFF000000u | std::uint32_t(v) * 0x010101u);
        }
    }
    return p;
}

// Each of the five filters, on rows of three-byte pixels: the second row of the picture is
// filtered against the first, so that every filter has something above and to the left.
TEST(Png, EachFilterIsUndone) {
    const Bytes rows[2] = {{10, 20, 30, 200, 100, 50}, {15, 25, 35, 5, 250, 128}};
    for (std::uint8_t filter = 0; filter <= 4; ++filter) {
        Picture p{2, 2, 8, 2, 0, {}, {}, {}};
        p.scanlines.push_back(0);
        p.scanlines.insert(p.scanlines.end(), rows[0].begin(), rows[0].end());
        p.scanlines.push_back(filter);
        for (std::size_t i = 0; i < rows[1].size(); ++i) {
            const int a = i >= 3 ? rows[1][i - 3] : 0, b = rows[0][i],
                      c = i >= 3 ? rows[0][i - 3] : 0;
            int predicted = 0;
            if (filter == 1) {
                predicted = a;
            } else if (filter == 2) {
                predicted = b;
            } else if (filter == 3) {
                predicted = (a + b) / 2;
            } else if (filter == 4) {
                const int e = a + b - c, da = std::abs(e - a), db = std::abs(e - b),
                          dc = std::abs(e - c);
                predicted = da <= db && da <= dc ? a : db <= dc ? b : c;
            }
            p.scanlines.push_back(std::uint8_t(rows[1][i] - predicted));
        }
        Image image;
        ASSERT_TRUE(Decode(Png(p), image)) << "filter " << int(filter);
        EXPECT_EQ(image.pixels,
                  (std::vector<std::uint32_t>{0xFF0A141Eu, 0xFFC86432u, 0xFF0F1923u, 0xFF05FA80u}))
            << "filter " << int(filter);
    }
}

// Interlaced, the seven passes of a 9 x 10 picture fill every pixel as the plain picture does
// (and the passes that a small picture leaves empty take no bytes).
TEST(Png, InterlacedPassesFillThePicture) {
    for (const auto& [w, h] : {std::pair{9u, 10u}, std::pair{1u, 1u}, std::pair{3u, 2u}}) {
        std::vector<std::uint32_t> expected;
        GreyRamp(w, h, expected);
        static constexpr std::uint32_t kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                      {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                      {0, 1, 1, 2}};
        Picture p{w, h, 8, 0, 1, {}, {}, {}};
        for (const auto& pass : kPass) {
            for (std::uint32_t y = pass[1]; y < h; y += pass[3]) {
                if (pass[0] >= w) {
                    break;
                }
                p.scanlines.push_back(0);
                for (std::uint32_t x = pass[0]; x < w; x += pass[2]) {
                    p.scanlines.push_back(std::uint8_t(expected[y * w + x]));
                }
            }
        }
        Image image;
        ASSERT_TRUE(Decode(Png(p), image)) << w << "x" << h;
        EXPECT_EQ(image.pixels, expected) << w << "x" << h;
    }
}

// Compressed as encoders do: the fixed code, dynamic codes, and a stream cut into several image
// data chunks.
TEST(Png, CompressedDataOfEitherCodeIsInflated) {
    std::vector<std::uint32_t> expected;
    const Picture p = GreyRamp(40, 30, expected);
    for (const int strategy : {Z_FIXED, Z_DEFAULT_STRATEGY, Z_HUFFMAN_ONLY, Z_RLE}) {
        z_stream s{};
        ASSERT_EQ(deflateInit2(&s, 9, Z_DEFLATED, 15, 9, strategy), Z_OK);
        Bytes z(deflateBound(&s, uLong(p.scanlines.size())));
        s.next_in = const_cast<Bytef*>(p.scanlines.data());
        s.avail_in = uInt(p.scanlines.size());
        s.next_out = z.data();
        s.avail_out = uInt(z.size());
        ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
        z.resize(s.total_out);
        deflateEnd(&s);
        Image image;
        ASSERT_TRUE(Decode(Png(p, z), image)) << "strategy " << strategy;
        EXPECT_EQ(image.pixels, expected) << "strategy " << strategy;

        // The same stream in chunks of 7 bytes.
        Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        const Bytes whole = Png(p, z);
        png.insert(png.end(), whole.begin() + 8, whole.begin() + 8 + 25); // IHDR
        for (std::size_t at = 0; at < z.size(); at += 7) {
            Chunk(png, "IDAT",
                  Bytes(z.begin() + std::ptrdiff_t(at),
                        z.begin() + std::ptrdiff_t(std::min(at + 7, z.size()))));
        }
        Chunk(png, "IEND", {});
        ASSERT_TRUE(Decode(png, image)) << "strategy " << strategy << ", in chunks";
        EXPECT_EQ(image.pixels, expected) << "strategy " << strategy << ", in chunks";
    }
}

// Damage of every kind is refused, and the image is left empty.
TEST(Png, DamagedDataIsRefused) {
    std::vector<std::uint32_t> pixels;
    const Picture good = GreyRamp(5, 4, pixels);
    const Bytes png = Png(good);
    Image image;
    ASSERT_TRUE(Decode(png, image));

    struct Case {
        std::string what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    const auto with = [&](const char* what, auto change) {
        Picture p = good;
        change(p);
        cases.push_back({what, Png(p)});
    };
    with("a filter type the format does not have", [](Picture& p) { p.scanlines[0] = 5; });
    with("a row short",
         [](Picture& p) { p.scanlines.erase(p.scanlines.end() - 6, p.scanlines.end()); });
    with("a byte too many", [](Picture& p) { p.scanlines.push_back(0); });
    with("a bit depth its colour type does not have", [](Picture& p) { p.depth = 4, p.type = 2; });
    with("an unknown colour type", [](Picture& p) { p.type = 5; });
    with("no width", [](Picture& p) { p.width = 0; });
    with("larger than is decoded", [](Picture& p) { p.width = p.height = 1 << 13; });
    with("a palette picture without its palette", [](Picture& p) { p.type = 3; });
    with("a palette index beyond the palette", [](Picture& p) {
        p.type = 3;
        p.palette = {0, 0, 0, 255, 255, 255}; // two colours; the ramp's levels go further
    });
    with("transparency given twice over: a grey picture with alpha and a key", [](Picture& p) {
        p.type = 4, p.transparency = {0, 1};
    });
    cases.push_back({"no image data", [&] {
                         Bytes b(png.begin(), png.begin() + 33);
                         Chunk(b, "IEND", {});
                         return b;
                     }()});
    cases.push_back({"an unknown chunk the picture needs", [&] {
                         Bytes b(png.begin(), png.begin() + 33);
                         Chunk(b, "ZZZZ", {1});
                         b.insert(b.end(), png.begin() + 33, png.end());
                         return b;
                     }()});
    // Chunk types of four ASCII letters only, with a checksum that holds, ancillary or not.
    for (const std::string& type : {"ta#t"s, "t1xt"s, "t xt"s, "t\xE9xt"s, "T\0XT"s, "tEX\x7F"s}) {
        Bytes b(png.begin(), png.begin() + 33);
        Chunk(b, type, {1});
        b.insert(b.end(), png.begin() + 33, png.end());
        cases.push_back({"a chunk type of other than letters: " + testing::PrintToString(type), b});
    }
    {
        Bytes b = png;
        b[png.size() - 20] ^= 0x01; // the image data's checksum no longer holds
        cases.push_back({"a byte changed", b});
    }
    {
        Bytes z = Stored(good.scanlines);
        z[z.size() - 1] ^= 0x01;
        cases.push_back({"the data's own checksum wrong", Png(good, z)});
        z = Stored(good.scanlines);
        z[0] = 0x79; // not deflate, nor a valid header check
        cases.push_back({"not a deflate stream", Png(good, z)});
        z = Stored(good.scanlines);
        z[2] = 0x06; // the last block's type: the reserved one
        cases.push_back({"a reserved block type", Png(good, z)});
        z = Stored(good.scanlines);
        z[5] ^= 0x01; // the stored length's complement no longer matches
        cases.push_back({"a stored block's length", Png(good, z)});
    }
    for (std::size_t n = 0; n < png.size(); ++n) {
        cases.push_back({"cut to " + std::to_string(n) + " bytes",
                         Bytes(png.begin(), png.begin() + std::ptrdiff_t(n))});
    }
    for (const Case& c : cases) {
        Image out;
        out.width = 7;
        EXPECT_FALSE(Decode(c.bytes, out)) << c.what;
        EXPECT_EQ(out.width, 0) << c.what;
        EXPECT_TRUE(out.pixels.empty()) << c.what;
    }
}

// Deflate streams that try to read before the start of what they made, or spell no code.
TEST(Png, MalformedCodesAreRefused) {
    std::vector<std::uint32_t> pixels;
    const Picture good = GreyRamp(2, 1, pixels); // 3 bytes of scanline
    struct Case {
        const char* what;
        Bytes deflate; // the blocks, between the zlib header and its checksum
    };
    const std::vector<Case> cases = {
        // Fixed code: a match of length 3 at distance 1 as the first thing in the stream.
        {"a distance before the start", {0x03, 0x02, 0x00}},
        // Fixed code: the literal/length symbol 286, which has no meaning.
        {"a length symbol without meaning", {0x1B, 0x03, 0x00}},
        // Dynamic block whose code-length code gives all 19 symbols one bit: over-subscribed.
        {"an over-subscribed code", {0x05, 0xE0, 0x93, 0x24, 0x49, 0x92, 0x24, 0x49, 0x92, 0x00}},
        {"nothing after the header", {}},
    };
    for (const Case& c : cases) {
        Bytes z = {0x78, 0x01};
        z.insert(z.end(), c.deflate.begin(), c.deflate.end());
        const Bytes adler = {0x00, 0x1B, 0x00, 0x0A}; // whatever: the stream fails first
        z.insert(z.end(), adler.begin(), adler.end());
        Image out;
        EXPECT_FALSE(Decode(Png(good, z), out)) << c.what;
    }
}

} // namespace
