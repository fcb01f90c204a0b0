// command_line.cpp -- KONVA's command-line front: the arguments name the
// formats or the byte operation and two host files; the same converters and
// byte passes as the menus run on them, and every message goes to standard
// error.
#include "konva/front/command_line.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "konva/bytes/byte_ops.h"
#include "konva/bytes/byte_sequence_file.h"
#include "konva/bytes/replace.h"
#include "konva/convert/engine.h"
#include "konva/convert/conversion_table.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/host.h"

namespace konva {
namespace {

constexpr const char kVersion[] = "KONVA 2.12\n";

// Used twice: usage_error() sends it to standard error through say(), and --help writes it to
// standard output in front of kHelp. say() formats into 512 bytes, so this text and its newline
// must stay below that size or the end is cut off.
constexpr const char kUsage[] =
    "usage: konva --from W|A|S|2|X|P [--to W|A|S|2|M|X] [--dot delete|preserve] [--tab N] "
    "SOURCE TARGET\n"
    "       konva --op and|or|xor|not|rol|ror|replace [--value HEX] [--count N]\n"
    "             [--old HEX | --old-file F] [--new HEX | --new-file F] SOURCE TARGET\n"
    "       konva --help | --version\n";

// Begins with an empty line because it follows kUsage directly. It is far longer than the message
// buffer and must be written with dos::write, not with say().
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

// Menu One's refusals, in its own words.
constexpr const char kSame[] = "Source and Target formats must be different.";
constexpr const char kNotAvailable[] = "This option not yet available. Sorry.";
// The texts that begin with "KONVA aborted" are printed without the "konva: " prefix; those about
// opening and creating files are followed by the path.
constexpr const char kNoSource[] = "KONVA aborted. Cannot find source file.";
constexpr const char kTargetExists[] = "KONVA aborted. Target file already exists.";
constexpr const char kCannotOpen[] = "KONVA aborted. Cannot open source file for reading.";
constexpr const char kCannotCreate[] = "KONVA aborted. Cannot create target file.";
constexpr const char kCannotWrite[] =
    "KONVA aborted. Cannot write to target file. Disk possibly full.";
constexpr const char kCannotRead[] = "KONVA aborted. Cannot read source file.";
// The one refusal that leaves a target behind: the part that did fit is kept, although the exit
// status is kExitRefused.
constexpr const char kDocumentFull[] =
    "Multimate document full (48 pages, 128 blocks): the rest was not converted.";

// One row of the --op names. When `replace` is set, run_operation() calls run_replace() and `op`
// has no effect.
struct OperationEntry {
    const char* name;
    ByteOp op;
    bool replace;
};

// The kNot in the row for replace merely fills the field; read_operand() asks for neither a value
// nor a count there.
constexpr OperationEntry kOperations[] = {
    {"and", ByteOp::kAnd, false},    {"or", ByteOp::kOr, false},   {"xor", ByteOp::kXor, false},
    {"not", ByteOp::kNot, false},    {"rol", ByteOp::kRol, false}, {"ror", ByteOp::kRor, false},
    {"replace", ByteOp::kNot, true},
};

// The arguments as given: each option's value, nullptr when absent.
struct Arguments {
    // A null pointer means not given, which differs from an empty text: "--new=" stores "", and a
    // second --new is then refused as given twice. The pointers lead into the argument vector and
    // are not copies.
    const char* from = nullptr;
    const char* to = nullptr;
    const char* dot = nullptr;
    const char* tab = nullptr;
    const char* op = nullptr;
    const char* value = nullptr;
    const char* count = nullptr;
    const char* old_hex = nullptr;
    const char* old_file = nullptr;
    const char* new_hex = nullptr;
    const char* new_file = nullptr;
    // Filled in the order given: the source first, then the target. A third name is a usage error,
    // so file_count stays within 0 to 2.
    const char* files[2] = {};
    int file_count = 0;
    bool help = false;
    bool version = false;
};

// Ties an option's name to its field through a pointer to member, so that parse_arguments() can
// store any of them with the same few lines.
struct OptionEntry {
    const char* name;
    const char* Arguments::*value;
};

// Names are compared whole, so --old does not catch --old-file. A new option needs a field in
// Arguments, a row here, and a place in the checks that keep the options of --from and --op apart.
constexpr OptionEntry kValueOptions[] = {
    {"--from", &Arguments::from},
    {"--to", &Arguments::to},
    {"--dot", &Arguments::dot},
    {"--tab", &Arguments::tab},
    {"--op", &Arguments::op},
    {"--value", &Arguments::value},
    {"--count", &Arguments::count},
    {"--old", &Arguments::old_hex},
    {"--old-file", &Arguments::old_file},
    {"--new", &Arguments::new_hex},
    {"--new-file", &Arguments::new_file},
};

// What the steps of one run share. The byte passes reach the files through callbacks that take the
// handles from here, so open_files() must have succeeded before the work begins.
struct FrontState {
    int error_handle = -1;
    int source_handle = -1;
    int target_handle = -1;
    // False when the target is "-". Standard output is neither finished nor dropped by
    // settle_target(), as there is no file to keep or delete.
    bool target_is_file = false;
    // The buffer of say(), overwritten by each message.
    char message[512];
    // Filled by read_operand() before the source and target are opened. new_values stays at length
    // 0 when no new sequence is given, and this is what deletes the old one.
    SequenceRecord old_values;
    SequenceRecord new_values;
};
FrontState front;

// The block of the byte operations, as large as the menus use.
struct OperationBlock {
    alignas(4096) uint8_t bytes[kByteOperationUnitBytes];
};
OperationBlock operation_block;

// How far the source has been read, shown on standard error when that is a
// terminal and the work has taken more than a second.
struct ProgressState {
    bool terminal = false;
    // True while a progress line stands on the terminal without a newline; say() must wipe it
    // before it writes anything else.
    bool shown = false;
    // Both times are hundredths of a second since midnight, so they may be compared only through
    // elapsed_since().
    uint32_t started = 0;
    uint32_t last_shown = 0;
    uint64_t total = 0;  // the source's size; 0 when unknown (a pipe)
    uint64_t done = 0;
};
ProgressState progress;

// Hundredths of a second: nothing is shown for the first second, and after that the line is
// renewed at most five times a second.
constexpr uint32_t kQuietHundredths = 100;
constexpr uint32_t kRefreshHundredths = 20;

// Hundredths since midnight: 01:02:03.04 gives ((60 + 2) * 60 + 3) * 100 + 4 = 372304. The largest
// value is 8639999, and the next tick is 0 again.
uint32_t clock_hundredths() {
    dos::Time now = dos::get_time();
    return ((now.hour * 60u + now.minute) * 60u + now.second) * 100u + now.hundredths;
}

// A clock that reads less than `start` has passed midnight, so a day is added: from 8639900 to 50
// gives 50 + 8640000 - 8639900 = 150. Whole days are lost, so a span must stay under one.
uint32_t elapsed_since(uint32_t start) {
    constexpr uint32_t kDay = 24u * 60 * 60 * 100;
    uint32_t now = clock_hundredths();
    return now >= start ? now - start : now + kDay - start;
}

// Declared ahead because note_read() prints through it.
void say(const char* format, ...);

void note_read(uint32_t bytes) {
    // Counted before the two early returns, or the bytes read during the quiet second and between
    // refreshes would be missing from the total.
    progress.done += bytes;
    if (elapsed_since(progress.started) < kQuietHundredths) return;
    if (progress.shown && elapsed_since(progress.last_shown) < kRefreshHundredths) return;
    if (progress.total > 0) {
        // Held at 100 because a reader may go back and read a part again, as for a WordStar 2000
        // header, and `done` then exceeds the size. The leading \r and the missing newline keep
        // the report on one line.
        say("\rkonva: %3u%%",
            static_cast<unsigned>(std::min<uint64_t>(100, progress.done * 100 / progress.total)));
    } else {
        // With no size there is no percentage. The shift rounds down to whole MiB: 5000000 bytes
        // show as 4.
        say("\rkonva: %llu MiB", static_cast<unsigned long long>(progress.done >> 20));
    }
    // Must follow say(), which clears the flag when it wipes the previous line.
    progress.shown = true;
    progress.last_shown = clock_hundredths();
}

// From here on reads of the source show the progress, where they can.
void watch_source() {
    // With standard error sent to a file or pipe no observer is set, so the log gets no progress
    // lines and the reads cost no clock calls.
    progress.terminal = dos::host_is_terminal(front.error_handle);
    if (!progress.terminal) return;
    // The size is where a seek to the end arrives. It counts only if the seek back to the start
    // works too; for a pipe `total` stays 0, and note_read() shows MiB.
    int64_t size = dos::seek(front.source_handle, 0, dos::kFromEnd);
    if (size >= 0 && dos::seek(front.source_handle, 0, dos::kFromStart) == 0) {
        progress.total = static_cast<uint64_t>(size);
    }
    // Set before the observer, since the first read already measures from it.
    progress.started = clock_hundredths();
    dos::host_observe_reads(front.source_handle, note_read);
}

void say(const char* format, ...) {
    // A message takes the place of the progress line.
    if (progress.shown) {
        // Cleared before the nested call, which would otherwise find the flag still set and call
        // itself without end. The sequence \r\033[K returns to the first column and erases to the
        // end of the line.
        progress.shown = false;
        say("\r\033[K");
    }
    va_list list;
    va_start(list, format);
    int length = std::vsnprintf(front.message, sizeof front.message, format, list);
    va_end(list);
    // A write of nothing would set the size of a file behind the handle.
    if (length <= 0) return;
    // vsnprintf returns the length the whole text would have had. A text of 600 characters is cut
    // to the 511 that the buffer holds beside the terminating zero.
    size_t size = std::min<size_t>(static_cast<size_t>(length), sizeof front.message - 1);
    // Without a standard error handle the message is dropped, and the run goes on to its exit
    // status.
    if (front.error_handle >= 0) dos::write(front.error_handle, front.message, size);
}

// `format` must hold exactly one %s. Fixed texts come as "%s" with the text in `detail`, and words
// from the command line always go into `detail`, where a % in them is harmless. Returning the
// status lets a caller report and leave in one statement.
int usage_error(const char* format, const char* detail) {
    say("konva: ");
    say(format, detail);
    say("\n%s", kUsage);
    return kExitUsage;
}

// A front never waits for an answer: a critical error fails the call, and
// the front reports the failure.
dos::CriticalAction fail_critical(const dos::CriticalError&) {
    return dos::CriticalAction::kFail;
}

// Sorts the arguments into `args`: 0, or the exit status of a usage error
// (already reported).
int parse_arguments(int argument_count, char** arguments, Arguments& args) {
    bool options_end = false;
    for (int i = 1; i < argument_count; ++i) {
        std::string_view word = arguments[i];
        // A lone "-" is shorter than two characters and so counts as a file name, meaning standard
        // input or output. After "--" a word that begins with a dash is a name too.
        if (options_end || word.size() < 2 || word[0] != '-') {
            if (args.file_count == 2) return usage_error("too many files: %s", arguments[i]);
            args.files[args.file_count++] = arguments[i];
            continue;
        }
        if (word == "--") {
            options_end = true;
            continue;
        }
        // Parsing goes on after --help and --version, so a mistake later in the line is still
        // reported as a usage error.
        if (word == "--help") {
            args.help = true;
            continue;
        }
        if (word == "--version") {
            args.version = true;
            continue;
        }
        // Without '=' find() gives npos, and substr() then returns the whole word. "--tab=4" gives
        // the name "--tab", and the value starts at offset 5 + 1.
        std::string_view name = word.substr(0, word.find('='));
        const OptionEntry* found = nullptr;
        for (const OptionEntry& entry : kValueOptions) {
            if (name == entry.name) found = &entry;
        }
        if (found == nullptr) return usage_error("unknown option %s", arguments[i]);
        const char* value;
        if (name.size() < word.size()) {
            value = arguments[i] + name.size() + 1;
        } else if (i + 1 < argument_count) {
            // The next argument is taken whatever it looks like: "--tab --dot" makes "--dot" the
            // value of --tab, and the number check refuses it later.
            value = arguments[++i];
        } else {
            return usage_error("%s needs a value", found->name);
        }
        // A repeated option is refused, so that neither of the two values wins silently.
        if (args.*(found->value) != nullptr) {
            return usage_error("%s given twice", found->name);
        }
        args.*(found->value) = value;
    }
    return 0;
}

// The value 0 to 15, or -1 for anything else. The terminating zero gives -1 too, and
// parse_hex_sequence() relies on this to stop at a half pair.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(dos::ascii_upper(static_cast<uint8_t>(c)));
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hex digit pairs, blanks allowed between bytes, into `record`: false when
// the text is not that or holds more than 30 bytes.
bool parse_hex_sequence(const char* text, SequenceRecord& record) {
    // Starts from an empty record, so an empty text succeeds with length 0. After a failure the
    // record may hold the first bytes of the text, and the caller must give up.
    record.clear();
    const char* p = text;
    while (*p != '\0') {
        if (*p == ' ') {
            ++p;
            continue;
        }
        int high = hex_digit(p[0]);
        // The second character is looked at only if the first was a digit, so the scan never
        // passes the terminating zero. "0D0" fails on its last half, and "0 D" fails because a
        // blank may not split a pair.
        int low = high < 0 ? -1 : hex_digit(p[1]);
        // The length is tested before the store: with the record full, one more pair fails instead
        // of writing past the end.
        if (low < 0 || record.length == kMaxSequenceLength) return false;
        record.text[record.length++] = static_cast<char>(high * 16 + low);
        p += 2;
    }
    return true;
}

// One byte in hex (one or two digits, 0x allowed in front).
bool parse_hex_byte(const char* text, uint8_t& value) {
    // "0x" alone leaves an empty text, which is refused below. "0x7F" gives 7 * 16 + 15 = 127, and
    // the limit of two digits keeps the result within a byte.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    size_t length = std::strlen(text);
    if (length == 0 || length > 2) return false;
    int result = 0;
    for (size_t i = 0; i < length; ++i) {
        int digit = hex_digit(text[i]);
        if (digit < 0) return false;
        result = result * 16 + digit;
    }
    value = static_cast<uint8_t>(result);
    return true;
}

// A decimal number from `low` to `high`.
bool parse_number(const char* text, int low, int high, int& value) {
    // Three digits at most keep the sum at 999 or below, so it cannot overflow; "0005" is refused
    // for its length although its value is small. `value` is left alone on failure.
    if (*text == '\0' || std::strlen(text) > 3) return false;
    int result = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        result = result * 10 + (*p - '0');
    }
    if (result < low || result > high) return false;
    value = result;
    return true;
}

bool is_standard(const char* name) {
    return std::strcmp(name, "-") == 0;
}

// A byte-sequence file named on the command line into `record`; false after
// the message.
bool read_sequence_option(const char* path, SequenceRecord& record) {
    // "-" is not accepted for a sequence file: the handle of -1 leads to the same message as a
    // file that cannot be opened.
    int handle = is_standard(path) ? -1 : dos::host_open(path);
    if (handle < 0) {
        say("konva: %s: %s\n", path, sequence_file_message(SequenceFileStatus::kCannotRead));
        return false;
    }
    SequenceFileStatus status = read_sequence_handle(handle, record);
    // Closed before the status is looked at, so that both ways out leave no handle open.
    dos::close(handle);
    if (status != SequenceFileStatus::kOk) {
        say("konva: %s: %s\n", path, sequence_file_message(status));
        return false;
    }
    return true;
}

// Opens the source and makes the target: 0, or the exit status of the
// refusal (reported, nothing left behind).
int open_files(const char* source, const char* target) {
    if (is_standard(source)) {
        front.source_handle = dos::host_standard(0);
    } else {
        // Asked before opening, so that a missing source gets its own message and not the one for
        // a source that cannot be read.
        if (dos::host_kind(source) == dos::HostKind::kMissing) {
            say("%s %s\n", kNoSource, source);
            return kExitRefused;
        }
        front.source_handle = dos::host_open(source);
    }
    if (front.source_handle < 0) {
        say("%s %s\n", kCannotOpen, source);
        return kExitRefused;
    }
    front.target_is_file = !is_standard(target);
    // Looked at before anything is created, so an existing target is left untouched. From here on
    // a refusal must also close the source that is already open.
    if (front.target_is_file && dos::host_exists(target)) {
        dos::close(front.source_handle);
        say("%s %s\n", kTargetExists, target);
        return kExitRefused;
    }
    front.target_handle =
        front.target_is_file ? dos::host_begin_output(target, false) : dos::host_standard(1);
    if (front.target_handle < 0) {
        dos::close(front.source_handle);
        // Creating the target can still fail because the name is in use by now, so the error code
        // chooses between the two messages.
        say("%s %s\n", dos::last_error() == dos::kFileExists ? kTargetExists : kCannotCreate,
            target);
        return kExitRefused;
    }
    return 0;
}

// After the work: the target kept or dropped as `status` says.
int settle_target(int status, const char* target) {
    if (!front.target_is_file) return status;
    // A target that could not be written in full is dropped. Other statuses go on to
    // host_finish_output(), and that includes kExitRefused from a full Multimate document.
    if (status == kExitWriteFailed || status == kExitUsage) {
        dos::host_drop_output(front.target_handle);
        return status;
    }
    if (status == kExitRefused && front.target_handle < 0) return status;
    // The work is done, but the target can still fail to get its name. The status then becomes
    // kExitRefused, even if it was kExitDone.
    if (dos::host_finish_output(front.target_handle) < 0) {
        say("%s %s\n", dos::last_error() == dos::kFileExists ? kTargetExists : kCannotCreate,
            target);
        return kExitRefused;
    }
    return status;
}

// The document name of a Multimate target: its host name without the
// directory.
const char* document_name(const char* target) {
    // "docs/letter" gives "letter", and standard output gives an empty name. The result points
    // into the argument itself, so it lives as long as the argument does.
    if (is_standard(target)) return "";
    const char* slash = std::strrchr(target, '/');
    return slash != nullptr ? slash + 1 : target;
}

bool can_seek(int handle) {
    // A move by 0 from the current position leaves the handle where it is and fails where seeking
    // is impossible.
    return dos::seek(handle, 0, dos::kFromCurrent) >= 0;
}

Format format_named(const char* text, bool as_source) {
    // A format is named by exactly one character. `as_source` matters because some letters serve
    // on one side only: P as a source, M as a target.
    if (text == nullptr || std::strlen(text) != 1) return Format::kNone;
    return format_of_key(static_cast<uint8_t>(text[0]), as_source);
}

int run_conversion(const Arguments& args) {
    // The formats and options are checked before open_files(), so a usage error never leaves a
    // target behind. args.from is set here, because run_command_line() comes this way only without
    // --op.
    Format source = format_named(args.from, true);
    if (source == Format::kNone) return usage_error("not a source format: %s", args.from);
    Format target = Format::kNone;
    if (source == Format::kReduceSpaces) {
        if (args.to != nullptr) return usage_error("%s", "--from P takes no --to");
    } else {
        if (args.to == nullptr) return usage_error("%s", "--to is missing");
        target = format_named(args.to, false);
        if (target == Format::kNone) return usage_error("not a target format: %s", args.to);
    }
    const Conversion& conversion = source == Format::kReduceSpaces ? reduce_spaces_conversion()
                                                                   : conversion_for(source, target);
    ConvertOptions options;
    if (args.dot != nullptr) {
        // The table says which question a pair of formats asks, and an option is accepted only
        // where its question belongs. Without the option the default in ConvertOptions stands.
        if (conversion.question != PairQuestion::kDotCommands) {
            return usage_error("%s", "--dot is for WordStar to ASCII only");
        }
        bool remove = std::strcmp(args.dot, "delete") == 0;
        if (!remove && std::strcmp(args.dot, "preserve") != 0) {
            return usage_error("--dot takes delete or preserve, not %s", args.dot);
        }
        options.delete_dot_commands = remove;
    }
    if (args.tab != nullptr) {
        if (conversion.question != PairQuestion::kTabWidth) {
            return usage_error("%s", "--tab is for WordStar to Xywrite only");
        }
        int width = 0;
        if (!parse_number(args.tab, 0, 9, width)) {
            return usage_error("--tab takes 0 to 9, not %s", args.tab);
        }
        options.tab_width = static_cast<uint8_t>(width);
    }
    if (args.file_count != 2) return usage_error("%s", "SOURCE and TARGET are needed");
    // Pairs that cannot be converted are refused while no file is open, so there is nothing to
    // clean up.
    if (conversion.kind == PairKind::kSame) {
        say("konva: %s\n", kSame);
        return kExitRefused;
    }
    if (conversion.kind == PairKind::kNotAvailable) {
        say("konva: %s\n", kNotAvailable);
        return kExitRefused;
    }
    if (int status = open_files(args.files[0], args.files[1]); status != 0) return status;
    // A WordStar 2000 reader moves back over the header it has read, and a
    // Multimate writer back to the blocks it links: a pipe cannot do either.
    const char* unseekable = nullptr;
    if (source == Format::kWs2000 && !can_seek(front.source_handle)) {
        unseekable = "a WordStar 2000 source must be a file, not a pipe";
    } else if (target == Format::kMultimate && !can_seek(front.target_handle)) {
        unseekable = "a Multimate target must be a file, not a pipe";
    }
    if (unseekable != nullptr) {
        // Both handles are open at this point. A target file is dropped so that no empty file
        // remains; standard output is just closed.
        dos::close(front.source_handle);
        if (front.target_is_file) {
            dos::host_drop_output(front.target_handle);
        } else {
            dos::close(front.target_handle);
        }
        say("konva: %s\n", unseekable);
        return kExitRefused;
    }
    options.target_name = document_name(args.files[1]);
    // Comes after the seek checks and right before the work, so that the quiet second is measured
    // from the start of the conversion.
    watch_source();
    int status = kExitDone;
    switch (conversion.converter(front.source_handle, front.target_handle, options)) {
        case ConvertResult::kDone:
            break;
        // The document is valid but incomplete: the status says refused, and settle_target() keeps
        // the file nevertheless.
        case ConvertResult::kTargetFull:
            say("konva: %s\n", kDocumentFull);
            status = kExitRefused;
            break;
        case ConvertResult::kWriteFailed:
            say("%s\n", kCannotWrite);
            status = kExitWriteFailed;
            break;
        case ConvertResult::kReadFailed:
            say("%s\n", kCannotRead);
            // Only a part of the source: the target goes.
            dos::host_drop_output(front.target_handle);
            // Returns past settle_target(), which would keep a target whose status is
            // kExitRefused.
            return kExitRefused;
    }
    return settle_target(status, args.files[1]);
}

// The progress line goes at the end of the work; the status passes.
int finish_progress(int status) {
    // An empty message does the wiping: say() erases the progress line first and then returns,
    // because there is nothing to write.
    if (progress.shown) say("%s", "");
    return status;
}

// The context pointer is not used, as the handle comes from `front`.
int32_t read_source(void*, uint8_t* into, uint32_t count) {
    return dos::read(front.source_handle, into, count);
}

int32_t write_target(void*, const uint8_t* bytes, uint32_t count) {
    return dos::write(front.target_handle, bytes, count);
}

// The operand options of one byte operation into the front's state: 0 or
// the exit status.
int read_operand(const OperationEntry& entry, const Arguments& args, uint8_t& operand) {
    bool takes_value =
        entry.op == ByteOp::kAnd || entry.op == ByteOp::kOr || entry.op == ByteOp::kXor;
    bool takes_count = entry.op == ByteOp::kRol || entry.op == ByteOp::kRor;
    // For replace both flags are cleared, so that --value and --count are refused along with it.
    if (entry.replace) takes_value = takes_count = false;
    // One comparison catches both mistakes, a value that is missing and a value that is not
    // wanted; the flag then picks the wording. The count is treated likewise.
    if ((args.value != nullptr) != takes_value) {
        return usage_error("--value is %s", takes_value ? "needed" : "for and, or and xor only");
    }
    if ((args.count != nullptr) != takes_count) {
        return usage_error("--count is %s", takes_count ? "needed" : "for rol and ror only");
    }
    bool any_sequence = args.old_hex != nullptr || args.old_file != nullptr ||
                        args.new_hex != nullptr || args.new_file != nullptr;
    if (!entry.replace && any_sequence) {
        return usage_error("%s", "--old and --new are for replace only");
    }
    if (takes_value && !parse_hex_byte(args.value, operand)) {
        return usage_error("--value takes a hex byte, not %s", args.value);
    }
    int rotation = 0;
    if (takes_count) {
        // The range 1 to 7 leaves out 0 and 8, which would give back the same byte.
        if (!parse_number(args.count, 1, 7, rotation)) {
            return usage_error("--count takes 1 to 7, not %s", args.count);
        }
        operand = static_cast<uint8_t>(rotation);
    }
    if (!entry.replace) return 0;
    // Equal means both or neither, and exactly one is needed. For the new sequence neither is
    // allowed as well, and the old one is then deleted.
    if ((args.old_hex != nullptr) == (args.old_file != nullptr)) {
        return usage_error("%s", "replace needs one of --old and --old-file");
    }
    if (args.new_hex != nullptr && args.new_file != nullptr) {
        return usage_error("%s", "--new and --new-file together");
    }
    // Hex texts are parsed before sequence files are opened, so a typing error is reported as
    // usage before any file is touched.
    if (args.old_hex != nullptr && !parse_hex_sequence(args.old_hex, front.old_values)) {
        return usage_error("--old takes 1 to 30 hex bytes, not %s", args.old_hex);
    }
    if (args.new_hex != nullptr && !parse_hex_sequence(args.new_hex, front.new_values)) {
        return usage_error("--new takes 0 to 30 hex bytes, not %s", args.new_hex);
    }
    if (args.old_file != nullptr && !read_sequence_option(args.old_file, front.old_values)) {
        return kExitRefused;
    }
    if (args.new_file != nullptr && !read_sequence_option(args.new_file, front.new_values)) {
        return kExitRefused;
    }
    // Tested once for both origins, since an empty --old text and a file without bytes end in the
    // same record. There would be nothing to search for.
    if (front.old_values.length == 0) {
        say("konva: %s\n", "the old sequence is empty");
        return kExitRefused;
    }
    return 0;
}

int run_operation(const Arguments& args) {
    const OperationEntry* entry = nullptr;
    for (const OperationEntry& candidate : kOperations) {
        if (std::strcmp(args.op, candidate.name) == 0) entry = &candidate;
    }
    if (entry == nullptr) return usage_error("unknown operation %s", args.op);
    uint8_t operand = 0;
    // The operand is complete before open_files() creates the target, so a bad value or sequence
    // file leaves nothing behind.
    if (int status = read_operand(*entry, args, operand); status != 0) return status;
    if (args.file_count != 2) return usage_error("%s", "SOURCE and TARGET are needed");
    if (int status = open_files(args.files[0], args.files[1]); status != 0) return status;
    watch_source();
    const ByteSource source{read_source, nullptr};
    const ByteSink sink{write_target, nullptr};
    StreamResult result;
    if (entry->replace) {
        result = run_replace(sequence_bytes(front.old_values), front.old_values.length,
                             sequence_bytes(front.new_values), front.new_values.length, source,
                             sink, operation_block.bytes, kByteOperationUnitBytes);
    } else {
        result = run_byte_operation(make_byte_operation(entry->op, operand), source, sink,
                                    operation_block.bytes, kByteOperationUnitBytes);
    }
    // The source is finished with in all outcomes; what becomes of the target depends on the
    // result.
    dos::close(front.source_handle);
    switch (result) {
        case StreamResult::kDone:
            return settle_target(kExitDone, args.files[1]);
        case StreamResult::kWriteFailed:
            say("%s\n", kCannotWrite);
            return settle_target(kExitWriteFailed, args.files[1]);
        case StreamResult::kReadFailed:
            say("%s\n", kCannotRead);
            // Dropped here and not through settle_target(), which would keep the partly written
            // file under kExitRefused.
            dos::host_drop_output(front.target_handle);
            return kExitRefused;
    }
    return kExitRefused;
}

}  // namespace

