#include "platform.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <system_error>
#include <windows.h>

namespace cli::platform {

std::size_t Read(int fd, char* into, std::size_t most) {
    const unsigned count = most < INT_MAX ? static_cast<unsigned>(most) : INT_MAX;
    for (;;) {
        const int got = ::_read(fd, into, count);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "cannot read standard input");
        }
    }
}

// Read as a stream: one thread reads the file in turn anyway.
bool RegularFile(int, std::uint64_t&, std::uint64_t&) {
    return false;
}

std::size_t ReadAt(int fd, char* into, std::size_t most, std::uint64_t offset) {
    ::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET);
    return Read(fd, into, most);
}

void SeekTo(int fd, std::uint64_t offset) {
    ::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET);
}

bool InputWaiting(int) {
    return false;
}

void Write(int fd, const char* data, std::size_t size, const std::string& what) {
    while (size > 0) {
        const unsigned count = size < INT_MAX ? static_cast<unsigned>(size) : INT_MAX;
        const int n = ::_write(fd, data, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw std::system_error(n < 0 ? errno : ENOSPC, std::generic_category(),
                                    "cannot write " + what);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// One thread: a plain buffered loop is enough here.
unsigned FreeProcessors() {
    return 1;
}

bool SameFile(int a, int b) {
    const auto handle = [](int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); };
    const HANDLE ha = handle(a), hb = handle(b);
    if (ha == INVALID_HANDLE_VALUE || hb == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD type = ::GetFileType(ha);
    if (type != ::GetFileType(hb)) {
        return false;
    }
    if (type == FILE_TYPE_CHAR) {
        return true; // the console
    }
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return type == FILE_TYPE_DISK && ::GetFileInformationByHandle(ha, &ia) &&
           ::GetFileInformationByHandle(hb, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

void UseBinaryStandardStreams() {
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
}

} // namespace cli::platform
