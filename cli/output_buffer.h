// Output collected in one fixed block and handed to write(2) whole.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace cli {

// A line costs a copy, not a system call. Throws std::system_error (naming `what`, e.g.
// "standard output") when the descriptor refuses the data, so a full disk is not a silent success.
class OutputBuffer {
public:
    OutputBuffer(int fd, std::size_t capacity, std::string what);

    // Room for `n` more bytes (n <= capacity), flushing first when they do not fit.
    char* Reserve(std::size_t n) {
        if (capacity_ - size_ < n) {
            Flush();
        }
        return data_.get() + size_;
    }
    void Commit(std::size_t n) { size_ += n; }

    void Append(std::string_view text);
    // Hands `text` over at once, after what is buffered, without copying it.
    void Write(std::string_view text);
    void Flush();

private:
    int fd_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::unique_ptr<char[]> data_;
    std::string what_;
};

} // namespace cli
