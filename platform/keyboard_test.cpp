// keyboard_test.cpp -- keys as the programs receive them, from a pipe and
// from a pseudo-terminal, through the console_probe program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

using test_support::program_path;
using test_support::run_piped;

std::string probe() {
    return program_path("console_probe");
}

test_support::RunOptions probe_command(const std::string& command) {
    test_support::RunOptions options;
    options.arguments = {command};
    options.timeout_ms = 5000;
    return options;
}

test_support::PtyOptions probe_in_terminal(const std::string& command) {
    test_support::PtyOptions options;
    options.arguments = {command};
    return options;
}

// The "KEY xxxx" values that the probe printed, in order.
std::vector<std::string> keys_shown(const std::string& output, const std::string& tag = "KEY ") {
    std::vector<std::string> keys;
    for (size_t at = output.find(tag); at != std::string::npos; at = output.find(tag, at + 1)) {
        keys.push_back(output.substr(at + tag.size(), 4));
    }
    return keys;
}

TEST(KeysFromPipe, BytesAreTheKeyStreamWithScanCodes) {
    // a, the extended key 0 48h (Up), Enter, Esc, blank, Ctrl-C, q.
    auto result = run_piped(probe(), std::string("a\0\x48\r\x1b \x03q", 8), probe_command("keys"));
    EXPECT_EQ(result.exit_code, 0) << result.output << result.errors;
    EXPECT_THAT(keys_shown(result.output),
                testing::ElementsAre("1E61", "4800", "1C0D", "011B", "3920", "2E03", "1071"));
    // Ctrl-C reached the break handler and was still the key 3.
    EXPECT_NE(result.output.find("KEY 2E03 BREAKS 1"), std::string::npos);
}

TEST(KeysFromPipe, DosCallsGiveAnExtendedKeyAsZeroThenItsScanCode) {
    auto result = run_piped(probe(),
                            std::string("\0\x4F"
                                        "A\x7Fq",
                                        5),
                            probe_command("dos"));
    EXPECT_EQ(result.exit_code, 0);
    // From a pipe, 0x7F stays 0x7F: the bytes are taken exactly.
    EXPECT_THAT(keys_shown(result.output, "DOS "),
                testing::ElementsAre("00\r\n", "4F\r\n", "41\r\n", "7F\r\n", "71\r\n"));
}

TEST(KeysFromPipe, EndOfInputEndsTheProgramWithStatusThree) {
    auto result = run_piped(probe(), "ab", probe_command("keys"));
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_THAT(keys_shown(result.output), testing::ElementsAre("1E61", "3062"));
}

TEST(KeysFromPipe, ChecksWithoutWaitingLeaveTheEndToTheNextRead) {
    auto result = run_piped(probe(), "ab", probe_command("peek"));
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.output, "FIRST 61\r\nWAITING yes\r\nPEEK 12386\r\nDIRECT 98\r\nDIRECT -1\r\n");
}

TEST(KeysFromPipe, EmptyInputEndsAtTheFirstRead) {
    auto result = run_piped(probe(), "", probe_command("keys"));
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.output, "ready\r\n");
}

// Reads the terminal until the probe has shown `count` keys (or 3 s passed).
void wait_for_keys(test_support::PtySession& session, size_t count) {
    for (int tries = 0; tries < 150 && keys_shown(session.output).size() < count; ++tries) {
        session.wait_for("", 20);
    }
}

struct TypedKey {
    const char* name;
    std::string typed;
    const char* shown;  // the BIOS key: scan code and character
};

// Typed into an xterm: the escape sequences of both cursor modes, terminfo's
// and the VT forms, Esc alone, Backspace, Ctrl-C, UTF-8.
const TypedKey kTypedKeys[] = {
    {"up", "\x1b[A", "4800"},
    {"down (application mode)", "\x1bOB", "5000"},
    {"left", "\x1b[D", "4B00"},
    {"right", "\x1bOC", "4D00"},
    {"end", "\x1b[F", "4F00"},
    {"end (VT)", "\x1b[4~", "4F00"},
    {"home", "\x1bOH", "4700"},
    {"page up", "\x1b[5~", "4900"},
    {"page down", "\x1b[6~", "5100"},
    {"insert", "\x1b[2~", "5200"},
    {"delete", "\x1b[3~", "5300"},
    {"F1", "\x1bOP", "3B00"},
    {"F5", "\x1b[15~", "3F00"},
    {"F10", "\x1b[21~", "4400"},
    {"Esc alone", "\x1b", "011B"},
    {"backspace", "\x7f", "0E08"},
    {"ctrl-h", "\x08", "0E08"},
    {"enter", "\r", "1C0D"},
    {"tab", "\t", "0F09"},
    {"ctrl-c", "\x03", "2E03"},
    {"e acute (UTF-8)", "\xc3\xa9", "0082"},
    {"box corner (UTF-8)", "\xe2\x94\x8c", "00DA"},
    {"letter", "Z", "2C5A"},
};

TEST(KeysFromTerminal, SequencesBecomeScanCodes) {
    test_support::PtySession session =
        test_support::start_in_pty(probe(), probe_in_terminal("keys"));
    ASSERT_TRUE(session.wait_for("ready\r\n"));
    size_t seen = 0;
    for (const TypedKey& key : kTypedKeys) {
        session.type(key.typed);
        wait_for_keys(session, seen + 1);
        auto shown = keys_shown(session.output);
        ASSERT_EQ(shown.size(), seen + 1) << key.name;
        EXPECT_EQ(shown.back(), key.shown) << key.name;
        seen = shown.size();
    }
    // An unknown control sequence (Ctrl-Up) is dropped whole.
    session.type("\x1b[1;5Aq");
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(keys_shown(session.output).size(), seen + 1);
    EXPECT_EQ(keys_shown(session.output).back(), "1071");
    EXPECT_NE(session.output.find("KEY 2E03 BREAKS 1"), std::string::npos);
}

TEST(KeysFromTerminal, EscFollowedByAKeyIsTwoKeys) {
    test_support::PtySession session =
        test_support::start_in_pty(probe(), probe_in_terminal("keys"));
    ASSERT_TRUE(session.wait_for("ready\r\n"));
    session.type("\x1bxq");
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_THAT(keys_shown(session.output), testing::ElementsAre("011B", "2D78", "1071"));
}

TEST(KeysFromTerminal, BrokenUtf8IsDroppedAndTheNextKeyKept) {
    test_support::PtySession session =
        test_support::start_in_pty(probe(), probe_in_terminal("keys"));
    ASSERT_TRUE(session.wait_for("ready\r\n"));
    // A lead byte cut off by a letter, an overlong 'A', a surrogate, a
    // stray continuation byte.
    session.type(
        "\xc3"
        "A\xc1\x81\xed\xa0\x80\x80q");
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_THAT(keys_shown(session.output), testing::ElementsAre("1E41", "1071"));
}

}  // namespace
