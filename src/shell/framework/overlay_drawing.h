// The chrome's part of the user interface's overlay tree: its pictures as the tree's bitmaps, and its drawing where a
// window paints.
#pragma once

#include "embedding/api/window_object.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/picture.h"

namespace torvi {

/// The same pixels with straight alpha, as the tree's bitmaps hold them; none for an empty picture.
ZupoBitmap ToOverlayBitmap(const platform::Picture& picture);

/// Draws the subtree of `object` through `context`, with the object at the context's origin and as faded as it is.
void RenderOverlay(ZupoWindowObject& object, const platform::DeviceContext& context);

}  // namespace torvi
