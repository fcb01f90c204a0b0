// links_test.cpp -- writes and host links: a write never goes through a link
// to a place outside the drive, links inside the drive are written through,
// and create new (5Bh) makes the name itself or nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/testing/fs_test_drives.h"

namespace {

using test_support::file_exists;
using test_support::read_file;

// Builds a drive whose five links cover the cases: to a file outside, to a directory outside, to a
// missing name outside, and two relative ones that stay inside. Each test starts from a fresh set,
// because a test may overwrite the files or delete the links.
class LinksTest : public fs_test::DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        test_support::write_file(outside / "secret.txt", "secret");
        ::chmod((outside / "secret.txt").c_str(), 0640);
        put("plain.txt", "plain");
        make_dir("sub");
        // A fatal failure here makes the test body be skipped, so no test runs with a link
        // missing.
        ASSERT_EQ(symlink((outside / "secret.txt").c_str(), (disk / "OUT.TXT").c_str()), 0);
        ASSERT_EQ(symlink("plain.txt", (disk / "IN.TXT").c_str()), 0);
        ASSERT_EQ(symlink(outside.path().c_str(), (disk / "OUTDIR").c_str()), 0);
        ASSERT_EQ(symlink("../plain.txt", (disk / "sub/UP.TXT").c_str()), 0);
        // The target is never made: a write that followed this link would create made.txt, and
        // that is what expect_outside_untouched() looks for.
        ASSERT_EQ(symlink((outside / "made.txt").c_str(), (disk / "DANGLING").c_str()), 0);
        mount('A', disk.path());
        start();
    }

    // The outside directory as it was set up, with nothing added.
    void expect_outside_untouched() {
        EXPECT_EQ(read_file(outside / "secret.txt"), "secret");
        EXPECT_FALSE(file_exists(outside / "made.txt"));
        EXPECT_FALSE(file_exists(outside / "NEW.TXT"));
        struct stat st;
        ASSERT_EQ(stat((outside / "secret.txt").c_str(), &st), 0);
        // The mask drops the file type bits. A read-only attribute set through OUT.TXT would show
        // here as a changed mode even though the contents stay the same.
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }

    test_support::TempDir outside;
};

// Gives 0 or the negative error of the create alone; what was written is checked by reading the
// host file.
int write_through_create(const char* path) {
    int handle = dos::create(path, 0);
    if (handle < 0) return handle;
    dos::write(handle, "new", 3);
    dos::close(handle);
    return 0;
}

// Opens without truncating, so the three bytes replace only the start of what the file holds.
int write_through_open(const char* path) {
    int handle = dos::open(path, dos::kReadWriteAccess);
    if (handle < 0) return handle;
    dos::write(handle, "new", 3);
    dos::close(handle);
    return 0;
}

int set_read_only(const char* path) {
    return dos::set_attributes(path, dos::kReadOnly);
}

int delete_it(const char* path) {
    return dos::delete_file(path);
}

// The new name lies in the drive's own root, so a refusal can only concern the source path.
int rename_out_of(const char* path) {
    return dos::rename(path, "A:\\RENAMED.TXT");
}

// The source is an ordinary file of the drive, so a refusal can only concern the destination.
int rename_into(const char* path) {
    return dos::rename("A:PLAIN.TXT", path);
}

int make_directory(const char* path) {
    return dos::make_directory(path);
}

int remove_directory(const char* path) {
    return dos::remove_directory(path);
}

