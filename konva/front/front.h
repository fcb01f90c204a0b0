// front.h -- what the parts of KONVA's command-line front share: the
// arguments as given, the files of the run, the messages on standard error.
#pragma once

#include <cstdint>
#include <vector>

#include "konva/bytes/byte_sequence_file.h"
#include "konva/convert/engine/formats.h"
#include "konva/front/command_line.h"
#include "platform/visible.h"

namespace konva::front {

// Menu One's refusals and failures, in its own words.
inline constexpr char kSame[] = "Source and Target formats must be different.";
inline constexpr char kNotAvailable[] = "This option not yet available. Sorry.";
inline constexpr char kNoSource[] = "KONVA aborted. Cannot find source file.";
inline constexpr char kTargetExists[] = "KONVA aborted. Target file already exists.";
inline constexpr char kCannotOpen[] = "KONVA aborted. Cannot open source file for reading.";
inline constexpr char kCannotCreate[] = "KONVA aborted. Cannot create target file.";
inline constexpr char kCannotWrite[] =
    "KONVA aborted. Cannot write to target file. Disk possibly full.";
inline constexpr char kCannotRead[] = "KONVA aborted. Cannot read source file.";
inline constexpr char kMadeThisRun[] = "KONVA aborted. Another source gave this target.";
inline constexpr char kOwnSource[] = "KONVA aborted. Target is the source itself.";
inline constexpr char kDocumentFull[] =
    "Multimate document full (48 pages, 128 blocks): the rest was not converted.";

// The arguments as given: each option's value, nullptr when absent.
struct Arguments {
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
    const char* output_dir = nullptr;  // -o: every file is a source
    std::vector<const char*> files;
    int file_count = 0;
    bool help = false;
    bool version = false;
    bool force = false;
    bool keep_lines = false;
};

// The files of the run and the sequences of a replace.
struct FrontState {
    int error_handle = -1;
    int source_handle = -1;
    int target_handle = -1;
    bool target_is_file = false;
    char message[512];
    SequenceRecord old_values;
    SequenceRecord new_values;
};
extern FrontState state;

// ---- command_line.cpp

// "konva: " and the message, then the usage: the exit status of a usage
// error.
int usage_error(const char* format, const char* detail);

// ---- options.cpp

// Sorts the arguments into `args`: 0, or the exit status of a usage error
// (already reported).
int parse_arguments(int argument_count, char** arguments, Arguments& args);

// ---- hex_values.cpp

// Hex digit pairs, blanks allowed between bytes, into `record`: false when
// the text is not that or holds more than 30 bytes.
bool parse_hex_sequence(const char* text, SequenceRecord& record);
// One byte in hex (one or two digits, 0x allowed in front).
bool parse_hex_byte(const char* text, uint8_t& value);
// A decimal number from `low` to `high`.
bool parse_number(const char* text, int low, int high, int& value);

// ---- files.cpp

// Whether a file argument is "-", standard input or output.
bool is_standard(const char* name);
// A byte-sequence file named on the command line into `record`; false after
// the message.
bool read_sequence_option(const char* path, SequenceRecord& record);
// Whether a named file may be read: a regular file, or one that is missing
// or cannot be opened (its opening then says why).  A FIFO or a device is
// refused with a message: opening or reading it could wait for ever.
bool readable_kind(const char* path);
// Opens the source and makes the target: 0, or the exit status of the
// refusal (reported, nothing left behind).  With `replace` the target takes
// the place of a file of its name.
int open_files(const char* source, const char* target, bool replace = false);
// After the work: the target kept or dropped as `status` says.
int settle_target(int status, const char* target);
// After a failed write of `target`: says why and which file, unless the
// target is standard output and nothing reads it any more (konva ... - |
// head), where the front ends quietly as other tools do.
void report_failed_write(const char* target);
// The document name of a Multimate target: its host name without the
// directory.
const char* document_name(const char* target);
bool can_seek(int handle);

// ---- progress.cpp

// A message on standard error, formatted as printf does; it takes the place
// of the progress line.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Names from outside go to the terminal through dos::visible.
using dos::visible;
// From here on reads of the source show the progress, where they can.
void watch_source();
// The progress line goes at the end of the work; the status passes.
int finish_progress(int status);

// ---- conversions.cpp and byte_operations.cpp: the exit status

int run_conversion(const Arguments& args);
// Whether the front converts the pair: the table's pairs, and those it
// refuses that the document readers and writers make.
bool converts_pair(Format source, Format target);
int run_operation(const Arguments& args);

}  // namespace konva::front
