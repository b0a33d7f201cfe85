/*
 * Works out an input's encoding from its first bytes and delivers its content as UTF-8. The Input
 * constructor does the looking: a regular file is read at explicit offsets, while for anything
 * else the bytes consumed stay in head_ and ReadRaw hands them out before reading more. A UTF-8
 * file is recorded as the range begin_ to end_, and UTF-16 gets a decoder_ that Read passes raw
 * bytes through. Utf16Decoder carries split characters from one Decode to the next, so pieces must
 * arrive in order, with Finish after the last.
 */
#include "input.h"

#include "platform.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace cli {
namespace {

// Whether every byte of `line` at an index of parity `zeros` is NUL and some other byte is not:
// digits and Latin letters in UTF-16 look so.
bool NulInEveryOtherByte(std::string_view line, std::size_t zeros) {
    // An index of each parity is needed to show the pattern. Requiring another byte that is not
    // NUL keeps a run of NULs from passing for UTF-16.
    if (line.size() < 2) {
        return false;
    }
    bool other = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i % 2 == zeros) {
            if (line[i] != '\0') {
                return false;
            }
        } else {
            other = other || line[i] != '\0';
        }
    }
    return other;
}

// Whether `head` is a proper beginning of `mark` that the next bytes may complete.
bool MayBecome(std::string_view head, std::string_view mark, bool ended) {
    // An empty head begins every mark, so nothing is decided before the first byte or the end. A
    // lone FF waits for a possible FE, but at the end of input it is ordinary content.
    return !ended && head.size() < mark.size() && mark.starts_with(head);
}

// Writes one to four bytes and returns the new end: U+20AC becomes E2 82 AC. Surrogates are not
// rejected here, so callers must replace or combine them first.
char* PutUtf8(char* out, char32_t code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

constexpr char32_t kReplacement = 0xFFFD;

// UTF-16 is read this much at a time, for a block's worth of UTF-8.
constexpr std::size_t kRawSize = std::size_t{1} << 16;

} // namespace

// May be called again with a longer `head` while `decided` is false. Marks are tried before the
// NUL pattern, so only input without one can come back as unmarked.
InputStart LookAtStart(std::string_view head, bool ended) {
    static constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF", kLeMark = "\xFF\xFE",
                                      kBeMark = "\xFE\xFF";
    if (head.starts_with(kUtf8Mark)) {
        return {Encoding::Utf8, kUtf8Mark.size()};
    }
    if (head.starts_with(kLeMark)) {
        return {Encoding::Utf16Le, kLeMark.size()};
    }
    if (head.starts_with(kBeMark)) {
        return {Encoding::Utf16Be, kBeMark.size()};
    }
    InputStart start;
    if (MayBecome(head, kUtf8Mark, ended) || MayBecome(head, kLeMark, ended) ||
        MayBecome(head, kBeMark, ended)) {
        start.decided = false;
        return start;
    }
    const std::size_t lf = head.find('\n');
    if (lf == std::string_view::npos && head.size() < kStartBytes && !ended) {
        start.decided = false;
        return start;
    }
    // Without a LF, `lf` is npos, the largest value, and min picks kStartBytes. The cut falls just
    // before the LF byte, so a big-endian "12" line gives 00 31 00 32 00: the LF's own leading NUL
    // sits at an even index and fits the pattern.
    const std::string_view line = head.substr(0, std::min(lf, kStartBytes));
    if (NulInEveryOtherByte(line, 1)) {
        start = {Encoding::Utf16Le, 0, true};
    } else if (NulInEveryOtherByte(line, 0)) {
        start = {Encoding::Utf16Be, 0, true};
    }
    return start;
}

// `out` needs three bytes for each unit completed, plus three for a high surrogate held over from
// the last call that turns out to be unpaired.
std::size_t Utf16Decoder::Decode(const char* in, std::size_t size, char* out) {
    char* p = out;
    const auto put = [&](char16_t unit) {
        // Zero means no high surrogate is pending. D83D followed by DE00 gives 10000 + (3D << 10)
        // + 200 = 1F600 in hex. If the unit is no low surrogate, the pending one becomes U+FFFD
        // and the unit is still handled below, so it is not lost.
        if (high_ != 0) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                p = PutUtf8(p, 0x10000 + ((char32_t{high_} - 0xD800) << 10) + (unit - 0xDC00));
                high_ = 0;
                return;
            }
            p = PutUtf8(p, kReplacement);
            high_ = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high_ = unit;
        } else {
            p = PutUtf8(p, unit >= 0xDC00 && unit <= 0xDFFF ? kReplacement : char32_t{unit});
        }
    };
    const auto unit = [this](unsigned char first, unsigned char second) {
        return static_cast<char16_t>(bigEndian_ ? (first << 8) | second : (second << 8) | first);
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    std::size_t i = 0;
    // Joins the byte left over from the last call with the first new one; later pairs then start
    // at index 1. With no new bytes the leftover stays pending.
    if (odd_ && size > 0) {
        put(unit(oddByte_, bytes[0]));
        odd_ = false;
        i = 1;
    }
    for (; i + 1 < size; i += 2) {
        put(unit(bytes[i], bytes[i + 1]));
    }
    if (i < size) {
        odd_ = true;
        oddByte_ = bytes[i];
    }
    return static_cast<std::size_t>(p - out);
}

