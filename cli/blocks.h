// Cuts a byte stream into blocks of whole lines, and blocks into lines, in bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string.h>
#include <string_view>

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
            const auto* lf = static_cast<const char*>(::memrchr(buffer + size, '\n', got));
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

// Calls sink.Line(std::string_view line, std::uint64_t number) or sink.TooLong(number) for each
// line of the block, numbered from 1; returns how many there were.
template <class Sink>
std::uint64_t SplitBlock(const Block& block, std::size_t maxLine, Sink& sink) {
    const char* p = block.data;
    const char* const end = p + block.size;
    std::uint64_t number = 0;
    if (block.startsTooLong) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', block.size));
        sink.TooLong(++number);
        p = lf != nullptr ? lf + 1 : end;
    }
    while (p != end) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* stop = lf != nullptr ? lf : end;
        if (lf != nullptr && stop != p && stop[-1] == '\r') {
            --stop;
        }
        const auto size = static_cast<std::size_t>(stop - p);
        if (size > maxLine) {
            sink.TooLong(++number);
        } else {
            sink.Line(std::string_view(p, size), ++number);
        }
        p = lf != nullptr ? lf + 1 : end;
    }
    return number;
}

} // namespace cli
