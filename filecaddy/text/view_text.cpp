// view_text.cpp -- the viewer of the V and W commands and of library mode:
// a text a page or a line at a time (W clears bit 7 of every byte, for
// WordStar documents).
//
// The text goes to the screen through put_text, so the console layer shows
// every control byte of the file as a glyph: a file holding terminal escape
// sequences cannot change the terminal.
#include "filecaddy/text/view_text.h"

#include "filecaddy/core/console.h"
#include "filecaddy/text/expanded_text.h"
#include "filecaddy/text/line_reader.h"
#include "filecaddy/text/wordstar_filter.h"

namespace filecaddy {

namespace {

constexpr size_t kViewLineBytes = 80;  // lines of at most 79 bytes
constexpr int kPageLines = 21;
constexpr const char kDamagedText[] = "The Compressed File Is Damaged: Only What Decoded Is Shown.";

struct ViewState {
    char line[filtered_capacity(kViewLineBytes - 1)];
    bool more;  // the last read gave a line
};
ViewState view;

void show_line(LineReader& reader, bool wordstar) {
    if (!view.more) return;
    const size_t length = read_text_line(reader, view.line, kViewLineBytes);
    filter_line(view.line, sizeof view.line, wordstar);
    put_text(view.line);
    if (length == 0) {
        view.more = false;
        if (text_was_damaged(reader)) show_alert(kDamagedText);
        show_alert("End Of File.");
    }
}

void show_page(LineReader& reader, bool wordstar) {
    for (int i = 0; i < kPageLines && view.more; ++i)
        show_line(reader, wordstar);
}

}  // namespace

void view_text(LineReader& reader, bool wordstar, const char* stored_name) {
    view.more = true;
    show_alert("Press Space Bar To View Next Page, ESC To Quit, Any Other Key For Next Line");
    if (stored_name != nullptr) put_format("Stored Name: %s\n", stored_name);
    show_page(reader, wordstar);
    for (;;) {
        const uint8_t key = read_key();
        if (key == kEscape) return;
        if (key == ' ') {
            show_page(reader, wordstar);
        } else {
            show_line(reader, wordstar);
        }
    }
}

}  // namespace filecaddy
