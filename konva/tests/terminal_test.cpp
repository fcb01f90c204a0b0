// terminal_test.cpp -- KONVA in a real pseudo-terminal, its output read
// back through a terminal emulator: the screen a user sees, its glyphs and
// colours, the keys of the terminal, and the user's screen at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <vterm.h>

#include <functional>
#include <memory>
#include <string>

#include "konva/tests/konva_session.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace konva {
namespace {

using test_support::PtyOptions;
using test_support::TempDir;

// The screen that a terminal shows after all of `output`.
class Terminal {
  public:
    explicit Terminal(const std::string& output) : vt_(vterm_new(25, 80), vterm_free) {
        vterm_set_utf8(vt_.get(), 1);
        screen_ = vterm_obtain_screen(vt_.get());
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
        vterm_input_write(vt_.get(), output.data(), output.size());
    }

    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        return cell;
    }
    // The characters of a row as UTF-8, trailing blanks cut.
    std::string row(int r) const {
        std::string text;
        for (int c = 0; c < 80; ++c) {
            uint32_t ch = cell(r, c).chars[0];
            if (ch == 0) ch = ' ';
            if (ch < 0x80) {
                text += static_cast<char>(ch);
            } else if (ch < 0x800) {
                text += static_cast<char>(0xC0 | (ch >> 6));
                text += static_cast<char>(0x80 | (ch & 0x3F));
            } else {
                text += static_cast<char>(0xE0 | (ch >> 12));
                text += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (ch & 0x3F));
            }
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    VTermPos cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &position);
        return position;
    }
    bool shows(int r, int column, const std::string& text) const {
        std::string line = row(r);
        line.resize(200, ' ');
        // Columns count characters; the texts checked here are ASCII up to `column`.
        return line.compare(static_cast<size_t>(column), text.size(), text) == 0;
    }

  private:
    std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
    VTermScreen* screen_ = nullptr;
};

// On the fast clock the start-up pause passes at once: the banner is the
// screen as the terminal had it when its rule was drawn.
TEST(KonvaTerminal, DrawsMenuOneAndEndAsksAnother) {
    TempDir drive;
    auto session = test_support::start_in_pty(test_support::program_path("konva"),
                                              testing::pty_options(drive, "", true));
    std::string rule;
    for (int i = 0; i < 30; ++i)
        rule += "\u2550";  // the double rule of code page 437 0xCD
    ASSERT_TRUE(session.wait_for(rule));
    Terminal banner(session.output.substr(0, session.output.find(rule) + rule.size()));
    EXPECT_TRUE(banner.shows(1, 37, "KONVA"));
    EXPECT_TRUE(banner.shows(2, 35, "Version 2.12"));
    EXPECT_EQ(banner.row(6), std::string(25, ' ') + rule);

    ASSERT_TRUE(session.wait_for("Source file format"));
    Terminal menu(session.output);
    EXPECT_TRUE(menu.shows(1, 37, "KONVA"));
    EXPECT_TRUE(menu.shows(2, 36, "Menu One"));
    EXPECT_TRUE(menu.shows(6, 22, "[W]ordstar           [S]idekick"));
    EXPECT_TRUE(menu.shows(14, 18, "Press Space Bar To Change Menus or End to Exit"));
    EXPECT_TRUE(menu.shows(16, 0, "Source file format (or option):"));

    session.type("\x1b[F");  // End, as an xterm sends it
    ASSERT_TRUE(session.wait_for("KONVA another?(Y/N)"));
    Terminal asked(session.output);
    EXPECT_TRUE(asked.shows(23, 30, "KONVA another?(Y/N)"));
    EXPECT_TRUE(asked.shows(2, 36, "Menu One"));

    session.type("n");
    EXPECT_EQ(session.wait_exit(), 0);
    Terminal after(session.output);
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(after.row(r), "") << "the user's own screen is back, row " << r;
    }
}

