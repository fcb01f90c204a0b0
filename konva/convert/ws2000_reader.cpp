// ws2000_reader.cpp -- the WordStar 2000 readers.
#include "konva/convert/converters.h"
#include "konva/state.h"
#include "platform/dos.h"

namespace konva {

namespace {
ConvertResult not_built_yet() {
    dos::close(state.source_handle);
    dos::close(state.target_handle);
    return ConvertResult::kDone;
}
}  // namespace

ConvertResult ws2000_to_wordstar() {
    return not_built_yet();
}

ConvertResult ws2000_to_ascii() {
    return not_built_yet();
}

ConvertResult ws2000_to_xywrite() {
    return not_built_yet();
}

}  // namespace konva
