#include "checker.h"

#include "checknumber/checknumber.h"

#include <charconv>

namespace cli {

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

void WriteFailure(OutputBuffer& out, OutputBuffer& err, std::uint64_t number,
                  std::string_view message) {
    // Output first, so that with 2>&1 each message follows its own line.
    out.Flush();
    char prefix[32] = "line ";
    char* end = std::to_chars(prefix + 5, prefix + sizeof prefix - 2, number).ptr;
    *end++ = ':';
    *end++ = ' ';
    err.Append(std::string_view(prefix, static_cast<std::size_t>(end - prefix)));
    err.Append(message);
    err.Append("\n");
    err.Flush();
}

bool CheckArguments(const std::vector<std::string_view>& identifiers, OutputBuffer& out,
                    OutputBuffer& err) {
    const CheckTexts texts;
    std::string spare;
    bool anyFailed = false;
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        const std::string_view identifier = identifiers[i];
        if (identifier.size() > kMaxIdentifierBytes) {
            out.Append("\n");
            WriteFailure(out, err, i + 1, kTooLongMessage);
            anyFailed = true;
            continue;
        }
        try {
            out.Append(texts.Get(checknumber::ComputeCheckNumber(identifier), spare));
            out.Append("\n");
        } catch (const checknumber::ConversionError& e) {
            out.Append("\n");
            WriteFailure(out, err, i + 1, e.what());
            anyFailed = true;
        }
    }
    out.Flush();
    return anyFailed;
}

} // namespace cli