int run_command_line(int argument_count, char** arguments) {
    dos::startup_command_line();
    dos::set_critical_handler(fail_critical);
    // Must come before parse_arguments(): until this handle is set, say() drops its messages and a
    // usage error would pass unseen.
    front.error_handle = dos::host_standard(2);
    Arguments args;
    if (int status = parse_arguments(argument_count, arguments, args); status != 0) return status;
    if (args.help || args.version) {
        // With both options given, help wins. The text goes to standard output, since it was asked
        // for, while messages go to standard error.
        const char* text = args.help ? kHelp : kVersion;
        int out = dos::host_standard(1);
        if (args.help) dos::write(out, kUsage, static_cast<uint32_t>(std::strlen(kUsage)));
        dos::write(out, text, static_cast<uint32_t>(std::strlen(text)));
        dos::close(out);
        return kExitDone;
    }
    // Equal means both or neither. Past this point exactly one of them is set, and
    // run_conversion() and run_operation() use theirs without a null test.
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
    // Options of the other kind are refused, not ignored, so that a --value given with --from does
    // not go unnoticed.
    if (args.value != nullptr || args.count != nullptr || args.old_hex != nullptr ||
        args.old_file != nullptr || args.new_hex != nullptr || args.new_file != nullptr) {
        return usage_error("%s", "--value, --count, --old and --new are for --op only");
    }
    return finish_progress(run_conversion(args));
}

}  // namespace konva
