// ws2000_reader.cpp -- the WordStar 2000 readers: the reading rules of
// ws2000_reader_rules.h run on the block engine, and for a Multimate target
// fill the document of multimate_writer.h.
#include "konva/convert/engine/converters.h"
#include "konva/convert/multimate/multimate_writer.h"
#include "konva/convert/ws2000/ws2000_reader_rules.h"
#include "konva/convert/ws2000/ws2000_source.h"

namespace konva {

namespace {

// A WordStar 2000 source as the Multimate writer reads it: the text after
// the header, a first read unit of 1280 bytes, pages of fewer blocks.
struct Ws2000Source {
    static constexpr int kBlocksPerPage = multimate::kWs2000BlocksPerPage;
    static constexpr uint32_t kFirstUnitBytes = 1280;
    static void begin(int source_handle) { ws2000::skip_header(source_handle); }
};

}  // namespace

ConvertResult ws2000_to_wordstar(int source_handle, int target_handle,
                                 const ConvertOptions& options) {
    return convert_by_rules<ws2000::ToWordStar, EndOfSource::kEmptyRead, EofMark::kNone>(
        source_handle, target_handle, options);
}

ConvertResult ws2000_to_ascii(int source_handle, int target_handle, const ConvertOptions& options) {
    return convert_by_rules<ws2000::ToAscii, EndOfSource::kEmptyRead, EofMark::kNone>(
        source_handle, target_handle, options);
}

ConvertResult ws2000_to_xywrite(int source_handle, int target_handle,
                                const ConvertOptions& options) {
    return convert_by_rules<ws2000::ToXywrite, EndOfSource::kShortRead, EofMark::kAppended>(
        source_handle, target_handle, options);
}

ConvertResult ws2000_to_multimate(int source_handle, int target_handle,
                                  const ConvertOptions& options) {
    return multimate::write_document<ws2000::ToMultimate, Ws2000Source>(source_handle,
                                                                        target_handle, options);
}

}  // namespace konva
