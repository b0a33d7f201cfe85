// Worker threads check blocks of whole lines and the calling thread writes their output in
// input order, so that the library's cost per line is shared among the cores. A regular file is
// read by every worker at once, each its own range; any other input is read one block at a time,
// in turn.
#include "blocks.h"
#include "checker.h"
#include "checknumber/checknumber.h"

#include <atomic>
#include <cerrno>
#include <exception>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace cli {
namespace {

// Large enough to keep system calls and hand-overs rare, small enough to stay in cache.
constexpr std::size_t kReadSize = std::size_t{1} << 18;

// Input and output buffers have this much more, so that a short identifier is copied with one
// fixed-size move that may run past its end.
constexpr std::size_t kSlack = 16;

// Identifiers are mostly shorter than 16 bytes, where a call to memcpy, or the block move the
// compiler puts in its place, costs more than the copy.
inline void CopyShort(char* to, const char* from, std::size_t size) {
    if (size >= 8 && size <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4 && size < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size < 4) {
        for (std::size_t i = 0; i < size; ++i) {
            to[i] = from[i];
        }
    } else {
        std::memcpy(to, from, size);
    }
}

struct Failure {
    std::size_t outputEnd; // the output up to the end of the failing line's own
    std::uint64_t line;    // within the block
    std::size_t messageBegin;
    std::size_t messageSize;
};

// One block's results, kept until they are written.
struct Job {
    alignas(64) std::atomic<std::uint64_t> done{0}; // ticket + 1 once checked
    bool last = false;                              // no block: the input has ended
    std::exception_ptr error;                       // why it ended, when reading failed
    std::unique_ptr<char[]> output;
    std::size_t outputCapacity = 0;
    std::size_t outputSize = 0;
    std::uint64_t lines = 0;
    std::vector<Failure> failures; // cleared, not freed, between blocks
    std::string messages;
};

// Writes a block's output. Its buffer holds four times the input (an empty line gives
// "<TAB>00\n"), so only a text longer than two characters, which the library does not give,
// can make it grow.
class JobSink {
public:
    JobSink(Job& job, const CheckTexts& texts, std::string& spare)
        : job_(job), texts_(texts), spare_(spare) {}

    // `identifier` lies in a block buffer with kSlack bytes after its end.
    void Line(std::string_view identifier, std::uint64_t number) {
        std::int32_t checkNumber = 0;
        try {
            checkNumber = checknumber::ComputeCheckNumber(identifier);
        } catch (const checknumber::ConversionError& e) {
            Put(identifier, {});
            Fail(number, e.what());
            return;
        }
        const char* suffix = texts_.Suffix(checkNumber);
        const std::size_t size = identifier.size() + 4;
        if (suffix != nullptr && identifier.size() <= kSlack &&
            job_.outputCapacity - job_.outputSize >= size) {
            char* p = job_.output.get() + job_.outputSize;
            std::memcpy(p, identifier.data(), kSlack);
            std::memcpy(p + identifier.size(), suffix, 4);
            job_.outputSize += size;
            return;
        }
        Put(identifier, texts_.Get(checkNumber, spare_));
    }

    void TooLong(std::uint64_t number) {
        // Echoing it could mean megabytes; an empty field still keeps the line's place.
        Put({}, {});
        Fail(number, kTooLongMessage);
    }

private:
    void Put(std::string_view identifier, std::string_view text) {
        const std::size_t size = identifier.size() + text.size() + 2;
        if (job_.outputCapacity - job_.outputSize < size) {
            Grow(size);
        }
        char* p = job_.output.get() + job_.outputSize;
        CopyShort(p, identifier.data(), identifier.size());
        p += identifier.size();
        *p++ = '\t';
        CopyShort(p, text.data(), text.size());
        p[text.size()] = '\n';
        job_.outputSize += size;
    }

    void Grow(std::size_t size) {
        const std::size_t capacity = 2 * (job_.outputCapacity + size);
        auto output = std::make_unique_for_overwrite<char[]>(capacity + kSlack);
        std::memcpy(output.get(), job_.output.get(), job_.outputSize);
        job_.output = std::move(output);
        job_.outputCapacity = capacity;
    }

    void Fail(std::uint64_t number, std::string_view message) {
        job_.failures.push_back({job_.outputSize, number, job_.messages.size(), message.size()});
        job_.messages += message;
    }

