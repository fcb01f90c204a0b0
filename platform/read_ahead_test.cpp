// read_ahead_test.cpp -- the layer's reading ahead of files read straight
// on: every handle sees what DOS would whatever the program does between
// its reads (seeks, writes through the same handle or another, a file cut
// short, a second file read by turns, the gathering of writes), planned
// read faults still count the program's own reads, and a key wait finds a
// file as another program left it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>

#include "platform/testing/fs_test_drives.h"
#include "tests/support/child.h"

namespace {

using fs_test::numbered_bytes;
using test_support::read_file;

using ReadAhead = fs_test::PlannedFaultsTest;

// A DOS file and the handles open on it, as DOS would keep them.
struct ModelFile {
    std::string bytes;
    uint32_t place[3] = {};
};

std::string pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(seed)) % 26);
    return bytes;
}

// Random programs over three handles of one file (two that read and write,
// one that only reads) and a second file read by turns: reads in the blocks
// programs use, long runs of them straight on, seeks from each origin, writes
// large and small (gathered once a handle has written enough), writes of
// nothing that cut the file, and handles closed and opened again.  Each
// result is held against the model.
TEST_F(ReadAhead, HandlesSeeWhatDosWouldWhateverTheProgramDoes) {
    for (const char* faults : {"", "flush:2:short,reserve:1:enospc"}) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            plan(faults);
            const std::string context = std::string(faults) + " seed " + std::to_string(seed);
            ModelFile file{numbered_bytes(700000)};
            const std::string other = pattern(900000, 3);
            put("F.DAT", file.bytes);
            put("G.DAT", other);
            const int modes[3] = {dos::kReadWriteAccess, dos::kReadOnlyAccess,
                                  dos::kReadWriteAccess};
            int handles[3];
            for (int h = 0; h < 3; ++h)
                handles[h] = dos::open("A:F.DAT", modes[h]);
            int second = dos::open("A:G.DAT", dos::kReadOnlyAccess);
            uint32_t second_place = 0;
            std::mt19937 random(seed);
            std::string buffer(400000, '\0');
            for (int step = 0; step < 1500; ++step) {
                const std::string where = context + " step " + std::to_string(step);
                const int h = static_cast<int>(random() % 3);
                uint32_t& place = file.place[h];
                const uint32_t kind = random() % 100;
                if (kind < 45) {
                    // A run of reads straight on.
                    static constexpr uint32_t kBlocks[] = {10000, 20000, 128, 1, 300000};
                    const uint32_t block = kBlocks[random() % 5 == 0 ? random() % 5 : 0];
                    for (int run = static_cast<int>(random() % 12); run >= 0; --run) {
                        const size_t from = std::min<size_t>(place, file.bytes.size());
                        const std::string expected = file.bytes.substr(from, block);
                        ASSERT_EQ(dos::read(handles[h], buffer.data(), block),
                                  static_cast<int32_t>(expected.size()))
                            << where;
                        ASSERT_EQ(buffer.substr(0, expected.size()), expected) << where;
                        place += static_cast<uint32_t>(expected.size());
                    }
                } else if (kind < 55) {
                    const int origin = static_cast<int>(random() % 3);
                    const int32_t offset = static_cast<int32_t>(random() % 400000) - 200000;
                    const int64_t base = origin == dos::kFromStart     ? 0
                                         : origin == dos::kFromCurrent ? place
                                                                       : file.bytes.size();
                    if (base + offset < 0) continue;
                    place = static_cast<uint32_t>(base + offset);
                    ASSERT_EQ(dos::seek(handles[h], offset, origin), place) << where;
                } else if (kind < 75 && modes[h] != dos::kReadOnlyAccess) {
                    static constexpr uint32_t kSizes[] = {10000, 20000, 100, 300000, 0};
                    const uint32_t size = kSizes[random() % 5];
                    const std::string bytes = pattern(size, step);
                    ASSERT_EQ(dos::write(handles[h], bytes.data(), size),
                              static_cast<int32_t>(size))
                        << where;
                    if (size == 0) {
                        file.bytes.resize(place, '\0');
                    } else {
                        if (place > file.bytes.size()) file.bytes.resize(place, '\0');
                        file.bytes.replace(place, size, bytes);
                        place += size;
                    }
                } else if (kind < 95) {
                    const std::string expected = other.substr(second_place, 10000);
                    ASSERT_EQ(dos::read(second, buffer.data(), 10000),
                              static_cast<int32_t>(expected.size()))
                        << where;
                    ASSERT_EQ(buffer.substr(0, expected.size()), expected) << where;
                    second_place = (second_place + 10000) % static_cast<uint32_t>(other.size());
                    dos::seek(second, static_cast<int32_t>(second_place), dos::kFromStart);
                } else {
                    ASSERT_EQ(dos::close(handles[h]), 0) << where;
                    handles[h] = dos::open("A:F.DAT", modes[h]);
                    place = 0;
                }
            }
            for (int h = 0; h < 3; ++h)
                ASSERT_EQ(dos::close(handles[h]), 0) << context;
            dos::close(second);
            ASSERT_EQ(read_file(disk / "F.DAT"), file.bytes) << context;
        }
    }
}

