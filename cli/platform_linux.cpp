/*
 * Does the operating system's part with POSIX calls and keeps no state between them. Read and
 * Write retry interrupted calls and wait through AwaitReady when a non-blocking descriptor is not
 * ready; other errors become exceptions. RegularFile gives the bounds for ReadAt, which leaves the
 * file position alone, so SeekTo has to move it separately. FreeProcessors weighs the affinity
 * mask against the load that RunningThreads finds.
 */
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sched.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace cli::platform {
namespace {

// A descriptor that another program has made non-blocking is waited on, not given up.
void AwaitReady(int fd, short events) {
    pollfd p{fd, events, 0};
    // No time limit; a signal merely restarts the wait.
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

// Threads that are runnable on the whole machine right now, from /proc/stat; 0 if unknown.
unsigned RunningThreads() {
    std::FILE* f = std::fopen("/proc/stat", "re");
    if (f == nullptr) {
        return 0;
    }
    unsigned running = 0;
    char line[256];
    // A line longer than the buffer arrives in pieces, which do no harm: a piece counts only if it
    // begins with the label.
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "procs_running %u", &running) == 1) {
            break;
        }
    }
    std::fclose(f);
    return running;
}

} // namespace

std::size_t Read(int fd, char* into, std::size_t most) {
    for (;;) {
        const ssize_t got = ::read(fd, into, most);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            AwaitReady(fd, POLLIN);
        } else if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "cannot read standard input");
        }
    }
}

bool RegularFile(int fd, std::uint64_t& offset, std::uint64_t& size) {
    struct stat st {};
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    // A pipe has no position, so lseek gives -1. A file already at its end is refused too, which
    // also keeps size above offset.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || at < 0 || st.st_size <= at) {
        return false;
    }
    offset = static_cast<std::uint64_t>(at);
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

std::size_t ReadAt(int fd, char* into, std::size_t most, std::uint64_t offset) {
    for (;;) {
        const ssize_t got = ::pread(fd, into, most, static_cast<off_t>(offset));
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "cannot read standard input");
        }
    }
}

void SeekTo(int fd, std::uint64_t offset) {
    ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
}

bool InputWaiting(int fd) {
    pollfd p{fd, POLLIN, 0};
    // A hang-up or error counts as well, since a read then returns without waiting.
    return ::poll(&p, 1, 0) > 0;
}

void Write(int fd, const char* data, std::size_t size, const std::string& what) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n >= 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            AwaitReady(fd, POLLOUT);
        } else if (errno == EPIPE) {
            throw std::runtime_error(what + ": broken pipe"); // with SIGPIPE ignored
        } else if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "cannot write " + what);
        }
    }
}

// Other runnable threads are taken to be spread evenly over the machine, so a process held to
// 2 of 16 processors while 8 others run counts 1 of its 2 as free.
unsigned FreeProcessors() {
    // hardware_concurrency may return 0, and `machine` is a divisor below.
    const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
    unsigned ours = machine;
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        ours = static_cast<unsigned>(CPU_COUNT(&set));
    }
    const unsigned running = RunningThreads();
    // The cap keeps `machine - others` from wrapping below zero.
    const unsigned others = running > 1 ? std::min(running - 1, machine) : 0; // not ourselves
    // Adding half the divisor rounds to the nearest: 4 of 16 processors with 5 others running give
    // (4 * 11 + 8) / 16 = 3.
    const unsigned free = (ours * (machine - others) + machine / 2) / machine;
    return std::clamp(free, 1u, ours);
}

bool SameFile(int a, int b) {
    struct stat sa {
    }, sb{};
    // An inode number is unique only within its device, so both must match.
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void UseBinaryStandardStreams() {}

std::vector<std::string> Arguments(int argc, char** argv) {
    // With argc 0 both ends are argv, giving an empty list.
    return {argv + std::min(argc, 1), argv + argc};
}

bool AsksForHelp(std::string_view) {
    return false;
}

} // namespace cli::platform
