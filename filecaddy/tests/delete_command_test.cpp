// delete_command_test.cpp -- the D command through the real program: one
// file, the tagged or untagged files with and without questions, read-only
// files, directories with everything in them, "." and "..", the list and
// its pointer afterwards, and the files left on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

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

// What the list never shows goes with its directory: FIFOs, dangling links,
// links to FIFOs, each as the entry itself; what links point to stays.
TEST_F(DeleteCommand, ADirectoryGoesWithWhatTheListDoesNotShow) {
    TempDir outside;
    make_file(outside, "TARGET.TXT", 5);
    make_dir(outside, "DIR");
    ASSERT_EQ(mkfifo((outside / "OUTFIFO").c_str(), 0644), 0);
    make_dir(c_, "TREE");
    make_dir(c_, "TREE/SUB");
    make_file(c_, "TREE/SUB/PLAIN.TXT", 1);
    ASSERT_EQ(mkfifo((c_ / "TREE/a fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((c_ / "TREE/SUB/FIFO").c_str(), 0644), 0);
    ASSERT_EQ(symlink((outside / "gone").c_str(), (c_ / "TREE/DANGLING").c_str()), 0);
    ASSERT_EQ(symlink("NOWHERE", (c_ / "TREE/SUB/ALSO").c_str()), 0);
    ASSERT_EQ(symlink((outside / "OUTFIFO").c_str(), (c_ / "TREE/TOFIFO").c_str()), 0);
    ASSERT_EQ(symlink((outside / "TARGET.TXT").c_str(), (c_ / "TREE/SUB/TOFILE").c_str()), 0);
    ASSERT_EQ(symlink((outside / "DIR").c_str(), (c_ / "TREE/TODIR").c_str()), 0);
    const std::string shown = run("DYY");
    EXPECT_FALSE(file_exists(c_ / "TREE")) << shown;
    EXPECT_EQ(shown.find("Cannot Remove"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Number Of Files: 0\n"), std::string::npos) << shown;
    EXPECT_EQ(test_support::read_file(outside / "TARGET.TXT"), "xxxxx");
    struct stat st;
    EXPECT_EQ(lstat((outside / "OUTFIFO").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(lstat((outside / "DIR").c_str(), &st), 0);
}

// Sets or clears the host's immutable flag (which even root cannot get
// past); false when the host will not.
bool set_immutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// Whatever the host will not let go is named, and the directories that hold
// it stay (in the list too); everything else below goes.  An immutable
// directory keeps its entries, listed or not, each named.
TEST_F(DeleteCommand, WhatCannotBeRemovedIsNamedAndItsDirectoriesStay) {
    make_dir(c_, "TREE");
    make_dir(c_, "TREE/SUB");
    make_dir(c_, "TREE/LOCKDIR");
    make_file(c_, "TREE/SUB/LOCKED.TXT", 1);
    make_file(c_, "TREE/SUB/FREE.TXT", 1);
    make_file(c_, "TREE/NEAR.TXT", 1);
    make_file(c_, "TREE/LOCKDIR/KEPT.TXT", 1);
    ASSERT_EQ(mkfifo((c_ / "TREE/LOCKDIR/a fifo\x01").c_str(), 0644), 0);
    struct Unlock {
        std::string paths[2];
        ~Unlock() {
            for (const std::string& path : paths)
                set_immutable(path, false);
        }
    } unlock{{c_ / "TREE/SUB/LOCKED.TXT", c_ / "TREE/LOCKDIR"}};
    if (!set_immutable(unlock.paths[0], true) || !set_immutable(unlock.paths[1], true)) {
        GTEST_SKIP() << "the host keeps no immutable files here";
    }
    const std::string shown = run("DYY");
    const std::string names[] = {
        "\nCannot Remove --> C:\\TREE\\SUB\\LOCKED.TXT",
        "\nCannot Remove --> C:\\TREE\\LOCKDIR\\KEPT.TXT",
        "\nCannot Remove --> C:\\TREE\\LOCKDIR\\a fifo?",
    };
    for (const std::string& name : names)
        EXPECT_EQ(count_of(shown, name), 1) << name << "\n" << shown;
    EXPECT_EQ(count_of(shown, "Cannot Remove"), 3) << shown;
    EXPECT_TRUE(file_exists(c_ / "TREE/SUB/LOCKED.TXT"));
    EXPECT_TRUE(file_exists(c_ / "TREE/LOCKDIR/KEPT.TXT"));
    EXPECT_FALSE(file_exists(c_ / "TREE/SUB/FREE.TXT"));
    EXPECT_FALSE(file_exists(c_ / "TREE/NEAR.TXT"));
    // TREE stays in the list.
    EXPECT_EQ(shown.find("Number Of Files: 0\n"), std::string::npos) << shown;
}

// A mount point inside the tree: what the mounted file system holds goes,
// as everything below, and the mount point, which cannot, is named.
TEST_F(DeleteCommand, AMountPointInTheTreeIsNamed) {
    make_dir(c_, "TREE");
    make_dir(c_, "TREE/MNT");
    make_file(c_, "TREE/NEAR.TXT", 1);
    RunOptions options;
    // The mount lives in a mount namespace of the run's own and ends with it.
    options.arguments = {"-m",
                         "/bin/sh",
                         "-c",
                         "mount -t tmpfs none \"$1/TREE/MNT\" 2>/dev/null || exit 99; "
                         ": > \"$1/TREE/MNT/INSIDE.TXT\"; shift; exec \"$@\"",
                         "sh",
                         c_.path(),
                         test_support::program_path("filecaddy"),
                         "C:\\"};
    options.environment = {{"DOSDRIVE_C", c_.path()}, {"TZ", "UTC"}};
    const RunResult result = test_support::run_piped("/usr/bin/unshare", "DYYX", options);
    if (result.exit_code == 99 || !file_exists("/usr/bin/unshare")) {
        GTEST_SKIP() << "no mounts here";
    }
    const std::string shown = screen_of(result);
    EXPECT_EQ(result.exit_code, 1) << shown << result.errors;
    EXPECT_EQ(count_of(shown, "\nCannot Remove --> C:\\TREE\\MNT"), 1) << shown;
    EXPECT_EQ(count_of(shown, "Cannot Remove"), 1) << shown;
    EXPECT_FALSE(file_exists(c_ / "TREE/NEAR.TXT"));
    EXPECT_TRUE(file_exists(c_ / "TREE/MNT"));
}

// A directory of the drive that is a link to a place outside it: its files
// and directories are not the drive's to delete.  One reached through a
// link that stays inside the drive, even an absolute one, is.  The same
// whether the kernel keeps the walk beneath the drive or the layer resolves
// the path itself.
TEST_F(DeleteCommand, NothingOutsideTheDriveGoesThroughALinkedDirectory) {
    for (const char* faults : {"", "beneath:0:enosys", "beneath:0:eperm"}) {
        SCOPED_TRACE(faults);
        TempDir outside;
        TempDir c;
        make_file(outside, "KEEP.TXT", 1);
        make_dir(outside, "SUB");
        make_file(outside, "SUB/DEEP.TXT", 1);
        ASSERT_EQ(mkfifo((outside / "SUB/FIFO").c_str(), 0644), 0);
        ASSERT_EQ(symlink(outside.path().c_str(), (c / "OUTDIR").c_str()), 0);
        const std::map<std::string, std::string> environment = {{"DOSDRIVE_C", c.path()},
                                                                {"DOSFAULT", faults}};
        std::string shown = run_to_exit("FKEEP\rDYFSUB\rDYY", environment, "C:\\OUTDIR");
        EXPECT_NE(shown.find("\nDelete KEEP.TXT (Y/N)? Y"), std::string::npos) << shown;
        EXPECT_TRUE(file_exists(outside / "KEEP.TXT"));
        EXPECT_TRUE(file_exists(outside / "SUB/DEEP.TXT"));
        EXPECT_TRUE(file_exists(outside / "SUB/FIFO"));
        EXPECT_NE(shown.find("\nCannot Remove --> C:\\OUTDIR\\SUB"), std::string::npos) << shown;

        make_dir(c, "REAL");
        make_dir(c, "REAL/TREE");
        make_file(c, "REAL/TREE/A.TXT", 1);
        ASSERT_EQ(mkfifo((c / "REAL/TREE/FIFO").c_str(), 0644), 0);
        ASSERT_EQ(symlink((c / "REAL").c_str(), (c / "ABSLINK").c_str()), 0);
        shown = run_to_exit("FTREE\rDYY", environment, "C:\\ABSLINK");
        EXPECT_FALSE(file_exists(c / "REAL/TREE")) << shown;
        EXPECT_EQ(shown.find("Cannot Remove"), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace filecaddy_test
