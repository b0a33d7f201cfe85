// What the command line needs of the operating system; the rest of cli/ is plain C++.
// platform_linux.cpp and platform_win32.cpp are its two sides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli::platform {

// Reads at most `most` bytes of `fd`, waiting for them even when the descriptor is non-blocking;
// 0 at the end of input. A console gives its text in UTF-8 (`most` at least 16 there). Throws
// std::system_error ("cannot read standard input").
std::size_t Read(int fd, char* into, std::size_t most);

// Whether `fd` is a regular file that can be read in ranges, with where it stands and its size.
// False for anything else, and for a file that says it is empty (those in /proc are not).
bool RegularFile(int fd, std::uint64_t& offset, std::uint64_t& size);

// Reads at most `most` bytes of the file from `offset` on, without moving its position; 0 at
// its end. Any thread may call it at any time. Throws as Read does.
std::size_t ReadAt(int fd, char* into, std::size_t most, std::uint64_t offset);

// Moves the file's position, as if it had been read through.
void SeekTo(int fd, std::uint64_t offset);

// Whether a read of `fd` would return at once. False where that cannot be told: then whatever is
// done is written before each read, so that whoever types lines gets each answer at once.
bool InputWaiting(int fd);

// Writes all of `data`, waiting while a non-blocking descriptor is full; to a console, as its own
// text. Throws std::system_error naming `what` (e.g. "standard output"), or for a pipe whose
// reader has gone std::runtime_error "<what>: broken pipe".
void Write(int fd, const char* data, std::size_t size, const std::string& what);

// The processors this process may run on that other work does not keep busy right now; at
// least 1. Where threads are not worth it this is 1, and input is checked on one thread.
unsigned FreeProcessors();

// Whether output to `a` and to `b` lands in the same file, so that their order matters.
bool SameFile(int a, int b);

// Standard input and output as bytes, untranslated (no CR LF to LF, no end at Ctrl-Z), but for a
// console, which is read and written as text: there Ctrl+Z at the start of a line ends the input.
void UseBinaryStandardStreams();

// The program's arguments (argv[1] on) in UTF-8, whatever the system's code page.
std::vector<std::string> Arguments(int argc, char** argv);

// Whether `arg` asks for the help in this platform's own way (/? on Windows), beside --help.
bool AsksForHelp(std::string_view arg);

} // namespace cli::platform
