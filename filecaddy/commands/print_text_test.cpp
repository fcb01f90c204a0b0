// print_text_test.cpp -- a printer write that DOS reports as failed (the
// critical-error handler chose Fail) stops the printing of a text with
// "Printer NOT Ready. Aborting." and no form feed.
#include "filecaddy/commands/print_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "filecaddy/core/program.h"
#include "platform/console_state.h"
#include "platform/dos.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace filecaddy {
namespace {

dos::CriticalAction fail_the_call(const dos::CriticalError&) {
    return dos::CriticalAction::kFail;
}

TEST(PrintText, AFailedPrinterWriteAbortsWithoutAFormFeed) {
    test_support::TempDir drive;
    test_support::write_file(drive / "A.TXT", "one\ntwo\n");
    // A printer file in a directory that does not exist: every write fails.
    setenv("DOSDRIVE_C", drive.path().c_str(), 1);
    setenv("DOSPRN", (drive / "no/such/printer").c_str(), 1);
    dos::startup();
    const auto previous = dos::get_critical_handler();
    dos::set_critical_handler(fail_the_call);

    const int handle = dos::open("C:\\A.TXT", dos::kReadOnlyAccess);
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(open_printer());
    EXPECT_NE(file_slots.printer_output, 0);
    start_reading(text_reader, handle);
    testing::internal::CaptureStdout();
    const int stop = print_text(text_reader, "A.TXT", false);
    dos::detail::console::flush_output();  // the console holds its text until a key wait
    const std::string shown = testing::internal::GetCapturedStdout();
    close_printer();
    dos::close(handle);

    EXPECT_EQ(stop, 1);
    EXPECT_NE(shown.find("Printing  --> A.TXT"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Printer NOT Ready. Aborting.\a"), std::string::npos) << shown;
    EXPECT_EQ(file_slots.printer_output, 0);

    dos::set_critical_handler(previous);
    unsetenv("DOSPRN");
    unsetenv("DOSDRIVE_C");
}

}  // namespace
}  // namespace filecaddy
