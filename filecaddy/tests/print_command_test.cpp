// print_command_test.cpp -- the P command through the real program, with the
// printer pointed at a host file (DOSPRN) or at a command that is gone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

#include "filecaddy/tests/core_support.h"

namespace filecaddy_test {
namespace {

using test_support::read_file;
using test_support::write_file;

class PrintCommand : public ::testing::Test {
  protected:
    // Runs FILECADDY in C:\ with `keys`, then X; the printer is the host
    // file printer_ unless `environment` says otherwise.
    std::string run(const std::string& keys, std::map<std::string, std::string> environment = {}) {
        environment.insert({{"DOSDRIVE_C", c_.path()}, {"DOSPRN", printer_}});
        return run_to_exit(keys, environment);
    }

    TempDir c_;
    TempDir host_;
    std::string printer_ = host_ / "printer.out";
};

TEST_F(PrintCommand, WhatReachesThePrinter) {
    struct Case {
        const char* name;
        std::string file;
        const char* wordstar;  // the answer to the WordStar question
        std::string printed;
    };
    const std::string long_line(500, 'x');
    const Case cases[] = {
        {"lines get CR LF", "one\r\ntwo\n", "N", "one\r\ntwo\r\n\f"},
        {"bit 7 kept", "\xE5\n", "N", "\xE5\r\n\f"},
        {"any other answer is no", "\xE5\n", "Q", "\xE5\r\n\f"},
        {"WordStar filter", "\xE5\t\xA0x\x8D\n", "Y", "e" + std::string(9, ' ') + "x\r\r\n\f"},
        {"tab expansion", "ab\tc\n", "N", "ab" + std::string(7, ' ') + "c\r\n\f"},
        {"a long line goes out whole", long_line + "\n", "N", long_line + "\r\n\f"},
        {"Ctrl-Z ends the file", "a\n\x1Ajunk\n", "N", "a\r\n\f"},
        {"last line without a line feed", "a\nb", "N", "a\r\nb\f"},
        {"an empty file is a form feed", "", "N", "\f"},
    };
    for (const Case& c : cases) {
        write_file(c_ / "A.TXT", c.file);
        std::remove(printer_.c_str());
        const std::string shown = run(std::string("P") + c.wordstar);
        EXPECT_EQ(read_file(printer_), c.printed) << c.name;
        EXPECT_NE(shown.find(std::string("\n\nPrint File(s) In WordStar Format (Y/N)? ") +
                             c.wordstar + "\nPrinting  --> A.TXT"),
                  std::string::npos)
            << c.name << "\n"
            << shown;
    }
}

TEST_F(PrintCommand, TaggedFilesEachWithAFormFeedAndMarkedProcessed) {
    write_file(c_ / "A.TXT", "alpha\n");
    write_file(c_ / "B.TXT", "bravo\n");
    write_file(c_ / "C.TXT", "charlie\n");
    // MULTI-FILE, + on A and B, print the tagged files, then A (retag).
    const std::string shown = run("M++PNTA");
    EXPECT_EQ(read_file(printer_), "alpha\r\n\fbravo\r\n\f");
    EXPECT_NE(shown.find("Print Tagged Or Untagged Files (T/U)? T\n\n\n"
                         "\nPrinting  --> A.TXT\nPrinting  --> B.TXT"),
              std::string::npos)
        << shown;
    EXPECT_EQ(count_of(shown, "Retagging!!"), 2);
}

TEST_F(PrintCommand, UntaggedFilesPassOverDirectories) {
    // "." and ".." and SUB are untagged entries too; they are not printed and
    // do not stop the walk.
    mkdir((c_ / "WORK").c_str(), 0755);
    mkdir((c_ / "WORK/SUB").c_str(), 0755);
    write_file(c_ / "WORK/A.TXT", "alpha\n");
    write_file(c_ / "WORK/B.TXT", "bravo\n");
    const std::string shown =
        run_to_exit("MPNU", {{"DOSDRIVE_C", c_.path()}, {"DOSPRN", printer_}}, "C:\\WORK");
    EXPECT_EQ(read_file(printer_), "alpha\r\n\fbravo\r\n\f");
    EXPECT_EQ(shown.find("You Have Changed Diskettes"), std::string::npos) << shown;
}

TEST_F(PrintCommand, NoAnswerToTaggedOrUntaggedPrintsNothing) {
    write_file(c_ / "A.TXT", "alpha\n");
    const std::string shown = run("M+PNQ");
    EXPECT_EQ(read_file(printer_), "");
    EXPECT_EQ(shown.find("Printing"), std::string::npos);
}

TEST_F(PrintCommand, APrinterThatIsNotReadyAndThenADriveThatIsNot) {
    // The printer: a file in a directory that does not exist, or a command
    // that ends at once (its pipe is gone before the text is through).
    const std::string printers[] = {host_ / "no/such/dir/printer.out", "|true"};
    for (const auto& printer : printers) {
        write_file(c_ / "A.TXT", std::string(300000, 'p') + "\n");
        // P fails on the printer; then C to drive N, which is not ready.
        const std::string shown =
            run("PNCN:\r", {{"DOSPRN", printer}, {"DOSDRIVE_N", host_ / "missing"}});
        const size_t printer_message = shown.find("\n\nPrinter NOT Ready.\a\n\n");
        ASSERT_NE(printer_message, std::string::npos) << printer << "\n" << shown;
        EXPECT_EQ(shown.find("Aborting"), std::string::npos) << printer;
        EXPECT_NE(shown.find("\n\nDrive Has No DISKETTE or Drive Close Is Not Closed.\a\n\n",
                             printer_message),
                  std::string::npos)
            << printer << "\n"
            << shown;
    }
}

// A printer command that cannot start or that fails loses the printout: it
// is a printer that is not ready, and what the command says on its standard
// error never reaches the screen.
TEST_F(PrintCommand, AFailingPrinterCommandIsNotReady) {
    const std::string printers[] = {"|nosuchcommand-xyz", "|false",
                                    "|echo broken >&2; cat >/dev/null; exit 1"};
    for (const auto& printer : printers) {
        write_file(c_ / "A.TXT", "alpha\n");
        const RunResult result =
            filecaddy_test::run("PNX", {{"DOSDRIVE_C", c_.path()}, {"DOSPRN", printer}}, {"C:\\"});
        const std::string shown = screen_of(result);
        EXPECT_EQ(result.exit_code, 1) << printer;
        EXPECT_NE(shown.find("Printing  --> A.TXT"), std::string::npos) << printer << shown;
        EXPECT_NE(shown.find(alert("Printer NOT Ready.") + "\n1    C:A.TXT"), std::string::npos)
            << printer << "\n"
            << shown;
        for (const std::string& text : {result.output, result.errors}) {
            EXPECT_EQ(text.find("not found"), std::string::npos) << printer << text;
            EXPECT_EQ(text.find("broken"), std::string::npos) << printer << text;
        }
    }
}

// A FIFO with no reader never opens: after a few seconds (of the virtual
// clock here) it is not ready, and the end of the keys then ends the program.
TEST_F(PrintCommand, AFifoThatNobodyReadsIsNotReady) {
    const std::string fifo = host_ / "printer.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    write_file(c_ / "A.TXT", "alpha\n");
    const RunResult result = filecaddy_test::run(
        "PN", {{"DOSDRIVE_C", c_.path()}, {"DOSPRN", fifo}, {"DOSCLOCK", "fast"}}, {"C:\\"});
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_FALSE(result.timed_out);
    EXPECT_NE(screen_of(result).find(alert("Printer NOT Ready.")), std::string::npos)
        << screen_of(result);
}

}  // namespace
}  // namespace filecaddy_test
