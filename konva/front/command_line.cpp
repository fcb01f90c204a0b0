// command_line.cpp -- KONVA's command-line front: the arguments name the
// formats or the byte operation and two host files; the same converters and
// byte passes as the menus run on them, and every message goes to standard
// error.  This file holds the entry, the usage and help texts; the parts of
// the work are in the other files of this folder.
#include "konva/front/command_line.h"

#include <cstring>

#include "konva/front/front.h"
#include "platform/dos.h"
#include "platform/host.h"

namespace konva {
namespace front {

FrontState state;

constexpr const char kUsage[] =
    "usage: konva --from W|A|S|2|X|P [--to W|A|S|2|M|X] [--dot delete|preserve] [--tab N] "
    "SOURCE TARGET\n"
    "       konva --op and|or|xor|not|rol|ror|replace [--value HEX] [--count N]\n"
    "             [--old HEX | --old-file F] [--new HEX | --new-file F] SOURCE TARGET\n"
    "       konva --help | --version\n";

int usage_error(const char* format, const char* detail) {
    say("konva: ");
    say(format, detail);
    say("\n%s", kUsage);
    return kExitUsage;
}

namespace {

constexpr const char kVersion[] = "KONVA 2.12\n";

constexpr const char kHelp[] =
    "\n"
    "Converts one word-processor file to another format, or runs one byte\n"
    "operation over a whole file, with no screen and no questions.  Run with no\n"
    "arguments, KONVA shows its menus.\n"
    "\n"
    "Formats: W WordStar, A ASCII, S Sidekick, 2 WordStar 2000, M Multimate\n"
    "(target only), X Xywrite; P (source only, no --to) reduces runs of spaces.\n"
    "  --dot delete|preserve  WordStar to ASCII: leave dot-command lines out or\n"
    "                         keep them (preserve)\n"
    "  --tab N                WordStar to Xywrite: columns of a tab stop, 0 to 9\n"
    "                         (default 5)\n"
    "Byte operations:\n"
    "  --op and|or|xor --value HEX    each byte with the value (00 to FF)\n"
    "  --op not                       each byte inverted\n"
    "  --op rol|ror --count N         each byte rotated by 1 to 7 bits\n"
    "  --op replace --old HEX|--old-file F [--new HEX|--new-file F]\n"
    "        every old sequence (1 to 30 bytes, hex digits such as 0D0A or\n"
    "        \"0d 0a\", or a byte-sequence file) replaced by the new one (0 to 30\n"
    "        bytes; none deletes the old sequence)\n"
    "\n"
    "SOURCE and TARGET are host files; - is standard input or output.  An\n"
    "existing target is never replaced.  Progress shows on standard error when\n"
    "that is a terminal and the work takes more than a second.\n"
    "\n"
    "Exit status: 0 done, 1 refused (nothing written, or a Multimate document\n"
    "that could not hold the whole source), 2 usage, 3 the target could not be\n"
    "written (it is deleted).\n";

// A front never waits for an answer: a critical error fails the call, and
// the front reports the failure.
dos::CriticalAction fail_critical(const dos::CriticalError&) {
    return dos::CriticalAction::kFail;
}

}  // namespace
}  // namespace front

int run_command_line(int argument_count, char** arguments) {
    using namespace front;
    dos::startup_command_line();
    dos::set_critical_handler(fail_critical);
    state.error_handle = dos::host_standard(2);
    Arguments args;
    if (int status = parse_arguments(argument_count, arguments, args); status != 0) return status;
    if (args.help || args.version) {
        const char* text = args.help ? kHelp : kVersion;
        int out = dos::host_standard(1);
        if (args.help) dos::write(out, kUsage, static_cast<uint32_t>(std::strlen(kUsage)));
        dos::write(out, text, static_cast<uint32_t>(std::strlen(text)));
        dos::close(out);
        return kExitDone;
    }
    if ((args.from != nullptr) == (args.op != nullptr)) {
        return usage_error("%s", "give either --from or --op");
    }
    if (args.op != nullptr) {
        if (args.from != nullptr || args.to != nullptr || args.dot != nullptr ||
            args.tab != nullptr) {
            return usage_error("%s", "--op takes no formats");
        }
        return finish_progress(run_operation(args));
    }
    if (args.value != nullptr || args.count != nullptr || args.old_hex != nullptr ||
        args.old_file != nullptr || args.new_hex != nullptr || args.new_file != nullptr) {
        return usage_error("%s", "--value, --count, --old and --new are for --op only");
    }
    return finish_progress(run_conversion(args));
}

}  // namespace konva
