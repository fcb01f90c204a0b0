// source_detect.h -- which format a source is in, from its first bytes, for
// "--from auto".
#pragma once

#include <cstddef>
#include <cstdint>

#include "konva/convert/engine/formats.h"

namespace konva::document {

// The first bytes looked at.
constexpr size_t kDetectBytes = 65536;

// WordStar 2000 when the source starts with its document header; Xywrite
// when it holds an embedded command (guillemets around a command word);
// WordStar when it holds soft returns, print controls or letters with
// WordStar's formatting bit; ASCII otherwise.
Format detect_source(const uint8_t* head, size_t size);

}  // namespace konva::document
