// documents_front_test.cpp -- konva from a shell to today's targets and
// through the pairs the menus refuse: the built program's targets compared
// with what the document readers and writers make of the same source in
// memory, many sources into a directory, and the source format recognised.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "konva/testing/convert_test_support.h"
#include "konva/convert/ws2000/ws2000_format.h"
#include "konva/testing/document_support.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace konva::testing {
namespace {

using document::Target;
using test_support::file_exists;
using test_support::read_file;
using test_support::RunResult;
using test_support::TempDir;
using test_support::write_file;
using ::testing::HasSubstr;

// Goes through pipes, not a terminal, so exit_code, output and errors come back separately and the
// tests can tell a notice from document bytes. With no input given, the program finds its standard
// input empty.
RunResult konva_with(std::vector<std::string> arguments, const std::string& input = "") {
    test_support::RunOptions options;
    options.arguments = std::move(arguments);
    return test_support::run_piped(test_support::program_path("konva"), input, options);
}

// Bytes that differ from plain text: 0x02 toggles bold, 0x13 underline, and a set bit 7 marks the
// end of a word, so 0xE5 is 'e' (0x65 + 0x80). 0x8D before the line feed is a soft return, and
// 0x1F is a soft hyphen that splits "hyphenation" over two lines. The script line gives the HTML
// writer markup to escape, and the 0x1A bytes at the end are end-of-file padding.
const std::string kWordStar =
    ".op\r\n\x02Title\x02\r\n\r\nA lin\xE5 \x8D\nof \x13text\x13 wit\xE8 hyphen\x1F\x8D\nation.\r\n"
    ".pa\r\n<script>&amp;</script>\r\n\x1A\x1A";
// 0x82 and 0xC4 lie above ASCII: in code page 437 they are an accented e and a horizontal line
// piece. The literal <b> must reach HTML as text, not as a tag.
const std::string kAscii = "caf\x82 one\r\ntwo <b>\r\n\r\n  next \xC4\xC4\r\n";
// The literal is broken before "Bold" because B is a hex digit: written in one piece, the escape
// would run on as \xAFB. Keep the break when editing.
const std::string kXywrite =
    "\xAEMDBO\xAF"
    "Bold\xAEMDNM\xAF text \x82\r\nnext\tline\r\n";
// The length is passed explicitly so that a zero byte in the header cannot end the string early.
// The breaks before "Bold" keep its B out of the \x7F escape.
const std::string kWs2000 =
    std::string(reinterpret_cast<const char*>(ws2000::kHeader.data()), ws2000::kHeaderBytes) +
    "\x7F\x05\x7F"
    "Bold\x7F\x05\x7F one\x7F\x03\x7Ftwo\n";

// Two routes to one result: the built program converts a file, render does the same in memory, and
// the bytes must agree. A fault shared by both routes would not show here.
TEST(DocumentsFront, TodaysTargetsAreWhatTheWritersWrite) {
    struct Case {
        std::vector<std::string> options;
        Format format;
        const std::string* source;
        Target target;
        // Has to restate by hand what the options ask for. From the rows, the first flag goes with
        // --dot preserve and the second with --keep-lines; --dot delete expects the same as no
        // option at all.
        document::FlowOptions flow;
    };
    const Case cases[] = {
        {{"--from", "W", "--to", "text"}, Format::kWordStar, &kWordStar, Target::kText, {}},
        {{"--from", "W", "--to", "text", "--keep-lines", "--dot", "preserve"},
         Format::kWordStar,
         &kWordStar,
         Target::kText,
         {true, true}},
        {{"--from", "W", "--to", "html"}, Format::kWordStar, &kWordStar, Target::kHtml, {}},
        {{"--from", "S", "--to", "html", "--dot", "delete"},
         Format::kSidekick,
         &kWordStar,
         Target::kHtml,
         {}},
        {{"--from", "W", "--to", "rtf", "--keep-lines"},
         Format::kWordStar,
         &kWordStar,
         Target::kRtf,
         {false, true}},
        {{"--from", "A", "--to", "html"}, Format::kAscii, &kAscii, Target::kHtml, {}},
        {{"--from", "X", "--to", "rtf"}, Format::kXywrite, &kXywrite, Target::kRtf, {}},
        {{"--from", "2", "--to", "text"}, Format::kWs2000, &kWs2000, Target::kText, {}},
    };
    for (const Case& c : cases) {
        // Reads the two format values by position, so every row has to begin with --from and then
        // --to, with further options after them.
        SCOPED_TRACE(c.options[1] + " " + c.options[3]);
        TempDir dir;
        write_file(dir / "doc.in", *c.source);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {dir / "doc.in", dir / "doc.out"});
        RunResult result = konva_with(arguments);
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        // With the source format named, a successful run prints no notice; only --from auto
        // announces what it read.
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(shown(read_file(dir / "doc.out")),
                  shown(render(c.format, c.target, *c.source, c.flow, {}, "doc.in")));
    }
}