TEST(KonvaTerminal, KeepsTheColoursOfTheScreenItStartedOn) {
    for (const char* video : {"attr=1E", "attr=07"}) {
        TempDir drive;
        auto session = test_support::start_in_pty(test_support::program_path("konva"),
                                                  testing::pty_options(drive, video, true));
        ASSERT_TRUE(session.wait_for("Source file format")) << video;
        Terminal menu(session.output);
        VTermScreenCell k = menu.cell(2, 36);  // the M of "Menu One"
        VTermScreenCell blank = menu.cell(20, 5);
        bool own_colours = std::string(video) == "attr=07";
        EXPECT_EQ(VTERM_COLOR_IS_DEFAULT_FG(&k.fg), own_colours) << video;
        EXPECT_EQ(VTERM_COLOR_IS_DEFAULT_BG(&k.bg), own_colours) << video;
        EXPECT_EQ(VTERM_COLOR_IS_DEFAULT_BG(&blank.bg), own_colours)
            << video << ": cleared cells take the colours too";
        if (!own_colours && VTERM_COLOR_IS_INDEXED(&k.bg)) {
            EXPECT_EQ(k.bg.indexed.idx, 4) << "blue background";
            EXPECT_EQ(k.fg.indexed.idx % 8, 3) << "yellow text";
        }
        session.type("\x1bOF");  // End as the terminfo entry of xterm names it
        ASSERT_TRUE(session.wait_for("KONVA another?(Y/N)"));
        session.type("n");
        EXPECT_EQ(session.wait_exit(), 0);
    }
}

TEST(KonvaTerminal, ALastMessageStaysOnTheUsersScreen) {
    // The program ends right after the full-disk message: it is written
    // below the user's screen when that comes back, so it is not lost.
    TempDir drive;
    TempDir floppy;
    test_support::write_file(drive / "BIG.TXT", std::string(60000, 'a'));
    PtyOptions options = testing::pty_options(drive, "", true);
    options.environment["DOSDRIVE_D"] = floppy.path() + ",size=16K";
    auto session = test_support::start_in_pty(test_support::program_path("konva"), options);
    ASSERT_TRUE(session.wait_for("Source file format"));
    session.type("P");
    ASSERT_TRUE(session.wait_for("Name of Source file"));
    session.type("BIG.TXT\r");
    ASSERT_TRUE(session.wait_for("Name of target file"));
    session.type("D:OUT.TXT\r");
    EXPECT_EQ(session.wait_exit(), 1);
    Terminal after(session.output);
    bool shown = false;
    for (int r = 0; r < 25; ++r) {
        shown = shown ||
                after.row(r) == "KONVA aborted. Cannot write to target file. Disk possibly full.";
    }
    EXPECT_TRUE(shown);
    EXPECT_FALSE(test_support::file_exists(floppy / "OUT.TXT"));
}

TEST(KonvaTerminal, TheUsersScreenComesBackWhenASignalEndsIt) {
    TempDir drive;
    auto session = test_support::start_in_pty(test_support::program_path("konva"),
                                              testing::pty_options(drive, "", true));
    ASSERT_TRUE(session.wait_for("Source file format"));
    ASSERT_TRUE(Terminal(session.output).shows(2, 36, "Menu One"));
    kill(session.pid, SIGTERM);
    EXPECT_EQ(session.wait_exit(), 128 + SIGTERM);
    Terminal after(session.output);
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(after.row(r), "") << "row " << r;
}

