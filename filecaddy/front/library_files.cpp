// library_files.cpp -- the front's library actions: list, extract, add,
// delete, undelete and reorganize an LBR library on the host, over the
// directory and transfer routines of library mode.
//
// Member names come from outside: a member is extracted only under a name
// that can be a plain file in the output directory, and never over the
// library itself.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "filecaddy/core/tagging.h"
#include "filecaddy/front/front.h"
#include "filecaddy/library/library.h"
#include "platform/host.h"

namespace filecaddy::front {
namespace {

// Carries out one action on an LBR library for each call of library_action, which finds the
// action, sets the path and the patterns, and hands over to run_action. The static front_library
// carries the open handle, the directory, the patterns and the copy buffer between the functions,
// so path and patterns must be set before an action starts. Member data goes to disk first; the
// directory is changed in memory and written by store_and_close. New and reorganized libraries are
// built as pending outputs that get their name only when complete. A member that fails does not
// stop the others but turns the status into kExitFailed.
constexpr uint32_t kUnitBytes = 1u << 20;
constexpr size_t kPathBytes = 4096 + 256;
constexpr int kMaxPatterns = 256;
// The slots of a library the front makes: room for twice the files added,
// and never fewer than a small library of the time had.
constexpr int kFewestNewSlots = 31;
// One entry fewer than the directory can have, because slot 0 describes the directory itself and
// never holds a member. For the same reason the member loops below start at 1, and 0 is free to
// mean "no slot".
constexpr int kMostSlots = kMaxLibraryEntries - 1;

// Static because the 1 MiB buffer alone would strain a stack. There is one of it, so only one
// library can be worked on at a time. The buffer is shared by extracting, adding and repacking and
// keeps nothing between them; target holds the latest output path, which the messages also print.
struct LibraryFront {
    LibraryState lib;
    LibraryEntry fresh[kMaxLibraryEntries];
    uint8_t buffer[kUnitBytes];
    char target[kPathBytes];
    char patterns[kMaxPatterns][64];
    bool matched[kMaxPatterns];
    int pattern_count;
    const char* path;  // the library's host path
    bool made_new;     // the library is being made by this run
};
LibraryFront front_library;

// An alias for front_library.lib, not a second copy. A lib_handle of 0 means that no library is
// open.
LibraryState& lib = front_library.lib;

enum class Action { kList, kExtract, kAdd, kDelete, kUndelete, kReorganize };

struct ActionEntry {
    const char* name;
    Action action;
};

// Compared by strcmp in library_action, so the words must be typed exactly as here, in small
// letters.
constexpr ActionEntry kActions[] = {
    {"list", Action::kList},         {"extract", Action::kExtract},
    {"add", Action::kAdd},           {"delete", Action::kDelete},
    {"undelete", Action::kUndelete}, {"reorganize", Action::kReorganize},
};

const char* base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Opens and reads the library: false after the message.
bool open_library(bool writing) {
    int handle =
        dos::host_open(front_library.path, writing ? dos::kReadWriteAccess : dos::kReadOnlyAccess);
    // The error is read before anything else is called, since a later call could replace it. A
    // missing file gets its own message; other failures are worded by the access asked for.
    if (handle < 0) {
        say("filecaddy: %s: %s\n", front_library.path,
            dos::last_error() == dos::kFileNotFound ? "no such library"
            : writing                               ? "cannot be changed"
                                                    : "cannot be read");
        return false;
    }
    // load_library_directory works on the handle stored in lib, so it is set before the call. When
    // the load fails, the handle is closed and set back to 0 below, and callers that get false
    // have nothing to close.
    lib.lib_handle = handle;
    switch (load_library_directory(lib)) {
        case DirectoryLoad::kLoaded:
            return true;
        case DirectoryLoad::kNotALibrary:
            say("filecaddy: %s: not a library\n", front_library.path);
            break;
        case DirectoryLoad::kMessedUp:
            say("filecaddy: %s: shorter than its own directory\n", front_library.path);
            break;
    }
    dos::close(handle);
    lib.lib_handle = 0;
    return false;
}

void close_library() {
    if (lib.lib_handle != 0) dos::close(lib.lib_handle);
    lib.lib_handle = 0;
}

// The member names or wildcards of the command line in the list's pattern
// form.
void set_patterns(char** names, int count) {
    // The count must not exceed kMaxPatterns, which library_action checks first. A count of 0
    // makes selected accept every member and all_patterns_matched return true.
    front_library.pattern_count = count;
    for (int i = 0; i < count; ++i) {
        char* pattern = front_library.patterns[i];
        // strncpy writes no terminator when the name fills the space, so the next line sets one. A
        // name longer than 63 characters is cut to 63.
        std::strncpy(pattern, names[i], sizeof front_library.patterns[i] - 1);
        pattern[sizeof front_library.patterns[i] - 1] = '\0';
        expand_wildcard(pattern);
        front_library.matched[i] = false;
    }
}

// The text name of a member as a file name: without the dot that a name
// with no extension shows.
MemberName plain_member_name(const LibraryEntry& entry) {
    MemberName name = member_text_name(entry);
    size_t length = std::strlen(name.text);
    if (length > 0 && name.text[length - 1] == '.') name.text[length - 1] = '\0';
    return name;
}

// The member's plain name as a host file name, as the drives of the
// interactive program write it (its code page bytes in UTF-8).
struct HostMemberName {
    char text[40];
};
HostMemberName host_member_name(const LibraryEntry& entry) {
    HostMemberName name;
    dos::host_name_of_dos(plain_member_name(entry).text, name.text, sizeof name.text);
    return name;
}

// Whether the command line names the member (every member when it names
// none); notes which patterns found one.
bool selected(const LibraryEntry& entry) {
    if (front_library.pattern_count == 0) return true;
    MemberName name = plain_member_name(entry);
    // The loop goes on after the first match so that each pattern that fits is noted. With the
    // patterns *.TXT and A.*, the member A.TXT marks both; stopping early would have A.* reported
    // as finding no member.
    bool any = false;
    for (int i = 0; i < front_library.pattern_count; ++i) {
        if (match_wildcard(name.text, front_library.patterns[i]) == 1) {
            front_library.matched[i] = true;
            any = true;
        }
    }
    return any;
}

// Every pattern that found no member is said: false when there was one.
bool all_patterns_matched(char** names) {
    // Meaningful only after the members have been run through selected, which sets the marks.
    // names must be the array given to set_patterns, in the same order: the message shows the name
    // as typed, not its expanded pattern.
    bool all = true;
    for (int i = 0; i < front_library.pattern_count; ++i) {
        if (front_library.matched[i]) continue;
        say("filecaddy: %s: no member %s\n", front_library.path, names[i]);
        all = false;
    }
    return all;
}

// Also serves as the test for whether a slot holds a member: nullptr stands for a free slot or an
// unknown status, and callers skip both.
const char* status_word(uint8_t status) {
    switch (status) {
        case kActiveMember:
            return "active";
        case kDeletedMember:
            return "deleted";
        case kBadMember:
            return "bad";
        default:
            return nullptr;
    }
}

int list_members() {
    int out = dos::host_standard(1);
    char line[96];
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        const LibraryEntry& entry = lib.lib_directory[i];
        const char* word = status_word(entry.status);
        if (word == nullptr || !selected(entry)) continue;
        // The CRC is stored low byte first: the bytes 34 12 (hex) give 1234.
        unsigned crc = entry.rest[0] | (entry.rest[1] << 8);
        // A line always fits: at most 39 characters of name, 10 digits of size, 4 of CRC and 7 of
        // status word, with separators and newline, come to 66 of the 96 bytes. The returned
        // length is therefore the number of bytes really in the buffer.
        int length =
            std::snprintf(line, sizeof line, "%-12s %10u  %04X  %s\n", host_member_name(entry).text,
                          static_cast<unsigned>(record_offset(entry.length)), crc, word);
        dos::write(out, line, static_cast<uint32_t>(length));
    }
    dos::close(out);
    return kExitDone;
}

// Checks the name before building a path from it, and creates the output only after both refusals
// are past. Once the output is begun, each way out either finishes or drops it, so a broken copy
// never takes the member's name.
bool extract_one(const Options& options, const LibraryEntry& entry) {
    const MemberName shown = member_text_name(entry);
    if (!extractable_name(shown.text)) {
        say("filecaddy: %s: %s is not a valid DOS file name; not extracted\n", front_library.path,
            shown.text);
        return false;
    }
    output_path(options, front_library.path, host_member_name(entry).text, front_library.target,
                sizeof front_library.target);
    // With --force, a member named like the library could otherwise replace the very file it is
    // being read from.
    if (dos::host_same_file(front_library.target, front_library.path)) {
        say("filecaddy: %s: would be the library itself\n", front_library.target);
        return false;
    }
    int output = dos::host_begin_output(front_library.target, options.force);
    if (output < 0) {
        say("filecaddy: %s: %s\n", front_library.target,
            dos::last_error() == dos::kFileExists ? "exists (--force replaces it)"
                                                  : "cannot be created");
        return false;
    }
    dos::seek(lib.lib_handle, static_cast<int32_t>(record_offset(entry.index)), dos::kFromStart);
    // The directory counts whole records, not bytes. With 128-byte records, a 300-byte file was
    // stored as 3 records, and 384 bytes are asked for here.
    uint32_t bytes = record_offset(entry.length);
    progress.start(shown.text, bytes);
    Transfer copied = transfer_bytes(lib.lib_handle, output, bytes, front_library.buffer,
                                     kUnitBytes, false, nullptr);
    progress.advance(bytes);
    if (copied != Transfer::kDone) {
        dos::host_drop_output(output);
        say("filecaddy: %s: %s; nothing written\n", front_library.target,
            copied == Transfer::kReadFailed ? "the library cannot be read"
                                            : "cannot be written (disk full?)");
        return false;
    }
    if (dos::host_finish_output(output) < 0) {
        say("filecaddy: %s: was made meanwhile; left as it is\n", front_library.target);
        return false;
    }
    return true;
}

int extract_members(const Options& options, char** names) {
    int status = kExitDone;
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        const LibraryEntry& entry = lib.lib_directory[i];
        // The status is tested first, so a pattern that fits only deleted or bad members stays
        // unmarked and is reported as finding no member.
        if (entry.status != kActiveMember || !selected(entry)) continue;
        if (!extract_one(options, entry)) status = kExitFailed;
    }
    if (!all_patterns_matched(names)) status = kExitFailed;
    return status;
}

