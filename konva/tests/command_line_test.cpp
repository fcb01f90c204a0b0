// command_line_test.cpp -- konva run from a shell: host files named as
// arguments, the targets compared byte for byte with what the menus make of
// the same sources, the refusals and usage errors with their exit statuses,
// standard input and output, and what a failed write leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "konva/tests/konva_session.h"
#include "tests/support/era_fixtures.h"

namespace konva::testing {
namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::RunResult;
using test_support::TempDir;
using test_support::write_file;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Reads one source document from the test data. The check for an empty result does not stop the
// test: the caller goes on with an empty string, so a missing fixture shows as this message and
// often as later failures too. An empty fixture file would count as missing.
std::string fixture(const std::string& name) {
    std::string bytes = read_file(std::string(SOURCE_DIR) + "/konva/tests/testdata/pairs/" + name);
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    return bytes;
}

// Runs the program once with `input` on its standard input and gives back its exit status, output
// and errors. `environment` is how a test sets DOSFAULT and DOSCLOCK. Names among the arguments
// are host paths, so tests pass full paths under a TempDir unless they set a working directory
// themselves.
RunResult konva_with(std::vector<std::string> arguments, const std::string& input = "",
                     std::map<std::string, std::string> environment = {}) {
    test_support::RunOptions options;
    options.arguments = std::move(arguments);
    options.environment = std::move(environment);
    return test_support::run_piped(test_support::program_path("konva"), input, options);
}

// Lists bare names without their directory, so the lists of two different temporary directories
// can be compared. Subdirectories count as names too, but what is in them is not listed.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no set order; without the sort, comparing with
    // another list would fail at random.
    std::sort(names.begin(), names.end());
    return names;
}

// One conversion described twice: as options for the shell and as the keys that reach it in the
// menus. `keys` holds the format letters and the answer to the question that follows them, if
// there is one, but not the file names, which the test adds. Both runs use the same target name.
struct Pair {
    std::vector<std::string> options;  // before SOURCE and TARGET
    const char* keys;                  // the same conversion in the menus
    const char* source;
    const char* target;
};

// Every pair the table runs, and the byte operations, each with the answer
// its question takes.
const Pair kPairs[] = {
    {{"--from", "W", "--to", "A", "--dot", "delete"}, "WAd", "letter.ws", "OUT.TXT"},
    {{"--from", "W", "--to", "A", "--dot", "preserve"}, "WAp", "letter.ws", "OUT.TXT"},
    {{"--from", "W", "--to", "S"}, "WS", "letter.ws", "OUT.SK"},
    {{"--from", "W", "--to", "2"}, "W2", "letter.ws", "OUT.WS2"},
    {{"--from", "W", "--to", "M"}, "WM", "letter.ws", "LETTER.DOC"},
    {{"--from", "w", "--to", "x", "--tab", "4"}, "WX4", "letter.ws", "OUT.XY"},
    {{"--from", "W", "--to", "X"}, "WX\r", "letter.ws", "OUT.XY"},
    {{"--from", "A", "--to", "W"}, "AW", "memo.txt", "OUT.WS"},
    {{"--from", "A", "--to", "2"}, "A2", "memo.txt", "OUT.WS2"},
    {{"--from", "A", "--to", "M"}, "AM", "memo.txt", "MEMO.DOC"},
    {{"--from", "A", "--to", "X"}, "AX", "memo.txt", "OUT.XY"},
    {{"--from", "2", "--to", "W"}, "2W", "report.ws2", "OUT.WS"},
    {{"--from", "2", "--to", "A"}, "2A", "report.ws2", "OUT.TXT"},
    {{"--from", "2", "--to", "M"}, "2M", "report.ws2", "REPORT.DOC"},
    {{"--from", "2", "--to", "X"}, "2X", "report.ws2", "OUT.XY"},
    {{"--from", "X", "--to", "W"}, "XW", "notes.xy", "OUT.WS"},
    {{"--from", "X", "--to", "A"}, "XA", "notes.xy", "OUT.TXT"},
    {{"--from", "P"}, "P", "spaces.txt", "OUT.TXT"},
};

