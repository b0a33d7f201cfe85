// Start-up of the program against the least a program with the same window can do: time from
// before the process is started to its first painted window, and its peak RSS. The two are run
// alternately, pair by pair, and the ratios printed are medians of the pairs' ratios.
// usage: startup_bench offscreen|xcb [runs]            the Qt build (xcb needs DISPLAY)
//        startup_bench wine APP.exe BASELINE.exe [runs]  the Windows build under Wine (WINELOADER,
//                                                         WINEPREFIX and DISPLAY set by the caller)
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

// The probe of each build reports the moment of its first paint on this clock: the Qt probes
// on CLOCK_MONOTONIC, the Windows ones in Unix time, which is what Wine can tell.
long long Now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Starts `argv` with `extraEnv` added, reads the moment it reports, waits for its end.
Run Measure(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            clockid_t clock) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const auto& x) {
            return entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        });
        if (!replaced) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& s : env) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> argStore = args;
    std::vector<char*> argv;
    for (std::string& s : argStore) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The platforms' warnings are the same at every run.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const long long start = Now(clock);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[256];
    // Up to the report's line end, not the pipe's end: Wine's own processes, started by the
    // first program, keep the pipe open.
    for (ssize_t n;
         text.find('\n') == std::string::npos && (n = ::read(out[0], buf, sizeof buf)) > 0;) {
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    long long painted = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "first-paint %lld", &painted) != 1) {
        std::fprintf(stderr, "%s did not report its first paint (status %d): %s\n",
                     args.back().c_str(), status, text.c_str());
        std::exit(1);
    }
    return {static_cast<double>(painted - start) / 1e6,
            static_cast<double>(usage.ru_maxrss) / 1024};
}

} // namespace

int main(int argc, char** argv) {
    const std::string platform = argc > 1 ? argv[1] : "offscreen";
    const bool wine = platform == "wine";
    if (wine && argc < 4) {
        std::fprintf(stderr, "usage: startup_bench wine APP.exe BASELINE.exe [runs]\n");
        return 2;
    }
    const int runsArg = wine ? 4 : 2;
    const int runs = argc > runsArg ? std::max(1, std::atoi(argv[runsArg])) : 21;
    if (platform != "offscreen" && std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "startup_bench %s: no DISPLAY; run it under xvfb-run\n",
                     platform.c_str());
        return 2;
    }
    std::vector<std::string> programs[2];
    std::vector<std::string> env;
    const char* names[2];
    double timeTarget = 1.15, rssTarget = 1.10;
    if (wine) {
        const char* loader = std::getenv("WINELOADER");
        const std::string wineLoader = loader != nullptr ? loader : "/usr/lib/wine/wine64";
        programs[0] = {wineLoader, argv[2]};
        programs[1] = {wineLoader, argv[3]};
        names[0] = "depositor-check.exe";
        names[1] = "bare Win32 window + EDIT";
        timeTarget = 1.30;
        rssTarget = 1.20;
    } else {
        programs[0] = {DC_STARTUP_APP};
        programs[1] = {DC_STARTUP_BASELINE};
        env = {"QT_QPA_PLATFORM=" + platform, "FORMS_SILENT=1"};
        names[0] = "depositor-check";
        names[1] = "bare Qt window + edit";
    }
    const clockid_t clock = wine ? CLOCK_REALTIME : CLOCK_MONOTONIC;
    // Font and loader caches (and Wine's) warm for both before anything counts.
    for (const auto& p : programs) {
        Measure(p, env, clock);
    }
    std::vector<double> ms[2], rss[2];
    for (int i = 0; i < runs; ++i) {
        // ABBA: neither program always goes first.
        for (int k = 0; k < 2; ++k) {
            const int which = (i % 2 == 0) ? k : 1 - k;
            const Run r = Measure(programs[which], env, clock);
            ms[which].push_back(r.ms);
            rss[which].push_back(r.rssMb);
        }
    }
    using bench::Median;
    std::printf("start-up to first paint, %s, %d alternated pairs:\n", platform.c_str(), runs);
    for (int k = 0; k < 2; ++k) {
        std::printf("  %-26s %8.1f ms  %7.1f MB peak RSS  (time min %.1f, max %.1f)\n", names[k],
                    Median(ms[k]), Median(rss[k]), *std::min_element(ms[k].begin(), ms[k].end()),
                    *std::max_element(ms[k].begin(), ms[k].end()));
    }
    bench::PrintRatio("time, program / baseline", bench::RatiosOfPairs(ms[0], ms[1]), timeTarget);
    bench::PrintRatio("peak RSS, program / baseline", bench::RatiosOfPairs(rss[0], rss[1]),
                      rssTarget);
    return 0;
}
