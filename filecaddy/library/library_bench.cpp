// library_bench.cpp -- what library mode's transfers cost next to a plain
// copy with 20000-byte blocks (the calls `dd bs=20000` makes), on the same
// bytes in the same run: Add of the largest member a library can hold
// (65535 records, 8 MiB less 128 bytes), its Extract, Reorganize of a
// library of 255 members (the most a 16-bit index allows behind a full
// directory: 256 records each, 8 MiB in all), and opening that library.
//
// Each library routine moves its bytes through the one 20000-byte transfer
// buffer as the commands do; "dd" is the same number of bytes read and
// written by the host calls alone, in 20000-byte blocks.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include "filecaddy/core/program.h"
#include "filecaddy/library/library.h"
#include "filecaddy/library/operations.h"
#include "platform/dos.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace filecaddy {
namespace {

constexpr uint32_t kMemberRecords = 65535;
constexpr uint32_t kMemberBytes = kMemberRecords * kRecordBytes;
constexpr int kMembers = 255;
constexpr uint32_t kRecordsEach = 256;
constexpr uint32_t kLibraryBytes = (kMaxDirectoryRecords + kMembers * kRecordsEach) * kRecordBytes;

LibraryEntry fresh[kMaxLibraryEntries];

std::string random_bytes(size_t size) {
    std::mt19937_64 random(11);
    std::string bytes(size, '\0');
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint64_t value = random();
        std::memcpy(&bytes[i], &value, 8);
    }
    return bytes;
}

// Drive C with the member's file and the full library, made once.
const test_support::TempDir& drive() {
    static const test_support::TempDir c;
    static const bool made = [] {
        test_support::write_file(c / "MEMBER.DAT", random_bytes(kMemberBytes));
        std::string library(kMaxDirectoryRecords * kRecordBytes, '\0');
        for (int i = 0; i < kMaxLibraryEntries; ++i)
            library[i * 32] = static_cast<char>(kFreeSlot);
        library[0] = 0;
        std::memset(&library[1], ' ', 11);
        library[14] = kMaxDirectoryRecords;
        for (int m = 0; m < kMembers; ++m) {
            char* entry = &library[(m + 1) * 32];
            entry[0] = kActiveMember;
            std::snprintf(entry + 1, 12, "M%07d", m);
            entry[9] = 'D';
            entry[10] = 'A';
            entry[11] = 'T';
            const uint32_t index = kMaxDirectoryRecords + m * kRecordsEach;
            entry[12] = static_cast<char>(index & 0xFF);
            entry[13] = static_cast<char>(index >> 8);
            entry[14] = static_cast<char>(kRecordsEach & 0xFF);
            entry[15] = static_cast<char>(kRecordsEach >> 8);
        }
        library += random_bytes(kMembers * kRecordsEach * kRecordBytes);
        test_support::write_file(c / "FULL.LBR", library);
        setenv("DOSDRIVE_C", c.path().c_str(), 1);
        dos::startup();
        allocate_work_area();
        return true;
    }();
    (void)made;
    return c;
}

lbr::TransferBuffer buffer() {
    return {work_area->transfer_buffer, kWorkAreaBytes};
}

LibraryState lib;

// Add: the file's records appended to a library behind its one-record
// directory, zero-filled to whole records, with their CRC.
void BM_AddMember(benchmark::State& state) {
    drive();
    for (auto _ : state) {
        const int source = dos::open("C:\\MEMBER.DAT", dos::kReadOnlyAccess);
        const int handle = dos::create("C:\\ADD.LBR", 0);
        lbr::make(lib, handle, 3);
        const lbr::Added added =
            lbr::add_member(lib, 1, "MEMBER  DAT", source, kMemberBytes, buffer());
        dos::close(source);
        lbr::close(lib);
        if (added.result != lbr::AddResult::kStored) state.SkipWithError("the add failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMemberBytes);
}
BENCHMARK(BM_AddMember)->Unit(benchmark::kMillisecond)->UseRealTime();

// Extract: the member's records out of the library into a new file.
void BM_ExtractMember(benchmark::State& state) {
    drive();
    const int handle = dos::create("C:\\EXTRACT.LBR", 0);
    const int source = dos::open("C:\\MEMBER.DAT", dos::kReadOnlyAccess);
    lbr::make(lib, handle, 3);
    lbr::add_member(lib, 1, "MEMBER  DAT", source, kMemberBytes, buffer());
    dos::close(source);
    for (auto _ : state) {
        const int output = dos::create("C:\\OUT.DAT", 0);
        const lbr::Transfer done = lbr::extract_member(lib, 1, output, buffer());
        dos::close(output);
        if (done != lbr::Transfer::kDone) state.SkipWithError("the extract failed");
    }
    lbr::close(lib);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMemberBytes);
}
BENCHMARK(BM_ExtractMember)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reorganize: the directory read, a new one written, the 255 members
// copied behind it and the directory written again.
void BM_Reorganize(benchmark::State& state) {
    drive();
    for (auto _ : state) {
        lbr::open(lib, dos::open("C:\\FULL.LBR", dos::kReadOnlyAccess), true);
        const int to = dos::create("C:\\NEW.LBR", 0);
        lbr::start_reorganized(lib, 255, to, fresh);
        const lbr::Packed done = lbr::pack_members(lib, to, fresh, buffer(), nullptr);
        dos::close(to);
        lbr::close(lib);
        if (done != lbr::Packed::kDone) state.SkipWithError("the reorganize failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLibraryBytes);
}
BENCHMARK(BM_Reorganize)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening a library of 255 members: its directory read and checked.
void BM_OpenLibrary(benchmark::State& state) {
    drive();
    for (auto _ : state) {
        const int handle = dos::open("C:\\FULL.LBR", dos::kReadOnlyAccess);
        benchmark::DoNotOptimize(lbr::open(lib, handle, true));
        lbr::close(lib);
    }
}
BENCHMARK(BM_OpenLibrary)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What dd bs=20000 does with the same bytes: host reads and writes of
// 20000-byte blocks into a new file.
void host_copy(benchmark::State& state, const char* from, uint32_t bytes) {
    const std::string source = drive() / from;
    const std::string target = drive() / "DD.OUT";
    static char block[kWorkAreaBytes];
    for (auto _ : state) {
        const int in = ::open(source.c_str(), O_RDONLY);
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ssize_t got;
        uint32_t left = bytes;
        while (left > 0 && (got = ::read(in, block, std::min<uint32_t>(left, sizeof block))) > 0) {
            if (::write(out, block, static_cast<size_t>(got)) != got) break;
            left -= static_cast<uint32_t>(got);
        }
        ::close(in);
        ::close(out);
        if (left != 0) state.SkipWithError("the copy failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
void BM_DdMember(benchmark::State& state) {
    host_copy(state, "MEMBER.DAT", kMemberBytes);
}
BENCHMARK(BM_DdMember)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_DdLibrary(benchmark::State& state) {
    host_copy(state, "FULL.LBR", kLibraryBytes);
}
BENCHMARK(BM_DdLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace filecaddy
