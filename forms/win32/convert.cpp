// Conversions between the library's UTF-8 text and the system's UTF-16.
#include "forms/win32/win32.h"

#include <string>

namespace forms::win32 {

std::wstring Widen(std::string_view s) {
    // The system call fails on a length of zero, so empty text returns early.
    if (s.empty()) {
        return {};
    }
    // With the length given, the view needs no terminating null and n counts none: the two bytes
    // of "é" give 1.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}

std::string Narrow(std::wstring_view s) {
    if (s.empty()) {
        return {};
    }
    // CP_UTF8 requires the last two arguments to be null.
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace forms::win32
