// command_line_library_test.cpp -- FILECADDY's --lbr actions on host
// libraries: extract and add compared byte for byte with what library mode
// makes of the same files, member names that must not leave the output
// directory, delete, undelete and reorganize, and what a failed write
// leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "filecaddy/tests/core_support.h"
#include "filecaddy/tests/library_support.h"

namespace filecaddy_test {
namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;
using ::testing::HasSubstr;

// Runs the program on libraries in temporary directories and checks its exit code, its messages
// and the bytes left on the host. Several tests do the same work twice, by keys typed into library
// mode (run_to_exit) and by --lbr actions (filecaddy_with), on separate copies that must end up
// alike. Many start from kSlots, whose slots follow the directory's own entry 0: A.TXT is entry 1
// and the deleted DEL.TXT (status 0xFE) entry 3. Stored data is padded to whole records of 128
// bytes, so expected contents go through padded().
const std::vector<Slot> kSlots = {
    {0x00, "A.TXT", std::string(300, 'a')},
    {0x00, "EMPTY", ""},
    {0xFE, "DEL.TXT", "d"},
    {0x00, "B.TXT", std::string(40000, 'b')},
};

// Each library is copied twice, since library mode works on the copy in c and the front on the one
// in shell; the two output directories must then hold the same names and the same bytes.
TEST(CommandLineLibrary, ExtractWritesWhatLibraryModeWrites) {
    std::vector<std::string> libraries = {"TEST.LBR"};
    for (const char* era : {"TURBSCR.LBR", "APZCPR2.LBR", "CPA.LBR"}) {
        // A fixture that is not there is left out, so TEST.LBR alone still gives the test
        // something to compare.
        if (test_support::era_fixture_present(era)) libraries.push_back(era);
    }
    for (const std::string& name : libraries) {
        SCOPED_TRACE(name);
        TempDir c, shell, out;
        std::string bytes =
            name == "TEST.LBR" ? make_library_bytes(2, kSlots) : read_file(era_file(name));
        write_file(c / name, bytes);
        write_file(shell / name, bytes);
        mkdir((c / "OUT").c_str(), 0755);
        run_to_exit("=OMEOUT\rUX", {{"DOSDRIVE_C", c.path()}});
        RunResult result = filecaddy_with({"--lbr", "extract", shell / name, "-o", out.path()});
        // APZCPR2.LBR holds a member that runs past its end: it is named.
        if (name == "APZCPR2.LBR") {
            // One bad member fails the run, yet the comparison below still covers the members that
            // were extracted.
            EXPECT_EQ(result.exit_code, 1);
            EXPECT_THAT(result.errors, HasSubstr("runs past the end of the library"));
        } else {
            EXPECT_EQ(result.exit_code, 0) << result.errors;
        }
        std::vector<std::string> made = names_in(c / "OUT");
        // Two empty directories would compare equal, so a run that extracted nothing has to stop
        // here.
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(names_in(out.path()), made);
        for (const std::string& member : made) {
            // Compared inside EXPECT_TRUE, so that a mismatch prints the member's name and not
            // tens of thousands of bytes.
            EXPECT_TRUE(read_file(out / member) == read_file(c / ("OUT/" + member))) << member;
        }
        EXPECT_TRUE(read_file(shell / name) == bytes) << "the library is only read";
    }
}

// A list shows each slot in directory order, the deleted one too, with its size in whole records:
// 300 bytes take 3 records, 384 bytes, and 40000 take 313, 40064 bytes.
TEST(CommandLineLibrary, ListAndChosenMembers) {
    TempDir dir, out;
    write_library(dir / "T.LBR", 2, kSlots);
    RunResult list = filecaddy_with({"--lbr", "list", dir / "T.LBR"});
    EXPECT_EQ(list.exit_code, 0) << list.errors;
    const Library lib = read_library(dir / "T.LBR");
    char crc[8];
    // Four hex digits and the NUL fit the 8 bytes. The value comes from the entry, so this checks
    // how the list prints the CRC and not the CRC itself.
    std::snprintf(crc, sizeof crc, "%04X", lib.member(fcb("A.TXT")).stored_crc());
    EXPECT_EQ(
        list.output, std::string("A.TXT               384  ") + crc +
                         "  active\n"
                         "EMPTY                 0  0000  active\n"
                         "DEL.TXT             128  " +
                         [&] {
                             char d[8];
                             // DEL.TXT's CRC is computed from its padded data instead, which ties
                             // the printed value to the contents.
                             std::snprintf(d, sizeof d, "%04X", crc_of(padded("d")));
                             return std::string(d);
                         }() +
                         "  deleted\nB.TXT             40064  " +
                         [&] {
                             char b[8];
                             std::snprintf(b, sizeof b, "%04X",
                                           lib.member(fcb("B.TXT")).stored_crc());
                             return std::string(b);
                         }() +
                         "  active\n");
    // The pattern b.* finds B.TXT although the case differs. NONE.TXT makes the exit code 1 but
    // does not keep B.TXT from being extracted.
    RunResult chosen =
        filecaddy_with({"--lbr", "extract", dir / "T.LBR", "b.*", "NONE.TXT", "-o", out.path()});
    EXPECT_EQ(chosen.exit_code, 1);
    EXPECT_THAT(chosen.errors, HasSubstr("no member NONE.TXT"));
    EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"B.TXT"});
    // B.TXT is there from the run before, and without --force a file that exists is refused as
    // output.
    RunResult again =
        filecaddy_with({"--lbr", "extract", dir / "T.LBR", "B.TXT", "-o", out.path()});
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_THAT(again.errors, HasSubstr("exists (--force replaces it)"));
}

