// rename_command_test.cpp -- the R command through the real program: one
// file at the pointer, every file that matches a wildcard, names that are
// taken however they are spelt, and long host names renamed through their
// aliases; the files on disk checked afterwards.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "filecaddy/tests/core_support.h"

namespace filecaddy_test {
namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

class RenameCommand : public ::testing::Test {
  protected:
    std::string run(const std::string& keys) {
        return run_to_exit(keys, {{"DOSDRIVE_C", c_.path()}});
    }

    TempDir c_;
};

TEST_F(RenameCommand, TheFileAtThePointerTakesTheTypedName) {
    write_file(c_ / "A.TXT", "a");
    write_file(c_ / "B.TXT", "b");
    const std::string shown = run("RZ.TXT\r");
    EXPECT_NE(shown.find("\n\nEnter New Name (filename.ext): Z.TXT"), std::string::npos) << shown;
    EXPECT_EQ(read_file(c_ / "Z.TXT"), "a");
    EXPECT_FALSE(file_exists(c_ / "A.TXT"));
    // The list is sorted again and the pointer stays on the renamed file.
    EXPECT_NE(shown.find("\n2    C:Z.TXT "), std::string::npos) << shown;
}

TEST_F(RenameCommand, AnEmptyNameRenamesNothing) {
    write_file(c_ / "A.TXT", "a");
    const std::string shown = run("R\r");
    EXPECT_EQ(read_file(c_ / "A.TXT"), "a");
    EXPECT_EQ(shown.find("Filename Already Exists!"), std::string::npos);
}

TEST_F(RenameCommand, ANameThatIsTakenHoweverSpeltIsRefused) {
    // B.TXT by its name and its case, "Long Name.txt" by its alias.
    for (const char* typed : {"B.TXT", "b.txt", "LONGNA~1.TXT", "longna~1.txt"}) {
        TempDir c;
        write_file(c / "A.TXT", "a");
        write_file(c / "B.TXT", "b");
        write_file(c / "Long Name.txt", "long");
        const std::string shown =
            run_to_exit(std::string("R") + typed + "\r", {{"DOSDRIVE_C", c.path()}});
        EXPECT_NE(shown.find(alert("Filename Already Exists!")), std::string::npos) << typed;
        EXPECT_EQ(read_file(c / "A.TXT"), "a") << typed;
        EXPECT_EQ(read_file(c / "B.TXT"), "b") << typed;
        EXPECT_EQ(read_file(c / "Long Name.txt"), "long") << typed;
    }
}

TEST_F(RenameCommand, ALongHostNameRenamedThroughItsAliasTakesTheNewName) {
    write_file(c_ / "Long Name.txt", "long");
    const std::string shown = run("RSHORT.TXT\r");
    EXPECT_NE(shown.find("C:LONGNA~1.TXT"), std::string::npos) << shown;
    EXPECT_EQ(read_file(c_ / "SHORT.TXT"), "long");
    EXPECT_FALSE(file_exists(c_ / "Long Name.txt"));
    EXPECT_NE(shown.find("\n1    C:SHORT.TXT "), std::string::npos) << shown;
}

TEST_F(RenameCommand, ANameLongerThanDosTakesIsShownAsDosCutsIt) {
    write_file(c_ / "A.TXT", "a");
    const std::string shown = run("RVERYLONGNAME\r");
    EXPECT_EQ(read_file(c_ / "VERYLONG"), "a");
    EXPECT_NE(shown.find("\n1    C:VERYLONG "), std::string::npos) << shown;
}

TEST_F(RenameCommand, EveryMatchingFileByATemplate) {
    write_file(c_ / "ONE.TXT", "1");
    write_file(c_ / "TWO.TXT", "2");
    write_file(c_ / "THREE.TXT", "3");
    write_file(c_ / "TWO.BAK", "old two");  // TWO.TXT's new name is taken
    write_file(c_ / "KEEP.DOC", "doc");
    mkdir((c_ / "DIR.TXT").c_str(), 0755);  // directories are renamed too
    const std::string shown = run("MR*.TXT\r*.BAK\r");
    EXPECT_NE(shown.find("\n\nRename Files Matching Wildcard: *.TXT  To  *.BAK\n\n"
                         "Renaming  -->  DIR.TXT       to  DIR.BAK     \n"
                         "Renaming  -->  ONE.TXT       to  ONE.BAK     \n"
                         "Renaming  -->  THREE.TXT     to  THREE.BAK   \n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(count_of(shown, "Renaming  -->"), 3);
    EXPECT_EQ(read_file(c_ / "ONE.BAK"), "1");
    EXPECT_EQ(read_file(c_ / "THREE.BAK"), "3");
    EXPECT_EQ(read_file(c_ / "TWO.TXT"), "2");
    EXPECT_EQ(read_file(c_ / "TWO.BAK"), "old two");
    EXPECT_EQ(read_file(c_ / "KEEP.DOC"), "doc");
    EXPECT_TRUE(file_exists(c_ / "DIR.BAK"));
    // Sorted again by name; the pointer stays on the first entry.
    EXPECT_NE(shown.find("\n1    C:DIR.BAK "), std::string::npos) << shown;
}

TEST_F(RenameCommand, AnEmptyTemplateOrWildcardRenamesNothing) {
    write_file(c_ / "ONE.TXT", "1");
    for (const char* keys : {"MR\r", "MR*.TXT\r\r"}) {
        const std::string shown = run(keys);
        EXPECT_EQ(shown.find("Renaming"), std::string::npos) << keys;
        EXPECT_EQ(read_file(c_ / "ONE.TXT"), "1") << keys;
    }
}

TEST_F(RenameCommand, DotEntriesAreNotRenamed) {
    mkdir((c_ / "SUB").c_str(), 0755);
    write_file(c_ / "SUB/A.TXT", "a");
    const std::string shown = run_to_exit("MR*.*\rX*.*\r", {{"DOSDRIVE_C", c_.path()}}, "C:\\SUB");
    EXPECT_EQ(count_of(shown, "Renaming  -->"), 1) << shown;
    EXPECT_EQ(read_file(c_ / "SUB/X.TXT"), "a");
    EXPECT_TRUE(file_exists(c_ / "SUB"));
}

}  // namespace
}  // namespace filecaddy_test
