// video.cpp -- the BIOS video services and the text-mode video memory.
//
// On a terminal the screen is drawn with ncursesw on the alternate screen,
// for output only: keys are the console's, and the terminal keeps the modes
// the console gave it.  Otherwise each time the program waits and the text
// has changed, the 25 rows go to standard output as a frame: the rows as
// code page 437 bytes with trailing blanks cut, then a line holding a form
// feed.
#include "platform/video.h"

#include <ncursesw/curses.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/code_page.h"
#include "platform/console_state.h"
#include "platform/internal.h"

namespace dos {

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
// The most rows a critical-error question takes at the bottom of the screen.
constexpr int kQuestionRows = 2;
// How often a terminal too small for the screen is looked at again while the
// program waits for it to grow.
constexpr int kSizeCheckMs = 100;

struct VideoState {
    bool ready = false;
    uint8_t mode = 3;
    uint8_t colour_memory[kVideoMemoryBytes];
    uint8_t mono_memory[kVideoMemoryBytes];
    uint8_t row = 0;
    uint8_t column = 0;
    // The text of the last frame written (headless) or shown (terminal).
    uint8_t shown[kRows][kColumns];
    bool shown_valid = false;
    // The terminal, when standard output is one.
    SCREEN* terminal = nullptr;
    bool glyphs = false;  // UTF-8: code page 437 glyphs; otherwise ASCII
    bool colours = false;
    uint64_t pairs_made = 0;  // bit p - 1: colour pair p is defined
    uint8_t drawn_memory[kVideoMemoryBytes];
    uint8_t drawn_mode = 0;
    int drawn_cursor = -1;
    bool drawn_valid = false;
    // The bottom rows and the cursor that a critical-error question covers.
    int question_rows = 0;  // 0: no question shown
    uint8_t covered[2 * kQuestionRows * kColumns];
    uint8_t covered_row = 0;
    uint8_t covered_column = 0;
};
VideoState video;

// Set by signal handlers, taken up when the screen is next brought up to date.
volatile sig_atomic_t resized = 0;    // SIGWINCH: the terminal has a new size
volatile sig_atomic_t continued = 0;  // SIGCONT: the program was stopped

uint8_t* current_memory() {
    return video.mode == 7 ? video.mono_memory : video.colour_memory;
}

void show_screen();
void end_screen();
void open_terminal();

// DOSVIDEO: "mono" starts in mode 7; "attr=HH" gives the attribute of the
// blank screen the program starts on (hexadecimal).
void read_settings(uint8_t& attribute) {
    const char* value = std::getenv("DOSVIDEO");
    if (value == nullptr) return;
    char copy[64] = {};
    std::strncpy(copy, value, sizeof copy - 1);
    for (char* option = std::strtok(copy, ","); option != nullptr;
         option = std::strtok(nullptr, ",")) {
        if (std::strcmp(option, "mono") == 0) video.mode = 7;
        if (std::strncmp(option, "attr=", 5) == 0) {
            attribute = static_cast<uint8_t>(std::strtoul(option + 5, nullptr, 16));
        }
    }
}

void ensure_ready() {
    if (video.ready) return;
    video.ready = true;
    uint8_t attribute = 0x07;
    read_settings(attribute);
    for (int i = 0; i < kVideoMemoryBytes; i += 2) {
        video.colour_memory[i] = video.mono_memory[i] = ' ';
        video.colour_memory[i + 1] = video.mono_memory[i + 1] = attribute;
    }
    if (detail::console::output_is_terminal()) open_terminal();
    detail::set_wait_hook(show_screen);
    detail::add_exit_hook(end_screen);
}

int cursor_offset() {
    return 2 * (video.row * kColumns + video.column);
}

bool cursor_on_screen() {
    return video.row < kRows && video.column < kColumns;
}

// ---- the frame when standard output is not a terminal

// The text of a cell as a frame shows it: bytes that would break the lines
// of the frame are shown as blanks.
uint8_t frame_byte(uint8_t c) {
    return c == 0x00 || c == '\n' || c == '\r' || c == '\f' ? ' ' : c;
}

void take_text(uint8_t (&text)[kRows][kColumns]) {
    const uint8_t* memory = current_memory();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            text[r][c] = frame_byte(memory[2 * (r * kColumns + c)]);
        }
    }
}

