// drives_test.cpp -- the drive table from DOSDRIVE_*, the starting drive
// and directory, the version, the clock and the environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "platform/testing/fs_test_drives.h"
#include "platform/internal.h"
#include "tests/support/child.h"

extern char** environ;

namespace {

using fs_test::DriveTest;

// Adds a way to start from a chosen host directory, which decides the starting drive.
class DrivesTest : public DriveTest {
  protected:
    // Runs `body` with the host's working directory at `dir`.
    template <typename Body>
    void from(const std::string& dir, Body body) {
        char saved[4096];
        ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // A failed assertion inside a lambda body returns from the lambda alone, so the working
        // directory is still restored for later tests.
        body();
        ASSERT_EQ(chdir(saved), 0);
    }
};

// Index 2 is C. The last check asks for drive 1, which is A and must stay unmapped. The host needs
// an /etc directory for this to pass.
TEST_F(DrivesTest, NoSettingMakesCTheHostRoot) {
    start();
    EXPECT_EQ(dos::current_disk(), 2);
    EXPECT_GE(dos::get_attributes("C:\\ETC"), dos::kDirectory);
    EXPECT_EQ(dos::get_free_space(1).sectors_per_cluster, 0xFFFF);
}

// E's root lies inside D's, so both hold the working directory and E wins as the deeper one.
TEST_F(DrivesTest, TheDeepestDriveHoldingTheWorkingDirectoryIsCurrent) {
    make_dir("work");
    make_dir("work/Deep Dir");
    mount('D', disk.path());
    mount('E', disk / "work");
    from(disk / "work/Deep Dir", [&] {
        start();
        EXPECT_EQ(dos::current_disk(), 4);
        char path[65];
        dos::get_current_directory(0, path);
        EXPECT_STREQ(path, "DEEPDI~1");
        // Drive 4 counts from 1 here and means D, whereas the 4 from current_disk counts from 0
        // and means E. D was not chosen, so it stands at its root, an empty path.
        dos::get_current_directory(4, path);
        EXPECT_STREQ(path, "");
    });
    // Outside every drive: the root of the lowest one.
    from("/", [&] {
        start();
        EXPECT_EQ(dos::current_disk(), 3);
    });
}

TEST_F(DrivesTest, OptionsAndUnmappedLetters) {
    mount('B', disk.path() + ",label=backup,size=1M");
    mount('C', "");
    start();
    EXPECT_EQ(dos::current_disk(), 1);
    // 1M is 1048576 bytes, or 2048 clusters of one 512-byte sector.
    EXPECT_EQ(dos::get_free_space(2).total_clusters, 2048);
    EXPECT_EQ(dos::get_free_space(3).sectors_per_cluster, 0xFFFF)
        << "an empty setting maps nothing";
    EXPECT_THAT(fs_test::search_names("B:\\*.*", dos::kVolumeLabel),
                ::testing::ElementsAre("BACKUP"));
    EXPECT_EQ(dos::open("C:\\X", 0), -dos::kInvalidDrive);
}

// A setting that cannot be read is named, with what is wrong, and its drive
// stays unmapped; the other drives are read as usual.
TEST_F(DrivesTest, ABadSettingIsNamedAndMapsNothing) {
    const std::string d = disk.path();
    struct Case {
        std::string setting;
        std::string fault;  // "" when the setting is good
    };
    // The long size is refused for passing 2^40, not for its form, and "RO" because option names
    // are matched in lower case. With ",ro,bogus,size=1K" the good options around the bad one must
    // not map the drive.
    const Case cases[] = {
        {d, ""},
        {d + ",ro,size=360K,label=WORK", ""},
        {d + ",size=0", ""},
        {d + ",", ""},
        {"", ""},
        {d + ",size=abc", "size=abc is not a size (size=N, NK or NM bytes)"},
        {d + ",size=", "size= is not a size (size=N, NK or NM bytes)"},
        {d + ",size=20KB", "size=20KB is not a size (size=N, NK or NM bytes)"},
        {d + ",size=99999999999999", "size=99999999999999 is not a size (size=N, NK or NM bytes)"},
        {d + ",sise=20K", "sise=20K is not a drive option (ro, size=N|NK|NM, label=NAME)"},
        {d + ",bogus", "bogus is not a drive option (ro, size=N|NK|NM, label=NAME)"},
        {d + ",RO", "RO is not a drive option (ro, size=N|NK|NM, label=NAME)"},
        {d + ",ro,bogus,size=1K", "bogus is not a drive option (ro, size=N|NK|NM, label=NAME)"},
        {",ro", "no host directory before the options"},
    };
    for (const Case& c : cases) {
        // B is mounted in each round for two reasons: it shows that other drives are still read,
        // and it keeps the table from being empty. Without it a refused C would be mapped to the
        // host root by default and look accepted.
        mount('B', d);
        mount('C', c.setting);
        // Called directly because it records the fault and returns, which lets the text be
        // examined.
        dos::detail::init_file_system();
        const std::string expected =
            c.fault.empty() ? "" : "DOSDRIVE_C=" + c.setting + ": " + c.fault;
        EXPECT_EQ(dos::detail::bad_drive_setting(), expected) << c.setting;
        // An invalid drive is told by 0xFFFF sectors per cluster. A size of 0 still counts as
        // mapped: it gives one sector per cluster and zero clusters.
        EXPECT_EQ(dos::get_free_space(3).sectors_per_cluster == 0xFFFF,
                  !c.fault.empty() || c.setting.empty())
            << c.setting;
        EXPECT_NE(dos::get_free_space(2).sectors_per_cluster, 0xFFFF) << c.setting;
    }
    // Control bytes of the setting are never written out as they are.
    mount('C', d + ",\x1b]0;title\a");
    dos::detail::init_file_system();
    // Escape and bell are both below 0x20, so each has become '?' in the message.
    EXPECT_EQ(dos::detail::bad_drive_setting().find_first_of("\x1b\a"), std::string::npos);
}

// The program does not start on such a setting: it ends with its own status.
TEST_F(DrivesTest, StartingWithABadSettingEnds) {
    // Run in a child because the expected outcome is the end of the process. The body would end
    // with status 0, so the other status shows that it was not reached.
    const test_support::ChildRun run = test_support::run_in_child(
        "", {{"DOSDRIVE_C", disk.path() + ",bogus"}}, [] { dos::terminate(0); });
    EXPECT_EQ(run.exit_code, dos::kBadSettingExitStatus);
    EXPECT_EQ(run.output, "");
}

// The major number is in the low byte and the minor in the high one: 2.11 is 2 + 11 * 256 = 2818.
// Unreadable text gives the same 3.30 as no setting.
TEST_F(DrivesTest, VersionFromDosver) {
    struct Case {
        const char* setting;
        uint16_t version;
    } cases[] = {
        {nullptr, 3 | 30 << 8},
        {"2.11", 2 | 11 << 8},
        {"5", 5},
        {"junk", 3 | 30 << 8},
    };
    for (const Case& c : cases) {
        if (c.setting != nullptr) setenv("DOSVER", c.setting, 1);
        start();
        EXPECT_EQ(dos::get_version(), c.version) << (c.setting ? c.setting : "unset");
        // Cleared in each round so that a value does not carry over to the next case.
        unsetenv("DOSVER");
    }
}

// At namespace scope so that the hook can count without capturing anything.
int wait_hook_calls = 0;

TEST_F(DrivesTest, FastClockMovesOneSecondPerReadingAndRunsTheWaitHook) {
    setenv("DOSCLOCK", "fast", 1);
    start();
    dos::detail::set_wait_hook([] { ++wait_hook_calls; });
    // Set to zero after the start, so the 2 expected below covers just the two readings.
    wait_hook_calls = 0;
    dos::Time first = dos::get_time();
    dos::Time second = dos::get_time();
    int a = first.hour * 3600 + first.minute * 60 + first.second;
    int b = second.hour * 3600 + second.minute * 60 + second.second;
    // Allows for midnight: from 86399 to 0 the sum is (0 - 86399 + 86400) % 86400 = 1.
    EXPECT_EQ((b - a + 86400) % 86400, 1);
    EXPECT_EQ(wait_hook_calls, 2);
    // The hook would otherwise stay in place for the tests that follow.
    dos::detail::set_wait_hook(nullptr);
}

TEST_F(DrivesTest, EnvironmentInItsStoredOrder) {
    setenv("FS_TEST_MARK", "one", 1);
    start();
    const std::vector<std::string>& strings = dos::environment();
    EXPECT_THAT(strings, ::testing::Contains("FS_TEST_MARK=one"));
    // An assertion that stops the test, because the loop below indexes environ by the size of
    // strings and must not run past its closing null.
    ASSERT_EQ(strings.size(), [] {
        size_t n = 0;
        while (environ[n] != nullptr)
            ++n;
        return n;
    }());
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(strings[i], environ[i]);
    unsetenv("FS_TEST_MARK");
}

}  // namespace
