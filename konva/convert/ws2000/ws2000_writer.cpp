// ws2000_writer.cpp -- the WordStar 2000 writers: the text rules of
// ws2000_writer_rules.h, which write the document header first, run on the
// block engine.
#include "konva/convert/engine/converters.h"
#include "konva/convert/ws2000/ws2000_writer_rules.h"

namespace konva {

ConvertResult wordstar_to_ws2000(int source_handle, int target_handle,
                                 const ConvertOptions& options) {
    return convert_by_rules<ws2000::WordStarToWs2000, EndOfSource::kEmptyRead, EofMark::kNone>(
        source_handle, target_handle, options);
}

ConvertResult ascii_to_ws2000(int source_handle, int target_handle, const ConvertOptions& options) {
    return convert_by_rules<ws2000::AsciiToWs2000, EndOfSource::kEmptyRead, EofMark::kNone>(
        source_handle, target_handle, options);
}

}  // namespace konva
