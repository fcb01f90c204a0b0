// dos.h -- the DOS services that FILECADDY, KONVA and BLANKER call.
//
// One function per DOS (INT 21h) or BIOS function the programs use, named for
// what it does, taking and returning what the DOS call takes and returns.
// Program code reaches the host only through these functions.
//
// Result convention: a call that DOS reports through the carry flag returns a
// negative number on failure, the DOS error code negated (-2 file not found,
// -5 access denied, ...); zero or a positive value (a handle, a byte count, a
// position) on success.  `dos::last_error()` also holds the code of the last
// failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

// DOS error codes the programs test.
enum Error : int {
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kInvalidDrive = 15,
    kCurrentDirectory = 16,
    kNotSameDevice = 17,
    kNoMoreFiles = 18,
    kFileExists = 80,
    kFailedCriticalError = 83,
};

// Attribute bits.
enum Attribute : uint8_t {
    kReadOnly = 0x01,
    kHidden = 0x02,
    kSystem = 0x04,
    kVolumeLabel = 0x08,
    kDirectory = 0x10,
    kArchive = 0x20,
};

// ---------------------------------------------------------------- start, end

// Reads the DOSDRIVE_* mapping and the other settings of the environment,
// and puts the terminal in raw mode when standard input is one.  Called once
// at the start of main; tests may call it again after changing the
// environment (it then forgets all drives, handles and searches first).
// A DOSDRIVE_* setting it cannot read (an unknown option, a size that is no
// size) ends the program at once with kBadSettingExitStatus and a message on
// standard error that names the setting.
void startup();
constexpr int kBadSettingExitStatus = 5;

// 4Ch: restores the terminal and screen and ends the program with `code`.
[[noreturn]] void terminate(int code);

// 30h: AL = major, AH = minor (3.30 unless DOSVER says otherwise).
uint16_t get_version();

// The code of the last failed call (0 when none failed yet).
int last_error();

// ---------------------------------------------------------------- drives

// 19h: current drive, 0 = A.
int current_disk();

// 0Eh: makes `drive` (0 = A) current; an unmapped letter is ignored.
// Returns the number of drive letters (26).
int select_disk(int drive);

struct FreeSpace {
    uint16_t sectors_per_cluster;  // 0xFFFF: invalid drive
    uint16_t free_clusters;
    uint16_t bytes_per_sector;
    uint16_t total_clusters;
};

// 36h: `drive` 0 = default, 1 = A.
FreeSpace get_free_space(int drive);

// ---------------------------------------------------------------- directories

int make_directory(const char* path);    // 39h
int remove_directory(const char* path);  // 3Ah
int change_directory(const char* path);  // 3Bh

// 47h: `drive` 0 = default, 1 = A.  Writes the path without drive and
// leading backslash (empty for the root) into `out` (at least 65 bytes).
int get_current_directory(int drive, char* out);

// ---------------------------------------------------------------- files

enum OpenMode : int { kReadOnlyAccess = 0, kWriteOnlyAccess = 1, kReadWriteAccess = 2 };
enum SeekOrigin : int { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

int create(const char* path, uint8_t attributes);  // 3Ch: handle or -error
// 5Bh: creates a file that must be new: error 80 when an entry of that name
// exists (a link too, dangling or not); the name itself is made, never a
// file a link points to.
int create_new(const char* path, uint8_t attributes);
int open(const char* path, int mode);  // 3Dh: handle or -error
int close(int handle);                 // 3Eh
// 3Fh: bytes read (0 at the end) or -error.
int32_t read(int handle, void* buffer, uint32_t count);
// 40h: bytes written (short when the disk is full) or -error.  A count of 0
// sets the file's size to the current position.  Writes to handles 1, 2 and 4
// turn each line feed into carriage return and line feed.
int32_t write(int handle, const void* buffer, uint32_t count);
int delete_file(const char* path);  // 41h
// 42h: new position (0 to 0xFFFFFFFF) or -error.
int64_t seek(int handle, int32_t offset, int origin);
int rename(const char* from, const char* to);  // 56h

int get_attributes(const char* path);                      // 43h AL=0: bits or -error
int set_attributes(const char* path, uint8_t attributes);  // 43h AL=1

// Beyond DOS, for the few places where the programs must know more than DOS
// tells: whether an entry is a host symbolic link (a tree walk never follows
// one), and whether two paths name the same host file (through aliases,
// case, links or other paths).  A path that does not exist is neither.
bool is_link(const char* path);
bool same_file(const char* path_a, const char* path_b);

// The host file behind a DOS path: the same through every path that reaches
// it (aliases, case, links), and not the same for a file made in its place
// later, even under the same host name.  A file's own changes (its bytes,
// attributes, times) leave it the same file.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t birth_ns = 0;  // 0 where the host keeps no birth time
    bool operator==(const FileIdentity&) const = default;
};
// False when the path names nothing.
bool file_identity(const char* path, FileIdentity* identity);