// Output names are made from the 11 bytes of the entry, eight of name and three of type, with the
// characters DOS refuses turned into underscores. So ..\..\X. and TXT give ______X_.TXT, and
// /ETC/PAS and SWD give _ETC_PAS.SWD.
TEST(CommandLineLibrary, MemberNamesNeverLeaveTheOutputDirectory) {
    TempDir root;
    mkdir((root / "out").c_str(), 0755);
    // The names are spelled as the full 11 bytes of an entry, blanks included, to get separators,
    // dots and a device name into the directory as they stand.
    write_library(root / "EVIL.LBR", 2,
                  {{0x00, "..\\..\\X.TXT", "up", true},
                   {0x00, std::string("/ETC/PAS") + "SWD", "root", true},
                   {0x00, "PRN        ", "device", true},
                   {0x00, "..         ", "dots", true},
                   {0x00, "PLAIN   TXT", "plain", true}});
    RunResult result = filecaddy_with({"--lbr", "extract", root / "EVIL.LBR", "-o", root / "out"});
    // The member of dots leaves no usable name, so it is passed over and fails the run, while the
    // other four are extracted.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors, HasSubstr("... is not a valid DOS file name; not extracted"));
    EXPECT_EQ(names_in(root / "out"),
              (std::vector<std::string>{"PLAIN.TXT", "PRN_", "_ETC_PAS.SWD", "______X_.TXT"}));
    EXPECT_EQ(read_file(root / "out/PRN_"), padded("device"));
    // out lies inside root so that a file written one level up would show in this list.
    EXPECT_EQ(names_in(root.path()), (std::vector<std::string>{"EVIL.LBR", "out"}));
}

// Control bytes in names from outside (members, host paths) reach the
// terminal as visible characters, never as the sequences that set a
// window's title or clear the screen.
TEST(CommandLineLibrary, ControlBytesOfNamesAreShownVisibly) {
    TempDir dir, out;
    write_library(
        dir / "CTL.LBR", 1,
        {{0x00, "\x1b]0;X\x07  TXT", "title", true}, {0x00, "\x1b[2J       ", "clear", true}});
    // This file does not exist: the error message that names it is what would carry the control
    // bytes to the terminal.
    const std::string strange = dir / "\x1b[2J\x7f.tqt";
    const std::vector<std::vector<std::string>> runs = {
        {"--lbr", "list", dir / "CTL.LBR"},
        {"--lbr", "extract", dir / "CTL.LBR", "-o", out.path()},
        {"--lbr", "extract", dir / "CTL.LBR", "\x1b[2J"},
        {"--unsqueeze", strange},
        {"--squeeze", strange},
    };
    for (const std::vector<std::string>& arguments : runs) {
        SCOPED_TRACE(arguments[1]);
        const RunResult result = filecaddy_with(arguments);
        const std::string shown = result.output + result.errors;
        // These are the raw control bytes used in the names above. Finding none of them is not
        // enough, since a run that printed no name would pass too; the next check wants ^[ to
        // prove that the name was shown.
        EXPECT_EQ(shown.find_first_of("\x1b\x07\x7f"), std::string::npos) << shown;
        EXPECT_THAT(shown, HasSubstr("^[")) << shown;
    }
    // A control byte is shown as ^ and the character with bit 0x40 flipped: 0x1b as ^[, 0x07 as ^G
    // and 0x7f as ^?. The runs are picked by index here, so their order in the table matters.
    EXPECT_THAT(filecaddy_with(runs[0]).output, HasSubstr("^[]0;X^G.TXT "));
    EXPECT_THAT(filecaddy_with(runs[3]).errors, HasSubstr("^[[2J^?.tqt: no such file"));
}

// A member name with a byte of 0x80 or above is listed as the host shows
// its code page 437 glyph (0x81 is u with two dots) and extracted, by
// library mode and the front alike, under the name the one rule for stored
// names gives it: bit 7 is a CP/M file attribute there, and 0x01 is left.
TEST(CommandLineLibrary, CodePageMemberNamesAsLibraryModeWritesThem) {
    TempDir c, shell, out;
    const std::string bytes = make_library_bytes(1, {{0x00, "GR\x81N    TXT", "green", true}});
    write_file(c / "CP.LBR", bytes);
    write_file(shell / "CP.LBR", bytes);
    mkdir((c / "OUT").c_str(), 0755);
    run_to_exit("=OEOUT\rX", {{"DOSDRIVE_C", c.path()}});
    // Pins library mode's own result first, since the comparison below proves nothing if both
    // sides are wrong in the same way. 0x81 without bit 7 is 0x01, a control byte, and that
    // becomes the underscore.
    ASSERT_EQ(names_in(c / "OUT"), std::vector<std::string>{"GR_N.TXT"});
    RunResult result = filecaddy_with({"--lbr", "extract", shell / "CP.LBR", "-o", out.path()});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_EQ(names_in(out.path()), names_in(c / "OUT"));
    // The list keeps all 8 bits of the name, unlike extraction, so the same member reads
    // differently here than in the output directory.
    RunResult list = filecaddy_with({"--lbr", "list", shell / "CP.LBR"});
    EXPECT_THAT(list.output, ::testing::StartsWith("GR\u00fcN.TXT "));
}

