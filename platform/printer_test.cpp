// printer_test.cpp -- PRN to a host file and to a command, a printer that is
// not ready or whose command has gone (critical error 2), and NUL.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/testing/fs_test_drives.h"
#include "platform/internal.h"

namespace {

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

std::vector<dos::CriticalError> errors_seen;
std::vector<dos::CriticalAction> answers;

dos::CriticalAction answer(const dos::CriticalError& error) {
    errors_seen.push_back(error);
    if (answers.empty()) return dos::CriticalAction::kFail;
    dos::CriticalAction action = answers.front();
    answers.erase(answers.begin());
    return action;
}

class Printer : public fs_test::DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        errors_seen.clear();
        answers.clear();
        saved_path_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    }
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        unsetenv("DOSPRN");
        DriveTest::TearDown();  // starts again, which closes the printer of the test
        dos::detail::restore_console();
    }
    void start(const char* printer) {
        if (printer != nullptr) {
            setenv("DOSPRN", printer, 1);
        } else {
            unsetenv("DOSPRN");
        }
        mount('C', disk.path());
        DriveTest::start();
        dos::set_critical_handler(answer);
    }
    int32_t print(const std::string& text) {
        return dos::detail::standard_printer().write(text.data(),
                                                     static_cast<uint32_t>(text.size()));
    }

    TempDir host_;
    std::string saved_path_;
};

TEST_F(Printer, AppendsToAHostFile) {
    write_file(host_ / "printed", "before\n");
    start((host_ / "printed").c_str());
    EXPECT_EQ(print("abc"), 3);
    auto by_name = dos::detail::open_device("lpt1:");
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(by_name->write("de\f", 3), 3);
    EXPECT_EQ(read_file(host_ / "printed"), "before\nabcde\f");
    EXPECT_TRUE(errors_seen.empty());
}

TEST_F(Printer, PipesToACommandThatHasTheTextWhenThePrinterIsClosed) {
    std::string command = "|cat > '" + (host_ / "out") + "'";
    start(command.c_str());
    int first = dos::open("PRN", dos::kWriteOnlyAccess);
    int second = dos::open("LPT1:", dos::kWriteOnlyAccess);
    ASSERT_GE(first, 5);
    ASSERT_GE(second, 5);
    EXPECT_EQ(dos::write(first, "line one\r\n", 10), 10);
    EXPECT_EQ(dos::close(first), 0);
    EXPECT_EQ(dos::write(second, "line two\r\n", 10), 10);
    // The last handle closed ends the command's input; it has finished by
    // the time the close returns.
    EXPECT_EQ(dos::close(second), 0);
    EXPECT_EQ(read_file(host_ / "out"), "line one\r\nline two\r\n");
    EXPECT_TRUE(errors_seen.empty());
}

// A command that cannot start or that fails is a printer that is not
// ready, told when the printer is closed; what the command says on its
// standard error goes nowhere.
TEST_F(Printer, ACommandThatFailsIsNotReadyWhenClosed) {
    const std::string commands[] = {"|false", "|nosuchcommand-xyz", "|cat >/dev/null; exit 3",
                                    "|kill -9 $$"};
    for (const std::string& command : commands) {
        errors_seen.clear();
        start(command.c_str());
        int handle = dos::open("PRN", dos::kWriteOnlyAccess);
        ASSERT_GE(handle, 5);
        // A command that is gone before the text reaches it fails the write
        // instead; either way it is said once.
        int32_t written = dos::write(handle, "text", 4);
        int closed = dos::close(handle);
        EXPECT_NE(written < 0, closed < 0) << command;
        EXPECT_EQ(written < 0 ? written : closed, -dos::kFailedCriticalError) << command;
        ASSERT_EQ(errors_seen.size(), 1u) << command;
        EXPECT_EQ(errors_seen.back().code, 2);
        EXPECT_STREQ(errors_seen.back().device, "PRN");
        // Reported once: the next text starts afresh.
        errors_seen.clear();
        EXPECT_EQ(dos::close(dos::open("PRN", dos::kWriteOnlyAccess)), 0) << command;
        EXPECT_TRUE(errors_seen.empty()) << command;
    }
}

// A FIFO that nothing reads would block the open for ever: after three
// seconds of the clock (here the virtual one, so that no real time passes)
// it is a printer that is not ready.
TEST_F(Printer, AFifoWithNoReaderIsNotReady) {
    const std::string fifo = host_ / "printer.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("DOSCLOCK", "fast", 1);
    start(fifo.c_str());
    auto seconds = [](const dos::Time& t) { return t.hour * 3600 + t.minute * 60 + t.second; };
    const dos::Time before = dos::get_time();
    EXPECT_EQ(print("text"), -dos::kFailedCriticalError);
    const dos::Time after = dos::get_time();
    ASSERT_EQ(errors_seen.size(), 1u);
    EXPECT_EQ(errors_seen[0].code, 2);
    const int waited = (seconds(after) - seconds(before) + 86400) % 86400;
    EXPECT_GE(waited, 4) << "three seconds of tries and the reading after them";
    EXPECT_LE(waited, 6);
}

TEST_F(Printer, ACommandThatHasGoneIsCriticalErrorTwo) {
    start("|true");
    int32_t result = 0;
    for (int attempt = 0; attempt < 500 && result >= 0; ++attempt) {
        result = print("text");
        usleep(10000);
    }
    EXPECT_EQ(result, -dos::kFailedCriticalError);
    ASSERT_EQ(errors_seen.size(), 1u);
    EXPECT_EQ(errors_seen[0].code, 2);
    EXPECT_EQ(errors_seen[0].drive, -1);
    EXPECT_TRUE(errors_seen[0].writing);
    ASSERT_NE(errors_seen[0].device, nullptr);
    EXPECT_STREQ(errors_seen[0].device, "PRN");
}

