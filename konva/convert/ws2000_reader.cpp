// ws2000_reader.cpp -- the WordStar 2000 readers: the reading rules of
// ws2000_reader_rules.h run on the block engine.
#include "konva/convert/converters.h"
#include "konva/convert/ws2000_reader_rules.h"

namespace konva {

// Each entry point runs one instance of the shared reading state machine on the block engine; they
// differ in dialect, in the kind of read that ends the source and in the end-of-file mark.
ConvertResult ws2000_to_wordstar(int source_handle, int target_handle,
                                 const ConvertOptions& options) {
    return convert_by_rules<ws2000::ToWordStar, EndOfSource::kEmptyRead, EofMark::kNone>(
        source_handle, target_handle, options);
}

ConvertResult ws2000_to_ascii(int source_handle, int target_handle, const ConvertOptions& options) {
    return convert_by_rules<ws2000::ToAscii, EndOfSource::kEmptyRead, EofMark::kNone>(
        source_handle, target_handle, options);
}

// Unlike the two above, this reader ends at a short read and has the mark appended.
ConvertResult ws2000_to_xywrite(int source_handle, int target_handle,
                                const ConvertOptions& options) {
    return convert_by_rules<ws2000::ToXywrite, EndOfSource::kShortRead, EofMark::kAppended>(
        source_handle, target_handle, options);
}

}  // namespace konva
