// The check number of the line that files of identifiers are mostly made of: 15 digits and a LF,
// tested and weighed 16 bytes at a time, for callers that check millions of them.
#pragma once

#include "checknumber/checknumber.h"

#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace checknumber {

// The 16 bytes at `line` (all of them readable): the check number when they are 15 digits and
// `end` (the LF of a line, or the CR of a CR LF), as ComputeCheckNumber gives for those digits;
// otherwise -1, whatever they are, and the caller takes the line the general way.
[[gnu::always_inline]] inline std::int32_t CheckDigitLine(const char* line,
                                                          char end = '\n') noexcept {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
    // A good line less this is 0..9 fifteen times, then 0.
    const __m128i values =
        _mm_sub_epi8(bytes, _mm_setr_epi8('0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                                          '0', '0', '0', '0', end));
    const __m128i limits = _mm_setr_epi8(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(values, limits), limits)) != 0xFFFF) {
        return -1;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i head =
        _mm_madd_epi16(_mm_unpacklo_epi8(values, zero),
                       _mm_setr_epi16(kWeights[0], kWeights[1], kWeights[2], kWeights[3],
                                      kWeights[4], kWeights[5], kWeights[6], kWeights[7]));
    const __m128i tail =
        _mm_madd_epi16(_mm_unpackhi_epi8(values, zero),
                       _mm_setr_epi16(kWeights[8], kWeights[9], kWeights[10], kWeights[11],
                                      kWeights[12], kWeights[13], kWeights[14], 0));
    const __m128i sums = _mm_add_epi32(head, tail);
    const __m128i pairs = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128i total = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 3, 0, 1)));
    // At most 1080: an unsigned 32-bit remainder is the cheap one.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(total)) %
                                     static_cast<std::uint32_t>(kModulus));
#else
    if (line[kLength] != end) {
        return -1;
    }
    return CheckIdentifier(std::string_view(line, kLength));
#endif
}

} // namespace checknumber
