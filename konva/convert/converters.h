// converters.h -- every conversion of the conversion table.  Each reads the
// source through state.source_handle, writes state.target_handle, and closes
// both before it returns.
#pragma once

#include "konva/convert/engine.h"

namespace konva {

using Converter = ConvertResult (*)();

ConvertResult wordstar_to_ascii();  // also reads and clears delete_dot_commands
ConvertResult wordstar_to_sidekick();
ConvertResult wordstar_to_ws2000();
ConvertResult wordstar_to_multimate();
ConvertResult wordstar_to_xywrite();  // reads tab_width
ConvertResult ascii_to_wordstar();
ConvertResult ascii_to_ws2000();
ConvertResult ascii_to_multimate();
ConvertResult ascii_to_xywrite();
ConvertResult ws2000_to_wordstar();
ConvertResult ws2000_to_ascii();
ConvertResult ws2000_to_multimate();
ConvertResult ws2000_to_xywrite();
ConvertResult xywrite_to_wordstar();
ConvertResult xywrite_to_ascii();
ConvertResult reduce_spaces();

}  // namespace konva
