// engine_test.cpp -- the block protocol itself, with small converters of
// the test's own: what each read asks and gets, the end rules, early writes
// of a full output block, writes at an offset, and short writes.
#include "konva/convert/engine/engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "konva/testing/convert_test_support.h"

namespace konva {
namespace {

// Writes every byte `copies` times and records what it is given.
class Recorder final : public BlockConverter {
  public:
    // `rule` and `mark` go straight to the base, so each test picks its end rule and mark. Nothing
    // here clears `events` between conversions, so a test needs a new Recorder for each run.
    Recorder(EndOfSource rule, bool mark, int copies = 1)
        : BlockConverter(rule, mark ? EofMark::kAppended : EofMark::kNone), copies_(copies) {}

    void begin(const ConvertOptions&, int, OutputSink& out) override {
        events.push_back("begin");
        for (char c : header)
            out.put(static_cast<uint8_t>(c));
    }
    // `first_read` applies to block 0 alone, and 0 means it is not set. With 1280, a source of
    // 25000 bytes is read as 1280, 19999 and then the remaining 3721.
    uint32_t read_size(int index) override {
        return index == 0 && first_read != 0 ? first_read : kReadUnitBytes;
    }
    Feed feed(const SourceBlock& block, OutputSink& out) override {
        // The two numbers differ when the block holds a 0 byte: "3/19999" is a full read whose
        // fourth byte is 0.
        events.push_back("feed " + std::to_string(block.index) + ": " + std::to_string(block.size) +
                         "/" + std::to_string(block.bytes_read) + (block.last ? " last" : ""));
        for (size_t i = 0; i < block.size; ++i) {
            // The test comes before the put, so the bytes ahead of the stop byte reach the target
            // and the stop byte itself does not. The default of -1 equals no uint8_t value, which
            // leaves both checks off.
            if (block.data[i] == stop_byte) return Feed::kSourceEnds;
            if (block.data[i] == full_byte) return Feed::kTargetFull;
            for (int c = 0; c < copies_; ++c)
                out.put(block.data[i]);
        }
        return Feed::kGoOn;
    }
    // `last` can be true here although the "feed" event of the same block lacks " last": a stop or
    // full byte ends the source after the block was handed over.
    void end_block(bool last, OutputSink&) override { events.push_back(last ? "end last" : "end"); }
    void finish(OutputSink& out) override {
        events.push_back("finish");
        if (!front.empty()) {
            // Overwrites the start of what is already in the target. The '!' put afterwards shows
            // that the file position went back to the end.
            out.write_at(0, front.data(), static_cast<uint32_t>(front.size()));
            out.put('!');
        }
    }

    std::vector<std::string> events;
    std::string header;
    std::string front;
    uint32_t first_read = 0;
    int stop_byte = -1;
    int full_byte = -1;

