// depositor-check-cli: check numbers of depositor identifiers, from arguments or standard input.
#include "checker.h"
#include "output_buffer.h"
#include "platform.h"

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Prefixes usage errors and main's last-resort message, and is what --version prints; kHelp and
// the hint in UsageError spell the name out themselves, so a rename must reach those too.
constexpr std::string_view kName = "depositor-check-cli";
constexpr int kStdin = 0, kStdout = 1, kStderr = 2;

// Output of arguments and messages; standard input's is written a block at a time.
constexpr std::size_t kOutputCapacity = std::size_t{1} << 18;

// Printed byte for byte: the text starts right after the opening parenthesis because a line break
// there would be output first, and it ends with its own line break, so Run adds none.
constexpr std::string_view kHelp =
    R"(Usage: depositor-check-cli [OPTION]... [IDENTIFIER]...
Print the two-digit check number of each depositor identifier.

With identifiers as arguments, prints each one's check number, one a line, in
the order given.

With no identifier, or with '-' alone, reads identifiers from standard input,
one a line (LF or CR LF line ends; the last line needs no line end; a CR alone
does not end a line, it is part of the identifier), and prints
'identifier<TAB>check number' for each, in input order, so that the output can
be joined back to its input. Spaces around an identifier are part of it and are
not trimmed; an empty line is the empty identifier.

Standard input is UTF-8, and a UTF-8 byte-order mark at its start is skipped.
UTF-16 (LE or BE) that starts with its byte-order mark, as Windows programs
save "Unicode text", is read too, with the same answers and messages; input
that looks like UTF-16 without the mark is refused. The output is UTF-8,
without a byte-order mark. In a Windows console, Ctrl+Z at the start of a line
ends the input.

Only an identifier's first 15 characters are read, and a character among them
that is not a digit fails the identifier.

An identifier that fails is reported on standard error as 'line N: message',
where N is its line of standard input, or for an argument its position among
the identifiers (the first is 1); a character that would not show there (a
control or format character: TAB, U+200E, U+FEFF) is named as U+XXXX (U+000D
for CR). Its output line keeps its place with the check number left empty: 'identifier<TAB>' for standard input, an empty line
for an argument. The run goes on with the next identifier.
An identifier of more than 4096 bytes fails as too long and is not echoed: its
output line is a TAB alone.

Options:
  --help     print this help and exit (on Windows /? too)
  --version  print the version and exit
  --         end the options; an identifier that begins with '-' comes after it

Exit status: 0 if every identifier has a check number, 1 if any failed,
2 for a usage error, when standard input or output fails, or for input in
UTF-16 without its byte-order mark.
)";

// Returns the exit status, so that Run can report and leave in one statement. The flush is needed
// because OutputBuffer has no destructor that writes: a message left in the buffer would be lost.
int UsageError(cli::OutputBuffer& err, std::string_view message) {
    err.Append(kName);
    err.Append(": ");
    err.Append(message);
    err.Append("\nTry 'depositor-check-cli --help' for more information.\n");
    err.Flush();
    return 2;
}

// Takes the arguments from left to right, and the first help, version or unknown option settles
// the run: '123 --help' prints the help and checks nothing. The collected views point into `args`,
// which must therefore stay alive and unchanged until the check returns.
int Run(const std::vector<std::string>& args, cli::OutputBuffer& out, cli::OutputBuffer& err) {
    std::vector<std::string_view> identifiers;
    bool options = true;
    for (const std::string_view arg : args) {
        // Just the first '--' is dropped; after it `options` is false and everything is an
        // identifier, so '-- -- -5' yields '--' and '-5'.
        if (options && arg == "--") {
            options = false;
        } else if (options && cli::platform::AsksForHelp(arg)) {
            out.Append(kHelp);
            out.Flush();
            return 0;
        } else if (options && arg.size() > 1 && arg.front() == '-') {
            // The size test above keeps a lone '-' and an empty argument out of here; both are
            // collected as identifiers.
            if (arg == "--help") {
                out.Append(kHelp);
                out.Flush();
                return 0;
            }
            if (arg == "--version") {
                out.Append(kName);
                // DC_VERSION has to be a string literal, as it is joined to its neighbours at
                // compile time.
                out.Append(" " DC_VERSION "\n");
                out.Flush();
                return 0;
            }
            return UsageError(err, "unknown option '" + std::string(arg) + "'");
        } else {
            identifiers.push_back(arg);
        }
    }

    // By now it is forgotten whether '-' came after '--', so '-- -' reads standard input as well.
    if (identifiers.empty() || (identifiers.size() == 1 && identifiers[0] == "-")) {
        return cli::CheckStream(kStdin, out, err, cli::platform::FreeProcessors(),
                                cli::platform::SameFile(kStdout, kStderr))
                   ? 1
                   : 0;
    }
    // Looked for before anything is checked, so a mixed command line such as '123 -' gives the
    // usage error without first printing a check number for 123.
    for (const std::string_view identifier : identifiers) {
        if (identifier == "-") {
            return UsageError(err, "'-' (standard input) cannot be mixed with identifiers");
        }
    }
    return cli::CheckArguments(identifiers, out, err) ? 1 : 0;
}

} // namespace

// The stream setup comes first because on Windows it fills the console table that reading, writing
// and SameFile consult. The arguments are fetched inside the try block, so a failure there also
// ends in a message and status 2.
int main(int argc, char** argv) {
    cli::platform::UseBinaryStandardStreams();
    cli::OutputBuffer out(kStdout, kOutputCapacity, "standard output");
    cli::OutputBuffer err(kStderr, 1024, "standard error");
    try {
        return Run(cli::platform::Arguments(argc, argv), out, err);
    } catch (const std::exception& e) {
        // Straight to the descriptor: the error buffer may be what failed.
        const std::string message = std::string(kName) + ": " + e.what() + "\n";
        // An exception that left main would end the process through std::terminate instead of with
        // status 2.
        try {
            cli::platform::Write(kStderr, message.data(), message.size(), "standard error");
        } catch (const std::exception&) {
            // Nowhere left to say it; the exit status does.
        }
        return 2;
    }
}
