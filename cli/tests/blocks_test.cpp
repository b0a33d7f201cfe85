// Both ways of cutting input into blocks, against a plain split of the whole text, with a small
// limit and small reads so that line ends, CRs and the limit fall at every place relative to
// the reads; blocks split in one pass or in several, and counted.
#include "blocks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Event {
    std::uint64_t number;
    bool tooLong;
    std::string line;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
    os << e.number << ' ';
    if (e.tooLong) {
        return os << "too long";
    }
    return os << testing::PrintToString(e.line);
}

std::vector<Event> Expected(const std::string& input, std::size_t maxLine) {
    std::vector<Event> events;
    std::size_t begin = 0;
    while (begin < input.size()) {
        std::size_t end = input.find('\n', begin);
        const bool lastWithoutLf = end == std::string::npos;
        if (lastWithoutLf) {
            end = input.size();
        }
        std::string line = input.substr(begin, end - begin);
        if (!lastWithoutLf && !line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::uint64_t number = events.size() + 1;
        if (line.size() > maxLine) {
            events.push_back({number, true, ""});
        } else {
            events.push_back({number, false, line});
        }
        begin = end + 1;
    }
    return events;
}

// Like the program's checker, it may stop taking lines once it has taken one (its buffers are
// full); the next pass goes on from there. CountLines must agree with what it was given.
struct Recorder {
    explicit Recorder(std::size_t takes) : takesPerPass(takes) {}
    std::vector<Event> events;
    std::size_t takesPerPass; // 0 for no limit
    std::size_t taken = 0;    // in this pass
    bool Take() { return takesPerPass == 0 || taken++ < takesPerPass; }
    bool Line(std::string_view line) {
        if (!Take()) {
            return false;
        }
        events.push_back({events.size() + 1, false, std::string(line)});
        return true;
    }
    bool TooLong() {
        if (!Take()) {
            return false;
        }
        events.push_back({events.size() + 1, true, ""});
        return true;
    }
    void Add(const cli::Block& block, std::size_t maxLine) {
        const std::size_t before = events.size();
        std::size_t at = 0;
        do {
            taken = 0;
            at = cli::SplitBlock(block, at, maxLine, *this);
        } while (at < block.size);
        EXPECT_EQ(cli::CountLines(block), events.size() - before);
    }
};

// As a stream: one block after another, each from one or more reads.
std::vector<Event> ReadAsStream(const std::string& input, std::size_t maxLine, std::size_t readSize,
                                std::size_t takes) {
    std::size_t at = 0;
    const auto read = [&](char* into, std::size_t most) {
        const std::size_t n = std::min(most, input.size() - at);
        std::memcpy(into, input.data() + at, n);
        at += n;
        return n;
    };
    cli::BlockReader reader(maxLine);
    std::vector<char> buffer(reader.BufferSize(readSize));
    Recorder recorder(takes);
    cli::Block block;
    while (reader.Next(read, buffer.data(), readSize, block)) {
        recorder.Add(block, maxLine);
    }
    return recorder.events;
}

// As a file: each range cut from just the bytes its reader would have, in any order; the blocks
// are only split in order.
std::vector<Event> ReadAsFile(const std::string& input, std::size_t maxLine, std::size_t rangeSize,
                              std::size_t takes) {
    std::vector<std::string> copies; // what each range's reader has, and nothing more
    std::vector<cli::Block> blocks;
    for (std::size_t begin = 0; begin < input.size(); begin += rangeSize) {
        const std::size_t first = begin > 0 ? begin - 1 : 0;
        const std::size_t end = std::min(begin + rangeSize, input.size());
        const std::size_t limit = std::min(end + maxLine + 2, input.size());
        copies.push_back(input.substr(first, limit - first));
    }
    for (std::size_t i = copies.size(); i-- > 0;) {
        const std::size_t begin = i * rangeSize;
        const std::size_t size = std::min(rangeSize, input.size() - begin);
        blocks.insert(blocks.begin(), cli::BlockOfRange(copies[i], i > 0, size));
    }
    Recorder recorder(takes);
    for (const cli::Block& block : blocks) {
        recorder.Add(block, maxLine);
    }
    return recorder.events;
}

TEST(Blocks, MatchASplitOfTheWholeTextForEveryShortInput) {
    // Every text of up to 9 bytes over these three: enough for lines on both sides of the limit
    // with their line ends anywhere in a read.
    const char alphabet[] = {'1', '\r', '\n'};
    for (std::size_t length = 0; length <= 9; ++length) {
        std::vector<int> digits(length, 0);
        for (;;) {
            std::string input;
            for (int d : digits) {
                input += alphabet[d];
            }
            for (std::size_t maxLine : {0, 2, 3}) {
                const std::vector<Event> expected = Expected(input, maxLine);
                for (std::size_t readSize = 1; readSize <= 8; ++readSize) {
                    for (std::size_t takes : {0, 1, 2}) {
                        ASSERT_EQ(ReadAsStream(input, maxLine, readSize, takes), expected)
                            << "stream " << testing::PrintToString(input) << ", limit " << maxLine
                            << ", reads of " << readSize << ", " << takes << " lines a pass";
                        ASSERT_EQ(ReadAsFile(input, maxLine, readSize, takes), expected)
                            << "file " << testing::PrintToString(input) << ", limit " << maxLine
                            << ", ranges of " << readSize << ", " << takes << " lines a pass";
                    }
                }
            }
            std::size_t i = 0;
            while (i < length && ++digits[i] == 3) {
                digits[i++] = 0;
            }
            if (i == length) {
                break;
            }
        }
    }
}

} // namespace