// Compares all 11 bytes of the name and extension as the directory stores them. Deleted and bad
// members count too, so adding a file under the name of a deleted member needs --force and then
// reuses that slot. Returns 0 when no slot has the name.
int slot_named(const char fcb[11]) {
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        const LibraryEntry& entry = lib.lib_directory[i];
        if (status_word(entry.status) != nullptr && std::memcmp(entry.name, fcb, 11) == 0) {
            return i;
        }
    }
    return 0;
}

// Slots of deleted members are not free: they keep their entry so that undelete can bring it back.
// Returns 0 when the directory is full.
int first_free_slot() {
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        if (lib.lib_directory[i].status == kFreeSlot) return i;
    }
    return 0;
}

// Cuts the library back to `record`, where a member that could not be
// added began.
void cut_back(uint32_t record) {
    dos::seek(lib.lib_handle, static_cast<int32_t>(record_offset(record)), dos::kFromStart);
    // A DOS write of zero bytes cuts the file at the current position, so the seek above decides
    // what is kept; nothing is taken from the buffer.
    dos::write(lib.lib_handle, front_library.buffer, 0);
}

// Makes every check before writing to the library, then appends the data and fills in the slot
// last. The slot changes only in memory, so the caller must still run store_and_close. When
// --force replaces a member, the new records go to the end of the file and the old ones stay
// behind, no longer pointed to.
bool add_one(const Options& options, const char* path) {
    // The member gets the name FILECADDY's list shows for the file.
    char dos_name[13];
    if (dos::host_kind(path) != dos::HostKind::kFile || !dos::host_dos_name(path, dos_name)) {
        say("filecaddy: %s: no such file\n", path);
        return false;
    }
    if (dos::host_same_file(path, front_library.path)) {
        say("filecaddy: %s: is the library itself\n", path);
        return false;
    }
    char fcb[11];
    cvt_to_fcb(dos_name, fcb);
    int slot = slot_named(fcb);
    if (slot != 0 && !options.force) {
        say("filecaddy: %s: %s is in the library already (--force replaces it)\n", path, dos_name);
        return false;
    }
    if (slot == 0) slot = first_free_slot();
    if (slot == 0) {
        say("filecaddy: %s: no room in the library for %s; reorganize it with more slots\n",
            front_library.path, dos_name);
        return false;
    }
    int source = dos::host_open(path);
    if (source < 0) {
        say("filecaddy: %s: cannot be read\n", path);
        return false;
    }
    int64_t size = dos::seek(source, 0, dos::kFromEnd);
    dos::seek(source, 0, dos::kFromStart);
    int64_t end = dos::seek(lib.lib_handle, 0, dos::kFromEnd);
    uint32_t index = static_cast<uint32_t>(std::max<int64_t>(end, 0) / kRecordBytes);
    // Rounds up to whole records: with 128-byte records, 300 bytes give (300 + 127) / 128 = 3, and
    // an empty file gives 0. The sum is kept in 64 bits so that a huge file is refused by the
    // check below instead of wrapping to a small length.
    uint64_t length =
        (static_cast<uint64_t>(std::max<int64_t>(size, 0)) + kRecordBytes - 1) / kRecordBytes;
    if (size < 0 || index > kMaxRecordNumber || length > kMaxRecordNumber) {
        dos::close(source);
        say("filecaddy: %s: does not fit in the library\n", path);
        return false;
    }
    // A library of another program may end inside a record: the member
    // starts at that record, as its index says.
    dos::seek(lib.lib_handle, static_cast<int32_t>(record_offset(index)), dos::kFromStart);
    uint16_t crc = 0;
    progress.start(dos_name, record_offset(static_cast<uint32_t>(length)));
    Transfer copied =
        transfer_bytes(source, lib.lib_handle, record_offset(static_cast<uint32_t>(length)),
                       front_library.buffer, kUnitBytes, true, &crc);
    progress.advance(record_offset(static_cast<uint32_t>(length)));
    dos::close(source);
    if (copied != Transfer::kDone) {
        // The slot still describes what it held; the records written go.
        cut_back(index);
        say("filecaddy: %s: %s; not added\n", path,
            copied == Transfer::kReadFailed ? "cannot be read"
                                            : "the library cannot be written (disk full?)");
        return false;
    }
    LibraryEntry& entry = lib.lib_directory[slot];
    set_active_member(entry, fcb, index, length, crc);
    return true;
}

