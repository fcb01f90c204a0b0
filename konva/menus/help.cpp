// help.cpp -- the help and information pages: page 0 the contents, page 1
// the format conversions, page 2 the logical options, page 3 about KONVA.
#include "konva/menus/help.h"

#include <iterator>

#include "konva/screen/screen.h"
#include "konva/screen/screen_text.h"

namespace konva {

namespace {

// The BIOS key word carries the scan code in its high byte, and End is recognised there because as
// an extended key it has no character of its own.
constexpr uint8_t kScanEnd = 0x4F;

// The contents: each topic at column 6 on every second row from row 2, a
// dot leader, and its page number in column 63.
struct Topic {
    const char* name;
    // Kept as a character because it is copied straight into the entry; it is also the key that
    // opens the page.
    char page;
};
// Topic i lands on row 2 + 2 * i, so these nine fill rows 2 to 18. A twelfth would fall on row 24,
// where the key prompt stands.
constexpr Topic kTopics[] = {
    {"Reduce Spaces", '1'}, {"WordStar", '1'},
    {"WordStar 2000", '1'}, {"Sidekick", '1'},
    {"Multimate", '1'},     {"AND, OR, XOR, NOT, ROL and ROR", '2'},
    {"Replace", '2'},       {"Comments and Suggestions", '2'},
    {"About KONVA", '3'},
};
constexpr int kTopicColumn = 6;
constexpr int kPageColumn = 63;

// An entry spans columns 6 to 63, which is 58 characters, and the + 2 makes that 59 bytes with the
// NUL. The two extra lines are the heading and the key prompt.
struct Contents {
    char entries[std::size(kTopics)][kPageColumn - kTopicColumn + 2];
    TextLine lines[std::size(kTopics) + 2];
};
Contents contents;

// Builds the contents page in static storage and returns its line count, 11 for nine topics.
// Nothing checks the length of a name: beyond 55 characters the page number and NUL would run past
// the entry.
size_t make_contents() {
    size_t count = 0;
    contents.lines[count++] = {0, 27, "TABLE OF CONTENTS"};
    for (size_t i = 0; i < std::size(kTopics); ++i) {
        char* entry = contents.entries[i];
        int length = 0;
        for (const char* p = kTopics[i].name; *p != '\0'; ++p)
            entry[length++] = *p;
        entry[length++] = ' ';
        // Dots stop at index 55, leaving 56 for a blank and 57 for the page number, which is
        // column 6 + 57 = 63. "WordStar" takes indexes 0 to 7, a blank 8 and 47 dots 9 to 55.
        while (length < kPageColumn - kTopicColumn - 1)
            entry[length++] = '.';
        entry[length++] = ' ';
        entry[length++] = kTopics[i].page;
        entry[length] = '\0';
        contents.lines[count++] = {static_cast<int>(2 + 2 * i), kTopicColumn, entry};
    }
    contents.lines[count++] = {24, 11, "Press 0-3 for pages or END to return to the menu."};
    return count;
}

// Row, column and text of each piece; a row may hold several pieces, as row 0 does, and a row not
// named here stays blank.
constexpr TextLine kPage1[] = {
    {0, 30, "REDUCING SPACES"},
    {0, 73, "Page 1"},
    {2, 2, "Reduce spaces turns every run of blanks into one blank. Use it on"},
    {3, 2, "WordStar and other plain text files only: on a Multimate or WordStar 2000"},
    {4, 2, "file it leaves a file that those programs can no longer use."},
    {6, 2, "WORDSTAR, WORDSTAR 2000 AND SIDEKICK"},
    {7, 2, "These programs accept any file name for a converted file. Tabs are not"},
    {8, 2, "carried over exactly between them: check the indents after converting."},
    {9, 2, "Sidekick reads WordStar files, but a tab typed in a WordStar non-document"},
    {10, 2, "file shows in Sidekick as a capital I; the Sidekick conversion therefore"},
    {11, 2, "expands every tab into blanks."},
    {12, 2, "A converted paragraph may look wrong in WordStar 2000 until it has been"},
    {13, 2, "reformatted there: type a letter at its start and erase it again."},
    {15, 2, "MULTIMATE"},
    {16, 2, "Multimate is available as a target only, and its tabs are handled poorly."},
    {17, 2, "In a WordStar source, begin indents after a hard return or a ^PM. Give"},
    {18, 2, "the target a name that ends in .DOC."},
    {24, 17, "Press 0-3 for Pages or End to Return to Menu"},
};

// The limits quoted here are plain text, tied to no constant, so a change to an operation's range
// has to be repeated by hand.
constexpr TextLine kPage2[] = {
    {0, 30, "LOGICAL OPTIONS"},
    {0, 73, "Page 2"},
    {2, 2, "AND, OR and XOR combine every byte of the source with one value, typed"},
    {3, 2, "as two hexadecimal digits: 0D, not 0DH. NOT inverts every bit and needs"},
    {4, 2, "no value. ROL and ROR rotate every byte left or right by 1 to 7 bits."},
    {6, 2, "REPLACE"},
    {7, 2, "Replace finds every sequence of up to 30 bytes and puts a sequence of up"},
    {8, 2, "to 30 bytes in its place; an empty replacement deletes it. Sequences are"},
    {9, 2, "typed in hexadecimal or as characters, or read from a sequence file, and"},
    {10, 2, "a typed sequence can be saved as a file for the next time."},
    {12, 2, "COMMENTS AND SUGGESTIONS"},
    {13, 2, "Reports of files that do not convert well are welcome. Please include a"},
    {14, 2, "short sample of the source file and name the conversion that was used."},
    {24, 15, "Press 0-3 for pages, or END to return to the menu."},
};

constexpr TextLine kPage3[] = {
    {0, 73, "Page 3"},
    {2, 2, "ABOUT KONVA"},
    {4, 2, "KONVA converts documents between the WordStar, WordStar 2000, Sidekick,"},
    {5, 2, "ASCII, Xywrite and Multimate formats, and changes whole files byte by"},
    {6, 2, "byte in Menu Two."},
    {8, 2, "The source file is only read. The converted text always goes to a new"},
    {9, 2, "file: KONVA refuses a target name that already exists, and removes the"},
    {10, 2, "target again when the disk fills up during a conversion."},
    {12, 2, "Keep a copy of every document you convert until you have checked the"},
    {13, 2, "result in the program it was made for."},
    {15, 2, "The whole documentation is in the file KONVA.DOC."},
    {24, 15, "Press 0-3 for pages, or END to return to the menu."},
};

struct Page {
    const TextLine* lines;
    size_t count;
};
// Indexed by the digit typed. The table is not const because the count of page 0 starts at 0,
// meaning not built yet, and show_page fills it in.
Page pages[] = {
    {contents.lines, 0},
    {kPage1, std::size(kPage1)},
    {kPage2, std::size(kPage2)},
    {kPage3, std::size(kPage3)},
};

// One byte more than the screen has cells, for the NUL after a full page.
char page_text[kCells + 1];

// The page is written from row 0, column 0; its text ends at its NUL or
// after a full screen of characters.
void show_page(int number) {
    // The contents are built on the first showing only; later calls find a count other than 0.
    if (pages[0].count == 0) pages[0].count = make_contents();
    // The new text may end before the last cell, so the previous page has to be wiped first.
    clear_screen();
    compose_screen_text(pages[number].lines, pages[number].count, page_text, sizeof page_text);
    screen_write(page_text, cell(0, 0), kCells);
}

}  // namespace

// Shows the contents, then handles one key per turn until a key that is not a digit, or End,
// leaves the loop.
void show_help_pages() {
    set_cursor(kRows, 13);  // just below the screen: the cursor is hidden
    show_page(0);
    for (;;) {
        uint16_t key = bios_read_key();
        uint8_t character = static_cast<uint8_t>(key & 0xFF);
        // Tested before the digits, so this scan code leaves whatever character comes with it.
        if ((key >> 8) == kScanEnd) break;
        if (character >= '0' && character <= '3') {
            // The range test keeps the index within the four pages: '2' gives 2. A further page
            // needs this bound and the one below moved together.
            show_page(character - '0');
        } else if (character >= '4' && character <= '9') {
            // A digit without a page goes back to the contents instead of leaving.
            show_page(0);
        } else {
            break;
        }
    }
    clear_screen();
}

}  // namespace konva
