// stop_key_terminal_test.cpp -- Ctrl-Z in a real pseudo-terminal, with
// FILECADDY started by a shell that has job control: at the list it stops
// the program, in a typed line it is a key.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(StopKey, CtrlZAtTheListStopsFileCaddyAndIsAKeyOfATypedLine) {
    test_support::TempDir c;
    test_support::write_file(c / "A.TXT", "a");
    test_support::PtyOptions options;
    options.arguments = {"-i"};
    options.environment = {{"DOSDRIVE_C", c.path()}, {"TZ", "UTC"}, {"PS1", "shell> "}};
    auto shell = test_support::start_in_pty("/bin/sh", options);
    ASSERT_TRUE(shell.wait_for("shell> "));
    shell.type(test_support::program_path("filecaddy") + " 'C:\\'\r");
    ASSERT_TRUE(shell.wait_for("C:A.TXT")) << shell.output;
    shell.output.clear();
    shell.type("\x1a");
    ASSERT_TRUE(shell.wait_for("Stopped")) << shell.output;
    ASSERT_TRUE(shell.wait_for("shell> ", 2000));
    termios modes{};
    ASSERT_EQ(tcgetattr(shell.master_fd, &modes), 0);
    EXPECT_NE(modes.c_lflag & ICANON, 0u) << "the terminal's own modes while stopped";
    shell.output.clear();
    shell.type("fg\r");
    ASSERT_TRUE(shell.wait_for("C:A.TXT")) << "the pointer line shown again";

    // F's name is a typed line: Ctrl-Z goes into it (shown as its glyph).
    shell.type("F");
    ASSERT_TRUE(shell.wait_for("File To Find Or Wildcard:"));
    shell.output.clear();
    shell.type("\x1a");
    ASSERT_TRUE(shell.wait_for("\u2192")) << shell.output;
    shell.type("\rX");
    ASSERT_TRUE(shell.wait_for("shell> ")) << shell.output;
    EXPECT_EQ(shell.output.find("Stopped"), std::string::npos);
    shell.type("exit 0\r");
    EXPECT_EQ(shell.wait_exit(), 0);
}

}  // namespace