// A new library for `files` files, made under a hidden name: false after
// the message.
bool make_library(const Options& options, int files) {
    int handle = dos::host_begin_output(front_library.path, options.force);
    if (handle < 0) {
        say("filecaddy: %s: cannot be created\n", front_library.path);
        return false;
    }
    // Clears whatever the static state held before the new handle goes in; the order matters, as
    // the reset would wipe the handle.
    lib = LibraryState{};
    lib.lib_handle = handle;
    // 10 files ask for 31 slots, 20 files for 40, and kMostSlots is the ceiling. The directory is
    // written at once because add_one takes the end of the file as the place of the next member,
    // which must lie behind it.
    init_library_directory(lib, std::min(kMostSlots, std::max(kFewestNewSlots, 2 * files)));
    if (!write_directory(handle, lib.lib_directory, lib.lib_entry_count / kEntriesPerRecord)) {
        dos::host_drop_output(handle);
        lib.lib_handle = 0;
        say("filecaddy: %s: cannot be written (disk full?)\n", front_library.path);
        return false;
    }
    front_library.made_new = true;
    return true;
}

// Writes the changed directory back and closes the library: false after
// the message.
bool store_and_close() {
    // A new library gets its name only if its directory was stored; otherwise the output is
    // dropped. Finishing or dropping ends the use of the handle, so it is set to 0 rather than
    // closed again. An existing library is closed whether or not the store worked.
    bool stored = store_library_directory(lib);
    if (front_library.made_new) {
        if (!stored) {
            dos::host_drop_output(lib.lib_handle);
        } else if (dos::host_finish_output(lib.lib_handle) < 0) {
            stored = false;
        }
        lib.lib_handle = 0;
    } else {
        close_library();
    }
    if (!stored) say("filecaddy: %s: its directory cannot be written\n", front_library.path);
    return stored;
}

