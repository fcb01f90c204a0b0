// line_reader_test.cpp -- line reading over a DOS handle: line ends, carriage
// returns, Ctrl-Z, long lines, block edges and the byte limit of a member.
#include "filecaddy/text/line_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace filecaddy {
namespace {

class LineReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("DOSDRIVE_C", drive_.path().c_str(), 1);
        dos::startup();
    }
    void TearDown() override {
        if (handle_ > 0) dos::close(handle_);
        unsetenv("DOSDRIVE_C");
    }

    // Writes `bytes` as C:\TEXT.TXT and reads it back line by line with a
    // buffer of `size` bytes, from `skip` bytes in and at most `limit` bytes.
    std::vector<std::string> lines_of(const std::string& bytes, size_t size,
                                      uint32_t limit = kWholeFile, int32_t skip = 0) {
        test_support::write_file(drive_ / "TEXT.TXT", bytes);
        handle_ = dos::open("C:\\TEXT.TXT", dos::kReadOnlyAccess);
        EXPECT_GT(handle_, 0);
        if (skip != 0) dos::seek(handle_, skip, dos::kFromStart);
        start_reading(reader_, handle_, limit);
        std::vector<std::string> lines;
        std::vector<char> buffer(size);
        while (size_t length = read_text_line(reader_, buffer.data(), size)) {
            EXPECT_EQ(buffer[length], '\0');
            lines.emplace_back(buffer.data(), length);
        }
        return lines;
    }

    test_support::TempDir drive_;
    int handle_ = 0;
    LineReader reader_;
};

using Lines = std::vector<std::string>;

TEST_F(LineReaderTest, SplitsTheTextAsTheViewerSeesIt) {
    struct Case {
        const char* name;
        std::string bytes;
        Lines expected;
    };
    const Case cases[] = {
        {"line feeds are kept", "one\ntwo\n", {"one\n", "two\n"}},
        {"carriage returns are dropped", "one\r\ntwo\r\n", {"one\n", "two\n"}},
        {"last line without a line feed", "one\ntwo", {"one\n", "two"}},
        {"Ctrl-Z ends the text", "one\n\x1A\x1A\x1Agarbage", {"one\n"}},
        {"Ctrl-Z after bytes ends only the line",
         "ab\x1A"
         "cd\n",
         {"ab", "cd\n"}},
        {"an empty line is a line", "\n\nx", {"\n", "\n", "x"}},
        {"carriage returns at the end give no line", "a\n\r\r\r", {"a\n"}},
        {"empty file", "", {}},
        {"80 bytes are two lines", std::string(80, 'x') + "\n", {std::string(79, 'x'), "x\n"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lines_of(c.bytes, 80), c.expected) << c.name;
        dos::close(handle_);
        handle_ = 0;
    }
}

TEST_F(LineReaderTest, LinesRunAcrossBlockEdges) {
    // Lines of 7 bytes never line up with the block size, so many of them
    // straddle two reads.
    std::string text;
    Lines expected;
    for (int i = 0; i < 20000; ++i) {
        const std::string line = "L" + std::to_string(100000 + i).substr(1) + "\n";
        text += line;
        expected.push_back(line);
    }
    EXPECT_EQ(lines_of(text, 448), expected);
}

// The reading rules one byte at a time, as the reference for the reader.
Lines reference_lines(const std::string& bytes, size_t size) {
    Lines lines;
    size_t at = 0;
    for (;;) {
        std::string line;
        while (line.size() + 1 < size && at < bytes.size()) {
            const char byte = bytes[at++];
            if (byte == '\x1A') break;
            if (byte == '\r') continue;
            line += byte;
            if (byte == '\n') break;
        }
        if (line.empty()) return lines;
        lines.push_back(line);
    }
}

TEST_F(LineReaderTest, MatchesTheReferenceOnRandomText) {
    std::mt19937 random(1984);
    for (int round = 0; round < 40; ++round) {
        // One byte in `rare` is a line feed, carriage return or Ctrl-Z.
        const unsigned rare = 4 + round * 25;
        std::string text(20000 + random() % 20000, 'x');
        for (char& c : text) {
            const char specials[] = {'\n', '\n', '\n', '\r', '\x1A'};
            c = random() % rare == 0 ? specials[random() % 5]
                                     : static_cast<char>(' ' + random() % 95);
        }
        for (size_t size : {80, 448}) {
            ASSERT_EQ(lines_of(text, size), reference_lines(text, size)) << round << " " << size;
            dos::close(handle_);
            handle_ = 0;
        }
    }
}

TEST_F(LineReaderTest, StopsAtTheLimitOfAMember) {
    // The member is bytes 4 to 11 of the file; its last line is cut at its end.
    EXPECT_EQ(lines_of("xxx\nabc\ndefgh\nrest\n", 80, 8, 4), (Lines{"abc\n", "defg"}));
}

}  // namespace
}  // namespace filecaddy