void write_frame() {
    uint8_t text[kRows][kColumns];
    take_text(text);
    if (video.shown_valid && std::memcmp(text, video.shown, sizeof text) == 0) return;
    std::memcpy(video.shown, text, sizeof text);
    video.shown_valid = true;
    // On a terminal that curses cannot drive, each row ends with a
    // carriage return too (the terminal is raw) and the frames are set
    // apart by an empty line.
    bool terminal = detail::console::output_is_terminal();
    uint8_t out[kRows * (kColumns + 2) + 2];
    size_t used = 0;
    auto end_line = [&] {
        if (terminal) out[used++] = '\r';
        out[used++] = '\n';
    };
    for (const auto& row : text) {
        int length = kColumns;
        while (length > 0 && row[length - 1] == ' ')
            --length;
        std::memcpy(out + used, row, static_cast<size_t>(length));
        used += static_cast<size_t>(length);
        end_line();
    }
    if (!terminal) out[used++] = '\f';
    end_line();
    detail::console_write(out, used);
}

// ---- the terminal

// The curses colour of each of the eight PC colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

struct CellLook {
    attr_t attributes;
    short pair;
};

// Attribute 0x07 is the terminal's own colours; white on black with the
// intensity bit is the same in bold.  Monochrome knows underline (foreground
// 1), reverse (7 on 0) and invisible (0 on 0).
CellLook look_of(uint8_t attribute) {
    CellLook look{A_NORMAL, 0};
    int foreground = attribute & 0x07;
    int background = (attribute >> 4) & 0x07;
    if (attribute & 0x08) look.attributes |= A_BOLD;
    if (attribute & 0x80) look.attributes |= A_BLINK;
    if (video.mode == 7 || !video.colours) {
        if (foreground == 0 && background == 7) look.attributes |= A_REVERSE;
        if (foreground == 1) look.attributes |= A_UNDERLINE;
        if (foreground == 0 && background == 0) look.attributes |= A_INVIS;
        return look;
    }
    if (foreground == 7 && background == 0) return look;
    look.pair = static_cast<short>(1 + background * 8 + foreground);
    uint64_t bit = uint64_t{1} << (look.pair - 1);
    if ((video.pairs_made & bit) == 0) {
        init_pair(look.pair, kCursesColour[foreground], kCursesColour[background]);
        video.pairs_made |= bit;
    }
    return look;
}

void draw_cell(int row, int column, uint8_t character, uint8_t attribute) {
    CellLook look = look_of(attribute);
    if (video.glyphs) {
        wchar_t text[2] = {static_cast<wchar_t>(detail::cp437_glyph(character)), 0};
        if (character == 0) text[0] = L' ';
        cchar_t cell;
        setcchar(&cell, text, look.attributes, look.pair, nullptr);
        mvadd_wch(row, column, &cell);
    } else {
        chtype shown = character >= 0x20 && character < 0x7F ? character : '?';
        if (character == 0) shown = ' ';
        mvaddch(row, column, shown | look.attributes | COLOR_PAIR(look.pair));
    }
}

// ---- the user's screen back when a signal ends the program

// The bytes that leave the alternate screen with the cursor shown, made when
// curses starts, written from a signal handler with write(2) alone.
struct LeaveStrings {
    char bytes[128];
    size_t length = 0;
};
LeaveStrings leave;

struct sigaction previous_actions[NSIG];

void on_ending_signal(int signal_number) {
    if (leave.length > 0) {
        ssize_t ignored = ::write(STDOUT_FILENO, leave.bytes, leave.length);
        (void)ignored;
        leave.length = 0;
    }
    // The console's own handler then gives the terminal its modes back and
    // lets the signal end the program.
    if (signal_number > 0 && signal_number < NSIG) {
        sigaction(signal_number, &previous_actions[signal_number], nullptr);
        raise(signal_number);
    }
}

