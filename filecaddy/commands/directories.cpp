// directories.cpp -- the L, Z, S, * and . commands: log to drives and directories, space on disk,
// the invoke path, make a directory.
#include <cstring>

#include "filecaddy/commands/commands.h"
#include "filecaddy/commands/copy_paths.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/program.h"
#include "platform/dos.h"

namespace filecaddy {
namespace {

// The answer lengths count characters without the NUL; each buffer below adds room for that
// itself.
constexpr int kLogAnswerChars = 55;
constexpr int kDirectoryNameChars = 47;
constexpr int kInvokePathChars = 65;

bool is_letter(uint8_t key) {
    return key >= 'A' && key <= 'Z';
}

}  // namespace

bool change_logged_directory() {
    put_text("\n\nLog To What DRIVE\\DIR: ");
    // Room for the answer and the backslash that a bare drive gets.
    char answer[kLogAnswerChars + 2];
    const int length = read_line(answer, kLogAnswerChars);
    // An empty answer changes nothing, and the false return keeps log_new_directory from logging
    // again.
    if (length == 0) return false;
    // "B:" means the root of B, not B's current directory.
    if (length == 2 && answer[1] == ':') std::strcat(answer, "\\");
    // The directory is changed before the drive is selected, so a path that fails leaves the
    // current drive as it was.
    if (dos::change_directory(answer) < 0) {
        show_alert("Path Not Found.");
        return false;
    }
    // Drives count from 0 here: "B:\DOCS" selects 1. An answer without a colon in second place
    // stays on the current drive.
    if (answer[1] == ':') dos::select_disk(answer[0] - 'A');
    return true;
}

void log_new_directory(uint8_t) {
    if (change_logged_directory()) log_current_directory();
}

void log_to_pointer_directory(uint8_t) {
    const FileEntry& entry = entry_at_pointer();
    // On a plain file the key does nothing, not even print a blank line.
    if (!is_directory(entry)) return;
    put_text("\n\n");
    show_banner(BannerEnd::kHelpKey);
    char path[kFullPathBytes];
    entry_path(entry, path);
    dos::change_directory(path);
    log_current_directory();
}

void show_disk_space(uint8_t) {
    put_text("\nFree Space For Which DRIVE: ");
    const uint8_t key = read_key();
    put_char(static_cast<char>(key));
    // Any key outside 'A' to 'Z' ends the command, though it has already been echoed.
    if (!is_letter(key)) return;
    // Drives count from 1 in this call, unlike select_disk: 'C' gives 3. DOS reports an invalid
    // drive as 0xFFFF sectors per cluster, which is shown as 0 bytes free instead of being
    // multiplied out.
    const dos::FreeSpace space = dos::get_free_space(key - 'A' + 1);
    const uint32_t free_bytes =
        space.sectors_per_cluster == 0xFFFF ? 0 : cluster_bytes(space.free_clusters, space);
    put_format(" Is %lu\n", static_cast<unsigned long>(free_bytes));
}

void set_invoke_path(uint8_t) {
    put_format("\n\nCURRENT PATH: %s\n", invoke_path());
    put_text("Enter New PATH: ");
    char answer[kInvokePathChars + 1];
    if (read_line(answer, kInvokePathChars) > 0) {
        // Copies the whole 66-byte buffer, not just the text up to its NUL, so invoke_path() must
        // point to at least that much room. An empty answer keeps the old path.
        std::memcpy(invoke_path(), answer, sizeof answer);
    }
}

void make_subdirectory(uint8_t) {
    put_text("\n\nEnter Name Of Directory To Make: ");
    char name[kDirectoryNameChars + 1];
    if (read_line(name, kDirectoryNameChars) == 0) return;
    put_text("\n");
    // Failures come back as negated DOS error codes, hence the minus sign in the comparison below.
    const int result = dos::make_directory(name);
    if (result == 0) {
        put_text("Directory Created.\n\n");
    } else if (result == -dos::kPathNotFound) {
        show_alert("Directory PATH Is Invalid. Directory Not Created.");
    } else {
        show_alert("Directory Already Exists.");
    }
}

}  // namespace filecaddy
