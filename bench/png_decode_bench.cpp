// The PNG decoder on the pictures given (by `make bench`, title-bar pictures of the fuzz corpus):
// the median time of one decode over several rounds, each round as many decodes as fill a tenth of
// a second.
// usage: png_decode_bench <file.png>...
#include "forms/png.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    std::printf("PNG decode, median of 9 rounds:\n");
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)),
                                             std::istreambuf_iterator<char>());
        forms::png::Image image;
        if (!forms::png::Decode(data, image)) {
            std::fprintf(stderr, "png_decode_bench: %s is not a picture the decoder takes\n",
                         argv[i]);
            return 1;
        }
        std::vector<double> rounds;
        for (int round = 0; round < 9; ++round) {
            const auto start = std::chrono::steady_clock::now();
            long decodes = 0;
            std::chrono::duration<double, std::micro> spent{};
            do {
                forms::png::Decode(data, image);
                ++decodes;
                spent = std::chrono::steady_clock::now() - start;
            } while (spent.count() < 100'000);
            rounds.push_back(spent.count() / double(decodes));
        }
        std::nth_element(rounds.begin(), rounds.begin() + 4, rounds.end());
        const char* name = std::max(argv[i], std::strrchr(argv[i], '/') + 1);
        std::printf("  %-28s %4dx%-4d %8.2f us\n", name, image.width, image.height, rounds[4]);
    }
    return 0;
}
