// xywrite.cpp -- the Xywrite converters: the byte rules of xywrite_rules.h
// run on the block engine.
#include "konva/convert/engine/converters.h"
#include "konva/convert/xywrite/xywrite_rules.h"

namespace konva {

ConvertResult wordstar_to_xywrite(int source_handle, int target_handle,
                                  const ConvertOptions& options) {
    return convert_by_rules<xywrite::WordStarToXywrite, EndOfSource::kShortRead,
                            EofMark::kAppended>(source_handle, target_handle, options);
}

// The two readers stop at the end-of-file mark of the source; only the ASCII
// one writes a mark of its own.
ConvertResult xywrite_to_wordstar(int source_handle, int target_handle,
                                  const ConvertOptions& options) {
    return convert_by_rules<xywrite::XywriteToWordStar, EndOfSource::kEmptyRead, EofMark::kNone>(
        source_handle, target_handle, options);
}

ConvertResult ascii_to_xywrite(int source_handle, int target_handle,
                               const ConvertOptions& options) {
    return convert_by_rules<xywrite::AsciiToXywrite, EndOfSource::kEmptyRead, EofMark::kNone>(
        source_handle, target_handle, options);
}

ConvertResult xywrite_to_ascii(int source_handle, int target_handle,
                               const ConvertOptions& options) {
    return convert_by_rules<xywrite::XywriteToAscii, EndOfSource::kShortRead, EofMark::kAppended>(
        source_handle, target_handle, options);
}

}  // namespace konva
