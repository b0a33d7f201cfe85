// depositor-check-cli.exe under Windows (Wine): started with its standard streams on files and
// pipes, as a batch file or another program would, and what it writes and how it exits.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

namespace {

struct Result {
    std::string out;
    std::string err;
    int exitCode = -1; // -1: still running when the bound passed
};

// UTF-8 to the UTF-16 of a command line, as a console hands typed text on.
std::wstring Widen(const std::string& s) {
    std::wstring w(s.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(),
                                      static_cast<int>(w.size()));
    w.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return w;
}

// UTF-16 of the UTF-8 `text`, little or big endian, after its byte-order mark when `marked`.
std::string Utf16(const std::string& text, bool bigEndian, bool marked = true) {
    std::string bytes;
    for (const wchar_t unit : (marked ? std::wstring(1, 0xFEFF) : std::wstring()) + Widen(text)) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

std::wstring ProgramPath() {
    std::string p = DC_CLI_PATH;
    if (!p.empty() && p[0] == '/') {
        p = "Z:" + p; // Wine maps the Unix root to Z:
    }
    for (char& c : p) {
        c = c == '/' ? '\\' : c;
    }
    return Widen(p);
}

// An argument as the C runtime's parser reads it back (none here holds a quote or backslash).
std::wstring Quoted(const std::string& arg) {
    return L"\"" + Widen(arg) + L"\"";
}

SECURITY_ATTRIBUTES Inheritable() {
    return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
}

// A temporary file, deleted when closed.
class TempFile {
public:
    TempFile() {
        wchar_t dir[MAX_PATH], name[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        GetTempFileNameW(dir, L"cli", 0, name);
        SECURITY_ATTRIBUTES sa = Inheritable();
        handle_ =
            CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
    }
    ~TempFile() { CloseHandle(handle_); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    HANDLE handle() const { return handle_; }
    void Write(const std::string& data) {
        DWORD written = 0;
        EXPECT_TRUE(data.empty() || WriteFile(handle_, data.data(), static_cast<DWORD>(data.size()),
                                              &written, nullptr));
        SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
    }
    std::string Read() const {
        SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
        std::string text;
        char chunk[65536];
        DWORD n = 0;
        while (ReadFile(handle_, chunk, sizeof chunk, &n, nullptr) && n > 0) {
            text.append(chunk, n);
        }
        return text;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A pipe whose one end the program inherits.
struct Pipe {
    explicit Pipe(bool childReads) {
        SECURITY_ATTRIBUTES sa = Inheritable();
        EXPECT_TRUE(CreatePipe(&read, &write, &sa, 0));
        SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
    }
    ~Pipe() {
        Close(read);
        Close(write);
    }
    static void Close(HANDLE& h) {
        if (h != nullptr) {
            CloseHandle(h);
            h = nullptr;
        }
    }
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

std::string Narrow(const std::wstring& w) {
    std::string s(w.size() * 3, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(),
                                      static_cast<int>(s.size()), nullptr, nullptr);
    s.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return s;
}

class Program {
public:
    Program(const std::vector<std::string>& args, HANDLE in, HANDLE out, HANDLE err,
            DWORD flags = CREATE_NO_WINDOW) {
        std::wstring command = L"\"" + ProgramPath() + L"\"";
        for (const std::string& arg : args) {
            command += L" " + Quoted(arg);
        }
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = in;
        si.hStdOutput = out;
        si.hStdError = err;
        // Wine's server now and then refuses a start with an internal error, before the program
        // runs: that start is made again, a bounded number of times.
        DWORD error = 0;
        for (int attempt = 0; attempt < 3 && !started_; ++attempt) {
            started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags,
                                      nullptr, nullptr, &si, &pi_) != FALSE;
            error = started_ ? 0 : GetLastError();
            if (error != ERROR_INTERNAL_ERROR) {
                break;
            }
        }
        EXPECT_TRUE(started_) << "cannot start the program: error " << error;
    }
    ~Program() {
        if (started_) {
            if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(pi_.hProcess, 99);
            }
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The exit code, or -1 when it is still running after the bound.
    int Wait(DWORD boundMs = 60000) const {
        if (!started_ || WaitForSingleObject(pi_.hProcess, boundMs) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(pi_.hProcess, &code);
        return static_cast<int>(code);
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION pi_{};
};

enum class Feed { File, Pipe };

Result RunProgram(const std::vector<std::string>& args, const std::string& input, Feed feed) {
    TempFile in, out, err;
    Result r;
    if (feed == Feed::File) {
        in.Write(input);
        Program program(args, in.handle(), out.handle(), err.handle());
        r.exitCode = program.Wait();
    } else {
        Pipe pipe(true);
        Program program(args, pipe.read, out.handle(), err.handle());
        Pipe::Close(pipe.read);
        // In pieces, so that reads end inside lines.
        std::thread feeder([&] {
            for (std::size_t at = 0; at < input.size(); at += 7001) {
                const std::string piece = input.substr(at, 7001);
                DWORD n = 0;
                if (!WriteFile(pipe.write, piece.data(), static_cast<DWORD>(piece.size()), &n,
                               nullptr)) {
                    break;
                }
            }
            Pipe::Close(pipe.write);
        });
        r.exitCode = program.Wait();
        feeder.join();
    }
    r.out = out.Read();
    r.err = err.Read();
    return r;
}

std::string Failed(int line, const std::string& character) {
    return "line " + std::to_string(line) + ": '" + character + "' is not a valid integer value\n";
}

struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int exitCode;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class CliOnWin32 : public testing::TestWithParam<Case> {};

TEST_P(CliOnWin32, WritesAndExitsAsOnLinux) {
    const Case& c = GetParam();
    for (const Feed feed : {Feed::File, Feed::Pipe}) {
        SCOPED_TRACE(feed == Feed::File ? "file" : "pipe");
        const Result r = RunProgram(c.args, c.input, feed);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.out == c.out) << testing::PrintToString(r.out.substr(0, 200));
        EXPECT_EQ(r.err, c.err);
    }
}

std::string ManyLines(bool output) {
    std::string text;
    for (int i = 0; i < 40000; ++i) {
        text += output ? "123456789012345\t38\n" : "123456789012345\r\n";
    }
    return text;
}

// Bytes, not text: no CR LF translation either way, no end at Ctrl-Z, LF line ends out.
INSTANTIATE_TEST_SUITE_P(
    Table, CliOnWin32,
    testing::Values(Case{"Arguments",
                         {"12345", "1", "58", "12a45", ""},
                         "",
                         "01\n08\n00\n\n00\n",
                         Failed(4, "a"),
                         1},
                    Case{"ArgumentControlCharacter", {"1\t2"}, "", "\n", Failed(1, "U+0009"), 1},
                    Case{"StandardInput",
                         {},
                         "12345\r\n1\n\n12a45\n\x1A"
                         "58\n12\r34\r",
                         "12345\t01\n1\t08\n\t00\n12a45\t\n\x1A"
                         "58\t\n12\r34\r\t\n",
                         Failed(4, "a") + Failed(5, "U+001A") + Failed(6, "U+000D"),
                         1},
                    Case{"TooLong",
                         {},
                         std::string(5000, '1') + "\n1",
                         "\t\n1\t08\n",
                         "line 1: identifier too long (more than 4096 bytes)\n",
                         1},
                    Case{"ManyBlocks", {}, ManyLines(false), ManyLines(true), "", 0},
                    Case{"UnknownOption",
                         {"-x"},
                         "",
                         "",
                         "depositor-check-cli: unknown option '-x'\n"
                         "Try 'depositor-check-cli --help' for more information.\n",
                         2}),
    [](const auto& info) { return info.param.name; });

// Text as Windows programs write it: Persian and invisible characters in the wide command line, a
// UTF-8 byte-order mark, UTF-16 with its mark (Unicode text), and without it.
const std::string kText = "12345\r\n\xDB\xB1\n\xE2\x80\x8E"
                          "5\n\xF0\x9F\x98\x80\n58";
const std::string kTextOut = "12345\t01\n\xDB\xB1\t\n\xE2\x80\x8E"
                             "5\t\n\xF0\x9F\x98\x80\t\n58\t00\n";
const std::string kTextErr =
    Failed(2, "\xDB\xB1") + Failed(3, "U+200E") + Failed(4, "\xF0\x9F\x98\x80");

INSTANTIATE_TEST_SUITE_P(
    Text, CliOnWin32,
    testing::Values(
        Case{"PersianArgument", {"\xDB\xB1\xDB\xB2\xDB\xB3"}, "", "\n", Failed(1, "\xDB\xB1"), 1},
        Case{"InvisibleArguments",
             {"\xE2\x80\x8E"
              "12",
              "1\xE2\x80\x8C"
              "2",
              "\xE2\x80\xAE"
              "21"},
             "",
             "\n\n\n",
             Failed(1, "U+200E") + Failed(2, "U+200C") + Failed(3, "U+202E"),
             1},
        Case{"ByteOrderMark", {}, "\xEF\xBB\xBF" + kText, kTextOut, kTextErr, 1},
        Case{"NulNamed",
             {},
             std::string("12\0"
                         "45\n",
                         6),
             std::string("12\0"
                         "45\t\n",
                         7),
             Failed(1, "U+0000"),
             1},
        Case{"Utf16Le", {}, Utf16(kText, false), kTextOut, kTextErr, 1},
        Case{"Utf16Be", {}, Utf16(kText, true), kTextOut, kTextErr, 1},
        Case{"Utf16WithoutMark",
             {},
             Utf16(kText, false, false),
             "",
             "depositor-check-cli: standard input looks like UTF-16 LE without a "
             "byte-order mark: give it as UTF-8, or as UTF-16 with its byte-order "
             "mark\n",
             2}),
    [](const auto& info) { return info.param.name; });

TEST(CliOnWin32, SlashQuestionPrintsTheHelp) {
    const Result help = RunProgram({"--help"}, "", Feed::File);
    const Result slash = RunProgram({"/?"}, "", Feed::File);
    EXPECT_EQ(slash.exitCode, 0);
    EXPECT_EQ(slash.err, "");
    EXPECT_EQ(slash.out.rfind("Usage: depositor-check-cli", 0), 0u) << slash.out;
    EXPECT_EQ(slash.out, help.out);
    // Only as an option: after -- it is an identifier.
    EXPECT_EQ(RunProgram({"--", "/?"}, "", Feed::File).err, Failed(1, "/"));
}

// Each line gets its answer while the input is still open, and when output fails the run ends
// there and then with exit 2.
TEST(CliOnWin32, AnswersAsLinesComeAndStopsWhenOutputFails) {
    TempFile err;
    Pipe in(true), out(false);
    Program program({}, in.read, out.write, err.handle());
    Pipe::Close(in.read);
    Pipe::Close(out.write);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(in.write, "1\n", 2, &n, nullptr));
    std::string got;
    char chunk[64];
    while (got.size() < 5 && ReadFile(out.read, chunk, sizeof chunk, &n, nullptr) && n > 0) {
        got.append(chunk, n);
    }
    EXPECT_EQ(got, "1\t08\n");
    Pipe::Close(out.read);
    ASSERT_TRUE(WriteFile(in.write, "2\n", 2, &n, nullptr));
    const int exitCode = program.Wait(20000);
    ASSERT_NE(exitCode, -1) << "still running after its output failed";
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(err.Read(), "depositor-check-cli: standard output: broken pipe\n");
}

// The test's own console, which the program inherits: typed keys go into its input, and what the
// program writes is read back from its screen.
class Console {
public:
    Console() {
        for (int i = 0; i < 3; ++i) {
            saved_[i] = GetStdHandle(kStreams[i]);
        }
        FreeConsole();
        allocated_ = AllocConsole() != FALSE;
        EXPECT_TRUE(allocated_) << "no console: error " << GetLastError();
        SECURITY_ATTRIBUTES sa = Inheritable();
        in_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
        out_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(in_, INVALID_HANDLE_VALUE);
        EXPECT_NE(out_, INVALID_HANDLE_VALUE);
        // A code page in which UTF-8 bytes written as bytes would show as other characters.
        SetConsoleOutputCP(437);
        SetConsoleCP(437);
    }
    ~Console() {
        CloseHandle(in_);
        CloseHandle(out_);
        if (allocated_) {
            FreeConsole();
        }
        for (int i = 0; i < 3; ++i) {
            SetStdHandle(kStreams[i], saved_[i]); // which AllocConsole set to the console
        }
    }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    HANDLE in() const { return in_; }
    HANDLE out() const { return out_; }

    // Keys that type `text`; a CR is the Enter key, U+001A is Ctrl+Z.
    void Type(const std::wstring& text) {
        std::vector<INPUT_RECORD> records;
        for (const wchar_t c : text) {
            for (const BOOL down : {TRUE, FALSE}) {
                INPUT_RECORD r{};
                r.EventType = KEY_EVENT;
                r.Event.KeyEvent.bKeyDown = down;
                r.Event.KeyEvent.wRepeatCount = 1;
                r.Event.KeyEvent.uChar.UnicodeChar = c;
                r.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : c == 0x1A ? 'Z' : 0;
                r.Event.KeyEvent.dwControlKeyState = c == 0x1A ? LEFT_CTRL_PRESSED : 0;
                records.push_back(r);
            }
        }
        DWORD written = 0;
        EXPECT_TRUE(
            WriteConsoleInputW(in_, records.data(), static_cast<DWORD>(records.size()), &written));
    }

    // The screen's text, its rows joined by LF with their trailing spaces cut.
    std::wstring Screen() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(out_, &info);
        std::wstring text;
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
            DWORD n = 0;
            ReadConsoleOutputCharacterW(out_, row.data(), static_cast<DWORD>(row.size()),
                                        COORD{0, y}, &n);
            row.resize(row.find_last_not_of(L' ') + 1);
            text += row + L"\n";
        }
        return text;
    }

private:
    static constexpr DWORD kStreams[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE saved_[3] = {};
    bool allocated_ = false;
    HANDLE in_ = INVALID_HANDLE_VALUE;
    HANDLE out_ = INVALID_HANDLE_VALUE;
};

// In a console: lines typed and answered, Persian and a U+XXXX name shown as themselves whatever
// the code page, and Ctrl+Z at the start of a line ends the input (in a line, it is a character).
TEST(CliOnWin32, AConsoleIsReadAndWrittenAsText) {
    Console console;
    Program program({}, console.in(), console.out(), console.out(), 0);
    console.Type(L"12345\r\x06F1\r\x200E"
                 L"5\r1\x1A\r\x1A\r");
    const int exitCode = program.Wait(20000);
    const std::wstring screen = console.Screen();
    ASSERT_NE(exitCode, -1) << "Ctrl+Z did not end the input";
    EXPECT_EQ(exitCode, 1);
    for (const std::wstring& line :
         {std::wstring(L"line 2: '\x06F1' is not a valid integer value"),
          std::wstring(L"line 3: 'U+200E' is not a valid integer value"),
          std::wstring(L"line 4: 'U+001A' is not a valid integer value")}) {
        EXPECT_NE(screen.find(line), std::wstring::npos) << "not on the screen: " << Narrow(line);
    }
    EXPECT_EQ(screen.find(L"line 5"), std::wstring::npos);
    EXPECT_NE(screen.find(L"01"), std::wstring::npos);
    if (HasFailure()) {
        ADD_FAILURE() << "the screen:\n" << Narrow(screen);
    }
}

// Explorer's file properties: the version block names the version and the company, and the
// program carries the icon the window program has.
TEST(CliOnWin32, IsAWindowsProgramWithItsVersionAndIcon) {
    const std::wstring exe = ProgramPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version block";
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));
    const auto value = [&block](const wchar_t* name) {
        void* data = nullptr;
        UINT length = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        if (!VerQueryValueW(block.data(), key.c_str(), &data, &length) || length == 0) {
            return std::wstring();
        }
        return std::wstring(static_cast<const wchar_t*>(data));
    };
    EXPECT_EQ(value(L"FileVersion"), Widen(DC_CLI_VERSION));
    EXPECT_EQ(value(L"ProductVersion"), Widen(DC_CLI_VERSION));
    EXPECT_EQ(value(L"OriginalFilename"), L"depositor-check-cli.exe");
    EXPECT_EQ(value(L"CompanyName"), L"The Depositor Check developers");

    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(FindResourceA(module, "MAINICON", RT_GROUP_ICON), nullptr) << "no icon";
    // The C runtime's own narrow text (its argv, a path) in UTF-8 too, as the program's is.
    HRSRC manifest = FindResourceA(module, MAKEINTRESOURCEA(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr) << "no manifest";
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                           SizeofResource(module, manifest));
    EXPECT_NE(text.find(">UTF-8</activeCodePage>"), std::string::npos) << text;
    FreeLibrary(module);
}

} // namespace
