// era_fixtures_test.cpp -- a missing era file skips a test, except under CI,
// where it fails it.
#include "tests/support/era_fixtures.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets or clears CI for one test and puts back what was there.
class CiSetting {
  public:
    explicit CiSetting(const char* value) {
        if (const char* old = std::getenv("CI")) saved_ = old, had_ = true;
        if (value != nullptr) {
            setenv("CI", value, 1);
        } else {
            unsetenv("CI");
        }
    }
    ~CiSetting() {
        if (had_) {
            setenv("CI", saved_.c_str(), 1);
        } else {
            unsetenv("CI");
        }
    }

  private:
    std::string saved_;
    bool had_ = false;
};

TEST(EraFixtures, AMissingFileFailsOnlyUnderCi) {
    const std::string missing = "NO-SUCH.LBR";
    {
        CiSetting ci(nullptr);
        EXPECT_FALSE(test_support::era_fixture_present(missing));
    }
    {
        CiSetting ci("");
        EXPECT_FALSE(test_support::era_fixture_present(missing));
    }
    {
        CiSetting ci("true");
        bool present = true;
        EXPECT_NONFATAL_FAILURE(present = test_support::era_fixture_present(missing),
                                test_support::era_fixture(missing) + " is missing");
        EXPECT_FALSE(present);
    }
}

TEST(EraFixtures, TheyAreNamedUnderTheirDirectory) {
    EXPECT_EQ(test_support::era_fixture("CHAIN.DQC"),
              test_support::era_fixtures_dir() + "/CHAIN.DQC");
}

}  // namespace
