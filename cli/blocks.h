// Cuts a byte stream into blocks of whole lines, and blocks into lines, in bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cli {

// Lines end with LF or CR LF; the last line of a stream needs no line end, and an empty stream
// has no line. A line longer than its limit is reported as too long and is never kept whole.

// Whole lines, each ending with LF, except that the stream's last block may end with a line that
// has none.
struct Block {
    const char* data = nullptr;
    std::size_t size = 0;
    // The first line is the rest of one already found too long, whose start was dropped.
    bool startsTooLong = false;
};

// Only an unfinished line of at most maxLine + 1 bytes (its CR may be the last) is carried from
// one block to the next; a longer one is dropped as it comes.
class BlockReader {
public:
    explicit BlockReader(std::size_t maxLine)
        : maxLine_(maxLine), carry_(std::make_unique_for_overwrite<char[]>(maxLine + 1)) {}

    // What a block buffer must hold for reads of `readSize` bytes.
    std::size_t BufferSize(std::size_t readSize) const { return maxLine_ + 1 + readSize; }

    // Fills `buffer` (BufferSize(readSize) bytes) with the next block, calling
    // `read(char* into, std::size_t most)`, which returns 0 at the end of the stream. One read
    // whose data ends a line is enough, so whoever types lines gets each answer at once.
    // Returns false once the stream is used up.
    template <class Read> bool Next(Read&& read, char* buffer, std::size_t readSize, Block& block) {
        if (ended_) {
            return false;
        }
        std::memcpy(buffer, carry_.get(), carried_);
        std::size_t size = carried_;
        carried_ = 0;
        for (;;) {
            const std::size_t got = read(buffer + size, readSize);
            if (got == 0) {
                ended_ = true;
                block = Block{buffer, size, overlong_};
                return size > 0 || overlong_;
            }
            const char* lf = LastLf(buffer + size, got);
            size += got;
            if (lf == nullptr) {
                if (overlong_ || size > maxLine_ + 1) {
                    overlong_ = true;
                    size = 0;
                }
                continue;
            }
            const auto whole = static_cast<std::size_t>(lf + 1 - buffer);
            const std::size_t rest = size - whole;
            block = Block{buffer, whole, overlong_};
            overlong_ = rest > maxLine_ + 1;
            if (!overlong_) {
                std::memcpy(carry_.get(), buffer + whole, rest);
                carried_ = rest;
            }
            return true;
        }
    }

private:
    // Only the unfinished line is searched: it is short unless it is too long anyway.
    static const char* LastLf(const char* p, std::size_t n) {
        for (const char* q = p + n; q != p;) {
            if (*--q == '\n') {
                return q;
            }
        }
        return nullptr;
    }

    std::size_t maxLine_;
    std::unique_ptr<char[]> carry_;
    std::size_t carried_ = 0;
    bool overlong_ = false; // the unfinished line is already too long; skip to its LF
    bool ended_ = false;
};

// The lines of a file that start in the range [begin, begin + rangeSize), rangeSize > 0, so
// that ranges can be read and cut on their own, in any order. `bytes` holds the file from
// begin - 1 (from begin for the range at the file's start: `hasPrevious` false) up to
// rangeSize + maxLine + 2 bytes past begin, or up to the file's end. A last line with no LF in
// `bytes` runs to their end: there it is either the file's last line or, cut, longer than
// maxLine, which is all that SplitBlock needs to know.
inline Block BlockOfRange(std::string_view bytes, bool hasPrevious, std::size_t rangeSize) {
    const char* const begin = bytes.data() + (hasPrevious ? 1 : 0);
    const char* const limit = bytes.data() + bytes.size();
    const char* const rangeEnd = begin + rangeSize;
    const char* p = begin;
    if (hasPrevious && bytes.front() != '\n') {
        // The range starts inside a line: that line is the previous range's.
        const auto* lf = static_cast<const char*>(
            std::memchr(begin, '\n', static_cast<std::size_t>(limit - begin)));
        if (lf == nullptr || lf + 1 >= rangeEnd) {
            return Block{rangeEnd, 0, false};
        }
        p = lf + 1;
    }
    const auto* lf = static_cast<const char*>(
        std::memchr(rangeEnd - 1, '\n', static_cast<std::size_t>(limit - (rangeEnd - 1))));
    return Block{p, static_cast<std::size_t>((lf != nullptr ? lf + 1 : limit) - p), false};
}

