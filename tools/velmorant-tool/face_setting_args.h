#pragma once

#include <string_view>

#include "render/face_settings.h"

namespace velmorant::tool {

// Applies one `Name=Value` assignment to a FaceSettings field, by the field's
// own name. Colours take decimal or 0x-prefixed hexadecimal; toggles 0 or 1;
// the levels are clamped and their alphas derived as when settings are loaded.
// Throws UsageError for an unknown name or a bad value.
void ApplyFaceSetting(std::string_view assignment, FaceSettings& settings);

}  // namespace velmorant::tool