// Writes at most six bytes, one U+FFFD for a pending surrogate and one for a pending byte.
// Clearing both makes a second call return 0, which is how Read comes to report the end.
std::size_t Utf16Decoder::Finish(char* out) {
    char* p = out;
    if (high_ != 0) {
        p = PutUtf8(p, kReplacement);
        high_ = 0;
    }
    if (odd_) {
        p = PutUtf8(p, kReplacement);
        odd_ = false;
    }
    return static_cast<std::size_t>(p - out);
}

Input::Input(int fd) : fd_(fd), head_(std::make_unique_for_overwrite<char[]>(kStartBytes)) {
    std::uint64_t offset = 0, size = 0;
    InputStart start;
    const bool file = platform::RegularFile(fd, offset, size);
    if (file) {
        // Looked at in place, for the workers to read in ranges.
        const std::size_t most =
            static_cast<std::size_t>(std::min<std::uint64_t>(kStartBytes, size - offset));
        std::size_t got = 0;
        while (got < most) {
            const std::size_t n = platform::ReadAt(fd, head_.get() + got, most - got, offset + got);
            if (n == 0) {
                break;
            }
            got += n;
        }
        // Passing true forces a decision, since no more of the file will be looked at here: a file
        // of the single byte EF is not left undecided.
        start = LookAtStart(std::string_view(head_.get(), got), true);
    } else {
        do {
            const std::size_t n =
                platform::Read(fd, head_.get() + headSize_, kStartBytes - headSize_);
            ended_ = n == 0;
            headSize_ += n;
            // A read needs room for a character or two (a console's): judged with what is there.
            const bool full = kStartBytes - headSize_ < kSmallestRead;
            // A full buffer is judged as if the input had ended, or the loop could not finish.
            // ended_ itself keeps its value, so later reads still go on.
            start = LookAtStart(std::string_view(head_.get(), headSize_), ended_ || full);
        } while (!start.decided);
        headAt_ = start.mark;
    }
    if (start.unmarked) {
        throw std::runtime_error(std::string("standard input looks like ") +
                                 (start.encoding == Encoding::Utf16Le ? "UTF-16 LE" : "UTF-16 BE") +
                                 " without a byte-order mark: give it as UTF-8, or as UTF-16 "
                                 "with its byte-order mark");
    }
    // Without a decoder_, Read passes bytes through unchanged. Both ends are offsets in the file
    // itself: offset 0, a mark of 3 bytes and size 100 give 3 to 100.
    if (start.encoding == Encoding::Utf8) {
        if (file) {
            begin_ = offset + start.mark;
            end_ = size;
        }
        return;
    }
    if (file) {
        platform::SeekTo(fd, offset + start.mark); // read through as a stream
    }
    decoder_ = std::make_unique<Utf16Decoder>(start.encoding == Encoding::Utf16Be);
}

Input::~Input() = default;

// Bytes left in head_ are returned alone, even when fewer than `most`, so that they never wait
// behind a read. Once a read gives 0, ended_ stops further ones: a terminal could otherwise ask
// for more input after its end.
std::size_t Input::ReadRaw(char* into, std::size_t most) {
    if (headAt_ < headSize_) {
        const std::size_t n = std::min(most, headSize_ - headAt_);
        std::memcpy(into, head_.get() + headAt_, n);
        headAt_ += n;
        return n;
    }
    if (ended_) {
        return 0;
    }
    const std::size_t n = platform::Read(fd_, into, most);
    ended_ = n == 0;
    return n;
}

// For UTF-16 `most` must be at least 11, or rawSize becomes 0 and looks like the end. With 131072
// it is capped at 65536 bytes: 32768 units, at most 98307 bytes of UTF-8 with a held-over
// surrogate.
std::size_t Input::Read(char* into, std::size_t most) {
    if (!decoder_) {
        return ReadRaw(into, most);
    }
    // Decode's output for this much fits in `most`.
    const std::size_t rawSize = std::min((most - 8) / 3 * 2, kRawSize);
    if (!raw_) {
        raw_ = std::make_unique_for_overwrite<char[]>(kRawSize);
    }
    // A lone byte or high surrogate decodes to nothing yet. Returning 0 for it would tell the
    // caller that the input has ended, so reading goes on.
    for (;;) {
        const std::size_t got = ReadRaw(raw_.get(), rawSize);
        if (got == 0) {
            return decoder_->Finish(into);
        }
        const std::size_t n = decoder_->Decode(raw_.get(), got, into);
        if (n > 0) {
            return n;
        }
    }
}

// Tells of raw bytes, not of decoded ones: with half a UTF-16 unit waiting, Read can still block
// for the rest.
bool Input::Waiting() const {
    return headAt_ < headSize_ || (!ended_ && platform::InputWaiting(fd_));
}

} // namespace cli
