// command_line_test.cpp -- FILECADDY run from a shell: squeezing and
// unsqueezing host files named as arguments, compared byte for byte with
// what the Q command makes of the same files; outputs never replaced
// without --force, stored names kept inside the output directory, faults
// that leave nothing half-written, and the usage errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "filecaddy/testing/codec_test_support.h"
#include "filecaddy/tests/core_support.h"
#include "tests/support/era_fixtures.h"

namespace filecaddy_test {
namespace {

namespace sq = filecaddy::squeeze;
using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::string kEra = test_support::era_fixtures_dir() + "/";

// What the interactive Q command writes for the one file `name` holding
// `bytes`: the operation key (S or U) and the output file's name.
std::string interactive_q(char operation, const std::string& name, const std::string& bytes,
                          const std::string& output_name) {
    // Each call has its own two drives. C holds nothing but the one file, so the command acts on
    // it without moving the pointer, and the result lands on B, apart from the source.
    TempDir c, b;
    write_file(c / name, bytes);
    run_to_exit(std::string("Q") + operation + "B:\r",
                {{"DOSDRIVE_C", c.path()}, {"DOSDRIVE_B", b.path()}});
    return read_file(b / output_name);
}

TEST(CommandLineSqueeze, WritesWhatTheQCommandWrites) {
    struct Case {
        const char* host_name;
        const char* listed_name;  // the DOS name the list shows
        const char* squeezed;     // the front's output
        const char* interactive;  // Q's output
    };
    // Squeezing puts a Q in place of the extension's second letter, in the case of the name: TXT
    // gives TQT and txt gives tqt. A one-letter extension gains it (b to bq) and a missing one
    // becomes QQQ. The shell works on the host name and the Q command on the DOS name, so "text"
    // gives tqxt here but TQX there.
    const Case cases[] = {
        {"REPORT.TXT", "REPORT.TXT", "REPORT.TQT", "REPORT.TQT"},
        {"notes.txt", "NOTES.TXT", "notes.tqt", "NOTES.TQT"},
        {"README", "README", "README.QQQ", "README.QQQ"},
        {"a.b", "A.B", "a.bq", "A.BQ"},
        {"my long report.text", "MYLONG~1.TEX", "my long report.tqxt", "MYLONG~1.TQX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host_name);
        // The host name is added to the text so that each case squeezes different bytes.
        const std::string plain = sq::testing::text_like(30000, 7) + c.host_name;
        TempDir dir;
        write_file(dir / c.host_name, plain);
        RunResult result = filecaddy_with({"--squeeze", dir / c.host_name});
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.output, "");
        const std::string squeezed = read_file(dir / c.squeezed);
        // The output names may differ but the contents may not. A squeezed file also holds the
        // original name, so the shell must store the DOS name, as the Q command does.
        EXPECT_TRUE(squeezed == interactive_q('S', c.host_name, plain, c.interactive));
        EXPECT_THAT(names_in(dir.path()), ::testing::UnorderedElementsAre(c.host_name, c.squeezed));
        // The front's own unsqueeze gives the file back under its DOS name.
        TempDir out;
        result = filecaddy_with({"--unsqueeze", dir / c.squeezed, "-o", out.path()});
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        // The file comes back under the name stored inside it, not one derived from the squeezed
        // file's name: "my long report.tqxt" gives MYLONG~1.TEX.
        EXPECT_TRUE(read_file(out / c.listed_name) == plain);
    }
}

TEST(CommandLineSqueeze, AnAlreadySqueezedNameIsRefusedAndTheWalkGoesOn) {
    TempDir dir, out;
    write_file(dir / "a.tqt", "x");
    write_file(dir / "b.txt", "hello hello hello");
    // A directory whose name looks squeezed is refused as a directory.
    mkdir((dir / "sub.sqz").c_str(), 0755);
    // The refused arguments come first and b.txt last, so its output proves that the walk went on.
    // missing.tqt also looks squeezed but must be reported as missing, so whether the file exists
    // is settled before its name is judged.
    RunResult result = filecaddy_with({"--squeeze", dir / "a.tqt", dir / "missing.tqt",
                                       dir / "sub.sqz", dir / "b.txt", "-o", out.path()});
    EXPECT_EQ(result.exit_code, 1);
    // The whole text is compared, which fixes the order of the messages to that of the arguments
    // and rules out a message for b.txt.
    EXPECT_EQ(result.errors, "filecaddy: " + dir / "a.tqt" +
                                 ": already squeezed, or the name must be changed\n"
                                 "filecaddy: " +
                                 dir / "missing.tqt" +
                                 ": no such file\n"
                                 "filecaddy: " +
                                 dir / "sub.sqz" + ": is a directory\n");
    EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"b.tqt"});
}

