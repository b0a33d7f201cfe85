/*
 * Renders check results as text. CheckTexts builds a table of texts and ready-made line endings
 * once, FormatFailure and FormatTooLong write one numbered message into memory the caller
 * provides, and CheckArguments uses both to answer identifiers in the order given, numbering them
 * from 1.
 */
#include "checker.h"

#include "checknumber/checknumber.h"

#include <charconv>
#include <cstring>

namespace cli {
namespace {

// Checks no bounds: the caller guarantees room. Returning the new end lets calls be chained, and
// no NUL is added.
char* Put(char* to, std::string_view text) {
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

// Twenty digits hold the largest 64-bit number, so to_chars cannot fail here and its error code is
// not looked at.
char* PutPrefix(char* to, std::uint64_t number) {
    to = Put(to, "line ");
    to = std::to_chars(to, to + 20, number).ptr;
    return Put(to, ": ");
}

} // namespace

// A text "07" gives the suffix TAB, 0, 7, LF. A single text of another length clears
// twoCharacters_, which turns Suffix off for every number.
CheckTexts::CheckTexts() {
    for (std::size_t n = 0; n < texts_.size(); ++n) {
        texts_[n] = checknumber::CheckNumberText(static_cast<std::int32_t>(n));
        if (texts_[n].size() == 2) {
            suffixes_[n] = {'\t', texts_[n][0], texts_[n][1], '\n'};
        } else {
            twoCharacters_ = false;
        }
    }
}

std::string_view CheckTexts::Other(std::int32_t checkNumber, std::string& spare) {
    spare = checknumber::CheckNumberText(checkNumber);
    return spare;
}

std::size_t FormatFailure(char* to, std::uint64_t number, std::string_view character) {
    char* p = PutPrefix(to, number);
    p = Put(p, checknumber::kConversionPrefix);
    p = Put(p, character);
    p = Put(p, checknumber::kConversionSuffix);
    *p++ = '\n';
    return static_cast<std::size_t>(p - to);
}

// Needs at most 5 + 20 + 2 bytes of prefix and 43 of text, 70 in all, within kMaxMessage. The
// limit is spelled out in the text, so it must change together with kMaxIdentifierBytes.
std::size_t FormatTooLong(char* to, std::uint64_t number) {
    char* p = PutPrefix(to, number);
    p = Put(p, "identifier too long (more than 4096 bytes)\n");
    return static_cast<std::size_t>(p - to);
}

bool CheckArguments(const std::vector<std::string_view>& identifiers, OutputBuffer& out,
                    OutputBuffer& err) {
    const CheckTexts texts;
    std::string spare;
    bool anyFailed = false;
    char message[kMaxMessage];
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        const std::string_view identifier = identifiers[i];
        std::size_t size = 0;
        if (identifier.size() > kMaxIdentifierBytes) {
            size = FormatTooLong(message, i + 1);
        } else {
            const std::int32_t checkNumber = checknumber::CheckIdentifier(identifier);
            if (checkNumber >= 0) {
                out.Append(texts.Get(checkNumber, spare));
                out.Append("\n");
                continue;
            }
            size = FormatFailure(message, i + 1, checknumber::FailingCharacter(identifier));
        }
        // Output first, so that with 2>&1 each message follows its own line.
        out.Append("\n");
        out.Flush();
        err.Append(std::string_view(message, size));
        err.Flush();
        anyFailed = true;
    }
    out.Flush();
    return anyFailed;
}

} // namespace cli
