// Stands in for libFuzzer's main: runs the target once on every saved input, so the corpus and any
// reproducer can be checked with the normal compiler and in the normal test run.
//   <name>_replay <file or directory>...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool Replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const auto size = static_cast<std::size_t>(fs::file_size(file, ec));
    if (!in || ec) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    // Exactly as large as the input, so the sanitizer sees any read past its end.
    const auto data = std::make_unique<std::uint8_t[]>(size);
    in.read(reinterpret_cast<char*>(data.get()), static_cast<std::streamsize>(size));
    if (static_cast<std::size_t>(in.gcount()) != size) {
        std::fprintf(stderr, "short read of %s\n", file.c_str());
        return false;
    }
    std::fprintf(stderr, "%s\n", file.c_str());
    LLVMFuzzerTestOneInput(data.get(), size);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file or directory>...\n", argv[0]);
        return 2;
    }
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg = argv[i];
        std::vector<fs::path> files;
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto& entry : fs::directory_iterator(arg, ec)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(arg);
        }
        if (ec) {
            std::fprintf(stderr, "cannot list %s: %s\n", arg.c_str(), ec.message().c_str());
            return 2;
        }
        for (const auto& file : files) {
            if (!Replay(file)) {
                return 2;
            }
            ++count;
        }
    }
    // An empty corpus would pass without testing anything.
    if (count == 0) {
        std::fprintf(stderr, "no inputs found\n");
        return 2;
    }
    std::printf("%zu inputs replayed\n", count);
    return 0;
}