// Each pair runs in two directories that start with the same single source file, one driven by
// keys and one by arguments. The menus' target is the expected value, so no converted bytes are
// stored for this test.
TEST(CommandLine, EachConversionWritesWhatTheMenusWrite) {
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.keys);
        TempDir menus, shell;
        write_file(menus / pair.source, fixture(pair.source));
        write_file(shell / pair.source, fixture(pair.source));
        // The keys are typed as one string: the choice, the source and the target each ended by a
        // return, then n. For the row with `--tab 4` that is WX4letter.ws, return, OUT.XY, return,
        // n.
        run_konva(std::string(pair.keys) + pair.source + "\r" + pair.target + "\rn", menus);
        std::vector<std::string> arguments = pair.options;
        arguments.push_back(shell / pair.source);
        arguments.push_back(shell / pair.target);
        RunResult result = konva_with(arguments);
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.output, "");
        std::string expected = read_file(menus / pair.target);
        // Without this stop, two runs that both wrote nothing would compare as equal and the test
        // would pass.
        ASSERT_FALSE(expected.empty());
        // The comparison is made outside the macro so that a failure prints only true or false and
        // not two whole binary files.
        EXPECT_TRUE(read_file(shell / pair.target) == expected);
        // Both directories began with the same name, so a leftover on one side, or a target
        // spelled in another case, makes the lists differ.
        EXPECT_EQ(names_in(shell.path()), names_in(menus.path())) << "no work file left";
    }
}

// A WordStar document of the era, through the conversions that read
// WordStar: the front's target is the menus' byte for byte.
TEST(CommandLine, AnEraDocumentConvertsAsInTheMenus) {
    SKIP_WITHOUT_ERA_FIXTURE("MDMERR.WS");
    const std::string era = test_support::era_fixture("MDMERR.WS");
    const std::string source = read_file(era);
    struct Case {
        const char* to;
        const char* keys;
    };
    for (const Case& c :
         {Case{"A", "WAd"}, Case{"S", "WS"}, Case{"2", "W2"}, Case{"M", "WM"}, Case{"X", "WX\r"}}) {
        SCOPED_TRACE(c.keys);
        TempDir menus, shell;
        write_file(menus / "MDMERR.WS", source);
        // The menus work on a copy in their own directory, while the front below reads the era
        // file where it lies. Only the targets are compared here, not the directory listings.
        run_konva(std::string(c.keys) + "MDMERR.WS\rMDMERR.OUT\rn", menus);
        std::vector<std::string> arguments = {"--from", "W", "--to", c.to};
        // The menu keys for ASCII carry the answer d. The front's default for that target is to
        // preserve, as its help says, so the option must be given here; the other targets have no
        // such question in their keys.
        if (c.to[0] == 'A') arguments.insert(arguments.end(), {"--dot", "delete"});
        arguments.insert(arguments.end(), {era, shell / "MDMERR.OUT"});
        RunResult result = konva_with(arguments);
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        const std::string expected = read_file(menus / "MDMERR.OUT");
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(read_file(shell / "MDMERR.OUT") == expected);
    }
}

// Runs each byte operation through Menu Two and through the front over the same bytes. The files
// are named IN and OUT on one side and in and out on the other, so only contents are compared, not
// directory listings.
TEST(CommandLine, ByteOperationsWriteWhatMenuTwoWrites) {
    struct Case {
        std::vector<std::string> options;
        const char* option;   // Menu Two's key
        const char* operand;  // the keys of its operand questions
    };
    // The rows also vary how a value may be written: 7F and 0x20 are both hexadecimal, a count may
    // follow a space or an equals sign, and a sequence may be in either case and hold a space. The
    // last row gives no `--new`, which deletes the old sequence; in the menus that is an empty
    // answer.
    const Case cases[] = {
        {{"--op", "and", "--value", "7F"}, "A", "7F"},
        {{"--op", "xor", "--value", "0x20"}, "X", "20"},
        {{"--op", "or", "--value", "80"}, "O", "80"},
        {{"--op", "not"}, "N", ""},
        {{"--op", "rol", "--count", "3"}, "L", "3"},
        {{"--op", "ror", "--count=7"}, "R", "7"},
        {{"--op", "replace", "--old", "0d0a", "--new", "0A"}, "E", "H0D0A\rNH0A\rN"},
        {{"--op", "replace", "--old", "0D 0A"}, "E", "H0D0A\rNH\rN"},
    };
    // The tail adds bytes that a letter may lack: one with the high bit set, a NUL, FF and a line
    // end. For example, AND with 7F makes 90 into 10. The length 5 is needed because a string
    // built from the literal alone would stop at the NUL.
    const std::string source = fixture("letter.ws") + std::string("\x90\0\xff\r\n", 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        TempDir menus, shell;
        write_file(menus / "IN", source);
        write_file(shell / "in", source);
        // Here the operand keys come after the two file names, whereas in the conversions the
        // answer comes before them.
        run_konva(std::string(" ") + c.option + "IN\rOUT\r" + c.operand + end_key() + "N", menus);
        std::vector<std::string> arguments = c.options;
        arguments.push_back(shell / "in");
        arguments.push_back(shell / "out");
        RunResult result = konva_with(arguments);
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        std::string expected = read_file(menus / "OUT");
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(read_file(shell / "out") == expected);
    }
}