// Both sides start from the same library bytes and add the same four files, so the two results can
// be compared whole, directory and data together.
TEST(CommandLineLibrary, AddWritesWhatLibraryModeWrites) {
    TempDir c, b, shell;
    const std::string start = make_library_bytes(2, {{0x00, "OLD.TXT", "old"}});
    write_file(c / "A.LBR", start);
    write_file(shell / "A.LBR", start);
    mkdir((b / "SRC").c_str(), 0755);
    // The sizes lie around the record limits: nothing, exactly two records (256), three with the
    // last part filled (300), and 158 with 4 bytes in the last (20100).
    const std::vector<std::pair<std::string, std::string>> files = {
        {"EMPTY.DAT", ""},
        {"README", std::string(256, 'r')},
        {"SHORT.TXT", std::string(300, 's')},
        {"TWO.BLK", std::string(20100, 't')},
    };
    std::vector<std::string> arguments = {"--lbr", "add", shell / "A.LBR"};
    // The front is given the files in the order of this table, which is sorted by name. As whole
    // libraries are compared, library mode has to add them in the same order, so a file put out of
    // order here could break the match.
    for (const auto& [name, bytes] : files) {
        write_file(b / ("SRC/" + name), bytes);
        write_file(shell / name, bytes);
        arguments.push_back(shell / name);
    }
    run_to_exit("=OAB:\\SRC\rT*.*\r\x1bX", {{"DOSDRIVE_C", c.path()}, {"DOSDRIVE_B", b.path()}});
    RunResult result = filecaddy_with(arguments);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_TRUE(read_file(shell / "A.LBR") == read_file(c / "A.LBR"));
    // A name already there is replaced only with --force.
    write_file(shell / "README", "new text");
    // README was stored by the add above, so this run meets a name that is taken and fails.
    result = filecaddy_with({"--lbr", "add", shell / "A.LBR", shell / "README"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors, HasSubstr("README is in the library already"));
    result = filecaddy_with({"--lbr", "add", shell / "A.LBR", shell / "README", "--force"});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    // Reading README back through the directory shows that the name now leads to the new data, and
    // that the directory CRC was brought up to date with the replaced entry.
    const Library lib = read_library(shell / "A.LBR");
    EXPECT_TRUE(lib.directory_crc_holds());
    EXPECT_EQ(lib.data(lib.member(fcb("README"))), padded("new text"));
}

// lsar (Debian's unar) as a second reader that knows nothing of ours: its
// test of every member against the CRC in its entry.  Empty when it is not
// installed.
std::string lsar_test(const std::string& library) {
    if (!file_exists("/usr/bin/lsar")) return "";
    RunOptions options;
    options.arguments = {"-t", library};
    RunResult result = test_support::run_piped("/usr/bin/lsar", "", options);
    // A failing run adds text here even if it printed nothing, so it cannot be taken for an lsar
    // that is not installed, whose empty answer makes the callers skip their check.
    return result.output +
           (result.exit_code == 0 ? "" : "exit " + std::to_string(result.exit_code));
}

// Made, added to, deleted from and reorganized by library mode on one side
// and by the front on the other, a library is the same bytes, and readers
// other than ours take it.
TEST(CommandLineLibrary, LibraryModeAndTheFrontWriteTheSameLibrary) {
    TempDir c, b, shell;
    mkdir((b / "SRC").c_str(), 0755);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"A.TXT", std::string(300, 'a')},
        {"EMPTY.DAT", ""},
        {"README", std::string(256, 'r')},
        {"TWO.BLK", std::string(20100, 't')},
    };
    // The arguments grow in the order of the table, the order in which the members must stand in
    // both libraries for the bytes to match.
    std::vector<std::string> add = {"--lbr", "add", shell / "NEW.LBR"};
    for (const auto& [name, bytes] : files) {
        write_file(b / ("SRC/" + name), bytes);
        write_file(shell / name, bytes);
        add.push_back(shell / name);
    }
    // Kept for both key runs: the second one works on the library that the first left on drive C.
    const std::map<std::string, std::string> drives = {{"DOSDRIVE_C", c.path()},
                                                       {"DOSDRIVE_B", b.path()}};
    // The front makes room for 31 members at least.
    run_to_exit("=.NEW.LBR\r31\rAB:\\SRC\rT*.*\r\x1bX", drives);
    RunResult result = filecaddy_with(add);
    // The rest of the test reads and changes this library, so a failed add ends it here.
    ASSERT_EQ(result.exit_code, 0) << result.errors;

    const std::string made = read_file(c / "NEW.LBR");
    EXPECT_TRUE(read_file(shell / "NEW.LBR") == made);
    const Library lib(made);
    // 31 slots and the directory's own entry 0 make 32 entries, which fill 8 records of four.
    // Entry 0 is told by its name of 11 blanks.
    ASSERT_EQ(lib.entries.size(), 32u);
    EXPECT_EQ(lib.entries[0].name, std::string(11, ' '));
    EXPECT_TRUE(lib.directory_crc_holds());
    for (const auto& [name, bytes] : files) {
        const Entry e = lib.member(fcb(name));
        EXPECT_EQ(lib.data(e), padded(bytes)) << name;
        // The CRC covers the padded records and not the file's own length: README's 256 bytes need
        // no padding, while A.TXT's 300 are summed as 384.
        EXPECT_EQ(e.stored_crc(), crc_of(padded(bytes))) << name;
    }
    const std::string checked = lsar_test(shell / "NEW.LBR");
    // Checked just where lsar is installed. The empty member counts as passed too, hence 4 for the
    // four files.
    if (!checked.empty()) {
        EXPECT_THAT(checked, HasSubstr("4 passed, 0 failed.")) << checked;
    }

    // A.TXT is the member at the pointer; R keeps 31 slots in place.
    run_to_exit("=ODR31\rC:\\\rX", drives);
    // Delete marks the entry, and the reorganize that follows gives the space back, so the front
    // needs both steps to reach the bytes that the keys above made.
    result = filecaddy_with({"--lbr", "delete", shell / "NEW.LBR", "A.TXT"});
    ASSERT_EQ(result.exit_code, 0) << result.errors;
    result = filecaddy_with({"--lbr", "reorganize", shell / "NEW.LBR"});
    ASSERT_EQ(result.exit_code, 0) << result.errors;
    const std::string packed = read_file(c / "NEW.LBR");
    EXPECT_TRUE(read_file(shell / "NEW.LBR") == packed);
    EXPECT_EQ(Library(packed).active().size(), 3u);
    // A.TXT's three records are gone while the directory keeps its size, so the library must be
    // shorter.
    EXPECT_LT(packed.size(), made.size());
    // This time the copy library mode made is given to lsar; the two were just found equal.
    const std::string rechecked = lsar_test(c / "NEW.LBR");
    if (!rechecked.empty()) {
        EXPECT_THAT(rechecked, HasSubstr("3 passed, 0 failed.")) << rechecked;
    }
}

