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
inline constexpr std::string_view kTooLongMessage = "identifier too long (more than 4096 bytes)";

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

private:
    static std::string_view Other(std::int32_t checkNumber, std::string& spare);
    std::array<std::string, 99> texts_;
    std::array<std::array<char, 4>, 99> suffixes_{};
    bool twoCharacters_ = true;
};

// Writes "line <number>: <message>" on `err` at once, after whatever `out` holds.
void WriteFailure(OutputBuffer& out, OutputBuffer& err, std::uint64_t number,
                  std::string_view message);

// Writes each identifier's text on a line of its own, or an empty line and a failure numbered by
// its position. Returns whether any failed.
bool CheckArguments(const std::vector<std::string_view>& identifiers, OutputBuffer& out,
                    OutputBuffer& err);

// Reads `fd` to its end and writes "identifier<TAB>text" for each line (see blocks.h), an
// empty text and a failure numbered by its line for each that fails. Lines are checked on
// `workers` threads; the output keeps the input's order. Returns whether any failed; throws
// std::system_error when reading or writing fails.
bool CheckStream(int fd, OutputBuffer& out, OutputBuffer& err, unsigned workers);

} // namespace cli