    Job& job_;
    const CheckTexts& texts_;
    std::string& spare_;
};

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Set on the counters that threads wait on, so that a wait ends when the run is stopped.
constexpr std::uint64_t kStopped = std::uint64_t{1} << 63;

// Spins a little first: the wait is often a few microseconds, less than going to sleep and
// being woken costs. Not longer: spinning threads slow the others down on a busy machine.
template <class Ready> std::uint64_t Await(const std::atomic<std::uint64_t>& word, Ready ready) {
    for (int spin = 0; spin < 2048; ++spin) {
        const std::uint64_t value = word.load(std::memory_order_acquire);
        if ((value & kStopped) != 0 || ready(value)) {
            return value;
        }
        Pause();
    }
    for (;;) {
        const std::uint64_t value = word.load(std::memory_order_acquire);
        if ((value & kStopped) != 0 || ready(value)) {
            return value;
        }
        word.wait(value, std::memory_order_acquire);
    }
}

[[noreturn]] void ThrowReadError() {
    throw std::system_error(errno, std::generic_category(), "cannot read standard input");
}

// Each worker takes the next ticket, reads the ticket's block into a buffer of its own (so the
// block is in its cache when it checks it), checks it into the ticket's slot and takes another;
// the calling thread writes the slots in ticket order.
class Pipeline {
public:
    Pipeline(int fd, OutputBuffer& out, OutputBuffer& err, unsigned workers)
        : fd_(fd), out_(out), err_(err), slots_(2 * workers + 2), reader_(kMaxIdentifierBytes) {
        struct stat st {};
        const off_t offset = ::lseek(fd, 0, SEEK_CUR);
        // A file that says it is empty may not be (those in /proc): it is read as a stream.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && offset >= 0 && st.st_size > offset) {
            fileBegin_ = static_cast<std::uint64_t>(offset);
            fileEnd_ = static_cast<std::uint64_t>(st.st_size);
        }
        for (Job& job : slots_) {
            job.outputCapacity = 4 * InputBufferSize();
            job.output = std::make_unique_for_overwrite<char[]>(job.outputCapacity + kSlack);
        }
        if (IsFile()) {
            // No thread without a range of its own to read.
            const std::uint64_t ranges = (fileEnd_ - fileBegin_ + kReadSize - 1) / kReadSize;
            workers = static_cast<unsigned>(std::min<std::uint64_t>(workers, ranges));
        }
        for (unsigned i = 0; i < workers; ++i) {
            threads_.emplace_back(&Pipeline::Work, this);
        }
    }

    ~Pipeline() {
        Stop();
        for (std::thread& thread : threads_) {
            thread.join(); // the one reading a stream may first have to see its read return
        }
    }

    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    bool WriteAll() {
        try {
            for (std::uint64_t ticket = 0;; ++ticket) {
                Job& job = slots_[ticket % slots_.size()];
                Await(job.done, [&](std::uint64_t done) { return done == ticket + 1; });
                if (job.last) {
                    if (job.error) {
                        std::rethrow_exception(job.error);
                    }
                    break;
                }
                Write(job);
                written_.store(ticket + 1, std::memory_order_release);
                written_.notify_all();
            }
        } catch (...) {
            Stop();
            throw;
        }
        if (IsFile()) {
            // As if read through, for whoever reads the descriptor next.
            ::lseek(fd_, static_cast<off_t>(fileEnd_), SEEK_SET);
        }
        return anyFailed_;
    }

private:
    bool IsFile() const { return fileEnd_ > 0; }

    std::size_t InputBufferSize() const {
        return IsFile() ? kReadSize + kMaxIdentifierBytes + 3 : reader_.BufferSize(kReadSize);
    }

    void Stop() {
        written_.fetch_or(kStopped);
        readTurn_.fetch_or(kStopped);
        written_.notify_all();
        readTurn_.notify_all();
    }