TEST(CommandLineUnsqueeze, EraFilesComeOutAsTheUCommandWritesThem) {
    struct Case {
        const char* file;
        const char* output;
        bool checksum_good;
    };
    const Case cases[] = {
        {"CHAIN.DQC", "CHAIN.DOC", true},        {"KMD.HQP", "KMD.HLP", true},
        {"B3CMP1.IQS", "B3CM_1.INS", true},      {"DPINST.MQC", "DPINST.MAC", true},
        {"SENDOUT8.AQM", "SENDOUT8.ASM", false}, {"Z-NEWS.4Q3", "Z-NEWS.403", true},
    };
    for (const Case& c : cases)
        SKIP_WITHOUT_ERA_FIXTURE(c.file);
    TempDir out;
    std::vector<std::string> arguments = {"--unsqueeze"};
    for (const Case& c : cases)
        arguments.push_back(kEra + c.file);
    arguments.insert(arguments.end(), {"-o", out.path()});
    RunResult result = filecaddy_with(arguments);
    EXPECT_EQ(result.exit_code, 1) << "the damaged file fails the run";
    EXPECT_EQ(result.errors, "filecaddy: " + kEra + "SENDOUT8.AQM: checksum error: " + out.path() +
                                 "/SENDOUT8.ASM may be damaged\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string front = read_file(out / c.output);
        ASSERT_FALSE(front.empty());
        EXPECT_TRUE(front == interactive_q('U', c.file, read_file(kEra + c.file), c.output));
    }
}

TEST(CommandLineUnsqueeze, StoredNamesNeverLeaveTheOutputDirectory) {
    const std::string plain = "the plain text\r\n";
    struct Case {
        const char* stored;
        const char* output;
    };
    const Case cases[] = {
        {"..\\..\\ESCAPE.TXT", "ESCAPE.TXT"},
        {"../../ESCAPE.TXT", "_.___"},
        {"/etc/PASSWD", "_ETC_PAS"},
        {"C:\\DOS\\..\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
        {"a b?.txt", "A_B_.TXT"},
        {"CON.CZD", "CON_.CZD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TempDir root;
        mkdir((root / "in").c_str(), 0755);
        mkdir((root / "out").c_str(), 0755);
        write_file(root / "in/F.TQT", sq::testing::squeeze_bytes(plain, c.stored).bytes);
        RunResult result = filecaddy_with({"--unsqueeze", root / "in/F.TQT", "-o", root / "out"});
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        EXPECT_EQ(names_in(root / "out"), std::vector<std::string>{c.output});
        EXPECT_EQ(names_in(root.path()), (std::vector<std::string>{"in", "out"}));
    }
    TempDir dir;
    write_file(dir / "DOTS.TQT", sq::testing::squeeze_bytes(plain, "..\\..").bytes);
    write_file(dir / "PLAIN.TXT", plain);
    RunResult result = filecaddy_with({"--unsqueeze", dir / "DOTS.TQT", dir / "PLAIN.TXT"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors, HasSubstr("DOTS.TQT: holds no usable file name"));
    EXPECT_THAT(result.errors, HasSubstr("PLAIN.TXT: not a squeezed, crunched or CrLZH file"));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"DOTS.TQT", "PLAIN.TXT"}));
}