int add_members(const Options& options, char** files, int count) {
    if (count == 0) {
        say("filecaddy: --lbr add: no files given\n");
        return kExitUsage;
    }
    // Must be cleared before the library is opened or made, as store_and_close chooses between
    // finishing an output and closing a file by it. Only make_library sets it.
    front_library.made_new = false;
    bool exists = dos::host_exists(front_library.path);
    if (exists ? !open_library(true) : !make_library(options, count)) return kExitFailed;
    int status = kExitDone;
    for (int i = 0; i < count; ++i) {
        if (!add_one(options, files[i])) status = kExitFailed;
    }
    // The directory is stored even when some files failed, so those added before and after a
    // failure are kept.
    return store_and_close() ? status : kExitFailed;
}

// Deleting and undeleting are the same walk with from and to exchanged; only the status byte
// changes, and the member's records are not touched. Unlike list and extract, it demands at least
// one name, since an empty pattern list would select every member.
int change_status(char** names, int count, uint8_t from, uint8_t to) {
    if (count == 0) {
        say("filecaddy: --lbr: no members given\n");
        return kExitUsage;
    }
    if (!open_library(true)) return kExitFailed;
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        LibraryEntry& entry = lib.lib_directory[i];
        // Only members with the status from are matched, so deleting one that is deleted already
        // is reported as "no member". Members that other patterns found are still changed and
        // stored.
        if (entry.status == from && selected(entry)) entry.status = to;
    }
    int status = all_patterns_matched(names) ? kExitDone : kExitFailed;
    return store_and_close() ? status : kExitFailed;
}