// The ten pairs Menu One refuses: from Sidekick as the WordStar converters
// (Sidekick is what the WordStar to Sidekick converter writes) or a copy to
// WordStar; into Sidekick, and from Xywrite to WordStar 2000 and
// Multimate, through the readers and writers.
TEST(DocumentsFront, ThePairsTheMenusRefuseConvert) {
    TempDir dir;
    write_file(dir / "w.ws", kWordStar);
    struct Via {
        const char* to;
        const char* name;
    };
    // Both runs write to the same target name because a Multimate document begins with its name;
    // with two names the X.DOC comparison would fail on the header alone.
    for (const Via& via :
         {Via{"A", "x.txt"}, Via{"2", "x.ws2"}, Via{"M", "X.DOC"}, Via{"X", "x.xy"}}) {
        SCOPED_TRACE(std::string("S to ") + via.to);
        std::filesystem::remove(dir / via.name);
        ASSERT_EQ(
            konva_with({"--from", "W", "--to", via.to, dir / "w.ws", dir / via.name}).exit_code, 0);
        const std::string from_wordstar = read_file(dir / via.name);
        // An existing target is refused without --force, so the second run needs the name free. It
        // also means the bytes compared below cannot be left over from the first run.
        std::filesystem::remove(dir / via.name);
        RunResult result =
            konva_with({"--from", "S", "--to", via.to, dir / "w.ws", dir / via.name});
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        EXPECT_TRUE(read_file(dir / via.name) == from_wordstar);
    }
    RunResult copy = konva_with({"--from", "S", "--to", "W", dir / "w.ws", dir / "copy.ws"});
    EXPECT_EQ(copy.exit_code, 0) << copy.errors;
    // Byte for byte, so soft returns, high bits and the 0x1A padding have to survive the copy.
    EXPECT_EQ(read_file(dir / "copy.ws"), kWordStar);

    struct Events {
        const char* from;
        const char* to;
        Format format;
        const std::string* source;
        Target target;
    };
    // These five, the four targets above and the copy to WordStar make up the ten pairs. The
    // letters drive the program and the enum values drive render, so both halves of a row must
    // name the same pair.
    const Events through_events[] = {
        {"A", "S", Format::kAscii, &kAscii, Target::kSidekick},
        {"2", "S", Format::kWs2000, &kWs2000, Target::kSidekick},
        {"X", "S", Format::kXywrite, &kXywrite, Target::kSidekick},
        {"X", "2", Format::kXywrite, &kXywrite, Target::kWs2000},
        {"X", "M", Format::kXywrite, &kXywrite, Target::kMultimate},
    };
    for (const Events& e : through_events) {
        SCOPED_TRACE(std::string(e.from) + " to " + e.to);
        write_file(dir / "in", *e.source);
        std::filesystem::remove(dir / "TARGET.DOC");
        // render gets no document name below, while a Multimate document carries the name of its
        // target, so renaming TARGET.DOC can break the X to M row.
        RunResult result =
            konva_with({"--from", e.from, "--to", e.to, dir / "in", dir / "TARGET.DOC"});
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        EXPECT_EQ(shown(read_file(dir / "TARGET.DOC")),
                  shown(render(e.format, e.target, *e.source)));
    }
}

