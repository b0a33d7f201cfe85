// Standard input as UTF-8 lines, whatever its encoding says at its start: a UTF-8 byte-order mark
// is skipped, UTF-16 with its mark is turned into UTF-8, and UTF-16 without one is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace cli {

enum class Encoding { Utf8, Utf16Le, Utf16Be };

// What the start of the input says about the rest.
struct InputStart {
    Encoding encoding = Encoding::Utf8;
    std::size_t mark = 0;  // bytes of byte-order mark, not data
    bool unmarked = false; // UTF-16 (as `encoding` says) without a mark: refused
    bool decided = true;   // false: more bytes are needed to tell
};

// The bytes that LookAtStart reads at most; a first line longer than that is judged by them.
inline constexpr std::size_t kStartBytes = 512;

// The least that Input::Read and platform::Read are asked for: room for a character or two.
inline constexpr std::size_t kSmallestRead = 16;

// Judges `head`, the first bytes of the input; `ended` when no more follow. Decided once a LF
// has come, kStartBytes have, or the input has ended.
InputStart LookAtStart(std::string_view head, bool ended);

// UTF-16 to UTF-8, in pieces that may end anywhere, even inside a character. A lone surrogate
// and a last odd byte become U+FFFD, as a byte of UTF-8 that starts no character is named.
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

    // The most that Decode writes for `size` bytes.
    static constexpr std::size_t Room(std::size_t size) { return size / 2 * 3 + 8; }

    // Writes the UTF-8 of `in` at `out`, holding back what ends inside a character; returns the
    // bytes written.
    std::size_t Decode(const char* in, std::size_t size, char* out);
    // What was held back, at the end of the input: at most 6 bytes.
    std::size_t Finish(char* out);

private:
    const bool bigEndian_;
    bool odd_ = false; // a byte of a unit is held
    unsigned char oddByte_ = 0;
    char16_t high_ = 0; // a high surrogate is held
};

// The input of one run: where the checking reads it from.
class Input {
public:
    // Looks at the start of `fd`. Throws std::runtime_error for UTF-16 without a byte-order mark
    // and as platform::Read does.
    explicit Input(int fd);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    int Descriptor() const { return fd_; }

    // A regular file of UTF-8, to be read in ranges from `begin` (after any mark) to `end`.
    bool Ranges(std::uint64_t& begin, std::uint64_t& end) const {
        begin = begin_;
        end = end_;
        return end_ > 0;
    }

    // Otherwise: at most `most` (at least kSmallestRead) bytes of UTF-8, waiting for them; 0 at the
    // end.
    std::size_t Read(char* into, std::size_t most);
    // Whether Read would return at once (see platform::InputWaiting).
    bool Waiting() const;

private:
    std::size_t ReadRaw(char* into, std::size_t most);

    const int fd_;
    std::uint64_t begin_ = 0, end_ = 0;
    // The bytes read to judge the start, handed out first.
    std::unique_ptr<char[]> head_;
    std::size_t headAt_ = 0, headSize_ = 0;
    std::unique_ptr<Utf16Decoder> decoder_; // for UTF-16
    std::unique_ptr<char[]> raw_;           // the decoder's input
    bool ended_ = false;
};

} // namespace cli
