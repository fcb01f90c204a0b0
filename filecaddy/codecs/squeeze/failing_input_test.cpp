// failing_input_test.cpp -- the codec on an input that fails as a disk does:
// reads that hand out less than asked anywhere in the file, a read that
// fails, a file that changes between the encoder's two passes.
#include <gtest/gtest.h>

#include <string>

#include "filecaddy/testing/codec_test_support.h"

namespace filecaddy::squeeze {
namespace {

// The text is built on the first call and kept, so each test compares against the same 45000
// bytes. That is more than four 10000-byte blocks, which leaves room for failures in the middle of
// a pass.
const std::string& plain_text() {
    static const std::string text = testing::text_like(45000, 5);
    return text;
}

struct Squeezing {
    SqueezeResult result;
    std::string bytes;
    std::string progress;
};

Squeezing squeeze_from(MemoryInput& input) {
    MemoryOutput output;
    // The callback captures nothing, so its text goes to one shared log. Without this clear, a
    // "Done." from an earlier run would still be found in the progress of a failing one.
    testing::progress_log().clear();
    SqueezeResult result =
        squeeze_stream(testing::test_encoder(), input, output, "F.TXT", testing::test_buffers(),
                       [](const char* text) { testing::progress_log() += text; });
    return {result, output.bytes, testing::progress_log()};
}

// Decodes `squeezed` read through `input`; the reader's failure is kept.
struct Decoded {
    std::string bytes;
    bool read_failed;
};

// Takes the decoder's steps one by one instead of calling unsqueeze_stream, so that the reader is
// at hand afterwards and its failure flag can be returned. The header must come first: it fills
// the tree and leaves the reader at the first coded byte.
Decoded decode_from(MemoryInput& input) {
    DecoderWork& work = testing::test_decoder();
    Buffers buffers = testing::test_buffers();
    BlockReader reader;
    reader.start(input, buffers.input);
    // EXPECT and not ASSERT, because gtest's fatal checks can't be used in a function that returns
    // a value.
    EXPECT_EQ(read_header(reader, work.header, work.tree), HeaderStatus::kOk);
    MemoryOutput output;
    BlockWriter writer;
    writer.start(output, buffers.output);
    decode_data(work.tree, work.table, reader, writer);
    // Must come before output.bytes is read, so that a last block that is not full is counted in.
    writer.flush();
    return {output.bytes, reader.failed};
}

TEST(FailingInput, ShortReadsAnywhereChangeNothing) {
    const std::string whole = testing::squeeze_bytes(plain_text()).bytes;
    // None of the lengths divides a 10000-byte block: 9999 leaves one byte to fetch, two reads of
    // 4999 leave two, and 7 leaves four after 1428 reads.
    for (size_t longest : {size_t{1}, size_t{7}, size_t{4999}, size_t{9999}}) {
        MemoryInput input(plain_text());
        input.longest_read = longest;
        Squeezing run = squeeze_from(input);
        EXPECT_EQ(run.result, SqueezeResult::kDone) << longest;
        EXPECT_TRUE(run.bytes == whole) << longest;

        MemoryInput squeezed(whole);
        squeezed.longest_read = longest;
        Decoded decoded = decode_from(squeezed);
        EXPECT_FALSE(decoded.read_failed);
        EXPECT_TRUE(decoded.bytes == plain_text()) << longest;
    }
}

// With six reads to a pass, 1 and 3 fail while the symbols are counted, 7 and 9 while the codes
// are written. Both passes must report the failure and neither may announce "Done.".
TEST(FailingInput, AFailedReadIsReportedNeverTheEnd) {
    // 45000 bytes: five reads and one that gives nothing in each pass.
    for (int failing : {1, 3, 7, 9}) {
        MemoryInput input(plain_text());
        input.failing_read = failing;
        Squeezing run = squeeze_from(input);
        EXPECT_EQ(run.result, SqueezeResult::kReadFailed) << failing;
        EXPECT_EQ(run.progress.find("Done."), std::string::npos) << failing;
    }
    const std::string squeezed_bytes = testing::squeeze_bytes(plain_text()).bytes;
    MemoryInput squeezed(squeezed_bytes);
    // The header takes at most 1094 bytes, so it lies within the first block. The failure
    // therefore falls in the coded data, and the header check in decode_from still passes.
    squeezed.failing_read = 2;
    EXPECT_TRUE(decode_from(squeezed).read_failed);
}

TEST(FailingInput, AFileThatChangesBetweenThePassesIsReported) {
    const std::string& text = plain_text();
    std::string other_bytes = text;
    // Picks 'y' when the byte is already 'x', so the content differs while the length stays the
    // same.
    other_bytes[30000] = other_bytes[30000] == 'x' ? 'y' : 'x';
    std::string swapped = text;
    size_t at = 100;
    // Looks for two unequal neighbours, since swapping equal ones would change nothing. The swap
    // keeps the length, the byte sum and the count of each byte value, so none of these alone can
    // reveal the change.
    while (swapped[at] == swapped[at + 1])
        ++at;
    std::swap(swapped[at], swapped[at + 1]);
    struct Case {
        const char* label;
        std::string second_pass;
        SqueezeResult result;
    } cases[] = {
        {"shorter", text.substr(0, 20000), SqueezeResult::kSourceChanged},
        {"longer", text + "more", SqueezeResult::kSourceChanged},
        {"other bytes", other_bytes, SqueezeResult::kSourceChanged},
        {"two bytes swapped", swapped, SqueezeResult::kSourceChanged},
        {"the same", text, SqueezeResult::kDone},
    };
    for (const Case& c : cases) {
        MemoryInput input(text);
        input.after_rewind = &c.second_pass;
        Squeezing run = squeeze_from(input);
        EXPECT_EQ(run.result, c.result) << c.label;
        // Compares two truths, so "Done." must appear for the unchanged file and must be absent
        // for the others.
        EXPECT_EQ(run.progress.find("Done.") != std::string::npos, c.result == SqueezeResult::kDone)
            << c.label;
    }
}

}  // namespace
}  // namespace filecaddy::squeeze