// new.lbr does not exist yet, so add makes it. A long host name is stored in a short form: "a long
// name.text" loses its blanks, keeps six letters before ~1, and has its type cut to three, which
// gives ALONGN~1.TEX.
TEST(CommandLineLibrary, AddMakesANewLibraryWithLongHostNamesAsTheListShowsThem) {
    TempDir dir;
    write_file(dir / "a long name.text", "long");
    write_file(dir / "short.txt", "short");
    RunResult result = filecaddy_with(
        {"--lbr", "add", dir / "new.lbr", dir / "a long name.text", dir / "short.txt"});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    const Library lib = read_library(dir / "new.lbr");
    EXPECT_TRUE(lib.directory_crc_holds());
    EXPECT_EQ(lib.data(lib.member(fcb("ALONGN~1.TEX"))), padded("long"));
    EXPECT_EQ(lib.data(lib.member(fcb("SHORT.TXT"))), padded("short"));
    RunResult list = filecaddy_with({"--lbr", "list", dir / "new.lbr"});
    EXPECT_THAT(list.output, HasSubstr("ALONGN~1.TEX"));
}

// Follows the status byte through one library: A.TXT is deleted, DEL.TXT is brought back, and
// reorganize then drops what is still deleted. Each step works on the file the step before it
// left, so their order matters.
TEST(CommandLineLibrary, DeleteUndeleteAndReorganize) {
    TempDir dir, out;
    write_library(dir / "T.LBR", 2, kSlots);
    RunResult result = filecaddy_with({"--lbr", "delete", dir / "T.LBR", "A.TXT"});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_EQ(read_library(dir / "T.LBR").entries[1].status, 0xFE);
    // GONE.TXT fails the run, but DEL.TXT named beside it is still brought back, as the status of
    // entry 3 shows below.
    result = filecaddy_with({"--lbr", "undelete", dir / "T.LBR", "DEL.TXT", "GONE.TXT"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors, HasSubstr("no member GONE.TXT"));
    Library lib = read_library(dir / "T.LBR");
    // The status bytes are part of the directory the CRC covers, so a changed status without a new
    // CRC would fail here.
    EXPECT_TRUE(lib.directory_crc_holds());
    EXPECT_EQ(lib.entries[3].status, 0x00);
    // Into another directory the old library stays; in place it is replaced.
    const std::string before = read_file(dir / "T.LBR");
    result = filecaddy_with({"--lbr", "reorganize", dir / "T.LBR", "-o", out.path()});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_TRUE(read_file(dir / "T.LBR") == before);
    result = filecaddy_with({"--lbr", "reorganize", dir / "T.LBR"});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    // Both ways of reorganizing started from the same bytes, so they must give the same library.
    EXPECT_TRUE(read_file(dir / "T.LBR") == read_file(out / "T.LBR"));
    lib = read_library(dir / "T.LBR");
    EXPECT_TRUE(lib.directory_crc_holds());
    std::vector<std::string> members;
    for (const Entry& e : lib.active())
        members.push_back(e.name);
    // A.TXT, deleted above, is gone. The others keep their order, and DEL.TXT is among them
    // because it was brought back before the reorganize.
    EXPECT_EQ(members, (std::vector<std::string>{fcb("EMPTY"), fcb("DEL.TXT"), fcb("B.TXT")}));
    EXPECT_EQ(lib.data(lib.member(fcb("B.TXT"))), padded(std::string(40000, 'b')));
    EXPECT_LT(lib.bytes.size(), before.size());
    // The rebuilt library took the old one's place and no working file stayed beside it.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"T.LBR"});
}

// Each case makes a write of the program fail through DOSFAULT. The library must then be byte for
// byte what it was, which is also what lets the three cases share it.
TEST(CommandLineLibrary, FailedWritesLeaveTheLibraryAsItWas) {
    TempDir dir, out;
    write_library(dir / "T.LBR", 2, kSlots);
    write_file(dir / "NEW.TXT", std::string(5000, 'n'));
    const std::string before = read_file(dir / "T.LBR");
    struct Case {
        std::vector<std::string> arguments;
        const char* fault;
    };
    // A fault names the call, which one of them fails, and the error: write:2:eio lets the first
    // write through and fails the second, so the reorganize is stopped when part of its output is
    // already written.
    const Case cases[] = {
        {{"--lbr", "add", dir / "T.LBR", dir / "NEW.TXT"}, "write:1:enospc"},
        {{"--lbr", "reorganize", dir / "T.LBR"}, "write:2:eio"},
        {{"--lbr", "extract", dir / "T.LBR", "-o", out.path()}, "write:1:enospc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        RunResult result = filecaddy_with(c.arguments, {{"DOSFAULT", c.fault}});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_TRUE(read_file(dir / "T.LBR") == before) << result.errors;
        // No half-made library or other working file may stay behind either.
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"NEW.TXT", "T.LBR"}));
    }
    // A.TXT met the failing first write and the later writes worked, so the members after it came
    // out. DEL.TXT is missing because it is deleted, not because of the fault.
    EXPECT_EQ(names_in(out.path()), (std::vector<std::string>{"B.TXT", "EMPTY"}))
        << "the member that failed is not there; the walk went on";
}

