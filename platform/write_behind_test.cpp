// write_behind_test.cpp -- the layer's gathering of small writes: a file
// written in small blocks arrives whole and in order wherever it is looked
// at, room for what a program said it will write is set aside at once and
// none is kept beyond what was written, a full disk and the file-size limit
// are still told by the write that meets them, a fault found when the bytes
// go out is a write fault, and the bytes waiting when the program ends (also
// by a signal) reach the host.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/testing/fs_test_drives.h"
#include "tests/support/child.h"

namespace {

using fs_test::numbered_bytes;
using test_support::read_file;

constexpr uint32_t kBlock = 10000;
// Far more than the layer writes through before it starts gathering, and
// more than its buffer holds.
constexpr size_t kLarge = 900000;

// Writes `bytes` to `handle` in blocks of kBlock; the first result that is
// not a whole block, or the whole size.
int64_t write_blocks(int handle, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size(); at += kBlock) {
        const uint32_t count = static_cast<uint32_t>(std::min<size_t>(kBlock, bytes.size() - at));
        const int32_t written = dos::write(handle, bytes.data() + at, count);
        if (written != static_cast<int32_t>(count)) return written < 0 ? written : at + written;
    }
    return static_cast<int64_t>(bytes.size());
}

using GatheredWrites = fs_test::PlannedFaultsTest;

dos::CriticalAction answer = dos::CriticalAction::kFail;
int raised_code = -1;
dos::CriticalAction record(const dos::CriticalError& error) {
    raised_code = error.code;
    return answer;
}

TEST_F(GatheredWrites, ArriveWholeAndInOrderWhereverTheFileIsLookedAt) {
    // Also when the host will not set room aside for them (the rest of the
    // write goes through at once) and when it writes them out in pieces.
    for (const char* faults :
         {"", "reserve:1:enospc,reserve:2:enospc,reserve:3:eio", "flush:1:short,flush:3:short"}) {
        plan(faults);
        const std::string bytes = numbered_bytes(kLarge);
        const std::string first = bytes.substr(0, 600000);
        int handle = dos::create("A:BIG.DAT", 0);
        int reader = dos::open("A:BIG.DAT", dos::kReadOnlyAccess);
        ASSERT_EQ(write_blocks(handle, first), 600000) << faults;

        // Another handle, open since before the writes, reads what they
        // wrote, and a search and a seek from the end find its size.
        std::string seen(first.size(), '\0');
        EXPECT_EQ(dos::read(reader, seen.data(), static_cast<uint32_t>(seen.size())), 600000)
            << faults;
        EXPECT_EQ(seen, first) << faults;
        dos::close(reader);
        ASSERT_EQ(write_blocks(handle, bytes.substr(600000, 100000)), 100000) << faults;
        const std::vector<fs_test::Entry> found = fs_test::search("A:BIG.DAT", 0);
        ASSERT_EQ(found.size(), 1u) << faults;
        EXPECT_EQ(found[0].size, 700000u) << faults;
        EXPECT_EQ(dos::seek(handle, 0, dos::kFromEnd), 700000) << faults;
        ASSERT_EQ(write_blocks(handle, bytes.substr(700000)), static_cast<int64_t>(kLarge - 700000))
            << faults;

        // Written over in the middle, then on at the end.
        EXPECT_EQ(dos::seek(handle, 5, dos::kFromStart), 5) << faults;
        EXPECT_EQ(dos::write(handle, "#####", 5), 5) << faults;
        EXPECT_EQ(dos::seek(handle, 0, dos::kFromEnd), static_cast<int64_t>(kLarge)) << faults;
        EXPECT_EQ(dos::close(handle), 0) << faults;

        std::string expected = bytes;
        expected.replace(5, 5, "#####");
        EXPECT_EQ(read_file(disk / "BIG.DAT"), expected) << faults;
        // The room set aside ahead of the bytes is given back.
        struct stat st;
        ASSERT_EQ(stat((disk / "BIG.DAT").c_str(), &st), 0);
        EXPECT_LT(static_cast<uint64_t>(st.st_blocks) * 512, kLarge + 64 * 1024) << faults;
    }
}

// Bytes the host has set aside for a file, written or not.
uint64_t room_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_blocks) * 512 : 0;
}

bool host_sets_room_aside(const std::string& directory) {
    const std::string probe = directory + "/probe";
    const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT, 0644);
    const bool done = fd >= 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, 65536) == 0;
    if (fd >= 0) ::close(fd);
    unlink(probe.c_str());
    return done;
}

