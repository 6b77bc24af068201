#pragma once

#include "foundation/strings/wide_string.h"
#include "platform/status_codes.h"

namespace torvi {

class Bitmap;

/// The bitmap as a "data:image/png;base64," address of an RGBA PNG, encoded a row at a time. STATUS_NO_MEMORY when
/// the encoder or the text cannot have their memory, STATUS_ERROR when encoding fails; `text` is then untouched.
[[nodiscard]] Status EncodePngDataUrl(const Bitmap& bitmap, WideString* text);

}  // namespace torvi
