// Comparisons of A against B on a shared machine: A and B are run alternately, one pair at a
// time, and what is reported is the median of the pairs' ratios, so that a drift of the machine
// (another process, a frequency step) falls on both sides of a pair instead of on one side.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace bench {

struct PairRatios {
    double median = 0, min = 0, max = 0;
    std::size_t pairs = 0;
};

// ratios[i] = a[i] / b[i]; a and b hold the same number of alternated runs.
inline PairRatios RatiosOfPairs(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (b[i] > 0) {
            r.push_back(a[i] / b[i]);
        }
    }
    PairRatios out;
    out.pairs = r.size();
    if (r.empty()) {
        return out;
    }
    std::sort(r.begin(), r.end());
    const std::size_t n = r.size();
    out.median = n % 2 == 1 ? r[n / 2] : (r[n / 2 - 1] + r[n / 2]) / 2;
    out.min = r.front();
    out.max = r.back();
    return out;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// "1.23x (min 1.10, max 1.41, 21 pairs)"; with a target, ": met" or ": MISSED" after it.
inline void PrintRatio(const char* what, const PairRatios& r, double target = 0) {
    std::printf("  %-44s %6.2fx (min %.2f, max %.2f, %zu pairs)", what, r.median, r.min, r.max,
                r.pairs);
    if (target > 0) {
        std::printf("  target <= %.2fx: %s", target, r.median <= target ? "met" : "MISSED");
    }
    std::printf("\n");
}

} // namespace bench
