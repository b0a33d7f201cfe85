/*
 * Weighs up to 15 leading digits and returns their sum modulo 99, after a first pass has turned
 * away non-digits.
 */
#include "bench/plain_checknumber.h"

namespace bench {

std::int32_t PlainCheckNumber(std::string_view identifier) {
    static constexpr std::int32_t kWeights[15] = {15, 14, 13, 12, 11, 10, 9, 1,
                                                  2,  3,  4,  5,  6,  7,  8};
    const std::size_t n = identifier.size() < 15 ? identifier.size() : 15;
    for (std::size_t i = 0; i < n; ++i) {
        // Characters below '0' wrap to large values, so one comparison covers both ends.
        if (static_cast<unsigned char>(identifier[i] - '0') > 9) {
            return -1;
        }
    }
    // Aligns short input right, as if zero-padded: "12345" takes weights 4 to 8, sum 100, result
    // 1.
    const std::int32_t* weights = kWeights + (15 - n);
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += (identifier[i] - '0') * weights[i];
    }
    return sum % 99;
}

} // namespace bench
