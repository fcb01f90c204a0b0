// The console routines with real keys: typed lines, yes/no answers, the
// poll of a listing, alerts and environment values.
#include "filecaddy/core/console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/child.h"

namespace filecaddy {
namespace {

using test_support::ChildRun;
using test_support::EnvironmentList;
using test_support::run_in_child;
using test_support::run_in_child_in_order;

using namespace std::string_literals;

struct LineCase {
    std::string keys;
    int maximum;
    const char* screen;  // what the typing shows
    const char* text;    // what read_line returns
};

TEST(ReadLine, TypingEditingAndEnding) {
    const LineCase cases[] = {
        {"abc\r", 12, "ABC", "ABC"},
        {"abcdefghijklm\r", 12, "ABCDEFGHIJKL", "ABCDEFGHIJKL"},  // the thirteenth is ignored
        {"a b\r", 12, "AB", "AB"},                                // blanks are never typed
        {"\b\ba\r", 12, "A", "A"},          // backspace on an empty line writes nothing
        {"ab\bc\r", 12, "AB\b \bC", "AC"},  // backspace takes the last one back
        {"ab\x1b", 12, "AB", ""},           // ESC empties it; the typing stays on screen
        {"\r", 12, "", ""},
        {"a\0Hb\r"s, 12, "AB", "AB"},  // a cursor key is no part of a line
        {"*.txt\r", 4, "*.TX", "*.TX"},
        {"c:\\dos\\x.com\r", 65, "C:\\DOS\\X.COM", "C:\\DOS\\X.COM"},
    };
    for (const LineCase& c : cases) {
        int maximum = c.maximum;
        ChildRun run = run_in_child(c.keys, {}, [maximum] {
            char buffer[70];
            int length = read_line(buffer, maximum);
            put_format("|%d|%s|", length, buffer);
        });
        EXPECT_EQ(run.exit_code, 0) << c.keys;
        EXPECT_EQ(run.output, std::string(c.screen) + "|" +
                                  std::to_string(std::string(c.text).size()) + "|" + c.text + "|")
            << "keys " << c.keys;
    }
}

TEST(AskYesNo, EchoesTheKeyAndAnswersOnlyYOrN) {
    const struct {
        const char* keys;
        const char* output;
    } cases[] = {
        {"y", "Y|Y|"},
        {"N", "N|N|"},
        {"q", "Q|0|"},
        {"\r", "\r|0|"},
    };
    for (const auto& c : cases) {
        ChildRun run = run_in_child(c.keys, {}, [] {
            char answer = ask_yes_no();
            put_format("|%c|", answer == 0 ? '0' : answer);
        });
        EXPECT_EQ(run.output, c.output) << c.keys;
    }
}

// A listing polls once per item: ESC stops it, another key stays pending
// until the next poll, and the key the last poll found is the next key read.
TEST(PollKey, StopsOnEscapeAndKeepsTheLastKeyPending) {
    ChildRun stopped = run_in_child("a\x1b", {}, [] {
        for (int item = 0; item < 5; ++item) {
            if (poll_key() == kEscape) break;
            put_format("%d", item);
        }
        put_format("|%c", read_key());
    });
    EXPECT_EQ(stopped.output, "0|\x1b");

    ChildRun ran_on = run_in_child("q", {}, [] {
        int items = 0;
        for (; items < 3; ++items) {
            if (poll_key() == kEscape) break;
        }
        put_format("%d|", items);
    });
    EXPECT_EQ(ran_on.output, "3|");

    ChildRun pending = run_in_child("m", {}, [] {
        poll_key();
        put_format("%c", read_key());
    });
    EXPECT_EQ(pending.output, "M");
}

TEST(ShowAlert, FramesTheMessageWithBlankLinesAndTheBell) {
    std::string message(110, 'm');
    std::string too_long(200, 'L');
    ChildRun run = run_in_child("", {}, [&] {
        show_alert(message.c_str());
        show_alert(too_long.c_str());
        put_text("a\nb");
    });
    std::string framed = "\n\r\n\r" + message + "\a\n\r\n\r";
    std::string cut = "\n\r\n\r" + std::string(kAlertBufferBytes - 6, 'L') + "\a\n\r\n\r";
    EXPECT_EQ(run.output, framed + cut + "a\n\rb");
}

// Formatted text is cut at its buffer; the length is what was stored.
TEST(FormatText, CutsTextThatDoesNotFit) {
    char out[8];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(format_to(out, sizeof out, "%s-%d", "ABCDEFGHIJ", 12345), 7u);
    EXPECT_STREQ(out, "ABCDEFG");
    char one[1];
    EXPECT_EQ(format_to(one, sizeof one, "%s", "ABC"), 0u);
    EXPECT_EQ(one[0], '\0');

    const std::string long_name(600, 'n');
    ChildRun run = run_in_child("", {}, [&] {
        put_format("<%s>", long_name.c_str());
        put_format("|%5d|", 42);
    });
    EXPECT_EQ(run.output, "<" + std::string(kTextBufferBytes - 2, 'n') + "|   42|");
}

TEST(GetEnvValue, FindsTheWholeNameOnly) {
    // PATHEXT comes first, so a match of the beginning alone would take it.
    const EnvironmentList environment = {
        {"PATHEXT", "wrong"}, {"PATH", "C:\\DOS;C:\\BIN"}, {"COMSPEC", "C:\\COMMAND.COM"}};
    ChildRun run = run_in_child_in_order("", environment, [] {
        char value[128];
        int found = get_env_value("PATH", value, sizeof value);
        put_format("%d=%s|", found, value);
        found = get_env_value("COMSPEC", value, sizeof value);
        put_format("%d=%s|", found, value);
        found = get_env_value("NOSUCHNAME", value, sizeof value);
        put_format("%d=%s|", found, value);
        char small[4];
        found = get_env_value("COMSPEC", small, sizeof small);
        put_format("%d=%s|", found, small);
    });
    EXPECT_EQ(run.output, "1=C:\\DOS;C:\\BIN|1=C:\\COMMAND.COM|-1=|1=C:\\|");
}

TEST(GetEnvValue, LooksBeyondTheFirstKilobyte) {
    // FILLER=... takes 1028 bytes with its NUL, as a host's colour settings
    // easily do: a PATH behind it is still found.
    const std::pair<std::string, std::string> filler = {"FILLER", std::string(1020, 'f')};
    struct Case {
        EnvironmentList environment;
        const char* shown;
    };
    const Case cases[] = {
        {{{"PATH", "C:\\DOS"}, filler}, "1=C:\\DOS"},
        {{filler, {"PATH", "C:\\DOS"}}, "1=C:\\DOS"},
    };
    for (const Case& c : cases) {
        ChildRun run = run_in_child_in_order("", c.environment, [] {
            char value[128];
            int found = get_env_value("PATH", value, sizeof value);
            put_format("%d=%s", found, value);
        });
        EXPECT_EQ(run.output, c.shown);
    }
}

}  // namespace
}  // namespace filecaddy
