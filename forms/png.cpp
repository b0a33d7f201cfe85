#include "forms/png.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace forms::png {

namespace {

// A fuzzer seldom makes a checksum that holds: its build checks none, so that it reaches what
// lies behind them.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kChecksums = false;
#else
constexpr bool kChecksums = true;
#endif

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// ---- inflate: the zlib stream of the image data

// Reads a deflate stream bit by bit, least significant bit first. Reading past the end fails
// the stream instead of making bits up.
class Bits {
public:
    explicit Bits(std::span<const std::uint8_t> data) : data_(data) {}
    bool Get(int count, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (at_ >= data_.size()) {
                return false;
            }
            value |= std::uint32_t((data_[at_] >> bit_) & 1) << i;
            if (++bit_ == 8) {
                bit_ = 0;
                ++at_;
            }
        }
        return true;
    }
    void ToByte() {
        if (bit_ != 0) {
            bit_ = 0;
            ++at_;
        }
    }
    std::size_t Offset() const { return at_; }
    void Skip(std::size_t n) { at_ += n; }
    std::span<const std::uint8_t> Data() const { return data_; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
    int bit_ = 0;
};

constexpr int kMaxCodeBits = 15;

// A canonical Huffman code: how many codes of each length, and the symbols in code order.
struct Huffman {
    std::array<std::uint16_t, kMaxCodeBits + 1> count{};
    std::array<std::uint16_t, 320> symbol{};

