// Worker threads check blocks of whole lines and the calling thread writes each block's results
// in input order, so that the cost per line is shared among the processors. A regular file is
// read by the workers, each its own range, since one thread copying the input would be as slow
// as the rest together; any other input is read by the calling thread, which then never waits in
// a read while output fails. With one worker the calling thread does it all. Workers number
// failing lines themselves: each block's lines are counted before it is checked, and a block
// knows its first line's number once every block before it is counted.
#include "blocks.h"
#include "checker.h"
#include "checknumber/checknumber.h"
#include "checknumber/digit_line.h"
#include "input.h"
#include "platform.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace cli {
namespace {

// Large enough to keep system calls and hand-overs rare, small enough to stay in cache.
constexpr std::size_t kReadSize = std::size_t{1} << 17;

// Input and output buffers have this much more, so that a short identifier is copied with one
// fixed-size move that may run past its end.
constexpr std::size_t kSlack = 16;

// A range of a file is read to an address as far into its 64 bytes as the range's offset is
// into the file's: the system copies from its cached pages several times slower, on some
// processors, between addresses that are not aligned alike.
constexpr std::size_t kCopyAlignment = 64;

// A block's output and messages are held up to these before they are written: the rest of the
// block is checked afterwards. Output is at most four times the input (an empty line gives
// "<TAB>00\n"); a message is some 45 bytes, three times a full-length identifier's line, so only
// runs of failing lines much shorter than that fill their buffer before the block ends.
constexpr std::size_t kOutputCapacity = 4 * kReadSize;
constexpr std::size_t kMessageCapacity = 4 * kReadSize;

// A line of 15 digits and its LF, and its output line: the digits, a TAB, two digits, a LF.
constexpr std::size_t kDigitLine = 16;
constexpr std::size_t kDigitLineOutput = 19;

// More gain little: the output is written by one thread.
constexpr unsigned kMostWorkers = 8;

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

struct Buffer {
    explicit Buffer(std::size_t capacity)
        : data(std::make_unique_for_overwrite<char[]>(capacity + kSlack)), capacity(capacity) {}
    char* End() { return data.get() + size; }
    std::size_t Room() const { return capacity - size; }
    std::string_view Text() const { return {data.get(), size}; }

    std::unique_ptr<char[]> data;
    std::size_t capacity;
    std::size_t size = 0;
};

// One block on its way from the input to the output.
struct Slot {
    explicit Slot(std::size_t inputSize)
        // Zeroed, so that the slack copied with an identifier is never uninitialised memory.
        : input(std::make_unique<char[]>(inputSize + kSlack + kCopyAlignment)),
          output(kOutputCapacity), messages(kMessageCapacity) {}

    std::unique_ptr<char[]> input;
    bool loaded = false; // false: a range of the file, still to be read
    Block block;
    std::size_t begin = 0;     // where in the block checking goes on
    std::uint64_t checked = 0; // lines of the block checked so far
    std::exception_ptr error;  // why reading failed
    Buffer output;
    Buffer messages; // unused when they go with the output
    bool failed = false;

    // Under the pipeline's mutex.
    std::uint64_t ticket = 0; // the block's place in the input
    bool done = false;
    std::uint64_t lines = 0; // in the block, once `counted`
    bool counted = false;
    std::uint64_t firstLine = 0; // the number of its first line, once `numbered`
    bool numbered = false;
};

class Pipeline;

// Checks a slot's lines from where it stands, until they are done or its buffers are full.
class LineChecker {
public:
    LineChecker(Pipeline& pipeline, Slot& slot, std::string& spare, bool merged);

    // `identifier` lies in a block buffer with kSlack bytes after its end.
    bool Line(std::string_view identifier) {
        if (!Fits(identifier.size())) {
            return false;
        }
        const std::int32_t checkNumber = checknumber::CheckIdentifier(identifier);
        ++slot_.checked;
        if (checkNumber < 0) [[unlikely]] {
            Put(identifier, {});
            messages_.size +=
                FormatFailure(messages_.End(), Number(), checknumber::FailingCharacter(identifier));
            slot_.failed = true;
            return true;
        }
        const char* suffix = texts_.Suffix(checkNumber);
        if (suffix != nullptr && identifier.size() <= kSlack) [[likely]] {
            char* p = slot_.output.End();
            std::memcpy(p, identifier.data(), kSlack);
            std::memcpy(p + identifier.size(), suffix, 4);
            slot_.output.size += identifier.size() + 4;
            return true;
        }
        Put(identifier, texts_.Get(checkNumber, spare_));
        return true;
    }

