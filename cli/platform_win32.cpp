#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <windows.h>

// The C runtime's own wide reading of the command line, which main's argv has in the code page.
struct DcStartupInfo {
    int newMode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int expandWildcards,
                              DcStartupInfo* info);

namespace cli::platform {
namespace {

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// Which of the standard streams are a console, found once at the start: they are read and
// written as UTF-16 text through the console's own calls, whatever its code page.
bool consoles[3] = {};

bool IsConsole(int fd) {
    return fd >= 0 && fd < 3 && consoles[fd];
}

[[noreturn]] void ThrowLastError(const std::string& what) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

// A console's input: its lines are read as UTF-16 and handed on as UTF-8.
struct ConsoleInput {
    bool atLineStart = true;
    bool ended = false;
    wchar_t high = 0; // a high surrogate, read without its pair
};
ConsoleInput consoleInput;

std::size_t ReadConsoleText(HANDLE handle, char* into, std::size_t most) {
    ConsoleInput& in = consoleInput;
    // A UTF-16 unit is at most 3 bytes of UTF-8.
    wchar_t units[4096];
    const std::size_t room = std::min<std::size_t>(most / 3, sizeof units / sizeof units[0]);
    while (!in.ended) {
        std::size_t count = 0;
        if (in.high != 0) {
            units[count++] = std::exchange(in.high, 0);
        }
        DWORD got = 0;
        if (!::ReadConsoleW(handle, units + count, static_cast<DWORD>(room - count), &got,
                            nullptr)) {
            ThrowLastError("cannot read standard input");
        }
        if (got == 0) {
            in.ended = true; // the console has closed, or the read was broken off
            break;
        }
        for (std::size_t end = count + got; count < end; ++count) {
            if (in.atLineStart && units[count] == 0x1A) {
                in.ended = true; // Ctrl+Z at the start of a line: the rest is not read
                break;
            }
            in.atLineStart = units[count] == L'\n';
        }
        if (!in.ended && count > 0 && units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF) {
            in.high = units[--count]; // its pair comes with the next read
        }
        if (count > 0) {
            const int n = ::WideCharToMultiByte(CP_UTF8, 0, units, static_cast<int>(count), into,
                                                static_cast<int>(most), nullptr, nullptr);
            if (n <= 0) {
                ThrowLastError("cannot read standard input");
            }
            return static_cast<std::size_t>(n);
        }
    }
    return 0;
}

// The bytes at the end of `data` that start a UTF-8 character and lack some of its bytes.
std::size_t CutCharacter(const char* data, std::size_t size) {
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(data[size - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

void WriteConsoleText(int fd, const char* data, std::size_t size, const std::string& what) {
    // A character that one write cuts is finished by the next one.
    static std::string carried[3];
    std::string& carry = carried[fd];
    std::string joined;
    if (!carry.empty()) {
        joined = std::exchange(carry, {});
        joined.append(data, size);
        data = joined.data();
        size = joined.size();
    }
    const std::size_t cut = CutCharacter(data, size);
    carry.assign(data + size - cut, cut);
    size -= cut;
    const HANDLE handle = HandleOf(fd);
    constexpr std::size_t kPiece = 8192;
    wchar_t units[kPiece];
    while (size > 0) {
        std::size_t piece = std::min(size, kPiece);
        piece -= piece < size ? CutCharacter(data, piece) : 0;
        if (piece == 0) {
            piece = std::min(size, kPiece); // not UTF-8: shown as U+FFFD, whatever
        }
        const int count = ::MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(piece), units,
                                                static_cast<int>(kPiece));
        if (count <= 0) {
            ThrowLastError("cannot write " + what);
        }
        for (DWORD done = 0; done < static_cast<DWORD>(count);) {
            DWORD n = 0;
            if (!::WriteConsoleW(handle, units + done, static_cast<DWORD>(count) - done, &n,
                                 nullptr) ||
                n == 0) {
                ThrowLastError("cannot write " + what);
            }
            done += n;
        }
        data += piece;
        size -= piece;
    }
}

} // namespace

std::size_t Read(int fd, char* into, std::size_t most) {
    if (IsConsole(fd)) {
        return ReadConsoleText(HandleOf(fd), into, most);
    }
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
    if (IsConsole(fd)) {
        WriteConsoleText(fd, data, size, what);
        return;
    }
    while (size > 0) {
        const unsigned count = size < INT_MAX ? static_cast<unsigned>(size) : INT_MAX;
        const int n = ::_write(fd, data, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A pipe whose reader has gone: ERROR_NO_DATA, which the runtime calls EINVAL.
        if (n < 0 &&
            (errno == EPIPE || _doserrno == ERROR_NO_DATA || _doserrno == ERROR_BROKEN_PIPE)) {
            throw std::runtime_error(what + ": broken pipe");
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
        // A process has one console; NUL and a serial port are devices of this type too.
        return IsConsole(a) && IsConsole(b);
    }
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return type == FILE_TYPE_DISK && ::GetFileInformationByHandle(ha, &ia) &&
           ::GetFileInformationByHandle(hb, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

void UseBinaryStandardStreams() {
    for (int fd = 0; fd < 3; ++fd) {
        ::_setmode(fd, _O_BINARY);
        DWORD mode = 0;
        const HANDLE handle = HandleOf(fd);
        consoles[fd] = handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
    }
}

std::vector<std::string> Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    DcStartupInfo info{0};
    if (::__wgetmainargs(&count, &wide, &environment, 0, &info) < 0 || wide == nullptr ||
        count != argc) {
        return {argv + std::min(argc, 1), argv + argc}; // as the code page has them
    }
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) {
        const int size =
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        arg.pop_back(); // the terminating NUL
        args.push_back(std::move(arg));
    }
    return args;
}

bool AsksForHelp(std::string_view arg) {
    return arg == "/?";
}

} // namespace cli::platform
