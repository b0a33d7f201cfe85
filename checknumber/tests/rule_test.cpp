// The rule's constants are the library's public statement of it: from them alone (and this file
// includes nothing but the library's header), any caller gets what ComputeCheckNumber gives.
#include "checknumber/checknumber.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

std::int32_t ByTheRule(const std::string& identifier) {
    const std::string filled =
        std::string(checknumber::kLength - identifier.size(), '0') + identifier;
    std::int32_t sum = 0;
    for (int i = 0; i < checknumber::kLength; ++i) {
        sum += (filled[std::size_t(i)] - '0') * checknumber::kWeights[std::size_t(i)];
    }
    return sum % checknumber::kModulus;
}

TEST(CheckNumberRule, ItsConstantsGiveWhatTheLibraryGives) {
    std::mt19937 rng(28);
    std::uniform_int_distribution<int> digit(0, 9), length(0, checknumber::kLength);
    for (int n = 0; n < 2000; ++n) {
        std::string identifier(std::size_t(length(rng)), '0');
        for (char& c : identifier) {
            c = char('0' + digit(rng));
        }
        EXPECT_EQ(checknumber::ComputeCheckNumber(identifier), ByTheRule(identifier)) << identifier;
    }
}

} // namespace