TEST(CommandLineUnsqueeze, AnExistingOutputIsReplacedOnlyWithForce) {
    TempDir dir, out;
    const std::string plain = sq::testing::text_like(5000, 3);
    write_file(dir / "R.TQT", sq::testing::squeeze_bytes(plain, "R.TXT").bytes);
    write_file(out / "old", "old bytes");
    // The output name is a symbolic link to another file. It must count as existing, and a plain
    // open for writing would follow it and overwrite "old".
    symlink((out / "old").c_str(), (out / "R.TXT").c_str());
    RunResult result = filecaddy_with({"--unsqueeze", dir / "R.TQT", "-o", out.path()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors, HasSubstr("R.TXT: exists (--force replaces it)"));
    EXPECT_EQ(read_file(out / "old"), "old bytes");
    result = filecaddy_with({"--unsqueeze", dir / "R.TQT", "-o", out.path(), "--force"});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_TRUE(read_file(out / "R.TXT") == plain);
    EXPECT_EQ(read_file(out / "old"), "old bytes") << "the link is replaced, not its file";
    EXPECT_EQ(names_in(out.path()), (std::vector<std::string>{"R.TXT", "old"}));
    // The file itself is never its own output, --force or not.
    write_file(dir / "R.TXT", plain);
    // R.TQT is already there from the start of the test, so this squeeze succeeds only because of
    // --force.
    result = filecaddy_with({"--squeeze", dir / "R.TXT", "--force"});
    ASSERT_EQ(result.exit_code, 0);
    // This file stores its own name, so unpacking it beside itself would give SELF.TQT again.
    // Writing there would destroy the input, which is why --force doesn't allow it.
    write_file(dir / "SELF.TQT", sq::testing::squeeze_bytes(plain, "SELF.TQT").bytes);
    result = filecaddy_with({"--unsqueeze", dir / "SELF.TQT", "--force"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors, HasSubstr("the output would be the file itself"));
}

// Two inputs of one run that give the same output (two squeezed files
// storing one name, two files of one name squeezed into one directory):
// the second is refused, --force or not, and the first output stays as the
// first input made it.
TEST(CommandLineUnsqueeze, ASecondFileForAnOutputOfTheRunIsRefused) {
    struct Case {
        const char* work;
        std::vector<std::pair<std::string, std::string>> inputs;  // path, bytes
        const char* output;
    };
    const std::string a = sq::testing::text_like(3000, 1);
    const std::string b = sq::testing::text_like(3000, 2);
    const Case cases[] = {
        {"--expand",
         {{"A.TQT", sq::testing::squeeze_bytes(a, "SAME.TXT").bytes},
          {"B.TQT", sq::testing::squeeze_bytes(b, "SAME.TXT").bytes}},
         "SAME.TXT"},
        {"--squeeze", {{"one/notes.txt", a}, {"two/notes.txt", b}}, "notes.tqt"},
    };
    for (const Case& c : cases) {
        TempDir in, first;
        for (const auto& [path, bytes] : c.inputs) {
            std::filesystem::create_directories(std::filesystem::path(in / path).parent_path());
            write_file(in / path, bytes);
        }
        ASSERT_EQ(filecaddy_with({c.work, "-o", first.path(), in / c.inputs[0].first}).exit_code,
                  0);
        for (bool force : {false, true}) {
            SCOPED_TRACE(std::string(c.work) + (force ? " --force" : ""));
            TempDir out;
            std::vector<std::string> arguments = {c.work, "-o", out.path()};
            if (force) arguments.push_back("--force");
            for (const auto& input : c.inputs)
                arguments.push_back(in / input.first);
            const RunResult result = filecaddy_with(arguments);
            EXPECT_EQ(result.exit_code, 1);
            EXPECT_THAT(result.errors,
                        HasSubstr(std::string(c.output) +
                                  ": made from another file of this run; not replaced"));
            EXPECT_EQ(names_in(out.path()), std::vector<std::string>{c.output});
            EXPECT_TRUE(read_file(out / c.output) == read_file(first / c.output));
        }
    }
}

TEST(CommandLineFaults, AFailedReadOrWriteLeavesNoOutput) {
    // Three megabytes, so that the work takes several reads and writes. With a small file the
    // faults set for a second or third call would not be reached and the runs would succeed.
    const std::string plain = sq::testing::text_like(3 << 20, 11);
    TempDir dir;
    write_file(dir / "BIG.TXT", plain);
    write_file(dir / "BIG.TQT", sq::testing::squeeze_bytes(plain, "BIG.TXT").bytes);
    struct Case {
        const char* work;
        const char* fault;
        const char* message;
    };
    const Case cases[] = {
        {"--squeeze", "write:1:enospc", "the output cannot be written"},
        {"--squeeze", "write:1:eio", "the output cannot be written"},
        {"--squeeze", "read:3:eio", "cannot be read"},
        {"--unsqueeze", "write:2:efbig", "the output cannot be written"},
        {"--unsqueeze", "read:2:eio", "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.work) + " " + c.fault);
        TempDir out;
        RunResult result = filecaddy_with(
            {c.work, dir / (c.work[2] == 's' ? "BIG.TXT" : "BIG.TQT"), "-o", out.path()},
            {{"DOSFAULT", c.fault}});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_THAT(result.errors, HasSubstr(c.message));
        EXPECT_THAT(result.errors, HasSubstr("nothing written"));
        // The listing includes hidden files, so this rules out a leftover work file as well as a
        // partial output.
        EXPECT_EQ(names_in(out.path()), std::vector<std::string>{});
    }
}

// --force replaces an existing output only once the new one is whole: a
// write that fails leaves the old file as it was.
TEST(CommandLineFaults, AFailedForcedOutputLeavesTheOldFile) {
    const std::string plain = sq::testing::text_like(1 << 20, 12);
    TempDir dir, out;
    write_file(dir / "BIG.TXT", plain);
    write_file(dir / "BIG.TQT", sq::testing::squeeze_bytes(plain, "BIG.TXT").bytes);
    for (const char* work : {"--squeeze", "--unsqueeze"}) {
        SCOPED_TRACE(work);
        const std::string output = work[2] == 's' ? "BIG.TQT" : "BIG.TXT";
        write_file(out / output, "old bytes");
        RunResult result = filecaddy_with(
            {work, dir / (work[2] == 's' ? "BIG.TXT" : "BIG.TQT"), "-o", out.path(), "--force"},
            {{"DOSFAULT", "write:1:enospc"}});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_THAT(result.errors, HasSubstr("nothing written"));
        EXPECT_EQ(read_file(out / output), "old bytes");
        EXPECT_EQ(names_in(out.path()), std::vector<std::string>{output});
        unlink((out / output).c_str());
    }
}

// In a terminal: the progress shows on standard error once the work has
// taken a second (the fast clock moves a second at each reading), and
// SIGTERM in the middle of the work leaves no output, whole-looking or not,
// and says which file it was and that it went.  A read or a write part-way
// waits for the signal (for a squeeze the second read, after the first has
// shown the progress; for the library work the first write of the output).
TEST(CommandLineFaults, ProgressInATerminalAndASignalLeavesNoOutput) {
    TempDir dir, out;
    write_file(dir / "BIG.TXT", sq::testing::text_like(4 << 20, 5));
    ASSERT_EQ(filecaddy_with({"--squeeze", dir / "BIG.TXT"}).exit_code, 0);
    ASSERT_EQ(filecaddy_with({"--lbr", "add", dir / "L.LBR", dir / "BIG.TXT"}).exit_code, 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string output;  // the file being written when the signal comes
        bool progress;       // the progress shows before the read that waits
        const char* fault;   // the read or write that waits for the signal
    };
    const Case cases[] = {
        {{"--squeeze", dir / "BIG.TXT", "-o", out.path()}, out / "BIG.TQT", true, "read:2:hang"},
        {{"--unsqueeze", dir / "BIG.TQT", "-o", out.path()}, out / "BIG.TXT", true, "read:2:hang"},
        {{"--lbr", "add", out / "NEW.LBR", dir / "BIG.TXT"},
         out / "NEW.LBR",
         false,
         "write:1:hang"},
        {{"--lbr", "extract", dir / "L.LBR", "-o", out.path()},
         out / "BIG.TXT",
         false,
         "write:1:hang"},
        {{"--lbr", "reorganize", dir / "L.LBR", "-o", out.path()},
         out / "L.LBR",
         false,
         "write:1:hang"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        test_support::PtyOptions options;
        options.arguments = c.arguments;
        options.environment = {{"DOSCLOCK", "fast"}, {"DOSFAULT", c.fault}};
        test_support::PtySession session =
            test_support::start_in_pty(test_support::program_path("filecaddy"), options);
        if (c.progress) {
            ASSERT_TRUE(session.wait_for("%")) << session.output;
            EXPECT_THAT(session.output, HasSubstr("filecaddy: BIG."));
        }
        // The work file, hidden, is there until the signal.
        for (int tries = 0; tries < 1000 && names_in(out.path()).empty(); ++tries)
            session.wait_for("", 10);
        ASSERT_EQ(names_in(out.path()).size(), 1u) << session.output;
        EXPECT_EQ(names_in(out.path())[0][0], '.');
        kill(session.pid, SIGTERM);
        EXPECT_EQ(session.wait_exit(), 128 + SIGTERM);
        EXPECT_THAT(session.output, HasSubstr("filecaddy: ended by SIGTERM while writing " +
                                              c.output + "; the unfinished file was removed"));
        EXPECT_EQ(names_in(out.path()), std::vector<std::string>{});
    }
}

// SIGTERM just as the whole output takes its name (a new name, or one
// replaced with --force): the output stays in place, whole, and nothing
// claims it was removed.
TEST(CommandLineFaults, ASignalAsTheOutputTakesItsNameLeavesItWhole) {
    TempDir dir, reference;
    write_file(dir / "A.TXT", sq::testing::text_like(50000, 3));
    ASSERT_EQ(filecaddy_with({"--squeeze", dir / "A.TXT", "-o", reference.path()}).exit_code, 0);
    const std::string whole = read_file(reference / "A.TQT");
    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "--force" : "new");
        TempDir out;
        std::vector<std::string> arguments = {"--squeeze", dir / "A.TXT", "-o", out.path()};
        if (force) {
            write_file(out / "A.TQT", "old");
            arguments.push_back("--force");
        }
        RunResult result = filecaddy_with(arguments, {{"DOSFAULT", "rename:1:term"}});
        EXPECT_EQ(result.exit_code, 128 + SIGTERM);
        EXPECT_THAT(result.errors, Not(HasSubstr("removed"))) << result.errors;
        EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"A.TQT"});
        EXPECT_EQ(read_file(out / "A.TQT"), whole);
    }
}

