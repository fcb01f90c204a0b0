// squeeze_command_test.cpp -- the Q command through the real program: drives
// mapped to temporary directories, keys on standard input, the screen and the
// files on disk checked afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "filecaddy/testing/codec_test_support.h"
#include "filecaddy/tests/core_support.h"
#include "tests/support/era_fixtures.h"

namespace filecaddy_test {
namespace {

namespace sq = filecaddy::squeeze;
using sq::testing::bytes_of;
using sq::testing::squeezed_file;
using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

// Runs the codec directly, without the program. Tests use the result both as input files and as
// the exact bytes the program's own output must match, so they tie the command to the library and
// do not check the format itself.
std::string squeezed(const std::string& plain, const std::string& name) {
    return sq::testing::squeeze_bytes(plain, name).bytes;
}

// Lists directories as well as files. Comparing the whole list, and not looking for one name, also
// catches stray or partial output.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no specified order, so the exact comparisons in the
    // tests need a sort.
    std::sort(names.begin(), names.end());
    return names;
}

class SqueezeCommand : public ::testing::Test {
  protected:
    // Runs FILECADDY in start_dir_ with `keys` and X to leave; the screen
    // without carriage returns.
    std::string run(const std::string& keys, std::map<std::string, std::string> drives = {}) {
        // map::insert leaves a key that is already present alone, so a drive passed by the test
        // wins and only the missing ones get the fixture's directories. Passing just DOSDRIVE_B
        // with ",size=20K" keeps that limit and still maps C to c_.
        drives.insert({{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}});
        return run_to_exit(keys, drives, start_dir_);
    }

