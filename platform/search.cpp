// search.cpp -- find first / find next over directory snapshots.
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
void set_search_record(SearchRecord*) {}
int find_first(const char*, uint16_t) {
    return detail::fail(kNoMoreFiles);
}
int find_next() {
    return detail::fail(kNoMoreFiles);
}
}  // namespace dos
