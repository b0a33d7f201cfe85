// Runs the built depositor-check-cli with given arguments and standard input, and checks what it
// writes and how it exits.
#include "checknumber/checknumber.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

struct Result {
    std::string out;
    std::string err;
    int exitCode = -1;
    long maxRssKiB = 0;
};

enum class Feed { File, Pipe };

void PrintTo(Feed feed, std::ostream* os) {
    *os << (feed == Feed::File ? "File" : "Pipe");
}

// A temporary file, open and already unlinked.
class TempFile {
public:
    TempFile() {
        std::string path = testing::TempDir() + "cli_test_XXXXXX";
        fd_ = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd_ < 0) {
            ADD_FAILURE() << "mkostemp: " << strerror(errno);
            return;
        }
        ::unlink(path.c_str());
    }
    ~TempFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }

    void Write(std::string_view data) {
        ASSERT_TRUE(WriteAll(fd_, data));
        ::lseek(fd_, 0, SEEK_SET);
    }
    std::string Read() const {
        std::string text;
        char chunk[65536];
        ::lseek(fd_, 0, SEEK_SET);
        ssize_t n;
        while ((n = ::read(fd_, chunk, sizeof chunk)) > 0) {
            text.append(chunk, static_cast<std::size_t>(n));
        }
        return text;
    }

    static bool WriteAll(int fd, std::string_view data) {
        while (!data.empty()) {
            const ssize_t n = ::write(fd, data.data(), data.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

private:
    int fd_ = -1;
};

// Copies the file to the pipe in uneven pieces, so that reads end anywhere inside a line.
void FeedPipe(int from, int to) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr); // a reader that quits early gives EPIPE
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> piece(1, 9000);
    std::vector<char> buffer(9000);
    ssize_t n = 0;
    while ((n = ::read(from, buffer.data(), piece(rng))) > 0) {
        if (!TempFile::WriteAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
            break;
        }
    }
    ::close(to);
}

