// front.h -- FILECADDY run from a shell: squeezing, unsqueezing and library
// work on host files, with no list and no questions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/visible.h"

namespace filecaddy::front {

enum ExitStatus : int {
    kExitDone = 0,
    kExitFailed = 1,  // one file or more refused or failed; the others done
    kExitUsage = 2,
};

// Whether the arguments ask for the front: one of them starts with "--",
// which no DOS path of the interactive program's two arguments does.
bool wants_command_line(int argument_count, char** arguments);

// Runs the front on the program's arguments and returns the exit status.
int run_command_line(int argument_count, char** arguments);

// ---- shared by the parts of the front

struct Options {
    const char* output_dir = nullptr;  // -o; nullptr: each file's own directory
    bool force = false;                // outputs may replace existing files
    bool expand = false;               // --lbr extract expands compressed members
    int slots = 0;                     // --slots of reorganize; 0: keep the library's
};

enum class Work { kNone, kSqueeze, kUnsqueeze, kLibrary };

// The arguments as given.
struct Arguments {
    Options options;
    Work work = Work::kNone;
    const char* action = nullptr;  // --lbr's
    char** words = nullptr;        // the files, the library and its members
    int word_count = 0;
    bool help = false;
    bool version = false;
    // --expand came before any other work: --unsqueeze's, unless --lbr follows.
    bool expand_alone = false;
};

// ---- command_line.cpp

// "filecaddy: " and the message, then the usage: the exit status of a usage
// error.
int usage_error(const char* format, const char* detail);

// ---- options.cpp

// Sorts the arguments into `args`: 0, or the exit status of a usage error
// (already reported).
int parse_arguments(int argument_count, char** arguments, Arguments& args);

// A message on standard error, formatted as printf does.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Names from outside go to the terminal through dos::visible.
using dos::visible;

// Where `name` goes: `options.output_dir`, or the directory of `source`.
void output_path(const Options& options, const char* source, const char* name, char* out,
                 size_t out_bytes);

// The outputs put in place by this run: a later input of the run that would
// give one of them (two compressed files storing one name, two members whose
// names become one DOS name) is refused, --force or not, so that no output
// of the run takes the place of another.  made_this_run says so when true.
bool made_this_run(const char* path);
void note_made(const char* path);

// Shows how far the work on each file has come on standard error, when that
// is a terminal and the run has taken more than a second; nothing otherwise.
// A message clears the line; finish clears it at the end of the run.
struct Progress {
    // Whether standard error is a terminal, where progress can show.
    bool can_show();
    void start(const char* verb, uint64_t total_bytes);
    void advance(uint64_t bytes);
    void finish();
};
extern Progress progress;

// Expands the compressed file that `source` reads from where it stands (at
// most `limit` bytes: a whole file, or a member of a library) under the name
// stored in it, in the output directory or beside `beside`; `label` names the
// input in messages.  kNotCompressed (nothing said, nothing written) when it
// is not a compressed file.
enum class Expansion { kDone, kFailed, kNotCompressed };
Expansion expand_from(const Options& options, const char* label, const char* beside, int source,
                      uint32_t limit);

// The squeeze and unsqueeze of a list of files: the exit status.
int squeeze_files(const Options& options, char** files, int count);
int unsqueeze_files(const Options& options, char** files, int count);

// One library action on `library` with the member names: the exit status.
int library_action(const Options& options, const char* action, const char* library, char** members,
                   int count);

}  // namespace filecaddy::front
