// files_test.cpp -- handles, reads and writes, seeks, the read-only rules
// (enforced even for root), rename and delete, directories, size= drives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/testing/fs_test_drives.h"
#include "tests/support/child.h"

namespace {

using fs_test::DriveTest;
using test_support::file_exists;
using test_support::read_file;

// Drives the DOS file calls against real host directories and checks both what a call returns and
// what the host then holds. Success gives zero or a positive count or handle; failure gives the
// DOS error code negated, so one integer carries both. The fixture fills the directory behind A:
// before the layer starts, and the tests reach those files by their DOS names. Steps inside a test
// build on one another, since open handles, current directories and the files themselves carry
// over from call to call. The capacity tests mount their own size= drive instead.
class FilesTest : public fs_test::TwoDriveTest {
  protected:
    void SetUp() override {
        TwoDriveTest::SetUp();
        // The text has to be written before the mode drops to 0444, which takes every write bit
        // away; the missing write bits are what the layer then reports as the read-only attribute.
        put("locked.txt", "keep");
        ::chmod((disk / "locked.txt").c_str(), 0444);
        put("plain.txt", "plain");
        make_dir("sub");
        start_on_two_drives();
    }
};

TEST_F(FilesTest, CreateWriteSeekReadAndTruncate) {
    int handle = dos::create("A:\\NEW.DAT", 0);
    // Handles 0 to 4 are the standard ones, so a file handle is 5 or higher.
    ASSERT_GE(handle, 5);
    EXPECT_EQ(dos::write(handle, "hello world\n", 12), 12);
    EXPECT_EQ(dos::seek(handle, 0, dos::kFromCurrent), 12);
    // The file is 12 bytes long, so 6 back from the end lands on offset 6, where "world\n" begins.
    // The zeroed buffer supplies the NUL that the string comparison needs.
    EXPECT_EQ(dos::seek(handle, -6, dos::kFromEnd), 6);
    char buffer[32] = {};
    EXPECT_EQ(dos::read(handle, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "world\n");
    EXPECT_EQ(dos::read(handle, buffer, sizeof buffer), 0) << "0 at the end";
    EXPECT_EQ(dos::seek(handle, 5, dos::kFromStart), 5);
    // A zero-length write cuts the file at the current position: at offset 5 only "hello" is left.
    EXPECT_EQ(dos::write(handle, "", 0), 0) << "a write of nothing sets the size";
    EXPECT_EQ(dos::close(handle), 0);
    EXPECT_EQ(read_file(disk / "NEW.DAT"), "hello") << "no line feed translation in files";
    EXPECT_EQ(dos::get_attributes("A:\\NEW.DAT"), dos::kArchive);

    // Create over an existing file empties it.
    handle = dos::create("a:new.dat", 0);
    dos::close(handle);
    EXPECT_EQ(read_file(disk / "NEW.DAT"), "");
    // A closed handle is no longer valid, so a second close must report it rather than succeed
    // quietly.
    EXPECT_EQ(dos::close(handle), -dos::kInvalidHandle);
    EXPECT_EQ(dos::read(99, buffer, 1), -dos::kInvalidHandle);
}

// Two handles on one file stay independent: each has its own access mode and position, and each
// refuses the direction it was not opened for.
TEST_F(FilesTest, OpenModesGuardTheirDirection) {
    int reading = dos::open("A:PLAIN.TXT", dos::kReadOnlyAccess);
    int writing = dos::open("A:PLAIN.TXT", dos::kWriteOnlyAccess);
    ASSERT_GE(reading, 5);
    ASSERT_GE(writing, 5);
    EXPECT_EQ(dos::write(reading, "x", 1), -dos::kAccessDenied);
    char c;
    EXPECT_EQ(dos::read(writing, &c, 1), -dos::kAccessDenied);
    // Opening for writing neither empties the file nor moves to its end, so this byte replaces the
    // first one and "plain" becomes "Plain".
    EXPECT_EQ(dos::write(writing, "P", 1), 1);
    dos::close(reading);
    dos::close(writing);
    EXPECT_EQ(read_file(disk / "plain.txt"), "Plain");
    // The error tells which part of the path failed: a missing last name is file not found, a
    // missing directory before it is path not found. A directory cannot be opened as a file, and
    // an unmapped drive letter has an error of its own.
    EXPECT_EQ(dos::open("A:MISSING.TXT", 0), -dos::kFileNotFound);
    EXPECT_EQ(dos::open("A:\\NOPE\\X.TXT", 0), -dos::kPathNotFound);
    EXPECT_EQ(dos::open("A:\\SUB", 0), -dos::kAccessDenied);
    EXPECT_EQ(dos::open("Q:X", 0), -dos::kInvalidDrive);
}

// The limit counts handles, not distinct files: opening the same file twenty times uses all of
// them up.
TEST_F(FilesTest, TwentyFilesAtOnceAndNoMore) {
    std::vector<int> handles;
    for (int i = 0; i < 20; ++i) {
        int handle = dos::open("A:PLAIN.TXT", 0);
        ASSERT_GE(handle, 5);
        handles.push_back(handle);
    }
    EXPECT_EQ(dos::open("A:PLAIN.TXT", 0), -dos::kTooManyOpenFiles);
    EXPECT_EQ(dos::create("A:MORE.TXT", 0), -dos::kTooManyOpenFiles);
    // With no handle free, create must fail before it touches the disk, or it would leave an empty
    // file behind.
    EXPECT_FALSE(file_exists(disk / "MORE.TXT"));
    dos::close(handles.back());
    // Only one handle is free at this point, so the next open has to get that same number back.
    EXPECT_EQ(dos::open("A:PLAIN.TXT", 0), handles.back());
    // The standard handles are never closed.
    EXPECT_EQ(dos::close(1), 0);
}

// Host permission bits do not stop root, so the layer has to refuse these calls by its own check
// of the attribute.
TEST_F(FilesTest, ReadOnlyFilesRefuseChangeEvenForRoot) {
    EXPECT_EQ(dos::get_attributes("A:LOCKED.TXT"), dos::kReadOnly | dos::kArchive);
    EXPECT_EQ(dos::delete_file("A:LOCKED.TXT"), -dos::kAccessDenied);
    EXPECT_EQ(dos::open("A:LOCKED.TXT", dos::kWriteOnlyAccess), -dos::kAccessDenied);
    EXPECT_EQ(dos::open("A:LOCKED.TXT", dos::kReadWriteAccess), -dos::kAccessDenied);
    EXPECT_EQ(dos::create("A:LOCKED.TXT", 0), -dos::kAccessDenied);
    // The refused create must not have emptied the file on its way to the error.
    EXPECT_EQ(read_file(disk / "locked.txt"), "keep");
    int handle = dos::open("A:LOCKED.TXT", dos::kReadOnlyAccess);
    EXPECT_GE(handle, 5);
    dos::close(handle);

    // Read-only through the attribute call, seen by host tools too; rename
    // is allowed.
    EXPECT_EQ(dos::set_attributes("A:PLAIN.TXT", dos::kReadOnly), 0);
    struct stat st;
    ASSERT_EQ(stat((disk / "plain.txt").c_str(), &st), 0);
    // 0222 covers the write bits of owner, group and others; all three must be gone.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(dos::delete_file("A:PLAIN.TXT"), -dos::kAccessDenied);
    EXPECT_EQ(dos::rename("A:PLAIN.TXT", "A:SUB\\MOVED.TXT"), 0);
    // Setting attributes replaces the whole set, so the archive bit is gone as well, and the
    // rename into SUB carries the result along.
    EXPECT_EQ(dos::get_attributes("A:SUB\\MOVED.TXT"), dos::kReadOnly);
    EXPECT_EQ(dos::set_attributes("A:SUB\\MOVED.TXT", dos::kHidden | dos::kArchive), 0);
    ASSERT_EQ(stat((disk / "sub/MOVED.TXT").c_str(), &st), 0);
    // Leaving kReadOnly out of the new set gives the owner's write bit back, which is what lets
    // the delete below succeed.
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    EXPECT_EQ(dos::get_attributes("A:SUB\\MOVED.TXT"), dos::kHidden | dos::kArchive);
    EXPECT_EQ(dos::delete_file("A:SUB\\MOVED.TXT"), 0);
    EXPECT_EQ(dos::set_attributes("A:SUB", dos::kDirectory), -dos::kAccessDenied);
}

TEST_F(FilesTest, RenameNeverReplacesAndStaysOnItsDrive) {
    // These files are added on the host after the layer has started, so it must find names it did
    // not create itself.
    put("other.txt", "other");
    put("Long Name.txt", "long");
    put("readme", "readme");
    // The rows run in order on one disk. The refused renames come first and must leave PLAIN.TXT
    // in place, because a later row moves it into SUB and the next renames SUB to FOLDER; that is
    // why it ends up as FOLDER/PLAIN.TXT.
    struct Case {
        const char* from;
        const char* to;
        int result;
    } cases[] = {
        {"A:PLAIN.TXT", "A:OTHER.TXT", -dos::kAccessDenied},
        {"A:PLAIN.TXT", "a:other.txt", -dos::kAccessDenied},
        // Names that reach an existing file through its alias or its case.
        {"A:PLAIN.TXT", "A:LONGNA~1.TXT", -dos::kAccessDenied},
        {"A:PLAIN.TXT", "A:longna~1.txt", -dos::kAccessDenied},
        {"A:PLAIN.TXT", "A:README", -dos::kAccessDenied},
        {"A:README", "A:readme", -dos::kAccessDenied},
        {"A:PLAIN.TXT", "B:PLAIN.TXT", -dos::kNotSameDevice},
        {"A:MISSING.TXT", "A:X.TXT", -dos::kFileNotFound},
        {"A:PLAIN.TXT", "A:\\NOPE\\X.TXT", -dos::kPathNotFound},
        {"A:PLAIN.TXT", "A:SUB", -dos::kAccessDenied},
        {"A:PLAIN.TXT", "A:\\SUB\\PLAIN.TXT", 0},
        {"A:SUB", "A:FOLDER", 0},
        // A long host name renamed through its alias takes the new name.
        {"A:LONGNA~1.TXT", "A:short.txt", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::rename(c.from, c.to), c.result) << c.from << c.to;
    EXPECT_EQ(read_file(disk / "other.txt"), "other");
    EXPECT_EQ(read_file(disk / "readme"), "readme");
    EXPECT_EQ(read_file(disk / "FOLDER/PLAIN.TXT"), "plain");
    EXPECT_EQ(read_file(disk / "SHORT.TXT"), "long");
    EXPECT_FALSE(file_exists(disk / "Long Name.txt"));
    // Search attribute 0x10 brings directories into the result along with the files, so FOLDER is
    // listed too.
    EXPECT_THAT(fs_test::search_names("A:*.*", 0x10),
                ::testing::ElementsAre("FOLDER", "LOCKED.TXT", "OTHER.TXT", "README", "SHORT.TXT"));
}

TEST_F(FilesTest, DirectoriesMakeRemoveAndChange) {
    // The rows form one script, each depending on the state left by those before. After "A:.." the
    // current directory is \NEW, which still holds DEEP; removing it reports the current
    // directory, not the access denied that a non-empty directory gave earlier. Moving to the root
    // then lets DEEP and NEW go, in that order.
    struct Case {
        const char* path;
        int (*call)(const char*);
        int result;
    } cases[] = {
        {"A:\\NEW", dos::make_directory, 0},
        {"A:\\NEW", dos::make_directory, -dos::kAccessDenied},
        {"A:\\plain.txt", dos::make_directory, -dos::kAccessDenied},
        {"A:\\NONE\\NEW", dos::make_directory, -dos::kPathNotFound},
        {"A:\\NEW\\DEEP", dos::make_directory, 0},
        {"A:\\NEW", dos::remove_directory, -dos::kAccessDenied},
        {"A:\\NONE", dos::remove_directory, -dos::kPathNotFound},
        {"A:\\NEW\\DEEP", dos::change_directory, 0},
        {"A:\\NEW\\DEEP", dos::remove_directory, -dos::kCurrentDirectory},
        {"A:..", dos::change_directory, 0},
        {"A:\\NEW", dos::remove_directory, -dos::kCurrentDirectory},
        {"A:\\", dos::change_directory, 0},
        {"A:\\NEW\\DEEP", dos::remove_directory, 0},
        {"A:\\NEW", dos::remove_directory, 0},
        {"A:\\PLAIN.TXT", dos::change_directory, -dos::kPathNotFound},
        {"A:\\..", dos::change_directory, -dos::kPathNotFound},
        {"A:\\SUB\\..\\..", dos::change_directory, -dos::kPathNotFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(c.path), c.result) << c.path;
    EXPECT_FALSE(file_exists(disk / "NEW"));
}

TEST_F(FilesTest, EachDriveKeepsItsCurrentDirectory) {
    ASSERT_EQ(dos::make_directory("A:\\SUB\\Inner"), 0);
    EXPECT_EQ(dos::change_directory("a:sub/inner"), 0);
    // Drive numbers differ by call: select_disk and current_disk count from 0 for A, while
    // get_current_directory takes 1 for A and 0 for the current drive.
    dos::select_disk(1);
    EXPECT_EQ(dos::current_disk(), 1);
    ASSERT_EQ(dos::make_directory("LOCAL"), 0);
    EXPECT_EQ(dos::change_directory("LOCAL"), 0);
    // Room for the longest path of 64 characters and its NUL.
    char path[65];
    EXPECT_EQ(dos::get_current_directory(1, path), 0);
    EXPECT_STREQ(path, "SUB\\INNER");
    EXPECT_EQ(dos::get_current_directory(0, path), 0);
    EXPECT_STREQ(path, "LOCAL");
    EXPECT_EQ(dos::get_current_directory(17, path), -dos::kInvalidDrive);
    // A relative path starts at the drive's own current directory; the
    // host's working directory never moves.
    int handle = dos::create("A:HERE.TXT", 0);
    dos::close(handle);
    // The existing host directory keeps its lower-case "sub", while the one made through DOS as
    // "Inner" was created in upper case.
    EXPECT_TRUE(file_exists(disk / "sub/INNER/HERE.TXT"));
    EXPECT_TRUE(file_exists(other / "LOCAL"));
    dos::select_disk(20);
    EXPECT_EQ(dos::current_disk(), 1) << "an unmapped drive is ignored";
    EXPECT_EQ(dos::select_disk(0), 26);
}

TEST_F(FilesTest, PathsAreBoundedAndNeverLeaveTheDrive) {
    // After "A:" come 1 + 61 + 3 = 65 characters, one over the limit.
    std::string deep = "A:\\" + std::string(61, 'X') + "\\AB";
    EXPECT_EQ(dos::open(deep.c_str(), 0), -dos::kPathNotFound) << "more than 64 after the drive";
    EXPECT_EQ(dos::open("A:\\..\\etc\\passwd", 0), -dos::kPathNotFound);
    EXPECT_EQ(dos::create("A:\\SUB\\..\\..\\ESCAPE.TXT", 0), -dos::kPathNotFound);
    // A ".." that stays below the root is fine. Getting exactly 5 also shows that the failed calls
    // above left no handle taken.
    EXPECT_EQ(dos::open("A:\\.\\SUB\\..\\PLAIN.TXT", 0), 5);
}

// NUL is a device in any existing directory, with or without a colon. It uses an ordinary handle,
// accepts writes and drops them, reads as already ended, and never becomes a host file.
TEST_F(FilesTest, DevicesAndStandardHandles) {
    int handle = dos::open("A:\\SUB\\NUL", dos::kReadWriteAccess);
    ASSERT_GE(handle, 5);
    EXPECT_EQ(dos::write(handle, "gone", 4), 4);
    char c;
    EXPECT_EQ(dos::read(handle, &c, 1), 0);
    dos::close(handle);
    handle = dos::create("nul:", 0);
    EXPECT_GE(handle, 5);
    dos::close(handle);
    EXPECT_FALSE(file_exists(disk / "NUL"));
    EXPECT_EQ(dos::delete_file("A:NUL"), -dos::kAccessDenied);
}

TEST(StandardHandles, KeyboardLinesInAndLineFeedsOutAsCrLf) {
    // The backspace erases b, and the carriage return ends the line, so z is not part of it. The
    // child hands the byte count back as its exit code.
    test_support::ChildRun run = test_support::run_in_child_keeping_environment("ab\bc\rz", [] {
        char line[16] = {};
        int32_t count = dos::read(0, line, sizeof line);
        dos::write(1, "\n[", 2);
        dos::write(1, line, count);
        dos::write(2, "]\nend\n", 6);
        dos::terminate(count);
    });
    EXPECT_EQ(run.exit_code, 4) << "a, c, CR and LF";
    // First comes the echo, with the backspace shown as back, blank, back. Each line feed written
    // gains a carriage return, so the line's own CR LF comes out as CR CR LF.
    EXPECT_EQ(run.output, "ab\b \bc\r\n\r\n[ac\r\r\n]\r\nend\r\n");
}

// Starts no drives in a shared SetUp, because each test must mount A: with its own size= before
// calling start().
class CapacityTest : public DriveTest {};

TEST_F(CapacityTest, AFullDriveWritesWhatFitsAndReportsItsFreeSpace) {
    put("old.dat", std::string(1000, 'o'));
    mount('A', disk.path() + ",size=10K");
    start();
    dos::FreeSpace space = dos::get_free_space(1);
    EXPECT_EQ(space.bytes_per_sector, 512);
    EXPECT_EQ(space.sectors_per_cluster, 1);
    EXPECT_EQ(space.total_clusters, 20);
    // The file that was there before the mount counts as used: 9240 bytes remain, which is 18
    // whole clusters of 512.
    EXPECT_EQ(space.free_clusters, (10240 - 1000) / 512);

    int handle = dos::create("A:NEW.DAT", 0);
    std::string block(4000, 'n');
    EXPECT_EQ(dos::write(handle, block.data(), 4000), 4000);
    EXPECT_EQ(dos::write(handle, block.data(), 4000), 4000);
    // The third write gets the last 1240 bytes. A full drive shows as a short count, then as 0,
    // never as a negative result.
    EXPECT_EQ(dos::write(handle, block.data(), 4000), 10240 - 1000 - 8000) << "short, no error";
    EXPECT_EQ(dos::write(handle, block.data(), 1), 0);
    // Rewriting inside the file needs no new room.
    EXPECT_EQ(dos::seek(handle, 0, dos::kFromStart), 0);
    EXPECT_EQ(dos::write(handle, block.data(), 4000), 4000);
    dos::close(handle);
    EXPECT_EQ(read_file(disk / "NEW.DAT").size(), 10240u - 1000u);
    EXPECT_EQ(dos::get_free_space(1).free_clusters, 0);
}

TEST_F(CapacityTest, FilesWrittenAtOnceShareTheCapacity) {
    mount('A', disk.path() + ",size=10K");
    start();
    int first = dos::create("A:ONE.DAT", 0);
    int second = dos::create("A:TWO.DAT", 0);
    std::string block(6000, 'b');
    EXPECT_EQ(dos::write(first, block.data(), 6000), 6000);
    // Bytes written through the first handle count at once, while it is still open, so only 4240
    // are left here.
    EXPECT_EQ(dos::write(second, block.data(), 6000), 10240 - 6000);
    EXPECT_EQ(dos::seek(first, 0, dos::kFromStart), 0);
    EXPECT_EQ(dos::write(first, "", 0), 0) << "emptied";
    // Emptying the first file returned its 6000 bytes, and 4240 + 6000 fills the 10240 exactly.
    EXPECT_EQ(dos::write(second, block.data(), 6000), 6000) << "its room is free again";
    dos::close(first);
    dos::close(second);
}

// A write after a seek past the end fills the gap too: the gap takes room,
// both when the write is cut to fit and in what the drive counts as used.
TEST_F(CapacityTest, AWritePastTheEndTakesRoomForTheGap) {
    mount('A', disk.path() + ",size=10K");
    start();
    std::string block(6000, 'g');
    int first = dos::create("A:GAP.DAT", 0);
    EXPECT_EQ(dos::seek(first, 5000, dos::kFromStart), 5000);
    EXPECT_EQ(dos::write(first, "x", 1), 1);
    int second = dos::create("A:REST.DAT", 0);
    // One byte at offset 5000 makes the file 5001 bytes long, leaving 5239 for this one.
    EXPECT_EQ(dos::write(second, block.data(), 6000), 10240 - 5001) << "the gap is in use";
    EXPECT_EQ(dos::seek(second, 0, dos::kFromStart), 0);
    // Empties the second file so that only GAP.DAT takes room; it can then grow to the full 10240
    // bytes.
    EXPECT_EQ(dos::write(second, "", 0), 0);
    EXPECT_EQ(dos::seek(first, 9000, dos::kFromStart), 9000);
    EXPECT_EQ(dos::write(first, block.data(), 6000), 10240 - 9000) << "cut where the drive ends";
    EXPECT_EQ(dos::seek(first, 12000, dos::kFromStart), 12000);
    // The write starts past the capacity, so nothing fits, and the file must not be stretched to
    // 12000 either: its size is checked below.
    EXPECT_EQ(dos::write(first, "x", 1), 0) << "beyond the drive's end";
    dos::close(first);
    dos::close(second);
    EXPECT_EQ(read_file(disk / "GAP.DAT").size(), 10240u);
    EXPECT_EQ(dos::get_free_space(1).free_clusters, 0);
}

// Cluster counts are 16 bits wide, so the cluster size doubles until the count fits. 32M is 65536
// sectors, one too many, which gives 2 sectors and 32768 clusters. At 64 sectors the growth stops,
// and a larger drive reports 65535 clusters.
TEST_F(CapacityTest, ClustersGrowSoThatCountsFit) {
    struct Case {
        const char* size;
        uint16_t sectors_per_cluster;
        uint16_t total_clusters;
    } cases[] = {
        {"360K", 1, 720},     {"33553920", 1, 65535}, {"32M", 2, 32768},
        {"1024M", 64, 32768}, {"2000M", 64, 64000},   {"900000M", 64, 65535},
    };
    for (const Case& c : cases) {
        mount('A', disk.path() + ",size=" + c.size);
        start();
        dos::FreeSpace space = dos::get_free_space(0);
        EXPECT_EQ(space.sectors_per_cluster, c.sectors_per_cluster) << c.size;
        EXPECT_EQ(space.total_clusters, c.total_clusters) << c.size;
    }
    // Drive 9 is not mapped; 0xFFFF sectors per cluster is how the call reports an invalid drive.
    EXPECT_EQ(dos::get_free_space(9).sectors_per_cluster, 0xFFFF);
}

}  // namespace
