// sort.cpp -- the / command: asks for the sort key and direction and sorts
// the list.
#include "filecaddy/commands/commands.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/tagging.h"

namespace filecaddy {
namespace {

bool is_sort_key(uint8_t key) {
    return key == 'N' || key == 'E' || key == 'D' || key == 'S';
}

}  // namespace

void sort_list(uint8_t) {
    put_text("\n\nSort By Name,Ext,Date,or Size (N/E/D/S)? ");
    uint8_t key = read_key();
    if (!is_sort_key(key)) return;
    put_char(static_cast<char>(key));
    put_text("\nAscending or Descending (A/D)? ");
    uint8_t direction = read_key();
    if (direction != 'A' && direction != 'D') return;
    put_char(static_cast<char>(direction));
    settings.sort_descending = direction == 'D';
    settings.sort_key = static_cast<char>(key);
    put_text("\nSorting Files.\n");
    sort_entries();
    file_table.pointer = 0;
}

}  // namespace filecaddy
