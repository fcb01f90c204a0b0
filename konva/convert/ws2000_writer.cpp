// ws2000_writer.cpp -- the WordStar 2000 writers.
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

ConvertResult wordstar_to_ws2000() {
    return not_built_yet();
}

ConvertResult ascii_to_ws2000() {
    return not_built_yet();
}

}  // namespace konva
