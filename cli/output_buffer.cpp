/*
 * Gathers small pieces of output in a fixed block and passes them to platform::Write in order,
 * sending text larger than the block directly once the earlier bytes are out.
 */
#include "output_buffer.h"

#include "platform.h"

#include <cstring>
#include <utility>

namespace cli {
OutputBuffer::OutputBuffer(int fd, std::size_t capacity, std::string what)
    : fd_(fd), capacity_(capacity), data_(std::make_unique_for_overwrite<char[]>(capacity)),
      what_(std::move(what)) {}

void OutputBuffer::Append(std::string_view text) {
    // Subtracting cannot wrap while size_ stays within capacity_. With 1000 of 1024 bytes used, 30
    // more cause a flush and are then buffered.
    if (text.size() > capacity_ - size_) {
        Flush();
        if (text.size() > capacity_) {
            platform::Write(fd_, text.data(), text.size(), what_);
            return;
        }
    }
    std::memcpy(data_.get() + size_, text.data(), text.size());
    size_ += text.size();
}

void OutputBuffer::Write(std::string_view text) {
    Flush();
    platform::Write(fd_, text.data(), text.size(), what_);
}

void OutputBuffer::Flush() {
    // Emptied first: after a failed write the data is dropped rather than retried forever.
    const std::size_t size = std::exchange(size_, 0);
    platform::Write(fd_, data_.get(), size, what_);
}

} // namespace cli
