// The critical-error restart and the shared file slots.
#include "filecaddy/core/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "filecaddy/core/console.h"
#include "tests/support/child.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace filecaddy {
namespace {

using test_support::ChildRun;
using test_support::run_in_child;
using test_support::TempDir;

// Checks how a critical error is turned into a message and an abandoned command, and how the
// shared slots are emptied afterwards. The message test sets the printer slot in the test's own
// process and puts it back to 0 at its end. The other two tests install a handler or fill slots
// inside a child run, with drive A mapped to a temporary directory, and report through the child's
// output, which the parent compares as one string.
TEST(CriticalErrorMessage, ChosenByTheCodeAndThePrintingState) {
    const char* kWrite = "Disk Is WRITE Protected -- Remove Protective Tab and Try Again.";
    const char* kDrive = "Drive Has No DISKETTE or Drive Close Is Not Closed.";
    const char* kPrinter = "Printer NOT Ready.";
    const char* kDiskette = "Diskette I/O error. Check Disk And Try Again.";
    const char* kOther = "Error In Current Operation. Try Again";
    const struct {
        int code;
        bool printing;
        const char* message;
    } cases[] = {
        {0, false, kWrite},     {0, true, kWrite},     {2, false, kDrive},    {2, true, kPrinter},
        {6, false, kDiskette},  {7, false, kDiskette}, {8, false, kDiskette}, {10, true, kDiskette},
        {11, false, kDiskette}, {1, false, kOther},    {3, false, kOther},    {4, false, kOther},
        {5, false, kOther},     {9, true, kOther},     {12, false, kOther},   {13, false, kOther},
        {255, false, kOther},
    };
    for (const auto& c : cases) {
        file_slots.printer_output = c.printing ? 9 : 0;
        EXPECT_STREQ(critical_error_message(c.code), c.message) << "code " << c.code;
    }
    file_slots.printer_output = 0;
}

// A write to a write-protected drive reaches the handler, which records the
// code and abandons the call by throwing.
TEST(CriticalErrorRestart, AbandonsTheFailingCallWithItsCode) {
    // The drive setting ends in ",ro", which makes A: read-only, so the create call has to fail.
    TempDir disk;
    ChildRun run = run_in_child("", {{"DOSDRIVE_A", disk.path() + ",ro"}}, [] {
        dos::set_critical_handler(critical_error_restart);
        try {
            int handle = dos::create("A:\\NEW.TXT", 0);
            // Reached only when create returns instead of throwing; the text then spoils the
            // expected output.
            put_format("returned %d", handle);
        } catch (const CriticalErrorRestart& restart) {
            put_format("%d %d %d|%s", restart.code, program.critical_error_pending,
                       program.critical_error_code,
                       critical_error_message(program.critical_error_code));
        }
    });
    // The three numbers are the thrown code 0, the pending flag 1 and the recorded code 0.
    EXPECT_EQ(run.output, "0 1 0|Disk Is WRITE Protected -- Remove Protective Tab and Try Again.");
    EXPECT_FALSE(test_support::file_exists(disk / "NEW.TXT"));
}

TEST(CloseCommandFiles, ClosesEverySlotButNeverAStandardHandle) {
    TempDir disk;
    test_support::write_file(disk / "F.TXT", "data");
    ChildRun run = run_in_child("", {{"DOSDRIVE_A", disk.path()}}, [] {
        // The printer slot is left out here because it gets a standard handle below, which must
        // stay open.
        int* slots[] = {&file_slots.copy_source, &file_slots.copy_destination,
                        &file_slots.text_file, &file_slots.squeeze_input,
                        &file_slots.squeeze_output};
        // The handle numbers are kept apart from the slots, since closing sets the slots to 0.
        int handles[5];
        for (int i = 0; i < 5; ++i)
            *slots[i] = handles[i] = dos::open("A:\\F.TXT", dos::kReadOnlyAccess);
        file_slots.printer_output = 1;  // standard output stands in for a printer
        close_command_files();
        int empty = 0;
        for (int* slot : slots)
            empty += *slot == 0;
        empty += file_slots.printer_output == 0;
        int closed = 0;
        // Closing a handle a second time fails as invalid, so five such failures prove that each
        // file was closed.
        for (int handle : handles)
            closed += dos::close(handle) == -dos::kInvalidHandle;
        put_format("%d %d|", empty, closed);
        dos::write(1, "still open", 10);
    });
    // Six is the five file slots plus the printer slot: that one is emptied too, although its
    // handle 1 still takes the final write.
    EXPECT_EQ(run.output, "6 5|still open");
}

}  // namespace
}  // namespace filecaddy
