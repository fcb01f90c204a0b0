// walk_target_test.cpp -- what a tree walk is told about a directory, and
// the removal of links that a walk makes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/testing/fs_test_drives.h"

namespace {

class WalkTargetTest : public fs_test::TwoDriveTest {};

// A link counts as kLink only when it leads to a directory. walk_target rejects whatever does not
// resolve to a directory before it looks at the link flag, so FILELINK gives the same answer as
// FILE.TXT and the missing NOWHERE.
TEST_F(WalkTargetTest, TellsDirectoriesLinksAndOtherEntriesApart) {
    make_dir("sub");
    make_dir("a long name");
    put("file.txt");
    ASSERT_EQ(symlink("sub", (disk / "dirlink").c_str()), 0);
    ASSERT_EQ(symlink("file.txt", (disk / "filelink").c_str()), 0);
    start_on_two_drives();
    struct Case {
        const char* path;
        dos::WalkTarget target;
    };
    // The third row reaches "a long name" by its short alias and in lower case, so the path has to
    // be resolved before the host is asked.
    const Case cases[] = {
        {"A:\\", dos::WalkTarget::kEnter},
        {"A:\\SUB", dos::WalkTarget::kEnter},
        {"a:\\alongn~1", dos::WalkTarget::kEnter},
        {"A:\\DIRLINK", dos::WalkTarget::kLink},
        {"A:\\FILE.TXT", dos::WalkTarget::kNotDirectory},
        {"A:\\FILELINK", dos::WalkTarget::kNotDirectory},
        {"A:\\NOWHERE", dos::WalkTarget::kNotDirectory},
    };
    for (const Case& c : cases) {
        // A fresh identity for each row: walk_target fills it only when it answers kEnter.
        dos::DirectoryIdentity identity{};
        EXPECT_EQ(dos::walk_target(c.path, &identity), c.target) << c.path;
    }
}

TEST_F(WalkTargetTest, OneHostDirectoryHasOneIdentityWhateverPathReachesIt) {
    make_dir("sub");
    make_dir("other");
    fs_test::DriveTest::mount('A', disk.path());
    // B: has as its root the host directory that A: shows as SUB, so two DOS paths lead to one
    // inode.
    fs_test::DriveTest::mount('B', disk / "sub");
    start();
    dos::DirectoryIdentity sub{};
    dos::DirectoryIdentity again{};
    dos::DirectoryIdentity other{};
    ASSERT_EQ(dos::walk_target("A:\\SUB", &sub), dos::WalkTarget::kEnter);
    ASSERT_EQ(dos::walk_target("B:\\", &again), dos::WalkTarget::kEnter);
    ASSERT_EQ(dos::walk_target("A:\\OTHER", &other), dos::WalkTarget::kEnter);
    EXPECT_EQ(sub.device, again.device);
    EXPECT_EQ(sub.inode, again.inode);
    // Both directories were made side by side on one disk, so it is the inode that has to tell
    // them apart.
    EXPECT_NE(sub.inode, other.inode);
}

TEST_F(WalkTargetTest, TheHostsPseudoFileSystemsAreNotEntered) {
    struct statfs info;
    // Both paths must answer, since the checks below need /proc and /sys; a host without either
    // skips the test.
    if (statfs("/proc/self", &info) != 0 || statfs("/sys/kernel", &info) != 0) {
        GTEST_SKIP() << "no /proc or /sys here";
    }
    mount('C', "/");
    // With /proc as the root of a drive, the walk's starting point is tested too, not just a
    // directory met below it.
    mount('P', "/proc");
    start();
    dos::DirectoryIdentity identity{};
    EXPECT_EQ(dos::walk_target("C:\\PROC", &identity), dos::WalkTarget::kPseudoFileSystem);
    EXPECT_EQ(dos::walk_target("C:\\SYS", &identity), dos::WalkTarget::kPseudoFileSystem);
    EXPECT_EQ(dos::walk_target("P:\\", &identity), dos::WalkTarget::kPseudoFileSystem);
    // The host's root is still entered: pseudo file systems mounted beneath a directory do not
    // count against it.
    EXPECT_EQ(dos::walk_target("C:\\", &identity), dos::WalkTarget::kEnter);
}

TEST_F(WalkTargetTest, ANamesOnlySearchGivesEveryEntryWithItsDirectoryBitAlone) {
    put("plain.txt", "12345");
    put(".hidden", "1");
    put("system.sys", "1");
    make_dir("sub");
    start_on_two_drives();
    // These bits give the search something to leave out: SYSTEM.SYS must still come back with
    // attribute 0 below.
    ASSERT_EQ(dos::set_attributes("A:\\SYSTEM.SYS", dos::kSystem | dos::kReadOnly), 0);
    const std::vector<fs_test::Entry> all = fs_test::search("A:\\*.*", 0x3F | dos::kNamesOnly);
    ASSERT_EQ(fs_test::names(all),
              (std::vector<std::string>{"HIDDEN~1", "PLAIN.TXT", "SUB", "SYSTEM.SYS"}));
    for (const fs_test::Entry& entry : all) {
        EXPECT_EQ(entry.attribute, entry.name == "SUB" ? dos::kDirectory : 0) << entry.name;
        // PLAIN.TXT holds five bytes, yet its size is reported as 0 in a names-only search.
        EXPECT_EQ(entry.size, 0u) << entry.name;
    }
}

TEST_F(WalkTargetTest, DeletingALinkToAReadOnlyFileLeavesTheFile) {
    put("target.txt", "kept");
    ASSERT_EQ(symlink("target.txt", (disk / "link.txt").c_str()), 0);
    start_on_two_drives();
    ASSERT_EQ(dos::set_attributes("A:\\TARGET.TXT", dos::kReadOnly), 0);
    // The read-only bit set through TARGET.TXT does not guard the link: deleting LINK.TXT removes
    // the link itself and must not reach through to the file's contents or attributes.
    EXPECT_EQ(dos::delete_file("A:\\LINK.TXT"), 0);
    EXPECT_FALSE(test_support::file_exists(disk / "link.txt"));
    EXPECT_EQ(test_support::read_file(disk / "target.txt"), "kept");
    EXPECT_EQ(dos::get_attributes("A:\\TARGET.TXT"), dos::kReadOnly);
    // The file itself stays protected.
    EXPECT_EQ(dos::delete_file("A:\\TARGET.TXT"), -dos::kAccessDenied);
}

}  // namespace