TEST_F(GatheredWrites, RoomForWhatTheProgramSaidIsSetAsideAheadAndNoneKept) {
    if (!host_sets_room_aside(disk.path())) GTEST_SKIP() << "the host sets no room aside";
    plan("");
    const std::string bytes = numbered_bytes(kLarge);
    int handle = dos::create("A:BIG.DAT", 0);
    ASSERT_EQ(dos::expect_writes(handle, kLarge), 0);
    ASSERT_EQ(write_blocks(handle, bytes.substr(0, 300000)), 300000);
    EXPECT_GE(room_of(disk / "BIG.DAT"), kLarge) << "room for all of it, ahead of the bytes";
    EXPECT_LT(room_of(disk / "BIG.DAT"), kLarge + 64 * 1024) << "and none beyond it";
    // The program stops short of what it said: the file keeps no more room
    // than its bytes take.
    ASSERT_EQ(write_blocks(handle, bytes.substr(300000, 300000)), 300000);
    EXPECT_EQ(dos::close(handle), 0);
    EXPECT_EQ(read_file(disk / "BIG.DAT"), bytes.substr(0, 600000));
    EXPECT_LT(room_of(disk / "BIG.DAT"), 600000u + 64 * 1024);
    EXPECT_EQ(dos::expect_writes(handle, 1), -dos::kInvalidHandle);
}

TEST_F(GatheredWrites, WhenTheHostRefusesRoomTheWritesGoOnWhole) {
    // Room for all that was said, then for each piece, refused in turn.
    for (const char* faults : {"reserve:1:enospc", "reserve:1:enospc,reserve:2:enospc",
                               "reserve:1:eio,reserve:2:enospc,reserve:3:enospc,reserve:4:eio"}) {
        plan(faults);
        const std::string bytes = numbered_bytes(kLarge);
        int handle = dos::create("A:BIG.DAT", 0);
        ASSERT_EQ(dos::expect_writes(handle, kLarge), 0);
        EXPECT_EQ(write_blocks(handle, bytes), static_cast<int64_t>(kLarge)) << faults;
        EXPECT_EQ(dos::close(handle), 0) << faults;
        EXPECT_EQ(read_file(disk / "BIG.DAT"), bytes) << faults;
        EXPECT_LT(room_of(disk / "BIG.DAT"), kLarge + 64 * 1024) << faults;
    }
}

// A disk that fills, a real one (a small tmpfs mounted for a child in a
// mount namespace of its own; skipped where the host does not allow it) and
// a `size=` drive: whatever the program said it would write, every write
// before the disk fills is whole, the write that meets it is short, the next
// writes nothing, and the file holds exactly the bytes the writes counted.
// A seek to where the writes go on may come between them.  Blocks of 20000
// bytes go to a tmpfs as they are, not gathered.
TEST_F(GatheredWrites, AFullDiskIsToldByTheWriteThatMeetsIt) {
    struct Case {
        bool real;  // else a size= drive
        uint32_t said;
        bool seeks;
        uint32_t block;
    } cases[] = {{true, 0, false, kBlock},      {true, 3000000, false, kBlock},
                 {true, 3000000, true, kBlock}, {true, 600000, false, kBlock},
                 {false, 0, false, kBlock},     {false, 3000000, true, kBlock},
                 {true, 3000000, false, 20000}, {true, 0, true, 20000}};
    for (const Case& c : cases) {
        const std::string name = std::string(c.real ? "tmpfs" : "size=") + " said " +
                                 std::to_string(c.said) + (c.seeks ? " seeks" : "") +
                                 " blocks of " + std::to_string(c.block);
        const std::string path = disk / "FULL.DAT";
        unlink(path.c_str());
        test_support::ChildRun run = test_support::run_in_child_keeping_environment("", [&] {
            if (c.real) {
                if (unshare(CLONE_NEWNS) != 0 ||
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    ::mount("tmpfs", disk.path().c_str(), "tmpfs", 0, "size=1m") != 0) {
                    dos::terminate(77);
                }
            } else {
                setenv("DOSDRIVE_A", (disk.path() + ",size=1M").c_str(), 1);
            }
            dos::startup();
            const std::string bytes = numbered_bytes(3000000);
            int handle = dos::create("A:FULL.DAT", 0);
            if (c.said > 0) dos::expect_writes(handle, c.said);
            uint32_t total = 0;
            int32_t last = 0;
            for (int i = 0; i < 300; ++i) {
                last = dos::write(handle, bytes.data() + total, c.block);
                if (last < 0) dos::terminate(2);
                total += static_cast<uint32_t>(last);
                if (last != static_cast<int32_t>(c.block)) break;
                if (c.seeks && dos::seek(handle, 0, dos::kFromEnd) != total) dos::terminate(3);
            }
            const int32_t after = dos::write(handle, bytes.data() + total, c.block);
            if (dos::close(handle) != 0) dos::terminate(4);
            if (last <= 0 || last >= static_cast<int32_t>(c.block) || after != 0) {
                dos::terminate(5);
            }
            if (total < 900000) dos::terminate(6);
            dos::terminate(read_file(path) == bytes.substr(0, total) ? 0 : 7);
        });
        if (run.exit_code == 77) {
            std::cout << "no tmpfs could be mounted: " << name << " skipped\n";
            continue;
        }
        EXPECT_EQ(run.exit_code, 0) << name;
    }
}

