// library_files.cpp -- the front's library actions: list, extract, add,
// delete, undelete and reorganize an LBR library on the host, through the
// library operations that library mode uses too.
//
// Member names come from outside: a member is extracted only under a name
// that can be a plain file in the output directory, and never over the
// library itself.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "filecaddy/front/front.h"
#include "filecaddy/library/library.h"
#include "filecaddy/library/operations.h"
#include "platform/host.h"

namespace filecaddy::front {
namespace {

// Members move through a buffer of 256 KiB: as large as the DOS layer's own
// host reads and writes, so that each block goes to the host as it is
// (nothing read ahead or gathered, no second copy), and small enough that
// the block read is still in the processor's cache when its CRC is taken
// and when it is written.  A megabyte took 15% longer.
constexpr uint32_t kUnitBytes = 256u << 10;
constexpr size_t kPathBytes = 4096 + 256;
constexpr int kMaxPatterns = 256;
// The slots of a library the front makes: room for twice the files added,
// and never fewer than a small library of the time had.
constexpr int kFewestNewSlots = 31;
// One entry fewer than the directory can have, because slot 0 describes the directory itself and
// never holds a member. For the same reason the member loops below start at 1, and 0 is free to
// mean "no slot".
constexpr int kMostSlots = kMaxLibraryEntries - 1;

struct LibraryFront {
    LibraryState lib;
    LibraryEntry fresh[kMaxLibraryEntries];
    uint8_t buffer[kUnitBytes];
    char target[kPathBytes];
    MemberPattern patterns[kMaxPatterns];
    bool matched[kMaxPatterns];
    int pattern_count;
    const char* path;  // the library's host path
    bool made_new;     // the library is being made by this run
    // The slots this run stored a member in: --force replaces what the
    // library held, never another file of the same run.
    bool stored_this_run[kMaxLibraryEntries];
};
// Value-initialized ({}), so that it is zeros from the start with no
// constructor run: one would write, and so fault in, every one of its pages.
LibraryFront front_library{};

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
    // Only a regular file is read: a FIFO or a device would wait for ever.
    if (dos::host_kind(front_library.path) == dos::HostKind::kOther) {
        say("filecaddy: %s: not a regular file\n", visible(front_library.path));
        return false;
    }
    int handle =
        dos::host_open(front_library.path, writing ? dos::kReadWriteAccess : dos::kReadOnlyAccess);
    if (handle < 0) {
        say("filecaddy: %s: %s\n", visible(front_library.path),
            dos::last_error() == dos::kFileNotFound ? "no such library"
            : writing                               ? "cannot be changed"
                                                    : "cannot be read");
        return false;
    }
    switch (lbr::open(lib, handle, !writing)) {
        case lbr::OpenResult::kOpened:
            return true;
        case lbr::OpenResult::kNotALibrary:
            say("filecaddy: %s: not a library\n", visible(front_library.path));
            break;
        case lbr::OpenResult::kMessedUp:
            say("filecaddy: %s: shorter than its own directory\n", visible(front_library.path));
            break;
        case lbr::OpenResult::kReadFailed:
            say("filecaddy: %s: cannot be read\n", visible(front_library.path));
            break;
    }
    dos::close(handle);
    return false;
}

// Closes a library that was only read.
void close_library() {
    if (library_open(lib)) lbr::close(lib);
}

// The member names or wildcards of the command line, taken as the list
// prints names (member_pattern); "*" alone is every member.
void set_patterns(char** names, int count) {
    front_library.pattern_count = count;
    for (int i = 0; i < count; ++i) {
        front_library.patterns[i] =
            member_pattern(std::strcmp(names[i], "*") == 0 ? "*.*" : names[i]);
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
HostMemberName host_text(const char* text) {
    HostMemberName name;
    dos::host_name_of_dos(text, name.text, sizeof name.text);
    return name;
}
HostMemberName host_member_name(const LibraryEntry& entry) {
    return host_text(plain_member_name(entry).text);
}

// Whether the command line names the member (every member when it names
// none); notes which patterns found one.
bool selected(const LibraryEntry& entry) {
    if (front_library.pattern_count == 0) return true;
    bool any = false;
    for (int i = 0; i < front_library.pattern_count; ++i) {
        if (member_name_fits(entry, front_library.patterns[i])) {
            front_library.matched[i] = true;
            any = true;
        }
    }
    return any;
}

// Every pattern that found no member is said: false when there was one.
bool all_patterns_matched(char** names) {
    bool all = true;
    for (int i = 0; i < front_library.pattern_count; ++i) {
        if (front_library.matched[i]) continue;
        say("filecaddy: %s: no member %s\n", visible(front_library.path), visible(names[i]));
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
    char line[128];
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        const LibraryEntry& entry = lib.lib_directory[i];
        const char* word = status_word(entry.status);
        if (word == nullptr || !selected(entry)) continue;
        unsigned crc = entry.rest[0] | (entry.rest[1] << 8);
        int length = std::snprintf(line, sizeof line, "%-12s %10u  %04X  %s\n",
                                   visible(host_member_name(entry).text),
                                   static_cast<unsigned>(record_offset(entry.length)), crc, word);
        dos::write(out, line, static_cast<uint32_t>(length));
    }
    dos::close(out);
    return kExitDone;
}

// A compressed member expanded under the name stored in it, with --expand:
// false, with `done` unset, when the member is no compressed file.
bool expand_one(const Options& options, int slot, bool& done) {
    const LibraryEntry& entry = lib.lib_directory[slot];
    char label[kLibraryPathBytes + 40];
    std::snprintf(label, sizeof label, "%s: %s", front_library.path, host_member_name(entry).text);
    if (dos::seek(lib.lib_handle, static_cast<int32_t>(record_offset(entry.index)),
                  dos::kFromStart) < 0) {
        return false;
    }
    progress.start(host_member_name(entry).text, record_offset(entry.length));
    Expansion expanded = expand_from(options, label, front_library.path, lib.lib_handle,
                                     record_offset(entry.length));
    if (expanded == Expansion::kNotCompressed) return false;
    done = expanded == Expansion::kDone;
    return true;
}

bool extract_one(const Options& options, int slot) {
    if (bool done = false; options.expand && expand_one(options, slot, done)) return done;
    const LibraryEntry& entry = lib.lib_directory[slot];
    // The member's name as the host shows it, and the name it is written
    // under: the one rule for stored names makes a CP/M name ('+', '/', a
    // device name) one DOS takes, which never leaves the output directory.
    const HostMemberName shown = host_member_name(entry);
    char file[13];
    if (!member_file_name(entry, file)) {
        say("filecaddy: %s: %s is not a valid DOS file name; not extracted\n",
            visible(front_library.path), visible(host_text(member_text_name(entry).text).text));
        return false;
    }
    output_path(options, front_library.path, host_text(file).text, front_library.target,
                sizeof front_library.target);
    if (dos::host_same_file(front_library.target, front_library.path)) {
        say("filecaddy: %s: would be the library itself\n", visible(front_library.target));
        return false;
    }
    if (made_this_run(front_library.target)) return false;
    int output = dos::host_begin_output(front_library.target, options.force);
    if (output < 0) {
        say("filecaddy: %s: %s\n", visible(front_library.target),
            dos::last_error() == dos::kFileExists ? "exists (--force replaces it)"
                                                  : "cannot be created");
        return false;
    }
    uint32_t bytes = record_offset(entry.length);
    progress.start(shown.text, bytes);
    lbr::Transfer copied =
        lbr::extract_member(lib, slot, output, {front_library.buffer, kUnitBytes});
    progress.advance(bytes);
    if (copied != lbr::Transfer::kDone) {
        dos::host_drop_output(output);
        say("filecaddy: %s: %s; nothing written\n", visible(front_library.target),
            copied == lbr::Transfer::kReadFailed ? "the library cannot be read"
                                                 : "cannot be written (disk full?)");
        return false;
    }
    if (dos::host_finish_output(output) < 0) {
        say("filecaddy: %s: %s\n", visible(front_library.target),
            dos::last_error() == dos::kFileExists ? "was made meanwhile; left as it is"
                                                  : "cannot be put in place");
        return false;
    }
    note_made(front_library.target);
    if (std::strcmp(plain_member_name(entry).text, file) != 0) {
        say("filecaddy: %s: %s extracted as %s\n", visible(front_library.path), visible(shown.text),
            file);
    }
    return true;
}

// Why a member that is bad now cannot be extracted, or nullptr for a slot
// not to be named (a deleted member that runs past the end).
const char* not_extracted(int slot) {
    switch (lib.lib_stored[slot].status) {
        case kActiveMember:
            return "runs past the end of the library (cut off?)";
        case kBadMember:
            return "is a bad member (its add did not finish)";
        default:
            return nullptr;
    }
}

int extract_members(const Options& options, char** names) {
    int status = kExitDone;
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        const LibraryEntry& entry = lib.lib_directory[i];
        if (entry.status == kBadMember) {
            const char* reason = not_extracted(i);
            if (reason == nullptr || !selected(entry)) continue;
            say("filecaddy: %s: %s %s; not extracted\n", visible(front_library.path),
                visible(host_member_name(entry).text), reason);
            status = kExitFailed;
            continue;
        }
        if (entry.status != kActiveMember || !selected(entry)) continue;
        if (!extract_one(options, i)) status = kExitFailed;
    }
    if (!all_patterns_matched(names)) status = kExitFailed;
    return status;
}

bool add_one(const Options& options, const char* path) {
    // The member gets the name FILECADDY's list shows for the file.
    char dos_name[13];
    const dos::HostKind kind = dos::host_kind(path);
    if (kind == dos::HostKind::kOther || kind == dos::HostKind::kDirectory) {
        say("filecaddy: %s: %s\n", visible(path),
            kind == dos::HostKind::kDirectory ? "is a directory" : "not a regular file");
        return false;
    }
    if (kind != dos::HostKind::kFile || !dos::host_dos_name(path, dos_name)) {
        say("filecaddy: %s: no such file\n", visible(path));
        return false;
    }
    if (dos::host_same_file(path, front_library.path)) {
        say("filecaddy: %s: is the library itself\n", visible(path));
        return false;
    }
    char fcb[11];
    cvt_to_fcb(dos_name, fcb);
    int slot = lbr::slot_named(lib, fcb);
    if (slot != 0 && front_library.stored_this_run[slot]) {
        say("filecaddy: %s: %s was added from another file of this run; not replaced\n",
            visible(path), visible(dos_name));
        return false;
    }
    if (slot != 0 && !options.force) {
        say("filecaddy: %s: %s is in the library already (--force replaces it)\n", visible(path),
            visible(dos_name));
        return false;
    }
    if (slot == 0) slot = lbr::first_free_slot(lib);
    if (slot == 0) {
        say("filecaddy: %s: no room in the library for %s; reorganize it with more slots "
            "(--slots N)\n",
            visible(front_library.path), visible(dos_name));
        return false;
    }
    int source = dos::host_open(path);
    if (source < 0) {
        say("filecaddy: %s: cannot be read\n", visible(path));
        return false;
    }
    int64_t size = dos::seek(source, 0, dos::kFromEnd);
    dos::seek(source, 0, dos::kFromStart);
    uint32_t bytes = static_cast<uint32_t>(std::max<int64_t>(size, 0));
    progress.start(dos_name, bytes);
    lbr::Added added = size < 0 ? lbr::Added{lbr::AddResult::kTooLarge, 0, 0}
                                : lbr::add_member(lib, slot, fcb, source, bytes,
                                                  {front_library.buffer, kUnitBytes});
    progress.advance(bytes);
    dos::close(source);
    switch (added.result) {
        case lbr::AddResult::kStored:
            front_library.stored_this_run[slot] = true;
            return true;
        case lbr::AddResult::kTooLarge:
            say("filecaddy: %s: does not fit in the library\n", visible(path));
            break;
        case lbr::AddResult::kReadFailed:
            say("filecaddy: %s: cannot be read; not added\n", visible(path));
            break;
        case lbr::AddResult::kWriteFailed:
            say("filecaddy: %s: the library cannot be written (disk full?); not added\n",
                visible(path));
            break;
    }
    return false;
}

// A new library for `files` files, made under a hidden name: false after
// the message.
bool make_library(const Options& options, int files) {
    int handle = dos::host_begin_output(front_library.path, options.force);
    if (handle < 0) {
        say("filecaddy: %s: cannot be created\n", visible(front_library.path));
        return false;
    }
    lib = LibraryState{};
    if (!lbr::make(lib, handle, std::min(kMostSlots, std::max(kFewestNewSlots, 2 * files)))) {
        dos::host_drop_output(handle);
        say("filecaddy: %s: cannot be written (disk full?)\n", visible(front_library.path));
        return false;
    }
    front_library.made_new = true;
    return true;
}

// Writes the changed directory back and closes the library: false after
// the message.
bool store_and_close() {
    bool stored;
    if (front_library.made_new) {
        // A new library takes its name only once it is whole.
        const int handle = lib.lib_handle;
        stored = lbr::write_directory(lib);
        lib.lib_handle = 0;
        if (!stored) {
            dos::host_drop_output(handle);
        } else if (dos::host_finish_output(handle) < 0) {
            stored = false;
        }
    } else {
        stored = lbr::close(lib);
    }
    if (!stored)
        say("filecaddy: %s: its directory cannot be written\n", visible(front_library.path));
    return stored;
}

int add_members(const Options& options, char** files, int count) {
    if (count == 0) {
        say("filecaddy: --lbr add: no files given\n");
        return kExitUsage;
    }
    front_library.made_new = false;
    bool exists = dos::host_exists(front_library.path);
    if (exists ? !open_library(true) : !make_library(options, count)) return kExitFailed;
    int status = kExitDone;
    int added = 0;
    for (int i = 0; i < count; ++i) {
        if (add_one(options, files[i])) {
            ++added;
        } else {
            status = kExitFailed;
        }
    }
    if (front_library.made_new && added == 0) {
        // Nothing was added: no library is left behind either.
        dos::host_drop_output(lib.lib_handle);
        lib.lib_handle = 0;
        return status;
    }
    return store_and_close() ? status : kExitFailed;
}

// Deletes or undeletes (`change`) the members named that are in the state
// `from`.
int change_status(char** names, int count, uint8_t from,
                  bool (*change)(LibraryState& lib, int slot)) {
    if (count == 0) {
        say("filecaddy: --lbr: no members given\n");
        return kExitUsage;
    }
    if (!open_library(true)) return kExitFailed;
    for (int i = 1; i < lib.lib_entry_count; ++i) {
        const LibraryEntry& entry = lib.lib_directory[i];
        if (entry.status == from && selected(entry)) change(lib, i);
    }
    int status = all_patterns_matched(names) ? kExitDone : kExitFailed;
    return store_and_close() ? status : kExitFailed;
}

int reorganize(const Options& options) {
    if (!open_library(false)) return kExitFailed;
    const int slots = options.slots != 0 ? options.slots : lib.lib_entry_count - 1;
    // As many slots as before always hold the members, also when every slot
    // holds one; the count library mode asks for (entry 0 counted) is what
    // a number given with --slots must reach.
    if (options.slots != 0 && slots < lbr::slots_needed(lib)) {
        close_library();
        say("filecaddy: %s: needs at least %d slots\n", visible(front_library.path),
            lbr::slots_needed(lib));
        return kExitFailed;
    }
    bool in_place = options.output_dir == nullptr;
    output_path(options, front_library.path, base_name(front_library.path), front_library.target,
                sizeof front_library.target);
    if (dos::host_same_file(front_library.target, front_library.path)) in_place = true;
    // In place, the library is replaced where it is, through any link
    // that leads to it.
    int handle = in_place ? dos::host_begin_replace(front_library.path)
                          : dos::host_begin_output(front_library.target, options.force);
    if (handle < 0) {
        close_library();
        say("filecaddy: %s: %s\n",
            in_place ? visible(front_library.path) : visible(front_library.target),
            in_place                                ? "cannot be changed"
            : dos::last_error() == dos::kFileExists ? "exists (--force replaces it)"
                                                    : "cannot be created");
        return kExitFailed;
    }
    // The slots asked for (or as many as before), and the members in slot
    // order behind them.
    lbr::Packed copied = lbr::Packed::kWriteFailed;
    if (lbr::start_reorganized(lib, slots, handle, front_library.fresh)) {
        copied = lbr::pack_members(lib, handle, front_library.fresh,
                                   {front_library.buffer, kUnitBytes}, nullptr);
    }
    close_library();
    if (copied != lbr::Packed::kDone) {
        dos::host_drop_output(handle);
        say("filecaddy: %s: %s; left as it was\n", visible(front_library.path),
            copied == lbr::Packed::kReadFailed ? "cannot be read"
            : copied == lbr::Packed::kTooLarge ? "its members do not fit behind a new directory"
                                               : "the new library cannot be written (disk full?)");
        return kExitFailed;
    }
    if (dos::host_finish_output(handle) < 0) {
        say("filecaddy: %s: cannot be put in place\n", visible(front_library.target));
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
            if (action == Action::kList && !all_patterns_matched(members)) {
                status = kExitFailed;
            }
            close_library();
            return status;
        }
        case Action::kAdd:
            return add_members(options, members, count);
        case Action::kDelete:
            return change_status(members, count, kActiveMember, lbr::delete_member);
        case Action::kUndelete:
            return change_status(members, count, kDeletedMember, lbr::undelete_member);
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
        say("filecaddy: --lbr: unknown action %s\n", visible(action));
        return kExitUsage;
    }
    if (count > kMaxPatterns) {
        say("filecaddy: --lbr: at most %d names at a time\n", kMaxPatterns);
        return kExitUsage;
    }
    front_library.path = library;
    set_patterns(members, found->action == Action::kAdd ? 0 : count);
    int status = run_action(options, found->action, members, count);
    progress.finish();
    return status;
}

}  // namespace filecaddy::front
