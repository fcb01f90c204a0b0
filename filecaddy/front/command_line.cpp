// command_line.cpp -- FILECADDY's command-line front: the arguments, the
// messages on standard error and the progress shown while the work is long.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "filecaddy/front/front.h"
#include "platform/elapsed.h"
#include "platform/host.h"

namespace filecaddy::front {
namespace {

constexpr const char kVersion[] = "FILECADDY 1.8\n";

// Shared by usage_error, which sends it through say, and by --help. It has to fit in
// FrontState::message together with the newline put before it, or its end is cut off.
constexpr const char kUsage[] =
    "usage: filecaddy [DRIVE:\\DIRECTORY [PATTERN]]\n"
    "       filecaddy --squeeze FILE... [-o DIR] [--force]\n"
    "       filecaddy --expand FILE... [-o DIR] [--force]\n"
    "       filecaddy --lbr list|extract|add|delete|undelete|reorganize LIBRARY [MEMBER...]\n"
    "                 [-o DIR] [--force] [--slots N] [--expand]\n"
    "       filecaddy --help | --version\n";

// Printed straight after kUsage, hence the empty first line. It is longer than
// FrontState::message, so it goes out through write_text and not say.
constexpr const char kHelp[] =
    "\n"
    "With no options FILECADDY is the interactive directory and file manager,\n"
    "started in the DOS directory of argument 1 with the name pattern of\n"
    "argument 2 (default *.*).  With an option it works on host files and\n"
    "host names, with no list and no questions:\n"
    "\n"
    "  --squeeze FILE...     squeeze each file (REPORT.TXT gives REPORT.TQT)\n"
    "  --expand FILE...      expand each squeezed, crunched or CrLZH file under\n"
    "                        the name it holds (--unsqueeze does the same)\n"
    "  --lbr ACTION LIBRARY [MEMBER...]\n"
    "      list                  the members, their sizes and CRCs\n"
    "      extract [MEMBER...]   the members named (wildcards * and ?), or all;\n"
    "                            with --expand, compressed members expanded\n"
    "      add FILE...           the files as members (the library is made\n"
    "                            when it does not exist)\n"
    "      delete MEMBER...      marks the members deleted\n"
    "      undelete MEMBER...    brings deleted members back\n"
    "      reorganize            drops deleted members and their room, keeping\n"
    "                            the number of slots or taking --slots N\n"
    "  -o DIR                the directory of the outputs (default: the\n"
    "                        directory of each input)\n"
    "  --force               outputs may replace existing files\n"
    "\n"
    "A name stored in a compressed file or a library never places a file outside\n"
    "the output directory.  Exit status: 0 done, 1 one file or more refused or\n"
    "failed (the others are done), 2 usage.\n";

// The handle stays -1 until run_command_line sets it, and say drops its text while it is negative.
// The message buffer is shared by every call of say.
struct FrontState {
    int error_handle = -1;
    char message[1024];
};
FrontState state;

// Writes the text in one piece without formatting, so neither a percent sign nor the size of the
// message buffer matters.
void write_text(int handle, const char* text) {
    dos::write(handle, text, static_cast<uint32_t>(std::strlen(text)));
}

// Answers kFail where critical_error_restart would throw: run_command_line has no command loop to
// catch a CriticalErrorRestart.
dos::CriticalAction fail_critical(const dos::CriticalError&) {
    return dos::CriticalAction::kFail;
}

// One record for the whole run. The verb and the two byte counts are set anew by each
// Progress::start, while the terminal answer and the starting time are taken once.
struct ProgressState {
    bool terminal_known = false;
    bool terminal = false;
    bool shown = false;
    const char* verb = "";
    uint32_t started = 0;
    uint32_t last_shown = 0;
    uint64_t total = 0;
    uint64_t done = 0;
};
ProgressState shown_progress;

// Both limits are in hundredths of a second: nothing is shown in the first second, and after that
// the line is redrawn at most five times a second.
constexpr uint32_t kQuietHundredths = 100;
constexpr uint32_t kRefreshHundredths = 20;

}  // namespace

Progress progress;

// The answer is kept from the first call, so error_handle must be set before any progress starts.
bool Progress::can_show() {
    if (!shown_progress.terminal_known) {
        shown_progress.terminal = dos::host_is_terminal(state.error_handle);
        shown_progress.terminal_known = true;
        // The second of quiet counts from the start of the whole run, so
        // that many small files show progress as one large one does.
        shown_progress.started = dos::clock_hundredths();
    }
    return shown_progress.terminal;
}

void Progress::start(const char* verb, uint64_t total_bytes) {
    if (!can_show()) return;
    shown_progress.verb = verb;
    shown_progress.total = total_bytes;
    shown_progress.done = 0;
}

// Does nothing until a start has found a terminal, since the terminal flag is false before that.
void Progress::advance(uint64_t bytes) {
    ProgressState& p = shown_progress;
    if (!p.terminal) return;
    // Counted before the time checks, so that steps which draw nothing still show up in the next
    // percentage.
    p.done += bytes;
    if (dos::hundredths_since(p.started) < kQuietHundredths) return;
    if (p.shown && dos::hundredths_since(p.last_shown) < kRefreshHundredths) return;
    // An empty total counts as complete, which also avoids dividing by zero. 5000 bytes of 20000
    // give 500000 / 20000 = 25; a count past the total stays at 100.
    uint64_t percent = p.total == 0 ? 100 : std::min<uint64_t>(100, p.done * 100 / p.total);
    say("\rfilecaddy: %s %3u%%", visible(p.verb), static_cast<unsigned>(percent));
    // Set after say, which clears the flag while wiping the previous line. Without this the next
    // message would be written onto the progress line.
    p.shown = true;
    p.last_shown = dos::clock_hundredths();
}

void Progress::finish() {
    // say() clears a progress line before its message, here an empty one.
    if (shown_progress.shown) say("%s", "");
}

void say(const char* format, ...) {
    // A message takes the place of the progress line.
    if (shown_progress.shown) {
        // Cleared before the nested call, which would otherwise come back here without end. That
        // call is done with the shared buffer before the real message is formatted into it.
        shown_progress.shown = false;
        say("\r\033[K");
    }
    va_list list;
    va_start(list, format);
    int length = std::vsnprintf(state.message, sizeof state.message, format, list);
    va_end(list);
    // A write of nothing would set the size of a file behind the handle.
    if (length <= 0 || state.error_handle < 0) return;
    // vsnprintf returns the length the full text would have had. A message of 1500 characters is
    // held, and written, as its first 1023.
    size_t size = std::min<size_t>(static_cast<size_t>(length), sizeof state.message - 1);
    dos::write(state.error_handle, state.message, static_cast<uint32_t>(size));
}

// Without an output directory the result goes beside its source: docs/REPORT.TXT with the name
// REPORT.TQT gives docs/REPORT.TQT. A source that is null or has no slash gives the bare name,
// which is relative to the current directory.
void output_path(const Options& options, const char* source, const char* name, char* out,
                 size_t out_bytes) {
    if (options.output_dir != nullptr) {
        std::snprintf(out, out_bytes, "%s/%s", options.output_dir, name);
        return;
    }
    const char* slash = source != nullptr ? std::strrchr(source, '/') : nullptr;
    if (slash == nullptr) {
        std::snprintf(out, out_bytes, "%s", name);
        return;
    }
    std::snprintf(out, out_bytes, "%.*s/%s", static_cast<int>(slash - source), source, name);
}

namespace {
// The outputs this run has put in place, by the paths it made them under.
struct RunOutputs {
    std::unordered_set<std::string> paths;
};
RunOutputs run_outputs;
}  // namespace

// Knows only the paths handed to note_made, compared as text. It prints the refusal itself, so a
// caller that gets true has nothing more to report. The options are not consulted, so --force
// makes no difference here.
bool made_this_run(const char* path) {
    if (run_outputs.paths.count(path) == 0) return false;
    say("filecaddy: %s: made from another file of this run; not replaced\n", visible(path));
    return true;
}

void note_made(const char* path) {
    run_outputs.paths.insert(path);
}

// The format takes the one detail string. The result is the exit status, so callers can return it
// directly.
int usage_error(const char* format, const char* detail) {
    say("filecaddy: ");
    say(format, detail);
    say("\n%s", kUsage);
    return kExitUsage;
}

// One argument beginning with two dashes, at any position after the program name, is enough. A
// lone -o does not count.
bool wants_command_line(int argument_count, char** arguments) {
    for (int i = 1; i < argument_count; ++i) {
        if (std::strncmp(arguments[i], "--", 2) == 0) return true;
    }
    return false;
}

int run_command_line(int argument_count, char** arguments) {
    dos::startup_command_line();
    dos::set_critical_handler(fail_critical);
    // Set before the arguments are parsed, because say is silent without it.
    state.error_handle = dos::host_standard(2);

    Arguments args;
    if (int status = parse_arguments(argument_count, arguments, args); status != 0) return status;
    // Answered before the checks below, so other options given along with it are not judged. Help
    // wins when both are asked for.
    if (args.help || args.version) {
        int out = dos::host_standard(1);
        if (args.help) write_text(out, kUsage);
        write_text(out, args.help ? kHelp : kVersion);
        dos::close(out);
        return kExitDone;
    }
    const Options& options = args.options;
    if (args.work == Work::kNone)
        return usage_error("%s", "options without --squeeze, --expand or --lbr");
    if (options.expand && std::strcmp(args.action, "extract") != 0) {
        return usage_error("%s", "--expand with --lbr is for extract");
    }
    // Zero slots means the option was not given. The kind of work is tested first, so the action
    // is compared only for library work.
    if (options.slots != 0 &&
        (args.work != Work::kLibrary || std::strcmp(args.action, "reorganize") != 0)) {
        return usage_error("%s", "--slots is for --lbr reorganize");
    }
    // The directory must exist already. It is checked once, ahead of all the work, so a mistyped
    // name ends the run before any file is handled.
    if (options.output_dir != nullptr) {
        const dos::HostKind kind = dos::host_kind(options.output_dir);
        if (kind != dos::HostKind::kDirectory) {
            say("filecaddy: %s: %s\n", visible(options.output_dir),
                kind == dos::HostKind::kMissing ? "does not exist" : "not a directory");
            return kExitUsage;
        }
    }
    switch (args.work) {
        case Work::kSqueeze:
        case Work::kUnsqueeze:
            if (args.word_count == 0) return usage_error("%s", "no files given");
            return args.work == Work::kSqueeze
                       ? squeeze_files(options, args.words, args.word_count)
                       : unsqueeze_files(options, args.words, args.word_count);
        case Work::kLibrary:
            if (args.word_count == 0) return usage_error("%s", "no library given");
            // The first word is the library and the rest are its members or files. With the
            // library alone the count passed on is 0.
            return library_action(options, args.action, args.words[0], args.words + 1,
                                  args.word_count - 1);
        case Work::kNone:
            break;
    }
    return kExitUsage;
}

}  // namespace filecaddy::front
