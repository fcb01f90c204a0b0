// command_line.cpp -- KONVA's command-line front: the arguments name the
// formats or the byte operation and two host files; the same converters and
// byte passes as the menus run on them, and every message goes to standard
// error.  This file holds the entry, the usage and help texts; the parts of
// the work are in the other files of this folder.
#include "konva/front/command_line.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "konva/convert/engine/conversion_table.h"
#include "konva/front/front.h"
#include "platform/dos.h"
#include "platform/host.h"

namespace konva {
namespace front {

FrontState state;

namespace {

constexpr const char kVersion[] = "KONVA 2.12\n";

// The help after the usage; the conversions of the table go where %s stands.
constexpr const char kHelpFormat[] =
    "\n"
    "Converts one word-processor file to another format, or runs one byte\n"
    "operation over a whole file, with no screen and no questions.  Run with no\n"
    "arguments, KONVA shows its menus.\n"
    "\n"
    "Formats: W WordStar, A ASCII, S Sidekick, 2 WordStar 2000, M Multimate,\n"
    "X Xywrite; P (source only, no --to) reduces runs of spaces.  The\n"
    "conversions there are, from each source:\n"
    "%s"
    "auto (as a source) recognises each source's format and names it.  Today's\n"
    "targets, from W, A, S, 2, X and auto: text (UTF-8), html (one HTML5 page),\n"
    "rtf; a paragraph is one line, <p> or \\par, the print modes <b> <u> <sup>\n"
    "<sub> <i> <s> <strong> and \\b \\ul \\super \\sub \\i \\strike \\b.\n"
    "  --dot delete|preserve  WordStar to ASCII, text, html, rtf: leave dot-command\n"
    "                         lines out or keep them as text (the default is\n"
    "                         preserve to ASCII, delete to the others)\n"
    "  --keep-lines           text, html, rtf: a paragraph's lines as they were\n"
    "  --tab N                WordStar or Sidekick to Xywrite: columns of a tab\n"
    "                         stop, 1 to 9 (default 5)\n"
    "  -o DIR SOURCE...       each source into DIR (also --output DIR), named\n"
    "                         after it with the target's extension\n"
    "  --force                a target replaces a file of its name\n"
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
    "existing target is never replaced without --force.  Progress shows on\n"
    "standard error when that is a terminal and the work takes more than a\n"
    "second.\n"
    "\n"
    "Exit status: 0 done, 1 refused (nothing written, or a Multimate document\n"
    "that could not hold the whole source; with -o, one source or more), 2\n"
    "usage, 3 a target could not be written (it is deleted).\n";

// The usage and the help, made from the conversion table when first asked
// for, so that they name the pairs the table has and no other.
struct Texts {
    char usage[512] = {};
    char help[4096] = {};
};
Texts texts;

// Appends to the text in `text` (of `size` bytes) as printf does.
void append(char* text, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void append(char* text, size_t size, const char* format, ...) {
    size_t used = std::strlen(text);
    va_list list;
    va_start(list, format);
    std::vsnprintf(text + used, size - used, format, list);
    va_end(list);
}

bool converts(Format source, Format target) {
    return converts_pair(source, target);
}

// The formats that some pair reads (`as_source`, and P) or writes: "W|A|...".
void format_list(bool as_source, char* text, size_t size) {
    for (Format format : kTableFormats) {
        bool used = false;
        for (Format other : kTableFormats) {
            used = used || (as_source ? converts(format, other) : converts(other, format));
        }
        if (used) append(text, size, "%s%c", text[0] == '\0' ? "" : "|", static_cast<char>(format));
    }
    if (as_source) append(text, size, "|%c", static_cast<char>(Format::kReduceSpaces));
}

void make_texts() {
    if (texts.usage[0] != '\0') return;
    char sources[32] = {};
    char targets[32] = {};
    format_list(true, sources, sizeof sources);
    format_list(false, targets, sizeof targets);
    std::snprintf(texts.usage, sizeof texts.usage,
                  "usage: konva --from %s|auto [--to %s|text|html|rtf]\n"
                  "             [--dot delete|preserve] [--tab N] [--keep-lines] [--force] "
                  "SOURCE TARGET\n"
                  "       konva --from ... --to ... -o DIR [--force] SOURCE...\n"
                  "       konva --op and|or|xor|not|rol|ror|replace [--value HEX] [--count N]\n"
                  "             [--old HEX | --old-file F] [--new HEX | --new-file F] "
                  "SOURCE TARGET\n"
                  "       konva --help | --version\n",
                  sources, targets);
    char pairs[1024] = {};
    for (Format source : kTableFormats) {
        char row[64] = {};
        for (Format target : kTableFormats) {
            if (converts(source, target)) {
                append(row, sizeof row, "%s%c", row[0] == '\0' ? "to " : ", ",
                       static_cast<char>(target));
            }
        }
        if (row[0] == '\0') continue;
        append(pairs, sizeof pairs, "    %c %-16s%s\n", static_cast<char>(source),
               format_name(source), row);
    }
    append(pairs, sizeof pairs, "    %c %-16s(no --to)\n", static_cast<char>(Format::kReduceSpaces),
           format_name(Format::kReduceSpaces));
    std::snprintf(texts.help, sizeof texts.help, kHelpFormat, pairs);
}

// A front never waits for an answer: a critical error fails the call, and
// the front reports the failure.
dos::CriticalAction fail_critical(const dos::CriticalError&) {
    return dos::CriticalAction::kFail;
}

void write_text(int handle, const char* text) {
    dos::write(handle, text, static_cast<uint32_t>(std::strlen(text)));
}

}  // namespace

int usage_error(const char* format, const char* detail) {
    make_texts();
    say("konva: ");
    say(format, visible(detail));
    say("\n%s", texts.usage);
    return kExitUsage;
}

}  // namespace front

int run_command_line(int argument_count, char** arguments) {
    using namespace front;
    dos::startup_command_line();
    dos::set_critical_handler(fail_critical);
    state.error_handle = dos::host_standard(2);
    Arguments args;
    if (int status = parse_arguments(argument_count, arguments, args); status != 0) return status;
    if (args.help || args.version) {
        int out = dos::host_standard(1);
        if (args.help) {
            make_texts();
            write_text(out, texts.usage);
            write_text(out, texts.help);
        } else {
            write_text(out, kVersion);
        }
        dos::close(out);
        return kExitDone;
    }
    if ((args.from != nullptr) == (args.op != nullptr)) {
        return usage_error("%s", "give either --from or --op");
    }
    if (args.op != nullptr) {
        if (args.from != nullptr || args.to != nullptr || args.dot != nullptr ||
            args.tab != nullptr || args.output_dir != nullptr || args.keep_lines) {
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