    // The lines of 15 digits and a LF from `p` on, or of 15 digits and a CR LF, while the output
    // has room: returns where the first other line starts (`p` when it is the first), for Line to
    // take. Files have one kind of line end or the other; each kind has its loop.
    const char* DigitLines(const char* p, const char* end) {
        if (!texts_.AllTwoCharacters()) {
            return p;
        }
        return p[checknumber::kLength] == '\n' ? DigitLinesEndingWith<false>(p, end)
                                               : DigitLinesEndingWith<true>(p, end);
    }

    bool TooLong() {
        if (!Fits(0)) {
            return false;
        }
        ++slot_.checked;
        // Echoing it could mean megabytes; an empty field still keeps the line's place.
        Put({}, {});
        messages_.size += FormatTooLong(messages_.End(), Number());
        slot_.failed = true;
        return true;
    }

private:
    template <bool kCrLf> const char* DigitLinesEndingWith(const char* p, const char* end) {
        constexpr std::size_t kSize = kDigitLine + (kCrLf ? 1 : 0);
        // Each output line takes 19 bytes and writes 20, which the buffer's slack allows.
        const auto most = std::min(static_cast<std::size_t>(end - p) / kSize,
                                   slot_.output.Room() / kDigitLineOutput);
        const char* const stop = p + most * kSize;
        char* out = slot_.output.End();
        const char* line = p;
        for (; line != stop; line += kSize, out += kDigitLineOutput) {
            if (kCrLf && line[kDigitLine] != '\n') {
                break;
            }
            const std::int32_t checkNumber = checknumber::CheckDigitLine(line, kCrLf ? '\r' : '\n');
            if (checkNumber < 0) {
                break;
            }
            // The digits and their line end, which the number's TAB then covers.
            std::memcpy(out, line, kDigitLine);
            std::memcpy(out + checknumber::kLength, texts_.SuffixOf(checkNumber), 4);
        }
        const auto taken = static_cast<std::size_t>(line - p) / kSize;
        slot_.checked += taken;
        slot_.output.size += taken * kDigitLineOutput;
        return line;
    }

    // Room for the line's output, any text of a check number, and its message.
    bool Fits(std::size_t size) const {
        const std::size_t line = size + kSlack + 16 + (merged_ ? kMaxMessage : 0);
        return slot_.output.Room() >= line && messages_.Room() >= kMaxMessage;
    }

    // The number of the line just checked; only a failing line needs it.
    std::uint64_t Number();

    void Put(std::string_view identifier, std::string_view text) {
        char* p = slot_.output.End();
        CopyShort(p, identifier.data(), identifier.size());
        p += identifier.size();
        *p++ = '\t';
        CopyShort(p, text.data(), text.size());
        p[text.size()] = '\n';
        slot_.output.size += identifier.size() + text.size() + 2;
    }

