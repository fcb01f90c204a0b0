// print_text_test.cpp -- what the printer gets for a text, against the
// reading and filter rules applied a byte at a time; and a printer write
// that DOS reports as failed (the critical-error handler chose Fail), which
// stops the printing of a text with "Printer NOT Ready. Aborting." and no
// form feed.
#include "filecaddy/text/print_text.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "filecaddy/core/program.h"
#include "filecaddy/text/printer_text.h"
#include "platform/dos.h"
#include "tests/support/child.h"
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

// Exit codes of a print run that went wrong around the printing.
constexpr int kNoText = 10;
constexpr int kNoPrinter = 11;
constexpr int kSlotKept = 12;

// Prints C:\TEXT.TXT from `skip` bytes in and at most `limit` bytes (a
// library member) in a child on the DOS layer; the child ends with what
// print_text returned, or with kNoText, kNoPrinter or kSlotKept (the
// printer's slot not emptied by closing it).
void print_in_child(bool wordstar, uint32_t limit = kWholeFile, int32_t skip = 0) {
    const int handle = dos::open("C:\\TEXT.TXT", dos::kReadOnlyAccess);
    if (handle < 0) dos::terminate(kNoText);
    dos::seek(handle, skip, dos::kFromStart);
    if (!open_printer()) dos::terminate(kNoPrinter);
    start_reading(text_reader, handle, limit);
    const int stop = print_text(text_reader, "TEXT.TXT", wordstar);
    close_printer();
    dos::close(handle);
    dos::terminate(file_slots.printer_output != 0 ? kSlotKept : stop);
}

