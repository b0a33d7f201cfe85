// Parses arbitrary bytes: a rejection must be a clear error, and whatever parses must survive
// Write and read back as the same tree.
#include "forms/formtext.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace ft = forms::formtext;

namespace {

// A rejected text must get an error a person can act on: the source, and a line the text has.
void CheckError(std::string_view text, const ft::Error& e) {
    int lines = 1; // LF, CR LF and a lone CR each end a line, as the reader counts them
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++lines;
        }
    }
    const std::string prefix = "FUZZ(" + std::to_string(e.line()) + "): ";
    // what() is read as a C string: the whole message must survive that, so it holds no NUL.
    if (e.line() < 1 || e.line() > lines || e.message().empty() ||
        std::string(e.what()) != prefix + e.message()) {
        std::fprintf(stderr, "unclear error for a text of %d lines: %s\n", lines, e.what());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ft::Object parsed;
    try {
        parsed = ft::Parse(text, "FUZZ");
    } catch (const ft::Error& e) {
        CheckError(text, e);
        return 0;
    }
    std::string written;
    ft::Object again;
    try {
        written = ft::Write(parsed);
        again = ft::Parse(written, "WRITTEN");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "written text of a parsed tree fails: %s\n%s\n", e.what(),
                     written.c_str());
        std::abort();
    }
    if (!(again == parsed)) {
        std::fprintf(stderr, "round trip changed the tree; written text:\n%s\n", written.c_str());
        std::abort();
    }
    if (ft::Write(again) != written) {
        std::fprintf(stderr, "written text is not stable:\n%s\n", written.c_str());
        std::abort();
    }
    return 0;
}