// Beyond DOS: replacing the whole text of an existing file so that the file
// is at every moment its old text or its new one, never missing and never
// half written.  begin_replace makes a new file `temporary_name` (a name
// without drive or directory) beside the host file that `path` names, links
// followed, and returns its handle for the new text; it fails as opening
// `path` for writing would (read-only, write protection, a link whose file
// lies outside the drive: error 5), and with error 80 when the name is
// taken there.  The new file is never one that existed before.
// commit_replace puts the written file in the place of the old one, which
// keeps its host name, links, mode, owner and DOS attributes (the archive
// bit set); on failure the handle stays open for abandon_replace, which
// deletes the new file.  Both close the handle when they succeed.
int begin_replace(const char* path, const char* temporary_name);
int commit_replace(int handle);
int abandon_replace(int handle);

// Beyond DOS: outputs that a fault may cut short.  A handle marked
// unfinished has its file deleted by the layer should the program end while
// the handle is open (Abort at a critical error, the end of the keys, a
// signal that ends the program), so that no half-written file is left that
// looks whole.  dos::close keeps the file: the program finished it.
// dos::abandon closes the handle and deletes the file when it is marked (a
// command given up part-way); it never raises a critical error.  0 or -6.
int mark_unfinished(int handle);
int abandon(int handle);

// Beyond DOS: tells the layer that the program is about to write `count`
// bytes through `handle` from where the file stands (a copy knows its
// source's size, a library its member's), so that it sets room aside ahead
// of them, and no more.  Nothing the program sees changes: each write returns
// what it wrote, the write that meets a full disk comes back short, and the
// file holds what was written and no more.  0 or -6.
int expect_writes(int handle, uint32_t count);

// Beyond DOS: moves the bytes of the file open at `from_handle`, from where
// it stands to its end, to the file open at `to_handle`, from where that one
// stands, inside the host (no copy through the program), and leaves both
// handles where a read of those bytes and a write of them would.  It moves
// what the host lets it move and no more: nothing while DOSFAULT plans
// faults of reads or writes, for a device or a file that is not a regular
// one, on a write-protected drive; on a drive with a capacity never past its
// room; it stops quietly where the host refuses, fails or finds the disk
// full.  The caller then reads and writes the rest as it would have, and so
// meets whatever stopped it (a full disk, a disk error) the usual way.  The
// bytes moved, 0 when none; -6 for a handle not open, or the negative result
// of writing out what the layer had gathered for either file.
int64_t copy_data(int from_handle, int to_handle);

// Whether a DOS name names a device (PRN, LPT1, NUL, CON, with or without ':').
bool is_device_name(const char* name);

// Beyond DOS, for a tree walk: what it finds at the directory `path`.  A
// walk goes into kEnter only; a link is removed or passed over as the link
// itself, and the host's pseudo file systems (proc, sysfs, devtmpfs and the
// like) hold no files and trees without end.  For kEnter, `identity` gets a
// value that every path of one host directory shares, so that a walk can
// tell a directory it is already inside (a bind mount of an ancestor).
enum class WalkTarget { kEnter, kLink, kPseudoFileSystem, kNotDirectory };
struct DirectoryIdentity {
    uint64_t device;
    uint64_t inode;
};
WalkTarget walk_target(const char* path, DirectoryIdentity* identity);

