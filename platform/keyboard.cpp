// keyboard.cpp -- keys from standard input.
//
// From a pipe or a file the bytes are the key stream as they stand (0x00 and
// a scan code make an extended key).  From a terminal in raw mode the bytes
// are decoded: escape sequences of the cursor and function keys (from
// terminfo and the usual xterm and VT forms) become 0 and the PC scan code,
// UTF-8 becomes code page 437, Backspace (0x7F) becomes 8.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/code_page.h"
#include "platform/console_state.h"
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos::detail::console {
namespace {

constexpr size_t kMaxSequenceBytes = 15;
constexpr int kMaxSequences = 96;
constexpr int kDefaultEscapeDelayMs = 100;

struct Sequence {
    char bytes[kMaxSequenceBytes + 1];
    uint8_t length;
    uint8_t scan;
};

// Scan codes of the extended keys.
enum Scan : uint8_t {
    kF1 = 0x3B,
    kF2,
    kF3,
    kF4,
    kF5,
    kF6,
    kF7,
    kF8,
    kF9,
    kF10,
    kHome = 0x47,
    kUp = 0x48,
    kPageUp = 0x49,
    kLeft = 0x4B,
    kRight = 0x4D,
    kEnd = 0x4F,
    kDown = 0x50,
    kPageDown = 0x51,
    kInsert = 0x52,
    kDelete = 0x53,
};

struct NamedSequence {
    const char* bytes;
    uint8_t scan;
};

// What xterm, the VT terminals, rxvt and the Linux console send, in both the
// normal and the application cursor mode.
constexpr NamedSequence kBuiltinSequences[] = {
    {"\033[A", kUp},      {"\033[B", kDown},    {"\033[C", kRight},   {"\033[D", kLeft},
    {"\033OA", kUp},      {"\033OB", kDown},    {"\033OC", kRight},   {"\033OD", kLeft},
    {"\033[H", kHome},    {"\033[F", kEnd},     {"\033OH", kHome},    {"\033OF", kEnd},
    {"\033[1~", kHome},   {"\033[4~", kEnd},    {"\033[7~", kHome},   {"\033[8~", kEnd},
    {"\033[2~", kInsert}, {"\033[3~", kDelete}, {"\033[5~", kPageUp}, {"\033[6~", kPageDown},
    {"\033OP", kF1},      {"\033OQ", kF2},      {"\033OR", kF3},      {"\033OS", kF4},
    {"\033[11~", kF1},    {"\033[12~", kF2},    {"\033[13~", kF3},    {"\033[14~", kF4},
    {"\033[[A", kF1},     {"\033[[B", kF2},     {"\033[[C", kF3},     {"\033[[D", kF4},
    {"\033[[E", kF5},     {"\033[15~", kF5},    {"\033[17~", kF6},    {"\033[18~", kF7},
    {"\033[19~", kF8},    {"\033[20~", kF9},    {"\033[21~", kF10},
};

// The terminfo capabilities of the same keys.
constexpr NamedSequence kTerminfoKeys[] = {
    {"kf1", kF1},     {"kf2", kF2},     {"kf3", kF3},       {"kf4", kF4},       {"kf5", kF5},
    {"kf6", kF6},     {"kf7", kF7},     {"kf8", kF8},       {"kf9", kF9},       {"kf10", kF10},
    {"khome", kHome}, {"kcuu1", kUp},   {"kpp", kPageUp},   {"kcub1", kLeft},   {"kcuf1", kRight},
    {"kend", kEnd},   {"kcud1", kDown}, {"knp", kPageDown}, {"kich1", kInsert}, {"kdch1", kDelete},
};

constexpr uint8_t kCtrlZ = 0x1A;
constexpr size_t kInputBytes = 512;
constexpr int kQueuedKeys = 16;

struct KeyboardState {
    uint8_t input[kInputBytes];
    size_t start = 0;
    size_t end = 0;
    bool at_end = false;  // standard input has ended
    Key queue[kQueuedKeys];
    int queue_start = 0;
    int queue_count = 0;
    Sequence sequences[kMaxSequences];
    int sequence_count = 0;
    int escape_delay_ms = kDefaultEscapeDelayMs;
    // While a key is awaited, the signals that may make the screen be drawn
    // again are held back everywhere but in the wait for input itself.
    bool holding_signals = false;
    sigset_t mask_while_waiting;
    bool ctrl_z_stops = false;  // set_ctrl_z_stops
};
KeyboardState keyboard;

// A new size, a continue after a stop and a stop from outside: after each
// the wait hook may have to draw the screen again.  Held back outside the
// wait for input, one that comes just after the hook has looked (between
// the drawing and the wait) still interrupts the wait instead of staying
// unnoticed until the next key.
class HoldScreenSignals {
  public:
    HoldScreenSignals() {
        sigset_t screen_signals;
        sigemptyset(&screen_signals);
        sigaddset(&screen_signals, SIGWINCH);
        sigaddset(&screen_signals, SIGCONT);
        sigaddset(&screen_signals, SIGTSTP);
        pthread_sigmask(SIG_BLOCK, &screen_signals, &keyboard.mask_while_waiting);
        keyboard.holding_signals = true;
    }
    ~HoldScreenSignals() {
        keyboard.holding_signals = false;
        pthread_sigmask(SIG_SETMASK, &keyboard.mask_while_waiting, nullptr);
    }
    HoldScreenSignals(const HoldScreenSignals&) = delete;
    HoldScreenSignals& operator=(const HoldScreenSignals&) = delete;
};

// poll() that lets the held-back signals through for the time of the wait.
int wait_for_input(pollfd* fd, int timeout_ms) {
    if (!keyboard.holding_signals) return ::poll(fd, 1, timeout_ms);
    timespec timeout{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
    return ::ppoll(fd, 1, timeout_ms < 0 ? nullptr : &timeout, &keyboard.mask_while_waiting);
}

// The US keyboard: each row's characters unshifted and shifted, and the scan
// code of its first key.
struct KeyRow {
    const char* unshifted;
    const char* shifted;
    uint8_t first_scan;
};
constexpr KeyRow kKeyRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

struct ScanTable {
    uint8_t scan[128] = {};
    constexpr ScanTable() {
        for (const KeyRow& row : kKeyRows) {
            for (int i = 0; row.unshifted[i] != '\0'; ++i) {
                uint8_t code = static_cast<uint8_t>(row.first_scan + i);
                scan[static_cast<uint8_t>(row.unshifted[i])] = code;
                scan[static_cast<uint8_t>(row.shifted[i])] = code;
            }
        }
        // Control characters come from the letter (or key) held with Ctrl.
        for (int c = 1; c < 32; ++c)
            scan[c] = scan['@' + c];
        scan[' '] = 0x39;
        scan[8] = 0x0E;
        scan[127] = 0x0E;
        scan[9] = 0x0F;
        scan[10] = 0x1C;
        scan[13] = 0x1C;
        scan[27] = 0x01;
        scan[0] = 0x03;
    }
};
constexpr ScanTable kScanTable;

void add_sequence(const char* bytes, uint8_t scan) {
    size_t length = std::strlen(bytes);
    if (length < 2 || length > kMaxSequenceBytes || bytes[0] != '\033') return;
    for (int i = 0; i < keyboard.sequence_count; ++i) {
        if (std::strcmp(keyboard.sequences[i].bytes, bytes) == 0) return;
    }
    if (keyboard.sequence_count == kMaxSequences) return;
    Sequence& sequence = keyboard.sequences[keyboard.sequence_count++];
    std::memcpy(sequence.bytes, bytes, length + 1);
    sequence.length = static_cast<uint8_t>(length);
    sequence.scan = scan;
}

// What the user sees is brought up to date: the screen drawn (again, after a
// stop or a new size), or the last line of a program without a screen
// written again after a stop.
void show_again_after_stop() {
    if (take_line_to_show_again()) show_line_again();
    run_wait_hook();
}

// Reads what standard input has within `timeout_ms` (-1: waits as long as it
// takes).  True when bytes came; at the end of the input sets `at_end`.
bool fill(int timeout_ms) {
    if (keyboard.at_end) return false;
    if (keyboard.start == keyboard.end) keyboard.start = keyboard.end = 0;
    if (keyboard.end == kInputBytes) {
        std::memmove(keyboard.input, keyboard.input + keyboard.start,
                     keyboard.end - keyboard.start);
        keyboard.end -= keyboard.start;
        keyboard.start = 0;
    }
    while (true) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        int ready = wait_for_input(&fd, timeout_ms);
        if (ready < 0 && errno == EINTR) {
            // A signal while waiting (the terminal resized, the program
            // continued after a stop): the screen may have to be drawn again.
            if (timeout_ms != 0) show_again_after_stop();
            continue;
        }
        if (ready == 0) return false;
        ssize_t n = ::read(STDIN_FILENO, keyboard.input + keyboard.end, kInputBytes - keyboard.end);
        if (n > 0) {
            keyboard.end += static_cast<size_t>(n);
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            if (timeout_ms == 0) return false;
            continue;
        }
        // End of the file or the pipe, or a terminal that has hung up.
        keyboard.at_end = true;
        return false;
    }
}

size_t buffered() {
    return keyboard.end - keyboard.start;
}

uint8_t take_byte() {
    return keyboard.input[keyboard.start++];
}

void push(Key key) {
    if (keyboard.queue_count == kQueuedKeys) return;
    keyboard.queue[(keyboard.queue_start + keyboard.queue_count) % kQueuedKeys] = key;
    ++keyboard.queue_count;
}

Key plain(uint8_t character) {
    return Key{character, scan_code_of(character)};
}

// An escape sequence at the start of the input: the longest known one (0 and
// its scan code), an unknown one (dropped whole), or Esc alone.  The rest of a
// sequence is waited for as long as the escape delay.
void decode_escape() {
    while (true) {
        size_t available = buffered();
        const uint8_t* bytes = keyboard.input + keyboard.start;
        const Sequence* match = nullptr;
        bool longer_possible = false;
        for (int i = 0; i < keyboard.sequence_count; ++i) {
            const Sequence& sequence = keyboard.sequences[i];
            size_t compared = sequence.length < available ? sequence.length : available;
            if (std::memcmp(sequence.bytes, bytes, compared) != 0) continue;
            if (sequence.length <= available) {
                if (match == nullptr || sequence.length > match->length) match = &sequence;
            } else {
                longer_possible = true;
            }
        }
        if (longer_possible && buffered() < kInputBytes && fill(keyboard.escape_delay_ms)) {
            continue;
        }
        if (match != nullptr) {
            keyboard.start += match->length;
            push(Key{0, match->scan});
            return;
        }
        break;
    }
    // Not a key we know.  A control sequence (ESC [ ... final byte) or an SS3
    // key (ESC O x) is dropped, so that its bytes never arrive as typed text.
    if (buffered() >= 2 && keyboard.input[keyboard.start + 1] == '[') {
        keyboard.start += 2;
        while (true) {
            if (buffered() == 0 && !fill(keyboard.escape_delay_ms)) return;
            uint8_t byte = take_byte();
            if (byte >= 0x40 && byte <= 0x7E) return;
        }
    }
    if (buffered() >= 3 && keyboard.input[keyboard.start + 1] == 'O') {
        keyboard.start += 3;
        return;
    }
    take_byte();
    push(plain(27));
}

// A UTF-8 character: its code page 437 byte when there is one; dropped
// otherwise, as are bytes that are not UTF-8.
void decode_utf8() {
    // The rest of a character that the terminal sent in pieces is waited for
    // as briefly as the rest of an escape sequence.
    const size_t length = utf8_length(keyboard.input[keyboard.start]);
    while (buffered() < length && fill(keyboard.escape_delay_ms)) {
    }
    const Utf8Character decoded = detail::decode_utf8(keyboard.input + keyboard.start, buffered());
    keyboard.start += decoded.used;
    if (!decoded.valid) return;
    int byte = cp437_from_unicode(decoded.character);
    if (byte >= 0x80) push(plain(static_cast<uint8_t>(byte)));
}

// Decodes the bytes at the start of the input into (at most) one key.
void decode() {
    if (!input_is_terminal()) {
        uint8_t byte = take_byte();
        if (byte != 0) {
            push(plain(byte));
            return;
        }
        // An extended key: its scan code is the next byte.
        if (buffered() == 0) fill(-1);
        push(Key{0, buffered() > 0 ? take_byte() : uint8_t{0}});
        return;
    }
    uint8_t byte = keyboard.input[keyboard.start];
    if (byte == 27) {
        decode_escape();
    } else if (byte >= 0x80) {
        decode_utf8();
    } else if (byte == 0x7F) {
        take_byte();
        push(plain(8));
    } else {
        take_byte();
        push(plain(byte));
    }
}

Key pop() {
    Key key = keyboard.queue[keyboard.queue_start];
    keyboard.queue_start = (keyboard.queue_start + 1) % kQueuedKeys;
    --keyboard.queue_count;
    // Ctrl-C never stops the program: it is the key 3, and the break handler
    // (when one is installed) hears of it.
    if (key.character == 3) {
        if (BreakHandler handler = get_break_handler()) handler();
    }
    return key;
}

void load_terminfo_keys();

}  // namespace

uint8_t scan_code_of(uint8_t character) {
    return character < 128 ? kScanTable.scan[character] : 0;
}

void init_keyboard() {
    keyboard.start = keyboard.end = 0;
    keyboard.at_end = false;
    keyboard.queue_start = keyboard.queue_count = 0;
    keyboard.sequence_count = 0;
    keyboard.escape_delay_ms = kDefaultEscapeDelayMs;
    if (const char* delay = std::getenv("ESCDELAY")) {
        int value = std::atoi(delay);
        if (value > 0 && value <= 10000) keyboard.escape_delay_ms = value;
    }
    if (!input_is_terminal()) return;
    load_terminfo_keys();
    for (const NamedSequence& sequence : kBuiltinSequences) {
        add_sequence(sequence.bytes, sequence.scan);
    }
}

Key wait_key() {
    // Nothing written waits in the layer while the program waits for the user.
    settle_pending_writes();
    flush_output();
    HoldScreenSignals held;
    run_wait_hook();
    for (;;) {
        while (keyboard.queue_count == 0) {
            if (buffered() > 0) {
                decode();
            } else if (!fill(-1) && keyboard.at_end) {
                // The keys have run out: nothing more can happen.
                terminate(3);
            }
        }
        if (!keyboard.ctrl_z_stops || !input_is_terminal() ||
            keyboard.queue[keyboard.queue_start].character != kCtrlZ) {
            return pop();
        }
        // Ctrl-Z stops the program here; the wait goes on after it.
        keyboard.queue_start = (keyboard.queue_start + 1) % kQueuedKeys;
        --keyboard.queue_count;
        stop_program();
        show_again_after_stop();
    }
}

bool peek_key(Key& key) {
    while (keyboard.queue_count == 0) {
        if (buffered() == 0 && !fill(0)) return false;
        decode();
    }
    key = keyboard.queue[keyboard.queue_start];
    return true;
}

bool poll_key(Key& key) {
    if (!peek_key(key)) return false;
    key = pop();
    return true;
}

}  // namespace dos::detail::console

namespace dos {
bool set_ctrl_z_stops(bool on) {
    bool before = detail::console::keyboard.ctrl_z_stops;
    detail::console::keyboard.ctrl_z_stops = on;
    return before;
}
}  // namespace dos

// terminfo's header defines many short macros; it comes last and serves only
// the function below.
#include <term.h>

namespace dos::detail::console {
namespace {
void load_terminfo_keys() {
    TERMINAL* previous = cur_term;
    int status = 0;
    if (setupterm(nullptr, STDIN_FILENO, &status) != 0) {
        set_curterm(previous);
        return;
    }
    TERMINAL* ours = cur_term;
    for (const NamedSequence& key : kTerminfoKeys) {
        char* value = tigetstr(key.bytes);
        if (value != nullptr && value != reinterpret_cast<char*>(-1)) add_sequence(value, key.scan);
    }
    set_curterm(previous);
    del_curterm(ours);
}
}  // namespace
}  // namespace dos::detail::console
