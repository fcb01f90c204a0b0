// converters.h -- every conversion of the conversion table.  Each reads the
// source through `source_handle`, writes `target_handle` (both open), and
// closes both before it returns.
#pragma once

#include "konva/convert/engine/engine.h"

namespace konva {

using Converter = ConvertResult (*)(int source_handle, int target_handle,
                                    const ConvertOptions& options);

// Reads options.delete_dot_commands.
ConvertResult wordstar_to_ascii(int source_handle, int target_handle,
                                const ConvertOptions& options);
ConvertResult wordstar_to_sidekick(int source_handle, int target_handle,
                                   const ConvertOptions& options);
ConvertResult wordstar_to_ws2000(int source_handle, int target_handle,
                                 const ConvertOptions& options);
// The three Multimate writers read options.target_name; each gives
// kTargetFull when the document could not hold the whole source.
ConvertResult wordstar_to_multimate(int source_handle, int target_handle,
                                    const ConvertOptions& options);
// Reads options.tab_width.
ConvertResult wordstar_to_xywrite(int source_handle, int target_handle,
                                  const ConvertOptions& options);
ConvertResult ascii_to_wordstar(int source_handle, int target_handle,
                                const ConvertOptions& options);
ConvertResult ascii_to_ws2000(int source_handle, int target_handle, const ConvertOptions& options);
ConvertResult ascii_to_multimate(int source_handle, int target_handle,
                                 const ConvertOptions& options);
ConvertResult ascii_to_xywrite(int source_handle, int target_handle, const ConvertOptions& options);
ConvertResult ws2000_to_wordstar(int source_handle, int target_handle,
                                 const ConvertOptions& options);
ConvertResult ws2000_to_ascii(int source_handle, int target_handle, const ConvertOptions& options);
ConvertResult ws2000_to_multimate(int source_handle, int target_handle,
                                  const ConvertOptions& options);
ConvertResult ws2000_to_xywrite(int source_handle, int target_handle,
                                const ConvertOptions& options);
ConvertResult xywrite_to_wordstar(int source_handle, int target_handle,
                                  const ConvertOptions& options);
ConvertResult xywrite_to_ascii(int source_handle, int target_handle, const ConvertOptions& options);
ConvertResult reduce_spaces(int source_handle, int target_handle, const ConvertOptions& options);

}  // namespace konva
