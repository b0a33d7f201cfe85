// ComputeCheckNumber beside a literal reading of the rule that converts each character as a
// one-character string with the standard integer conversion; prints both and their ratio.
#include "checknumber/checknumber.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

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

const std::string kLong = "123456789012345";
const std::string kShort = "12345";

void BM_Compute_15(benchmark::State& state) {
    std::string id = kLong;
    for (auto _ : state) {
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(checknumber::ComputeCheckNumber(id));
    }
}
void BM_Compute_5(benchmark::State& state) {
    std::string id = kShort;
    for (auto _ : state) {
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(checknumber::ComputeCheckNumber(id));
    }
}
void BM_Baseline_15(benchmark::State& state) {
    std::string id = kLong;
    for (auto _ : state) {
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(LiteralBaseline(id));
    }
}
void BM_Baseline_5(benchmark::State& state) {
    std::string id = kShort;
    for (auto _ : state) {
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(LiteralBaseline(id));
    }
}
BENCHMARK(BM_Compute_15);
BENCHMARK(BM_Baseline_15);
BENCHMARK(BM_Compute_5);
BENCHMARK(BM_Baseline_5);

// Keeps each run's time per iteration so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (LiteralBaseline(kLong) != checknumber::ComputeCheckNumber(kLong)) {
        std::fprintf(stderr, "baseline and library disagree\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto print = [&](const char* what, const std::string& fast, const std::string& slow,
                           bool checkTarget) {
        if (!reporter.ns.count(fast) || !reporter.ns.count(slow)) {
            return;
        }
        const double f = reporter.ns[fast], s = reporter.ns[slow];
        std::printf("%-22s %7.2f ns per call, baseline %7.2f ns: %5.1fx faster", what, f, s, s / f);
        if (checkTarget) {
            std::printf("  (target <= 5 ns and >= 10x: %s)",
                        f <= 5.0 && s / f >= 10.0 ? "met" : "MISSED");
        }
        std::printf("\n");
    };
    print("15-digit identifier", "BM_Compute_15", "BM_Baseline_15", true);
    print("5-digit identifier", "BM_Compute_5", "BM_Baseline_5", false);
    benchmark::Shutdown();
    return 0;
}
