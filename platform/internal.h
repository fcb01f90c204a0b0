// internal.h -- how the parts of the DOS services layer reach each other.
#pragma once

#ifndef DOS_PLATFORM_INTERNAL
#error "internal.h belongs to the DOS services layer; program code includes platform/include/ only"
#endif

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos.h"

namespace dos::detail {

// ---- file system (drives.cpp, names.cpp, files.cpp, search.cpp, ...)

// Reads DOSDRIVE_*; forgets every drive, handle and search of before.
void init_file_system();
// The first DOSDRIVE_* setting that init_file_system could not read, as a
// message that names it and says what is wrong; "" when all could be read.
// A drive with a bad setting is not mapped.
const std::string& bad_drive_setting();
// Closes every file handle from 5 on (at the end of the program), deleting
// the files still marked unfinished.
void close_all_files();
// Deletes the files marked unfinished (safe from a signal handler).  After
// a signal that ends the program (`ending_signal`, 0 for none) each of them
// that has a name to tell (name_unfinished) is named on standard error:
// the signal ended the program while it was being written, and it is gone.
void remove_unfinished_files(int ending_signal = 0);
// The name under which the user knows the file `handle` writes (the name a
// command-line front's output takes once whole), for the message above.
// Called before the handle is marked unfinished.
void name_unfinished(int handle, const char* name);
// The file `handle` writes is whole and in place: its mark goes, and the
// handle stays open.
void keep_finished(int handle);
// Writes out the bytes the layer holds for a file (write_behind.cpp), and
// gives up what it has read ahead of one: before the program waits for the
// user or starts another program, and when it ends (safe from a signal
// handler: write_out_at_end).
int settle_pending_writes();
void write_out_at_end();
// Resolves a DOS path (drive, current directory, aliases, `.` and `..`) to
// the host path of an existing entry, or of the entry to create when
// `for_create` is set.  0 or the DOS error code.
int host_path(const char* dos_path, std::string& out, bool for_create = false);
// The host directory of the current DOS directory (for a child program).
std::string current_host_directory();
// Records a failure: sets last_error() and returns -code.
int fail(int code);

// ---- critical errors (critical.cpp)

// Calls the installed handler, or asks "Abort, Retry, Fail?" when none is
// installed.  Abort ends the program; Retry and Fail are returned to the
// failing call, which tries again or fails with error 83.  May throw (the
// installed handler's exception passes through).
CriticalAction raise_critical(const CriticalError& error);

// ---- devices (devices.cpp): PRN, LPT1, NUL, CON

class Device {
  public:
    virtual ~Device() = default;
    virtual int32_t read(void* buffer, uint32_t count) = 0;
    virtual int32_t write(const void* buffer, uint32_t count) = 0;
    // When its handle is closed: 0, or the negative result of the close
    // (a printer whose command failed raises its critical error here).
    virtual int close() { return 0; }
};
// Whether a plain upper-case name ("PRN", no drive, directory or ':') is
// one of the devices.
bool is_device(std::string_view plain_name);
// The device a DOS name names, or nullptr when it is not a device name.
std::unique_ptr<Device> open_device(const char* dos_name);
// The printer that handle 4 writes to.
Device& standard_printer();

// ---- console (console.cpp, keyboard.cpp, terminal.cpp)

// Whether the layer lets a signal end the program, giving the terminal (and
// the video screen, which chains its handler in front) back first and
// deleting the unfinished files; the signal then does what it does by
// default (end, or end with a core).  That is every signal, real-time ones
// included, but those whose default is to be ignored, to stop or to go on,
// SIGKILL, which no handler sees, and the two the layer ignores so that the
// write that meets them fails instead: SIGPIPE (a printer command gone) and
// SIGXFSZ (the file-size limit, a full disk).
inline bool ends_program(int signal_number) {
    switch (signal_number) {
        case SIGCHLD:
        case SIGURG:
        case SIGWINCH:
        case SIGCONT:
        case SIGSTOP:
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
        case SIGKILL:
        case SIGPIPE:
        case SIGXFSZ:
            return false;
        default:
            return signal_number > 0 && signal_number < NSIG;
    }
}

// Raw mode when standard input is a terminal; signal handlers that restore it.
void init_console();
// For a command-line front: the signal handlers of init_console, the
// terminal left in its own mode.
void init_command_line_console();
// Gives the terminal back its modes (idempotent; safe from a signal handler).
void restore_console();
// Writes bytes to the console (standard output): translated to glyphs on a
// terminal, unchanged otherwise.  No line feed translation.
void console_write(const uint8_t* bytes, size_t count);
// Hands the terminal to a child program and takes it back afterwards.
void suspend_console();
void resume_console();

// ---- waits

// The video screen brings the terminal up to date before the program waits.
// Blocking key reads call run_wait_hook() before they block, and get_time()
// calls it on every reading (a pause is a loop over the clock).
void set_wait_hook(void (*hook)());
void run_wait_hook();

// The clock the layer's own timed waits are measured on (clock.cpp), in
// milliseconds from an arbitrary start: the host's monotonic clock, or with
// DOSCLOCK=fast the virtual clock of get_time, which this reading moves on
// by one second too, so that such a wait ends after a few readings.  A wait
// sleeps between its readings with release_time_slice.
int64_t wait_clock_ms();

// ---- the video screen (video.cpp), for the other parts of the layer

// While the video screen is in use, the critical-error question is asked on
// it: show_question draws `count` lines on the bottom rows, each on a row of
// its own, with the cursor after the last; hide_question puts back what they
// covered.  False (nothing drawn) when no video screen is in use.
bool show_question(const char* const* lines, int count);
void hide_question();

// Run by the console's stop handler (SIGTSTP) just before the program stops;
// safe in a signal handler.  The video screen gives the user's screen back
// here for the time of the stop, and draws itself again on continuing.
void set_stop_hook(void (*hook)());

// ---- end of the program

// Functions run by terminate() before it restores the console (the video
// screen closes its curses screen here).  At most a few; run once.
void add_exit_hook(void (*hook)());
void run_exit_hooks();

}  // namespace dos::detail
