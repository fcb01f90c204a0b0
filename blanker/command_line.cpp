// command_line.cpp -- BLANKER's answers to --help and --version, read with
// getopt_long (so that an abbreviation such as --vers does as well).
#include "blanker/command_line.h"

#include <getopt.h>

#include <cstring>

#include "platform/dos.h"
#include "platform/host.h"

namespace blanker {
namespace {

// Checks all arguments before writing to standard output, so a single unknown one yields only the
// refusal and usage line on standard error, with status 2, even after a valid --help. Otherwise
// the result is the help or the version, with status 0.
constexpr const char kUsage[] = "usage: blanker [--help | --version]\n";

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
    "after Abort at \"Abort, Retry, Fail?\", 5 when a DOSDRIVE_ setting cannot be\n"
    "read (the program does not start).\n";

constexpr const char kVersion[] = "BLANKER 1.02\n";

enum : int { kHelpOption = 1, kVersionOption };

constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {nullptr, 0, nullptr, 0},
};

void write_text(int handle, const char* text) {
    dos::write(handle, text, static_cast<uint32_t>(std::strlen(text)));
}

int refuse(const char* argument) {
    int errors = dos::host_standard(2);
    write_text(errors, "blanker: unknown argument ");
    write_text(errors, argument);
    write_text(errors, "\n");
    write_text(errors, kUsage);
    return 2;
}

}  // namespace

int run_command_line(int argument_count, char** arguments) {
    dos::startup_command_line();
    bool help = false;
    opterr = 0;
    optind = 0;  // getopt_long starts afresh on these arguments
    for (;;) {
        const int at = optind == 0 ? 1 : optind;  // the argument being read
        // '+': the first argument that is no option ends the options, and is
        // refused below; ':': nothing of getopt_long's own is said.
        const int found = getopt_long(argument_count, arguments, "+:", kLongOptions, nullptr);
        if (found == kHelpOption) {
            help = true;
        } else if (found == -1) {
            // An argument that is no option, "--" included, is refused.
            if (optind > at) return refuse(arguments[optind - 1]);
            if (optind < argument_count) return refuse(arguments[optind]);
            break;
        } else if (found != kVersionOption) {
            return refuse(arguments[at]);
        }
    }
    int out = dos::host_standard(1);
    if (help) write_text(out, kUsage);
    write_text(out, help ? kHelp : kVersion);
    dos::close(out);
    return 0;
}

}  // namespace blanker
