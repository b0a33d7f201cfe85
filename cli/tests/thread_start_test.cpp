// The pipeline when the system refuses some of its worker threads (out of memory or of threads):
// pthread_create is taken over in this program, so that the n-th start fails as it would there.
#include "checker.h"
#include "checknumber/checknumber.h"
#include "output_buffer.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace {

std::atomic<int> allowedStarts{-1}; // below 0: every start goes through
std::atomic<int> startsTried{0};

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    startsTried.fetch_add(1);
    if (allowedStarts.load() >= 0 && allowedStarts.fetch_sub(1) <= 0) {
        return EAGAIN;
    }
    return real(thread, attr, start, arg);
}

namespace {

// An unlinked file of `text`, from its start.
int FileOf(const std::string& text) {
    char path[] = "/tmp/thread_start_test_XXXXXX";
    const int fd = ::mkostemp(path, O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    ::unlink(path);
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ::close(fd);
        return -1;
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string ReadAll(int fd) {
    std::string text;
    char chunk[65536];
    ::lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0) {
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

// With none, one or some of its seven threads started, the run checks every line, in order.
TEST(CliPipeline, GoesOnWithTheWorkersThatStarted) {
    std::string input, want;
    for (int line = 0; line < 200000; ++line) { // many blocks: one for each of 8 workers
        const std::string id = std::to_string(100000000000000LL + line * 7919LL);
        input += id + "\n";
        want +=
            id + "\t" + checknumber::CheckNumberText(checknumber::ComputeCheckNumber(id)) + "\n";
    }
    const int in = FileOf(input);
    ASSERT_GE(in, 0);
    for (const int allowed : {0, 1, 3}) {
        SCOPED_TRACE(std::to_string(allowed) + " threads started");
        const int out = FileOf(""), err = FileOf("");
        ASSERT_GE(out, 0);
        ASSERT_GE(err, 0);
        ::lseek(in, 0, SEEK_SET);
        startsTried = 0;
        allowedStarts = allowed;
        bool failed = true;
        EXPECT_NO_THROW({
            cli::OutputBuffer o(out, 1 << 18, "standard output");
            cli::OutputBuffer e(err, 1024, "standard error");
            failed = cli::CheckStream(in, o, e, 8, false);
            o.Flush();
            e.Flush();
        });
        allowedStarts = -1;
        EXPECT_GT(startsTried.load(), allowed); // a start was refused
        EXPECT_FALSE(failed);
        EXPECT_TRUE(ReadAll(out) == want);
        EXPECT_EQ(ReadAll(err), "");
        ::close(out);
        ::close(err);
    }
    ::close(in);
}

} // namespace