// A sequence file is a count byte followed by that many bytes. The test replaces CR LF by LF with
// both sequences read from such files, then checks that a file with a count that is too large is
// refused before a target exists.
TEST(CommandLine, SequencesFromByteSequenceFiles) {
    TempDir dir;
    write_file(dir / "in", "one\r\ntwo\r\n");
    // The count 2, then CR and LF. The lengths passed to the strings are the count plus one for
    // the count byte itself.
    write_file(dir / "old.seq", std::string("\x02\r\n", 3));
    write_file(dir / "new.seq", std::string("\x01\n", 2));
    // The count is 1F, that is 31, one more than the 30 bytes a sequence may have. The file is a
    // single byte long, so it is the count that is refused and not the size of the file.
    write_file(dir / "bad.seq", std::string("\x1F", 1));
    RunResult result = konva_with({"--op", "replace", "--old-file", dir / "old.seq", "--new-file",
                                   dir / "new.seq", dir / "in", dir / "out"});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_EQ(read_file(dir / "out"), "one\ntwo\n");
    result = konva_with({"--op", "replace", "--old-file", dir / "bad.seq", dir / "in", dir / "o2"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors, HasSubstr("Byte at offset 0 too large. File not usable."));
    EXPECT_FALSE(file_exists(dir / "o2"));
}

// A refusal has exit status 1, a message on standard error and no effect on the directory. The
// cases share one directory, so a file left by one of them would also fail those after it.
TEST(CommandLine, RefusalsLeaveTheFilesAsTheyWere) {
    TempDir dir;
    write_file(dir / "in.ws", "text\r\n");
    write_file(dir / "taken", "keep me");
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The first three rows are refused for their formats alone, although the source exists. The
    // others fail on the files: a target that is already there, the source named as its own
    // target, a missing source, a directory as source, and a target in a directory that does not
    // exist.
    const Case cases[] = {
        {{"--from", "W", "--to", "W", dir / "in.ws", dir / "new"},
         "konva: Source and Target formats must be different.\n"},
        {{"--from", "M", "--to", "A", dir / "in.ws", dir / "new"},
         "konva: This option not yet available. Sorry.\n"},
        {{"--from", "M", "--to", "html", "-o", dir.path(), dir / "in.ws"},
         "konva: This option not yet available. Sorry.\n"},
        {{"--from", "W", "--to", "A", dir / "in.ws", dir / "taken"},
         "KONVA aborted. Target file already exists."},
        {{"--op", "not", dir / "in.ws", dir / "in.ws"},
         "KONVA aborted. Target file already exists."},
        {{"--from", "W", "--to", "A", dir / "missing", dir / "new"},
         "KONVA aborted. Cannot find source file."},
        {{"--op", "not", dir.path(), dir / "new"}, "KONVA aborted. Cannot open source file"},
        {{"--from", "W", "--to", "A", dir / "in.ws", dir / "no-such-dir/new"},
         "KONVA aborted. Cannot create target file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RunResult result = konva_with(c.arguments);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_THAT(result.errors, HasSubstr(c.message));
        EXPECT_EQ(result.output, "");
        // The row with `-o` names this same directory as its output, so a target made from in.ws
        // would show up here as well.
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"in.ws", "taken"}));
        EXPECT_EQ(read_file(dir / "taken"), "keep me");
    }
}