    // False for lengths that over-subscribe the code, or leave it incomplete with more than one
    // code (a distance code may have none, or one of one bit).
    bool Build(const std::uint8_t* lengths, int n) {
        count.fill(0);
        for (int i = 0; i < n; ++i) {
            ++count[lengths[i]];
        }
        int left = 1;
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            left = left * 2 - count[len];
            if (left < 0) {
                return false;
            }
        }
        const int used = n - count[0];
        if (left > 0 && (used > 1 || (used == 1 && count[1] != 1))) {
            return false;
        }
        std::array<std::uint16_t, kMaxCodeBits + 2> offset{};
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            offset[std::size_t(len) + 1] = std::uint16_t(offset[std::size_t(len)] + count[len]);
        }
        for (int i = 0; i < n; ++i) {
            if (lengths[i] != 0) {
                symbol[offset[lengths[i]]++] = std::uint16_t(i);
            }
        }
        count[0] = 0;
        return true;
    }

    // The next symbol, or -1 where the bits run out or spell no code.
    int Decode(Bits& in) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            std::uint32_t bit = 0;
            if (!in.Get(1, bit)) {
                return -1;
            }
            code |= int(bit);
            const int n = count[std::size_t(len)];
            if (code - n < first) {
                return symbol[std::size_t(index + (code - first))];
            }
            index += n;
            first = (first + n) << 1;
            code <<= 1;
        }
        return -1;
    }
};

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class Inflater {
public:
    Inflater(Bits& in, std::vector<std::uint8_t>& out, std::size_t limit)
        : in_(in), out_(out), limit_(limit) {}

    bool Run() {
        for (;;) {
            std::uint32_t last = 0, type = 0;
            if (!in_.Get(1, last) || !in_.Get(2, type)) {
                return false;
            }
            bool ok = false;
            if (type == 0) {
                ok = Stored();
            } else if (type == 1) {
                ok = Fixed();
            } else if (type == 2) {
                ok = Dynamic();
            }
            if (!ok) {
                return false;
            }
            if (last != 0) {
                return true;
            }
        }
    }

private:
    bool Stored() {
        in_.ToByte();
        const std::span<const std::uint8_t> d = in_.Data();
        const std::size_t at = in_.Offset();
        if (d.size() - at < 4) {
            return false;
        }
        const unsigned len = d[at] | unsigned(d[at + 1]) << 8;
        const unsigned nlen = d[at + 2] | unsigned(d[at + 3]) << 8;
        if ((len ^ 0xFFFFu) != nlen || d.size() - at - 4 < len || limit_ - out_.size() < len) {
            return false;
        }
        out_.insert(out_.end(), d.begin() + std::ptrdiff_t(at + 4),
                    d.begin() + std::ptrdiff_t(at + 4 + len));
        in_.Skip(4 + len);
        return true;
    }

    bool Fixed() {
        static const std::array<Huffman, 2> codes = [] {
            std::array<Huffman, 2> c;
            std::array<std::uint8_t, 288> lengths{};
            std::fill(lengths.begin(), lengths.begin() + 144, std::uint8_t{8});
            std::fill(lengths.begin() + 144, lengths.begin() + 256, std::uint8_t{9});
            std::fill(lengths.begin() + 256, lengths.begin() + 280, std::uint8_t{7});
            std::fill(lengths.begin() + 280, lengths.end(), std::uint8_t{8});
            c[0].Build(lengths.data(), 288);
            std::array<std::uint8_t, 32> distances{}; // 30 and 31 are codes that mean nothing
            distances.fill(5);
            c[1].Build(distances.data(), 32);
            return c;
        }();
        return Codes(codes[0], codes[1]);
    }

    bool Dynamic() {
        std::uint32_t hlit = 0, hdist = 0, hclen = 0;
        if (!in_.Get(5, hlit) || !in_.Get(5, hdist) || !in_.Get(4, hclen)) {
            return false;
        }
        const int nlen = int(hlit) + 257, ndist = int(hdist) + 1, ncode = int(hclen) + 4;
        if (nlen > 286 || ndist > 30) {
            return false;
        }
        static constexpr std::array<std::uint8_t, 19> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::array<std::uint8_t, 19> codeLengths{};
        for (int i = 0; i < ncode; ++i) {
            std::uint32_t v = 0;
            if (!in_.Get(3, v)) {
                return false;
            }
            codeLengths[kOrder[std::size_t(i)]] = std::uint8_t(v);
        }
        Huffman lengthCode;
        if (!lengthCode.Build(codeLengths.data(), 19)) {
            return false;
        }
        std::array<std::uint8_t, 286 + 30> lengths{};
        for (int i = 0; i < nlen + ndist;) {
            const int sym = lengthCode.Decode(in_);
            if (sym < 0) {
                return false;
            }
            if (sym < 16) {
                lengths[std::size_t(i++)] = std::uint8_t(sym);
                continue;
            }
            std::uint8_t value = 0;
            std::uint32_t repeat = 0;
            if (sym == 16) {
                if (i == 0 || !in_.Get(2, repeat)) {
                    return false;
                }
                value = lengths[std::size_t(i - 1)];
                repeat += 3;
            } else if (sym == 17) {
                if (!in_.Get(3, repeat)) {
                    return false;
                }
                repeat += 3;
            } else {
                if (!in_.Get(7, repeat)) {
                    return false;
                }
                repeat += 11;
            }
            if (i + int(repeat) > nlen + ndist) {
                return false;
            }
            while (repeat-- > 0) {
                lengths[std::size_t(i++)] = value;
            }
        }
        if (lengths[256] == 0) {
            return false; // no end of block
        }
        Huffman literal, distance;
        if (!literal.Build(lengths.data(), nlen) || !distance.Build(lengths.data() + nlen, ndist)) {
            return false;
        }
        return Codes(literal, distance);
    }

    bool Codes(const Huffman& literal, const Huffman& distance) {
        for (;;) {
            const int sym = literal.Decode(in_);
            if (sym < 0) {
                return false;
            }
            if (sym < 256) {
                if (out_.size() >= limit_) {
                    return false;
                }
                out_.push_back(std::uint8_t(sym));
                continue;
            }
            if (sym == 256) {
                return true;
            }
            const std::size_t li = std::size_t(sym - 257);
            if (li >= kLengthBase.size()) {
                return false;
            }
            std::uint32_t extra = 0;
            if (!in_.Get(kLengthExtra[li], extra)) {
                return false;
            }
            const std::size_t length = kLengthBase[li] + extra;
            const int dsym = distance.Decode(in_);
            if (dsym < 0 || std::size_t(dsym) >= kDistanceBase.size() ||
                !in_.Get(kDistanceExtra[std::size_t(dsym)], extra)) {
                return false;
            }
            const std::size_t dist = kDistanceBase[std::size_t(dsym)] + extra;
            if (dist > out_.size() || limit_ - out_.size() < length) {
                return false;
            }
            const std::size_t from = out_.size() - dist;
            for (std::size_t k = 0; k < length; ++k) {
                out_.push_back(out_[from + k]); // may overlap what it is copying: byte by byte
            }
        }
    }

    Bits& in_;
    std::vector<std::uint8_t>& out_;
    std::size_t limit_;
};