// Beyond DOS, for a walk of a directory tree (H, and D on a directory): the
// walk holds each directory it is in open as a walk handle, and reads,
// enters and removes its entries relative to that handle, never looking
// them up again from the drive's root.  It enters real directories only
// (kEnter of walk_target): a link is passed over or removed as the link
// itself, a pseudo file system of the host is never entered.  Each
// directory entered gets its identity, by which a walk tells a directory
// it is already inside.  At most 40 walk handles are open at once.
struct WalkEntry {
    char name[13];   // the DOS name, as a search gives it
    bool directory;  // a directory, or a link to one
    bool link;
};
// Opens the directory `path` as the top of a walk.  A walk handle (0 or
// more) when `target` is kEnter; otherwise -1, or -error when the path
// cannot be had.  `removing`: the walk will remove entries, so the
// directory must lie in the drive (error 5 for one reached through a link
// that leads out of it) and the drive must be writable.
int open_walk(const char* path, bool removing, WalkTarget* target, DirectoryIdentity* identity);
// The same for the entry `name` (a DOS name next_walk_entry gave) of the
// walk handle `parent`; the new handle removes when `parent` does.
int open_walk_entry(int parent, const char* name, WalkTarget* target, DirectoryIdentity* identity);
// The next entry of a walk handle, in the order a search gives them, "."
// and ".." left out: 0, or -18 when there are no more.
int next_walk_entry(int handle, WalkEntry* entry);
// Removes the entry `name` of a removing walk handle: a file whatever its
// DOS attributes, a link as the link, a directory when it is empty.  0, -2
// when it has gone, -16 for the current directory of a drive, -5 when the
// host keeps it (an immutable file, a mount point, a directory not empty).
int remove_walk_entry(int handle, const char* name);
// Removes what no search shows in the directory of a removing walk handle
// (FIFOs, sockets, device nodes, dangling links and links to such entries),
// each as the entry itself.  `cannot_remove` is called with the name of
// each one that stays: its host name, every byte that is no printable ASCII
// character shown as '?'.  0, or the result of a critical error.
int remove_unlisted(int handle, void (*cannot_remove)(const char* name));
int close_walk(int handle);  // 0 or -6

// ---------------------------------------------------------------- search

#pragma pack(push, 1)
struct SearchRecord {
    uint8_t reserved[21];  // the layer's own
    uint8_t attribute;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];
};
#pragma pack(pop)
static_assert(sizeof(SearchRecord) == 43);

// Beyond DOS, for tree walks that need only names: added to the mask 0x3F,
// this bit makes a search give every entry with its name and only the
// directory bit as its attribute (time, date and size 0), reading nothing
// of the host per entry, which a walk of a whole drive would pay for every
// file.
constexpr uint16_t kNamesOnly = 0x8000;

void set_search_record(SearchRecord* record);                  // 1Ah
int find_first(const char* pattern, uint16_t attribute_mask);  // 4Eh: 0 or -error
int find_next();                                               // 4Fh: 0 or -18 at the end
// Beyond DOS: the host file of the entry the last successful find first or
// find next returned (whatever record it used).
FileIdentity found_identity();

// 29h: parses a file name at `text` into a drive byte (0 = default, 1 = A),
// an 8-byte name and a 3-byte extension, blank-padded, upper case, '*' made
// into '?'.  Returns the number of characters consumed.
struct ParsedName {
    uint8_t drive;
    char name[8];
    char extension[3];
};
int parse_name(const char* text, ParsedName* out);

// ---------------------------------------------------------------- critical errors, break

struct CriticalError {
    int code;            // 0 write-protected, 2 not ready, 10 write fault, 11 read fault, ...
    int drive;           // 0 = A, or -1 for a character device
    bool writing;        // the failing operation wrote
    const char* device;  // "PRN" for the printer, otherwise nullptr
};

