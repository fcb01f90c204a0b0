// help.cpp -- the ? command: the banner and a line for every key.
#include "filecaddy/commands/commands.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"

namespace filecaddy {
namespace {

// Each string carries its own line feed, since show_help prints them one after another with
// nothing between. "\\" prints as one character, so rows holding it look a column too wide here.
constexpr const char* kHelpLines[] = {
    "A -- Retag Files          M -- Mode Change         Z -- Log To Directory at\n",
    "B -- Backup 1 File        P -- Print File               File Pointer\n",
    "C -- Copy Files           Q -- S/UNsqueeze file    . -- Make A Subdirectory\n",
    "D -- Delete Files         R -- Rename File         / -- Sort Files\n",
    "E -- Execute File         S -- Space On Disk       \\ -- List Tag / Untag Files\n",
    "F -- Find File            T -- Tag Files           + -- Tag File At Pointer\n",
    "G -- Find File Again      U -- Untag Files         - -- Untag File At Pointer\n",
    "H -- Hunt File (Where is) W -- View WordStar File  * -- Set Path For Invoke\n",
    "I -- Invoke A Program     V -- View File           ' ',CR - Forward 1 File\n",
    "L -- Log To New Drive/    Y -- Set Attribute       = -- Library Mode\n",
    "     Directory            X -- EXit FILECADDY      ? -- HELP\n",
};

}  // namespace

// The endings build on each other: kNothing stops after the title and blanks, kHelpKey adds the "?
// -- HELP" line, and kContributionAndHelpKey puts two more lines before that.
void show_banner(BannerEnd end) {
    put_text("\n\nFILECADDY 1.8 for The RO&V 6300\n");
    // Empty strings padded to a width: 32 blanks, a line feed, then 43 blanks with no line feed,
    // so whatever is printed next must begin with its own.
    put_format("%32s\n%43s", "", "");
    if (end == BannerEnd::kContributionAndHelpKey) {
        put_text("\nTell us what works for you and what does not: your comments shape it.");
        put_text("\nThe README describes every command, key and setting.");
    }
    if (end != BannerEnd::kNothing) put_text("\n\n? -- HELP\n\n");
}

void show_help(uint8_t) {
    show_banner(BannerEnd::kNothing);
    put_text("\n");
    for (const char* line : kHelpLines)
        put_text(line);
    show_list_header();
}

}  // namespace filecaddy
