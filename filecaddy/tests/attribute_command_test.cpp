// attribute_command_test.cpp -- the Y command through the real program: the
// letters and the bits they give, in both modes, directories, and what the
// host keeps afterwards (user.DOSATTRIB and the write permissions).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <map>
#include <string>

#include "filecaddy/tests/core_support.h"

namespace filecaddy_test {
namespace {

using test_support::write_file;

std::string stored_attributes(const std::string& path) {
    char text[16] = {};
    ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", text, sizeof text - 1);
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : "";
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class AttributeCommand : public ::testing::Test {
  protected:
    std::string run(const std::string& keys, const std::string& start = "C:\\") {
        return run_to_exit(keys, {{"DOSDRIVE_C", c_.path()}}, start);
    }

    TempDir c_;
};

TEST_F(AttributeCommand, LettersGiveTheirBits) {
    struct Case {
        const char* typed;
        const char* stored;  // user.DOSATTRIB afterwards
        const char* shown;   // the attribute column of the pointer line
        bool writable;       // the host write permission
    } cases[] = {
        {"RH", "0x3", "[RH.]", false},  {"HH", "0x2", "[.H.]", true},
        {"X", "0x0", "[...]", true},    {"A", "0x20", "[ARC]", true},
        {"RA", "0x21", "[R..]", false}, {"SRHA", "0x27", "[RHS]", false},
        {"s", "0x4", "[..S]", true},
    };
    for (const Case& c : cases) {
        TempDir drive;
        make_file(drive, "A.TXT", 1);
        const std::string shown =
            run_to_exit(std::string("Y") + c.typed + "\r", {{"DOSDRIVE_C", drive.path()}});
        EXPECT_NE(shown.find("\n\nSet File(s) to (A,H,R,S): "), std::string::npos) << c.typed;
        EXPECT_EQ(stored_attributes(drive / "A.TXT"), c.stored) << c.typed;
        EXPECT_EQ((mode_of(drive / "A.TXT") & S_IWUSR) != 0, c.writable) << c.typed;
        EXPECT_NE(shown.find(std::string("C:A.TXT        Jan  1,1990  0:00a ") + c.shown),
                  std::string::npos)
            << c.typed << shown;
    }
}

TEST_F(AttributeCommand, AnEmptyAnswerChangesNothing) {
    write_file(c_ / "A.TXT", "a");
    run("Y\r");
    EXPECT_EQ(stored_attributes(c_ / "A.TXT"), "");
}

TEST_F(AttributeCommand, TaggedFilesShowTheLettersAsTyped) {
    make_file(c_, "A.TXT", 1);
    make_file(c_, "B.TXT", 2);
    make_file(c_, "C.TXT", 3);
    const std::string shown = run("M+-+YHRHX\rT");
    EXPECT_NE(shown.find("\n\nSet Attributes Tagged Or Untagged Files (T/U)? T\n"
                         "\nSetting  -->  A.TXT  To  HRH"
                         "\nSetting  -->  C.TXT  To  HRH"),
              std::string::npos)
        << shown;
    EXPECT_EQ(stored_attributes(c_ / "A.TXT"), "0x3");
    EXPECT_EQ(stored_attributes(c_ / "B.TXT"), "");
    EXPECT_EQ(stored_attributes(c_ / "C.TXT"), "0x3");
    // The marks stay as they were.
    EXPECT_NE(shown.find("C:A.TXT        Jan  1,1990  0:00a [RH.] (     1) M *"), std::string::npos)
        << shown;
}

TEST_F(AttributeCommand, DirectoriesTakeTheBitsAndStayDirectories) {
    make_dir(c_, "SUB");
    make_dir(c_, "SUB/INNER");
    make_file(c_, "SUB/A.TXT", 1);
    const mode_t before = mode_of(c_ / "SUB/INNER");
    // The untagged entries of SUB: ".", "..", A.TXT and INNER.
    const std::string shown = run("MYRH\rU\r\r\r", "C:\\SUB");
    EXPECT_EQ(count_of(shown, "\nSetting  -->  "), 2) << shown;
    EXPECT_NE(shown.find("\nSetting  -->  INNER  To  RH"), std::string::npos) << shown;
    EXPECT_EQ(stored_attributes(c_ / "SUB/INNER"), "0x3");
    // A directory's host permissions stay: DOS still makes files in a
    // read-only directory.
    EXPECT_EQ(mode_of(c_ / "SUB/INNER"), before);
    EXPECT_EQ(stored_attributes(c_ / "SUB"), "");
    EXPECT_EQ(stored_attributes(c_.path()), "");
    // The list shows the directory as one still.
    EXPECT_NE(shown.find("\n4    C:INNER        Jan  1,1990  0:00a [DIR]"), std::string::npos)
        << shown;
}

TEST_F(AttributeCommand, WhereDosRefusesTheListShowsWhatTheFileHas) {
    // A link that leads out of the drive is not written through.
    TempDir outside;
    write_file(outside / "T.TXT", "t");
    ASSERT_EQ(symlink((outside / "T.TXT").c_str(), (c_ / "LINK.TXT").c_str()), 0);
    const std::string shown = run("YRH\r");
    EXPECT_EQ(stored_attributes(outside / "T.TXT"), "");
    EXPECT_NE(shown.find("C:LINK.TXT     "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("[RH.]"), std::string::npos) << shown;
    EXPECT_EQ(count_of(shown, "[ARC]"), 2) << shown;
}

}  // namespace
}  // namespace filecaddy_test
