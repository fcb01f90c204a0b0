// runtime.h -- BLANKER's console, line and file routines on the DOS layer:
// output with column positioning, a typed line, single keys, sequential text
// files read line by line and written through a buffer, and errors given
// back as return codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace blanker::runtime {

// ---- screen and keyboard

// Writes text at the cursor; the column is counted from 1 and starts again
// after a carriage return or a line feed.
void print(std::string_view text);
// The text, then a carriage return and a line feed.
void print_line(std::string_view text = {});
// Writes blanks up to `column` (counted from 1); nothing when already there
// or beyond.
void tab_to(int column);
void bell();
// A typed line: echoed, Backspace takes back a character, Esc the whole
// line, Enter (carriage return) ends it and moves to the next line.
std::string read_line();
// One key without echo (an extended key is 0, then its scan code).
int read_key();

// ---- sequential text files

// A text file read line by line.  A line ends with CR LF, LF or a lone CR; a
// 0x1A byte is the end of the text (what follows it is never read).
struct InputFile {
    int handle = -1;
    uint8_t buffer[4096];
    int32_t length = 0;
    int32_t next = 0;
    bool ended = false;  // no more bytes (end of the file or an end mark)
    int error = 0;       // the DOS error of a failed read
};

int open_input(InputFile& file, const char* name);  // 0 or -error
// Whether every line has been read (reads ahead to tell).
bool at_end(InputFile& file);
// The next line without its line end; false at the end or on a read error
// (then `file.error` is set).
bool read_line(InputFile& file, std::string& line);
void close(InputFile& file);

// The new text of a file, written through a buffer into a new file beside
// it, which takes the file's place once the text is whole: the file is
// never missing nor half written.  Every write is checked: a short write is
// a full disk.
struct OutputFile {
    int handle = -1;
    uint8_t buffer[4096];
    size_t length = 0;
    int error = 0;  // 0, the DOS error, or kDiskFull
};
constexpr int kDiskFull = 1000;

// Begins the new text of the file `name`, kept as `temporary_name` beside it
// until finish.  0 or -error (the file is then as it was).
int begin_replacement(OutputFile& file, const char* name, const char* temporary_name);
// Writes bytes; false once anything failed (file.error tells what).
bool write(OutputFile& file, std::string_view bytes);
// Writes what is buffered and puts the new text in the file's place; false
// when anything failed, and then the file is as it was and the new text gone.
bool finish(OutputFile& file);
// Gives up the new text; the file stays as it was.
void abandon(OutputFile& file);

}  // namespace blanker::runtime
