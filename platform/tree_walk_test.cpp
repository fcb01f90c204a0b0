// tree_walk_test.cpp -- walks through handles: the entries a walk gets and
// their order, the directories it goes into, and the top of a removal kept
// inside the drive by the kernel or, when the kernel cannot say, by the
// layer's own resolution (forced through DOSFAULT), with the same answers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/testing/fs_test_drives.h"

namespace {

class TreeWalkTest : public fs_test::PlannedFaultsTest {};

TEST_F(TreeWalkTest, EntriesComeInSearchOrderAndOnlyRealDirectoriesAreEntered) {
    make_dir("sub");
    make_dir("a long name");
    put("file.txt");
    put(".hidden");
    ASSERT_EQ(symlink("sub", (disk / "dirlink").c_str()), 0);
    ASSERT_EQ(symlink("file.txt", (disk / "filelink").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (disk / "dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((disk / "fifo").c_str(), 0644), 0);
    start();
    dos::WalkTarget target;
    dos::DirectoryIdentity identity{};
    const int top = dos::open_walk("A:\\", false, &target, &identity);
    ASSERT_GE(top, 0);
    EXPECT_EQ(target, dos::WalkTarget::kEnter);
    std::vector<std::string> names;
    dos::WalkEntry entry;
    while (dos::next_walk_entry(top, &entry) == 0)
        names.push_back(entry.name);
    EXPECT_EQ(names, fs_test::search_names("A:\\*.*", 0x3F));
    EXPECT_EQ(dos::next_walk_entry(top, &entry), -dos::kNoMoreFiles);

    struct Case {
        const char* name;
        dos::WalkTarget target;
    };
    const Case cases[] = {
        {"SUB", dos::WalkTarget::kEnter},
        {"ALONGN~1", dos::WalkTarget::kEnter},
        {"DIRLINK", dos::WalkTarget::kLink},
        {"FILE.TXT", dos::WalkTarget::kNotDirectory},
        {"FILELINK", dos::WalkTarget::kNotDirectory},
    };
    for (const Case& c : cases) {
        dos::DirectoryIdentity inner{};
        const int handle = dos::open_walk_entry(top, c.name, &target, &inner);
        EXPECT_EQ(target, c.target) << c.name;
        EXPECT_EQ(handle >= 0, c.target == dos::WalkTarget::kEnter) << c.name;
        if (handle >= 0) {
            dos::DirectoryIdentity by_path{};
            std::string path = std::string("A:\\") + c.name;
            ASSERT_EQ(dos::walk_target(path.c_str(), &by_path), dos::WalkTarget::kEnter);
            EXPECT_EQ(inner.inode, by_path.inode) << c.name;
            EXPECT_EQ(dos::close_walk(handle), 0);
        }
    }
    // A walk opened for a hunt removes nothing.
    EXPECT_EQ(dos::remove_walk_entry(top, "FILE.TXT"), -dos::kAccessDenied);
    EXPECT_EQ(dos::close_walk(top), 0);
    EXPECT_EQ(dos::close_walk(top), -dos::kInvalidHandle);
}

// The link rules of writes hold for the top of a removal, whether the
// kernel keeps the path beneath the drive or the layer resolves it itself
// (the kernel has no openat2, refuses a link, or a filter forbids the call):
// a link inside the drive, relative or absolute, is gone through; one that
// leads out of it is not (a hunt reads through it all the same).
TEST_F(TreeWalkTest, TheTopOfARemovalStaysInsideTheDriveEitherWay) {
    test_support::TempDir outside;
    ASSERT_EQ(::mkdir((outside / "INNER").c_str(), 0755), 0);
    make_dir("sub");
    make_dir("sub/sub2");
    ASSERT_EQ(symlink("sub", (disk / "rellink").c_str()), 0);
    ASSERT_EQ(symlink((disk / "sub").c_str(), (disk / "abslink").c_str()), 0);
    ASSERT_EQ(symlink(outside.path().c_str(), (disk / "outdir").c_str()), 0);
    struct Case {
        const char* path;
        bool removable;
    };
    const Case cases[] = {
        {"A:\\SUB\\SUB2", true},
        {"A:\\RELLINK\\SUB2", true},
        {"A:\\ABSLINK\\SUB2", true},
        {"A:\\OUTDIR\\INNER", false},
        {"A:\\", true},
    };
    for (const char* faults : {"", "beneath:0:enosys", "beneath:0:exdev", "beneath:0:eperm"}) {
        plan(faults);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path) + " " + faults);
            dos::WalkTarget target;
            dos::DirectoryIdentity identity{};
            int handle = dos::open_walk(c.path, true, &target, &identity);
            EXPECT_EQ(handle >= 0, c.removable);
            if (!c.removable) {
                EXPECT_EQ(handle, -dos::kAccessDenied);
            }
            if (handle >= 0) dos::close_walk(handle);
            handle = dos::open_walk(c.path, false, &target, &identity);
            EXPECT_GE(handle, 0);
            EXPECT_EQ(target, dos::WalkTarget::kEnter);
            if (handle >= 0) dos::close_walk(handle);
        }
    }
}

TEST_F(TreeWalkTest, RemovalOnAWriteProtectedDriveIsACriticalError) {
    make_dir("sub");
    mount('A', disk.path() + ",ro");
    start();
    dos::set_critical_handler([](const dos::CriticalError& error) {
        EXPECT_EQ(error.code, 0);
        return dos::CriticalAction::kFail;
    });
    dos::WalkTarget target;
    dos::DirectoryIdentity identity{};
    EXPECT_EQ(dos::open_walk("A:\\SUB", true, &target, &identity), -dos::kFailedCriticalError);
    EXPECT_TRUE(test_support::file_exists(disk / "sub"));
}

}  // namespace
