// process_test.cpp -- what the programs a test starts keep of the test's own
// environment, and the times of the files the helpers write.
#include "tests/support/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <string>

#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::run_piped;
using test_support::RunOptions;
using test_support::TempDir;

// A run of the suite under a faked clock (LD_PRELOAD and FAKETIME*) must
// reach the programs, which otherwise start in a clean environment, and
// pieces run in a child, whose environment is replaced.
TEST(ClockEnvironment, ReachesEveryProgramATestStarts) {
    setenv("FAKETIME_SUPPORT_MARK", "kept", 1);
    RunOptions options;
    options.environment = {{"DOSDRIVE_C", "/tmp"}};
    const std::string shown = run_piped("/usr/bin/env", "", options).output;
    EXPECT_NE(shown.find("FAKETIME_SUPPORT_MARK=kept\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("DOSDRIVE_C=/tmp\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("OTHER_SUPPORT_MARK"), std::string::npos) << shown;

    setenv("OTHER_SUPPORT_MARK", "dropped", 1);
    const test_support::ChildRun child =
        test_support::run_in_child("", {{"DOSDRIVE_C", "/tmp"}}, [] {
            const char* kept = std::getenv("FAKETIME_SUPPORT_MARK");
            const char* dropped = std::getenv("OTHER_SUPPORT_MARK");
            if (kept == nullptr || std::string(kept) != "kept" || dropped != nullptr) _exit(9);
        });
    EXPECT_EQ(child.exit_code, 0);
    unsetenv("FAKETIME_SUPPORT_MARK");
    unsetenv("OTHER_SUPPORT_MARK");
}

// A file the helpers write carries the time of the test's clock, faked or
// not, so that a test that lists it without a fixed time shows up when the
// suite runs at another date.
TEST(WriteFile, GivesTheFileTheTimeOfTheTestsClock) {
    TempDir dir;
    timespec before{};
    clock_gettime(CLOCK_REALTIME, &before);
    test_support::write_file(dir / "A.TXT", "a");
    timespec after{};
    clock_gettime(CLOCK_REALTIME, &after);
    struct statx sx {};
    ASSERT_EQ(statx(AT_FDCWD, (dir / "A.TXT").c_str(), 0, STATX_MTIME, &sx), 0);
    EXPECT_GE(sx.stx_mtime.tv_sec, before.tv_sec);
    EXPECT_LE(sx.stx_mtime.tv_sec, after.tv_sec);
}

}  // namespace
