// convert_document.h -- a conversion through document events: the source
// read by the reader of its format, the events written by the writer of the
// target.  For today's targets (text, HTML, RTF) from every source, and for
// the pairs of formats of the time that the conversion table has no
// converter for.
#pragma once

#include <cstdint>

#include "konva/convert/engine/engine.h"
#include "konva/convert/engine/formats.h"
#include "konva/document/writer_flow.h"

namespace konva::document {

enum class Target : uint8_t {
    kText,  // UTF-8
    kHtml,
    kRtf,
    kSidekick,
    kWs2000,
    kMultimate,
};

struct DocumentJob {
    // WordStar, Sidekick, ASCII, WordStar 2000 or Xywrite; kNone to have it
    // recognised from the first bytes (it then holds the format taken).
    Format source = Format::kNone;
    Target target = Target::kText;
    FlowOptions flow;
    // HTML and RTF: the document's title (UTF-8, any bytes).
    const char* title = "";
    // Multimate: the document name, the target's name up to its first '.'.
    const char* document_name = "";
};

// Reads `source_handle` to its end (or its end-of-file mark) and writes the
// target to `target_handle`, both open; closes both before it returns.
// kTargetFull for a Multimate document that holds no more (what it holds
// is a whole document).
ConvertResult convert_document(DocumentJob& job, int source_handle, int target_handle);

}  // namespace konva::document