// How many lines SplitBlock finds in the block, without looking at them one by one: the line
// numbers of the next block are known before this one is split.
inline std::uint64_t CountLines(const Block& block) {
    std::uint64_t count = 0;
    const char* p = block.data;
    std::size_t n = block.size;
#if defined(__SSE2__)
    // 16 byte counters at a time, summed before they can overflow.
    while (n >= 16) {
        const std::size_t chunk = (n < 255 * 16 ? n : 255 * 16) / 16;
        __m128i lanes = _mm_setzero_si128();
        for (std::size_t i = 0; i < chunk; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        // Each half sums eight counters of at most 255: 16 bits are enough.
        count += static_cast<std::uint64_t>(_mm_extract_epi16(sums, 0)) +
                 static_cast<std::uint64_t>(_mm_extract_epi16(sums, 4));
        p += 16 * chunk;
        n -= 16 * chunk;
    }
#endif
    while (n > 0) {
        // Byte counters that cannot overflow, in a loop the compiler makes vector code of.
        const std::size_t chunk = n < 255 * 16 ? n : 255 * 16;
        unsigned char lanes[16] = {};
        std::size_t i = 0;
        for (; i + 16 <= chunk; i += 16) {
            for (int k = 0; k < 16; ++k) {
                lanes[k] = static_cast<unsigned char>(lanes[k] + (p[i + k] == '\n'));
            }
        }
        for (const unsigned char lane : lanes) {
            count += lane;
        }
        for (; i < chunk; ++i) {
            count += p[i] == '\n' ? 1 : 0;
        }
        p += chunk;
        n -= chunk;
    }
    const bool unfinished =
        block.size > 0 ? block.data[block.size - 1] != '\n' : block.startsTooLong;
    return count + (unfinished ? 1 : 0);
}

// The first LF in [p, end), or null. Most lines are short: one 16-byte compare finds their end
// for less than a call to memchr costs.
inline const char* FindLf(const char* p, const char* end) {
#if defined(__SSE2__)
    if (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

// Calls sink.Line(std::string_view line) or sink.TooLong() for each line of the block from byte
// `from` on (0, or where an earlier call stopped), while they return true; a call that returns
// false has taken nothing, and its line is the first of the next call. Returns where it stopped:
// block.size once every line is taken. A sink may also take runs of lines that are 15 digits
// and a LF or a CR LF: `const char* DigitLines(const char* p, const char* end)` returns where it
// stopped.
template <class Sink>
std::size_t SplitBlock(const Block& block, std::size_t from, std::size_t maxLine, Sink& sink) {
    const char* p = block.data + from;
    const char* const end = block.data + block.size;
    if (from == 0 && block.startsTooLong) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', block.size));
        if (!sink.TooLong()) {
            return 0;
        }
        p = lf != nullptr ? lf + 1 : end;
    }
    while (p != end) {
        if constexpr (requires { sink.DigitLines(p, end); }) {
            // Most lines of most files are 15 digits and a LF or a CR LF: those are taken in
            // runs, and a line whose 16th byte does not end it is not worth trying.
            if (end - p >= 16 &&
                (p[15] == '\n' || (p[15] == '\r' && end - p >= 17 && p[16] == '\n'))) {
                p = sink.DigitLines(p, end);
                if (p == end) {
                    break;
                }
            }
        }
        const char* lf = FindLf(p, end);
        const char* stop = lf != nullptr ? lf : end;
        if (lf != nullptr && stop != p && stop[-1] == '\r') {
            --stop;
        }
        const auto size = static_cast<std::size_t>(stop - p);
        if (!(size > maxLine ? sink.TooLong() : sink.Line(std::string_view(p, size)))) {
            break;
        }
        p = lf != nullptr ? lf + 1 : end;
    }
    return static_cast<std::size_t>(p - block.data);
}

} // namespace cli
