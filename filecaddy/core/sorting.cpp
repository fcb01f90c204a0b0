// sorting.cpp -- the order of the list.
//
// The dot rule (a name beginning with '.' is always compared by name) can
// make the comparison circular under the extension, date and size keys, so
// the sort must stay inside the table whatever the comparison answers: a
// heap sort does, where quicksort-style partitions may run off the end.
#include <cstring>
#include <utility>

#include "filecaddy/core/tagging.h"

namespace filecaddy {
namespace {

int compare_names(const char* a, const char* b) {
    for (size_t i = 0; i < sizeof(FileEntry::name); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

template <typename T>
int compare_numbers(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compare_extensions(const FileEntry& a, const FileEntry& b) {
    const char* dot_a = std::strchr(a.name, '.');
    const char* dot_b = std::strchr(b.name, '.');
    if (dot_a == nullptr && dot_b == nullptr) return compare_names(a.name, b.name);
    if (dot_a == nullptr) return -1;
    if (dot_b == nullptr) return 1;
    int r = compare_names(dot_a, dot_b);
    return r != 0 ? r : compare_names(a.name, b.name);
}

int raw_order(const FileEntry& a, const FileEntry& b) {
    if (a.name[0] == '.' || b.name[0] == '.') return compare_names(a.name, b.name);
    int r = 0;
    switch (settings.sort_key) {
        case 'E':
            return compare_extensions(a, b);
        case 'D':
            r = compare_numbers(a.date, b.date);
            if (r == 0) r = compare_numbers(a.time, b.time);
            break;
        case 'S':
            r = compare_numbers(a.size, b.size);
            break;
        default:
            break;
    }
    return r != 0 ? r : compare_names(a.name, b.name);
}

void sift_down(FileEntry* entries, int root, int count) {
    for (;;) {
        int child = 2 * root + 1;
        if (child >= count) return;
        if (child + 1 < count && compare_entries(entries[child], entries[child + 1]) < 0) ++child;
        if (compare_entries(entries[root], entries[child]) >= 0) return;
        std::swap(entries[root], entries[child]);
        root = child;
    }
}

}  // namespace

int compare_entries(const FileEntry& a, const FileEntry& b) {
    int r = raw_order(a, b);
    return settings.sort_descending ? -r : r;
}

void sort_entries() {
    FileEntry* entries = file_table.entries;
    int count = file_table.count;
    for (int root = count / 2 - 1; root >= 0; --root)
        sift_down(entries, root, count);
    for (int end = count - 1; end > 0; --end) {
        std::swap(entries[0], entries[end]);
        sift_down(entries, 0, end);
    }
}

}  // namespace filecaddy
