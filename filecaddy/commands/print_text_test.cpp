// print_text_test.cpp -- what the printer gets for a text, against the
// reading and filter rules applied a byte at a time; and a printer write
// that DOS reports as failed (the critical-error handler chose Fail), which
// stops the printing of a text with "Printer NOT Ready. Aborting." and no
// form feed.
#include "filecaddy/commands/print_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <string>

#include "filecaddy/core/program.h"
#include "platform/console_state.h"
#include "platform/dos.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace filecaddy {
namespace {

dos::CriticalAction fail_the_call(const dos::CriticalError&) {
    return dos::CriticalAction::kFail;
}

// The printer's bytes for `bytes` the plain way: lines read by the reading
// rules into a 448-byte buffer, seen by the filter up to their first NUL,
// tabs expanded, bit 7 cleared under `wordstar`, a carriage return before
// each line feed of the filtered line, a form feed at the end.
std::string reference_printout(const std::string& bytes, bool wordstar) {
    std::string printed;
    size_t at = 0;
    for (;;) {
        std::string line;
        while (line.size() < 447 && at < bytes.size()) {
            const char byte = bytes[at++];
            if (byte == '\x1A') break;
            if (byte == '\r') continue;
            line += byte;
            if (byte == '\n') break;
        }
        if (line.empty()) break;
        line.resize(line.find('\0') == std::string::npos ? line.size() : line.find('\0'));
        std::string filtered;
        for (const char byte : line) {
            if (byte == '\t') {
                filtered.append((filtered.size() + 8) / 8 * 8 + 1 - filtered.size(), ' ');
            } else {
                filtered += wordstar ? static_cast<char>(byte & 0x7F) : byte;
            }
        }
        for (const char byte : filtered) {
            if (byte == '\n') printed += '\r';
            printed += byte;
        }
    }
    return printed + '\f';
}

// A text of `size` bytes: one byte in `rare` is drawn from the bytes that
// mean more than themselves, to the reader, the filter or the printer; the
// others are letters, some with bit 7 set.
std::string mixed_text(std::mt19937& random, size_t size, unsigned rare) {
    static const char specials[] = {'\n', '\n',   '\n',   '\r',   '\r',   '\t',   '\t',   '\t',
                                    '\0', '\x80', '\x89', '\x8A', '\x8D', '\x9A', '\x1A', '\x0C'};
    std::string text(size, 'x');
    for (char& c : text) {
        if (random() % rare == 0) {
            c = specials[random() % sizeof specials];
        } else {
            c = static_cast<char>('a' + random() % 26 + (random() % 8 == 0 ? 0x80 : 0));
        }
    }
    return text;
}

class PrintedBytes : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("DOSDRIVE_C", drive_.path().c_str(), 1);
        setenv("DOSPRN", printer_.c_str(), 1);
        dos::startup();
    }
    void TearDown() override {
        unsetenv("DOSPRN");
        unsetenv("DOSDRIVE_C");
    }

    // Prints C:\TEXT.TXT holding `bytes`, from `skip` bytes in and at most
    // `limit` bytes (a library member), and returns what the printer got.
    std::string printout(const std::string& bytes, bool wordstar, uint32_t limit = kWholeFile,
                         int32_t skip = 0) {
        test_support::write_file(drive_ / "TEXT.TXT", bytes);
        // The printer file is appended to, and stays open in the layer.
        const size_t before = test_support::read_file(printer_).size();
        const int handle = dos::open("C:\\TEXT.TXT", dos::kReadOnlyAccess);
        EXPECT_GT(handle, 0);
        dos::seek(handle, skip, dos::kFromStart);
        EXPECT_TRUE(open_printer());
        start_reading(text_reader, handle, limit);
        testing::internal::CaptureStdout();
        EXPECT_EQ(print_text(text_reader, "TEXT.TXT", wordstar), 0);
        dos::detail::console::flush_output();
        testing::internal::GetCapturedStdout();
        close_printer();
        dos::close(handle);
        return test_support::read_file(printer_).substr(before);
    }

    test_support::TempDir drive_;
    test_support::TempDir host_;
    std::string printer_ = host_ / "printer.out";
};

