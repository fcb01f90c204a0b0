// program.h -- program-wide state of FILECADDY: library mode, the shared
// file slots, the one work area and the critical-error restart.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace filecaddy {

// Every file a command holds open lives in one of these slots, so that a
// critical error, which abandons the command, can still close it.  A slot
// holds a handle only while its file is open; an empty slot holds 0.
struct SharedFileSlots {
    int copy_source = 0;
    int copy_destination = 0;
    // While not empty the program is printing: a drive-not-ready failure is
    // then the printer's.
    int printer_output = 0;
    int text_file = 0;  // the file printed, viewed, added to or extracted from a library
    int squeeze_input = 0;
    int squeeze_output = 0;
};
extern SharedFileSlots file_slots;

// Closes the file of every non-empty slot and empties it; a file marked
// unfinished (dos::mark_unfinished) is deleted.  The standard handles 0 to 4
// are never closed.
void close_command_files();

constexpr int kInvokePathBytes = 256;

struct ProgramState {
    bool library_mode = false;
    // The path of the library open in library mode, or nullptr.  Its host
    // file is not listed while library_mode is set, under whatever name or
    // link a directory shows it.
    const char* open_library = nullptr;
    dos::FileIdentity open_library_file;
    bool critical_error_pending = false;
    uint8_t critical_error_code = 0;
    // The directories the I command searches for a program (from PATH at
    // start, or set with *), once `invoke_path_taken`.
    char invoke_path[kInvokePathBytes] = {};
    bool invoke_path_taken = false;
};
extern ProgramState program;

// The one work area of 20000 bytes; one command uses it at a time.
constexpr uint32_t kWorkAreaBytes = 20000;
constexpr uint32_t kSqueezeBufferBytes = 10000;
union WorkArea {
    uint8_t copy_buffer[kWorkAreaBytes];
    struct {
        uint8_t input[kSqueezeBufferBytes];
        uint8_t output[kSqueezeBufferBytes];
    } squeeze;
    uint8_t transfer_buffer[kWorkAreaBytes];
};
static_assert(sizeof(WorkArea) == kWorkAreaBytes);

// Set once at start by allocate_work_area and kept for the whole run.
extern WorkArea* work_area;
// Gets the work area (once; later calls only report).  false when the
// memory cannot be had.
bool allocate_work_area();

// Thrown by critical_error_restart; unwinds whatever command is running to
// the top of the command loop, which shows the message.  Commands never
// catch it (no catch (...) around DOS calls).
struct CriticalErrorRestart {
    int code;
};

// The critical-error handler: records the code, sets the pending flag and
// throws CriticalErrorRestart.  Never returns to the failing call.
dos::CriticalAction critical_error_restart(const dos::CriticalError& error);
// The Ctrl-Break handler: does nothing.
void ignore_break();

// The message the command loop shows for a critical-error code (depends on
// whether the printer-output slot is in use).
const char* critical_error_message(int code);

// What a loop does at its top after a critical error: shows the message,
// clears the pending flag and closes the files of the abandoned command.
void report_critical_error();

}  // namespace filecaddy
