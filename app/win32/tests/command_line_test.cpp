// depositor-check.exe's answers on its command line (--version, --help, a wrong option), as a
// user sees them: typed in a console, where a GUI program has no output of its own and writes into
// the console it was started from, and with its output redirected to a file or pipe.
#include "app/version.h"
#include "app/win32/tests/programs.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

using namespace wintest;

namespace {

struct Answer {
    const char* args;
    std::string out; // what standard output begins with ("" for nothing)
    std::string err; // what standard error begins with
    DWORD exitCode;
};

const Answer kAnswers[] = {
    {"--version", "depositor-check " DEPOSITOR_CHECK_VERSION "\n", "", 0},
    {"--help", "Usage: depositor-check [OPTION]...\n", "", 0},
    {"--bogus", "", "depositor-check: unknown option '--bogus'", 2},
};

std::wstring CommandLine(const char* args) {
    return L"\"" + WindowsPath(g_program) + L"\" " + forms::win32::Widen(args);
}

// Ends the process if it has not ended within the bound; its exit code, or 99 if it was ended.
DWORD Finish(const PROCESS_INFORMATION& pi) {
    if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_TIMEOUT) {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

// What was written to the pipe, its line ends as LF (the C runtime writes text with CR LF).
std::string ReadAll(HANDLE pipe) {
    std::string text;
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(pipe, chunk, sizeof chunk, &n, nullptr) && n > 0) {
        for (DWORD i = 0; i < n; ++i) {
            if (chunk[i] != '\r') {
                text += chunk[i];
            }
        }
    }
    return text;
}

TEST(CommandLine, RedirectedTheAnswerGoesToTheFileOrPipe) {
    ASSERT_FALSE(g_program.empty());
    for (const Answer& a : kAnswers) {
        SCOPED_TRACE(a.args);
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE outRead, outWrite, errRead, errWrite;
        ASSERT_TRUE(CreatePipe(&outRead, &outWrite, &inherit, 0));
        ASSERT_TRUE(CreatePipe(&errRead, &errWrite, &inherit, 0));
        SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = outWrite;
        si.hStdError = errWrite;
        std::wstring command = CommandLine(a.args);
        PROCESS_INFORMATION pi{};
        const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                            nullptr, nullptr, &si, &pi);
        CloseHandle(outWrite);
        CloseHandle(errWrite);
        ASSERT_TRUE(started);
        // Both pipes are read to their end before the wait: the answers are small.
        const std::string out = ReadAll(outRead);
        const std::string err = ReadAll(errRead);
        CloseHandle(outRead);
        CloseHandle(errRead);
        EXPECT_EQ(Finish(pi), a.exitCode);
        EXPECT_EQ(out.substr(0, a.out.size()), a.out);
        EXPECT_EQ(out.empty(), a.out.empty()) << out;
        EXPECT_EQ(err.substr(0, a.err.size()), a.err);
        EXPECT_EQ(err.empty(), a.err.empty()) << err;
    }
}

// This process's own console, made for the test, as the console a user types the command in.
class StartedFromAConsole : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own output goes on where it went: the C runtime keeps its handles, and they
        // are the standard handles again once the console is freed (Wine's FreeConsole closes
        // whatever standard handles the process has then).
        saved_ = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                  GetStdHandle(STD_ERROR_HANDLE)};
        FreeConsole();
        ASSERT_TRUE(AllocConsole());
        screen_ =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(screen_, INVALID_HANDLE_VALUE);
    }
    void TearDown() override {
        if (screen_ != INVALID_HANDLE_VALUE) {
            CloseHandle(screen_);
        }
        FreeConsole();
        SetStdHandle(STD_INPUT_HANDLE, saved_[0]);
        SetStdHandle(STD_OUTPUT_HANDLE, saved_[1]);
        SetStdHandle(STD_ERROR_HANDLE, saved_[2]);
    }

    void Clear() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        ASSERT_TRUE(GetConsoleScreenBufferInfo(screen_, &info));
        DWORD written = 0;
        FillConsoleOutputCharacterW(screen_, L' ', DWORD(info.dwSize.X) * DWORD(info.dwSize.Y),
                                    {0, 0}, &written);
        SetConsoleCursorPosition(screen_, {0, 0});
    }

    // The console's lines, each without the blanks that fill it to the console's width, joined by
    // LF.
    std::string Text() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        EXPECT_TRUE(GetConsoleScreenBufferInfo(screen_, &info));
        std::string text;
        std::wstring row(std::size_t(info.dwSize.X), L' ');
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            DWORD read = 0;
            ReadConsoleOutputCharacterW(screen_, row.data(), DWORD(row.size()), {0, y}, &read);
            std::wstring line = row.substr(0, read);
            line.erase(line.find_last_not_of(L' ') + 1);
            text += forms::win32::Narrow(line) + "\n";
        }
        while (text.size() > 1 && text.ends_with("\n\n")) {
            text.pop_back();
        }
        return text == "\n" ? std::string() : text;
    }

    HANDLE screen_ = INVALID_HANDLE_VALUE;
    std::array<HANDLE, 3> saved_{};
};

TEST_F(StartedFromAConsole, TheAnswerIsWrittenIntoIt) {
    ASSERT_FALSE(g_program.empty());
    for (const Answer& a : kAnswers) {
        SCOPED_TRACE(a.args);
        Clear();
        // As a console's shell starts a GUI program: no standard handles of its own.
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        std::wstring command = CommandLine(a.args);
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &si, &pi));
        EXPECT_EQ(Finish(pi), a.exitCode);
        const std::string expected = a.out.empty() ? a.err : a.out;
        const std::string text = Text();
        EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
    }
}

} // namespace