// Same size of input and same fast clock as in the terminal test, so progress would be due here
// too. What keeps it quiet is that standard error is not a terminal.
TEST(CommandLineFaults, NoProgressWhenStandardErrorIsNotATerminal) {
    TempDir dir, out;
    write_file(dir / "BIG.TXT", sq::testing::text_like(4 << 20, 5));
    RunResult result =
        filecaddy_with({"--squeeze", dir / "BIG.TXT", "-o", out.path()}, {{"DOSCLOCK", "fast"}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"BIG.TQT"});
}

TEST(CommandLineArguments, UsageErrorsHelpAndVersion) {
    TempDir dir;
    write_file(dir / "A.TXT", "a");
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"--squeeze"},       {"--squeeze", dir / "A.TXT", "--unsqueeze"},
        {"--lbr"},   {"--lbr", "list"},   {"--squeeze", dir / "A.TXT", "-o"},
        {"--force"}, {"C:\\", "--bogus"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        RunResult result = filecaddy_with(arguments);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_THAT(result.errors, StartsWith("filecaddy: "));
        EXPECT_THAT(result.errors, HasSubstr("\nusage: filecaddy"));
        EXPECT_EQ(result.output, "");
    }
    // -o names a directory that is missing, or something else.
    RunResult result = filecaddy_with({"--squeeze", dir / "A.TXT", "-o", dir / "none"});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_THAT(result.errors, HasSubstr("none: does not exist"));
    result = filecaddy_with({"--squeeze", dir / "A.TXT", "-o", dir / "A.TXT"});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_THAT(result.errors, HasSubstr("A.TXT: not a directory"));
    RunResult help = filecaddy_with({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_THAT(help.output, StartsWith("usage: filecaddy [DRIVE:\\DIRECTORY [PATTERN]]\n"));
    RunResult version = filecaddy_with({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.output, "FILECADDY 1.8\n");
}

TEST(CommandLineArguments, OptionsInTheirUsualForms) {
    // Each way of writing the same options: a value joined with "=" or to
    // -o, an unambiguous abbreviation, the options before, among or after
    // the files, and "--" before a file whose name starts with "-".
    struct Case {
        std::vector<std::string> arguments;  // "OUT" stands for the output directory
        std::vector<std::string> outputs;
    };
    const Case cases[] = {
        {{"--squeeze", "A.TXT", "-o", "OUT"}, {"A.TQT"}},
        {{"--squeeze", "A.TXT", "-oOUT"}, {"A.TQT"}},
        {{"--squeeze", "A.TXT", "--output=OUT"}, {"A.TQT"}},
        {{"--squeeze", "A.TXT", "--output", "OUT"}, {"A.TQT"}},
        {{"--sq", "A.TXT", "--out=OUT"}, {"A.TQT"}},
        {{"-o", "OUT", "A.TXT", "--squeeze", "B.TXT"}, {"A.TQT", "B.TQT"}},
        {{"--squeeze", "-o", "OUT", "--", "-C.TXT", "-o"}, {"-C.TQT"}},  // no file -o
        {{"--lbr=add", "OUT/L.LBR", "A.TXT"}, {"L.LBR"}},
        {{"--lb", "add", "--f", "OUT/L.LBR", "A.TXT"}, {"L.LBR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1] + " " + c.arguments[2]);
        TempDir dir, out;
        write_file(dir / "A.TXT", "a\r\n");
        write_file(dir / "B.TXT", "b\r\n");
        write_file(dir / "-C.TXT", "c\r\n");
        RunOptions options;
        options.working_directory = dir.path();
        for (std::string argument : c.arguments) {
            if (size_t at = argument.find("OUT"); at != std::string::npos) {
                argument.replace(at, 3, out.path());
            }
            options.arguments.push_back(argument);
        }
        RunResult result =
            test_support::run_piped(test_support::program_path("filecaddy"), "", options);
        EXPECT_EQ(result.exit_code, c.arguments.back() == "-o" ? 1 : 0) << result.errors;
        EXPECT_EQ(names_in(out.path()), c.outputs);
    }
}

TEST(CommandLineArguments, ValuesAndNamesThatAreNotTheOptions) {
    TempDir dir;
    write_file(dir / "A.TXT", "a");
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        // A value joined with "=" is the whole value, even an empty one.
        {{"--squeeze", dir / "A.TXT", "--output=", dir.path()}, "filecaddy: : does not exist"},
        {{"--squeeze", dir / "A.TXT", "--force=yes"}, "unknown option --force=yes"},
        {{"--squeeze", dir / "A.TXT", "-x"}, "unknown option -x"},
        {{"--squeeze", dir / "A.TXT", "--output=.", "-o."}, "-o given twice"},
        {{"--squ", dir / "A.TXT", "--uns"}, "--uns: one kind of work at a time"},
        {{"--squeeze", dir / "A.TXT", "--o"}, "--o needs a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RunResult result = filecaddy_with(c.arguments);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_THAT(result.errors, StartsWith(std::string("filecaddy: ")));
        EXPECT_THAT(result.errors, HasSubstr(c.message));
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"A.TXT"});
    }
}

TEST(CommandLineArguments, TheTwoDosArgumentsStillStartTheList) {
    TempDir c;
    write_file(c / "ONE.TXT", "1");
    mkdir((c / "-SUB").c_str(), 0755);
    write_file(c / "-SUB/-TWO.DOC", "2");
    // The pattern starts with a dash and must still be taken as a pattern, not as an option. Two
    // dashes in the same place, as in "C:\\" "--bogus", are a usage error.
    RunResult result = run("X", {{"DOSDRIVE_C", c.path()}}, {"C:\\-SUB", "-*.DOC"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(screen_of(result), HasSubstr("-TWO.DOC"));
}

}  // namespace
}  // namespace filecaddy_test