// Wrong arguments give exit status 2, apart from the 1 of a refusal. The names in and out are
// never created by this test: a missing source would give 1, so a 2 shows that the arguments were
// judged first.
TEST(CommandLine, UsageErrorsAndTheHelp) {
    // Several rows sit just past a limit. The value 100 is hexadecimal and does not fit a byte,
    // the count 8 is one above the 7 that is accepted elsewhere, a sequence of one digit is half a
    // byte, and 62 digits make 31 bytes where 30 are allowed.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"in", "out"},
        {"--from", "W", "in", "out"},
        {"--from", "Q", "--to", "A", "in", "out"},
        {"--from", "W", "--to", "P", "in", "out"},
        {"--from", "P", "--to", "A", "in", "out"},
        {"--from", "W", "--to", "A", "in"},
        {"--from", "W", "--to", "A", "a", "b", "c"},
        {"--from", "W", "--to", "S", "--dot", "delete", "in", "out"},
        {"--from", "W", "--to", "A", "--dot", "maybe", "in", "out"},
        {"--from", "W", "--to", "X", "--tab", "10", "in", "out"},
        {"--from", "W", "--to", "A", "--op", "not", "in", "out"},
        {"--op", "nand", "in", "out"},
        {"--op", "and", "in", "out"},
        {"--op", "and", "--value", "100", "in", "out"},
        {"--op", "not", "--value", "1", "in", "out"},
        {"--op", "rol", "--count", "8", "in", "out"},
        {"--op", "replace", "in", "out"},
        {"--op", "replace", "--old", "0", "in", "out"},
        {"--op", "replace", "--old", "0a", "--new", "0a", "--new-file", "f", "in", "out"},
        {"--op", "replace", "--old", std::string(62, 'a'), "in", "out"},
        {"--op"},
        {"--from", "W", "--to", "A", "--keep-lines", "in", "out"},
        {"--from", "W", "--to", "html", "--tab", "4", "in", "out"},
        {"--from", "W", "--to", "html", "-o", "dir", "-"},
        {"--from", "W", "--to", "html", "-o", "dir"},
        {"--from", "P", "--to", "html", "in", "out"},
        {"--from", "W", "--to", "html", "in"},
        {"--from", "auto", "--to", "text", "--op", "not", "in", "out"},
    };
    for (const auto& arguments : cases) {
        // Some rows have only one argument, so the second is read only when it exists.
        SCOPED_TRACE(arguments[0] + " " + (arguments.size() > 1 ? arguments[1] : ""));
        RunResult result = konva_with(arguments);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_THAT(result.errors, StartsWith("konva: "));
        EXPECT_THAT(result.errors, HasSubstr("\nusage: konva --from"));
        EXPECT_EQ(result.output, "");
    }
    // Help that was asked for goes to standard output with status 0, while the usage text after an
    // error goes to standard error with status 2.
    RunResult help = konva_with({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_THAT(help.output, StartsWith("usage: konva --from"));
    EXPECT_THAT(help.output, HasSubstr("Exit status: 0 done"));
    RunResult version = konva_with({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.output, "KONVA 2.12\n");
    EXPECT_EQ(version.errors, "");
}

// The help names the pairs that convert and no other: each pair it lists
// runs, each one it leaves out is refused (Sidekick as a source among them).
// It gives the default of --dot and the range of --tab, which the front keeps.
TEST(CommandLine, TheHelpNamesThePairsThatConvert) {
    RunResult help = konva_with({"--help"});
    ASSERT_EQ(help.exit_code, 0);
    std::set<std::string> listed;  // "W2": from W to 2
    // A row is four spaces, a source letter, a name, the word to, and target letters parted by a
    // comma and a space. The closing line feed is only looked at and not consumed, because the
    // next row's match has to begin with it; consuming it would skip every second row of a block.
    const std::regex row(R"(\n    ([WAS2MX]) [A-Za-z0-9 ]+ to ([WAS2MX](, [WAS2MX])*)(?=\n))");
    for (std::sregex_iterator it(help.output.begin(), help.output.end(), row), end; it != end;
         ++it) {
        const std::string targets = (*it)[2].str();
        // Each target takes three characters, the letter, the comma and the space, so the letters
        // stand at 0, 3, 6 and so on. A row for W with the targets A, S adds WA and WS.
        for (size_t i = 0; i < targets.size(); i += 3)
            listed.insert((*it)[1].str() + targets[i]);
    }
    // If the pattern no longer fitted the help, the set would be empty and the loop below would
    // expect every pair to be refused. Stopping here names the real cause.
    ASSERT_EQ(listed.count("WA"), 1u) << "the rows are read: " << help.output;
    EXPECT_THAT(help.output, StartsWith("usage: konva --from W|A|S|2|X|P|auto "
                                        "[--to W|A|S|2|M|X|text|html|rtf]"));
    EXPECT_THAT(help.output, HasSubstr("preserve to ASCII, delete to the others"));
    EXPECT_THAT(help.output, HasSubstr("stop, 1 to 9 (default 5)\n"));
    TempDir dir;
    write_file(dir / "in", "Some text\r\n");
    // Six letters give 30 ordered pairs of different formats. The same short text serves as the
    // source for all of them, since only the exit status and the message are checked, not the
    // converted bytes.
    for (const char source : std::string("WAS2MX")) {
        for (const char target : std::string("WAS2MX")) {
            if (source == target) continue;
            // The braces make a string of the two letters; parentheses would mean one letter
            // repeated as many times as the code of the other. The pair also names the target, so
            // no run meets a file left by an earlier one and is refused for that.
            const std::string pair{source, target};
            SCOPED_TRACE(pair);
            RunResult run = konva_with({"--from", std::string(1, source), "--to",
                                        std::string(1, target), dir / "in", dir / pair});
            if (listed.count(pair) == 1) {
                EXPECT_EQ(run.exit_code, 0) << run.errors;
            } else {
                EXPECT_EQ(run.exit_code, 1);
                EXPECT_EQ(run.errors, "konva: This option not yet available. Sorry.\n");
            }
        }
    }
    RunResult zero = konva_with({"--from", "W", "--to", "X", "--tab", "0", dir / "in", dir / "z"});
    EXPECT_EQ(zero.exit_code, 2);
    EXPECT_THAT(zero.errors, StartsWith("konva: --tab takes 1 to 9, not 0\n"));
}

// The same conversion is run on files and through pipes, and the outputs must be equal byte for
// byte.
TEST(CommandLine, StandardInputAndOutput) {
    const std::string source = fixture("letter.ws");
    TempDir dir;
    write_file(dir / "letter.ws", source);
    RunResult by_file = konva_with({"--from", "W", "--to", "A", dir / "letter.ws", dir / "out"});
    ASSERT_EQ(by_file.exit_code, 0);
    RunResult piped = konva_with({"--from", "W", "--to", "A", "-", "-"}, source);
    EXPECT_EQ(piped.exit_code, 0) << piped.errors;
    EXPECT_TRUE(piped.output == read_file(dir / "out")) << "no line feed made CR LF";
    // The two conversions that move back in a file refuse a pipe in words,
    // before anything is written.
    for (const auto& [from, to] : {std::pair{"2", "A"}, std::pair{"W", "M"}}) {
        // Both ends are pipes here, so the check does not tell which of the two the front objects
        // to.
        RunResult refused = konva_with({"--from", from, "--to", to, "-", "-"}, source);
        EXPECT_EQ(refused.exit_code, 1);
        EXPECT_THAT(refused.errors, HasSubstr("must be a file, not a pipe"));
        EXPECT_EQ(refused.output, "");
    }
    // XOR with FF flips every bit, so the expected output can be computed without a second run: 0D
    // becomes F2, for example.
    RunResult xor_piped = konva_with({"--op", "xor", "--value", "FF", "-", "-"}, source);
    std::string inverted = source;
    for (char& c : inverted)
        c = static_cast<char>(~c);
    EXPECT_TRUE(xor_piped.output == inverted);
}

// The forms of options users know: a unique abbreviation, the value after
// '=', options among the files in any order.  An abbreviation that fits two
// options is refused.
TEST(CommandLine, OptionsTakeTheUsualForms) {
    // The plain run sets the expected bytes, and every other form must give the same target. Each
    // form writes to a target of its own, as a target that already exists is refused.
    TempDir dir;
    write_file(dir / "letter.ws", fixture("letter.ws"));
    RunResult plain =
        konva_with({"--from", "W", "--to", "A", "--dot", "delete", dir / "letter.ws", dir / "out"});
    ASSERT_EQ(plain.exit_code, 0) << plain.errors;
    const std::string expected = read_file(dir / "out");
    struct Form {
        std::vector<std::string> arguments;
        std::string target;
    };
    // The first form shortens `--from` and `--dot`, the second mixes options with files, and the
    // last two name an output directory, where the target takes the source's name with a new
    // ending: letter.ws becomes letter.txt. The path operator binds tighter than the plus sign, so
    // the option's text is joined to the finished path.
    const Form forms[] = {
        {{"--fr", "W", "--to=A", "--do=delete", dir / "letter.ws", dir / "out1"}, dir / "out1"},
        {{dir / "letter.ws", "--from=W", dir / "out2", "--to", "A", "--dot", "delete"},
         dir / "out2"},
        {{"--from=W", "--to=A", "--dot=delete", "--output=" + dir / "o3", dir / "letter.ws"},
         dir / "o3/letter.txt"},
        {{"--from=W", "--to=A", "--dot=delete", "-o" + dir / "o4", dir / "letter.ws"},
         dir / "o4/letter.txt"},
    };
    std::filesystem::create_directory(dir / "o3");
    std::filesystem::create_directory(dir / "o4");
    for (const Form& form : forms) {
        SCOPED_TRACE(form.target);
        RunResult result = konva_with(form.arguments);
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        EXPECT_TRUE(read_file(form.target) == expected);
    }
    // The beginning `--t` fits both `--to` and `--tab`. It is reported in the same words as an
    // option that does not exist, with the status of a usage error.
    RunResult ambiguous = konva_with({"--from", "W", "--t", "A", dir / "letter.ws", dir / "out3"});
    EXPECT_EQ(ambiguous.exit_code, 2);
    EXPECT_THAT(ambiguous.errors, StartsWith("konva: unknown option --t\nusage: konva"));
    EXPECT_FALSE(file_exists(dir / "out3"));
}

// Standard output whose reader has gone (konva ... - | head): the front
// ends quietly, with the status of a target that could not be written.  A
// full disk behind standard output is still said.
TEST(CommandLine, AReaderThatGoesEndsTheFrontQuietly) {
    TempDir dir;
    std::string text;
    // Four megabytes are far more than a pipe holds, so the front is still writing when head has
    // taken its ten bytes and gone. A short text could fit in the pipe whole, and the write would
    // then succeed.
    while (text.size() < (4u << 20))
        text += "A line of a letter that goes on for a while.\r\n";
    write_file(dir / "big.ws", text);
    const std::string konva = test_support::program_path("konva");
    struct Case {
        const char* arguments;
        const char* output;  // where standard output goes
        const char* errors;  // what standard error holds
    };
    const Case cases[] = {
        {"--from W --to A", "| head -c 10 > /dev/null", ""},
        {"--op not", "| head -c 10 > /dev/null", ""},
        {"--op not", "> /dev/full",
         "KONVA aborted. Cannot write to target file. Disk possibly full.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + " " + c.output);
        test_support::RunOptions options;
        options.working_directory = dir.path();
        // The parentheses keep the front's own status: a pipeline reports the status of its last
        // command, which would be that of head. Errors and status go to files in the working
        // directory, away from the redirected standard output.
        options.arguments = {"-c", "('" + konva + "' " + c.arguments +
                                       " big.ws - 2> errors; echo $? > status) " + c.output};
        RunResult shell = test_support::run_piped("/bin/sh", "", options);
        // This is the status of head or of the echo, so it only says that the shell line itself
        // ran; the front's status is read from the file below.
        EXPECT_EQ(shell.exit_code, 0) << shell.errors;
        EXPECT_EQ(read_file(dir / "status"), "3\n");
        EXPECT_EQ(read_file(dir / "errors"), c.errors);
    }
}

TEST(CommandLine, NamesThatStartWithADashAfterTheEndOfOptions) {
    TempDir dir;
    write_file(dir / "-in", "one\r\n");
    test_support::RunOptions options;
    // The names are relative because a full path would not begin with a dash; the working
    // directory set below makes them resolve inside the temporary directory.
    options.arguments = {"--op", "not", "--", "-in", "-out"};
    options.working_directory = dir.path();
    RunResult result = test_support::run_piped(test_support::program_path("konva"), "", options);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    // Each byte is the complement of the source's: o is 6F and gives 90, n 6E gives 91, e 65 gives
    // 9A, CR 0D gives F2 and LF 0A gives F5.
    EXPECT_EQ(read_file(dir / "-out"), "\x90\x91\x9A\xF2\xF5");
}

// What is not a regular file is refused at once, never waited on: a FIFO
// that nobody writes would hold the front for ever (- is the way to read a
// pipe).
TEST(CommandLine, AFifoIsRefused) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    write_file(dir / "in", "text\r\n");
    // The FIFO stands in each place where the front opens a file to read: a source of a stated
    // format, a source whose format is to be found out, with and without an output directory, a
    // source of a byte operation, and a sequence file.
    const std::vector<std::vector<std::string>> runs = {
        {"--from", "W", "--to", "A", dir / "fifo", dir / "out"},
        {"--from", "auto", "--to", "html", dir / "fifo", dir / "out"},
        {"--from", "auto", "--to", "X", "-o", dir / "made", dir / "fifo"},
        {"--op", "not", dir / "fifo", dir / "out"},
        {"--op", "replace", "--old-file", dir / "fifo", dir / "in", dir / "out"},
    };
    std::filesystem::create_directory(dir / "made");
    for (const std::vector<std::string>& arguments : runs) {
        SCOPED_TRACE(arguments[1] + " " + arguments[3]);
        RunResult result = konva_with(arguments);
        // A front that waited on the FIFO would show here as a run that was cut off, apart from
        // one that failed for another reason.
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_THAT(result.errors, HasSubstr("fifo: not a regular file"));
        // The list holds just what the test itself made, so a target created before the refusal
        // would be seen. What is inside the output directory needs the separate check below.
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"fifo", "in", "made"}));
        EXPECT_TRUE(names_in(dir / "made").empty());
    }
}

