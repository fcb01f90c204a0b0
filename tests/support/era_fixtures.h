// era_fixtures.h -- the era's own files (squeezed files, libraries, WordStar
// documents of the time) that some tests read.  They are kept outside the
// repository; a test that needs one skips when it is not there, except when
// the environment variable CI is set: there its absence fails the test, so
// that a wrong path cannot pass unseen.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test_support {

// The directory that holds them.
std::string era_fixtures_dir();

// The host path of the era file `name`.
std::string era_fixture(const std::string& name);

// True when the era file `name` is there.  When it is not, the test goes on
// without it (it skips, or leaves out what needs it), and with CI set a
// failure naming the missing file is recorded.
bool era_fixture_present(const std::string& name);

}  // namespace test_support

// Skips the rest of the test when the era file `name` is missing (and fails
// it under CI).
#define SKIP_WITHOUT_ERA_FIXTURE(name)                                                             \
    do {                                                                                           \
        if (!::test_support::era_fixture_present(name))                                            \
            GTEST_SKIP() << ::test_support::era_fixture(name) << " is not here (no era fixtures)"; \
    } while (0)