// An add that made a new library for nothing leaves nothing behind.
TEST(CommandLineLibrary, AnAddThatAddsNothingMakesNoLibrary) {
    TempDir dir;
    mkdir((dir / "sub").c_str(), 0755);
    // Each of the two files is refused for a reason of its own, and both reasons are checked, so
    // the add has to go on to the second after the first has failed.
    RunResult result =
        filecaddy_with({"--lbr", "add", dir / "NEW.LBR", dir / "missing.txt", dir / "sub"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors, HasSubstr("missing.txt: no such file"));
    EXPECT_THAT(result.errors, HasSubstr("sub: is a directory"));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"sub"});
}

// Reorganized through a link, the library the link leads to is rebuilt in
// its place, keeping its mode; the link stays a link.
TEST(CommandLineLibrary, ReorganizeThroughALinkRebuildsWhatItLeadsTo) {
    TempDir dir;
    mkdir((dir / "real").c_str(), 0755);
    write_library(dir / "real/T.LBR", 2, kSlots);
    // A mode other than the usual 0644, so that a rebuilt file given a default one would be
    // noticed below.
    chmod((dir / "real/T.LBR").c_str(), 0640);
    const std::string before = read_file(dir / "real/T.LBR");
    // The target is relative, so it is resolved from the link's directory and not from where the
    // program runs.
    ASSERT_EQ(symlink("real/T.LBR", (dir / "L.LBR").c_str()), 0);
    RunResult result = filecaddy_with({"--lbr", "reorganize", dir / "L.LBR"});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "L.LBR"));
    // The rebuilt file replaced the old one in real and left nothing else beside it.
    EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"T.LBR"});
    const Library lib = read_library(dir / "real/T.LBR");
    // Smaller because the deleted DEL.TXT lost its record.
    EXPECT_LT(lib.bytes.size(), before.size());
    EXPECT_TRUE(lib.directory_crc_holds());
    EXPECT_EQ(lib.data(lib.member(fcb("B.TXT"))), padded(std::string(40000, 'b')));
    struct stat st;
    ASSERT_EQ(stat((dir / "real/T.LBR").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A read-only library is not rebuilt, whoever runs the program.
    chmod((dir / "real/T.LBR").c_str(), 0444);
    // Taken anew, since the library was rebuilt above; these are the bytes the refused run must
    // leave.
    const std::string packed = read_file(dir / "real/T.LBR");
    result = filecaddy_with({"--lbr", "reorganize", dir / "L.LBR"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors, HasSubstr("L.LBR: cannot be changed"));
    EXPECT_TRUE(read_file(dir / "real/T.LBR") == packed);
}

// A library the user may not change (no write permission, or the DOS
// read-only attribute) is changed by no action, whoever runs the program;
// it is still read.
TEST(CommandLineLibrary, AReadOnlyLibraryIsNotChanged) {
    TempDir dir, out;
    write_file(dir / "NEW.TXT", "new");
    struct Case {
        const char* how;
        mode_t mode;
        const char* attribute;  // user.DOSATTRIB, or nullptr
    };
    // Each case carries one of the two marks alone: mode 0444 with no attribute, and 0x21, which
    // has the DOS read-only bit 0x01, on a file whose owner may write it on the host.
    const Case cases[] = {{"mode", 0444, nullptr}, {"attribute", 0644, "0x21"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The library is written first and marked afterwards, as the marks could stand in the way
        // of writing it.
        write_library(dir / "T.LBR", 2, kSlots);
        if (c.attribute != nullptr) {
            ASSERT_EQ(setxattr((dir / "T.LBR").c_str(), "user.DOSATTRIB", c.attribute,
                               std::strlen(c.attribute), 0),
                      0);
        }
        ASSERT_EQ(chmod((dir / "T.LBR").c_str(), c.mode), 0);
        const std::string before = read_file(dir / "T.LBR");
        // A.TXT is active and DEL.TXT deleted in kSlots, so each of these would have something to
        // change if it were allowed to.
        const std::vector<std::vector<std::string>> changes = {
            {"--lbr", "add", dir / "T.LBR", dir / "NEW.TXT"},
            {"--lbr", "delete", dir / "T.LBR", "A.TXT"},
            {"--lbr", "undelete", dir / "T.LBR", "DEL.TXT"},
            {"--lbr", "reorganize", dir / "T.LBR"},
        };
        for (const std::vector<std::string>& arguments : changes) {
            SCOPED_TRACE(arguments[1]);
            const RunResult result = filecaddy_with(arguments);
            EXPECT_EQ(result.exit_code, 1);
            EXPECT_THAT(result.errors, HasSubstr("T.LBR: cannot be changed"));
            EXPECT_TRUE(read_file(dir / "T.LBR") == before);
        }
        const RunResult extracted =
            filecaddy_with({"--lbr", "extract", dir / "T.LBR", "A.TXT", "-o", out.path()});
        EXPECT_EQ(extracted.exit_code, 0) << extracted.errors;
        // Without --force the extraction of the next case would be refused if A.TXT stayed in out.
        std::filesystem::remove(out / "A.TXT");
        chmod((dir / "T.LBR").c_str(), 0644);
        // Removing the file takes its mode and its extended attribute along, so no mark reaches
        // the next case.
        std::filesystem::remove(dir / "T.LBR");
    }
}

// What is not a regular file is refused at once, never waited on.
TEST(CommandLineLibrary, AFifoIsRefused) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "F.LBR").c_str(), 0644), 0);
    write_file(dir / "A.TXT", "a");
    write_library(dir / "T.LBR", 1, {});
    // The FIFO is tried as the library, as a file to add to a sound library, and as the input of
    // both squeeze actions.
    const std::vector<std::vector<std::string>> runs = {
        {"--lbr", "list", dir / "F.LBR"},
        {"--lbr", "add", dir / "F.LBR", dir / "A.TXT"},
        {"--lbr", "add", dir / "T.LBR", dir / "F.LBR"},
        {"--unsqueeze", dir / "F.LBR"},
        {"--squeeze", dir / "F.LBR"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        RunResult result = filecaddy_with(arguments);
        // Nothing writes to the FIFO, so a plain blocking open for reading would wait until the
        // run is timed out.
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_THAT(result.errors, HasSubstr("F.LBR: not a regular file"));
    }
}

