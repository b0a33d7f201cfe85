// Check numbers for identifiers given as arguments or read as lines of a stream.
#pragma once

#include "output_buffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Longer identifiers fail without being computed or echoed, so memory stays bounded on any input.
inline constexpr std::size_t kMaxIdentifierBytes = 4096;

// The library's text of every check number, made once and then only read, by any thread.
class CheckTexts {
public:
    CheckTexts();
    // `spare` holds the text of a number outside 0..98, which the library does not return.
    std::string_view Get(std::int32_t checkNumber, std::string& spare) const {
        if (checkNumber >= 0 && static_cast<std::size_t>(checkNumber) < texts_.size()) {
            return texts_[static_cast<std::size_t>(checkNumber)];
        }
        return Other(checkNumber, spare);
    }

    // "<TAB>text\n" in 4 bytes, for a number whose text has two characters (all of 0..98, as
    // the library says, checked all the same); otherwise null.
    const char* Suffix(std::int32_t checkNumber) const {
        if (checkNumber >= 0 && static_cast<std::size_t>(checkNumber) < suffixes_.size() &&
            twoCharacters_) {
            return suffixes_[static_cast<std::size_t>(checkNumber)].data();
        }
        return nullptr;
    }

    // Suffix() for a number known to be 0..98, when AllTwoCharacters().
    const char* SuffixOf(std::int32_t checkNumber) const {
        return suffixes_[static_cast<std::size_t>(checkNumber)].data();
    }
    bool AllTwoCharacters() const { return twoCharacters_; }

private:
    static std::string_view Other(std::int32_t checkNumber, std::string& spare);
    std::array<std::string, 99> texts_;
    std::array<std::array<char, 4>, 99> suffixes_{};
    bool twoCharacters_ = true;
};

// Room that FormatFailure and FormatTooLong need.
inline constexpr std::size_t kMaxMessage = 96;

// Writes "line <number>: <the library's message naming `character`>" and a LF at `to`, where
// `character` is the library's name of it (checknumber::FailingCharacter): an invisible one is
// U+XXXX, since a raw CR would send the terminal's cursor back over the line and a U+202E would
// turn the message around. Returns how many bytes it wrote.
std::size_t FormatFailure(char* to, std::uint64_t number, std::string_view character);

// Writes "line <number>: identifier too long (more than 4096 bytes)" and a LF at `to`.
std::size_t FormatTooLong(char* to, std::uint64_t number);

// Writes each identifier's text on a line of its own, or an empty line and a failure numbered by
// its position. Returns whether any failed.
bool CheckArguments(const std::vector<std::string_view>& identifiers, OutputBuffer& out,
                    OutputBuffer& err);

// Reads `fd` to its end as UTF-8 or UTF-16 text (see input.h) and writes "identifier<TAB>text"
// in UTF-8 for each line (see blocks.h), an
// empty text and a failure numbered by its line for each that fails, in input order. Lines are
// checked on up to `workers` threads, or on the calling thread alone for 1. Messages go to `err`,
// or when it is the same file as `out`, through `out` after their lines'. Returns whether any
// failed; throws std::system_error when reading or writing fails, std::runtime_error for input
// in UTF-16 without its byte-order mark.
bool CheckStream(int fd, OutputBuffer& out, OutputBuffer& err, unsigned workers, bool sameFile);

} // namespace cli
