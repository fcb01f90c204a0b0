// file_checks.cpp -- the source and target checks of both menus.
#include "konva/menus/file_checks.h"

#include "platform/dos.h"

namespace konva {

namespace {

bool found(const char* name, uint16_t attributes) {
    dos::SearchRecord record{};
    dos::set_search_record(&record);
    return dos::find_first(name, attributes) >= 0;
}

}  // namespace

bool source_found(const char* name) {
    return found(name, 0);
}

bool target_taken(const char* name) {
    return found(name, dos::kHidden | dos::kSystem | dos::kDirectory);
}

}  // namespace konva
