/*
 * Turns the program's arguments into one CommandLine value, then either answers it with text and
 * an exit code or lets the window start. Parsing goes left to right and stops at the first request
 * for help or the version, or at the first mistake. Toolkit options gathered up to that point are
 * dropped, so they survive only in a Run result, which main hands on to the application. The
 * toolkit's option table comes in as a span, and both the parser and the usage text work from it.
 */
#include "app/command_line.h"

#include <cstdio>

namespace app {

namespace {

// Qt's "--platform" is its "-platform", as in the toolkit itself.
std::string_view SingleDash(std::string_view arg) {
    return arg.size() > 2 && arg.substr(0, 2) == "--" ? arg.substr(1) : arg;
}

// Gives a pointer into the caller's table, or null when nothing matches. valueAttached is written
// only on a match, so the caller sets it beforehand.
const forms::TToolkitOption* FindToolkitOption(std::string_view arg,
                                               std::span<const forms::TToolkitOption> toolkit,
                                               bool& valueAttached) {
    const std::string_view name = SingleDash(arg);
    for (const forms::TToolkitOption& o : toolkit) {
        if (name == o.name) {
            valueAttached = false;
            return &o;
        }
        // "-platform=x" matches an option "-platform", but "-platformx" does not, because the
        // character after the name must be "=". The length comparison comes first and keeps that
        // index inside the text.
        if (o.takesValue && name.size() > o.name.size() &&
            name.substr(0, o.name.size()) == o.name && name[o.name.size()] == '=') {
            valueAttached = true;
            return &o;
        }
    }
    return nullptr;
}

} // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args,
                             std::span<const forms::TToolkitOption> toolkit) {
    CommandLine line;
    const auto wrong = [&line](std::string message) {
        line.action = CommandLine::Action::Error;
        line.error = std::move(message);
        line.toolkit.clear();
        return line;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Action::Help;
            line.toolkit.clear();
            return line;
        }
        if (arg == "--version") {
            line.action = CommandLine::Action::Version;
            line.toolkit.clear();
            return line;
        }
        bool attached = false;
        if (const forms::TToolkitOption* o = FindToolkitOption(arg, toolkit, attached)) {
            // Passed on as typed, both dashes included.
            line.toolkit.emplace_back(arg);
            if (o->takesValue && !attached) {
                if (i + 1 == args.size()) {
                    return wrong("option '" + std::string(arg) + "' needs a value");
                }
                // The next argument is the value whatever it looks like, even "--help", and the
                // increment keeps the loop from reading it again.
                line.toolkit.emplace_back(args[++i]);
            }
            continue;
        }
        // A lone "-" and an empty argument are not options and get the message for unexpected
        // arguments.
        if (arg.size() > 1 && arg[0] == '-') {
            return wrong("unknown option '" + std::string(arg) + "'");
        }
        return wrong("unexpected argument '" + std::string(arg) + "'");
    }
    return line;
}

CommandLine ParseCommandLine(int argc, char** argv) {
    // An argc of 0 gives an empty range instead of stepping past the end of argv.
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    return ParseCommandLine(args, forms::ToolkitOptions());
}

std::string Usage(std::string_view program, std::span<const forms::TToolkitOption> toolkit) {
    std::string p(program);
    std::string text = "Usage: " + p +
                       " [OPTION]...\n"
                       "Shows the two-digit check number of a depositor identifier in a window.\n"
                       "\n"
                       "  --help          show this help and exit\n"
                       "  --version       show the program's name and version and exit\n";
    std::string own;
    for (const forms::TToolkitOption& o : toolkit) {
        if (o.help.empty()) {
            continue;
        }
        std::string left = "  " + std::string(o.name) + (o.takesValue ? " NAME" : "");
        // Help texts start at column 18, as in the two lines above. "  -platform NAME" has 16
        // characters and gets two spaces; a longer left part still gets one.
        left.resize(std::max<std::size_t>(left.size() + 1, 18), ' ');
        own += left + std::string(o.help) + "\n";
    }
    if (!own.empty()) {
        text += "\nOptions of the window system's toolkit, among them:\n" + own;
    }
    return text;
}

int AnswerCommandLine(const CommandLine& line, std::string_view program, std::string_view version) {
    const std::string p(program);
    if (line.action == CommandLine::Action::Run) {
        return -1;
    }
    const forms::TAnswerStreams streams = forms::AnswerStreams();
    switch (line.action) {
    case CommandLine::Action::Run:
        return -1;
    case CommandLine::Action::Help: {
        const std::string usage = Usage(program, forms::ToolkitOptions());
        std::fputs(usage.c_str(), streams.out);
        // Buffered output may fail only when it is flushed, so the flush decides the exit code.
        return std::fflush(streams.out) == 0 ? 0 : 1;
    }
    case CommandLine::Action::Version:
        // A string_view need not end in a zero byte, hence the explicit length.
        std::fprintf(streams.out, "%s %.*s\n", p.c_str(), int(version.size()), version.data());
        return std::fflush(streams.out) == 0 ? 0 : 1;
    case CommandLine::Action::Error:
        std::fprintf(streams.err, "%s: %s (see '%s --help')\n", p.c_str(), line.error.c_str(),
                     p.c_str());
        std::fflush(streams.err);
        return 2;
    }
    return 2;
}

} // namespace app
