// print_command_test.cpp -- the P command through the real program, with the
// printer pointed at a host file (DOSPRN) or at a command that is gone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

std::string screen_of(const test_support::RunResult& result) {
    std::string text;
    for (char c : result.output) {
        if (c != '\r') text += c;
    }
    return text;
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class PrintCommand : public ::testing::Test {
  protected:
    // Runs FILECADDY in C:\ with `keys`, then X; the printer is the host
    // file printer_ unless `environment` says otherwise.
    std::string run(const std::string& keys, std::map<std::string, std::string> environment = {}) {
        test_support::RunOptions options;
        options.arguments = {"C:\\"};
        options.environment = {{"DOSDRIVE_C", c_.path()}, {"DOSPRN", printer_}};
        for (const auto& [name, value] : environment)
            options.environment[name] = value;
        const auto result =
            test_support::run_piped(test_support::program_path("filecaddy"), keys + "X", options);
        EXPECT_EQ(result.exit_code, 1) << screen_of(result);
        return screen_of(result);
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
    EXPECT_EQ(count_of(shown, "Retagging!!"), 2u);
}

TEST_F(PrintCommand, UntaggedFilesPassOverDirectories) {
    // "." and ".." and SUB are untagged entries too; they are not printed and
    // do not stop the walk.
    mkdir((c_ / "WORK").c_str(), 0755);
    mkdir((c_ / "WORK/SUB").c_str(), 0755);
    write_file(c_ / "WORK/A.TXT", "alpha\n");
    write_file(c_ / "WORK/B.TXT", "bravo\n");
    test_support::RunOptions options;
    options.arguments = {"C:\\WORK"};
    options.environment = {{"DOSDRIVE_C", c_.path()}, {"DOSPRN", printer_}};
    const auto result =
        test_support::run_piped(test_support::program_path("filecaddy"), "MPNUX", options);
    const std::string shown = screen_of(result);
    EXPECT_EQ(result.exit_code, 1) << shown;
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

}  // namespace