std::uint32_t Adler32(const std::vector<std::uint8_t>& data) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : data) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// The whole zlib stream, to exactly `size` bytes: no more, no fewer, its checksum holding.
bool Unzip(std::span<const std::uint8_t> z, std::size_t size, std::vector<std::uint8_t>& out) {
    if (z.size() < 6) {
        return false;
    }
    const unsigned cmf = z[0], flg = z[1];
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0) {
        return false;
    }
    Bits in(z.subspan(2, z.size() - 6));
    // Grown as the data comes, not reserved from what the header claims: a few bytes that claim a
    // large picture cost no more than they are.
    out.clear();
    if (!Inflater(in, out, size).Run() || out.size() != size) {
        return false;
    }
    in.ToByte();
    return in.Offset() == z.size() - 6 &&
           (!kChecksums || Adler32(out) == BigEndian32(&z[z.size() - 4]));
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
    std::size_t RowBytes(std::uint32_t w) const {
        return (std::size_t(w) * std::size_t(BitsPerPixel()) + 7) / 8;
    }
};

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
constexpr Pass kWhole = {0, 0, 1, 1};

std::uint32_t PassSize(std::uint32_t full, std::uint32_t start, std::uint32_t step) {
    return full > start ? (full - start + step - 1) / step : 0;
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the filters of one pass in place; false for a filter type the format does not have.
bool Unfilter(std::uint8_t* data, std::uint32_t rows, std::size_t rowBytes, std::size_t bpp) {
    std::uint8_t* prev = nullptr;
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint8_t filter = data[0];
        std::uint8_t* row = data + 1;
        for (std::size_t i = 0; i < rowBytes; ++i) {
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
                add = (a + b) / 2;
                break;
            case 4:
                add = Paeth(a, b, c);
                break;
            default:
                return false;
            }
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
        const std::size_t bit = index * std::size_t(depth);
        const unsigned shift = 8 - unsigned(depth) - unsigned(bit % 8);
        return (row[bit / 8] >> shift) & ((1u << depth) - 1);
    }
    }
}

std::uint8_t To8(unsigned v, int depth) {
    return depth == 16 ? std::uint8_t(v >> 8) : std::uint8_t(v * 255 / ((1u << depth) - 1));
}

std::uint32_t Premultiplied(unsigned a, unsigned r, unsigned g, unsigned b) {
    const auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
    return std::uint32_t(a) << 24 | pre(r) << 16 | pre(g) << 8 | pre(b);
}

struct Transparency {
    bool keyed = false; // grey or RGB: the one sample value that is transparent
    std::array<unsigned, 3> key{};
};