// Control bytes in names and values from outside reach the terminal as
// visible characters, never as the sequences that clear the screen or set
// a window's title.
TEST(CommandLine, ControlBytesOfNamesAreShownVisibly) {
    TempDir dir;
    // The name holds ESC, the start of a clear-screen sequence, and DEL. The front must show them
    // as ^[ and ^?.
    const std::string strange = dir / "\x1b[2J\x7f.ws";
    write_file(strange, "text\r\n");
    std::filesystem::create_directory(dir / "out");
    // Every run is made to fail by another way that puts a name or a value into a message: a
    // missing source, a source that is its own target, the same source twice for one directory, a
    // missing sequence file, and an unknown format.
    const std::vector<std::vector<std::string>> runs = {
        {"--from", "W", "--to", "A", dir / "\x1b]0;X\x07", dir / "new"},
        {"--from", "W", "--to", "A", strange, strange},
        {"--from", "auto", "--to", "text", "-o", dir / "out", strange, strange},
        {"--op", "replace", "--old-file", dir / "\x1b[2J", strange, dir / "new"},
        {"--from", "\x1b[2J", "--to", "A", strange, dir / "new"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        SCOPED_TRACE(arguments[1]);
        const RunResult result = konva_with(arguments);
        const std::string shown = result.output + result.errors;
        EXPECT_NE(result.exit_code, 0);
        EXPECT_EQ(shown.find_first_of("\x1b\x07\x7f"), std::string::npos) << shown;
        // The check before this would also pass if the name were left out of the message; this one
        // makes sure it is shown, in its visible form.
        EXPECT_THAT(shown, HasSubstr("^[")) << shown;
    }
    EXPECT_THAT(konva_with(runs[2]).errors, HasSubstr("^[[2J^?.ws: read as ASCII"));
}

TEST(CommandLine, AFailedWriteLeavesNoTarget) {
    // The long tail makes the work take more than one write, which the fault on the second write
    // needs in order to happen.
    const std::string source = fixture("letter.ws") + std::string(300000, 'x');
    TempDir dir;
    write_file(dir / "in", source);
    // Each fault names the operation, which call of it fails, and the error it gives. The first
    // write and a later one are both covered, so the target is either still empty or already
    // partly written when the work fails.
    for (const char* fault : {"write:1:enospc", "write:1:eio", "write:2:efbig"}) {
        SCOPED_TRACE(fault);
        for (std::vector<std::string> work : {std::vector<std::string>{"--from", "W", "--to", "A"},
                                              std::vector<std::string>{"--op", "not"}}) {
            work.push_back(dir / "in");
            work.push_back(dir / "out");
            RunResult result = konva_with(work, "", {{"DOSFAULT", fault}});
            // Status 3 is kept for a target that could not be written. The directory is shared by
            // all the runs, so a target left behind by one would turn the next into a refusal with
            // status 1.
            EXPECT_EQ(result.exit_code, 3) << result.errors;
            EXPECT_THAT(result.errors,
                        HasSubstr("KONVA aborted. Cannot write to target file. Disk possibly "
                                  "full. " +
                                  dir / "out"));
            EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"in"});
        }
    }
    // With -o the message names the one of the targets that is not made;
    // the others are.
    std::filesystem::create_directory(dir / "made");
    write_file(dir / "second.ws", "two\r\n");
    RunResult many = konva_with(
        {"--from", "W", "--to", "html", "-o", dir / "made", dir / "in", dir / "second.ws"}, "",
        {{"DOSFAULT", "write:1:enospc"}});
    EXPECT_EQ(many.exit_code, 3);
    // The whole text is compared, so nothing may be said of second.html. The fault hits only the
    // first write, which belongs to the first source; the front then goes on to the second and
    // still ends with status 3.
    EXPECT_EQ(many.errors, "KONVA aborted. Cannot write to target file. Disk possibly full. " +
                               dir / "made/in.html\n");
    EXPECT_EQ(names_in(dir / "made"), std::vector<std::string>{"second.html"});
}