  private:
    int copies_;
};

using Finished = konva::testing::DriveRun;

// The events stay in `converter` for the caller to check; `target_options` describes the target
// drive, such as ",size=4K" for a small one.
Finished run(BlockConverter& converter, const std::string& source,
             const std::string& target_options = "") {
    return konva::testing::run_on_drives(
        [&](int source_handle, int target_handle) {
            return run_conversion(converter, source_handle, target_handle, ConvertOptions{});
        },
        source, target_options);
}

using Events = std::vector<std::string>;

TEST(BlockProtocol, AShortReadIsTheLastBlock) {
    Recorder converter(EndOfSource::kShortRead, true);
    converter.first_read = 1280;
    Finished r = run(converter, std::string(25000, 'a'));
    EXPECT_EQ(converter.events, (Events{"begin", "feed 0: 1280/1280", "end", "feed 1: 19999/19999",
                                        "end", "feed 2: 3721/3721 last", "end last", "finish"}));
    EXPECT_EQ(r.target, std::string(25000, 'a') + "\x1A");
    EXPECT_TRUE(r.handles_closed);
}

TEST(BlockProtocol, AnEmptyReadEndsTheOtherRule) {
    Recorder converter(EndOfSource::kEmptyRead, false);
    // The read of 2 bytes is short but not the last under this rule; a third read, giving 0 bytes,
    // is still fed as an empty block.
    Finished r = run(converter, std::string(19999, 'b') + "cc");
    EXPECT_EQ(converter.events, (Events{"begin", "feed 0: 19999/19999", "end", "feed 1: 2/2", "end",
                                        "feed 2: 0/0 last", "end last", "finish"}));
    EXPECT_EQ(r.target, std::string(19999, 'b') + "cc");
}

TEST(BlockProtocol, TheMarkFollowsAFinalEmptyBlock) {
    Recorder converter(EndOfSource::kShortRead, true);
    // The source is exactly one read unit, so the first read is not short and only the empty
    // second one ends the conversion.
    Finished r = run(converter, std::string(19999, 'e'));
    EXPECT_EQ(converter.events, (Events{"begin", "feed 0: 19999/19999", "end", "feed 1: 0/0 last",
                                        "end last", "finish"}));
    EXPECT_EQ(r.target, std::string(19999, 'e') + "\x1A");
}

TEST(BlockProtocol, ANulEndsTheBlockButNotTheSource) {
    Recorder converter(EndOfSource::kShortRead, false);
    // 3 + 1 + 19995 bytes fill the first read exactly: the x's after the 0 are dropped, and "tail"
    // arrives in the second block.
    std::string source = "abc" + std::string(1, '\0') + std::string(19995, 'x') + "tail";
    Finished r = run(converter, source);
    EXPECT_EQ(converter.events[1], "feed 0: 3/19999");
    EXPECT_EQ(r.target, "abctail");
}

TEST(BlockProtocol, AnEndOfFileByteStopsTheReading) {
    Recorder converter(EndOfSource::kEmptyRead, true);
    converter.stop_byte = 0x1A;
    Finished r = run(converter, "text\x1Aignored" + std::string(30000, 'i'));
    EXPECT_EQ(converter.events, (Events{"begin", "feed 0: 19999/19999", "end last", "finish"}));
    // The 0x1A in the target is the appended mark, since the one in the source is never put.
    EXPECT_EQ(r.target, "text\x1A");
    EXPECT_EQ(r.result, ConvertResult::kDone);
}

TEST(BlockProtocol, AFullTargetStopsTheReadingAndIsWhatTheConversionReports) {
    Recorder converter(EndOfSource::kEmptyRead, false);
    converter.full_byte = '#';
    converter.front = "F";
    Finished r = run(converter, "text#left out" + std::string(30000, 'o'));
    EXPECT_EQ(converter.events, (Events{"begin", "feed 0: 19999/19999", "end last", "finish"}));
    EXPECT_EQ(r.result, ConvertResult::kTargetFull);
    // "text" was put before the '#'; finish then replaces its first byte with "F" and adds '!'.
    EXPECT_EQ(r.target, "Fext!") << "the tables at the front are still written";
    EXPECT_TRUE(r.handles_closed);
}

TEST(OutputSink, WritesOutEarlyRatherThanOverrun) {
    // Ten target bytes for each source byte: far more than the output
    // block holds for one read unit.
    Recorder converter(EndOfSource::kShortRead, true, 10);
    // A full read gives 199990 target bytes against the 192768 the output block holds, so it must
    // spill in the middle of a feed. The repeating alphabet makes lost or misplaced bytes show.
    std::string source;
    for (int i = 0; i < 2 * 19999 + 7; ++i)
        source += static_cast<char>('a' + i % 26);
    Finished r = run(converter, source);
    std::string expected;
    for (char c : source)
        expected.append(10, c);
    EXPECT_EQ(r.result, ConvertResult::kDone);
    EXPECT_EQ(r.target.size(), expected.size() + 1);
    EXPECT_TRUE(r.target == expected + "\x1A");
}

TEST(OutputSink, WritesAHeaderFirstAndTablesAtTheFrontLast) {
    Recorder converter(EndOfSource::kEmptyRead, false);
    converter.header = "HEADER--";
    converter.front = "FRONT";
    Finished r = run(converter, "body");
    // The 5 bytes of "FRONT" cover "HEADE" and leave "R--" of the 8-byte header.
    EXPECT_EQ(r.target, "FRONTR--body!");
}

TEST(OutputSink, AShortWriteFailsTheConversionWithBothFilesClosed) {
    struct Case {
        const char* what;
        int copies;
        std::string header;
    };
    // Each case exceeds the 4K target at a different point: a 19999-byte block, a spill inside
    // feed, and a 6000-byte header that is too large before any text.
    const Case kCases[] = {
        {"a block", 1, ""},
        {"an early write", 10, ""},
        {"the header", 1, std::string(6000, 'h')},
    };
    for (const Case& c : kCases) {
        Recorder converter(EndOfSource::kShortRead, true, c.copies);
        converter.header = c.header;
        Finished r = run(converter, std::string(c.header.empty() ? 50000 : 10, 'z'), ",size=4K");
        EXPECT_EQ(r.result, ConvertResult::kWriteFailed) << c.what;
        EXPECT_TRUE(r.handles_closed) << c.what;
        // Accepts a last event of "begin", "end" or any "feed", but not "end last" or "finish".
        // The header case has a 10-byte source whose only block is the last, so its failure must
        // be noticed before that block ends.
        EXPECT_EQ(converter.events.back().rfind("feed", 0) == 0 ||
                      converter.events.back() == "begin" || converter.events.back() == "end",
                  true)
            << c.what << ": nothing is finished after the failure";
    }
}

}  // namespace
}  // namespace konva
