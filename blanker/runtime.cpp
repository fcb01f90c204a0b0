// runtime.cpp -- BLANKER's console, line and file routines.
#include "blanker/runtime.h"

#include "platform/dos.h"

namespace blanker::runtime {
namespace {

// Carries console output, typed input and buffered text files on top of the DOS layer. Text shown
// goes through print, which keeps the one shared column that tab_to and the echo in read_line
// depend on. Input bytes come through fill, which at_end and the file read_line call before
// looking into the buffer. An output file goes from begin_replacement through write to either
// finish or abandon, and once its error is set, flush sends nothing more.
struct ScreenState {
    int column = 1;
};
ScreenState screen;

constexpr size_t kMaxTypedLine = 255;

}  // namespace

void print(std::string_view text) {
    for (char c : text) {
        dos::write_char(static_cast<uint8_t>(c));
        if (c == '\r' || c == '\n') {
            screen.column = 1;
        } else if (c == '\b') {
            // At the left edge a backspace leaves the count alone, so it never falls below 1.
            if (screen.column > 1) --screen.column;
        } else if (c != '\a') {
            ++screen.column;
        }
    }
}

void print_line(std::string_view text) {
    print(text);
    print("\r\n");
}

void tab_to(int column) {
    while (screen.column < column)
        print(" ");
}

void bell() {
    print("\a");
}

std::string read_line() {
    std::string line;
    while (true) {
        int key = dos::read_key_no_echo();
        if (key == 0) {
            dos::read_key_no_echo();  // cursor and function keys type nothing
            continue;
        }
        if (key == '\r') break;
        if (key == 8 || key == 127 || key == 27) {
            // Esc after five typed characters erases five; Backspace on an empty line erases none,
            // so text printed before the input stays.
            size_t erase = key == 27 ? line.size() : (line.empty() ? 0 : 1);
            // Step back, blank the character, step back again: from column 5 the count goes 4, 5,
            // 4.
            for (size_t i = 0; i < erase; ++i)
                print("\b \b");
            line.resize(line.size() - erase);
            continue;
        }
        if (key < 32) continue;
        // Tested after the editing keys, so a full line can still be ended or shortened.
        if (line.size() == kMaxTypedLine) {
            bell();
            continue;
        }
        line += static_cast<char>(key);
        print(std::string_view(&line.back(), 1));
    }
    print("\r\n");
    return line;
}

int read_key() {
    return dos::read_key_no_echo();
}

// ---------------------------------------------------------------- input

int open_input(InputFile& file, const char* name) {
    file.length = file.next = 0;
    file.ended = false;
    file.error = 0;
    file.handle = dos::open(name, dos::kReadOnlyAccess);
    return file.handle < 0 ? file.handle : 0;
}

namespace {

// Makes a byte available; false at the end of the text.
bool fill(InputFile& file) {
    // Comes before the test of ended: the bytes ahead of an end mark must still be handed out
    // after ended is set.
    if (file.next < file.length) return true;
    if (file.ended) return false;
    int32_t n = dos::read(file.handle, file.buffer, sizeof file.buffer);
    if (n < 0) file.error = static_cast<int>(-n);
    if (n <= 0) {
        file.ended = true;
        return false;
    }
    file.length = n;
    file.next = 0;
    // The end mark of a text file: nothing after it is text.
    for (int32_t i = 0; i < n; ++i) {
        // A mark at index 10 leaves ten bytes of text; one at index 0 leaves none, and the result
        // is false.
        if (file.buffer[i] == 0x1A) {
            file.length = i;
            file.ended = true;
            break;
        }
    }
    return file.next < file.length;
}

}  // namespace

bool at_end(InputFile& file) {
    return !fill(file);
}

bool read_line(InputFile& file, std::string& line) {
    line.clear();
    // Tells the end of the text from an empty line, which returns true with nothing in it.
    if (!fill(file)) return false;
    while (fill(file)) {
        uint8_t byte = file.buffer[file.next++];
        if (byte == '\n') return true;
        if (byte == '\r') {
            // The CR may be the last byte in the buffer; fill then reads the next block, so a CR
            // LF split across two blocks still ends one line.
            if (fill(file) && file.buffer[file.next] == '\n') ++file.next;
            return true;
        }
        line += static_cast<char>(byte);
    }
    // A last line without a line end still counts: "AB" at the end gives true, and the next call
    // false. After a read error the part already gathered is refused.
    return file.error == 0;
}

void close(InputFile& file) {
    if (file.handle >= 0) dos::close(file.handle);
    file.handle = -1;
}

// ---------------------------------------------------------------- output

int begin_replacement(OutputFile& file, const char* name, const char* temporary_name) {
    file.length = 0;
    file.error = 0;
    file.handle = dos::begin_replace(name, temporary_name);
    // The field holds the positive code and the result the negative one: a handle of -5 gives
    // error 5 and returns -5.
    if (file.handle < 0) file.error = -file.handle;
    return file.handle < 0 ? file.handle : 0;
}

namespace {

bool flush(OutputFile& file) {
    if (file.error != 0) return false;
    if (file.length == 0) return true;
    int32_t n = dos::write(file.handle, file.buffer, static_cast<uint32_t>(file.length));
    if (n < 0) {
        file.error = static_cast<int>(-n);
    } else if (static_cast<size_t>(n) != file.length) {
        file.error = kDiskFull;
    }
    file.length = 0;
    return file.error == 0;
}

}  // namespace

bool write(OutputFile& file, std::string_view bytes) {
    for (char c : bytes) {
        // Flushes only when another byte needs room, so a text of exactly 4096 bytes stays
        // buffered until finish.
        if (file.length == sizeof file.buffer && !flush(file)) return false;
        file.buffer[file.length++] = static_cast<uint8_t>(c);
    }
    return file.error == 0;
}

bool finish(OutputFile& file) {
    if (file.handle < 0) return false;
    // The order matters: the replacement is committed only after the last buffered bytes went out
    // whole.
    if (flush(file) && dos::commit_replace(file.handle) == 0) {
        file.handle = -1;
        return true;
    }
    // A failed flush has already set its error; only a failed commit asks DOS, and does so before
    // abandon makes another DOS call.
    if (file.error == 0) file.error = dos::last_error();
    abandon(file);
    return false;
}

void abandon(OutputFile& file) {
    if (file.handle >= 0) dos::abandon_replace(file.handle);
    file.handle = -1;
}

}  // namespace blanker::runtime
