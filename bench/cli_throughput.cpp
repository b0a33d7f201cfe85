// depositor-check-cli against `wc -l` on the same file of identifiers, and on files with failing
// and short lines against the clean one: each comparison alternates its two commands and reports
// the median of the pair ratios, with their least and greatest, wall time and CPU time beside
// each other. Runs on every processor we may use, pinned to 2, and pinned to 1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Removes the generated files however the run ends.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "depositor-check-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

enum class Kind { Clean, Failing, Mixed };

// `count` lines, LF line ends. Clean: identifiers of 15 random digits. Failing: the same with one
// of them replaced by a non-digit, so the file is as large. Mixed: 5% failing, 15% short (1 to 14
// digits), the rest clean.
void Generate(const fs::path& file, long count, Kind kind) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) {
        std::perror(file.c_str());
        std::exit(1);
    }
    std::mt19937_64 rng(20261218 + static_cast<int>(kind));
    static constexpr char kOthers[] = "abcxyz -+./#";
    std::string chunk;
    for (long i = 0; i < count; ++i) {
        std::uint64_t r = rng();
        char line[16];
        for (int k = 0; k < 15; ++k) {
            line[k] = static_cast<char>('0' + r % 10);
            r /= 10;
            if (k == 9) {
                r = rng();
            }
        }
        std::size_t size = 15;
        const std::uint64_t pick = rng() % 100;
        if (kind == Kind::Failing || (kind == Kind::Mixed && pick < 5)) {
            line[rng() % 15] = kOthers[rng() % (sizeof kOthers - 1)];
        } else if (kind == Kind::Mixed && pick < 20) {
            size = 1 + rng() % 14;
        }
        line[size] = '\n';
        chunk.append(line, size + 1);
        if (chunk.size() >= (1 << 20)) {
            std::fwrite(chunk.data(), 1, chunk.size(), f);
            chunk.clear();
        }
    }
    std::fwrite(chunk.data(), 1, chunk.size(), f);
    if (std::fclose(f) != 0) {
        std::perror(file.c_str());
        std::exit(1);
    }
}

struct Command {
    std::string label;
    std::vector<const char*> argv; // null-terminated
    fs::path input;
    std::string output = "/dev/null";
    std::string errors = "/dev/null";
    std::vector<int> cpus; // empty: any we may use
};

struct Measure {
    double wall = 0; // seconds, process start and end included
    double cpu = 0;  // user + system seconds of the process and its threads
    long maxRssKiB = 0;
};

Measure Time(const Command& c) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!c.cpus.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (const int cpu : c.cpus) {
                CPU_SET(cpu, &set);
            }
            if (::sched_setaffinity(0, sizeof set, &set) != 0) {
                ::_exit(125);
            }
        }
        const int in = ::open(c.input.c_str(), O_RDONLY);
        const int out = ::open(c.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(c.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(126);
        }
        ::execvp(c.argv[0], const_cast<char* const*>(c.argv.data()));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) > 1) {
        std::fprintf(stderr, "%s failed (status %d)\n", c.argv[0], status);
        std::exit(1);
    }
    Measure m;
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    m.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    m.maxRssKiB = usage.ru_maxrss;
    return m;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// `a` and `b` run alternately, `runs` times each after one warm-up run each. The ratio is B's