// The critical-error question takes the two bottom rows, with the cursor
// after it; the answer puts back what the rows held and where the cursor was.
TEST(KonvaTerminal, TheCriticalErrorQuestionHasRowsOfItsOwn) {
    TempDir drive;
    TempDir floppy;
    test_support::write_file(drive / "A.TXT", "text\r\n");
    PtyOptions options = testing::pty_options(drive, "", true);
    options.environment["DOSDRIVE_D"] = floppy.path() + ",ro";
    auto session = test_support::start_in_pty(test_support::program_path("konva"), options);
    ASSERT_TRUE(session.wait_for("Source file format"));
    session.type("P");
    ASSERT_TRUE(session.wait_for("Name of Source file"));
    session.type("A.TXT\r");
    ASSERT_TRUE(session.wait_for("Name of target file"));
    session.type("D:OUT.TXT\r");
    ASSERT_TRUE(session.wait_for("Abort, Retry, Fail?"));
    Terminal asked(session.output);
    EXPECT_EQ(asked.row(23), "Write protect error writing drive D");
    EXPECT_EQ(asked.row(24), "Abort, Retry, Fail?");
    EXPECT_EQ(asked.cursor().row, 24);
    EXPECT_EQ(asked.cursor().col, 20);
    EXPECT_TRUE(asked.shows(19, 0, "Name of target file:D:OUT.TXT"));
    session.type("rf");
    ASSERT_TRUE(session.wait_for("another?(Y/N)"));
    Terminal answered(session.output);
    EXPECT_TRUE(answered.shows(20, 19, "KONVA aborted. Cannot create target file."));
    EXPECT_TRUE(answered.shows(23, 30, "KONVA another?(Y/N)"));
    EXPECT_EQ(answered.row(24), "");
    session.type("n");
    EXPECT_EQ(session.wait_exit(), 0);
}

// A terminal smaller than the screen: the size needed is said, and the
// program waits; once the terminal is large enough the screen is drawn.
TEST(KonvaTerminal, ATerminalTooSmallIsToldTheSizeAndWaitedFor) {
    TempDir drive;
    PtyOptions options = testing::pty_options(drive, "", true);
    options.rows = 20;
    options.columns = 70;
    auto session = test_support::start_in_pty(test_support::program_path("konva"), options);
    ASSERT_TRUE(session.wait_for("Make it larger to go on."));
    EXPECT_NE(session.output.find("of 80 columns and 25 rows;"), std::string::npos);
    EXPECT_NE(session.output.find("this one has 70 and 20."), std::string::npos);
    // A size still too small is told in its turn, and the screen is still
    // not drawn by then.
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    ASSERT_EQ(ioctl(session.master_fd, TIOCSWINSZ, &size), 0);
    ASSERT_TRUE(session.wait_for("this one has 80 and 24."));
    EXPECT_EQ(session.output.find("KONVA"), std::string::npos)
        << "nothing of the screen while too small";
    size.ws_row = 25;
    ASSERT_EQ(ioctl(session.master_fd, TIOCSWINSZ, &size), 0);
    ASSERT_TRUE(session.wait_for("Source file format"));
    session.type("\x1b[F");
    ASSERT_TRUE(session.wait_for("KONVA another?(Y/N)"));
    session.type("n");
    EXPECT_EQ(session.wait_exit(), 0);
}

void set_size(const test_support::PtySession& session, int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ASSERT_EQ(ioctl(session.master_fd, TIOCSWINSZ, &size), 0);
}

