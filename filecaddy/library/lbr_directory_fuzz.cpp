// lbr_directory_fuzz.cpp -- fuzz target for the reading of an LBR
// directory, whose index, length, status and name fields come from outside:
// any bytes as a library file on a temporary drive, opened as library mode
// and the front open it, listed, every member extracted, and closed.
//  - A file that does not open leaves the library closed.
//  - An opened library has 4 to 256 entries; the free, deleted and bad
//    counts are those of the statuses; every active or deleted member lies
//    inside the file (the others are bad), and extracting an active one
//    gives exactly its records.
//  - The name a member is extracted under is a plain 8.3 name: no drive,
//    no path, not "." or "..", no blank.
//  - Closing leaves the file as it was, except that the members found
//    running past the end are marked bad in a directory that then carries
//    its new CRC; opening and closing it again changes nothing.
// Run by scripts/fuzz; the seeds are in fuzz_corpus/lbr_directory (written
// by make_seeds.py there).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "filecaddy/library/library.h"
#include "filecaddy/library/operations.h"
#include "platform/dos.h"
#include "tests/support/fuzz_support.h"

namespace {

using namespace filecaddy;

constexpr char kLibrary[] = "C:\\FUZZ.LBR";
constexpr char kOutput[] = "C:\\MEMBER.OUT";

struct FuzzState {
    LibraryState lib;
    uint8_t buffer[4096];
};
FuzzState state;

[[noreturn]] void fail(const char* what, int slot = 0) {
    std::fprintf(stderr, "lbr_directory: %s (slot %d)\n", what, slot);
    std::abort();
}

bool member_status(uint8_t status) {
    return status == kActiveMember || status == kDeletedMember;
}

void check_name(const LibraryEntry& entry, int slot) {
    const MemberName name = member_text_name(entry);
    if (strnlen(name.text, sizeof name.text) == sizeof name.text) {
        fail("a name without its end", slot);
    }
    char file_name[13];
    if (!member_file_name(entry, file_name)) {
        if (file_name[0] != '\0') fail("a refused name left a file name", slot);
        return;
    }
    const size_t length = strnlen(file_name, sizeof file_name);
    const char* dot = std::strchr(file_name, '.');
    const size_t base = dot == nullptr ? length : static_cast<size_t>(dot - file_name);
    if (length == 0 || length == sizeof file_name || base == 0 || base > 8 ||
        (dot != nullptr && (length - base - 1 > 3 || std::strchr(dot + 1, '.') != nullptr)) ||
        std::strpbrk(file_name, "\\/: ") != nullptr) {
        fail("a member is extracted under a name that is no plain DOS name", slot);
    }
}

// Extracts every active member, one behind the other, into one file and
// compares that with their records.
void check_extracts(const std::string& file) {
    const int output = dos::create(kOutput, 0);
    if (output < 0) fail("no output file");
    std::string expected;
    for (int slot = 1; slot < state.lib.lib_entry_count; ++slot) {
        const LibraryEntry& entry = state.lib.lib_directory[slot];
        if (entry.status != kActiveMember) continue;
        const lbr::Transfer done =
            lbr::extract_member(state.lib, slot, output, {state.buffer, sizeof state.buffer});
        if (done != lbr::Transfer::kDone) fail("a member inside the file was not extracted", slot);
        expected.append(file, record_offset(entry.index), record_offset(entry.length));
    }
    dos::close(output);
    if (test_support::read_dos_file(kOutput) != expected) fail("the members' bytes differ");
}

// Opens the library and checks what open made of it; false when it did
// not open.
bool open_and_check(const std::string& file) {
    const int handle = dos::open(kLibrary, dos::kReadWriteAccess);
    if (handle < 0) fail("the library file does not open");
    if (lbr::open(state.lib, handle, false) != lbr::OpenResult::kOpened) {
        if (library_open(state.lib)) fail("a refused library is open");
        dos::close(handle);
        return false;
    }
    const LibraryState& lib = state.lib;
    const int entries = lib.lib_entry_count;
    if (entries < kEntriesPerRecord || entries > kMaxLibraryEntries ||
        entries % kEntriesPerRecord != 0 ||
        record_offset(entries / kEntriesPerRecord) > file.size()) {
        fail("a directory of the wrong size");
    }
    int free = 0, deleted = 0, bad = 0;
    for (int slot = 1; slot < entries; ++slot) {
        const LibraryEntry& entry = lib.lib_directory[slot];
        free += entry.status == kFreeSlot;
        deleted += entry.status == kDeletedMember;
        bad += entry.status == kBadMember;
        if ((entry.status == kBadMember) != (lib.lib_marks[slot] == kMemberBad)) {
            fail("a bad member's mark", slot);
        }
        if (member_status(entry.status) &&
            record_offset(uint32_t{entry.index} + entry.length) > file.size()) {
            fail("a member runs past the end of the file", slot);
        }
        check_name(entry, slot);
    }
    if (free != lib.lib_free || deleted != lib.lib_deleted || bad != lib.lib_bad) {
        fail("the counts are not the statuses'");
    }
    check_extracts(file);
    return true;
}

// What closing may leave: `file` with the members marked bad that open
// found past its end, and entry 0's CRC bytes when that changed anything.
bool closed_as_expected(const std::string& file, const std::string& after) {
    if (after.size() != file.size()) return false;
    const size_t directory_bytes = record_offset(state.lib.lib_entry_count / kEntriesPerRecord);
    if (after.compare(directory_bytes, std::string::npos, file, directory_bytes) != 0) {
        return false;
    }
    bool marked = false;
    for (size_t at = 0; at < directory_bytes; ++at) {
        if (after[at] == file[at]) continue;
        const size_t slot = at / sizeof(LibraryEntry);
        const size_t field = at % sizeof(LibraryEntry);
        const auto status = static_cast<uint8_t>(file[slot * sizeof(LibraryEntry)]);
        if (slot > 0 && field == 0 && member_status(status) &&
            static_cast<uint8_t>(after[at]) == kBadMember) {
            marked = true;
        } else if (!(slot == 0 && (field == 16 || field == 17))) {
            return false;
        }
    }
    // The CRC moves only with a change.
    return marked || after == file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static test_support::FuzzDrive drive;
    const std::string file(reinterpret_cast<const char*>(data), size);
    if (!test_support::write_dos_file(kLibrary, file)) fail("the library file was not written");
    if (!open_and_check(file)) {
        if (test_support::read_dos_file(kLibrary) != file) fail("a refused library changed");
        return 0;
    }
    if (!lbr::close(state.lib)) fail("the directory was not written back");
    if (library_open(state.lib)) fail("a closed library is open");
    const std::string closed = test_support::read_dos_file(kLibrary);
    if (!closed_as_expected(file, closed)) fail("closing changed more than the bad members");
    if (!open_and_check(closed)) fail("the closed library does not open");
    if (!lbr::close(state.lib)) fail("the directory was not written back again");
    if (test_support::read_dos_file(kLibrary) != closed) fail("a second open and close changed it");
    return 0;
}