// throughput over A's (A's time over B's, for inputs of as many lines).
void Compare(const char* title, const Command& a, const Command& b, int runs, const char* target) {
    Time(a);
    Time(b);
    std::vector<double> ratios, aWall, bWall, aCpu, bCpu, aRss, bRss;
    for (int i = 0; i < runs; ++i) {
        const Measure ma = Time(a);
        const Measure mb = Time(b);
        ratios.push_back(ma.wall / mb.wall);
        aWall.push_back(ma.wall);
        bWall.push_back(mb.wall);
        aCpu.push_back(ma.cpu);
        bCpu.push_back(mb.cpu);
        aRss.push_back(static_cast<double>(ma.maxRssKiB));
        bRss.push_back(static_cast<double>(mb.maxRssKiB));
    }
    const double ratio = Median(ratios);
    std::printf("%s\n", title);
    for (const auto& [label, wall, cpu, rss] :
         {std::tuple{a.label, aWall, aCpu, aRss}, std::tuple{b.label, bWall, bCpu, bRss}}) {
        std::printf("  %-34s wall %7.1f ms   cpu %7.1f ms   peak RSS %6.1f MB\n", label.c_str(),
                    Median(wall) * 1e3, Median(cpu) * 1e3, Median(rss) / 1024);
    }
    std::printf("  ratio %.0f%% [%.0f%%, %.0f%%]", ratio * 100,
                *std::min_element(ratios.begin(), ratios.end()) * 100,
                *std::max_element(ratios.begin(), ratios.end()) * 100);
    if (target != nullptr) {
        std::printf(" %s (target >= 50%%: %s)", target, ratio >= 0.5 ? "met" : "MISSED");
    }
    std::printf("\n");
}

std::vector<int> OurCpus(std::size_t most) {
    std::vector<int> cpus;
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < most; ++cpu) {
            if (CPU_ISSET(cpu, &set)) {
                cpus.push_back(cpu);
            }
        }
    }
    return cpus;
}

} // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;

    TempDir dir;
    const fs::path clean = dir.path / "clean.txt", failing = dir.path / "failing.txt",
                   mixed = dir.path / "mixed.txt", output = dir.path / "output.txt";
    Generate(clean, count, Kind::Clean);
    Generate(failing, count, Kind::Failing);
    Generate(mixed, count, Kind::Mixed);

    Command cli{"depositor-check-cli", {DC_CLI_PATH, nullptr}, clean, "/dev/null", "/dev/null", {}};
    const Command wc{"wc -l", {"wc", "-l", nullptr}, clean, "/dev/null", "/dev/null", {}};

    // Once to see that it did the work: one line out for each line in.
    cli.output = output.string();
    Time(cli);
    if (fs::file_size(output) != fs::file_size(clean) + 3 * static_cast<std::uintmax_t>(count)) {
        std::fprintf(stderr, "depositor-check-cli wrote %ju bytes, not one line per identifier\n",
                     fs::file_size(output));
        return 1;
    }
    cli.output = "/dev/null";

    const std::vector<int> cpus = OurCpus(CPU_SETSIZE);
    // The program sizes its workers to the processors that others leave free: how busy the
    // machine is matters to every figure.
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) == 3) {
        std::printf("load average %.1f %.1f %.1f on %zu processors\n", load[0], load[1], load[2],
                    cpus.size());
    }
    std::printf("%ld lines a file (clean %.0f MB, failing %.0f MB, mixed %.0f MB); %d alternated "
                "pairs a comparison; ratio: median of pair ratios [least, greatest]\n\n",
                count, fs::file_size(clean) / 1e6, fs::file_size(failing) / 1e6,
                fs::file_size(mixed) / 1e6, runs);

    for (const std::size_t n : {cpus.size(), std::size_t{2}, std::size_t{1}}) {
        Command w = wc, c = cli;
        w.cpus = c.cpus = n == cpus.size() ? std::vector<int>{} : OurCpus(n);
        const std::string title = "clean file, " + std::to_string(n) + " processor" +
                                  (n > 1 ? "s" : "") + (n == cpus.size() ? " (all ours)" : "");
        Compare(title.c_str(), w, c, runs, n > 1 ? "of wc -l's throughput" : nullptr);
    }

    // Output to a file, messages discarded: what the messages cost is all that differs.
    Command good = cli, bad = cli, some = cli;
    good.output = bad.output = some.output = output.string();
    good.label = "depositor-check-cli, clean";
    bad.label = "depositor-check-cli, failing";
    some.label = "depositor-check-cli, mixed";
    bad.input = failing;
    some.input = mixed;
    Compare("failing lines against clean ones, all processors", good, bad, runs,
            "of the clean file's lines/s");
    Compare("mixed lines (5% failing, 15% short) against clean ones, all processors", good, some,
            runs, "of the clean file's lines/s");
    return 0;
}