// The era's members whose CP/M names DOS refuses ('+', '/', a device
// name) are extracted under the usable names the one rule for stored names
// gives them, by library mode and by the front alike, and the line says
// both names.
TEST(CommandLineLibrary, EraMembersWithCpmNamesExtractUnderUsableNames) {
    struct Case {
        const char* library;
        std::vector<std::pair<std::string, std::string>> members;  // stored (11 bytes), file
        const char* line;
        const char* note;
    };
    // The stored names are the 11 bytes of the entry without the dot: HEB/BRADFOR is HEB/BRAD.FOR,
    // whose slash becomes an underscore in HEB_BRAD.FOR. CON is a device name even with a type
    // after it, so it becomes CON_.
    const Case cases[] = {
        {"WIPE12.LBR",
         {{"WIPE12  COM", "WIPE12.COM"},
          {"WIPE12+ AQM", "WIPE12_.AQM"},
          {"WIPE12+ COM", "WIPE12_.COM"},
          {"WIPE12+ DQC", "WIPE12_.DQC"}},
         "\nExtracting --> WIPE12+.COM As WIPE12_.COM",
         "WIPE12+.COM extracted as WIPE12_.COM"},
        {"BRAD-HEB.LBR",
         {{"FONTY   BIN", "FONTY.BIN"},
          {"HEB/BRADFOR", "HEB_BRAD.FOR"},
          {"HEB/BRADINF", "HEB_BRAD.INF"},
          {"HEBR/ENGTXT", "HEBR_ENG.TXT"},
          {"SHALOM     ", "SHALOM"}},
         "\nExtracting --> HEB/BRAD.INF As HEB_BRAD.INF",
         "HEB/BRAD.INF extracted as HEB_BRAD.INF"},
        {"DBCONV.LBR",
         {{"CON     CZD", "CON_.CZD"}},
         "\nExtracting --> CON.CZD As CON_.CZD",
         "CON.CZD extracted as CON_.CZD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        if (!test_support::era_fixture_present(c.library)) continue;
        TempDir drive, shell, out;
        const std::string bytes = read_file(era_file(c.library));
        write_file(drive / c.library, bytes);
        write_file(shell / c.library, bytes);
        mkdir((drive / "OUT").c_str(), 0755);
        const std::string shown =
            run_to_exit(std::string("=OMEOUT\rUX"), {{"DOSDRIVE_C", drive.path()}});
        EXPECT_THAT(shown, HasSubstr(c.line));
        const RunResult front =
            filecaddy_with({"--lbr", "extract", shell / c.library, "-o", out.path()});
        // A changed name is a note and not a failure: it goes to the error output, but the exit
        // code stays 0.
        EXPECT_EQ(front.exit_code, 0) << front.errors;
        EXPECT_THAT(front.errors, HasSubstr(c.note));
        const Library lib(bytes);
        for (const auto& [stored, file] : c.members) {
            const std::string data = lib.data(lib.member(stored));
            // Without this, an entry with no data could match two empty files and the comparisons
            // below would prove nothing.
            EXPECT_FALSE(data.empty()) << stored;
            EXPECT_TRUE(read_file(drive / ("OUT/" + file)) == data) << file;
            EXPECT_TRUE(read_file(out / file) == data) << file;
        }
        EXPECT_EQ(names_in(out.path()), names_in(drive / "OUT"));
        // As many files as active members: none was left out, and no two ended up under the same
        // name.
        EXPECT_EQ(names_in(out.path()).size(), lib.active().size());
    }
}

// A library cut off part-way: each member that runs past its end is named
// with the reason, the others are extracted, and the run fails.
TEST(CommandLineLibrary, ATruncatedLibraryNamesEachMemberNotExtracted) {
    TempDir dir, out;
    const std::string whole = make_library_bytes(1, {{0x00, "A.TXT", std::string(300, 'a')},
                                                     {0x00, "B.TXT", std::string(5000, 'b')},
                                                     {0x00, "C.TXT", std::string(200, 'c')}});
    // The directory's one record and A.TXT's three make 4 records, so a cut after 10 leaves 6 of
    // the 40 that B.TXT needs and nothing of C.TXT. Both get the same reason, though one begins
    // before the cut and the other after it.
    write_file(dir / "CUT.LBR", whole.substr(0, 10 * kRecord));
    const RunResult result =
        filecaddy_with({"--lbr", "extract", dir / "CUT.LBR", "-o", out.path()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors, HasSubstr("B.TXT runs past the end of the library (cut off?); "
                                         "not extracted"));
    EXPECT_THAT(result.errors, HasSubstr("C.TXT runs past the end of the library"));
    EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"A.TXT"});
    EXPECT_TRUE(read_file(dir / "CUT.LBR") == whole.substr(0, 10 * kRecord));
}