    Pipeline& pipeline_;
    Slot& slot_;
    const CheckTexts& texts_;
    std::string& spare_;
    const bool merged_;
    Buffer& messages_;
    std::uint64_t firstLine_ = 0; // 0 until known
};

class Pipeline {
public:
    Pipeline(Input& input, OutputBuffer& out, OutputBuffer& err, unsigned workers, bool merged)
        : input_(input), fd_(input.Descriptor()), out_(out), err_(err), merged_(merged),
          reader_(kMaxIdentifierBytes) {
        if (input.Ranges(fileBegin_, fileEnd_)) {
            const std::uint64_t ranges = (fileEnd_ - fileBegin_ + kReadSize - 1) / kReadSize;
            workers = static_cast<unsigned>(std::min<std::uint64_t>(workers, ranges));
        }
        workers = std::min(workers, kMostWorkers);
        // One block for each worker, one being written and one waiting for a worker.
        const unsigned slots = workers > 1 ? workers + 2 : 1;
        const std::size_t inputSize =
            std::max(reader_.BufferSize(kReadSize), kReadSize + kMaxIdentifierBytes + 3);
        for (unsigned i = 0; i < slots; ++i) {
            slots_.push_back(std::make_unique<Slot>(inputSize));
        }
        // The calling thread is one of them: it checks blocks while it waits for one to write.
        // A thread the system cannot start (out of memory or threads) only leaves fewer workers.
        threads_.reserve(workers);
        for (unsigned i = 1; workers > 1 && i < workers; ++i) {
            try {
                threads_.emplace_back(&Pipeline::Work, this);
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    ~Pipeline() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        queued_.notify_all();
        numbered_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join(); // after the block in hand, at most
        }
    }

    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    bool Run() {
        const std::size_t count = slots_.size();
        std::uint64_t read = 0, written = 0; // blocks so far
        bool ended = false;
        for (;;) {
            // Reading ahead only while input is waiting: before a read that may wait, whatever
            // is checked is written, for whoever waits for it.
            if (!ended && read - written < count &&
                (read == written || IsFile() || input_.Waiting())) {
                Slot& slot = *slots_[read % count];
                {
                    const std::lock_guard lock(mutex_);
                    slot.ticket = read;
                    slot.counted = slot.numbered = false;
                }
                if (IsFile()) {
                    ended = fileBegin_ + (read + 1) * kReadSize >= fileEnd_;
                    slot.loaded = false;
                } else if (reader_.Next(
                               [this](char* into, std::size_t most) { return Read(into, most); },
                               slot.input.get(), kReadSize, slot.block)) {
                    slot.loaded = true;
                } else {
                    ended = true;
                    continue;
                }
                slot.begin = 0;
                slot.checked = 0;
                slot.error = nullptr;
                Queue(slot);
                ++read;
            } else if (read != written) {
                Slot& slot = *slots_[written % count];
                Await(slot);
                if (slot.error) {
                    std::rethrow_exception(slot.error);
                }
                Write(slot);
                if (slot.begin < slot.block.size) {
                    Queue(slot, true); // the rest of the block, before any other
                } else {
                    ++written;
                }
            } else {
                if (IsFile()) {
                    // As if read through, for whoever reads the descriptor next.
                    platform::SeekTo(fd_, fileEnd_);
                }
                return anyFailed_;
            }
        }
    }

    // The number of the block's first line, waiting for the blocks before it to be counted.
    std::uint64_t FirstLine(const Slot& slot) {
        std::unique_lock lock(mutex_);
        numbered_.wait(lock, [&] { return slot.numbered || stopped_; });
        return slot.firstLine;
    }

    const CheckTexts& Texts() const { return texts_; }

private:
    bool IsFile() const { return fileEnd_ > 0; }

    // What is already waiting in a pipe is taken as well, so that a block is worth handing
    // over, but nothing more is waited for.
    std::size_t Read(char* into, std::size_t most) {
        std::size_t got = input_.Read(into, most);
        while (got > 0 && got + kSmallestRead <= most && input_.Waiting()) {
            const std::size_t more = input_.Read(into + got, most - got);
            if (more == 0) {
                break;
            }
            got += more;
        }
        return got;
    }

    // The ticket's range of the file, with the bytes around it that BlockOfRange needs.
    void ReadRange(Slot& slot) {
        const std::uint64_t begin = fileBegin_ + slot.ticket * kReadSize;
        const std::uint64_t first = slot.ticket > 0 ? begin - 1 : begin;
        const std::uint64_t end = std::min(begin + kReadSize, fileEnd_);
        const std::uint64_t limit = std::min(end + kMaxIdentifierBytes + 2, fileEnd_);
        const auto at = reinterpret_cast<std::uintptr_t>(slot.input.get());
        char* const buffer =
            slot.input.get() + ((static_cast<std::uintptr_t>(first) - at) % kCopyAlignment);
        std::size_t got = 0;
        while (got < limit - first) {
            const std::size_t n =
                platform::ReadAt(fd_, buffer + got, limit - first - got, first + got);
            if (n == 0) {
                break; // the file has shrunk since we looked
            }
            got += n;
        }
        slot.block = Block{buffer, 0, false};
        if (first + got > begin) {
            const std::uint64_t rangeEnd = std::min(end, first + got);
            slot.block =
                BlockOfRange(std::string_view(buffer, got), slot.ticket > 0, rangeEnd - begin);
        }
    }

    void Queue(Slot& slot, bool first = false) {
        slot.output.size = 0;
        slot.messages.size = 0;
        slot.failed = false;
        if (threads_.empty()) {
            Check(slot, spare_);
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            slot.done = false;
            if (first) {
                queue_.push_front(&slot);
            } else {
                queue_.push_back(&slot);
            }
        }
        queued_.notify_one();
    }

    // Rather than sleep until the block is checked, checks those waiting for a worker (the
    // block itself, maybe): a hand-over between threads costs as much as checking many lines.
    void Await(Slot& slot) {
        if (threads_.empty()) {
            return;
        }
        std::unique_lock lock(mutex_);
        while (!slot.done) {
            if (queue_.empty()) {
                checked_.wait(lock);
                continue;
            }
            CheckFirstQueued(lock, spare_);
        }
    }

    // Takes the first block of the queue and checks it, outside the lock that `lock` holds.
    void CheckFirstQueued(std::unique_lock<std::mutex>& lock, std::string& spare) {
        Slot& slot = *queue_.front();
        queue_.pop_front();
        lock.unlock();
        Check(slot, spare);
        lock.lock();
        slot.done = true;
    }

    // Reads the slot's range when it has not been, counts its lines when they have not been, and
    // checks what it can.
    void Check(Slot& slot, std::string& spare) {
        if (!slot.loaded) {
            slot.loaded = true;
            try {
                ReadRange(slot);
            } catch (...) {
                slot.error = std::current_exception();
                slot.block = Block{};
            }
        }
        if (!slot.counted) {
            Count(slot, CountLines(slot.block));
        }
        LineChecker checker(*this, slot, spare, merged_);
        slot.begin = SplitBlock(slot.block, slot.begin, kMaxIdentifierBytes, checker);
    }

    // Blocks are numbered in input order as soon as every block before them is counted.
    void Count(Slot& slot, std::uint64_t lines) {
        const std::lock_guard lock(mutex_);
        slot.lines = lines;
        slot.counted = true;
        bool any = false;
        for (;;) {
            Slot& next = *slots_[numberedBlocks_ % slots_.size()];
            if (next.ticket != numberedBlocks_ || !next.counted) {
                break;
            }
            next.firstLine = linesBefore_ + 1;
            next.numbered = true;
            linesBefore_ += next.lines;
            ++numberedBlocks_;
            any = true;
        }
        if (any) {
            numbered_.notify_all();
        }
    }

    void Work() {
        std::string spare;
        std::unique_lock lock(mutex_);
        for (;;) {
            queued_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
            if (stopped_) {
                return;
            }
            CheckFirstQueued(lock, spare);
            checked_.notify_one();
        }
    }

    void Write(Slot& slot) {
        out_.Write(slot.output.Text());
        if (slot.messages.size > 0) {
            err_.Write(slot.messages.Text());
        }
        anyFailed_ = anyFailed_ || slot.failed;
    }

    Input& input_;
    const int fd_;
    OutputBuffer& out_;
    OutputBuffer& err_;
    const bool merged_;
    const CheckTexts texts_;
    std::uint64_t fileBegin_ = 0;
    std::uint64_t fileEnd_ = 0;                // 0 unless a regular file is read in ranges
    BlockReader reader_;                       // for any other input
    std::vector<std::unique_ptr<Slot>> slots_; // a ring: block n in slots_[n % size]
    std::string spare_;                        // the calling thread's, for Check
    bool anyFailed_ = false;

    std::mutex mutex_;
    std::condition_variable queued_;   // a slot is in queue_, or stopped_
    std::condition_variable checked_;  // a slot is done
    std::condition_variable numbered_; // a block has its first line's number, or stopped_
    std::deque<Slot*> queue_;
    std::uint64_t numberedBlocks_ = 0; // in input order
    std::uint64_t linesBefore_ = 0;    // in those blocks
    bool stopped_ = false;
    std::vector<std::thread> threads_;
};

LineChecker::LineChecker(Pipeline& pipeline, Slot& slot, std::string& spare, bool merged)
    : pipeline_(pipeline), slot_(slot), texts_(pipeline.Texts()), spare_(spare), merged_(merged),
      messages_(merged ? slot.output : slot.messages) {}

std::uint64_t LineChecker::Number() {
    if (firstLine_ == 0) {
        firstLine_ = pipeline_.FirstLine(slot_);
    }
    return firstLine_ + slot_.checked - 1;
}

} // namespace

bool CheckStream(int fd, OutputBuffer& out, OutputBuffer& err, unsigned workers, bool sameFile) {
    Input input(fd);
    Pipeline pipeline(input, out, err, workers, sameFile);
    return pipeline.Run();
}

} // namespace cli
