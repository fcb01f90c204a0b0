// paths_test.cpp -- DOS paths resolved to host paths: drives, current
// directories, aliases and code page 437 names on the way, separators.
#include <gtest/gtest.h>

#include "platform/testing/fs_test_drives.h"
#include "platform/internal.h"

namespace {

// Checks how DOS paths become host paths on two drives backed by host directories. The fixture
// builds a tree whose names need an alias or code page 437 bytes, so a lookup has to go through
// the directory listing. One test feeds absolute paths and failures to host_path; the other moves
// each drive's current directory first and resolves relative paths from there.
class PathsTest : public fs_test::TwoDriveTest {
  protected:
    void SetUp() override {
        TwoDriveTest::SetUp();
        make_dir("Projects 2024");
        make_dir("Projects 2024/r\xC3\xA9sum\xC3\xA9");
        put("Projects 2024/r\xC3\xA9sum\xC3\xA9/letter.txt");
        make_dir("bin");
        start_on_two_drives();
    }
};

TEST_F(PathsTest, DosPathsNameTheirHostEntries) {
    const std::string letter = disk / "Projects 2024/r\xC3\xA9sum\xC3\xA9/letter.txt";
    // A missing last component gives kFileNotFound and a missing earlier one kPathNotFound, even
    // when creating. BIN exists, yet its trailing separator is refused because a directory was not
    // asked for.
    struct Case {
        const char* dos_path;
        bool for_create;
        int result;
        std::string host;
    } cases[] = {
        {"A:\\PROJEC~1\\R\x82SUM\x82\\LETTER.TXT", false, 0, letter},
        {"a:/projec~1/r\x82sum\x82/letter.txt", false, 0, letter},
        {"A:\\BIN\\..\\PROJEC~1\\.\\R\x82SUM\x82\\LETTER.TXT", false, 0, letter},
        {"A:\\PROJEC~1\\R\x82SUM\x82\\NEW.TXT", true, 0,
         disk / "Projects 2024/r\xC3\xA9sum\xC3\xA9/NEW.TXT"},
        {"A:\\PROJEC~1\\NOPE\\NEW.TXT", true, dos::kPathNotFound, ""},
        {"A:\\PROJEC~1\\LETTER.TXT", false, dos::kFileNotFound, ""},
        {"A:\\PROJEC*\\LETTER.TXT", false, dos::kPathNotFound, ""},
        {"A:\\BIN\\", false, dos::kPathNotFound, ""},
        {"1:\\BIN", false, dos::kInvalidDrive, ""},
        {"", false, dos::kFileNotFound, ""},
    };
    for (const Case& c : cases) {
        std::string host;
        EXPECT_EQ(dos::detail::host_path(c.dos_path, host, c.for_create), c.result) << c.dos_path;
        // host_path assigns its output only on success, so a failing case has no host path to
        // compare.
        if (c.result == 0) {
            EXPECT_EQ(host, c.host) << c.dos_path;
        }
    }
}

TEST_F(PathsTest, RelativePathsStartAtEachDrivesCurrentDirectory) {
    ASSERT_EQ(dos::change_directory("A:\\PROJEC~1\\"), 0);
    ASSERT_EQ(dos::make_directory("B:\\TOOLS"), 0);
    ASSERT_EQ(dos::change_directory("B:TOOLS"), 0);
    std::string host;
    EXPECT_EQ(dos::detail::host_path("A:R\x82SUM\x82\\LETTER.TXT", host), 0);
    // The current directory supplies TOOLS, .. removes it and the last component adds it again.
    EXPECT_EQ(dos::detail::host_path("B:..\\TOOLS", host), 0);
    EXPECT_EQ(host, other / "TOOLS");
    dos::select_disk(0);
    EXPECT_EQ(dos::detail::current_host_directory(), disk / "Projects 2024");
    dos::select_disk(1);
    EXPECT_EQ(dos::detail::current_host_directory(), other / "TOOLS");
    char path[65];
    // Drives count from 1 here but from 0 in select_disk, so this asks for A: while B: is
    // selected.
    dos::get_current_directory(1, path);
    EXPECT_STREQ(path, "PROJEC~1");
}

}  // namespace