    // The ticket's range of the file: a whole number of reads, no turn to wait for.
    bool ReadRange(std::uint64_t ticket, char* buffer, Block& block) {
        const std::uint64_t begin = fileBegin_ + ticket * kReadSize;
        if (begin >= fileEnd_) {
            return false;
        }
        const std::uint64_t first = ticket > 0 ? begin - 1 : begin;
        const std::uint64_t end = std::min(begin + kReadSize, fileEnd_);
        const std::uint64_t limit = std::min(end + kMaxIdentifierBytes + 2, fileEnd_);
        std::size_t got = 0;
        while (got < limit - first) {
            const ssize_t n =
                ::pread(fd_, buffer + got, limit - first - got, static_cast<off_t>(first + got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                ThrowReadError();
            }
            if (n == 0) {
                break; // the file has shrunk since we looked
            }
            got += static_cast<std::size_t>(n);
        }
        if (first + got <= begin) {
            return false;
        }
        const std::uint64_t rangeEnd = std::min(end, first + got);
        block = BlockOfRange(std::string_view(buffer, got), ticket > 0, rangeEnd - begin);
        return true;
    }

    std::size_t ReadOnce(char* into, std::size_t most) {
        for (;;) {
            const ssize_t got = ::read(fd_, into, most);
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            if (errno != EINTR) {
                ThrowReadError();
            }
        }
    }

    // A pipe gives at most its own buffer per read: what is already waiting is taken as well, so
    // that a block is worth handing over, but nothing more is waited for, since whoever types
    // lines waits for their answers.
    std::size_t ReadStream(char* into, std::size_t most) {
        std::size_t got = ReadOnce(into, most);
        int waiting = 0;
        while (got > 0 && got < most && ::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0) {
            const std::size_t more = ReadOnce(into + got, most - got);
            if (more == 0) {
                break;
            }
            got += more;
        }
        return got;
    }

    // The next block of a stream, read in ticket order.
    bool ReadInTurn(std::uint64_t ticket, char* buffer, Block& block, std::exception_ptr& error) {
        if (Await(readTurn_, [&](std::uint64_t turn) { return turn == ticket; }) & kStopped) {
            return false;
        }
        bool more = false;
        if (!streamEnded_) {
            try {
                const auto read = [this](char* into, std::size_t most) {
                    return ReadStream(into, most);
                };
                more = reader_.Next(read, buffer, kReadSize, block);
            } catch (...) {
                error = std::current_exception();
            }
            streamEnded_ = !more;
        }
        readTurn_.fetch_add(1, std::memory_order_release); // keeps kStopped
        readTurn_.notify_all();
        return more;
    }

    void Work() {
        // Zeroed, so that the slack copied with an identifier is never uninitialised memory.
        const auto input = std::make_unique<char[]>(InputBufferSize() + kSlack);
        std::string spare;
        const std::uint64_t slots = slots_.size();
        for (;;) {
            const std::uint64_t ticket = nextTicket_.fetch_add(1);
            Job& job = slots_[ticket % slots];
            if (Await(written_, [&](std::uint64_t w) { return ticket < w + slots; }) & kStopped) {
                return;
            }
            Block block;
            std::exception_ptr error;
            bool more = false;
            if (IsFile()) {
                try {
                    more = ReadRange(ticket, input.get(), block);
                } catch (...) {
                    error = std::current_exception();
                }
            } else {
                more = ReadInTurn(ticket, input.get(), block, error);
            }
            job.last = !more;
            job.error = error;
            if (more) {
                job.outputSize = 0;
                job.failures.clear();
                job.messages.clear();
                try {
                    JobSink sink(job, texts_, spare);
                    job.lines = SplitBlock(block, kMaxIdentifierBytes, sink);
                } catch (...) {
                    // Out of memory, say: the writer reports it and ends the run here.
                    job.last = true;
                    job.error = std::current_exception();
                    more = false;
                }
            }
            job.done.store(ticket + 1, std::memory_order_release);
            job.done.notify_all();
            if (!more) {
                return;
            }
        }
    }

    void Write(const Job& job) {
        std::size_t written = 0;
        for (const Failure& failure : job.failures) {
            out_.Write(std::string_view(job.output.get() + written, failure.outputEnd - written));
            written = failure.outputEnd;
            WriteFailure(
                out_, err_, lines_ + failure.line,
                std::string_view(job.messages).substr(failure.messageBegin, failure.messageSize));
            anyFailed_ = true;
        }
        out_.Write(std::string_view(job.output.get() + written, job.outputSize - written));
        lines_ += job.lines;
    }

    const int fd_;
    OutputBuffer& out_;
    OutputBuffer& err_;
    const CheckTexts texts_;
    std::vector<Job> slots_; // a ring: ticket n in slots_[n % size]
    std::uint64_t fileBegin_ = 0;
    std::uint64_t fileEnd_ = 0; // 0 unless a regular file is read in ranges

    alignas(64) std::atomic<std::uint64_t> nextTicket_{0};
    alignas(64) std::atomic<std::uint64_t> readTurn_{0}; // the ticket that may read a stream
    alignas(64) std::atomic<std::uint64_t> written_{0};  // tickets written, in order

    // Only the thread holding the read turn touches these; the turn passes them on.
    BlockReader reader_;
    bool streamEnded_ = false;

    // The writing thread's alone.
    std::uint64_t lines_ = 0;
    bool anyFailed_ = false;

    std::vector<std::thread> threads_;
};

} // namespace

bool CheckStream(int fd, OutputBuffer& out, OutputBuffer& err, unsigned workers) {
    Pipeline pipeline(fd, out, err, workers == 0 ? 1 : workers);
    return pipeline.WriteAll();
}

} // namespace cli
