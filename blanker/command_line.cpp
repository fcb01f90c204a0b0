// command_line.cpp -- BLANKER's answers to --help and --version.
#include "blanker/command_line.h"

#include <cstring>

#include "platform/dos.h"
#include "platform/host.h"

namespace blanker {
namespace {

// Checks all arguments before writing to standard output, so a single unknown one yields only the
// refusal and usage line on standard error, with status 2, even after a valid --help. Otherwise
// the result is the help or the version, with status 0.
constexpr const char kUsage[] = "usage: blanker [--help | --version]\n";

// Starts with an empty line because it is written straight after kUsage, which the refusal uses
// alone.
constexpr const char kHelp[] =
    "\n"
    "Asks for the name of a batch file, shows its lines, and for each line\n"
    "that holds only the word echo asks whether it should print an empty line\n"
    "instead; the edited text then replaces the batch file.  An empty name ends\n"
    "the program.  Names are DOS names on the drives of DOSDRIVE_A to\n"
    "DOSDRIVE_Z.\n"
    "\n"
    "Exit status: 0 at the end, 1 after an error (the batch file is left as it\n"
    "was), 2 usage, 3 when standard input ends before the program does, 4\n"
    "after Abort at \"Abort, Retry, Fail?\".\n";

constexpr const char kVersion[] = "BLANKER 1.02\n";

void write_text(int handle, const char* text) {
    dos::write(handle, text, static_cast<uint32_t>(std::strlen(text)));
}

}  // namespace

int run_command_line(int argument_count, char** arguments) {
    dos::startup_command_line();
    bool help = false;
    for (int i = 1; i < argument_count; ++i) {
        if (std::strcmp(arguments[i], "--help") == 0) {
            // Only remembered here, since a later argument may still be refused. With both options
            // given, help wins in either order.
            help = true;
        } else if (std::strcmp(arguments[i], "--version") != 0) {
            int errors = dos::host_standard(2);
            write_text(errors, "blanker: unknown argument ");
            write_text(errors, arguments[i]);
            write_text(errors, "\n");
            write_text(errors, kUsage);
            return 2;
        }
    }
    int out = dos::host_standard(1);
    if (help) write_text(out, kUsage);
    write_text(out, help ? kHelp : kVersion);
    dos::close(out);
    return 0;
}

}  // namespace blanker
