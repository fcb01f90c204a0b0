// library_open_close.cpp -- the ., O and C commands of library mode: make a
// new library, open the library at the list pointer, close the open one;
// and the directory write that follows an Add.
#include <cstring>

#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/output_file.h"
#include "filecaddy/core/program.h"
#include "filecaddy/shell/library_mode.h"
#include "platform/dos.h"

namespace filecaddy {

namespace {

// Write protection met while opening a library is not a failure of the
// command: the library is then opened for reading only.  Every other
// critical error restarts the loop as usual.
dos::CriticalAction fail_write_protection(const dos::CriticalError& error) {
    if (error.code == 0) return dos::CriticalAction::kFail;
    return critical_error_restart(error);
}

// Puts the program's critical-error handler back however the opening ends.
struct WriteProtectionProbe {
    dos::CriticalHandler saved = dos::get_critical_handler();
    WriteProtectionProbe() { dos::set_critical_handler(fail_write_protection); }
    ~WriteProtectionProbe() { dos::set_critical_handler(saved); }
    WriteProtectionProbe(const WriteProtectionProbe&) = delete;
    WriteProtectionProbe& operator=(const WriteProtectionProbe&) = delete;
};

}  // namespace

void mark_library_closed() {
    library.lib_handle = 0;
    library.lib_read_only = false;
    program.open_library = nullptr;
}

void mark_library_open() {
    program.open_library = library.lib_path;
    if (!dos::file_identity(library.lib_path, &program.open_library_file))
        program.open_library_file = {};
}

void make_library() {
    if (library_open(library)) {
        show_alert("You Must First Close Opened Library.");
        return;
    }
    put_text("\n\nEnter DRIVE\\DIR\\Library NAME: ");
    char answer[kTypedPathChars + 1];
    if (read_line(answer, kTypedPathChars) == 0) return;
    if (std::strstr(answer, ".LBR") == nullptr) {
        show_alert("Library Name Must Have An '.LBR' Extension.");
        return;
    }
    char* path = library.lib_path;
    if (!typed_path(answer, path)) {
        show_alert_format("Cannot Create %s.", answer);
        return;
    }
    if (is_directory_path(path)) {
        show_alert_format("%s Is A Directory. You Cannot Write Over It. It Must First\nBe Removed.",
                          path);
        return;
    }
    if (path_exists(path)) {
        put_format("\n\n%c%s Already Exists. Write OVER It (Y/N)? ", kBell, path);
        if (ask_yes_no() != 'Y') return;
    }
    // Nothing is created or cut before every answer is in and valid: the
    // new library is made under a name of its own and takes its name (the
    // place of a file it replaces) only once its directory is whole.
    OutputFile made;
    const int handle = open_output(path, made);
    if (handle < 0) {
        show_alert_format("Cannot Create %s.", path);
        return;
    }
    file_slots.text_file = handle;
    put_format("\n\nCreate %s With How Many Slots (1 - 256): ", path);
    char typed[kSlotChars + 1];
    const int length = read_line(typed, kSlotChars);
    const int slots = typed_number(typed);
    if (length == 0 || slots < 1 || slots > kMaxSlots) {
        file_slots.text_file = 0;
        drop_output(made);
        show_alert("Illegal # Of Slots. Aborting.");
        return;
    }
    file_table.tag_total = 0;
    const bool written = lbr::make(library, handle, slots);
    file_slots.text_file = 0;
    // The handle was the output's; the library is opened again once it has
    // its name.
    library.lib_handle = 0;
    if (!written) {
        drop_output(made);
        show_alert_format("Error In Creating %s Directory -- Disk Full.", path);
        return;
    }
    if (finish_output(made) < 0) {
        show_alert_format("Cannot Create %s.", path);
        return;
    }
    library.lib_handle = dos::open(path, dos::kReadWriteAccess);
    if (library.lib_handle < 0) {
        mark_library_closed();
        show_alert_format("Cannot Open %s.", path);
        return;
    }
    mark_library_open();
    library.lib_pointer = 0;
    step_member(+1);
}

void open_library() {
    if (library_open(library)) {
        show_alert("You Already Have A Library File Open.");
        return;
    }
    if (file_table.count == 0) {
        show_alert("There Are No Library Files. You Must Use 'L' Or '.'");
        return;
    }
    const char* name = entry_at_pointer().name;
    char path[kLibraryPathBytes];
    format_to(path, sizeof path, "%s%s%s", directory.current_dir,
              directory.current_dir[std::strlen(directory.current_dir) - 1] == '\\' ? "" : "\\",
              name);
    if (!path_exists(path)) {
        file_table.count = 0;
        show_alert_format("%s Does Not Exist. You Must Have Changed Diskettes!", name);
        return;
    }
    // A library the user may not change (the read-only attribute, which a
    // host file without write permission has too) is opened for reading
    // only, as is one on a write-protected drive or one the host refuses to
    // open for writing.  Its attributes stay as they are: setting the ones
    // it has is how write protection shows before anything is changed.
    const int attributes = dos::get_attributes(path);
    constexpr uint8_t kFileBits = dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive;
    bool read_only = attributes >= 0 && (attributes & dos::kReadOnly) != 0;
    int handle = -1;
    if (!read_only) {
        WriteProtectionProbe probe;
        auto refused = [] {
            const int error = dos::last_error();
            return error == dos::kAccessDenied || error == dos::kFailedCriticalError;
        };
        read_only = attributes >= 0 &&
                    dos::set_attributes(path, static_cast<uint8_t>(attributes & kFileBits)) < 0 &&
                    refused();
        if (!read_only) {
            handle = dos::open(path, dos::kReadWriteAccess);
            read_only = handle < 0 && refused();
        }
    }
    if (read_only) handle = dos::open(path, dos::kReadOnlyAccess);
    if (handle < 0) {
        show_alert_format("Cannot Open %s.", name);
        return;
    }
    std::memcpy(library.lib_path, path, sizeof path);
    read_library_directory(handle, read_only);
}

void read_library_directory(int handle, bool read_only) {
    file_table.tag_total = 0;
    // Until its directory is read whole the file is the command's, closed
    // by a critical error like any other; only then is the library open.
    file_slots.text_file = handle;
    const lbr::OpenResult opened = lbr::open(library, handle, read_only);
    file_slots.text_file = 0;
    switch (opened) {
        case lbr::OpenResult::kNotALibrary:
            dos::close(handle);
            show_alert_format("%s Is Not A Library Or Has A Bad Directory.", library.lib_path);
            return;
        case lbr::OpenResult::kMessedUp:
        case lbr::OpenResult::kReadFailed:
            show_alert("Library Directory Is Messed Up. Closing Library.");
            dos::close(handle);
            show_alert_format("%s Closed.\n\n", library.lib_path);
            return;
        case lbr::OpenResult::kOpened:
            break;
    }
    mark_library_open();
    show_library_stats();
    if (library.lib_read_only) put_text("Opened For Reading Only.\n\n");
    if (library.lib_bad != 0) list_bad_members();
    library.lib_pointer = 0;
    step_member(+1);
}

void close_library() {
    if (!lbr::close(library)) {
        show_alert("Error In Writing Library Directory. Library May Be Ruined.");
    }
    mark_library_closed();
    show_alert_format("%s Closed.\n\n", library.lib_path);
}

void write_library_directory() {
    if (lbr::write_directory(library)) return;
    show_alert_format("Error In Writing %s's Directory. Closing Library.", library.lib_path);
    dos::close(library.lib_handle);
    mark_library_closed();
}

bool refuse_read_only() {
    if (!library.lib_read_only) return false;
    show_alert_format("%s Is Read-Only. It Cannot Be Changed.", library.lib_path);
    return true;
}

}  // namespace filecaddy