void add_leave_string(const char* capability) {
    const char* value = tigetstr(const_cast<char*>(capability));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
    size_t length = std::strlen(value);
    if (leave.length + length > sizeof leave.bytes) return;
    std::memcpy(leave.bytes + leave.length, value, length);
    leave.length += length;
}

// Before a stop from outside: the user's screen back for the time of the
// stop; on continuing the screen is drawn again from the start.
void before_stop() {
    if (leave.length > 0) {
        ssize_t ignored = ::write(STDOUT_FILENO, leave.bytes, leave.length);
        (void)ignored;
    }
    // A stop the system discards (a process group with no shell to come
    // back to) brings no SIGCONT: the screen is drawn again all the same.
    continued = 1;
}

void on_resize(int) {
    resized = 1;
}

void on_continue(int) {
    continued = 1;
}

void prepare_leaving_on_signals() {
    add_leave_string("sgr0");
    add_leave_string("cnorm");
    add_leave_string("rmcup");
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (detail::ends_program(signal_number)) {
            sigaction(signal_number, &action, &previous_actions[signal_number]);
        }
    }
    struct sigaction resize {};
    resize.sa_handler = on_resize;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);
    struct sigaction resume {};
    resume.sa_handler = on_continue;
    sigemptyset(&resume.sa_mask);
    sigaction(SIGCONT, &resume, nullptr);
    detail::set_stop_hook(before_stop);
}

void open_terminal() {
    // Curses changes the terminal modes as it starts; the console's raw mode
    // is put back at once, and curses told that it is the program's mode.
    termios modes{};
    bool have_modes = tcgetattr(STDOUT_FILENO, &modes) == 0;
    std::setlocale(LC_CTYPE, "");
    video.terminal = newterm(nullptr, stdout, stdin);
    if (have_modes) tcsetattr(STDOUT_FILENO, TCSADRAIN, &modes);
    if (video.terminal == nullptr) return;
    const char* addressing = tigetstr(const_cast<char*>("cup"));
    if (addressing == nullptr || addressing == reinterpret_cast<char*>(-1)) {
        // A terminal without cursor addressing gets the frames instead.
        endwin();
        delscreen(video.terminal);
        video.terminal = nullptr;
        return;
    }
    def_prog_mode();
    typeahead(-1);
    prepare_leaving_on_signals();
    video.glyphs = detail::console::output_is_utf8();
    if (has_colors()) {
        start_color();
        use_default_colors();
        video.colours = COLORS >= 8;
    }
}

// After a stop the terminal may show anything (the shell's lines, the
// user's screen): the alternate screen is entered again and every cell
// drawn anew.  After a resize curses takes the new size.
void take_up_signals() {
    bool stopped = continued != 0;
    if (!stopped && resized == 0) return;
    continued = 0;
    resized = 0;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resize_term(size.ws_row, size.ws_col);
    }
    if (stopped) {
        // Straight to the terminal, after all that curses has written, so
        // that the drawing below lands on the alternate screen.
        std::fflush(stdout);
        const char* enter = tigetstr(const_cast<char*>("smcup"));
        if (enter != nullptr && enter != reinterpret_cast<char*>(-1)) {
            ssize_t ignored = ::write(STDOUT_FILENO, enter, std::strlen(enter));
            (void)ignored;
        }
        // The stop showed the cursor; curses is made to set it again.
        curs_set(1);
    }
    clearok(curscr, TRUE);
    video.drawn_valid = false;
}

bool large_enough() {
    return LINES >= kRows && COLS >= kColumns;
}

// The size the terminal has now, asked of it directly: a wait for a key holds
// SIGWINCH back outside the wait itself, so the signal alone may come late.
void take_up_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return;
    }
    if (size.ws_row == LINES && size.ws_col == COLS) return;
    resize_term(size.ws_row, size.ws_col);
    clearok(curscr, TRUE);
    video.drawn_valid = false;
}

// Sleeps a short while with the signals of a new size, a stop and a continue
// let through, whatever the caller holds back: a wait for a key blocks them
// everywhere but in its own wait, and this wait is in its place.
void sleep_for_size() {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    for (int signal_number : {SIGWINCH, SIGCONT, SIGTSTP})
        sigdelset(&mask, signal_number);
    const timespec delay{0, kSizeCheckMs * 1'000'000L};
    ppoll(nullptr, 0, &delay, &mask);
}

