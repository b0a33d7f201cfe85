// Runs the built depositor-check-cli with given arguments and standard input, and checks what it
// writes and how it exits.
#include "checker.h"
#include "checknumber/checknumber.h"
#include "output_buffer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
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
pid_t Start(const std::vector<std::string>& args, int in, const char* stdoutPath, int out, int err,
            bool ignoreSigpipe = false) {
    std::vector<std::string> strings = args;
    strings.insert(strings.begin(), DC_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& a : strings) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (ignoreSigpipe) {
            ::signal(SIGPIPE, SIG_IGN); // as under systemd, or a parent in Python or Go
        }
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
                const char* stdoutPath = nullptr, bool oneFile = false) {
    Result result;
    TempFile out, err;
    int pipeFds[2] = {-1, -1};
    if (feed == Feed::Pipe && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << strerror(errno);
        return result;
    }
    const pid_t pid = Start(args, feed == Feed::Pipe ? pipeFds[0] : in, stdoutPath, out.fd(),
                            oneFile ? out.fd() : err.fd());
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
              Feed feed = Feed::File, const char* stdoutPath = nullptr, bool oneFile = false) {
    TempFile in;
    in.Write(input);
    return RunCliOn(args, in.fd(), feed, stdoutPath, oneFile);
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
const std::string kMark = "\xEF\xBB\xBF"; // UTF-8's byte-order mark, U+FEFF

// The UTF-16 of valid UTF-8 `text`, little or big endian, after its byte-order mark if `marked`.
std::string Utf16(std::string_view text, bool bigEndian, bool marked = true) {
    std::u16string units;
    if (marked) {
        units += u'\xFEFF';
    }
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = size == 1 ? lead : lead & (0x7F >> size);
        for (std::size_t k = 1; k < size; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += size;
        if (code >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
    }
    std::string bytes;
    for (const char16_t unit : units) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Persian, a mark, a four-byte character, CR LF and no final line end: the same answers from
// each encoding.
const std::string kText = "12345\r\n\xDB\xB1\n\xE2\x80\x8E"
                          "5\n\xF0\x9F\x98\x80\n58";
const std::string kTextOut = "12345\t01\n\xDB\xB1\t\n\xE2\x80\x8E"
                             "5\t\n\xF0\x9F\x98\x80\t\n58\t00\n";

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
        Case{"TooLong", {std::string(4097, '1'), "1"}, "", "\n08\n", TooLong(1), 1},
        // A terminal would act on them: TAB, ESC, DEL and a C1 character are named instead.
        Case{"ControlCharactersNamed",
             {"1\t2", "\x1B[2J", "\x7F", "1\xC2\x85", "\xC2\xA0"},
             "",
             "\n\n\n\n\n",
             Failed(1, "U+0009") + Failed(2, "U+001B") + Failed(3, "U+007F") + Failed(4, "U+0085") +
                 Failed(5, "\xC2\xA0"),
             1},
        // Marks that copying from Persian text brings along show nothing, or turn the message
        // around (U+202E); a byte-order mark is no mark in an argument.
        Case{"FormatCharactersNamed",
             {"\xE2\x80\x8E"
              "12",
              "1\xE2\x80\x8F",
              "1\xE2\x80\x8C"
              "2",
              "\xE2\x80\x8D",
              "\xE2\x80\xAE"
              "21",
              "\xE2\x81\xA7", kMark + "1", "\xDB\xB1"},
             "",
             "\n\n\n\n\n\n\n\n",
             Failed(1, "U+200E") + Failed(2, "U+200F") + Failed(3, "U+200C") + Failed(4, "U+200D") +
                 Failed(5, "U+202E") + Failed(6, "U+2067") + Failed(7, "U+FEFF") +
                 Failed(8, "\xDB\xB1"),
             1}),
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
        // CR alone ends no line; its message must not send the cursor back over the line.
        Case{"CrOnly", {}, "12\r34\r", "12\r34\r\t\n", Failed(1, "U+000D"), 1},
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
             Failed(1, "U+0000") + Failed(2, kReplacement),
             1},
        Case{"FormatCharactersNamed",
             {},
             "\xE2\x80\x8F"
             "1\n1\xE2\x80\xAA\n\xE2\x81\xA6\n\xE2\x81\xA9\n1" +
                 kMark + "\n",
             "\xE2\x80\x8F"
             "1\t\n1\xE2\x80\xAA\t\n\xE2\x81\xA6\t\n\xE2\x81\xA9\t\n1" +
                 kMark + "\t\n",
             Failed(1, "U+200F") + Failed(2, "U+202A") + Failed(3, "U+2066") + Failed(4, "U+2069") +
                 Failed(5, "U+FEFF"),
             1},
        // A byte-order mark at the start is not data: the first line is as if it were not there,
        // and the output has none.
        Case{"ByteOrderMark", {}, kMark + "12345\r\n1\n", "12345\t01\n1\t08\n", "", 0},
        Case{"ByteOrderMarkBeforeAFailure",
             {},
             kMark + "12a\n1",
             "12a\t\n1\t08\n",
             Failed(1, "a"),
             1},
        Case{"ByteOrderMarkAlone", {}, kMark, "", "", 0},
        Case{"ByteOrderMarkThenEmptyLine", {}, kMark + "\n", "\t00\n", "", 0},
        Case{"SecondByteOrderMark",
             {},
             kMark + kMark + "1\n",
             kMark + "1\t\n",
             Failed(1, "U+FEFF"),
             1},
        Case{"CutByteOrderMark", {}, "\xEF\xBB", "\xEF\xBB\t\n", Failed(1, kReplacement), 1},
        // UTF-16 with its mark, as a spreadsheet's Unicode text: the same as its UTF-8.
        Case{"Utf16Le",
             {},
             Utf16(kText, false),
             kTextOut,
             Failed(2, "\xDB\xB1") + Failed(3, "U+200E") + Failed(4, "\xF0\x9F\x98\x80"),
             1},
        Case{"Utf16Be",
             {},
             Utf16(kText, true),
             kTextOut,
             Failed(2, "\xDB\xB1") + Failed(3, "U+200E") + Failed(4, "\xF0\x9F\x98\x80"),
             1},
        Case{"Utf16MarkAlone", {}, "\xFF\xFE", "", "", 0},
        // A lone surrogate and a last odd byte have no character: named as a bad byte is.
        Case{"Utf16Broken",
             {},
             Utf16("1\n", false) + std::string("\x00\xD8\n\x00"
                                               "1\x00\xFF",
                                               7),
             "1\t08\n" + kReplacement + "\t\n1" + kReplacement + "\t\n",
             Failed(2, kReplacement) + Failed(3, kReplacement),
             1},
        // Without its mark, UTF-16 is refused at once rather than failing every line.
        Case{"Utf16LeWithoutMark",
             {},
             Utf16(kText, false, false),
             "",
             "depositor-check-cli: standard input looks like UTF-16 LE without a byte-order mark: "
             "give it as UTF-8, or as UTF-16 with its byte-order mark\n",
             2},
        Case{"Utf16BeWithoutMark",
             {},
             Utf16("1", true, false),
             "",
             "depositor-check-cli: standard input looks like UTF-16 BE without a byte-order mark: "
             "give it as UTF-8, or as UTF-16 with its byte-order mark\n",
             2},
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
        // Windows' own way of asking for help is an identifier here.
        Case{"SlashQuestion", {"/?"}, "", "\n", Failed(1, "/"), 1},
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
    EXPECT_NE(r.out.find("a CR alone\ndoes not end a line"), std::string::npos);
    EXPECT_NE(r.out.find("U+000D"), std::string::npos);
    // What it reads, and what it writes.
    EXPECT_NE(r.out.find("UTF-16 (LE or BE) that starts with its byte-order mark"),
              std::string::npos);
    EXPECT_NE(r.out.find("The output is UTF-8"), std::string::npos);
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

// The program on pipes that the test writes and reads as it goes, as a parent program would.
class Conversation {
public:
    // O_NONBLOCK on the program's own ends of the pipes when asked: another program may have
    // set it on a descriptor that it shares.
    explicit Conversation(bool nonBlockingInput = false, bool nonBlockingOutput = false,
                          bool ignoreSigpipe = false) {
        if (::pipe2(in_, O_CLOEXEC) != 0 || ::pipe2(out_, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe2: " << strerror(errno);
            return;
        }
        if (nonBlockingInput) {
            ::fcntl(in_[0], F_SETFL, ::fcntl(in_[0], F_GETFL) | O_NONBLOCK);
        }
        if (nonBlockingOutput) {
            ::fcntl(out_[1], F_SETFL, ::fcntl(out_[1], F_GETFL) | O_NONBLOCK);
        }
        pid_ = Start({}, in_[0], nullptr, out_[1], err_.fd(), ignoreSigpipe);
        CloseEnd(in_[0]);
        CloseEnd(out_[1]);
        pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        if (pid_ <= 0 || pidfd_ < 0) {
            ADD_FAILURE() << "cannot start or watch the program: " << strerror(errno);
        }
    }
    ~Conversation() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        for (int* fd : {&in_[1], &out_[0], &pidfd_}) {
            CloseEnd(*fd);
        }
    }
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    // From any thread; a program that has quit gives EPIPE, not SIGPIPE.
    void Send(std::string_view text) {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        EXPECT_TRUE(TempFile::WriteAll(in_[1], text));
    }
    void CloseInput() { CloseEnd(in_[1]); }
    void CloseOutput() { CloseEnd(out_[0]); }

    // What the program writes until `text` has come, or its output ends, or the bound passes.
    std::string ReadUntil(std::string_view text, int boundMs = 10000) {
        while (received_.find(text) == std::string::npos && Readable(out_[0], boundMs)) {
            char chunk[65536];
            const ssize_t n = ::read(out_[0], chunk, sizeof chunk);
            if (n <= 0) {
                break;
            }
            received_.append(chunk, static_cast<std::size_t>(n));
        }
        return received_;
    }

    // The exit code, or -1 if the program is still running when the bound passes.
    int WaitForExit(int boundMs = 10000) {
        if (!Readable(pidfd_, boundMs)) {
            return -1;
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string Errors() const { return err_.Read(); }

private:
    static bool Readable(int fd, int boundMs) {
        pollfd p{fd, POLLIN, 0};
        int n = 0;
        while ((n = ::poll(&p, 1, boundMs)) < 0 && errno == EINTR) {
        }
        return n > 0;
    }
    static void CloseEnd(int& fd) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    int in_[2] = {-1, -1};
    int out_[2] = {-1, -1};
    TempFile err_;
    pid_t pid_ = -1;
    int pidfd_ = -1;
    bool exited_ = false;
    std::string received_;
};

// With SIGPIPE ignored a closed reader is a write error, which ends the run there and then,
// while the input is still open and silent.
TEST(CliOutput, AnErrorEndsTheRunWithoutWaitingForInput) {
    Conversation c(false, false, true);
    c.Send("1\n");
    EXPECT_EQ(c.ReadUntil("1\t08\n"), "1\t08\n");
    c.CloseOutput();
    c.Send("2\n");
    const int exitCode = c.WaitForExit();
    ASSERT_NE(exitCode, -1) << "still running after its output failed: it waits for input";
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(c.Errors(), "depositor-check-cli: standard output: broken pipe\n");
}

// An answer comes for each line as it is typed, and a non-blocking descriptor is waited on.
TEST(CliInput, NonBlockingInputIsWaitedOn) {
    for (const bool nonBlocking : {false, true}) {
        SCOPED_TRACE(nonBlocking ? "non-blocking" : "blocking");
        Conversation c(nonBlocking);
        c.Send("1\n");
        EXPECT_EQ(c.ReadUntil("1\t08\n"), "1\t08\n");
        c.Send("12a45\n58\n");
        EXPECT_EQ(c.ReadUntil("58\t00\n"), "1\t08\n12a45\t\n58\t00\n");
        c.CloseInput();
        EXPECT_EQ(c.WaitForExit(), 1);
        EXPECT_EQ(c.Errors(), Failed(2, "a"));
    }
}

// A byte-order mark that comes in pieces is still taken whole, and the first line still gets
// its answer while the input stays open.
TEST(CliInput, ByteOrderMarkInPieces) {
    Conversation c;
    c.Send("\xEF");
    c.Send("\xBB\xBF"
           "1");
    c.Send("\n");
    EXPECT_EQ(c.ReadUntil("1\t08\n"), "1\t08\n");
    c.CloseInput();
    EXPECT_EQ(c.WaitForExit(), 0);
    EXPECT_EQ(c.Errors(), "");
}

TEST(CliOutput, NonBlockingOutputIsWaitedOn) {
    Conversation c(false, true);
    std::string input, expected;
    for (int i = 0; i < 100000; ++i) {
        input += "123456789012345\n";
        expected += "123456789012345\t38\n";
    }
    // Written from another thread, since the output pipe fills up long before the input is in.
    std::thread feeder([&] {
        c.Send(input);
        c.CloseInput();
    });
    const std::string out = c.ReadUntil(expected);
    feeder.join();
    EXPECT_EQ(c.WaitForExit(), 0);
    EXPECT_TRUE(out == expected) << out.size() << " bytes, not " << expected.size();
    EXPECT_EQ(c.Errors(), "");
}

// In one file, as with 2>&1, each message comes right after its own line, over many blocks.
TEST(CliOutput, MessagesFollowTheirLinesInOneFile) {
    std::string input, expected;
    for (int line = 1; line <= 300000; ++line) {
        if (line % 997 == 0) {
            input += "12a45\n";
            expected += "12a45\t\n" + Failed(line, "a");
        } else {
            input += "123456789012345\n";
            expected += "123456789012345\t38\n";
        }
    }
    for (const Feed feed : {Feed::File, Feed::Pipe}) {
        SCOPED_TRACE(testing::PrintToString(feed));
        const Result r = RunCli({}, input, feed, nullptr, true);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out == expected) << "not in order";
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

// Failing lines cost a message each, far more bytes than their own: those too are written as they
// come, not held.
TEST_P(CliMemory, StaysBoundedOnFailingLines) {
    const int lines = 4 << 20;
    std::string input;
    for (int line = 1; line <= lines; ++line) {
        input += "x\n";
    }
    const Result small = RunCli({}, "1\n", GetParam()); // now that we hold as much as we will
    const Result r = RunCli({}, input, GetParam());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.size(), 3u * lines);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), lines);
    EXPECT_TRUE(r.err.ends_with(Failed(lines - 1, "x") + Failed(lines, "x")));
    EXPECT_LT(r.maxRssKiB, small.maxRssKiB + (16 << 10)) << "the messages seem to be held";
}

INSTANTIATE_TEST_SUITE_P(Feeds, CliMemory, testing::Values(Feed::File, Feed::Pipe),
                         [](const auto& info) { return testing::PrintToString(info.param); });

// Many lines of every kind, with line ends and the 4096-byte limit falling at every place
// within the reads; the expected output comes from the library line by line.
struct ManyLines {
    std::string input, out, err;
    std::string oneFile; // out and err in one, each message after its line
    int failures = 0;
};

ManyLines MakeManyLines(int lines) {
    std::mt19937 rng(20261218);
    const auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
    const auto upTo = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n)(rng);
    };
    const std::string others = std::string("a -x\t\r\xFF\x80", 9) + std::string(1, '\0');

    ManyLines m;
    for (int line = 1; line <= lines; ++line) {
        std::string id;
        if (chance(0.003)) {
            id.assign(4094 + upTo(4), '9'); // both sides of the limit
        } else {
            // Half of them full length, as in most files: runs of them are taken together.
            id.resize(chance(0.5) ? 15 : upTo(18));
            for (char& c : id) {
                c = static_cast<char>('0' + upTo(9));
            }
            if (!id.empty() && chance(0.05)) {
                id[upTo(id.size() - 1)] = others[upTo(others.size() - 1)];
            }
        }
        m.input += id;
        if (line < lines) {
            const bool crlf = chance(0.3);
            m.input += crlf ? "\r\n" : "\n";
            if (!crlf && !id.empty() && id.back() == '\r') {
                id.pop_back(); // its CR and the LF make the line end
            }
        }

        std::string text, message;
        if (id.size() > 4096) {
            id.clear();
            message = TooLong(line);
        } else {
            try {
                text = checknumber::CheckNumberText(checknumber::ComputeCheckNumber(id));
            } catch (const checknumber::ConversionError& e) {
                message = "line " + std::to_string(line) + ": " + e.what() + "\n";
            }
        }
        m.failures += message.empty() ? 0 : 1;
        m.out += id + "\t" + text + "\n";
        m.err += message;
        m.oneFile += id + "\t" + text + "\n" + message;
    }
    return m;
}

