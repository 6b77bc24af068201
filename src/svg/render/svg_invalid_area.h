#pragma once

#include "platform/geometry.h"
#include "platform/status_codes.h"
#include "svg/render/svg_rect_list.h"

namespace torvi {

/// The parts of a rendered document that must be rendered again, and what changed since it was last asked.
class SvgInvalidArea {
 public:
  void SetBounds(const Rect& bounds) { bounds_ = bounds; }
  const Rect& bounds() const { return bounds_; }
  /// Everything is invalid; nothing changed.
  [[nodiscard]] Status Reset();
  /// Adds the rectangle cut to the bounds.
  [[nodiscard]] Status AddInvalid(const Rect& rect);
  /// The same, and remembers it as changed.
  [[nodiscard]] Status AddInvalidAndUnion(const Rect& rect);
  /// Unites what changed (cut to the bounds) into `into` and forgets it.
  void TakeChangedUnion(Rect& into);
  void Offset(int dx, int dy);

  SvgRectList& invalid() { return invalid_; }
  const SvgRectList& invalid() const { return invalid_; }
  const Rect& changed() const { return changed_; }

 private:
  Rect bounds_;
  SvgRectList invalid_;
  Rect changed_;
};

}  // namespace torvi