TEST_F(Printer, NoPrinterAnywhereIsNotReadyAndRetryAsksAgain) {
    setenv("PATH", (host_.path() + "/nothing-here").c_str(), 1);
    start(nullptr);
    answers = {dos::CriticalAction::kRetry, dos::CriticalAction::kFail};
    EXPECT_EQ(print("text"), -dos::kFailedCriticalError);
    EXPECT_EQ(errors_seen.size(), 2u);
}

TEST_F(Printer, RetryReachesAPrinterThatHasBecomeReady) {
    // A printer file in a directory that does not exist yet.
    std::string target = host_ / "spool/printed";
    start(target.c_str());
    // The handler makes the directory before it answers Retry.
    static std::string spool;
    spool = host_ / "spool";
    dos::set_critical_handler([](const dos::CriticalError& error) {
        errors_seen.push_back(error);
        mkdir(spool.c_str(), 0755);
        return dos::CriticalAction::kRetry;
    });
    EXPECT_EQ(print("late"), 4);
    EXPECT_EQ(errors_seen.size(), 1u);
    EXPECT_EQ(read_file(target), "late");
}

// Whole blocks are written behind the caller's back, shorter and longer
// writes at once after them: the printer gets every byte once, in order.
TEST_F(Printer, BlocksAndOtherWritesReachThePrinterInOrder) {
    const std::string printers[] = {host_ / "printed", "|cat > '" + (host_ / "printed") + "'"};
    for (const std::string& printer : printers) {
        std::remove((host_ / "printed").c_str());
        start(printer.c_str());
        const int handle = dos::open("PRN", dos::kWriteOnlyAccess);
        ASSERT_GE(handle, 5);
        std::string expected;
        const size_t sizes[] = {65536, 65536, 5, 100000, 131072, 65536, 300000, 65535, 65536};
        for (size_t i = 0; i < std::size(sizes); ++i) {
            const std::string text(sizes[i], static_cast<char>('a' + i));
            EXPECT_EQ(dos::write(handle, text.data(), static_cast<uint32_t>(text.size())),
                      static_cast<int32_t>(text.size()))
                << printer << " " << i;
            expected += text;
        }
        EXPECT_EQ(dos::close(handle), 0) << printer;
        EXPECT_TRUE(read_file(host_ / "printed") == expected) << printer;
        EXPECT_TRUE(errors_seen.empty()) << printer;
    }
}

// A printer file that takes 64 KiB and then no more (a file size limit):
// the block behind the first fails while the caller goes on, and is answered
// at the next short write or at the close, as if that call had failed.
TEST_F(Printer, ABlockThatFailsIsAnsweredAtTheNextWriteOrClose) {
    struct Case {
        const char* name;
        dos::CriticalAction answer;
        bool closing;  // the close meets the failure, not a short write
        std::string printed;
        int32_t result;  // of the short write or the close
    };
    const std::string a(65536, 'a');
    const std::string b(65536, 'b');
    const Case cases[] = {
        {"Fail drops the block", dos::CriticalAction::kFail, false, a, -dos::kFailedCriticalError},
        {"Retry writes it again", dos::CriticalAction::kRetry, false, a + b + "\f", 1},
        {"Fail at the close", dos::CriticalAction::kFail, true, a, -dos::kFailedCriticalError},
        {"Retry at the close", dos::CriticalAction::kRetry, true, a + b, 0},
    };
    static rlimit unlimited;
    getrlimit(RLIMIT_FSIZE, &unlimited);
    signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : cases) {
        std::remove((host_ / "printed").c_str());
        start((host_ / "printed").c_str());
        answers = {c.answer};
        // The answer comes once the file may grow again.
        dos::set_critical_handler([](const dos::CriticalError& error) {
            setrlimit(RLIMIT_FSIZE, &unlimited);
            return answer(error);
        });
        rlimit limited = unlimited;
        limited.rlim_cur = 65536;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const int handle = dos::open("PRN", dos::kWriteOnlyAccess);
        ASSERT_GE(handle, 5);
        EXPECT_EQ(dos::write(handle, a.data(), 65536), 65536) << c.name;
        EXPECT_EQ(dos::write(handle, b.data(), 65536), 65536) << c.name;
        const int32_t result = c.closing ? dos::close(handle) : dos::write(handle, "\f", 1);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(errors_seen.size(), 1u) << c.name;
        if (!c.closing) {
            EXPECT_EQ(dos::close(handle), 0) << c.name;
        }
        setrlimit(RLIMIT_FSIZE, &unlimited);
        EXPECT_TRUE(read_file(host_ / "printed") == c.printed) << c.name;
        EXPECT_EQ(errors_seen.size(), 1u) << c.name;
        errors_seen.clear();
    }
}

// The same names as the file calls take for devices (an extension makes a
// file name of it, as for dos::open).
TEST(Devices, NamesInAnyDirectoryWithOrWithoutColon) {
    struct NameCase {
        const char* name;
        bool device;
    };
    const NameCase cases[] = {
        {"NUL", true},          {"nul:", true},
        {"C:\\TMP\\NUL", true}, {"C:\\TMP\\NUL.TXT", false},
        {"prn", true},          {"LPT1:", true},
        {"con", true},          {"NULL", false},
        {"FILE.TXT", false},    {"C:\\NUL\\X", false},
        {"PRNX", false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(dos::detail::open_device(c.name) != nullptr, c.device) << c.name;
    }
    auto null_device = dos::detail::open_device("NUL");
    char buffer[4];
    EXPECT_EQ(null_device->write("abc", 3), 3);
    EXPECT_EQ(null_device->read(buffer, sizeof buffer), 0);
}

}  // namespace