// Whole-text comparisons print megabytes on failure; the first difference is what helps.
std::string FirstDifference(const std::string& a, const std::string& b) {
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (a.size() == b.size() && at.first == a.end()) {
        return "none";
    }
    return "at byte " + std::to_string(at.first - a.begin()) + ": " +
           testing::PrintToString(std::string(at.first, std::min(at.first + 40, a.end()))) +
           " vs " +
           testing::PrintToString(std::string(at.second, std::min(at.second + 40, b.end())));
}

class CliLines : public testing::TestWithParam<Feed> {};

TEST_P(CliLines, MatchesTheLibraryLineByLine) {
    const ManyLines m = MakeManyLines(150000);
    ASSERT_GT(m.failures, 0);
    const Result r = RunCli({}, m.input, GetParam());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out == m.out) << "stdout differs " << FirstDifference(r.out, m.out);
    EXPECT_TRUE(r.err == m.err) << "stderr differs " << FirstDifference(r.err, m.err);
}

// The program chooses its workers by the machine's load: here, in this process, every count is
// tried whatever the load, on a file and a pipe, with output and messages apart and in one file.
TEST(CliPipeline, SameOutputForAnyNumberOfWorkers) {
    const ManyLines m = MakeManyLines(150000);
    TempFile in;
    in.Write(m.input);
    for (const unsigned workers : {1u, 2u, 3u, 8u}) {
        for (const Feed feed : {Feed::File, Feed::Pipe}) {
            for (const bool oneFile : {false, true}) {
                SCOPED_TRACE(std::to_string(workers) + " workers, " + testing::PrintToString(feed) +
                             (oneFile ? ", one file" : ""));
                ::lseek(in.fd(), 0, SEEK_SET);
                int pipeFds[2] = {-1, -1};
                std::thread feeder;
                if (feed == Feed::Pipe) {
                    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
                    feeder = std::thread(FeedPipe, in.fd(), pipeFds[1]);
                }
                TempFile out, err;
                bool failed = false;
                {
                    cli::OutputBuffer o(out.fd(), 1 << 18, "standard output");
                    cli::OutputBuffer e(err.fd(), 1024, "standard error");
                    failed = cli::CheckStream(feed == Feed::Pipe ? pipeFds[0] : in.fd(), o, e,
                                              workers, oneFile);
                    o.Flush();
                    e.Flush();
                }
                if (feeder.joinable()) {
                    feeder.join();
                    ::close(pipeFds[0]);
                }
                EXPECT_TRUE(failed);
                const std::string gotOut = out.Read(), gotErr = err.Read();
                const std::string& wantOut = oneFile ? m.oneFile : m.out;
                const std::string wantErr = oneFile ? "" : m.err;
                EXPECT_TRUE(gotOut == wantOut) << "output " << FirstDifference(gotOut, wantOut);
                EXPECT_TRUE(gotErr == wantErr) << "messages " << FirstDifference(gotErr, wantErr);
            }
        }
    }
}

