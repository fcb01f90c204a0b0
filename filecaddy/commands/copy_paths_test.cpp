// copy_paths_test.cpp -- typed paths in their full form, as the copy
// command's self-copy and same-directory checks compare them.
#include "filecaddy/commands/copy_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos.h"
#include "tests/support/temp_dir.h"

namespace filecaddy {
namespace {

// Checks full_dos_path against a table of typed paths, using two temporary directories as drives C
// and B. Each drive is given its own current directory first, because the relative rows are
// resolved from there.
TEST(FullDosPath, TypedPathsInTheirFullForm) {
    test_support::TempDir c_drive;
    test_support::TempDir b_drive;
    mkdir((c_drive / "WORK").c_str(), 0755);
    mkdir((c_drive / "WORK/SUB").c_str(), 0755);
    mkdir((b_drive / "DOCS").c_str(), 0755);
    setenv("DOSDRIVE_C", c_drive.path().c_str(), 1);
    setenv("DOSDRIVE_B", b_drive.path().c_str(), 1);
    dos::startup();
    // C: is current, in C:\WORK; drive B stands in B:\DOCS.
    dos::select_disk(1);
    // This path names no drive, so B has to be selected before it. The rows depend on both
    // directory changes, hence ASSERT rather than EXPECT.
    ASSERT_EQ(dos::change_directory("\\DOCS"), 0);
    dos::select_disk(2);
    ASSERT_EQ(dos::change_directory("C:\\WORK"), 0);

    struct Case {
        const char* typed;
        const char* full;  // nullptr: no full form
    };
    // From C:\WORK, ".." drops to the bare "C:" and gets its root backslash back, while "..\.."
    // fails on its second step. "B:" has nothing after the colon and so gives B's current
    // directory.
    const Case cases[] = {
        {"C:\\WORK\\A.TXT", "C:\\WORK\\A.TXT"},
        {"c:\\work\\a.txt", "C:\\WORK\\A.TXT"},
        {"A.TXT", "C:\\WORK\\A.TXT"},
        {".\\A.TXT", "C:\\WORK\\A.TXT"},
        {"SUB\\..\\A.TXT", "C:\\WORK\\A.TXT"},
        {"C:A.TXT", "C:\\WORK\\A.TXT"},
        {"C:/WORK/A.TXT", "C:\\WORK\\A.TXT"},
        {"C:\\WORK\\\\A.TXT", "C:\\WORK\\A.TXT"},
        {"\\A.TXT", "C:\\A.TXT"},
        {"..", "C:\\"},
        {".", "C:\\WORK"},
        {"C:\\", "C:\\"},
        {"C:\\WORK\\", "C:\\WORK"},
        {"B:", "B:\\DOCS"},
        {"B:X", "B:\\DOCS\\X"},
        {"B:\\", "B:\\"},
        {"..\\..", nullptr},
        {"C:\\..", nullptr},
    };
    for (const Case& c : cases) {
        // Zeroed so that EXPECT_STREQ still finds a terminated string if a call fails partway.
        char full[kFullPathBytes] = {};
        const bool ok = full_dos_path(c.typed, full);
        if (c.full == nullptr) {
            EXPECT_FALSE(ok) << c.typed;
        } else {
            EXPECT_TRUE(ok) << c.typed;
            EXPECT_STREQ(full, c.full) << c.typed;
        }
    }
    unsetenv("DOSDRIVE_C");
    unsetenv("DOSDRIVE_B");
}

}  // namespace
}  // namespace filecaddy
