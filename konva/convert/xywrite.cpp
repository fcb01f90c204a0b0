// xywrite.cpp -- the Xywrite converters.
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

ConvertResult wordstar_to_xywrite() {
    return not_built_yet();
}

ConvertResult xywrite_to_wordstar() {
    return not_built_yet();
}

ConvertResult ascii_to_xywrite() {
    return not_built_yet();
}

ConvertResult xywrite_to_ascii() {
    return not_built_yet();
}

}  // namespace konva