TEST_F(PrintedBytes, LinesAtTheEdgesOfTheLineBuffer) {
    // A line is cut after 447 bytes; the tab stops start again behind the cut.
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string x446(446, 'x');
    const Case cases[] = {
        {"446 bytes and a line feed", x446 + "\n"},
        {"447 bytes and a line feed", x446 + "x\r\nnext\n"},
        {"a tab as byte 447", x446 + "\tafter\n"},
        {"a tab as byte 448", x446 + "x\tafter\n"},
        {"a carriage return between 447 and the line feed", x446 + "x\r\n"},
        {"Ctrl-Z after a full line ends the text", x446 + "x\x1Ajunk"},
        {"a NUL cuts only its line", "ab\0cd\tef\nnext\n"},
        {"a NUL in a long line cuts up to the cut", "a\0" + x446 + "tail\n"},
        {"Ctrl-Z after a NUL",
         "ab\0c\x1A"
         "de\n"},
    };
    for (const Case& c : cases) {
        for (bool wordstar : {false, true}) {
            EXPECT_EQ(printout(c.text, wordstar), reference_printout(c.text, wordstar))
                << c.name << (wordstar ? " (WordStar)" : "");
        }
    }
}

TEST_F(PrintedBytes, MatchTheReferenceOnMixedText) {
    // Dense and sparse special bytes, texts long enough for several printer
    // blocks, with and without the WordStar switch.
    std::mt19937 random(1986);
    for (const unsigned rare : {2u, 5u, 20u, 100u, 1000u}) {
        std::string text = mixed_text(random, 150000 + random() % 50000, rare);
        // A Ctrl-Z that begins a line ends the text: only those behind a
        // letter, which end just their line, are kept.
        for (size_t at = 0; at < text.size(); ++at) {
            if (text[at] == '\x1A' && (at == 0 || (text[at - 1] & 0x7F) < 'a')) text[at] = 'z';
        }
        for (bool wordstar : {false, true}) {
            const std::string printed = printout(text, wordstar);
            const std::string expected = reference_printout(text, wordstar);
            ASSERT_EQ(printed.size(), expected.size()) << rare << " " << wordstar;
            ASSERT_TRUE(printed == expected)
                << rare << " " << wordstar << " differs at "
                << std::mismatch(printed.begin(), printed.end(), expected.begin()).first -
                       printed.begin();
        }
    }
}

TEST_F(PrintedBytes, AMemberEndsAtItsLimit) {
    const std::string text = "xxxx\tab\ncd\tef\ngh\n";
    EXPECT_EQ(printout(text, false, 10, 4), reference_printout(text.substr(4, 10), false));
}

TEST(PrintText, AFailedPrinterWriteAbortsWithoutAFormFeed) {
    test_support::TempDir drive;
    test_support::write_file(drive / "A.TXT", "one\ntwo\n");
    // A printer file in a directory that does not exist: every write fails.
    setenv("DOSDRIVE_C", drive.path().c_str(), 1);
    setenv("DOSPRN", (drive / "no/such/printer").c_str(), 1);
    dos::startup();
    const auto previous = dos::get_critical_handler();
    dos::set_critical_handler(fail_the_call);

    const int handle = dos::open("C:\\A.TXT", dos::kReadOnlyAccess);
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(open_printer());
    EXPECT_NE(file_slots.printer_output, 0);
    start_reading(text_reader, handle);
    testing::internal::CaptureStdout();
    const int stop = print_text(text_reader, "A.TXT", false);
    dos::detail::console::flush_output();  // the console holds its text until a key wait
    const std::string shown = testing::internal::GetCapturedStdout();
    close_printer();
    dos::close(handle);

    EXPECT_EQ(stop, 1);
    EXPECT_NE(shown.find("Printing  --> A.TXT"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Printer NOT Ready. Aborting.\a"), std::string::npos) << shown;
    EXPECT_EQ(file_slots.printer_output, 0);

    dos::set_critical_handler(previous);
    unsetenv("DOSPRN");
    unsetenv("DOSDRIVE_C");
}

}  // namespace
}  // namespace filecaddy