// A terminal smaller than the screen would cut it: the user is told the
// size needed, and the program waits here until the terminal has it.  A stop
// and a continue in the meantime work as anywhere else.
void wait_for_size() {
    while (take_up_signals(), take_up_size(), !large_enough()) {
        char lines[4][48];
        std::snprintf(lines[0], sizeof lines[0], "The screen needs a terminal");
        std::snprintf(lines[1], sizeof lines[1], "of %d columns and %d rows;", kColumns, kRows);
        std::snprintf(lines[2], sizeof lines[2], "this one has %d and %d.", COLS, LINES);
        std::snprintf(lines[3], sizeof lines[3], "Make it larger to go on.");
        erase();
        for (int r = 0; r < 4 && r < LINES; ++r) {
            mvaddnstr(r, 0, lines[r], COLS);
        }
        curs_set(0);
        refresh();
        std::fflush(stdout);
        video.drawn_valid = false;
        sleep_for_size();
    }
}

void draw_terminal() {
    wait_for_size();
    const uint8_t* memory = current_memory();
    int cursor = cursor_on_screen() ? video.row * kColumns + video.column : -1;
    if (video.drawn_valid && video.drawn_mode == video.mode && video.drawn_cursor == cursor &&
        std::memcmp(memory, video.drawn_memory, kVideoMemoryBytes) == 0) {
        return;
    }
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            int offset = 2 * (r * kColumns + c);
            if (video.drawn_valid && video.drawn_mode == video.mode &&
                memory[offset] == video.drawn_memory[offset] &&
                memory[offset + 1] == video.drawn_memory[offset + 1]) {
                continue;
            }
            // The bottom right cell is drawn too: curses may not move the
            // cursor past it, which is reported as an error and harmless.
            draw_cell(r, c, memory[offset], memory[offset + 1]);
        }
    }
    if (cursor >= 0) {
        curs_set(1);
        move(video.row, video.column);
    } else {
        curs_set(0);
    }
    refresh();
    std::fflush(stdout);
    std::memcpy(video.drawn_memory, memory, kVideoMemoryBytes);
    video.drawn_mode = video.mode;
    video.drawn_cursor = cursor;
    video.drawn_valid = true;
    take_text(video.shown);
    video.shown_valid = true;
}

void show_screen() {
    if (!video.ready) return;
    if (video.terminal != nullptr) {
        draw_terminal();
    } else {
        write_frame();
        detail::console::flush_output();
    }
}

// Whether row `r` of `text` holds more than the last frame showed: the
// echo of the last key typed (the cell just left of the cursor) alone is
// no news.
bool row_news(const uint8_t* text, int r) {
    for (int c = 0; c < kColumns; ++c) {
        if (text[c] == video.shown[r][c]) continue;
        if (r == video.row && c + 1 == video.column) continue;
        return true;
    }
    return false;
}

// The user's screen comes back.  Rows the user has not seen yet (a last
// message written just before the end) are written below it, so that
// nothing the program said is lost.
void end_screen() {
    if (video.terminal == nullptr) {
        show_screen();
        return;
    }
    leave.length = 0;
    endwin();
    std::fflush(stdout);
    delscreen(video.terminal);
    video.terminal = nullptr;
    uint8_t text[kRows][kColumns];
    take_text(text);
    for (int r = 0; r < kRows; ++r) {
        if (video.shown_valid && !row_news(text[r], r)) continue;
        int length = kColumns;
        while (length > 0 && text[r][length - 1] == ' ')
            --length;
        if (length == 0) continue;
        detail::console_write(text[r], static_cast<size_t>(length));
        static const uint8_t kNewLine[] = {'\r', '\n'};
        detail::console_write(kNewLine, sizeof kNewLine);
    }
}

void scroll_up(uint8_t attribute) {
    uint8_t* memory = current_memory();
    std::memmove(memory, memory + 2 * kColumns, 2 * kColumns * (kRows - 1));
    for (int c = 0; c < kColumns; ++c) {
        memory[2 * ((kRows - 1) * kColumns + c)] = ' ';
        memory[2 * ((kRows - 1) * kColumns + c) + 1] = attribute;
    }
}

