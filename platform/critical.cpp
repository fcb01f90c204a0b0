// critical.cpp -- critical errors (24h): the installed handler or the
// "Abort, Retry, Fail?" question; the Ctrl-Break handler (23h) is only kept.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos {
namespace {

CriticalHandler critical_handler = nullptr;
BreakHandler break_handler = nullptr;

// The exit status of a program the user ends with Abort.
constexpr int kAbortExitStatus = 4;

// What DOS calls each critical-error code in its question.
constexpr const char* kErrorKinds[] = {
    "Write protect", "Unknown unit", "Not ready",       "Unknown command",  "Data",
    "Bad request",   "Seek",         "Unknown media",   "Sector not found", "Printer out of paper",
    "Write fault",   "Read fault",   "General failure",
};

void show(const std::string& text) {
    detail::console_write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The question DOS's own handler asks, e.g.
//   Not ready error reading drive A
//   Abort, Retry, Fail?
// On the video screen of a program that has one, the two lines go on its
// bottom rows and what they covered comes back after the answer; otherwise
// they are written at the cursor of the console.
CriticalAction ask_user(const CriticalError& error) {
    int code = error.code;
    const char* kind = (code >= 0 && code < static_cast<int>(std::size(kErrorKinds)))
                           ? kErrorKinds[code]
                           : "General failure";
    std::string failure = kind;
    failure += error.writing ? " error writing " : " error reading ";
    if (error.device != nullptr || error.drive < 0) {
        failure += "device ";
        failure += error.device != nullptr ? error.device : "";
    } else {
        failure += "drive ";
        failure += static_cast<char>('A' + error.drive);
    }
    static constexpr char kQuestion[] = "Abort, Retry, Fail?";
    const char* const lines[] = {failure.c_str(), kQuestion};
    bool on_screen = detail::show_question(lines, 2);
    if (!on_screen) show("\r\n" + failure + "\r\n" + kQuestion);
    for (;;) {
        int key = ascii_upper(read_key_raw());
        if (key != 'A' && key != 'R' && key != 'F') continue;
        if (on_screen) {
            detail::hide_question();
        } else {
            show(std::string(1, static_cast<char>(key)) + "\r\n");
        }
        if (key == 'R') return CriticalAction::kRetry;
        if (key == 'F') return CriticalAction::kFail;
        return CriticalAction::kAbort;
    }
}

bool drive_missing(int drive) {
    detail::fs::Drive* mapped = detail::fs::mapped_drive(drive);
    if (mapped == nullptr) return false;
    struct stat st;
    const char* root = mapped->root.empty() ? "/" : mapped->root.c_str();
    return stat(root, &st) != 0 || !S_ISDIR(st.st_mode);
}

}  // namespace

namespace detail {

CriticalAction raise_critical(const CriticalError& error) {
    CriticalAction action = critical_handler != nullptr ? critical_handler(error) : ask_user(error);
    if (action == CriticalAction::kAbort) terminate(kAbortExitStatus);
    // Ignore would pretend the call worked; it fails instead, as DOS 3.3
    // turns Ignore into Fail where ignoring would lose data.
    return action == CriticalAction::kRetry ? CriticalAction::kRetry : CriticalAction::kFail;
}

namespace fs {

int critical_on_drive(int code, int drive, bool writing) {
    CriticalError error{code, drive, writing, nullptr};
    if (raise_critical(error) == CriticalAction::kRetry) return 0;
    return fail(kFailedCriticalError);
}

int check_writable(int drive) {
    for (;;) {
        Drive* mapped = mapped_drive(drive);
        if (mapped == nullptr || !mapped->read_only) return 0;
        if (int result = critical_on_drive(0, drive, true); result < 0) return result;
    }
}

int host_failure(int error_number, int drive, bool writing, int not_found) {
    switch (error_number) {
        case EROFS:
            return critical_on_drive(0, drive, true);
        case EIO:
            return critical_on_drive(writing ? 10 : 11, drive, writing);
        case ENOENT:
        case ENOTDIR:
            if (drive_missing(drive)) return critical_on_drive(2, drive, writing);
            return fail(error_number == ENOENT ? not_found : kPathNotFound);
        case EMFILE:
        case ENFILE:
            return fail(kTooManyOpenFiles);
        case EXDEV:
            return fail(kNotSameDevice);
        case ENAMETOOLONG:
        case ELOOP:
            return fail(kPathNotFound);
        default:
            return fail(kAccessDenied);
    }
}

void reset_handlers() {
    critical_handler = nullptr;
    break_handler = nullptr;
}

}  // namespace fs
}  // namespace detail

CriticalHandler get_critical_handler() {
    return critical_handler;
}

void set_critical_handler(CriticalHandler handler) {
    critical_handler = handler;
}

BreakHandler get_break_handler() {
    return break_handler;
}

void set_break_handler(BreakHandler handler) {
    break_handler = handler;
}

}  // namespace dos