dos::CriticalAction raised(const dos::CriticalError&) {
    return dos::CriticalAction::kFail;
}

// A plan of read faults counts the program's own reads: the fifteenth read
// of 10,000 bytes fails, with nothing read ahead that would have moved the
// fault elsewhere; a short read is a short host read of the program's.
TEST_F(ReadAhead, PlannedReadFaultsCountTheProgramsOwnReads) {
    const std::string bytes = numbered_bytes(600000);
    put("F.DAT", bytes);
    plan("read:15:eio,read:20:short");
    dos::set_critical_handler(raised);
    int handle = dos::open("A:F.DAT", dos::kReadOnlyAccess);
    std::string seen;
    std::string block(10000, '\0');
    int failed_at = 0;
    for (int call = 1; call <= 30; ++call) {
        const int32_t got = dos::read(handle, block.data(), 10000);
        if (got < 0) {
            failed_at = call;
            continue;
        }
        seen.append(block, 0, static_cast<size_t>(got));
    }
    dos::close(handle);
    EXPECT_EQ(failed_at, 15);
    EXPECT_EQ(seen, bytes.substr(0, 290000));
}

// A key wait gives up what was read ahead: a file another program changed
// meanwhile reads as it now is.
TEST_F(ReadAhead, AKeyWaitFindsTheFileAsAnotherProgramLeftIt) {
    const std::string bytes = numbered_bytes(600000);
    put("F.DAT", bytes);
    const std::string path = disk / "F.DAT";
    test_support::ChildRun run = test_support::run_in_child_keeping_environment("x", [&] {
        int handle = dos::open("A:F.DAT", dos::kReadOnlyAccess);
        std::string block(10000, '\0');
        for (int i = 0; i < 10; ++i)
            dos::read(handle, block.data(), 10000);
        {
            std::fstream other(path, std::ios::in | std::ios::out | std::ios::binary);
            other.seekp(150000);
            other.write("CHANGED", 7);
        }
        dos::read_key_raw();
        dos::seek(handle, 150000, dos::kFromStart);
        const int32_t got = dos::read(handle, block.data(), 7);
        dos::terminate(got == 7 && block.substr(0, 7) == "CHANGED" ? 0 : 1);
    });
    EXPECT_EQ(run.exit_code, 0);
}

// A create over a file cuts it to nothing, as a write of nothing does: a
// handle that has read ahead of it finds its end there, and bytes written
// afterwards through the new handle read as they are.
TEST_F(ReadAhead, AFileCutByACreateOverItReadsAsCut) {
    const std::string bytes = numbered_bytes(600000);
    put("F.DAT", bytes);
    plan("");
    int reader = dos::open("A:F.DAT", dos::kReadOnlyAccess);
    std::string block(10000, '\0');
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(dos::read(reader, block.data(), 10000), 10000);
    int made = dos::create("A:F.DAT", 0);
    ASSERT_GE(made, 0);
    EXPECT_EQ(dos::read(reader, block.data(), 10000), 0);
    EXPECT_EQ(dos::seek(reader, 0, dos::kFromStart), 0);
    EXPECT_EQ(dos::read(reader, block.data(), 10000), 0);
    ASSERT_EQ(dos::write(made, "NEW", 3), 3);
    EXPECT_EQ(dos::read(reader, block.data(), 10000), 3);
    EXPECT_EQ(block.substr(0, 3), "NEW");
    dos::close(made);
    dos::close(reader);
}

}  // namespace
