#include "output_buffer.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace cli {
namespace {

void WriteAll(int fd, const char* data, std::size_t size, const std::string& what) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "cannot write " + what);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

OutputBuffer::OutputBuffer(int fd, std::size_t capacity, std::string what)
    : fd_(fd), capacity_(capacity), data_(std::make_unique_for_overwrite<char[]>(capacity)),
      what_(std::move(what)) {}

void OutputBuffer::Append(std::string_view text) {
    if (text.size() > capacity_ - size_) {
        Flush();
        if (text.size() > capacity_) {
            WriteAll(fd_, text.data(), text.size(), what_);
            return;
        }
    }
    std::memcpy(data_.get() + size_, text.data(), text.size());
    size_ += text.size();
}

void OutputBuffer::Write(std::string_view text) {
    Flush();
    WriteAll(fd_, text.data(), text.size(), what_);
}

void OutputBuffer::Flush() {
    // Emptied first: after a failed write the data is dropped rather than retried forever.
    const std::size_t size = std::exchange(size_, 0);
    WriteAll(fd_, data_.get(), size, what_);
}

} // namespace cli