void StorePass(const Header& h, const Pass& p, const std::uint8_t* data, const Palette& palette,
               const Transparency& t, Image& image) {
    const std::uint32_t pw = PassSize(h.width, p.x0, p.dx), ph = PassSize(h.height, p.y0, p.dy);
    const std::size_t rowBytes = h.RowBytes(pw);
    const int ch = h.Channels();
    for (std::uint32_t y = 0; y < ph; ++y) {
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
                pixel = Premultiplied(To8(Sample(row, s + 3, h.depth), h.depth),
                                      To8(Sample(row, s, h.depth), h.depth),
                                      To8(Sample(row, s + 1, h.depth), h.depth),
                                      To8(Sample(row, s + 2, h.depth), h.depth));
                break;
            }
            out[p.x0 + x * p.dx] = pixel;
        }
    }
}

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
    for (std::size_t at = kFirstChunk; !ended;) {
        Chunk chunk;
        if (!NextChunk(data, at, chunk, kChecksums)) {
            return false;
        }
        const std::uint8_t* type = chunk.type;
        const std::uint8_t* body = chunk.body.data();
        const auto length = static_cast<std::uint32_t>(chunk.body.size());
        const auto is = [&](const char* name) { return chunk.Is(name); };
        if (!haveHeader && !is("IHDR")) {
            return false;
        }
        if (idat == 1 && !is("IDAT")) {
            idat = 2;
        }
        if (is("IHDR")) {
            if (haveHeader || length != 13) {
                return false;
            }
            haveHeader = true;
            h.width = BigEndian32(body);
            h.height = BigEndian32(body + 4);
            h.depth = body[8];
            h.type = body[9];
            h.interlaced = body[12] == 1;
            if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFFu || h.height > 0x7FFFFFFFu ||
                std::uint64_t(h.width) * h.height > kMaxPixels || !ValidDepth(h.type, h.depth) ||
                body[10] != 0 || body[11] != 0 || body[12] > 1) {
                return false;
            }
        } else if (is("PLTE")) {
            if (havePalette || idat != 0 || haveTransparency || length % 3 != 0 || length == 0 ||
                length / 3 > 256 || h.type == 0 || h.type == 4 ||
                (h.type == 3 && int(length / 3) > (1 << h.depth))) {
                return false;
            }
            havePalette = true;
            palette.size = int(length / 3);
            for (int i = 0; i < palette.size; ++i) {
                const std::uint8_t* c = body + 3 * i;
                palette.argb[std::size_t(i)] =
                    0xFF000000u | std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
            }
        } else if (is("tRNS")) {
            if (haveTransparency || idat != 0) {
                return false;
            }
            haveTransparency = true;
            if (h.type == 3) {
                if (!havePalette || int(length) > palette.size) {
                    return false;
                }
                for (std::uint32_t i = 0; i < length; ++i) {
                    palette.argb[i] = (palette.argb[i] & 0xFFFFFFu) | std::uint32_t(body[i]) << 24;
                }
            } else if (h.type == 0 || h.type == 2) {
                const int n = h.type == 0 ? 1 : 3;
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
            z.insert(z.end(), body, body + length);
        } else if (is("IEND")) {
            if (length != 0 || idat == 0) {
                return false;
            }
            ended = true;
        } else if ((type[0] & 0x20) == 0) {
            return false; // a chunk the picture cannot be shown without, unknown to us
        }
    }

    // What the filtered passes take, in bytes: each row with its filter byte.
    std::span<const Pass> passes =
        h.interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(&kWhole, 1);
    std::uint64_t total = 0;
    for (const Pass& p : passes) {
        const std::uint32_t pw = PassSize(h.width, p.x0, p.dx), ph = PassSize(h.height, p.y0, p.dy);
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
    image.pixels.assign(std::size_t(h.width) * h.height, 0u);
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
        at += std::size_t(ph) * (rowBytes + 1);
    }
    return true;
}

} // namespace

bool HasSignature(std::span<const std::uint8_t> data) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return data.size() >= 8 && std::equal(kSignature, kSignature + 8, data.begin());
}

bool NextChunk(std::span<const std::uint8_t> data, std::size_t& at, Chunk& chunk, bool checksums) {
    if (at > data.size() || data.size() - at < 12) {
        return false;
    }
    const std::uint32_t length = BigEndian32(&data[at]);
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
    if (checksums && Crc32(type, length + 4) != BigEndian32(type + 4 + length)) {
        return false;
    }
    chunk.type = type;
    chunk.body = data.subspan(at + 8, length);
    at += 12 + std::size_t(length);
    return true;
}

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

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
