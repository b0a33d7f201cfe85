// Decodes arbitrary bytes with our PNG decoder and with libpng: both give the same pixels, or both
// refuse. libpng is set up as strict as ours: its "benign" errors are errors, every checksum is
// checked (or, in the fuzzing build, none), and the ancillary chunks it knows other than tRNS are
// skipped unread, as ours skips them. Where the format forbids what libpng lets through (a palette
// longer than the bit depth can index, an index beyond the palette, data after the end of the
// compressed stream), libpng's picture counts as refused: ours refuses those by design.
#include "forms/png.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <span>
#include <vector>
#include <zlib.h>

namespace {

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kChecksums = false;
#else
constexpr bool kChecksums = true;
#endif

struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

void ReadFrom(png_structp png, png_bytep into, std::size_t n) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (source->size - source->at < n) {
        png_error(png, "cut short");
    }
    std::copy(source->data + source->at, source->data + source->at + n, into);
    source->at += n;
}

void Refuse(png_structp png, png_const_charp) {
    std::longjmp(png_jmpbuf(png), 1);
}

void Quiet(png_structp, png_const_charp) {}

// What the format forbids and libpng lets through: a palette picture's PLTE with more colours
// than its bit depth can index, or bytes after the end of the compressed stream (in its last
// image data chunk, or in more of them).
bool ForbiddenButRead(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (!forms::png::HasSignature(bytes)) {
        return false;
    }
    int depth = 0, type = 0;
    std::vector<std::uint8_t> z;
    forms::png::Chunk chunk;
    for (std::size_t at = forms::png::kFirstChunk;
         forms::png::NextChunk(bytes, at, chunk, false);) {
        if (chunk.Is("IHDR") && chunk.body.size() == 13) {
            depth = chunk.body[8];
            type = chunk.body[9];
        } else if (chunk.Is("PLTE") && type == 3 && depth < 8 &&
                   chunk.body.size() / 3 > (std::size_t{1} << depth)) {
            return true;
        } else if (chunk.Is("IDAT")) {
            z.insert(z.end(), chunk.body.begin(), chunk.body.end());
        } else if (chunk.Is("IEND")) {
            break;
        }
    }
    z_stream s{};
    if (inflateInit(&s) != Z_OK) {
        return false;
    }
    inflateValidate(&s, 0);
    std::vector<std::uint8_t> out(1 << 16);
    s.next_in = z.data();
    s.avail_in = uInt(z.size());
    int status = Z_OK;
    while (status == Z_OK) {
        s.next_out = out.data();
        s.avail_out = uInt(out.size());
        status = inflate(&s, Z_NO_FLUSH);
    }
    const bool trailing = status == Z_STREAM_END && s.avail_in > 0;
    inflateEnd(&s);
    return trailing;
}

// Premultiplied as ours gives its pixels, from libpng's 8-bit RGBA.
std::uint32_t Premultiplied(const png_byte* rgba) {
    const unsigned a = rgba[3];
    const auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
    return std::uint32_t(a) << 24 | pre(rgba[0]) << 16 | pre(rgba[1]) << 8 | pre(rgba[2]);
}

// libpng's picture, or false where it refuses (or the format does).
bool DecodeWithLibpng(const std::uint8_t* data, std::size_t size, forms::png::Image& out) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, Quiet);
    png_infop info = png_create_info_struct(png);
    Source source{data, size, 0};
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
    volatile bool decoded = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, ReadFrom);
        png_set_benign_errors(png, 0);
        png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
        png_set_chunk_malloc_max(png, 0);
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        if (kChecksums) {
            png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
        } else {
            png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
            png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        }
        png_read_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        if (std::uint64_t(width) * height > forms::png::kMaxPixels) {
            png_destroy_read_struct(&png, &info, nullptr);
            return false; // ours refuses what is larger by design
        }
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const std::size_t rowBytes = png_get_rowbytes(png, info);
        if (rowBytes != std::size_t(width) * 4) {
            png_error(png, "not RGBA after the transformations");
        }
        pixels.resize(rowBytes * height);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) {
            rows[y] = pixels.data() + std::size_t(y) * rowBytes;
        }
        png_read_image(png, rows.data());
        png_read_end(png, info);
        const bool palette = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
        png_colorp colours = nullptr;
        int count = 0;
        if (palette && (png_get_PLTE(png, info, &colours, &count) == 0 ||
                        png_get_palette_max(png, info) >= count)) {
            png_error(png, "an index beyond the palette");
        }
        out.width = int(width);
        out.height = int(height);
        out.pixels.resize(std::size_t(width) * height);
        for (std::size_t i = 0; i < out.pixels.size(); ++i) {
            out.pixels[i] = Premultiplied(&pixels[i * 4]);
        }
        decoded = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded && !ForbiddenButRead(data, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    forms::png::Image ours, theirs;
    const bool oursDecoded = forms::png::Decode({data, size}, ours);
    const bool theirsDecoded = DecodeWithLibpng(data, size, theirs);
    if (oursDecoded != theirsDecoded) {
        std::fprintf(stderr, "ours %s, libpng %s\n", oursDecoded ? "decodes" : "refuses",
                     theirsDecoded ? "decodes" : "refuses");
        std::abort();
    }
    if (oursDecoded && (ours.width != theirs.width || ours.height != theirs.height)) {
        std::fprintf(stderr, "ours %dx%d, libpng %dx%d\n", ours.width, ours.height, theirs.width,
                     theirs.height);
        std::abort();
    }
    for (std::size_t i = 0; oursDecoded && i < ours.pixels.size(); ++i) {
        if (ours.pixels[i] != theirs.pixels[i]) {
            std::fprintf(stderr, "pixel %zu: ours %08x, libpng %08x\n", i, ours.pixels[i],
                         theirs.pixels[i]);
            std::abort();
        }
    }
    return 0;
}
