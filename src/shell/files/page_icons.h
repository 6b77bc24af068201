// The icons of the sites that have been visited: one file for each host, holding the width, the height and the pixels.
#pragma once

#include <span>

#include "embedding/api/windows.h"
#include "platform/gdi/picture.h"

namespace torvi {

/// A bare host name serves as an address too. Empty for an address without a host.
WideString PageIconPath(WideView address);
void SavePageIcon(WideView address, const ZupoPageIcon& icon);
/// At its own size, or scaled to `size`. Empty when there is none.
platform::Picture LoadPageIcon(WideView address, Size size = {});
/// The icon centred in a transparent frame of `frame`, as lists show it: 4 pixels of margin on each side in frames up
/// to 40 pixels wide, a 32-pixel icon in wider ones. Empty when there is none or the frame is too narrow for a margin.
platform::Picture LoadPageIconFramed(WideView address, Size frame);

/// Resamples 0xAARRGGBB pixels with one step on both axes, the destination width's share of the source width. Each
/// channel is the sum of the 3 x 3 source pixels around the one the step lands on, divided by 9 also where some of
/// them lie outside the source, so edges come out darker.
void BoxFilterScale(std::span<uint32_t> destination, Size destination_size, std::span<const uint32_t> source,
                    Size source_size);

}  // namespace torvi