// Over many reads, where a character's units and bytes are cut anywhere: UTF-16 with its mark
// gives what its UTF-8 gives.
TEST_P(CliLines, Utf16AsItsUtf8) {
    std::mt19937 rng(20261219);
    const std::vector<std::string> others = {"\xDB\xB5", "\xF0\x9F\x98\x80", "\xE2\x80\x8E", "a",
                                             "\t",       "\xEF\xBB\xBF"};
    std::string text = "1\n"; // not a mark at the start, which only UTF-8 would skip
    for (int line = 0; line < 60000; ++line) {
        const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 17)(rng);
        for (std::size_t k = 0; k < size; ++k) {
            text += std::bernoulli_distribution(0.02)(rng)
                        ? others[std::uniform_int_distribution<std::size_t>(0, 5)(rng)]
                        : std::string(1, static_cast<char>('0' + rng() % 10));
        }
        text += std::bernoulli_distribution(0.3)(rng) ? "\r\n" : "\n";
    }
    const Result utf8 = RunCli({}, text, GetParam());
    ASSERT_EQ(utf8.exitCode, 1);
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "UTF-16 BE" : "UTF-16 LE");
        const Result r = RunCli({}, Utf16(text, bigEndian), GetParam());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out == utf8.out) << "stdout differs " << FirstDifference(r.out, utf8.out);
        EXPECT_TRUE(r.err == utf8.err) << "stderr differs " << FirstDifference(r.err, utf8.err);
    }
}

INSTANTIATE_TEST_SUITE_P(Feeds, CliLines, testing::Values(Feed::File, Feed::Pipe),
                         [](const auto& info) { return testing::PrintToString(info.param); });

} // namespace
