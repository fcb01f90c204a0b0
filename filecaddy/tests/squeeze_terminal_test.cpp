// squeeze_terminal_test.cpp -- the Q command in a real pseudo-terminal: the
// dialogue and progress as a user sees them, and a file that goes away
// between the listing and the command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "filecaddy/testing/codec_test_support.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

test_support::PtyOptions options_for(const TempDir& c, const TempDir& b) {
    test_support::PtyOptions options;
    options.arguments = {"C:\\"};
    options.environment = {{"DOSDRIVE_C", c.path()}, {"DOSDRIVE_B", b.path()}};
    return options;
}

TEST(SqueezeInTerminal, SqueezesWithItsProgressOnOneLine) {
    TempDir c, b;
    std::string plain = filecaddy::squeeze::testing::text_like(25000, 4);
    write_file(c / "REPORT.TXT", plain);
    // Each pair waits for its text on the screen before sending its keys, so no key arrives ahead
    // of its question. X leaves only after "Done.".
    auto result = test_support::run_in_pty(
        test_support::program_path("filecaddy"),
        {{"REPORT.TXT", "Q"}, {"(S/U/R)? ", "S"}, {"drive\\dir: ", "b:\r"}, {"Done.", "X"}},
        options_for(c, b));
    // Leaving with X gives exit code 1, so 1 is the normal result here.
    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_NE(result.output.find("SQ: REPORT.TXT  -->  REPORT.TQT, Scanning, Analyzing, "
                                 "Squeezing, Done."),
              std::string::npos)
        << result.output;
    EXPECT_EQ(read_file(b / "REPORT.TQT"),
              filecaddy::squeeze::testing::squeeze_bytes(plain, "REPORT.TXT").bytes);
}

TEST(SqueezeInTerminal, AFileThatVanishedRereadsTheDirectory) {
    TempDir c, b;
    write_file(c / "GONE.TXT", "soon gone");
    write_file(c / "STAYS.TXT", "here");
    auto session =
        test_support::start_in_pty(test_support::program_path("filecaddy"), options_for(c, b));
    // The file must be on the listing before it is removed. Removed any earlier, it would not be
    // listed at all, and the command would find nothing missing.
    ASSERT_TRUE(session.wait_for("GONE.TXT")) << session.output;
    unlink((c / "GONE.TXT").c_str());
    session.type("QSB:\r");
    EXPECT_TRUE(session.wait_for("You Have Changed Diskettes.. Re-Reading Directory.."))
        << session.output;
    // Only STAYS.TXT is left, so a count of 1 proves the directory was read again.
    EXPECT_TRUE(session.wait_for("Number Of Files: 1")) << session.output;
    session.type("X");
    EXPECT_EQ(session.wait_exit(), 1);
    // The missing file is noticed before the progress line is begun.
    EXPECT_EQ(session.output.find("SQ: "), std::string::npos);
}

}  // namespace