    TempDir c_;
    TempDir b_;
    // Read at each run(), so a test can change it between two runs to start the second one
    // elsewhere.
    std::string start_dir_ = "C:\\";
};

TEST_F(SqueezeCommand, SqueezedNamesAndTheProgressLine) {
    struct Case {
        const char* name;
        const char* squeezed_name;
    };
    // Q replaces the second extension character: TXT becomes TQT and BC becomes BQ. A one-letter
    // extension gains a Q, so D becomes DQ, and a name without an extension gets QQQ.
    const Case cases[] = {
        {"REPORT.TXT", "REPORT.TQT"}, {"A.BC", "A.BQ"}, {"README", "README.QQQ"}, {"X.D", "X.DQ"}};
    for (const Case& c : cases) {
        // New directories for each case leave one file in the listing, so the keys act on it
        // without moving, and one output at most for names_in to find.
        TempDir drive_c, drive_b;
        // The name at the end gives each case different contents, so output from the wrong case
        // could not match.
        std::string plain = sq::testing::text_like(3000, 5) + c.name;
        write_file(drive_c / c.name, plain);
        std::string screen =
            run("QSB:\r", {{"DOSDRIVE_C", drive_c.path()}, {"DOSDRIVE_B", drive_b.path()}});
        EXPECT_NE(screen.find("\n\nSqueeze, Unsqueeze, or Reverse file (S/U/R)? S"
                              "\nOutput file(s) to what drive\\dir: B:\n\n"),
                  std::string::npos)
            << screen;
        EXPECT_NE(screen.find(std::string("\nSQ: ") + c.name + "  -->  " + c.squeezed_name +
                              ", Scanning, Analyzing, Squeezing, Done."),
                  std::string::npos)
            << screen;
        EXPECT_EQ(names_in(drive_b.path()), std::vector<std::string>{c.squeezed_name});
        EXPECT_EQ(read_file(drive_b / c.squeezed_name), squeezed(plain, c.name)) << c.name;
    }
}

TEST_F(SqueezeCommand, TheSmallestFileIsSeventeenBytesAndComesBack) {
    write_file(c_ / "A.TXT", "A");
    mkdir((c_ / "OUT").c_str(), 0755);
    run("QSC:\\OUT\r");
    // The bytes in order: the mark 76 FF, the checksum 0x0041 low byte first (the sum of the
    // single 'A'), the name with its zero, and a node count of 1. The node's children are FFBE =
    // -66, which is -(65 + 1) for 'A', and FEFF = -257, the end mark. The codes are then 0 for 'A'
    // and 1 for the end, packed from the low bit up: binary 10, or 0x02. That makes 2 + 2 + 6 + 2
    // + 4 + 1 = 17.
    EXPECT_EQ(read_file(c_ / "OUT/A.TQT"),
              bytes_of({0x76, 0xFF, 0x41, 0x00, 'A', '.', 'T', 'X', 'T', 0x00, 0x01, 0x00, 0xBE,
                        0xFF, 0xFF, 0xFE, 0x02}));
    // Past "." and "..", to A.TQT.
    start_dir_ = "C:\\OUT";
    std::string screen = run("  QUB:\r");
    EXPECT_NE(screen.find("USQ: A.TQT  ->  A.TXT"), std::string::npos) << screen;
    EXPECT_EQ(count_of(screen, "\a"), 0) << screen;
    EXPECT_EQ(read_file(b_ / "A.TXT"), "A");
}

TEST_F(SqueezeCommand, OutputDirectoryPrefix) {
    // The typed text may end in a colon, a backslash or neither, and the name must still be joined
    // on correctly. Lower case reaches the upper-case directory, and SUB without a drive is taken
    // below the starting directory on C.
    struct Case {
        const char* typed;
        const char* made;  // host path below the temporary root
    };
    const Case cases[] = {{"B:", "b/R.TQT"},
                          {"B:\\", "b/R.TQT"},
                          {"b:\\dir", "b/DIR/R.TQT"},
                          {"SUB", "c/SUB/R.TQT"},
                          {"C:\\SUB\\", "c/SUB/R.TQT"}};
    for (const Case& c : cases) {
        // Both drives sit under one root, so that `made` can name a file on either of them with a
        // single path.
        TempDir root;
        mkdir((root / "c").c_str(), 0755);
        mkdir((root / "b").c_str(), 0755);
        mkdir((root / "c/SUB").c_str(), 0755);
        mkdir((root / "b/DIR").c_str(), 0755);
        write_file(root / "c/R.TXT", "AAAA");
        run(std::string("QS") + c.typed + "\r",
            {{"DOSDRIVE_C", root / "c"}, {"DOSDRIVE_B", root / "b"}});
        EXPECT_EQ(read_file(root / c.made), squeezed("AAAA", "R.TXT")) << c.typed;
    }
}

TEST_F(SqueezeCommand, UnsqueezeWritesTheStoredNameIntoTheOutputDirectory) {
    // The two stored names differ from the names on disk only in the Q, so finding .TXT files on B
    // shows that the output name was restored.
    write_file(c_ / "R.TQT", squeezed("AAAA", "R.TXT"));
    write_file(c_ / "E.TQT", squeezed("", "E.TXT"));
    // The space between the two commands moves on to the next file, so each file is unsqueezed
    // once.
    std::string screen = run("QUB:\r QUB:\r");
    EXPECT_NE(screen.find("USQ: E.TQT  ->  E.TXT"), std::string::npos) << screen;
    EXPECT_NE(screen.find("USQ: R.TQT  ->  R.TXT"), std::string::npos) << screen;
    EXPECT_EQ(count_of(screen, "\a"), 0) << screen;
    // An empty result must still exist as a file. Comparing contents alone would say less about
    // that.
    EXPECT_TRUE(file_exists(b_ / "E.TXT"));
    EXPECT_EQ(read_file(b_ / "E.TXT"), "");
    EXPECT_EQ(read_file(b_ / "R.TXT"), "AAAA");
}

TEST_F(SqueezeCommand, RefusedFilesWriteNothing) {
    struct Case {
        const char* name;
        std::string bytes;
        char operation;
        std::string message;
    };
    // A node whose two children are both -257, the end mark. It is repeated below to build a tree
    // that is too large.
    const std::vector<std::pair<int, int>> end_node = {{-257, -257}};
    // Each entry fails for its own reason. A tree over 256 byte values and the end mark has at
    // most 256 nodes, so 257 is one too many. In L.TQT child 1 points past the only node, number
    // 0, although the data bit 1 would lead straight to the end mark, so the tree itself has to be
    // checked. "C:\.." and "NUL\" leave ".." and nothing as their last part. CUT.TQT stops inside
    // the stored name, before its closing zero.
    const Case cases[] = {
        {"DATA.TXT", "plain text", 'U', "DATA.TXT Is Not A Squeezed File."},
        {"DATA.DQT", squeezed("x", "DATA.DAT"), 'S',
         "File Is Already Squeezed Or The Filename Must Be Changed."},
        {"N.TQT", squeezed_file(0, "N.TXT", std::vector(257, end_node[0]), ""), 'U',
         "File Cannot Be Squeezed With This UTILITY. ."},
        {"M.TQT", squeezed_file(0, "M.TXT", {}, "", -3), 'U',
         "File Cannot Be Squeezed With This UTILITY. ."},
        {"L.TQT", squeezed_file(0, "L.TXT", {{1, -257}}, "\x01"), 'U',
         "File Cannot Be Squeezed With This UTILITY. ."},
        {"D.TQT", squeezed_file(0, "C:\\..", {}, ""), 'U', "D.TQT Holds No Usable File Name."},
        {"V.TQT", squeezed_file(0, "NUL\\", {}, ""), 'U', "V.TQT Holds No Usable File Name."},
        {"LONG.TQT", squeezed_file(0, std::string(64, 'L'), {}, ""), 'U',
         "LONG.TQT Is Not A Squeezed File."},
        {"CUT.TQT", bytes_of({0x76, 0xFF, 0, 0, 'C', 'U'}), 'U', "CUT.TQT Is Not A Squeezed File."},
    };
    for (const Case& c : cases) {
        TempDir drive_c, drive_b;
        write_file(drive_c / c.name, c.bytes);
        std::string screen = run(std::string("Q") + c.operation + "B:\r",
                                 {{"DOSDRIVE_C", drive_c.path()}, {"DOSDRIVE_B", drive_b.path()}});
        EXPECT_NE(screen.find(alert(c.message)), std::string::npos) << c.name << screen;
        // The refusal has to come before the progress line, which would already name an output.
        EXPECT_EQ(screen.find("USQ:"), std::string::npos) << c.name;
        EXPECT_TRUE(names_in(drive_b.path()).empty()) << c.name;
        // The source must survive a refusal byte for byte.
        EXPECT_EQ(read_file(drive_c / c.name), c.bytes);
    }
}

TEST_F(SqueezeCommand, ReverseSqueezesPlainNamesAndUnsqueezesSqueezedOnes) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* made;
        std::string made_bytes;
    };
    // Reverse chooses the direction for each file from its name: a Q as second extension character
    // means unsqueeze, and other names are squeezed. The table therefore holds both directions
    // with the bytes expected from each.
    const Case cases[] = {
        {"DATA.DQT", squeezed("data", "DATA.DAT"), "DATA.DAT", "data"},
        {"REPORT.TQT", squeezed("report", "REPORT.TXT"), "REPORT.TXT", "report"},
        {"REPORT.TXT", "report", "REPORT.TQT", squeezed("report", "REPORT.TXT")},
        // No second extension character: such a name is never a squeezed
        // one, so Reverse squeezes it.
        {"README", "readme", "README.QQQ", squeezed("readme", "README")},
        {"X.D", "x", "X.DQ", squeezed("x", "X.D")},
    };
    for (const Case& c : cases) {
        TempDir drive_c, drive_b;
        write_file(drive_c / c.name, c.bytes);
        run("QRB:\r", {{"DOSDRIVE_C", drive_c.path()}, {"DOSDRIVE_B", drive_b.path()}});
        EXPECT_EQ(names_in(drive_b.path()), std::vector<std::string>{c.made}) << c.name;
        EXPECT_EQ(read_file(drive_b / c.made), c.made_bytes) << c.name;
    }
}

