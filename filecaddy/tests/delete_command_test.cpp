// delete_command_test.cpp -- the D command through the real program: one
// file, the tagged or untagged files with and without questions, read-only
// files, directories with everything in them, "." and "..", the list and
// its pointer afterwards, and the files left on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <map>
#include <string>

#include "filecaddy/tests/core_support.h"

namespace filecaddy_test {
namespace {

using test_support::file_exists;
using test_support::write_file;

const std::string kDotRefusal = alert(
    "FILECADDY Will Not Allow The Removial Of  Directory ('.') You Are Currently\n"
    "In Or Its PARENT Directory ('..').");

class DeleteCommand : public ::testing::Test {
  protected:
    std::string run(const std::string& keys, const std::string& start = "C:\\") {
        return run_to_exit(keys, {{"DOSDRIVE_C", c_.path()}}, start);
    }

    void read_only(const std::string& name) {
        ::setxattr((c_ / name).c_str(), "user.DOSATTRIB", "0x21", 4, 0);
        ::chmod((c_ / name).c_str(), 0444);
    }

    TempDir c_;
};

TEST_F(DeleteCommand, TheFileAtThePointer) {
    make_file(c_, "A.TXT", 1);
    make_file(c_, "B.TXT", 2);
    make_file(c_, "C.TXT", 3);
    struct Case {
        const char* keys;
        const char* gone;       // nullptr: nothing deleted
        const char* next_line;  // the pointer line after the command
    } cases[] = {
        {"\rDY", "B.TXT", "\n2    C:C.TXT "},  // the pointer stays at its place
        {"BDY", "C.TXT", "\n1    C:A.TXT "},   // the last entry: back to the first
        {"DN", nullptr, "\n1    C:A.TXT "},
        {"D\r", nullptr, "\n1    C:A.TXT "},
    };
    for (const Case& c : cases) {
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
            make_file(c_, name, 1);
        const std::string shown = run(c.keys);
        EXPECT_NE(shown.find("\nDelete "), std::string::npos) << c.keys;
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
            const bool gone = c.gone != nullptr && std::string(c.gone) == name;
            EXPECT_EQ(file_exists(c_ / name), !gone) << c.keys << " " << name;
        }
        const size_t question = shown.find("(Y/N)? ");
        EXPECT_NE(shown.find(c.next_line, question), std::string::npos) << c.keys << shown;
        EXPECT_EQ(count_of(shown, "Number Of Files: 2"), c.gone != nullptr ? 1 : 0) << c.keys;
    }
}

TEST_F(DeleteCommand, TheOnlyEntryLeavesAnEmptyList) {
    make_file(c_, "A.TXT", 1);
    const std::string shown = run("DY");
    EXPECT_FALSE(file_exists(c_ / "A.TXT"));
    EXPECT_NE(shown.find("Number Of Files: 0\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nNo Files."), std::string::npos) << shown;
}

TEST_F(DeleteCommand, TaggedFilesWithoutQuestionsLowerTheTagTotal) {
    make_file(c_, "A.TXT", 10);
    make_file(c_, "B.TXT", 20);
    make_file(c_, "C.TXT", 40);
    make_file(c_, "D.TXT", 80);
    read_only("C.TXT");
    // Tag A, B and C; delete them without questions (C is read-only and
    // asked for); then tag D: the total is D's size alone.
    const std::string shown = run("M+++DTNY\r+");
    EXPECT_NE(shown.find("\n\nDelete Tagged Or Untagged Files (T/U)? T\n"
                         "\nDo You Wish To Be Prompted (Y/N)? N"
                         "\nDeleting --> A.TXT"
                         "\nDeleting --> B.TXT"
                         "\nDeleting --> C.TXT"
                         "\nC.TXT is READ ONLY. Delete Anyway (Y/N)? Y\n\n"),
              std::string::npos)
        << shown;
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        EXPECT_FALSE(file_exists(c_ / name)) << name;
    EXPECT_TRUE(file_exists(c_ / "D.TXT"));
    EXPECT_NE(shown.find("Number Of Files: 1"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" (Tag file=     80)"), std::string::npos) << shown;
}

TEST_F(DeleteCommand, PromptedEachFileAndAReadOnlyFileKept) {
    make_file(c_, "A.TXT", 10);
    make_file(c_, "B.TXT", 20);
    make_file(c_, "C.TXT", 40);
    read_only("C.TXT");
    // A deleted, B kept, C asked for twice and kept.
    const std::string shown = run("M+++DTYYNYN");
    EXPECT_NE(shown.find("\nDelete A.TXT (Y/N)? Y\nDelete B.TXT (Y/N)? N\nDelete C.TXT (Y/N)? Y"
                         "\nC.TXT is READ ONLY. Delete Anyway (Y/N)? N\n\n"),
              std::string::npos)
        << shown;
    EXPECT_FALSE(file_exists(c_ / "A.TXT"));
    EXPECT_TRUE(file_exists(c_ / "B.TXT"));
    EXPECT_TRUE(file_exists(c_ / "C.TXT"));
    // B and C stay in the list with their marks.
    EXPECT_NE(shown.find("Number Of Files: 2"), std::string::npos) << shown;
    EXPECT_NE(shown.find("C:B.TXT        Jan  1,1990  0:00a [ARC] (    20) M *"), std::string::npos)
        << shown;
}

TEST_F(DeleteCommand, DotEntriesAreRefusedAndTheOthersGo) {
    make_dir(c_, "SUB");
    make_file(c_, "SUB/A.TXT", 1);
    make_file(c_, "SUB/B.TXT", 1);
    const std::string shown = run("MDUN", "C:\\SUB");
    EXPECT_EQ(count_of(shown, kDotRefusal), 2) << shown;
    EXPECT_FALSE(file_exists(c_ / "SUB/A.TXT"));
    EXPECT_FALSE(file_exists(c_ / "SUB/B.TXT"));
    EXPECT_TRUE(file_exists(c_ / "SUB"));
    EXPECT_NE(shown.find("Number Of Files: 2"), std::string::npos) << shown;
    // SINGLE-FILE on "." as well.
    const std::string single = run("D", "C:\\SUB");
    EXPECT_NE(single.find(kDotRefusal), std::string::npos) << single;
    EXPECT_EQ(single.find("(Y/N)? "), std::string::npos) << single;
}

TEST_F(DeleteCommand, ADirectoryGoesWithEverythingInItAfterOneYes) {
    make_dir(c_, "TREE");
    make_dir(c_, "TREE/INNER");
    make_file(c_, "TREE/INNER/DEEP.TXT", 1);
    make_file(c_, "TREE/.hidden", 1);
    make_file(c_, "TREE/RO.TXT", 1);
    read_only("TREE/RO.TXT");
    make_file(c_, "KEEP.TXT", 1);
    const std::string shown = run("BDYY");
    EXPECT_NE(shown.find("\nDelete TREE (Y/N)? Y\nRemoving --> C:\\TREE"
                         "\nTREE Has Files In It. Do You Wish For Me To Delete Them (Y/N)? Y"),
              std::string::npos)
        << shown;
    EXPECT_FALSE(file_exists(c_ / "TREE"));
    EXPECT_TRUE(file_exists(c_ / "KEEP.TXT"));
    EXPECT_NE(shown.find("Number Of Files: 1"), std::string::npos) << shown;
}

TEST_F(DeleteCommand, ADirectoryKeptWhenTheAnswerIsNo) {
    make_dir(c_, "TREE");
    make_file(c_, "TREE/A.TXT", 1);
    const std::string shown = run("DYN");
    EXPECT_TRUE(file_exists(c_ / "TREE/A.TXT"));
    EXPECT_EQ(count_of(shown, "Number Of Files: 1"), 1) << shown;
}

// A directory of the drive that is a link to a place outside it: its files
// and directories are not the drive's to delete.
TEST_F(DeleteCommand, NothingOutsideTheDriveGoesThroughALinkedDirectory) {
    TempDir outside;
    make_file(outside, "KEEP.TXT", 1);
    make_dir(outside, "SUB");
    make_file(outside, "SUB/DEEP.TXT", 1);
    ASSERT_EQ(symlink(outside.path().c_str(), (c_ / "OUTDIR").c_str()), 0);
    const std::string shown = run("FKEEP\rDYFSUB\rDYY", "C:\\OUTDIR");
    EXPECT_NE(shown.find("\nDelete KEEP.TXT (Y/N)? Y"), std::string::npos) << shown;
    EXPECT_TRUE(file_exists(outside / "KEEP.TXT"));
    EXPECT_TRUE(file_exists(outside / "SUB/DEEP.TXT"));
}

}  // namespace
}  // namespace filecaddy_test