TEST_F(LinksTest, NoWriteLeavesTheDriveThroughALink) {
    // Left empty, so that remove_directory cannot be refused merely because the directory has
    // contents.
    ASSERT_EQ(mkdir((outside / "KEEP").c_str(), 0755), 0);
    struct Case {
        const char* path;
        int (*call)(const char*);
    } cases[] = {
        {"A:OUT.TXT", write_through_create},
        {"A:OUT.TXT", write_through_open},
        {"A:OUT.TXT", set_read_only},
        {"A:\\OUTDIR\\SECRET.TXT", write_through_open},
        {"A:\\OUTDIR\\NEW.TXT", write_through_create},
        // Entries of a directory reached through such a link are neither
        // removed, renamed nor made.
        {"A:\\OUTDIR\\SECRET.TXT", delete_it},
        {"A:\\OUTDIR\\SECRET.TXT", rename_out_of},
        {"A:\\OUTDIR\\NEW.TXT", rename_into},
        {"A:\\OUTDIR\\NEW.TXT", make_directory},
        {"A:\\OUTDIR\\KEEP", remove_directory},
    };
    // The cases share one fixture: each refusal must leave everything in place for the next case.
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(c.path), -dos::kAccessDenied) << c.path;
        expect_outside_untouched();
        EXPECT_TRUE(file_exists(outside / "KEEP")) << c.path;
        // This is the source of rename_into, which must survive the refused rename.
        EXPECT_EQ(read_file(disk / "plain.txt"), "plain") << c.path;
    }
    EXPECT_EQ(write_through_create("A:DANGLING"), -dos::kAccessDenied);
    expect_outside_untouched();
    // Reading through such a link is no write: it still works.
    int handle = dos::open("A:OUT.TXT", dos::kReadOnlyAccess);
    // Handles 0 to 4 are the standard DOS devices, so the first file opened gets 5 or more.
    ASSERT_GE(handle, 5);
    char bytes[8] = {};
    EXPECT_EQ(dos::read(handle, bytes, sizeof bytes), 6);
    dos::close(handle);
    struct stat st;
    ASSERT_EQ(lstat((disk / "OUT.TXT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself stays";
    // The links themselves are entries of the drive: they may go.
    EXPECT_EQ(dos::delete_file("A:OUT.TXT"), 0);
    // The target still holds files, so this succeeds only if the link is removed and not the
    // directory behind it.
    EXPECT_EQ(dos::remove_directory("A:OUTDIR"), 0);
    EXPECT_FALSE(file_exists(disk / "OUT.TXT"));
    EXPECT_FALSE(file_exists(disk / "OUTDIR"));
    expect_outside_untouched();
}

TEST_F(LinksTest, LinksInsideTheDriveAreWrittenThrough) {
    EXPECT_EQ(write_through_create("A:IN.TXT"), 0);
    // Create truncates the target: "plain" becomes "new", with no tail left.
    EXPECT_EQ(read_file(disk / "plain.txt"), "new");
    test_support::write_file(disk / "plain.txt", "plain");
    EXPECT_EQ(write_through_open("A:\\SUB\\UP.TXT"), 0);
    // Open keeps the old length: "new" covers "pla" of "plain" and leaves "in".
    EXPECT_EQ(read_file(disk / "plain.txt"), "newin");
    EXPECT_EQ(set_read_only("A:IN.TXT"), 0);
    EXPECT_EQ(dos::get_attributes("A:PLAIN.TXT") & dos::kReadOnly, dos::kReadOnly);
    struct stat st;
    // lstat does not follow the link, so this shows that the writes did not replace it with a
    // regular file.
    ASSERT_EQ(lstat((disk / "IN.TXT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Here the mounted root is itself a link. It must not count as leading outside, or every write on
// such a drive would be refused.
TEST_F(LinksTest, ADriveReachedThroughALinkIsWrittenAsAnyOther) {
    test_support::TempDir parent;
    ASSERT_EQ(symlink(disk.path().c_str(), (parent / "drive").c_str()), 0);
    mount('B', parent / "drive");
    start();
    EXPECT_EQ(write_through_create("B:\\SUB\\NEW.TXT"), 0);
    EXPECT_EQ(read_file(disk / "sub/NEW.TXT"), "new");
}

// The drive's own place is checked as it is at each write, not as it was
// at the first: a drive whose link is turned to another directory no longer
// writes into the old one (now outside it), and a drive moved with a link
// left at its old place is still written.
TEST_F(LinksTest, ADriveMovedOrTurnedElsewhereIsCheckedWhereItIsNow) {
    test_support::TempDir parent;
    test_support::TempDir other;
    ASSERT_EQ(symlink(disk.path().c_str(), (parent / "drive").c_str()), 0);
    ASSERT_EQ(symlink((disk / "plain.txt").c_str(), (other / "OLD.TXT").c_str()), 0);
    ASSERT_EQ(mkdir((parent / "real").c_str(), 0755), 0);
    mount('B', parent / "drive");
    mount('C', parent / "real");
    start();
    EXPECT_EQ(write_through_create("B:\\SUB\\NEW.TXT"), 0);
    EXPECT_EQ(write_through_create("C:FIRST.TXT"), 0);

    ASSERT_EQ(unlink((parent / "drive").c_str()), 0);
    ASSERT_EQ(symlink(other.path().c_str(), (parent / "drive").c_str()), 0);
    EXPECT_EQ(write_through_open("B:OLD.TXT"), -dos::kAccessDenied);
    EXPECT_EQ(read_file(disk / "plain.txt"), "plain");
    EXPECT_EQ(write_through_create("B:NEW.TXT"), 0);
    EXPECT_EQ(read_file(other / "NEW.TXT"), "new");

    ASSERT_EQ(rename((parent / "real").c_str(), (parent / "moved").c_str()), 0);
    ASSERT_EQ(symlink("moved", (parent / "real").c_str()), 0);
    EXPECT_EQ(write_through_create("C:SECOND.TXT"), 0);
    EXPECT_EQ(read_file(parent / "moved/SECOND.TXT"), "new");
}

TEST_F(LinksTest, CreateNewMakesTheNameItselfOrNothing) {
    int handle = dos::create_new("A:\\SUB\\NEW.TXT", 0);
    ASSERT_GE(handle, 5);
    EXPECT_EQ(dos::write(handle, "made", 4), 4);
    dos::close(handle);
    EXPECT_EQ(read_file(disk / "sub/NEW.TXT"), "made");
    // Attributes of 0 were asked for, yet a newly made file reads back with the archive bit.
    EXPECT_EQ(dos::get_attributes("A:\\SUB\\NEW.TXT"), dos::kArchive);

    // Every name that is taken, by a file, a directory, a device, a link of
    // any kind (a dangling one is not even listed), is left as it was.
    const char* taken[] = {"A:\\SUB\\NEW.TXT", "A:PLAIN.TXT", "A:IN.TXT", "A:OUT.TXT",
                           "A:DANGLING",       "A:SUB",       "A:NUL"};
    for (const char* path : taken)
        EXPECT_EQ(dos::create_new(path, 0), -dos::kFileExists) << path;
    // Still "made": the refused call did not truncate the file that has the name.
    EXPECT_EQ(read_file(disk / "sub/NEW.TXT"), "made");
    EXPECT_EQ(read_file(disk / "plain.txt"), "plain");
    expect_outside_untouched();
    EXPECT_EQ(dos::create_new("A:\\NONE\\NEW.TXT", 0), -dos::kPathNotFound);
    // The directory exists but lies outside the drive, hence access denied and not the path error
    // a missing directory gives.
    EXPECT_EQ(dos::create_new("A:\\OUTDIR\\NEW.TXT", 0), -dos::kAccessDenied);
    expect_outside_untouched();
}

TEST_F(LinksTest, CreateNewOnAWriteProtectedDriveIsACriticalError) {
    mount('A', disk.path() + ",ro");
    start();
    dos::set_critical_handler([](const dos::CriticalError& error) {
        EXPECT_EQ(error.code, 0);
        return dos::CriticalAction::kFail;
    });
    // The handler's kFail answer decides this result: the call returns the critical error code,
    // not plain access denied.
    EXPECT_EQ(dos::create_new("A:FRESH.TXT", 0), -dos::kFailedCriticalError);
    EXPECT_FALSE(file_exists(disk / "FRESH.TXT"));
}

}  // namespace