TEST_F(SqueezeCommand, MultiFileMarksEveryFileItWentThroughRefusedOnesToo) {
    write_file(c_ / "A.TXT", "alpha");
    write_file(c_ / "B.DQT", squeezed("beta", "B.DAT"));
    write_file(c_ / "C.TXT", "gamma");
    write_file(c_ / "D.TXT", "delta");
    // Tag all but D, squeeze the tagged, then retag what was processed.
    std::string screen = run("MT*.*\rUD.TXT\rQSB:\rTA");
    EXPECT_NE(screen.find("SQUEEZE Tagged Or Untagged Files (T/U)? T"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find(alert("File Is Already Squeezed Or The Filename Must Be Changed.")),
              std::string::npos);
    // B.DQT is refused for its name, yet C.TQT exists, so a refusal skips one file and the walk
    // goes on.
    EXPECT_EQ(names_in(b_.path()), (std::vector<std::string>{"A.TQT", "C.TQT"}));
    EXPECT_EQ(read_file(b_ / "C.TQT"), squeezed("gamma", "C.TXT"));
    // Three files were gone through: A, the refused B, and C. D was untagged before the walk, so
    // it is not counted.
    EXPECT_EQ(count_of(screen, "Retagging!!"), 3) << screen;
}

TEST_F(SqueezeCommand, MultiFileOperationWords) {
    write_file(c_ / "A.TXT", "alpha");
    for (auto [key, word] : {std::pair{'S', "SQUEEZE"}, {'U', "UNSQUEEZE"}, {'R', "REVERSE"}}) {
        // Z is neither T nor U, so the command ends at the question after showing the operation's
        // word. That is why B stays empty after all three rounds.
        std::string screen = run(std::string("MQ") + key + "B:\rZ");
        EXPECT_NE(screen.find(std::string("\n\n") + word + " Tagged Or Untagged Files (T/U)? Z"),
                  std::string::npos)
            << screen;
    }
    EXPECT_TRUE(names_in(b_.path()).empty());
}

TEST_F(SqueezeCommand, AnUntaggedWalkPassesOverDirectories) {
    mkdir((c_ / "SUB").c_str(), 0755);
    write_file(c_ / "A.TXT", "alpha");
    write_file(c_ / "SUB/Z.TXT", "zulu");
    // A subdirectory's listing also holds "." and "..", which are untagged and so lie in the path
    // of this walk.
    start_dir_ = "C:\\SUB";
    std::string screen = run("MQSB:\rU");
    // This message appears when a listed file can no longer be found, which is how a directory
    // mistaken for a file would show up.
    EXPECT_EQ(screen.find("Changed Diskettes"), std::string::npos) << screen;
    EXPECT_EQ(names_in(b_.path()), std::vector<std::string>{"Z.TQT"});
}

TEST_F(SqueezeCommand, AFullDriveEndsTheCommandAndLeavesNoPartialOutput) {
    // Random bytes hardly shrink, so the squeezed form of 60000 bytes cannot fit into 20K.
    write_file(c_ / "BIG.DAT", sq::testing::random_bytes(60000));
    // A fixed time makes the listing line below predictable: 18:05 is shown as 6:05p.
    stamp(c_ / "BIG.DAT", {1989, 12, 24, 18, 5});
    write_file(c_ / "SMALL.TXT", "small");
    // The last space moves to the next file, so the screen shows the lines of both files after the
    // failure.
    std::string screen = run("MT*.*\rQSB:\rTA ", {{"DOSDRIVE_B", b_.path() + ",size=20K"}});
    // The alert follows "Squeezing, " directly where "Done." would stand, so the drive filled up
    // during the writing and not before it.
    EXPECT_NE(screen.find("SQ: BIG.DAT  -->  BIG.DQT, Scanning, Analyzing, Squeezing, " +
                          alert("Create Or Write Error. Cannot Squeeze File.")),
              std::string::npos)
        << screen;
    // Unlike a refused file, a write error ends the whole walk, so SMALL.TXT is never started.
    EXPECT_EQ(screen.find("SMALL.TQT"), std::string::npos);
    EXPECT_TRUE(names_in(b_.path()).empty());
    // Nothing was marked processed; both files are still tagged.
    EXPECT_EQ(count_of(screen, "Retagging!!"), 0);
    // Searching from here on keeps the listing lines shown before the failure from satisfying the
    // checks.
    size_t after = screen.find("Cannot Squeeze File.");
    EXPECT_NE(screen.find("C:BIG.DAT      Dec 24,1989  6:05p [ARC] ( 60000) M *: ", after),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("(     5) M *: ", after), std::string::npos) << screen;
    EXPECT_NE(screen.find("( 60000) M *: ", after), std::string::npos) << screen;
}

TEST_F(SqueezeCommand, AnOutputThatCannotBeCreated) {
    write_file(c_ / "A.TXT", "alpha");
    write_file(c_ / "A.TQT", squeezed("alpha", "A.TXT"));
    // A.TQT is listed before A.TXT, so U acts on the first and, after the space, S on the second.
    // NODIR does not exist on B, and the two operations word that same failure differently.
    std::string screen = run("QUB:\\NODIR\r QSB:\\NODIR\r");
    EXPECT_NE(screen.find(alert("Create Or Write Error. Cannot Squeeze File.")), std::string::npos)
        << screen;
    EXPECT_NE(
        screen.find("USQ: A.TQT  ->  A.TXT" + alert("Directory Is Full. Cannot Unsqueeze File.")),
        std::string::npos)
        << screen;
    // A read-only file of the stored name stays as it is, and is named.
    write_file(b_ / "A.TXT", "kept");
    chmod((b_ / "A.TXT").c_str(), 0444);
    // A new run starts on A.TQT again, whose stored name A.TXT now collides with the protected
    // file.
    screen = run("QUB:\r");
    EXPECT_NE(screen.find(alert("B:\\A.TXT Cannot Be Replaced. Cannot Unsqueeze File.")),
              std::string::npos)
        << screen;
    EXPECT_EQ(read_file(b_ / "A.TXT"), "kept");
}

TEST_F(SqueezeCommand, UnsqueezingOntoAFullDriveKeepsWhatWasWrittenAndStops) {
    std::string plain = sq::testing::text_like(60000, 9);
    write_file(c_ / "A.TQT", squeezed(plain, "A.TXT"));
    write_file(c_ / "B.TQT", squeezed("bee", "B.TXT"));
    // Only the output drive is limited. The plain text is 60000 bytes, about twice what B can
    // take.
    std::string screen = run("MT*.*\rQUB:\rTA", {{"DOSDRIVE_B", b_.path() + ",size=30K"}});
    EXPECT_NE(screen.find(alert("Disk is Full.")), std::string::npos) << screen;
    // B.TQT is tagged too and small, but the walk stops at the full drive without trying it.
    EXPECT_EQ(screen.find("B.TQT  ->"), std::string::npos);
    std::string partial = read_file(b_ / "A.TXT");
    EXPECT_GT(partial.size(), 0u);
    EXPECT_LT(partial.size(), plain.size());
    // Unlike a failed squeeze, whose partial output is removed, the part already unsqueezed is
    // kept, and it must be an exact beginning of the original.
    EXPECT_EQ(partial, plain.substr(0, partial.size()));
    EXPECT_EQ(count_of(screen, "Retagging!!"), 0);
}

TEST_F(SqueezeCommand, ACrcErrorKeepsTheOutputAndStopsTheWalk) {
    std::string bad = squeezed("checked bytes", "A.TXT");
    // Byte 2 is the low byte of the stored checksum, right after the two mark bytes. Flipping one
    // bit there leaves name, tree and data intact, so the text decodes correctly and only the
    // final comparison fails.
    bad[2] ^= 1;
    write_file(c_ / "A.TQT", bad);
    write_file(c_ / "B.TQT", squeezed("bee", "B.TXT"));
    std::string screen = run("MT*.*\rQUB:\rTA");
    EXPECT_NE(screen.find("USQ: A.TQT  ->  A.TXT" +
                          alert("There Was A CRC Error. The Unsqueezed File May Be Damaged.")),
              std::string::npos)
        << screen;
    EXPECT_EQ(read_file(b_ / "A.TXT"), "checked bytes");
    // The error stops the walk before B.TQT, and no file is marked as processed.
    EXPECT_FALSE(file_exists(b_ / "B.TXT"));
    EXPECT_EQ(count_of(screen, "Retagging!!"), 0);
}

TEST_F(SqueezeCommand, StoredNamesNeverLeaveTheOutputDirectory) {
    struct Case {
        const char* stored;
        const char* output;
    };
    // '/' is an ordinary CP/M character; '\' and ':' separate a DOS path,
    // whose last part names the file; a device gets '_'.
    const Case cases[] = {
        {"..\\..\\ESCAPE.TXT", "ESCAPE.TXT"},
        {"../ESCAPE.TXT", "_._ES"},
        {"C:\\ESCAPE.TXT", "ESCAPE.TXT"},
        {"SUB\\..\\..\\ESCAPE.TXT", "ESCAPE.TXT"},
        {"\\\\HOST\\SHARE\\ESCAPE.TXT", "ESCAPE.TXT"},
        {"PRN", "PRN_"},
        {"NUL\\CON.TXT", "CON_.TXT"},
        {"SIG/M.CMD", "SIG_M.CMD"},
    };
    for (const Case& c : cases) {
        TempDir root;
        mkdir((root / "c").c_str(), 0755);
        mkdir((root / "b").c_str(), 0755);
        // OUT lies two levels below root, so a name that climbed out with ".." would land in one
        // of the directories listed at the end of the loop.
        mkdir((root / "b/OUT").c_str(), 0755);
        write_file(root / "c/EVIL.TQT", squeezed("payload", c.stored));
        std::string screen =
            run("QUB:\\OUT\r", {{"DOSDRIVE_C", root / "c"}, {"DOSDRIVE_B", root / "b"}});
        EXPECT_NE(screen.find(std::string("USQ: EVIL.TQT  ->  ") + c.output), std::string::npos)
            << screen;
        EXPECT_EQ(read_file(root / ("b/OUT/" + std::string(c.output))), "payload") << c.stored;
        // The three lists cover the root and both drives. Any file written beside OUT, or next to
        // the source, would make one of them longer.
        EXPECT_EQ(names_in(root.path()), (std::vector<std::string>{"b", "c"})) << c.stored;
        EXPECT_EQ(names_in(root / "b"), std::vector<std::string>{"OUT"}) << c.stored;
        EXPECT_EQ(names_in(root / "c"), std::vector<std::string>{"EVIL.TQT"}) << c.stored;
    }
}

TEST_F(SqueezeCommand, AFileIsNeverUnsqueezedOverItself) {
    // The stored name equals the file's own name, and the output goes to the directory it is in.
    // Creating the output would destroy the input before it was read.
    std::string self = squeezed("inner", "SELF.TQT");
    write_file(c_ / "SELF.TQT", self);
    std::string screen = run("QUC:\\\r");
    EXPECT_NE(screen.find(alert("Cannot Unsqueeze File Over Itself.")), std::string::npos)
        << screen;
    EXPECT_EQ(read_file(c_ / "SELF.TQT"), self);
}

TEST_F(SqueezeCommand, OtherKeysAndAnEmptyDirectoryEndTheCommandQuietly) {
    write_file(c_ / "A.TXT", "alpha");
    // Z is none of S, U and R, so the command ends without asking for an output directory.
    std::string screen = run("QZ");
    EXPECT_NE(screen.find("(S/U/R)? \n1 "), std::string::npos) << screen;
    // An empty answer cancels and does not mean the current directory. Escape, tried next, must
    // leave the same screen.
    screen = run("QS\r");
    EXPECT_NE(screen.find("drive\\dir: \n\n\n1 "), std::string::npos) << screen;
    screen = run("QS\x1b");
    EXPECT_NE(screen.find("drive\\dir: \n\n\n1 "), std::string::npos) << screen;
    EXPECT_TRUE(names_in(b_.path()).empty());
}

TEST_F(SqueezeCommand, RescalingShowsOnTheProgressLine) {
    // 17 byte values occurring as the Fibonacci numbers 1 to 2584, no byte next
    // to an equal one: the first tree needs a 17-bit code.
    const std::string plain = sq::testing::interleaved(
        {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987, 1597, 2584});
    write_file(c_ / "FIB.TXT", plain);
    std::string screen = run("QSB:\r");
    EXPECT_NE(screen.find("SQ: FIB.TXT  -->  FIB.TQT, Scanning, Analyzing, Rescaling, "),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("Squeezing, Done."), std::string::npos);
    // Decoding the output shows that the codes from the rescaled counts still describe the text
    // exactly.
    EXPECT_EQ(sq::testing::unsqueeze_bytes(read_file(b_ / "FIB.TQT")).bytes, plain);
}

TEST_F(SqueezeCommand, AWriteProtectedDriveAbandonsTheCommandAndClosesItsFiles) {
    write_file(c_ / "A.TXT", "alpha");
    mkdir((c_ / "OUT").c_str(), 0755);
    // Twenty-five refused attempts would run out of handles if one leaked.
    std::string keys;
    for (int i = 0; i < 25; ++i)
        keys += "QSB:\r";
    // All the attempts happen in one process, so the last command, onto the writable C, succeeds
    // only if file handles are still to be had.
    std::string screen = run(keys + "QSC:\\OUT\r", {{"DOSDRIVE_B", b_.path() + ",ro"}});
    EXPECT_EQ(count_of(screen, "Disk Is WRITE Protected"), 25) << screen;
    EXPECT_EQ(read_file(c_ / "OUT/A.TQT"), squeezed("alpha", "A.TXT"));
}

TEST_F(SqueezeCommand, FilesOfTheEra) {
    SKIP_WITHOUT_ERA_FIXTURE("CHAIN.DQC");
    SKIP_WITHOUT_ERA_FIXTURE("SENDOUT8.AQM");
    const std::string era = test_support::era_fixtures_dir();
    write_file(c_ / "CHAIN.DQC", read_file(era + "/CHAIN.DQC"));
    write_file(c_ / "SENDOUT8.AQM", read_file(era + "/SENDOUT8.AQM"));
    std::string screen = run("QUB:\r QUB:\r");
    EXPECT_NE(screen.find("USQ: CHAIN.DQC  ->  CHAIN.DOC"), std::string::npos) << screen;
    // 11136 is 87 times 128, a whole number of CP/M records, so the file keeps the padding of its
    // last record.
    EXPECT_EQ(read_file(b_ / "CHAIN.DOC").size(), 11136u);
    // The checksum does not match for this file, but the output is still written and kept, as its
    // size below shows.
    EXPECT_NE(screen.find("USQ: SENDOUT8.AQM  ->  SENDOUT8.ASM" +
                          alert("There Was A CRC Error. The Unsqueezed File May Be Damaged.")),
              std::string::npos)
        << screen;
    EXPECT_EQ(read_file(b_ / "SENDOUT8.ASM").size(), 13123u);
}

// Every squeezed file of the era with a good checksum unsqueezes, CP/M names
// made DOS names.
TEST_F(SqueezeCommand, FilesOfTheEraWithCpmNames) {
    // One absent fixture skips the test as a whole, since the list of names expected on B needs
    // all six.
    for (const char* name :
         {"B3CMP1.IQS", "CHAIN.DQC", "DPINST.MQC", "KMD.HQP", "PWCOMNDS.IQF", "Z-NEWS.4Q3"}) {
        SKIP_WITHOUT_ERA_FIXTURE(name);
        write_file(c_ / name, read_file(test_support::era_fixture(name)));
    }
    std::string screen = run("MT*.*\rQUB:\rT");
    // The newline directly after the name shows that nothing, such as an alert, follows on that
    // line.
    EXPECT_NE(screen.find("USQ: B3CMP1.IQS  ->  B3CM_1.INS\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("USQ: DPINST.MQC  ->  DPINST.MAC\n"), std::string::npos) << screen;
    EXPECT_EQ(count_of(screen, "\a"), 0) << screen;
    // The output names come from inside the files and cannot be worked out from the names on disk:
    // Z-NEWS.4Q3 gives Z-NEWS.403, and B3CMP1.IQS gives B3CM_1.INS.
    EXPECT_EQ(names_in(b_.path()),
              (std::vector<std::string>{"B3CM_1.INS", "CHAIN.DOC", "DPINST.MAC", "KMD.HLP",
                                        "PWCOMNDS.INF", "Z-NEWS.403"}));
    EXPECT_EQ(read_file(b_ / "B3CM_1.INS").size(), 4352u);
    EXPECT_EQ(read_file(b_ / "DPINST.MAC").size(), 2176u);
}

}  // namespace
}  // namespace filecaddy_test