// Made smaller than the screen and large again at any question, page or
// line the menus wait at: the size needed is said, a stop and a continue
// meanwhile pass, and the screen comes back as it was, ready for the next
// key.
TEST(KonvaTerminal, ComesBackWhereverTheSizeIsRestored) {
    struct Place {
        const char* name;
        std::string keys;  // from Menu One's source question
        int row, column;   // where the place shows `text`
        const char* text;
    };
    const Place places[] = {
        {"Menu One's source question", "", 16, 0, "Source file format (or option):"},
        {"the target question", "W", 17, 0, "Target file format:"},
        {"the dot-command question", "WA", 20, 0, "[D]elete or [P]reserve dot commands:"},
        {"the tab width", "WX", 20, 0, "What is the tab width (return=default of 5)?"},
        {"a file name", "P", 18, 0, "Name of Source file (drive optional):"},
        {"help page 2", "?2", 0, 30, "LOGICAL OPTIONS"},
        {"Menu Two's question", " ", 17, 0, "What Option:"},
        {"the closing question", "\x1b[F", 23, 30, "KONVA another?(Y/N)"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        TempDir drive;
        auto session = test_support::start_in_pty(test_support::program_path("konva"),
                                                  testing::pty_options(drive, "", true));
        ASSERT_TRUE(session.wait_for("Source file format"));
        session.type(place.keys);
        ASSERT_TRUE(session.wait_for(place.text));
        session.output.clear();
        set_size(session, 20, 70);
        ASSERT_TRUE(session.wait_for("Make it larger to go on.")) << session.output;
        session.output.clear();
        kill(session.pid, SIGSTOP);
        kill(session.pid, SIGCONT);
        ASSERT_TRUE(session.wait_for("Make it larger to go on.")) << "drawn again after the stop";
        session.output.clear();
        set_size(session, 25, 80);
        ASSERT_TRUE(session.wait_for(place.text)) << session.output;
        EXPECT_TRUE(Terminal(session.output).shows(place.row, place.column, place.text));
        kill(session.pid, SIGTERM);
        EXPECT_EQ(session.wait_exit(), 128 + SIGTERM);
    }
}

// Ctrl-Z at a question of the menus stops KONVA for the shell that started
// it, with the user's screen and the terminal's modes back; "fg" draws the
// menu again.  In a typed line Ctrl-Z is a key: a sequence of Menu Two
// holds the byte.
TEST(KonvaTerminal, CtrlZStopsTheMenusAndIsAKeyOfATypedLine) {
    TempDir drive;
    test_support::write_file(drive / "IN", "one a\x1a two");
    PtyOptions options = testing::pty_options(drive, "", true);
    options.arguments = {"-i"};
    options.environment["PS1"] = "shell> ";
    auto shell = test_support::start_in_pty("/bin/sh", options);
    ASSERT_TRUE(shell.wait_for("shell> "));
    shell.type(test_support::program_path("konva") + "\r");
    ASSERT_TRUE(shell.wait_for("Source file format"));
    shell.type("\x1a");
    ASSERT_TRUE(shell.wait_for("Stopped")) << shell.output;
    ASSERT_TRUE(shell.wait_for("shell> ", 2000));
    termios modes{};
    ASSERT_EQ(tcgetattr(shell.master_fd, &modes), 0);
    EXPECT_NE(modes.c_lflag & ICANON, 0u) << "the terminal's own modes while stopped";
    Terminal stopped(shell.output);
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(stopped.row(r).find("Menu One"), std::string::npos) << "the user's screen";
    }
    shell.output.clear();
    shell.type("fg\r");
    ASSERT_TRUE(shell.wait_for("Source file format"));
    Terminal again(shell.output);
    EXPECT_TRUE(again.shows(2, 36, "Menu One"));
    EXPECT_TRUE(again.shows(16, 0, "Source file format (or option):"));

    shell.type(" EIN\rOUT\rAa\x1a\rNA-\rN");
    ASSERT_TRUE(shell.wait_for("What Option:"));
    shell.output.clear();
    shell.type("\x1b[F");
    ASSERT_TRUE(shell.wait_for("KONVA another?(Y/N)"));
    shell.type("n");
    ASSERT_TRUE(shell.wait_for("shell> "));
    EXPECT_EQ(test_support::read_file(drive / "OUT"), "one - two");
    shell.type("exit\r");
    EXPECT_EQ(shell.wait_exit(), 0);
}

// After a stop and a continue, or a change of size, every cell is drawn
// again: what the shell wrote meanwhile does not stay on the screen.
TEST(KonvaTerminal, DrawnAgainAfterAStopAndAResize) {
    TempDir drive;
    auto session = test_support::start_in_pty(test_support::program_path("konva"),
                                              testing::pty_options(drive, "", true));
    ASSERT_TRUE(session.wait_for("Source file format"));
    const std::function<void()> events[] = {
        [&] {
            kill(session.pid, SIGSTOP);
            kill(session.pid, SIGCONT);
        },
        [&] { kill(session.pid, SIGTSTP); },
        [&] {
            winsize size{};
            size.ws_row = 30;
            size.ws_col = 100;
            ioctl(session.master_fd, TIOCSWINSZ, &size);
        },
    };
    for (const auto& event : events) {
        session.output.clear();
        event();
        ASSERT_TRUE(session.wait_for("Format Converters"));
        ASSERT_TRUE(session.wait_for("Source file format"));
    }
    session.type("\x1b[F");
    ASSERT_TRUE(session.wait_for("KONVA another?(Y/N)"));
    session.type("n");
    EXPECT_EQ(session.wait_exit(), 0);
}

}  // namespace
}  // namespace konva
