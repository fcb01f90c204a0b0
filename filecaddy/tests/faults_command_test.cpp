// faults_command_test.cpp -- what C and Q leave behind when the disk fails
// under them: a read that comes back short or with an I/O error part-way
// (planned through DOSFAULT), a write fault, the file-size limit, links that
// lead out of the drive.  An output cut short is never left looking whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "filecaddy/testing/codec_test_support.h"
#include "filecaddy/tests/core_support.h"

namespace filecaddy_test {
namespace {

namespace sq = filecaddy::squeeze;
using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

constexpr const char* kReadFault = "Diskette I/O error. Check Disk And Try Again.";

std::string squeezed(const std::string& plain, const std::string& name) {
    return sq::testing::squeeze_bytes(plain, name).bytes;
}

std::string unsqueezed(const std::string& squeezed_bytes) {
    return sq::testing::unsqueeze_bytes(squeezed_bytes).bytes;
}

class CommandFaults : public ::testing::Test {
  protected:
    // FILECADDY in C:\ with `keys` and X, the host reads and writes of files
    // failing as `faults` plans them.
    std::string run(const std::string& keys, const std::string& faults,
                    std::map<std::string, std::string> drives = {}) {
        drives.insert({{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}});
        if (!faults.empty()) drives["DOSFAULT"] = faults;
        return run_to_exit(keys, drives);
    }