void write_cells(uint8_t character, const uint8_t* attribute, uint16_t count) {
    if (!cursor_on_screen()) return;
    uint8_t* memory = current_memory();
    for (int offset = cursor_offset(); count > 0 && offset < kVideoMemoryBytes; offset += 2) {
        memory[offset] = character;
        if (attribute != nullptr) memory[offset + 1] = *attribute;
        --count;
    }
}

}  // namespace

namespace detail {

bool show_question(const char* const* lines, int count) {
    if (!video.ready || count < 1 || count > kQuestionRows) return false;
    uint8_t* memory = current_memory();
    const int first = kRows - count;
    std::memcpy(video.covered, memory + 2 * first * kColumns, 2 * count * kColumns);
    video.covered_row = video.row;
    video.covered_column = video.column;
    video.question_rows = count;
    size_t last_length = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t* row = memory + 2 * (first + i) * kColumns;
        // The row keeps the colours the program gave its first cell.
        uint8_t attribute = row[1];
        size_t length = std::min<size_t>(std::strlen(lines[i]), kColumns - 2);
        for (int c = 0; c < kColumns; ++c) {
            row[2 * c] = c < static_cast<int>(length) ? static_cast<uint8_t>(lines[i][c]) : ' ';
            row[2 * c + 1] = attribute;
        }
        last_length = length;
    }
    video.row = kRows - 1;
    video.column = static_cast<uint8_t>(last_length + 1);
    return true;
}

void hide_question() {
    const int count = video.question_rows;
    if (count == 0) return;
    video.question_rows = 0;
    std::memcpy(current_memory() + 2 * (kRows - count) * kColumns, video.covered,
                2 * count * kColumns);
    video.row = video.covered_row;
    video.column = video.covered_column;
}

}  // namespace detail

VideoMode bios_get_video_mode() {
    ensure_ready();
    return VideoMode{video.mode, kColumns, 0};
}

void bios_set_cursor(uint8_t, uint8_t row, uint8_t column) {
    ensure_ready();
    video.row = row;
    video.column = column;
}

uint16_t bios_get_cursor(uint8_t) {
    ensure_ready();
    return static_cast<uint16_t>(video.row << 8 | video.column);
}

uint16_t bios_read_char_attr(uint8_t) {
    ensure_ready();
    if (!cursor_on_screen()) return 0x0720;
    const uint8_t* cell = current_memory() + cursor_offset();
    return static_cast<uint16_t>(cell[1] << 8 | cell[0]);
}

void bios_write_char_attr(uint8_t character, uint8_t attribute, uint16_t count, uint8_t) {
    ensure_ready();
    write_cells(character, &attribute, count);
}

void bios_write_char(uint8_t character, uint16_t count, uint8_t) {
    ensure_ready();
    write_cells(character, nullptr, count);
}

void bios_teletype(uint8_t character, uint8_t) {
    ensure_ready();
    if (video.row >= kRows) video.row = kRows - 1;
    if (video.column >= kColumns) video.column = kColumns - 1;
    uint8_t* memory = current_memory();
    switch (character) {
        case 0x07:
            if (video.terminal != nullptr) beep();
            return;
        case '\b':
            if (video.column > 0) --video.column;
            return;
        case '\r':
            video.column = 0;
            return;
        case '\n':
            break;
        default:
            memory[cursor_offset()] = character;
            if (++video.column < kColumns) return;
            video.column = 0;
            break;
    }
    // A new line: at the bottom the screen moves up, and the new row takes
    // the attribute of the cell where the cursor stands.
    if (video.row + 1 < kRows) {
        ++video.row;
    } else {
        scroll_up(memory[cursor_offset() + 1]);
    }
}

uint8_t* video_memory(uint16_t segment) {
    ensure_ready();
    if (segment == kColourSegment) return video.colour_memory;
    if (segment == kMonoSegment) return video.mono_memory;
    return nullptr;
}

}  // namespace dos