// `*` names every member, as `*.*` does.
TEST(CommandLineLibrary, AStarIsEveryMember) {
    TempDir dir, out;
    write_library(dir / "T.LBR", 2, kSlots);
    const RunResult result =
        filecaddy_with({"--lbr", "extract", dir / "T.LBR", "*", "-o", out.path()});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    // DEL.TXT is not among them: a star takes the active members and leaves the deleted one alone,
    // without failing the run.
    EXPECT_EQ(names_in(out.path()), (std::vector<std::string>{"A.TXT", "B.TXT", "EMPTY"}));
}

// A member is named as the list prints it, whatever CP/M characters its
// name holds ('+', '/'), in either case; wildcards keep the list's rules.
TEST(CommandLineLibrary, MembersAreNamedAsTheListPrintsThem) {
    TempDir dir;
    write_library(dir / "T.LBR", 2,
                  {{0x00, "WIPE12+.COM", "plus"},
                   {0x00, "HEB/BRAD.INF", "slash"},
                   {0x00, "SHALOM", "bare"},
                   {0x00, "WIPE12.COM", "plain"}});
    struct Case {
        const char* name;
        std::vector<std::string> listed;  // the names of the lines printed
    };
    // Names are matched as listed, so the output name HEB_BRAD.INF finds nothing, and
    // TOOLONGNAME.COM is not cut to eight letters to fit a member. WIPE12?.COM finds WIPE12.COM as
    // well, since the ? also matches where a name has already ended.
    const Case cases[] = {
        {"WIPE12+.COM", {"WIPE12+.COM"}},
        {"wipe12+.com", {"WIPE12+.COM"}},
        {"HEB/BRAD.INF", {"HEB/BRAD.INF"}},
        {"heb/*.*", {"HEB/BRAD.INF"}},
        {"WIPE12?.COM", {"WIPE12+.COM", "WIPE12.COM"}},
        {"*.COM", {"WIPE12+.COM", "WIPE12.COM"}},
        {"shalom", {"SHALOM"}},
        {"*", {"WIPE12+.COM", "HEB/BRAD.INF", "SHALOM", "WIPE12.COM"}},
        {"HEB_BRAD.INF", {}},
        {"TOOLONGNAME.COM", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult list = filecaddy_with({"--lbr", "list", dir / "T.LBR", c.name});
        std::vector<std::string> listed;
        std::istringstream lines(list.output);
        // A line begins with the member's name and the first blank ends it, so the size, CRC and
        // status are cut off.
        for (std::string line; std::getline(lines, line);)
            listed.push_back(line.substr(0, line.find(' ')));
        EXPECT_EQ(listed, c.listed);
        // A name that finds no member fails the run, so an empty list goes with exit code 1.
        EXPECT_EQ(list.exit_code, c.listed.empty() ? 1 : 0) << list.errors;
    }
    const std::string before = read_file(dir / "T.LBR");
    RunResult deleted = filecaddy_with({"--lbr", "delete", dir / "T.LBR", "HEB/BRAD.INF"});
    EXPECT_EQ(deleted.exit_code, 0) << deleted.errors;
    // Entry 0 is the directory itself, so the second slot is entry 2.
    EXPECT_EQ(read_library(dir / "T.LBR").entries[2].status, 0xFE);
    TempDir out;
    RunResult extracted =
        filecaddy_with({"--lbr", "extract", dir / "T.LBR", "WIPE12+.COM", "-o", out.path()});
    EXPECT_EQ(extracted.exit_code, 0) << extracted.errors;
    // The member is chosen by its CP/M name but written under the DOS name made from it.
    EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"WIPE12_.COM"});
    EXPECT_EQ(read_file(out / "WIPE12_.COM"), padded("plus"));
}

// Two members whose CP/M names become one DOS name: the second is not put
// over the first, --force or not.
TEST(CommandLineLibrary, TwoMembersOfOneOutputNameKeepTheFirst) {
    TempDir dir;
    write_library(dir / "T.LBR", 1, {{0x00, "A+.COM", "plus"}, {0x00, "A/.COM", "slash"}});
    // Both + and / become an underscore, so both members ask for A_.COM. Each pass has a new out,
    // which makes the clash one between the two members and not with a file left by the pass
    // before.
    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "--force" : "");
        TempDir out;
        std::vector<std::string> arguments = {"--lbr", "extract", dir / "T.LBR", "-o", out.path()};
        if (force) arguments.push_back("--force");
        const RunResult result = filecaddy_with(arguments);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_THAT(result.errors,
                    HasSubstr("A_.COM: made from another file of this run; not replaced"));
        EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"A_.COM"});
        EXPECT_EQ(read_file(out / "A_.COM"), padded("plus"));
    }
}

// --force never puts a member in the place of a directory, and says why
// (the directory was there all along, not made meanwhile).
TEST(CommandLineLibrary, AForcedOutputNamedAsADirectoryIsRefused) {
    TempDir dir, out;
    write_library(dir / "T.LBR", 1, {{0x00, "A.TXT", "a"}});
    mkdir((out / "A.TXT").c_str(), 0755);
    // A file inside shows afterwards that the directory was neither emptied nor replaced.
    write_file(out / "A.TXT/KEEP", "kept");
    const RunResult result =
        filecaddy_with({"--lbr", "extract", "--force", dir / "T.LBR", "-o", out.path()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.errors, HasSubstr("A.TXT: cannot be put in place"));
    EXPECT_EQ(read_file(out / "A.TXT/KEEP"), "kept");
    EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"A.TXT"});
}

