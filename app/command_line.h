// The window program's command line: its own options, and those its window system's toolkit
// reads, as every program on that toolkit does. One reading for every build of the program.
#pragma once

#include "forms/application.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    // Error: one line naming what is wrong (the option, or the argument).
    std::string error;
    // Run: the toolkit's options with their values, in their order, for the toolkit to read.
    std::vector<std::string> toolkit;
};

// `args` without the program's name. The first of --help and --version wins; an argument that
// is neither ours nor the toolkit's is an error, and so is a toolkit option without its value.
CommandLine ParseCommandLine(std::span<const std::string_view> args,
                             std::span<const forms::TToolkitOption> toolkit);
CommandLine ParseCommandLine(int argc, char** argv);

// The short usage --help prints: the program's options, then the toolkit's that have a help text.
std::string Usage(std::string_view program, std::span<const forms::TToolkitOption> toolkit);

// What the program does for a command line that does not run the window: prints the usage, the
// version or the error, and gives the exit code (0, or 1 when standard output cannot be written;
// 2 for a wrong command line). -1: run the window.
int AnswerCommandLine(const CommandLine& line, std::string_view program, std::string_view version);

} // namespace app