// fork, not posix_spawn: a child that borrows our address space until exec reports our peak
// memory as its own. A forked one still starts out counting what we hold at the time.
pid_t Start(const std::vector<std::string>& args, int in, const char* stdoutPath, int out,
            int err) {
    std::vector<std::string> strings = args;
    strings.insert(strings.begin(), DC_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& a : strings) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (stdoutPath != nullptr) {
            out = ::open(stdoutPath, O_WRONLY);
        }
        if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
            ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Runs the program on the file `in` from its current offset, given as it is or through a pipe.
Result RunCliOn(const std::vector<std::string>& args, int in, Feed feed,
                const char* stdoutPath = nullptr) {
    Result result;
    TempFile out, err;
    int pipeFds[2] = {-1, -1};
    if (feed == Feed::Pipe && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << strerror(errno);
        return result;
    }
    const pid_t pid =
        Start(args, feed == Feed::Pipe ? pipeFds[0] : in, stdoutPath, out.fd(), err.fd());
    std::thread feeder;
    if (feed == Feed::Pipe) {
        ::close(pipeFds[0]);
        if (pid > 0) {
            feeder = std::thread(FeedPipe, in, pipeFds[1]);
        } else {
            ::close(pipeFds[1]);
        }
    }
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << strerror(errno);
        return result;
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (feeder.joinable()) {
        feeder.join();
    }
    result.out = out.Read();
    result.err = err.Read();
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.maxRssKiB = usage.ru_maxrss;
    return result;
}

Result RunCli(const std::vector<std::string>& args, const std::string& input,
              Feed feed = Feed::File, const char* stdoutPath = nullptr) {
    TempFile in;
    in.Write(input);
    return RunCliOn(args, in.fd(), feed, stdoutPath);
}

std::string Failed(int line, std::string_view character) {
    return "line " + std::to_string(line) + ": '" + std::string(character) +
           "' is not a valid integer value\n";
}

std::string TooLong(int line) {
    return "line " + std::to_string(line) + ": identifier too long (more than 4096 bytes)\n";
}

std::string Usage(std::string_view message) {
    return "depositor-check-cli: " + std::string(message) +
           "\nTry 'depositor-check-cli --help' for more information.\n";
}

const std::string kReplacement = "\xEF\xBF\xBD";

struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int exitCode;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class CliRuns : public testing::TestWithParam<Case> {};

// Standard input as a file and as a pipe: the two are read in different ways.
TEST_P(CliRuns, WriteAndExitAsExpected) {
    const Case& c = GetParam();
    for (const Feed feed : {Feed::File, Feed::Pipe}) {
        SCOPED_TRACE(testing::PrintToString(feed));
        const Result r = RunCli(c.args, c.input, feed);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exitCode, c.exitCode);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CliRuns,
    testing::Values(
        Case{"KnownIdentifiers",
             {"12345", "1", "58", "999999999999999", "123456789012345", "", "0012345"},
             "",
             "01\n08\n00\n90\n38\n00\n01\n",
             "",
             0},
        Case{"FailureKeepsItsPlace", {"1", "12a45", "58"}, "", "08\n\n00\n", Failed(2, "a"), 1},
        // Positions count identifiers only, not options.
        Case{"PositionsAfterDoubleDash",
             {"--", "x", "-5", "--help"},
             "",
             "\n\n\n",
             Failed(1, "x") + Failed(2, "-") + Failed(3, "-"),
             1},
        Case{"SpacesKept", {"123456789012345 ", " 1"}, "", "38\n\n", Failed(2, " "), 1},
        Case{"Longest", {std::string(4096, '1')}, "", "21\n", "", 0},
        Case{"TooLong", {std::string(4097, '1'), "1"}, "", "\n08\n", TooLong(1), 1}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    StandardInput, CliRuns,
    testing::Values(
        Case{"KnownIdentifiers",
             {},
             "12345\n1\n58\n999999999999999\n123456789012345\n\n0012345\n",
             "12345\t01\n1\t08\n58\t00\n999999999999999\t90\n123456789012345\t38\n\t00\n"
             "0012345\t01\n",
             "",
             0},
        Case{"Dash", {"-"}, "1\n", "1\t08\n", "", 0},
        Case{"CrLf", {}, "12345\r\n1\r\n\r\n", "12345\t01\n1\t08\n\t00\n", "", 0},
        Case{"NoFinalLineEnd", {}, "12345\r\n1", "12345\t01\n1\t08\n", "", 0},
        Case{"EmptyInput", {}, "", "", "", 0},
        Case{"EmptyLines", {}, "\n\n58", "\t00\n\t00\n58\t00\n", "", 0},
        Case{"SpacesKept",
             {},
             " 12345\n12345 \n123456789012345 \n",
             " 12345\t\n12345 \t\n123456789012345 \t38\n",
             Failed(1, " ") + Failed(2, " "),
             1},
        Case{"FailuresNumberedByLine",
             {},
             "1\n12a45\n58\n\nx\r\n",
             "1\t08\n12a45\t\n58\t00\n\t00\nx\t\n",
             Failed(2, "a") + Failed(5, "x"),
             1},
        // A NUL must not end the identifier early; the library names it and bad bytes U+FFFD.
        Case{"BinaryBytes",
             {},
             "12\0"
             "45\n\x89PNG\r\n1\n"s,
             "12\0"
             "45\t\n\x89PNG\t\n1\t08\n"s,
             Failed(1, kReplacement) + Failed(2, kReplacement),
             1},
        Case{"Longest",
             {},
             std::string(4096, '1') + "\r\n" + std::string(4096, '2') + "\n",
             std::string(4096, '1') + "\t21\n" + std::string(4096, '2') + "\t42\n",
             "",
             0},
        Case{"TooLong", {}, std::string(4097, '1') + "\n1\n", "\t\n1\t08\n", TooLong(1), 1},
        Case{"TooLongLastLine", {}, "1\n" + std::string(5000, '1'), "1\t08\n\t\n", TooLong(2), 1},
        Case{"TooLongOverManyReads",
             {},
             "1\n" + std::string(3 << 20, '7') + "\r\n58\n",
             "1\t08\n\t\n58\t00\n",
             TooLong(2),
             1}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Options, CliRuns,
    testing::Values(
        Case{"Version", {"--version"}, "", "depositor-check-cli " DC_VERSION "\n", "", 0},
        // Options are read before any identifier is checked.
        Case{"UnknownOption", {"1", "-5"}, "", "", Usage("unknown option '-5'"), 2},
        Case{"UnknownLongOption", {"--bogus"}, "", "", Usage("unknown option '--bogus'"), 2},
        Case{"DashBesideIdentifiers",
             {"1", "-"},
             "",
             "",
             Usage("'-' (standard input) cannot be mixed with identifiers"),
             2}),
    [](const auto& info) { return info.param.name; });

TEST(CliHelp, DescribesLineNumbersAndTheLimit) {
    const Result r = RunCli({"1", "--help"}, "");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Usage: depositor-check-cli", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("position among"), std::string::npos);
    EXPECT_NE(r.out.find("4096 bytes"), std::string::npos);
}

// Enough lines that the other threads are still busy when writing fails.
TEST(CliOutput, FailureToWriteIsAnError) {
    std::string input;
    for (int i = 0; i < 200000; ++i) {
        input += "12345\n";
    }
    for (const Feed feed : {Feed::File, Feed::Pipe}) {
        SCOPED_TRACE(testing::PrintToString(feed));
        const Result r = RunCli({}, input, feed, "/dev/full");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err,
                  "depositor-check-cli: cannot write standard output: No space left on device\n");
    }
}

TEST(CliInput, StartsWhereStandardInputIsPositioned) {
    // As after `read -r first` in a shell script: the first line is already taken.
    TempFile in;
    in.Write("12a45\n1\n58\n");
    ::lseek(in.fd(), 6, SEEK_SET);
    const Result r = RunCliOn({}, in.fd(), Feed::File);
    EXPECT_EQ(r.out, "1\t08\n58\t00\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// Peak memory is compared with a run on one short line, as the child starts out counting ours.
class CliMemory : public testing::TestWithParam<Feed> {};

TEST_P(CliMemory, StaysBoundedOnAHugeLine) {
    const Result small = RunCli({}, "1\n", GetParam());
    // Written in pieces, so that we never hold the line either.
    TempFile in;
    const std::string piece(std::size_t{1} << 20, '5');
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(TempFile::WriteAll(in.fd(), piece));
    }
    ASSERT_TRUE(TempFile::WriteAll(in.fd(), "\n1\n"));
    ::lseek(in.fd(), 0, SEEK_SET);
    const Result r = RunCliOn({}, in.fd(), GetParam());
    EXPECT_EQ(r.out, "\t\n1\t08\n");
    EXPECT_EQ(r.err, TooLong(1));
    EXPECT_LT(r.maxRssKiB, small.maxRssKiB + (16 << 10)) << "the line seems to be held in memory";
}

INSTANTIATE_TEST_SUITE_P(Feeds, CliMemory, testing::Values(Feed::File, Feed::Pipe),
                         [](const auto& info) { return testing::PrintToString(info.param); });

// Many lines of every kind, with line ends and the 4096-byte limit falling at every place
// within the reads; the expected output comes from the library line by line.
class CliLines : public testing::TestWithParam<Feed> {};

TEST_P(CliLines, MatchesTheLibraryLineByLine) {
    std::mt19937 rng(20261218);
    const auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
    const auto upTo = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n)(rng);
    };
    const std::string others = std::string("a -x\t\r\xFF\x80", 9) + std::string(1, '\0');

    std::string input, out, err;
    int failures = 0;
    const int lines = 150000;
    for (int line = 1; line <= lines; ++line) {
        std::string id;
        if (chance(0.003)) {
            id.assign(4094 + upTo(4), '9'); // both sides of the limit
        } else {
            id.resize(upTo(18));
            for (char& c : id) {
                c = static_cast<char>('0' + upTo(9));
            }
            if (chance(0.05)) {
                id[upTo(id.size())] = others[upTo(others.size() - 1)];
            }
        }
        input += id;
        if (line < lines) {
            const bool crlf = chance(0.3);
            input += crlf ? "\r\n" : "\n";
            if (!crlf && !id.empty() && id.back() == '\r') {
                id.pop_back(); // its CR and the LF make the line end
            }
        }

        std::string text;
        bool ok = true;
        if (id.size() > 4096) {
            id.clear();
            err += TooLong(line);
            ok = false;
        } else {
            try {
                text = checknumber::CheckNumberText(checknumber::ComputeCheckNumber(id));
            } catch (const checknumber::ConversionError& e) {
                err += "line " + std::to_string(line) + ": " + e.what() + "\n";
                ok = false;
            }
        }
        failures += ok ? 0 : 1;
        out += id + "\t" + text + "\n";
    }
    ASSERT_GT(failures, 0);

    const Result r = RunCli({}, input, GetParam());
    EXPECT_EQ(r.exitCode, 1);
    // Whole-text comparisons print megabytes on failure; the first difference is what helps.
    const auto firstDifference = [](const std::string& a, const std::string& b) {
        const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        return a.size() == b.size() && at.first == a.end()
                   ? std::string("none")
                   : "at byte " + std::to_string(at.first - a.begin()) + ": " +
                         testing::PrintToString(
                             std::string(at.first, std::min(at.first + 40, a.end()))) +
                         " vs " +
                         testing::PrintToString(
                             std::string(at.second, std::min(at.second + 40, b.end())));
    };
    EXPECT_TRUE(r.out == out) << "stdout differs " << firstDifference(r.out, out);
    EXPECT_TRUE(r.err == err) << "stderr differs " << firstDifference(r.err, err);
}

INSTANTIATE_TEST_SUITE_P(Feeds, CliLines, testing::Values(Feed::File, Feed::Pipe),
                         [](const auto& info) { return testing::PrintToString(info.param); });

} // namespace