    std::vector<std::string> names_on_b() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(b_.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempDir c_;
    TempDir b_;
    const std::string text_ = sq::testing::text_like(50000, 3);
};

// Copy reads 20000 bytes a call, squeeze 10000: the second host read of a
// file comes back short, the third fails, as a disk does just before a bad
// sector.  Each fault lands in the middle of the file.
TEST_F(CommandFaults, AReadFaultPartWayLeavesNoOutput) {
    struct Case {
        const char* keys;
        const char* source;
        std::string bytes;
        const char* output;
        const char* faults;
    } cases[] = {
        {"CB:\r", "A.TXT", text_, "A.TXT", "read:2:short,read:3:eio"},
        {"QSB:\r", "A.TXT", text_, "A.TQT", "read:2:short,read:3:eio"},
        // In the coding pass, with a header and codes already written.
        {"QSB:\r", "A.TXT", text_, "A.TQT", "read:8:short,read:9:eio"},
        {"QUB:\r", "A.TQT", squeezed(text_, "A.TXT"), "A.TXT", "read:2:short,read:3:eio"},
    };
    for (const Case& c : cases) {
        write_file(c_ / c.source, c.bytes);
        const std::string screen = run(c.keys, c.faults);
        EXPECT_NE(screen.find(alert(kReadFault)), std::string::npos) << c.keys << screen;
        EXPECT_EQ(screen.find("Done."), std::string::npos) << c.keys;
        EXPECT_FALSE(file_exists(b_ / c.output)) << c.keys << " " << c.faults;
        EXPECT_EQ(read_file(c_ / c.source), c.bytes);
        unlink((c_ / c.source).c_str());
    }
}

// Large outputs go out through the layer's gathering of small writes, also
// when the host writes them out in pieces or will not set room aside.
TEST_F(CommandFaults, LargeOutputsArriveWhole) {
    const std::string large = sq::testing::text_like(1500000, 7);
    write_file(c_ / "A.TXT", large);
    for (const char* faults : {"", "flush:1:short,flush:3:short,reserve:2:enospc",
                               "reserve:1:enospc,reserve:3:enospc"}) {
        std::string screen = run("CB:\r", faults);
        EXPECT_EQ(read_file(b_ / "A.TXT"), large) << faults << screen;
        unlink((b_ / "A.TXT").c_str());
        screen = run("QSB:\r", faults);
        EXPECT_EQ(unsqueezed(read_file(b_ / "A.TQT")), large) << faults;
        write_file(c_ / "A.TQT", read_file(b_ / "A.TQT"));
        unlink((b_ / "A.TQT").c_str());
        screen = run("QUB:\r", faults);
        EXPECT_EQ(read_file(b_ / "A.TXT"), large) << faults << screen;
        unlink((b_ / "A.TXT").c_str());
        unlink((c_ / "A.TQT").c_str());
    }
}

// A read that hands out less than asked is no end of the file.
TEST_F(CommandFaults, ShortReadsLoseNothing) {
    write_file(c_ / "A.TXT", text_);
    const char* faults = "read:1:short,read:2:short,read:3:short,read:7:short,read:9:short";
    std::string screen = run("CB:\r", faults);
    EXPECT_EQ(read_file(b_ / "A.TXT"), text_) << screen;
    unlink((b_ / "A.TXT").c_str());
    screen = run("QSB:\r", faults);
    EXPECT_NE(screen.find("Squeezing, Done."), std::string::npos) << screen;
    EXPECT_EQ(unsqueezed(read_file(b_ / "A.TQT")), text_);
    write_file(c_ / "A.TQT", read_file(b_ / "A.TQT"));
    screen = run("QUB:\r", faults);
    EXPECT_EQ(read_file(b_ / "A.TXT"), text_) << screen;
}

TEST_F(CommandFaults, AWriteFaultPartWayLeavesNoOutput) {
    // A large output's writes are gathered by the layer and go out later in
    // larger pieces: a fault then is found after the program's write.
    const std::string large = sq::testing::text_like(1500000, 5);
    struct Case {
        const char* keys;
        const char* source;
        std::string bytes;
        const char* output;
        const char* faults;
    } cases[] = {{"CB:\r", "A.TXT", text_, "A.TXT", "write:2:eio"},
                 {"QSB:\r", "A.TXT", text_, "A.TQT", "write:2:eio"},
                 {"QUB:\r", "A.TQT", squeezed(text_, "A.TXT"), "A.TXT", "write:2:eio"},
                 {"CB:\r", "A.TXT", large, "A.TXT", "flush:2:eio"},
                 {"QSB:\r", "A.TXT", large, "A.TQT", "flush:1:eio"},
                 {"QUB:\r", "A.TQT", squeezed(large, "A.TXT"), "A.TXT", "flush:2:eio"}};
    for (const Case& c : cases) {
        write_file(c_ / c.source, c.bytes);
        const std::string screen = run(c.keys, c.faults);
        EXPECT_NE(screen.find(alert(kReadFault)), std::string::npos) << c.keys << screen;
        EXPECT_FALSE(file_exists(b_ / c.output)) << c.keys;
        unlink((c_ / c.source).c_str());
    }
}

// With a file-size limit the write that reaches it is refused (EFBIG): the
// disk is full, and the program goes on.
TEST_F(CommandFaults, TheFileSizeLimitIsAFullDisk) {
    const std::string noise = sq::testing::random_bytes(60000);
    struct Case {
        const char* keys;
        const char* source;
        std::string bytes;
        const char* message;
        const char* output;
        bool kept;
    } cases[] = {
        {"CB:\r", "A.TXT", noise, "Disk Is Full...", "A.TXT", false},
        {"QSB:\r", "A.TXT", noise, "Create Or Write Error. Cannot Squeeze File.", "A.TQT", false},
        {"QUB:\r", "A.TQT", squeezed(text_, "A.TXT"), "Disk is Full.", "A.TXT", true},
    };
    for (const Case& c : cases) {
        write_file(c_ / c.source, c.bytes);
        RunOptions options;
        // 40 blocks of 512 bytes.
        options.arguments = {"-c", "ulimit -f 40 && exec \"$0\" \"$@\"",
                             test_support::program_path("filecaddy"), "C:\\"};
        options.environment = {{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}, {"TZ", "UTC"}};
        const RunResult result =
            test_support::run_piped("/bin/sh", std::string(c.keys) + "X", options);
        const std::string screen = screen_of(result);
        EXPECT_EQ(result.exit_code, 1) << c.keys << screen;
        EXPECT_NE(screen.find(alert(c.message)), std::string::npos) << c.keys << screen;
        EXPECT_EQ(file_exists(b_ / c.output), c.kept) << c.keys;
        unlink((b_ / c.output).c_str());
        unlink((c_ / c.source).c_str());
    }
}

// A real disk that fills: a 1 MiB tmpfs mounted over B for FILECADDY in a
// mount namespace of its own (skipped where the host allows none).  C says
// how much it will write, so that the layer sets room aside for all of it:
// the disk is still told by the write that meets it, and no copy is left.
// U keeps exactly the part that fitted.
TEST_F(CommandFaults, ADiskThatFillsIsAFullDisk) {
    const std::string unshare = "/usr/bin/unshare";
    if (access(unshare.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << unshare;
    const std::string noise = sq::testing::random_bytes(1500000);
    const std::string text = sq::testing::text_like(1500000, 9);
    struct Case {
        const char* keys;
        const char* source;
        std::string bytes;
        const char* message;
        std::string kept;  // the start of it that fits, or "" for no file
    } cases[] = {
        {"CB:\r", "A.TXT", noise, "Disk Is Full...", ""},
        {"QUB:\r", "A.TQT", squeezed(text, "A.TXT"), "Disk is Full.", text},
    };
    // The script leaves what B holds afterwards in C, outside the namespace.
    const char* script =
        "mount -t tmpfs -o size=1m tmpfs \"$1\" || exit 77\n"
        "\"$0\" 'C:\\'\n"
        "status=$?\n"
        "if [ -e \"$1/A.TXT\" ]; then cp \"$1/A.TXT\" \"$2/KEPT\"; fi\n"
        "exit $status\n";
    for (const Case& c : cases) {
        write_file(c_ / c.source, c.bytes);
        RunOptions options;
        options.arguments = {
            "-m",      "/bin/sh", "-c", script, test_support::program_path("filecaddy"),
            b_.path(), c_.path()};
        options.environment = {{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}, {"TZ", "UTC"}};
        const RunResult result =
            test_support::run_piped(unshare, std::string(c.keys) + "X", options);
        // 77: the mount was refused; no screen at all: unshare itself was.
        if (result.exit_code == 77 || (result.exit_code == 1 && result.output.empty())) {
            GTEST_SKIP() << "no tmpfs could be mounted";
        }
        const std::string screen = screen_of(result);
        EXPECT_EQ(result.exit_code, 1) << c.keys << screen;
        EXPECT_NE(screen.find(alert(c.message)), std::string::npos) << c.keys << screen;
        if (c.kept.empty()) {
            EXPECT_FALSE(file_exists(c_ / "KEPT")) << c.keys;
        } else {
            const std::string kept = read_file(c_ / "KEPT");
            EXPECT_GT(kept.size(), 900000u) << c.keys;
            EXPECT_EQ(kept, c.kept.substr(0, kept.size())) << c.keys;
        }
        unlink((c_ / "KEPT").c_str());
        unlink((c_ / c.source).c_str());
    }
}

// C lets the layer move the bytes inside the host first: where the host
// stops part-way (another file system, a disk error, a full disk) the copy
// loop goes on from there and meets what stopped it, and a drive with a
// capacity is filled only to its room, so that the loop's write is the one
// told the disk is full, and the partial copy goes.
TEST_F(CommandFaults, ACopyInsideTheHostIsFinishedOrFailedByTheCopyLoop) {
    const std::string large = sq::testing::random_bytes(1500000);
    struct Case {
        const char* faults;
        const char* drive;  // options of drive B
        bool whole;
    } cases[] = {
        {"copy:1:exdev", "", true},
        {"copy:1:short,copy:2:eio", "", true},
        {"copy:1:short,copy:2:enospc", "", true},
        {"copy:0:short", "", true},
        {"", ",size=1M", false},
        {"copy:1:short,copy:2:eio", ",size=1M", false},
    };
    write_file(c_ / "A.TXT", large);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.faults) + c.drive);
        const std::string screen = run("CB:\r", c.faults, {{"DOSDRIVE_B", b_.path() + c.drive}});
        if (c.whole) {
            EXPECT_EQ(screen.find("\a"), std::string::npos) << screen;
            EXPECT_EQ(read_file(b_ / "A.TXT"), large);
        } else {
            EXPECT_EQ(count_of(screen, alert("Disk Is Full...")), 1) << screen;
            EXPECT_FALSE(file_exists(b_ / "A.TXT"));
        }
        unlink((b_ / "A.TXT").c_str());
    }
}

// Drives on two host file systems (memory and the disk of the temporary
// directories), where the host copies nothing between them.
TEST_F(CommandFaults, ACopyBetweenHostFileSystemsArrivesWhole) {
    char in_memory[] = "/dev/shm/filecaddy-copy-XXXXXX";
    if (mkdtemp(in_memory) == nullptr) GTEST_SKIP() << "no /dev/shm";
    struct stat memory_st {};
    struct stat disk_st {};
    stat(in_memory, &memory_st);
    stat(b_.path().c_str(), &disk_st);
    if (memory_st.st_dev == disk_st.st_dev) {
        std::filesystem::remove_all(in_memory);
        GTEST_SKIP() << "one file system";
    }
    const std::string large = sq::testing::random_bytes(1500000);
    write_file(std::string(in_memory) + "/A.TXT", large);
    const std::string screen = run("CB:\r", "", {{"DOSDRIVE_C", in_memory}});
    std::filesystem::remove_all(in_memory);
    EXPECT_EQ(screen.find("\a"), std::string::npos) << screen;
    EXPECT_EQ(read_file(b_ / "A.TXT"), large);
}

TEST_F(CommandFaults, UnsqueezeOntoAFullDiskSaysItKeptOnlyPartOfTheFile) {
    write_file(c_ / "A.TQT", squeezed(text_, "A.TXT"));
    const std::string screen = run("QUB:\r", "", {{"DOSDRIVE_B", b_.path() + ",size=20K"}});
    EXPECT_NE(screen.find(alert("Disk is Full.") +
                          "B:\\A.TXT Holds Only The Part Of The File That Fitted.\n"),
              std::string::npos)
        << screen;
    const std::string partial = read_file(b_ / "A.TXT");
    EXPECT_EQ(partial.size(), 20480u);
    EXPECT_EQ(partial, text_.substr(0, partial.size()));
}

// An output over an existing file that fails part-way costs nothing: the
// old file keeps its bytes and nothing else is left on the drive.  A 64K
// drive with a 40000-byte file on it has room for another such file, but
// not for both: the old one is kept and the full disk reported, as for a new
// file.  A new output onto such a drive still keeps the part that fitted (U)
// or goes (C, S).
TEST_F(CommandFaults, AFailedOutputOverAFileLeavesTheOldFile) {
    const std::string noise = sq::testing::random_bytes(40000);
    const std::string old_text = sq::testing::text_like(40000, 9);
    const std::string sixty_four_k = b_.path() + ",size=64K";
    struct Case {
        const char* keys;
        const char* source;
        std::string bytes;
        const char* output;
        const char* faults;
        std::string drive;
        std::string shown;
    } cases[] = {
        {"CB:\rY", "A.TXT", noise, "A.TXT", "", sixty_four_k, alert("Disk Is Full...")},
        {"MT*.*\rCB:\rTN", "A.TXT", noise, "A.TXT", "", sixty_four_k, alert("Disk Is Full...")},
        {"QSB:\r", "A.TXT", noise, "A.TQT", "", sixty_four_k,
         alert("Create Or Write Error. Cannot Squeeze File.")},
        {"QUB:\r", "A.TQT", squeezed(noise, "A.TXT"), "A.TXT", "", sixty_four_k,
         alert("Disk is Full.") + "B:\\A.TXT Is Left As It Was.\n"},
        {"CB:\rY", "A.TXT", noise, "A.TXT", "write:2:eio", b_.path(), alert(kReadFault)},
        {"QSB:\r", "A.TXT", noise, "A.TQT", "write:2:eio", b_.path(), alert(kReadFault)},
        {"QUB:\r", "A.TQT", squeezed(noise, "A.TXT"), "A.TXT", "write:2:eio", b_.path(),
         alert(kReadFault)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " " + c.faults);
        write_file(c_ / c.source, c.bytes);
        write_file(b_ / c.output, old_text);
        const std::string screen = run(c.keys, c.faults, {{"DOSDRIVE_B", c.drive}});
        EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
        EXPECT_TRUE(read_file(b_ / c.output) == old_text);
        EXPECT_EQ(names_on_b(), std::vector<std::string>{c.output});
        unlink((b_ / c.output).c_str());
        unlink((c_ / c.source).c_str());
    }
}

// What replaces a file takes its place whole: the host name, a link to it
// (which stays a link), its mode and its DOS attributes stay the file's.
TEST_F(CommandFaults, AnOutputOverAFileKeepsItsNameLinkAndMode) {
    const std::string text = sq::testing::text_like(30000, 4);
    struct Case {
        const char* keys;
        const char* source;
        std::string bytes;
    } cases[] = {
        {"CB:\\LINK.TXT\rY", "A.TXT", text},
        {"QUB:\r", "A.TQT", squeezed(text, "LINK.TXT")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        write_file(c_ / c.source, c.bytes);
        write_file(b_ / "real file.txt", "old");
        ASSERT_EQ(chmod((b_ / "real file.txt").c_str(), 0640), 0);
        ASSERT_EQ(symlink("real file.txt", (b_ / "LINK.TXT").c_str()), 0);
        run(c.keys, "");
        EXPECT_TRUE(read_file(b_ / "real file.txt") == text);
        struct stat st;
        ASSERT_EQ(lstat((b_ / "LINK.TXT").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(stat((b_ / "real file.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(names_on_b().size(), 2u);
        unlink((b_ / "LINK.TXT").c_str());
        unlink((b_ / "real file.txt").c_str());
        unlink((c_ / c.source).c_str());
    }
}

// Names planted in the output directory as links to a file elsewhere are
// never written through; links that stay inside the drive are.
TEST_F(CommandFaults, OutputsNeverGoThroughALinkOutOfTheDrive) {
    TempDir outside;
    write_file(outside / "secret", "keep");
    ASSERT_EQ(symlink((outside / "secret").c_str(), (b_ / "A.TXT").c_str()), 0);
    ASSERT_EQ(symlink((outside / "secret").c_str(), (b_ / "A.TQT").c_str()), 0);
    struct Case {
        const char* keys;
        const char* source;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"QUB:\r", "A.TQT", squeezed("payload", "A.TXT"),
         "B:\\A.TXT Cannot Be Replaced. Cannot Unsqueeze File."},
        {"QSB:\r", "A.TXT", "alpha", "Create Or Write Error. Cannot Squeeze File."},
        {"CB:\rY", "A.TXT", "alpha", "Cannot Create Destination File."},
    };
    for (const Case& c : cases) {
        write_file(c_ / c.source, c.bytes);
        const std::string screen = run(c.keys, "");
        EXPECT_NE(screen.find(alert(c.message)), std::string::npos) << c.keys << screen;
        EXPECT_EQ(read_file(outside / "secret"), "keep") << c.keys;
        unlink((c_ / c.source).c_str());
    }
    // A link to a file on the drive is written through, as before.
    write_file(c_ / "A.TXT", "alpha");
    write_file(b_ / "REAL.TXT", "old");
    unlink((b_ / "A.TXT").c_str());
    ASSERT_EQ(symlink("REAL.TXT", (b_ / "A.TXT").c_str()), 0);
    run("CB:\rY", "");
    EXPECT_EQ(read_file(b_ / "REAL.TXT"), "alpha");
}

// A signal that ends the program while a read hangs part-way: whatever the
// command had written goes, and the terminal gets its modes back.
TEST_F(CommandFaults, ASignalPartWayLeavesNoOutput) {
    struct Case {
        const char* keys;
        const char* source;
        std::string bytes;
        const char* output;
        const char* faults;
        int signal_number;
    } cases[] = {
        {"CB:\r", "A.TXT", text_, "A.TXT", "read:2:hang", SIGTERM},
        // The bytes all moved inside the host, before the copy is whole.
        {"CB:\r", "A.TXT", text_, "A.TXT", "copy:2:hang", SIGTERM},
        {"QSB:\r", "A.TXT", text_, "A.TQT", "read:9:hang", SIGHUP},
        {"QUB:\r", "A.TQT", squeezed(text_, "A.TXT"), "A.TXT", "read:2:hang", SIGALRM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        write_file(c_ / c.source, c.bytes);
        test_support::PtyOptions options;
        options.arguments = {"C:\\"};
        options.environment = {
            {"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}, {"DOSFAULT", c.faults}};
        auto session = test_support::start_in_pty(test_support::program_path("filecaddy"), options);
        ASSERT_TRUE(session.wait_for("C:" + std::string(c.source)));
        session.type(c.keys);
        // The output is there, and the read that would go on hangs.
        ASSERT_TRUE(session.wait_until_hung()) << session.output;
        ASSERT_TRUE(file_exists(b_ / c.output));
        kill(session.pid, c.signal_number);
        EXPECT_EQ(session.wait_exit(), 128 + c.signal_number);
        EXPECT_FALSE(file_exists(b_ / c.output));
        termios modes{};
        ASSERT_EQ(tcgetattr(session.master_fd, &modes), 0);
        EXPECT_NE(modes.c_lflag & ICANON, 0u) << "the terminal is given back";
        unlink((c_ / c.source).c_str());
    }
}

}  // namespace
}  // namespace filecaddy_test