enum class CriticalAction { kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3 };

// 24h.  The handler is called before the failing call returns; it may throw
// (FILECADDY's does), in which case the layer leaves no state of the call
// behind.  With no handler the layer asks "Abort, Retry, Fail?" itself.
using CriticalHandler = CriticalAction (*)(const CriticalError& error);
CriticalHandler get_critical_handler();
void set_critical_handler(CriticalHandler handler);

// 23h.  Ctrl-Break and Ctrl-C never stop a program; the handler, when set,
// is called and ignored.
using BreakHandler = void (*)();
BreakHandler get_break_handler();
void set_break_handler(BreakHandler handler);

// Beyond DOS: while on (off at the start), Ctrl-Z typed on a terminal stops
// the program for the shell, as it stops other terminal programs: the
// terminal has its own modes and screen while the program is stopped, and
// the program's screen (or, without one, its last line) comes back when it
// goes on; the key itself is used up.  Otherwise, and always from a pipe,
// Ctrl-Z is the key 1Ah.  A program turns it on where it reads a command key
// and leaves it off where a line is typed.  Returns the setting before.
bool set_ctrl_z_stops(bool on);

// ---------------------------------------------------------------- keyboard and console

int read_key_echo();         // 01h
void write_char(uint8_t c);  // 02h
// 06h with DL = FFh: a waiting key, or -1 when none is waiting (no wait).
int direct_console_input();
void direct_console_output(uint8_t c);       // 06h with DL < FFh
int read_key_raw();                          // 07h: no echo, no Ctrl-C check
int read_key_no_echo();                      // 08h
void write_dollar_string(const char* text);  // 09h
// 0Ah: record[0] capacity (carriage return included), record[1] count typed,
// record + 2 the characters, ended by the carriage return.
void buffered_input(uint8_t* record);
bool key_waiting();  // 0Bh

// BIOS 16h: AH=00h, scan code in the high byte, character in the low byte
// (0 for an extended key); AH=01h without waiting: -1 when none.
uint16_t bios_read_key();
int bios_peek_key();

// ---------------------------------------------------------------- time, environment

struct Time {
    uint8_t hour, minute, second, hundredths;
};
Time get_time();  // 2Ch; with DOSCLOCK=fast each reading moves a virtual clock by one second

struct Date {
    uint16_t year;
    uint8_t month, day;
};
Date get_date();  // 2Ah

// 2Fh AX=1680h: gives up the rest of the time slice, as a program waiting
// for the clock to move does under a multitasker.  It sleeps a moment, so
// that a pause built from clock readings costs no processor time (with
// DOSCLOCK=fast, whose clock moves by readings alone, it returns at once).
void release_time_slice();

// Beyond DOS: with DOSCLOCK=fast, what the virtual clock has seen since the
// start: its readings (each moved it on a second) and the time slices
// released, so that a test can tell a pause that gives up its time slice
// between readings from one that spins on them, though neither takes real
// time.  Both stay 0 on the host's clock.
struct VirtualClockCounts {
    int64_t readings = 0;
    int64_t slices_released = 0;
};
VirtualClockCounts virtual_clock_counts();

// The environment strings (name=value) in their stored order.
const std::vector<std::string>& environment();

// ---------------------------------------------------------------- child programs

// 4Bh: runs the DOS path `program` with the command tail; 0 or -error.
// A host program (below) runs as itself; a DOS program (.COM, .EXE, .BAT)
// that the host cannot run goes through the command DOSEXEC names, which
// gets its host path and the words of the tail as arguments, and the DOS
// paths of the program and of the current directory, in the names the
// layer lists them by, in DOSEXEC_PROGRAM and DOSEXEC_DIRECTORY.
int exec(const char* program, const char* command_tail);
// Beyond DOS: whether the DOS path `program` names a file the host runs
// itself: one with execute permission that is an ELF program or a script
// starting with "#!".
bool is_host_program(const char* program);
int get_return_code();  // 4Dh

}  // namespace dos