// Targets take the source's base name with the extension replaced or added: one.ws gives one.html,
// two gives two.html, and sub/one.ws gives one.html again.
TEST(DocumentsFront, ManySourcesIntoADirectory) {
    TempDir dir;
    write_file(dir / "one.ws", kWordStar);
    write_file(dir / "two", kWordStar);
    std::filesystem::create_directories(dir / "sub");
    write_file(dir / "sub/one.ws", "another\r\n");
    std::filesystem::create_directories(dir / "out");
    write_file(dir / "out/two.html", "keep me");

    RunResult result = konva_with({"--from", "W", "--to", "html", "-o", dir / "out", dir / "one.ws",
                                   dir / "two", dir / "sub/one.ws"});
    // One refused source makes the whole run exit with 1, but the others are still handled: "two"
    // is refused in the middle and sub/one.ws after it still gets its own message.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors,
                HasSubstr("KONVA aborted. Target file already exists. " + dir / "out/two.html"));
    EXPECT_THAT(result.errors, HasSubstr("KONVA aborted. Another source gave this target. " +
                                         dir / "out/one.html"));
    // The first source to claim a target keeps it; the text "another" from sub/one.ws must not
    // appear here.
    EXPECT_EQ(read_file(dir / "out/one.html"),
              render(Format::kWordStar, Target::kHtml, kWordStar, {}, {}, "one.ws"));
    EXPECT_EQ(read_file(dir / "out/two.html"), "keep me") << "never replaced without --force";

    result = konva_with({"--from", "W", "--to", "rtf", "--force", "-o", dir / "out", dir / "two"});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    result = konva_with({"--from", "W", "--to", "html", "--force", "-o", dir / "out", dir / "two"});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_EQ(read_file(dir / "out/two.html"),
              render(Format::kWordStar, Target::kHtml, kWordStar, {}, {}, "two"));
    EXPECT_TRUE(file_exists(dir / "out/two.rtf"));

    // A target that would be its own source is refused even with --force.
    write_file(dir / "out/three.txt", "three\r\n");
    // Target A gives the extension .txt, so out/three.txt maps onto itself.
    result = konva_with(
        {"--from", "W", "--to", "A", "--force", "-o", dir / "out", dir / "out/three.txt"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors, HasSubstr("KONVA aborted. Target is the source itself."));
    // Checks the order of steps too: had the target been opened for writing before the refusal,
    // the source would already be empty.
    EXPECT_EQ(read_file(dir / "out/three.txt"), "three\r\n");
}

TEST(DocumentsFront, TheSourceFormatRecognised) {
    struct Case {
        const std::string* source;
        Format format;
        const char* name;
    };
    const Case cases[] = {
        {&kWordStar, Format::kWordStar, "WordStar"},
        {&kAscii, Format::kAscii, "ASCII"},
        {&kXywrite, Format::kXywrite, "Xywrite"},
        {&kWs2000, Format::kWs2000, "WordStar 2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_file(dir / "doc", *c.source);
        RunResult result =
            konva_with({"--from", "auto", "--to", "html", dir / "doc", dir / "doc.html"});
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        // Compares the whole of standard error, so the notice must be the sole message, with the
        // path spelled as on the command line.
        EXPECT_EQ(result.errors, "konva: " + dir / "doc" + ": read as " + c.name + "\n");
        EXPECT_EQ(read_file(dir / "doc.html"),
                  render(c.format, Target::kHtml, *c.source, {}, {}, "doc"));
        // From standard input, and to a target of the time.
        result = konva_with({"--from", "auto", "--to", "text", "-", "-"}, *c.source);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.errors, std::string("konva: standard input: read as ") + c.name + "\n");
        // The notice goes to standard error, leaving nothing but the document on standard output.
        EXPECT_EQ(result.output, render(c.format, Target::kText, *c.source));
        result = konva_with({"--from", "auto", "--to", "M", dir / "doc", dir / "AUTO.DOC"});
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        // The value of a Format is the letter that --from accepts, so the cast yields the option
        // directly, for example "W" for kWordStar.
        result = konva_with({"--from", std::string(1, static_cast<char>(c.format)), "--to", "M",
                             dir / "doc", dir / "GIVEN.DOC"});
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        std::string given = read_file(dir / "GIVEN.DOC");
        ASSERT_GE(given.size(), 20u);
        // The name field is padded with spaces, so the five letters of "GIVEN" are replaced by
        // "AUTO" and one space. After that the two documents must match in every byte, which shows
        // that recognition led to the same conversion as the explicit letter.
        given.replace(0, 5, "AUTO ");  // the document name
        EXPECT_TRUE(read_file(dir / "AUTO.DOC") == given);
    }
}

}  // namespace
}  // namespace konva::testing
