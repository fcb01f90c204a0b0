// host.h -- host files by host path, for the programs' command-line fronts
// and for what a program takes from the host (the directories of its PATH).
//
// Beyond DOS: a front that works on files a shell names (long names, any
// directory, standard input and output) opens them here and then uses the
// handles with dos::read, dos::write, dos::seek, dos::close and
// dos::abandon like any other.  Nothing here maps a drive or changes the
// layer's current directories.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos.h"

namespace dos {

// Like startup(), for a program run as a command-line front: the terminal
// is left in its own mode (no raw mode, no key reads), while the signals
// that end the program still delete the files marked unfinished.
void startup_command_line();

// A handle on standard input (0), output (1) or error (2) whose bytes pass
// unchanged in both directions (no line feed becomes CR LF); -4 when the
// table of handles is full.
int host_standard(int stream);

// Calls `observer` with the count of every read of `handle` that gives
// bytes (nullptr: no longer), so that a front can show how far a routine
// that reads the file itself has come.  0, or -6 for a handle not open.
int host_observe_reads(int handle, void (*observer)(uint32_t bytes));

// Whether the handle's file is a terminal.
bool host_is_terminal(int handle);

// Whether nothing reads the handle's file any more: a pipe whose reader has
// gone (as `head` goes once it has its lines), where every write fails.
bool host_reader_gone(int handle);

// Opens the host file `path` for reading (or, with kReadWriteAccess, for
// reading and writing in place): a handle, or -2 (no such file), -3 (no
// such directory), -5 (not allowed, a directory, or a read-only file for
// writing: no write permission or the DOS read-only attribute).
int host_open(const char* path, int mode = kReadOnlyAccess);

enum class HostKind { kMissing, kFile, kDirectory, kOther };
// What `path` names, links followed; a dangling link is kMissing.
HostKind host_kind(const char* path);
// Whether an entry of that name exists at all (a dangling link too).
bool host_exists(const char* path);
// Whether two host paths reach the same file.
bool host_same_file(const char* path_a, const char* path_b);

// The DOS name under which the layer lists the host file `path` in its
// directory (its own name upper-cased, or its alias); false when it has
// none (it does not exist, or is not listed).  `out` has 13 bytes.
bool host_dos_name(const char* path, char* out);
// The DOS path ("C:\USR\BIN") of the host directory `path`: on the mapped
// drive whose host directory holds it most deeply (links followed), each
// directory under the DOS name the layer lists it by.  False when it is no
// directory, lies on no mapped drive or has a DOS path longer than DOS takes.
// `out` has kHostDosPathBytes bytes.
constexpr size_t kHostDosPathBytes = 68;
bool host_directory_dos_path(const char* path, char* out);
// The host name under which the layer makes a file of the DOS name
// `dos_name` (bytes from 0x80 up become the UTF-8 of their code page 437
// glyphs), cut to fit `out_bytes`.
void host_name_of_dos(const char* dos_name, char* out, size_t out_bytes);

// An output file that appears under its name only once it is whole.  The
// bytes go to a new hidden file beside `path`, marked unfinished, so that
// a fault, a signal or dos::abandon leaves nothing under `path`.  Without
// `replace` an existing entry of that name (a link too) is error 80, now
// or when the output is finished; with it the finished file takes the
// place of the entry (a link is replaced, never the file it points to).
// A handle, or -error: 3 (no such directory), 5 (not allowed), 80.
int host_begin_output(const char* path, bool replace);
// An output that is to become the new text of the existing host file
// `path`, as host_begin_output with `replace`, except that links are
// followed: the file a link leads to is replaced and the link stays, and
// the new file takes the old one's mode, owner and DOS attributes.  A
// handle, or -error: 2 (no such file), 5 (not a regular file, read-only,
// or not allowed).
int host_begin_replace(const char* path);
// Puts the output's file under its name and closes the handle, should the
// routine that wrote it not have closed it already: 0, or -80 when the name
// was taken meanwhile, -5 when the file cannot be put there (the file is
// deleted on either).
int host_finish_output(int handle);
// Gives the output up: its file is deleted, the handle closed if open.
void host_drop_output(int handle);

}  // namespace dos