class PrintedBytes : public ::testing::Test {
  protected:
    // Prints `bytes` as print_in_child does and returns what the printer got.
    std::string printout(const std::string& bytes, bool wordstar, uint32_t limit = kWholeFile,
                         int32_t skip = 0) {
        test_support::write_file(drive_ / "TEXT.TXT", bytes);
        // The printer file is appended to.
        const size_t before = test_support::read_file(printer_).size();
        const test_support::ChildRun run =
            test_support::run_in_child("", {{"DOSDRIVE_C", drive_.path()}, {"DOSPRN", printer_}},
                                       [&] { print_in_child(wordstar, limit, skip); });
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_NE(run.output.find("Printing  --> TEXT.TXT"), std::string::npos) << run.output;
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

// Lines as text files hold them, ended by a carriage return and a line feed,
// of every length up to past the line buffer; one byte in `rare` a tab, a
// NUL, a lone carriage return or line feed, or a WordStar byte among the
// letters.
std::string crlf_lines(std::mt19937& random, size_t size, unsigned rare_every) {
    static const char rare[] = {'\t', '\t', '\0', '\r', '\n', '\x8A', '\x8D', '\x89'};
    std::string text;
    while (text.size() < size) {
        const size_t length = random() % 4 == 0 ? random() % 600 : random() % 90;
        for (size_t i = 0; i < length; ++i) {
            text += random() % rare_every == 0 ? rare[random() % sizeof rare]
                                               : static_cast<char>('a' + random() % 26);
        }
        text += "\r\n";
    }
    return text;
}

TEST_F(PrintedBytes, MatchTheReferenceOnLinesEndedByCrLf) {
    std::mt19937 random(1987);
    // Sparse rare bytes, and tabs and the rest as dense as in a table.
    for (const unsigned rare_every : {40u, 40u, 40u, 3u}) {
        const std::string text = crlf_lines(random, 120000, rare_every);
        for (bool wordstar : {false, true}) {
            const std::string printed = printout(text, wordstar);
            const std::string expected = reference_printout(text, wordstar);
            ASSERT_TRUE(printed == expected)
                << rare_every << " " << wordstar << " differs at "
                << std::mismatch(printed.begin(), printed.end(), expected.begin()).first -
                       printed.begin();
        }
    }
}

TEST_F(PrintedBytes, AMemberEndsAtItsLimit) {
    const std::string text = "xxxx\tab\ncd\tef\ngh\n";
    EXPECT_EQ(printout(text, false, 10, 4), reference_printout(text.substr(4, 10), false));
}

// Each set of vector instructions the processor has, the portable one
// always among them, gives the reference's bytes, whatever room each call
// is given.
TEST(PrinterText, EveryVectorPathGivesTheSameBytes) {
    test_support::TempDir drive;
    test_support::TempDir host;
    std::mt19937 random(1988);
    std::vector<std::string> texts = {crlf_lines(random, 60000, 40), crlf_lines(random, 60000, 3),
                                      mixed_text(random, 60000, 20),
                                      mixed_text(random, 60000, 200)};
    // No Ctrl-Z that begins a line: the reference ends the text there too,
    // but a whole text shows more.
    for (std::string& text : texts) {
        for (size_t at = 0; at < text.size(); ++at) {
            if (text[at] == '\x1A' && (at == 0 || (text[at - 1] & 0x7F) < 'a')) text[at] = 'z';
        }
    }
    std::vector<TextLanes> lanes = {TextLanes::kPortable};
    if (widest_text_lanes() >= TextLanes::kAvx2) lanes.push_back(TextLanes::kAvx2);
    if (widest_text_lanes() >= TextLanes::kAvx512) lanes.push_back(TextLanes::kAvx512);
    for (size_t t = 0; t < texts.size(); ++t)
        test_support::write_file(drive / ("TEXT" + std::to_string(t) + ".TXT"), texts[t]);
    const test_support::ChildRun run =
        test_support::run_in_child("", {{"DOSDRIVE_C", drive.path()}}, [&] {
            std::mt19937 rooms(7);
            std::vector<uint8_t> output(kPrinterTextMinimumRoom + 3000);
            for (size_t t = 0; t < texts.size(); ++t) {
                for (const TextLanes lane : lanes) {
                    for (bool wordstar : {false, true}) {
                        const std::string path = "C:\\TEXT" + std::to_string(t) + ".TXT";
                        const int handle = dos::open(path.c_str(), dos::kReadOnlyAccess);
                        start_reading(text_reader, handle);
                        PrinterText text;
                        start_printer_text(text, wordstar, lane);
                        std::string printed;
                        while (!text.ended) {
                            const size_t room = kPrinterTextMinimumRoom + rooms() % 3000;
                            const size_t made =
                                make_printer_text(text_reader, text, output.data(), room);
                            printed.append(reinterpret_cast<const char*>(output.data()), made);
                        }
                        dos::close(handle);
                        test_support::write_file(host / (std::to_string(t) + "-" +
                                                         std::to_string(static_cast<int>(lane)) +
                                                         "-" + std::to_string(wordstar)),
                                                 printed);
                    }
                }
            }
        });
    ASSERT_EQ(run.exit_code, 0);
    for (size_t t = 0; t < texts.size(); ++t) {
        for (const TextLanes lane : lanes) {
            for (bool wordstar : {false, true}) {
                std::string expected = reference_printout(texts[t], wordstar);
                expected.pop_back();  // the form feed is print_text's
                const std::string printed = test_support::read_file(
                    host / (std::to_string(t) + "-" + std::to_string(static_cast<int>(lane)) + "-" +
                            std::to_string(wordstar)));
                ASSERT_TRUE(printed == expected)
                    << "text " << t << ", lanes " << static_cast<int>(lane) << ", wordstar "
                    << wordstar << ": differs at "
                    << std::mismatch(printed.begin(), printed.end(), expected.begin()).first -
                           printed.begin();
            }
        }
    }
}

TEST(PrintText, AFailedPrinterWriteAbortsWithoutAFormFeed) {
    test_support::TempDir drive;
    test_support::write_file(drive / "TEXT.TXT", "one\ntwo\n");
    // A printer file in a directory that does not exist: every write fails.
    const test_support::ChildRun run = test_support::run_in_child(
        "", {{"DOSDRIVE_C", drive.path()}, {"DOSPRN", drive / "no/such/printer"}}, [] {
            dos::set_critical_handler(fail_the_call);
            print_in_child(false);
        });
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.output.find("Printing  --> TEXT.TXT"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Printer NOT Ready. Aborting.\a"), std::string::npos) << run.output;
    EXPECT_FALSE(test_support::file_exists(drive / "no/such/printer"));
}

// The printer file may hold 128 KiB: the failure comes to light while the
// text is still being made, and stops it before its form feed, with the
// bytes before the failure printed once.
TEST(PrintText, ABlockThatFailsStopsTheTextBeforeItsFormFeed) {
    test_support::TempDir drive;
    test_support::TempDir host;
    std::string text;
    for (int line = 0; text.size() < 400000; ++line)
        text += "line\t" + std::to_string(line) + "\r\n";
    test_support::write_file(drive / "TEXT.TXT", text);
    const std::string printer = host / "printer.out";
    const test_support::ChildRun run =
        test_support::run_in_child("", {{"DOSDRIVE_C", drive.path()}, {"DOSPRN", printer}}, [] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit;
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 128 * 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            dos::set_critical_handler(fail_the_call);
            print_in_child(false);
        });
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.output.find("Printer NOT Ready. Aborting.\a"), std::string::npos) << run.output;
    const std::string printed = test_support::read_file(printer);
    EXPECT_EQ(printed.size(), 128u * 1024);
    EXPECT_TRUE(printed == reference_printout(text, false).substr(0, printed.size()));
}

}  // namespace
}  // namespace filecaddy
