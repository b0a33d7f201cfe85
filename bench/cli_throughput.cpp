// depositor-check-cli against `wc -l` on the same file of identifiers: a few alternated runs
// of each, the median time of each, both throughputs and their ratio.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Removes the generated file however the run ends.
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

// Full-length identifiers of 15 random digits, LF line ends.
void Generate(const fs::path& file, long count) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) {
        std::perror(file.c_str());
        std::exit(1);
    }
    std::mt19937_64 rng(20261218);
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
        line[15] = '\n';
        chunk.append(line, sizeof line);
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

// Seconds for `argv[0] ... < input > output`, process start and end included.
double Time(const std::vector<const char*>& argv, const fs::path& input, const char* output) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(input.c_str(), O_RDONLY);
        const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) {
            ::_exit(126);
        }
        ::execvp(argv[0], const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::vector<const char*> cli = {DC_CLI_PATH, nullptr};
    const std::vector<const char*> wc = {"wc", "-l", nullptr};

    TempDir dir;
    const fs::path input = dir.path / "identifiers.txt";
    Generate(input, count);
    const double bytes = static_cast<double>(fs::file_size(input));

    // Once each to warm the page cache, the program's output kept to see that it did the work.
    const fs::path output = dir.path / "output.txt";
    Time(cli, input, output.c_str());
    if (fs::file_size(output) != fs::file_size(input) + 3 * static_cast<std::uintmax_t>(count)) {
        std::fprintf(stderr, "depositor-check-cli wrote %ju bytes, not one line per identifier\n",
                     fs::file_size(output));
        return 1;
    }
    Time(wc, input, "/dev/null");

    std::vector<double> cliTimes, wcTimes;
    for (int i = 0; i < runs; ++i) {
        wcTimes.push_back(Time(wc, input, "/dev/null"));
        cliTimes.push_back(Time(cli, input, "/dev/null"));
    }
    const double cliTime = Median(cliTimes), wcTime = Median(wcTimes);
    const double ratio = wcTime / cliTime;
    std::printf("%ld identifiers, %.0f MB; median of %d alternated runs\n", count, bytes / 1e6,
                runs);
    std::printf("wc -l                %8.1f ms %8.0f MB/s %8.1f M lines/s\n", wcTime * 1e3,
                bytes / wcTime / 1e6, count / wcTime / 1e6);
    std::printf("depositor-check-cli  %8.1f ms %8.0f MB/s %8.1f M lines/s\n", cliTime * 1e3,
                bytes / cliTime / 1e6, count / cliTime / 1e6);
    std::printf("ratio %.0f%% of wc -l's throughput (target >= 50%%: %s)\n", ratio * 100,
                ratio >= 0.5 ? "met" : "MISSED");
    return 0;
}