int reorganize(const Options& options) {
    if (!open_library(false)) return kExitFailed;
    bool in_place = options.output_dir == nullptr;
    output_path(options, front_library.path, base_name(front_library.path), front_library.target,
                sizeof front_library.target);
    // The directory given with -o may be the library's own. That counts as in place too, and needs
    // no --force.
    if (dos::host_same_file(front_library.target, front_library.path)) in_place = true;
    // In place, the name is taken by the library itself, so replacing must be allowed. The old
    // file stays readable under that name while the new one is built.
    int handle = dos::host_begin_output(in_place ? front_library.path : front_library.target,
                                        in_place || options.force);
    if (handle < 0) {
        close_library();
        say("filecaddy: %s: %s\n", front_library.target,
            dos::last_error() == dos::kFileExists ? "exists (--force replaces it)"
                                                  : "cannot be created");
        return kExitFailed;
    }
    // The same number of slots, and the members in slot order behind them.
    int records = start_new_directory(lib, lib.lib_entry_count - 1, front_library.fresh);
    // Starts as a write failure so that a failed first write of the directory takes the error path
    // below. That first write fills the directory's records, so members land behind them; the
    // second stores the directory again once the members are copied.
    Repack copied = Repack::kWriteFailed;
    if (write_directory(handle, front_library.fresh, records)) {
        copied = repack_members(lib, handle, front_library.fresh, front_library.buffer, kUnitBytes,
                                nullptr);
        if (copied == Repack::kDone && !write_directory(handle, front_library.fresh, records)) {
            copied = Repack::kWriteFailed;
        }
    }
    // Closed before the output is finished, since in place the new file then takes the name of the
    // one just read.
    close_library();
    if (copied != Repack::kDone) {
        dos::host_drop_output(handle);
        say("filecaddy: %s: %s; left as it was\n", front_library.path,
            copied == Repack::kReadFailed ? "cannot be read"
            : copied == Repack::kTooLarge ? "its members do not fit behind a new directory"
                                          : "the new library cannot be written (disk full?)");
        return kExitFailed;
    }
    if (dos::host_finish_output(handle) < 0) {
        say("filecaddy: %s: cannot be put in place\n", front_library.target);
        return kExitFailed;
    }
    return kExitDone;
}

int run_action(const Options& options, Action action, char** members, int count) {
    switch (action) {
        case Action::kList:
        case Action::kExtract: {
            if (!open_library(false)) return kExitFailed;
            int status =
                action == Action::kList ? list_members() : extract_members(options, members);
            // list_members does not look for unmatched patterns, so it is done here;
            // extract_members does it itself. This has to come before close_library only in the
            // sense that the status is complete when the library is let go.
            if (action == Action::kList && !all_patterns_matched(members)) {
                status = kExitFailed;
            }
            close_library();
            return status;
        }
        case Action::kAdd:
            return add_members(options, members, count);
        case Action::kDelete:
            return change_status(members, count, kActiveMember, kDeletedMember);
        case Action::kUndelete:
            return change_status(members, count, kDeletedMember, kActiveMember);
        case Action::kReorganize:
            if (count != 0) {
                say("filecaddy: --lbr reorganize takes no members\n");
                return kExitUsage;
            }
            return reorganize(options);
    }
    return kExitUsage;
}

}  // namespace

int library_action(const Options& options, const char* action, const char* library, char** members,
                   int count) {
    const ActionEntry* found = nullptr;
    for (const ActionEntry& entry : kActions) {
        if (std::strcmp(action, entry.name) == 0) found = &entry;
    }
    if (found == nullptr) {
        say("filecaddy: --lbr: unknown action %s\n", action);
        return kExitUsage;
    }
    // Must precede set_patterns, whose arrays hold kMaxPatterns names. The limit holds for add as
    // well, though its names do not become patterns.
    if (count > kMaxPatterns) {
        say("filecaddy: --lbr: at most %d names at a time\n", kMaxPatterns);
        return kExitUsage;
    }
    front_library.path = library;
    // For add, the names are host paths of files to read, not members to look for, so no patterns
    // are set.
    set_patterns(members, found->action == Action::kAdd ? 0 : count);
    int status = run_action(options, found->action, members, count);
    progress.finish();
    return status;
}

}  // namespace filecaddy::front
