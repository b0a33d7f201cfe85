// ComputeCheckNumber (eight bytes at a time) against a plain scalar loop and against a literal
// reading of the rule that converts each character with the standard integer conversion, on
// 15- and 5-digit identifiers, latency-bound (each call waits for the result of the one before) and
// throughput-bound (independent calls). Each comparison alternates the two sides pair by pair and
// prints the median of the pairs' ratios.
// usage: checknumber_bench [pairs]
#include "bench/pair_ratios.h"
#include "bench/plain_checknumber.h"
#include "checknumber/checknumber.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::int32_t LiteralBaseline(const std::string& identifier) {
    static constexpr int kWeights[15] = {15, 14, 13, 12, 11, 10, 9, 1, 2, 3, 4, 5, 6, 7, 8};
    std::string padded = identifier;
    if (padded.size() < 15) {
        padded.insert(0, 15 - padded.size(), '0');
    }
    std::int32_t sum = 0;
    for (int p = 0; p < 15; ++p) {
        const std::string one(1, padded[p]);
        std::size_t used = 0;
        int value = 0;
        try {
            value = std::stoi(one, &used);
        } catch (const std::logic_error&) {
            used = 0;
        }
        if (used != 1 || value < 0) {
            throw checknumber::ConversionError("'" + one + "' is not a valid integer value");
        }
        sum += value * kWeights[p];
    }
    return sum % 99;
}

struct Library {
    static std::int32_t Check(const std::string& id) { return checknumber::ComputeCheckNumber(id); }
};
struct Plain {
    static std::int32_t Check(const std::string& id) { return bench::PlainCheckNumber(id); }
};
struct Literal {
    static std::int32_t Check(const std::string& id) { return LiteralBaseline(id); }
};

volatile std::int64_t gSink;

double NsSince(std::chrono::steady_clock::time_point start, long calls) {
    const auto d = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(d).count() / static_cast<double>(calls);
}

// Each call waits for the one before: its identifier is picked from `ids` by the previous result,
// so that none of its reads can start before that result is known. (Writing the result into one
// identifier instead would let a byte-at-a-time reader read the other 14 bytes ahead, and make a
// wide reader wait for the write to reach the cache, a cost of the benchmark's own making.)
template <class F> double Latency(const std::vector<std::string>& ids, long calls) {
    const std::size_t mask = ids.size() - 1; // a power of two
    const auto start = std::chrono::steady_clock::now();
    std::int32_t r = 0;
    for (long k = 0; k < calls; ++k) {
        r = F::Check(ids[(static_cast<std::size_t>(k) + static_cast<std::size_t>(r)) & mask]);
    }
    gSink = r;
    return NsSince(start, calls);
}

// Independent identifiers: as many calls in flight as the processor can keep.
template <class F> double Throughput(const std::vector<std::string>& ids, long calls) {
    const auto start = std::chrono::steady_clock::now();
    std::int64_t sum = 0;
    const std::size_t n = ids.size();
    for (long k = 0; k < calls; ++k) {
        sum += F::Check(ids[static_cast<std::size_t>(k) % n]);
    }
    gSink = sum;
    return NsSince(start, calls);
}

std::vector<std::string> RandomIdentifiers(std::size_t length, std::size_t count) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<std::string> ids(count);
    for (std::string& id : ids) {
        for (std::size_t i = 0; i < length; ++i) {
            id += static_cast<char>('0' + digit(rng));
        }
    }
    return ids;
}

// Runs `a` and `b` alternately (ABBA), `pairs` pairs, and prints both and the pair ratio.
template <class A, class B>
void Compare(const char* what, const char* aName, const char* bName, int pairs, double target, A a,
             B b) {
    a();
    b(); // warm caches and branch predictors for both before anything counts
    std::vector<double> as, bs;
    for (int i = 0; i < pairs; ++i) {
        if (i % 2 == 0) {
            as.push_back(a());
            bs.push_back(b());
        } else {
            bs.push_back(b());
            as.push_back(a());
        }
    }
    std::printf("%s\n    %-12s %7.2f ns per call   %-12s %7.2f ns per call\n", what, aName,
                bench::Median(as), bName, bench::Median(bs));
    bench::PrintRatio((std::string(aName) + " / " + bName).c_str(), bench::RatiosOfPairs(as, bs),
                      target);
}

} // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 31;
    for (const std::string id : {"123456789012345", "12345", "1234567890123456", ""}) {
        const std::int32_t expected = LiteralBaseline(id);
        if (checknumber::ComputeCheckNumber(id) != expected ||
            bench::PlainCheckNumber(id) != expected) {
            std::fprintf(stderr, "the implementations disagree on '%s'\n", id.c_str());
            return 1;
        }
    }
    constexpr long kFast = 2'000'000, kSlow = 200'000;
    constexpr std::size_t kIdentifiers = 4096; // a power of two, for Latency's mask
    const auto long_ids = RandomIdentifiers(15, kIdentifiers);
    const auto short_ids = RandomIdentifiers(5, kIdentifiers);
    std::printf("check number, median of %d alternated pairs per comparison:\n", pairs);
    for (const auto& [digits, ids, target] :
         {std::tuple{15, &long_ids, 0.6}, std::tuple{5, &short_ids, 1.0}}) {
        const auto* const list = ids; // a lambda may not capture a structured binding in clang 14
        char title[96];
        std::snprintf(title, sizeof title, "%d digits, latency-bound", digits);
        Compare(
            title, "library", "plain loop", pairs, target,
            [&] { return Latency<Library>(*list, kFast); },
            [&] { return Latency<Plain>(*list, kFast); });
        std::snprintf(title, sizeof title, "%d digits, throughput-bound", digits);
        Compare(
            title, "library", "plain loop", pairs, target,
            [&] { return Throughput<Library>(*list, kFast); },
            [&] { return Throughput<Plain>(*list, kFast); });
        std::snprintf(title, sizeof title, "%d digits, latency-bound, per-character conversion",
                      digits);
        Compare(
            title, "library", "literal", pairs, 0, [&] { return Latency<Library>(*list, kSlow); },
            [&] { return Latency<Literal>(*list, kSlow); });
    }
    return 0;
}
