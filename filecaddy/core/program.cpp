// program.cpp -- the shared file slots, the work area and the critical-error
// restart.
#include "filecaddy/core/program.h"

#include <new>

#include "filecaddy/core/console.h"

namespace filecaddy {

SharedFileSlots file_slots;
ProgramState program;
WorkArea* work_area = nullptr;

namespace {

struct CriticalMessage {
    int code;
    const char* message;
};

constexpr int kWriteProtected = 0;
constexpr int kNotReady = 2;

// The codes that name a diskette failure; every code not listed (and not
// write protection or not ready) gets the general message.
constexpr CriticalMessage kCriticalMessages[] = {
    {kWriteProtected, "Disk Is WRITE Protected -- Remove Protective Tab and Try Again."},
    {6, "Diskette I/O error. Check Disk And Try Again."},   // seek error
    {7, "Diskette I/O error. Check Disk And Try Again."},   // unknown media
    {8, "Diskette I/O error. Check Disk And Try Again."},   // sector not found
    {10, "Diskette I/O error. Check Disk And Try Again."},  // write fault
    {11, "Diskette I/O error. Check Disk And Try Again."},  // read fault
};
constexpr const char* kOtherFailure = "Error In Current Operation. Try Again";
constexpr const char* kPrinterNotReady = "Printer NOT Ready.";
constexpr const char* kDriveNotReady = "Drive Has No DISKETTE or Drive Close Is Not Closed.";

// The first handle that is not a standard one.
constexpr int kFirstFileHandle = 5;

}  // namespace

void close_command_files() {
    int* slots[] = {&file_slots.copy_source,    &file_slots.copy_destination,
                    &file_slots.printer_output, &file_slots.text_file,
                    &file_slots.squeeze_input,  &file_slots.squeeze_output};
    for (int* slot : slots) {
        int handle = *slot;
        // Emptied first: a failing close must not leave the slot to be
        // closed again.
        *slot = 0;
        if (handle < kFirstFileHandle) continue;
        try {
            // An output the command had not finished goes with it; the
            // printer is closed, so that it can say how the printing went.
            if (slot == &file_slots.printer_output) {
                dos::close(handle);
            } else {
                dos::abandon(handle);
            }
        } catch (const CriticalErrorRestart&) {
            // A printer whose command failed says so when it is closed; the
            // command it printed for is abandoned already and its message
            // stands, and the other slots must still be closed.
            program.critical_error_pending = false;
        }
    }
}

bool allocate_work_area() {
    if (work_area == nullptr) work_area = new (std::nothrow) WorkArea;
    return work_area != nullptr;
}

dos::CriticalAction critical_error_restart(const dos::CriticalError& error) {
    program.critical_error_code = static_cast<uint8_t>(error.code);
    program.critical_error_pending = true;
    throw CriticalErrorRestart{error.code};
}

void ignore_break() {}

const char* critical_error_message(int code) {
    if (code == kNotReady) {
        return file_slots.printer_output != 0 ? kPrinterNotReady : kDriveNotReady;
    }
    for (const CriticalMessage& entry : kCriticalMessages) {
        if (entry.code == code) return entry.message;
    }
    return kOtherFailure;
}

void report_critical_error() {
    show_alert(critical_error_message(program.critical_error_code));
    program.critical_error_pending = false;
    close_command_files();
}

}  // namespace filecaddy
