// pause_test.cpp -- KONVA's timed pauses on the real clock sleep between
// its readings instead of spinning on them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

// The start-up pause lasts one to two seconds of the real clock, then the
// menu waits for a key until the keys run out.  A pause that spins costs
// about as much processor time as it lasts; one that sleeps a small part.
TEST(Pauses, TheStartUpPauseSleeps) {
    test_support::TempDir drive;
    test_support::RunOptions options;
    options.environment["DOSDRIVE_C"] = drive.path();
    const auto started = std::chrono::steady_clock::now();
    const test_support::RunResult result =
        test_support::run_piped(test_support::program_path("konva"), "", options);
    const std::chrono::duration<double> lasted = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.exit_code, 3);
    ASSERT_GE(lasted.count(), 1.0) << "the pause did not happen";
    EXPECT_LT(result.cpu_seconds, lasted.count() / 4)
        << result.cpu_seconds << " s of processor time in " << lasted.count() << " s";
}

}  // namespace
