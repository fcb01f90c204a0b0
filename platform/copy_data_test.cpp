// copy_data_test.cpp -- the layer's copy of bytes from one file to another
// inside the host: both handles end where a read and a write of the bytes
// would leave them, what was gathered or read ahead for either file is put
// in its place first, a drive with a capacity is never filled past its room,
// and nothing moves where the host will not copy, where a plan of faults
// must count the program's own reads and writes, or where a write would be
// refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/testing/fs_test_drives.h"

namespace {

using fs_test::numbered_bytes;
using test_support::read_file;

constexpr uint32_t kBlock = 10000;
constexpr uint32_t kSize = 900000;

class CopyData : public fs_test::PlannedFaultsTest {
  protected:
    test_support::TempDir other;
};

int64_t position_of(int handle) {
    return dos::seek(handle, 0, dos::kFromCurrent);
}

TEST_F(CopyData, MovesTheRestAndLeavesBothHandlesWhereReadsAndWritesWould) {
    const std::string bytes = numbered_bytes(kSize);
    put("SOURCE.DAT", bytes);
    plan("");
    const int source = dos::open("A:SOURCE.DAT", dos::kReadOnlyAccess);
    const int target = dos::create("A:TARGET.DAT", 0);
    ASSERT_GE(source, 0);
    ASSERT_GE(target, 0);
    // Far enough that the source is read ahead of the program and the
    // target's writes are being gathered when the copy comes.
    std::string head(300000, '\0');
    for (uint32_t at = 0; at < head.size(); at += kBlock) {
        ASSERT_EQ(dos::read(source, head.data() + at, kBlock), static_cast<int32_t>(kBlock));
    }
    for (uint32_t at = 0; at < head.size(); at += kBlock) {
        ASSERT_EQ(dos::write(target, head.data() + at, kBlock), static_cast<int32_t>(kBlock));
    }
    EXPECT_EQ(dos::copy_data(source, target), kSize - 300000);
    EXPECT_EQ(position_of(source), kSize);
    EXPECT_EQ(position_of(target), kSize);
    char rest = 0;
    EXPECT_EQ(dos::read(source, &rest, 1), 0);
    EXPECT_EQ(dos::copy_data(source, target), 0) << "nothing is left to move";
    // A write goes on after the bytes moved, and a seek back reads them.
    ASSERT_EQ(dos::write(target, "END", 3), 3);
    ASSERT_EQ(dos::seek(source, 123456, dos::kFromStart), 123456);
    std::string again(kBlock, '\0');
    ASSERT_EQ(dos::read(source, again.data(), kBlock), static_cast<int32_t>(kBlock));
    EXPECT_EQ(again, bytes.substr(123456, kBlock));
    dos::close(source);
    dos::close(target);
    EXPECT_EQ(read_file(disk / "TARGET.DAT"), bytes + "END");
}

// The drive's room is counted as a write counts it: the bytes moved fill
// it, and the program's next write meets the full disk.
TEST_F(CopyData, NeverFillsADrivePastItsRoom) {
    const std::string bytes = numbered_bytes(kSize);
    put("SOURCE.DAT", bytes);
    mount('B', other.path() + ",size=200K");
    plan("");
    const int source = dos::open("A:SOURCE.DAT", dos::kReadOnlyAccess);
    const int target = dos::create("B:TARGET.DAT", 0);
    ASSERT_GE(target, 0);
    EXPECT_EQ(dos::copy_data(source, target), 200 * 1024);
    EXPECT_EQ(position_of(source), 200 * 1024);
    EXPECT_EQ(dos::get_free_space(2).free_clusters, 0);
    char block[kBlock];
    ASSERT_EQ(dos::read(source, block, kBlock), static_cast<int32_t>(kBlock));
    EXPECT_EQ(dos::write(target, block, kBlock), 0);
    EXPECT_EQ(dos::copy_data(source, target), 0);
    dos::close(source);
    dos::close(target);
    EXPECT_EQ(read_file(other / "TARGET.DAT"), bytes.substr(0, 200 * 1024));
}

// Where nothing may move, or the host stops part-way, the handles stand
// after what moved, and the program's reads and writes do the rest.
TEST_F(CopyData, WhereTheHostWillNotCopyTheRestIsLeftToReadsAndWrites) {
    struct Case {
        const char* faults;
        int64_t moved;
    } cases[] = {
        // Plans that count the program's reads and writes, or the layer's
        // own writes of gathered bytes and its setting room aside.
        {"read:99:eio", 0},
        {"write:99:eio", 0},
        {"flush:99:eio", 0},
        {"reserve:99:enospc", 0},
        // Another file system, a host without the call, a failing or full disk.
        {"copy:1:exdev", 0},
        {"copy:1:enosys", 0},
        {"copy:1:eio", 0},
        {"copy:1:enospc", 0},
        {"copy:1:short,copy:2:eio", kSize / 2},
    };
    const std::string bytes = numbered_bytes(kSize);
    put("SOURCE.DAT", bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        plan(c.faults);
        const int source = dos::open("A:SOURCE.DAT", dos::kReadOnlyAccess);
        const int target = dos::create("A:TARGET.DAT", 0);
        EXPECT_EQ(dos::copy_data(source, target), c.moved);
        EXPECT_EQ(position_of(source), c.moved);
        EXPECT_EQ(position_of(target), c.moved);
        // No room is kept past what moved.
        struct stat st {};
        ASSERT_EQ(stat((disk / "TARGET.DAT").c_str(), &st), 0);
        EXPECT_LE(st.st_blocks * 512, c.moved + 64 * 1024);
        std::string block(kBlock, '\0');
        for (int32_t got; (got = dos::read(source, block.data(), kBlock)) > 0;) {
            ASSERT_EQ(dos::write(target, block.data(), static_cast<uint32_t>(got)), got);
        }
        dos::close(source);
        dos::close(target);
        EXPECT_EQ(read_file(disk / "TARGET.DAT"), bytes);
    }
}

// A target the program could not write as it is (a write-protected drive,
// a handle opened for reading, a device) gets nothing: its own write raises
// or refuses as it would have.
TEST_F(CopyData, MovesNothingToATargetAWriteWouldNotReach) {
    put("SOURCE.DAT", numbered_bytes(kSize));
    test_support::write_file(other / "OLD.DAT", "old");
    mount('B', other.path() + ",ro");
    plan("");
    const int source = dos::open("A:SOURCE.DAT", dos::kReadOnlyAccess);
    for (const char* name : {"B:OLD.DAT", "A:SOURCE.DAT", "NUL"}) {
        SCOPED_TRACE(name);
        const int access =
            std::string(name) == "A:SOURCE.DAT" ? dos::kReadOnlyAccess : dos::kReadWriteAccess;
        const int target = dos::open(name, access);
        ASSERT_GE(target, 0);
        EXPECT_EQ(dos::copy_data(source, target), 0);
        EXPECT_EQ(position_of(source), 0);
        dos::close(target);
    }
    dos::close(source);
    EXPECT_EQ(read_file(other / "OLD.DAT"), "old");
    EXPECT_EQ(dos::copy_data(source, source), -dos::kInvalidHandle);
}

}  // namespace