// In a terminal the progress shows once the work has taken a second (the
// fast clock moves a second at each reading); the second read of the
// source waits for SIGTERM, which leaves no target behind and says so.  Not
// in a terminal, nothing shows.
TEST(CommandLine, ProgressInATerminalAndASignalLeavesNoTarget) {
    TempDir dir;
    write_file(dir / "in", std::string(600000, 'w'));  // more than one read unit of each
    for (std::vector<std::string> work : {std::vector<std::string>{"--from", "W", "--to", "A"},
                                          std::vector<std::string>{"--op", "not"}}) {
        SCOPED_TRACE(work[1]);
        test_support::PtyOptions options;
        options.arguments = work;
        options.arguments.insert(options.arguments.end(), {dir / "in", dir / "out"});
        options.environment = {{"DOSCLOCK", "fast"}, {"DOSFAULT", "read:2:hang"}};
        test_support::PtySession session =
            test_support::start_in_pty(test_support::program_path("konva"), options);
        // The signal is sent only after the progress has appeared. Sent earlier, it could reach
        // the front before it had begun the target, and the removal would not be tested.
        EXPECT_TRUE(session.wait_for("%")) << session.output;
        EXPECT_THAT(session.output, HasSubstr("konva: "));
        kill(session.pid, SIGTERM);
        // The status follows the shell's convention for a process ended by a signal: 128 plus 15
        // for SIGTERM is 143.
        EXPECT_EQ(session.wait_exit(), 128 + SIGTERM);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"in"});
        EXPECT_THAT(session.output, HasSubstr("konva: ended by SIGTERM while writing " +
                                              dir / "out" + "; the unfinished file was removed"));
    }
    // The fast clock stays on, so enough time passes for the progress to be due; that nothing is
    // shown then comes from the output not being a terminal. Without the hanging read the work
    // runs to its end.
    RunResult quiet =
        konva_with({"--op", "not", dir / "in", dir / "out"}, "", {{"DOSCLOCK", "fast"}});
    EXPECT_EQ(quiet.exit_code, 0);
    EXPECT_EQ(quiet.errors, "");
}

TEST(CommandLine, AFailedReadLeavesNoTarget) {
    TempDir dir;
    // The length makes sure that there is a second read to fail, so the error comes when the
    // conversion is already under way and not at its start.
    write_file(dir / "in", fixture("letter.ws") + std::string(300000, 'x'));
    RunResult result = konva_with({"--from", "W", "--to", "A", dir / "in", dir / "out"}, "",
                                  {{"DOSFAULT", "read:2:eio"}});
    // A failed read has status 1, like a refusal, and not the 3 of a failed write, although the
    // unfinished target is removed in both cases.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors, HasSubstr("KONVA aborted. Cannot read source file."));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"in"});
}

}  // namespace
}  // namespace konva::testing
