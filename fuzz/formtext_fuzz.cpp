// Parses arbitrary bytes; whatever parses must survive Write and read back as the same tree.
#include "forms/formtext.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace ft = forms::formtext;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ft::Object parsed;
    try {
        parsed = ft::Parse(text, "FUZZ");
    } catch (const ft::Error&) {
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
