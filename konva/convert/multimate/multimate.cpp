// multimate.cpp -- the Multimate document writers from WordStar and ASCII:
// the text rules of multimate_rules.h fill the document of
// multimate_writer.h.  The WordStar 2000 reader has its own writer beside
// its other targets.
#include "konva/convert/engine/converters.h"
#include "konva/convert/multimate/multimate_rules.h"
#include "konva/convert/multimate/multimate_writer.h"

namespace konva {

ConvertResult wordstar_to_multimate(int source_handle, int target_handle,
                                    const ConvertOptions& options) {
    return multimate::write_document<multimate::WordStarToMultimate, multimate::PlainSource>(
        source_handle, target_handle, options);
}

ConvertResult ascii_to_multimate(int source_handle, int target_handle,
                                 const ConvertOptions& options) {
    return multimate::write_document<multimate::AsciiToMultimate, multimate::PlainSource>(
        source_handle, target_handle, options);
}

}  // namespace konva
