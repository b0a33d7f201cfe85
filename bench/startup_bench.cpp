// Start-up of the program against a bare Qt window with one line edit: time from before the
// process is started to its first painted window, and its peak RSS. The two are run alternately,
// pair by pair, and the ratios printed are medians of the pairs' ratios.
// usage: startup_bench offscreen|xcb [runs]   (xcb needs DISPLAY, e.g. under xvfb-run)
#include "bench/pair_ratios.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double ms = 0;
    double rssMb = 0;
};

long long Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Starts `program` on `platform`, reads the moment it reports, waits for its end.
Run Measure(const char* program, const std::string& platform) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back("QT_QPA_PLATFORM=" + platform);
    env.push_back("FORMS_SILENT=1");
    std::vector<char*> envp;
    for (std::string& s : env) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Qt's warnings on the offscreen platform are the same at every run.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    const long long start = Now();
    if (posix_spawn(&pid, program, &actions, nullptr, argv, envp.data()) != 0) {
        std::perror(program);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    long long painted = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "first-paint %lld", &painted) != 1) {
        std::fprintf(stderr, "%s did not report its first paint (status %d): %s\n", program, status,
                     text.c_str());
        std::exit(1);
    }
    return {static_cast<double>(painted - start) / 1e6,
            static_cast<double>(usage.ru_maxrss) / 1024};
}

} // namespace

int main(int argc, char** argv) {
    const std::string platform = argc > 1 ? argv[1] : "offscreen";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    if (platform == "xcb" && std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "startup_bench xcb: no DISPLAY; run it under xvfb-run\n");
        return 2;
    }
    const char* const programs[2] = {DC_STARTUP_APP, DC_STARTUP_BASELINE};
    // Fontconfig's and the loader's caches warm for both before anything counts.
    for (const char* p : programs) {
        Measure(p, platform);
    }
    std::vector<double> ms[2], rss[2];
    for (int i = 0; i < runs; ++i) {
        // ABBA: neither program always goes first.
        for (int k = 0; k < 2; ++k) {
            const int which = (i % 2 == 0) ? k : 1 - k;
            const Run r = Measure(programs[which], platform);
            ms[which].push_back(r.ms);
            rss[which].push_back(r.rssMb);
        }
    }
    using bench::Median;
    std::printf("start-up to first paint, %s, %d alternated pairs:\n", platform.c_str(), runs);
    const char* const names[2] = {"depositor-check", "bare Qt window + edit"};
    for (int k = 0; k < 2; ++k) {
        std::printf("  %-22s %8.1f ms  %7.1f MB peak RSS  (time min %.1f, max %.1f)\n", names[k],
                    Median(ms[k]), Median(rss[k]), *std::min_element(ms[k].begin(), ms[k].end()),
                    *std::max_element(ms[k].begin(), ms[k].end()));
    }
    bench::PrintRatio("time, depositor-check / bare window", bench::RatiosOfPairs(ms[0], ms[1]),
                      1.15);
    bench::PrintRatio("peak RSS, depositor-check / bare window",
                      bench::RatiosOfPairs(rss[0], rss[1]), 1.10);
    return 0;
}
