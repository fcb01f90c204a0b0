// squeezed_name_test.cpp -- the squeezed name of a file and what each of S, U
// and R does with it.
#include "filecaddy/codecs/squeeze/squeezed_name.h"

#include <gtest/gtest.h>

#include <string>

namespace filecaddy::squeeze {
namespace {

struct NameCase {
    const char* name;
    char operation;
    const char* squeezed;  // "" when not looked at
    char planned;          // 'S', 'U', or 0 for the refusal
};

class SqueezedNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(SqueezedNames, Plan) {
    const NameCase& c = GetParam();
    char squeezed[kSqueezedNameBytes];
    EXPECT_EQ(plan_squeeze_target(c.name, c.operation, squeezed), c.planned)
        << c.name << " " << c.operation;
    if (c.squeezed[0] != '\0') {
        EXPECT_EQ(std::string(squeezed), c.squeezed) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqueezedNames,
    ::testing::Values(
        NameCase{"REPORT.TXT", 'S', "REPORT.TQT", 'S'}, NameCase{"A.BC", 'S', "A.BQ", 'S'},
        NameCase{"README", 'S', "README.QQQ", 'S'}, NameCase{"X.D", 'S', "X.DQ", 'S'},
        NameCase{"NAME.", 'S', "NAME.QQQ", 'S'}, NameCase{"ABCDEFGH.XYZ", 'S', "ABCDEFGH.XQZ", 'S'},
        NameCase{"DATA.DQT", 'S', "", 0}, NameCase{"A.BQ", 'S', "", 0},
        NameCase{"DATA.DQT", 'U', "", 'U'}, NameCase{"DATA.TXT", 'U', "", 'U'},
        NameCase{"README", 'U', "", 'U'}, NameCase{"DATA.DQT", 'R', "", 'U'},
        NameCase{"REPORT.TXT", 'R', "REPORT.TQT", 'S'}, NameCase{"README", 'R', "README.QQQ", 'S'},
        NameCase{"NAME.", 'R', "NAME.QQQ", 'S'}, NameCase{"X.Q", 'R', "X.QQ", 'S'},
        // Crunched and CrLZH names are expanded by Reverse too.
        NameCase{"VOL-2.DZC", 'R', "", 'U'}, NameCase{"QTZP.DYC", 'R', "", 'U'},
        NameCase{"VOL-2.DZC", 'S', "VOL-2.DQC", 'S'}, NameCase{"A.Z", 'R', "A.ZQ", 'S'}));

}  // namespace
}  // namespace filecaddy::squeeze
