// state.h -- the state of KONVA's menus: one instance, kept for the whole
// run.
#pragma once

#include <cstdint>

#include "konva/convert/engine/formats.h"
#include "konva/line_record.h"

namespace konva {

// A typed file name: at most 62 characters.
using NameRecord = LineRecord<63>;

struct KonvaState {
    uint8_t tab_width = 5;             // 0 to 9, kept from one conversion to the next
    bool delete_dot_commands = false;  // for the next WordStar to ASCII conversion only
    NameRecord source_name;
    NameRecord target_name;
    int source_handle = -1;
    int target_handle = -1;
    Format source_format = Format::kNone;
    Format target_format = Format::kNone;
};

extern KonvaState state;

}  // namespace konva
