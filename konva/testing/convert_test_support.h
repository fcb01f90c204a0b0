// convert_test_support.h -- for the tests of the converters: an output in
// memory and a way to feed a source to a byte-rule machine in pieces, as the
// block engine would cut it; a table case with its check; and a conversion
// run through real files on temporary drives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "konva/convert/engine/engine.h"
#include "konva/testing/memory_out.h"
#include "platform/dos.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace konva::testing {

// Bytes written as numbers, for sources and targets full of codes.
inline std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

inline const uint8_t* data_of(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Feeds `source` to `rules` in the pieces that `cuts` (offsets, ascending)
// make, into `out`.  A machine whose feed says false (the source's
// end-of-file mark) is fed nothing more.
template <class Rules, class Out>
void feed_pieces(Rules& rules, const std::string& source, const std::vector<size_t>& cuts,
                 Out& out) {
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(source.size());
    for (size_t to : ends) {
        const uint8_t* p = data_of(source) + from;
        const uint8_t* e = data_of(source) + to;
        from = to;
        if constexpr (std::is_same_v<decltype(rules.feed(p, e, out)), bool>) {
            if (!rules.feed(p, e, out)) return;
        } else {
            rules.feed(p, e, out);
        }
    }
}

// The output of `rules` (a fresh copy from `make`) for `source` fed whole.
template <class Make>
std::string convert_whole(Make make, const std::string& source) {
    auto rules = make();
    MemoryOut out;
    feed_pieces(rules, source, {}, out);
    return out.bytes;
}

// The output of `rules` for `source` fed in pieces of `piece` bytes.
template <class Make>
std::string convert_in_pieces(Make make, const std::string& source, size_t piece) {
    auto rules = make();
    MemoryOut out;
    std::vector<size_t> cuts;
    for (size_t cut = piece; cut < source.size(); cut += piece)
        cuts.push_back(cut);
    feed_pieces(rules, source, cuts, out);
    return out.bytes;
}

// The cut positions for which the output differs from the whole-source
// output: every single cut from `first_cut` on, and the source fed one byte
// at a time from there.
template <class Make>
std::vector<std::string> outputs_that_differ_when_cut(Make make, const std::string& source,
                                                      size_t first_cut = 1) {
    std::string whole = convert_whole(make, source);
    std::vector<std::string> failures;
    for (size_t cut = first_cut; cut < source.size(); ++cut) {
        auto rules = make();
        MemoryOut out;
        feed_pieces(rules, source, {cut}, out);
        if (out.bytes != whole) failures.push_back("cut at " + std::to_string(cut));
    }
    std::vector<size_t> every;
    for (size_t cut = first_cut; cut < source.size(); ++cut)
        every.push_back(cut);
    auto rules = make();
    MemoryOut out;
    feed_pieces(rules, source, every, out);
    if (out.bytes != whole) failures.push_back("one byte at a time");
    return failures;
}

// A random document of `size` bytes drawn from `alphabet` (pieces of text
// and the bytes and codes that have rules of their own), for comparing a
// machine fed whole, where it copies plain runs sixteen bytes at a time, with
// the same machine fed one byte at a time, where it never does.
inline std::string random_document(unsigned seed, const std::vector<std::string>& alphabet,
                                   size_t size) {
    std::mt19937 random(seed);
    std::string s;
    while (s.size() < size)
        s += alphabet[random() % alphabet.size()];
    return s;
}

// Shows bytes as text with the others in hex, for failure messages.
inline std::string shown(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '<') {
            s += static_cast<char>(c);
        } else {
            s += '<';
            s += digits[c >> 4];
            s += digits[c & 15];
            s += '>';
        }
    }
    return s;
}

// ---------------------------------------------------------------- table cases

// One case of a table of byte rules: a source and the bytes it gives.
struct Case {
    const char* name;
    std::string source;
    std::string expected;
};
inline void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The output of the machine `make` gives for the case's source, fed whole
// and cut at every position from `first_cut` on.
template <class Make>
void check(Make make, const Case& c, size_t first_cut = 1) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown(convert_whole(make, c.source)), shown(c.expected));
    EXPECT_EQ(outputs_that_differ_when_cut(make, c.source, first_cut), std::vector<std::string>{});
}

// Whole, plain runs are copied sixteen bytes at a time; byte by byte and in
// odd pieces they are not: the output must be the same.
template <class Make>
void expect_same_in_pieces(Make make, const std::string& source) {
    std::string whole = convert_whole(make, source);
    for (size_t piece : {1, 7, 19999}) {
        EXPECT_EQ(shown(convert_in_pieces(make, source, piece)), shown(whole))
            << "pieces of " << piece;
    }
}

// ---------------------------------------------------------------- through files

struct DriveRun {
    ConvertResult result;
    std::string target;
    bool handles_closed;  // neither handle can be closed again afterwards
};

// Writes `source` as C:\SOURCE, opens it and creates D:\TARGET as the
// program does, and calls `convert` with the two handles (a converter with
// its options, or the engine with a converter of the test's own).
// `target_drive_options` are the options of drive D (",size=8K" for a disk
// that fills up).
template <class Convert>
DriveRun run_on_drives(Convert convert, const std::string& source,
                       const std::string& target_drive_options = "") {
    test_support::TempDir source_drive;
    test_support::TempDir target_drive;
    setenv("DOSDRIVE_C", source_drive.path().c_str(), 1);
    setenv("DOSDRIVE_D", (target_drive.path() + target_drive_options).c_str(), 1);
    dos::startup();
    test_support::write_file(source_drive / "SOURCE", source);
    const int source_handle = dos::open("C:\\SOURCE", dos::kReadOnlyAccess);
    const int target_handle = dos::create("D:\\TARGET", 0);
    EXPECT_GE(source_handle, 0);
    EXPECT_GE(target_handle, 0);
    DriveRun run{convert(source_handle, target_handle), "", false};
    run.handles_closed = dos::close(source_handle) < 0 && dos::close(target_handle) < 0;
    run.target = test_support::read_file(target_drive / "TARGET");
    unsetenv("DOSDRIVE_C");
    unsetenv("DOSDRIVE_D");
    return run;
}

}  // namespace konva::testing
