#pragma once

#include <cstdint>
#include <optional>

#include "platform/geometry.h"
#include "platform/status_codes.h"

namespace torvi {

struct SvgVisitInfo;

/// When the visit's element has a filter, draws it from now on into an offscreen layer over the filter region and
/// sets `visit.filtered`. SVG_STATUS_NOT_RENDERED for a filter that is named but missing.
[[nodiscard]] Status SvgBeginFilter(SvgVisitInfo& visit);
/// The part of the canvas that the visit's open filter will lay its result over, when it is known there: not for an
/// element turned on the canvas or within one, whose layers lie in a space of their own.
std::optional<Rect> SvgOpenFilterArea(const SvgVisitInfo& visit);
/// Runs the filter's primitives over the layer and lays the result over what lay below.
[[nodiscard]] Status SvgEndFilter(SvgVisitInfo& visit);

/// The work, in kernel cells times layer pixels, that all the convolutions of one drawing may do together. The other
/// primitives do work in proportion to their pixels; a convolution does so for each cell of its kernel.
inline constexpr int64_t kSvgMaxConvolveWork = int64_t{1} << 26;
/// A new drawing begins, with the whole allowance of convolution work.
void SvgBeginFilterWork();

}  // namespace torvi
