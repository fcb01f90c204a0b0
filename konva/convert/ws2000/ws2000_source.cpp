// ws2000_source.cpp -- where the text of a WordStar 2000 source starts.
#include "konva/convert/ws2000/ws2000_source.h"

#include <cstring>

#include "konva/convert/ws2000/ws2000_format.h"
#include "platform/dos.h"

namespace konva::ws2000 {

size_t text_offset(const uint8_t* head, size_t size) {
    // The short header is the full one cut after the 'v' code; the full one
    // goes on with format line B (0x7F '[').
    bool short_header = size >= kShortHeaderBytes &&
                        std::memcmp(head, kHeader.data(), kShortHeaderBytes) == 0 &&
                        !(size >= kShortHeaderBytes + 2 && head[kShortHeaderBytes] == kCodeMark &&
                          head[kShortHeaderBytes + 1] == kFormatLine);
    return short_header ? kShortHeaderBytes : kHeaderBytes;
}

void skip_header(int handle) {
    uint8_t head[kHeaderBytes];
    int32_t got = dos::read(handle, head, sizeof head);
    size_t offset = text_offset(head, got > 0 ? static_cast<size_t>(got) : 0);
    dos::seek(handle, static_cast<int32_t>(offset), dos::kFromStart);
}

}  // namespace konva::ws2000