TEST_F(GatheredWrites, AFaultFoundWhenTheyGoOutIsAWriteFault) {
    // Retry writes them again: nothing is lost.
    plan("flush:1:eio");
    dos::set_critical_handler(record);
    answer = dos::CriticalAction::kRetry;
    raised_code = -1;
    const std::string bytes = numbered_bytes(kLarge);
    int handle = dos::create("A:BIG.DAT", 0);
    EXPECT_EQ(write_blocks(handle, bytes), static_cast<int64_t>(kLarge));
    EXPECT_EQ(dos::close(handle), 0);
    EXPECT_EQ(raised_code, 10);
    EXPECT_EQ(read_file(disk / "BIG.DAT"), bytes);

    // Fail gives them up, and a call tells it: the write that found the
    // buffer full, or the close.
    plan("flush:1:eio");
    dos::set_critical_handler(record);
    answer = dos::CriticalAction::kFail;
    handle = dos::create("A:BIG.DAT", 0);
    const int64_t written = write_blocks(handle, bytes);
    const int closed = dos::close(handle);
    EXPECT_TRUE(written == -dos::kFailedCriticalError || closed == -dos::kFailedCriticalError)
        << written << " " << closed;
    EXPECT_LT(read_file(disk / "BIG.DAT").size(), kLarge);
}

// Without a handler of its own the program is asked "Abort, Retry, Fail?",
// and the key wait of that question must not try the same bytes again: a
// disk that keeps failing is asked about once for each answer, Retry tries
// again and Fail gives the bytes up, and the program goes on.
TEST_F(GatheredWrites, AFaultThatLastsIsAskedAboutOnceForEachAnswer) {
    plan("flush:0:eio");
    test_support::ChildRun run = test_support::run_in_child_keeping_environment("RRF", [] {
        int handle = dos::create("A:BIG.DAT", 0);
        const int64_t written = write_blocks(handle, numbered_bytes(kLarge));
        const int closed = dos::close(handle);
        dos::terminate(
            written == -dos::kFailedCriticalError || closed == -dos::kFailedCriticalError ? 0 : 1);
    });
    EXPECT_EQ(run.exit_code, 0);
    size_t asked = 0;
    for (size_t at = run.output.find("Abort, Retry, Fail?"); at != std::string::npos;
         at = run.output.find("Abort, Retry, Fail?", at + 1)) {
        ++asked;
    }
    EXPECT_EQ(asked, 3u) << run.output;
}

TEST_F(GatheredWrites, TheFileSizeLimitIsStillToldByTheWriteThatMeetsIt) {
    test_support::ChildRun run = test_support::run_in_child_keeping_environment("", [] {
        rlimit limit{505000, 505000};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
        const std::string bytes = numbered_bytes(kLarge);
        int handle = dos::create("A:BIG.DAT", 0);
        int64_t whole = 0;
        int32_t last = 0;
        for (size_t at = 0; at < bytes.size(); at += kBlock) {
            last = dos::write(handle, bytes.data() + at, kBlock);
            if (last != static_cast<int32_t>(kBlock)) break;
            whole += kBlock;
        }
        int32_t after = dos::write(handle, bytes.data(), kBlock);
        dos::close(handle);
        dos::terminate(whole == 500000 && last == 5000 && after == 0 ? 0 : 1);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(read_file(disk / "BIG.DAT"), numbered_bytes(505000));
}

TEST_F(GatheredWrites, ReachTheHostWhenTheProgramEnds) {
    struct Case {
        const char* name;
        void (*ending)();
        int exit_status;
    } cases[] = {
        {"end of the program", [] { dos::terminate(0); }, 0},
        {"return from main", [] { std::exit(0); }, 0},
        {"end of the keys", [] { dos::read_key_raw(); }, 3},
        {"a signal", [] { raise(SIGTERM); }, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        start();
        test_support::ChildRun run = test_support::run_in_child_keeping_environment("", [&] {
            int handle = dos::create("A:KEPT.DAT", 0);
            write_blocks(handle, numbered_bytes(kLarge));
            c.ending();
        });
        EXPECT_EQ(run.exit_code, c.exit_status) << c.name;
        EXPECT_EQ(read_file(disk / "KEPT.DAT"), numbered_bytes(kLarge)) << c.name;
    }
}

}  // namespace
