// era_fixtures.cpp -- where the era's files are, and the one rule for a test
// that finds one missing.
#include "tests/support/era_fixtures.h"

#include <unistd.h>

#include <cstdlib>

namespace test_support {

std::string era_fixtures_dir() {
    return ERA_FIXTURES_DIR;
}

std::string era_fixture(const std::string& name) {
    return era_fixtures_dir() + "/" + name;
}

bool era_fixture_present(const std::string& name) {
    const std::string path = era_fixture(name);
    if (access(path.c_str(), R_OK) == 0) return true;
    const char* ci = std::getenv("CI");
    if (ci != nullptr && *ci != '\0') {
        ADD_FAILURE() << path << " is missing, and under CI every era fixture must be there "
                      << "(set ERA_FIXTURES_DIR when configuring the build)";
    }
    return false;
}

}  // namespace test_support