// Two files of one add that the list names alike: --force replaces a
// member the library held, never one this add stored.
TEST(CommandLineLibrary, TwoFilesOfOneMemberNameKeepTheFirst) {
    TempDir dir;
    mkdir((dir / "one").c_str(), 0755);
    mkdir((dir / "two").c_str(), 0755);
    write_file(dir / "one/a.txt", "first");
    write_file(dir / "two/a.txt", "second");
    write_library(dir / "OLD.LBR", 1, {{0x00, "A.TXT", "old"}});
    // NEW.LBR does not exist, so the first file makes the member there. In OLD.LBR the first file
    // replaces the old member, as --force allows, and the second must still be refused.
    for (const char* library : {"NEW.LBR", "OLD.LBR"}) {
        SCOPED_TRACE(library);
        const RunResult result = filecaddy_with(
            {"--lbr", "add", "--force", dir / library, dir / "one/a.txt", dir / "two/a.txt"});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_THAT(result.errors, HasSubstr("two/a.txt: A.TXT was added from another file of "
                                             "this run; not replaced"));
        const Library lib = read_library(dir / library);
        // One active member is left in either library: the old A.TXT no longer counts beside the
        // one that replaced it.
        EXPECT_EQ(lib.active().size(), 1u);
        EXPECT_EQ(lib.data(lib.member(fcb("A.TXT"))), padded("first"));
    }
}

// reorganize keeps the number of slots unless --slots gives another: more
// for a full library, fewer down to what its members need.
TEST(CommandLineLibrary, ReorganizeWithAnotherNumberOfSlots) {
    TempDir dir;
    // 7 slots: 3 active members, 1 deleted, 3 free; at least 4 needed.
    write_library(dir / "T.LBR", 2, kSlots);
    struct Case {
        std::vector<std::string> slots;
        int exit_code;
        size_t entries;  // of the library afterwards
        const char* message;
    };
    // The cases run in order on one library, each on what the one before left. 20 slots and entry
    // 0 make 21 entries, filled up to whole records of four, 24; 4 slots make 5 and so 8. The
    // refused counts and the last case, which gives none, leave those 8.
    const Case cases[] = {
        {{"--slots", "20"}, 0, 24, ""},
        {{"--slots=4"}, 0, 8, ""},
        {{"--slots", "3"}, 1, 8, "T.LBR: needs at least 4 slots"},
        {{"--slots", "257"}, 2, 8, "--slots needs a number of slots from 1 to 256"},
        {{"--slots", "many"}, 2, 8, "--slots needs a number of slots from 1 to 256"},
        {{"--slots"}, 2, 8, "--slots needs a number of slots from 1 to 256"},
        {{}, 0, 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slots.empty() ? "kept" : c.slots.back());
        std::vector<std::string> arguments = {"--lbr", "reorganize", dir / "T.LBR"};
        arguments.insert(arguments.end(), c.slots.begin(), c.slots.end());
        const RunResult result = filecaddy_with(arguments);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.errors;
        // An empty message is found in any text, so for the cases that succeed this checks
        // nothing.
        EXPECT_THAT(result.errors, HasSubstr(c.message));
        const Library lib = read_library(dir / "T.LBR");
        EXPECT_EQ(lib.entries.size(), c.entries);
        // The first case already drops the deleted member; the three active ones must come through
        // all the cases, refused ones included.
        EXPECT_EQ(lib.active().size(), 3u);
        EXPECT_TRUE(lib.directory_crc_holds());
    }
    // Given with another action, --slots is a usage error and is not passed over in silence.
    const RunResult other = filecaddy_with({"--lbr", "list", dir / "T.LBR", "--slots", "9"});
    EXPECT_EQ(other.exit_code, 2);
    EXPECT_THAT(other.errors, HasSubstr("--slots is for --lbr reorganize"));
}

// A library whose every slot holds a member is reorganized into as many
// slots: the rule that N must be at least what the members need (entry 0
// counted) is for an N given with --slots.
TEST(CommandLineLibrary, ReorganizeKeepsTheSlotsOfAFullLibrary) {
    TempDir dir;
    std::vector<Slot> slots;
    // A to G are seven members, which with entry 0 fill the 8 entries of two directory records. At
    // 130 bytes each one takes two records of data.
    for (char c = 'A'; c < 'H'; ++c)
        slots.push_back({0x00, std::string(1, c) + ".TXT", std::string(130, c)});
    write_library(dir / "T.LBR", 2, slots);
    const RunResult result = filecaddy_with({"--lbr", "reorganize", dir / "T.LBR"});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    const Library lib = read_library(dir / "T.LBR");
    // With entry 0 counted the members need 8, more than the 7 slots there are, so the rule for a
    // given N would refuse this library if it were applied here.
    EXPECT_EQ(lib.entries.size(), 8u);
    EXPECT_EQ(lib.active().size(), 7u);
    EXPECT_TRUE(lib.directory_crc_holds());
}

// Exit code 1 stands for a library that cannot be used, and 2 for a command line that is wrong.
TEST(CommandLineLibrary, RefusedLibrariesAndUsage) {
    TempDir dir;
    write_file(dir / "NOT.LBR", std::string(128, 'x'));
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        const char* message;
    };
    // NOT.LBR is no library, yet the last four cases expect 2 and not 1: a wrong command line is
    // reported ahead of what the file holds.
    const Case cases[] = {
        {{"--lbr", "list", dir / "NONE.LBR"}, 1, "no such library"},
        {{"--lbr", "list", dir / "NOT.LBR"}, 1, "not a library"},
        {{"--lbr", "explode", dir / "NOT.LBR"}, 2, "unknown action explode"},
        {{"--lbr", "delete", dir / "NOT.LBR"}, 2, "no members given"},
        {{"--lbr", "add", dir / "NOT.LBR"}, 2, "no files given"},
        {{"--lbr", "reorganize", dir / "NOT.LBR", "A.TXT"}, 2, "takes no members"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RunResult result = filecaddy_with(c.arguments);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_THAT(result.errors, HasSubstr(c.message));
    }
}

}  // namespace
}  // namespace filecaddy_test
