#pragma once

#include <memory>
#include <vector>

#include "svg/render/svg_visitor.h"

namespace torvi {

class SvgTraversalStack;

/// One walk over an SVG tree, driven by a visitor. The walk keeps its own stack, so deep trees use no recursion; a
/// time-sliced walk stops after 100 ms with SVG_STATUS_TIMEOUT and continues where it stopped when run again.
/// The tree must not change between slices unless the walk is reset.
class SvgTraversal {
 public:
  /// A time-sliced walk checks the clock only after an element is finished and never inside a text root.
  static constexpr double kSliceMs = 100.0;

  SvgTraversal();
  ~SvgTraversal();
  SvgTraversal(const SvgTraversal&) = delete;
  SvgTraversal& operator=(const SvgTraversal&) = delete;

  /// A paint walk over `root`, drawing on `canvas` (which is also its paint state) unless the flags ask for
  /// boxes only.
  [[nodiscard]] Status SetUpPaint(HtmlElement& root, SvgDocumentContext* document, SvgCanvas* canvas,
                                  const SvgViewportSize* viewport, SvgTextState* text_state, SvgVisitFlags flags,
                                  SvgInvalidArea* invalid_area);
  /// Any visitor; for walks of other kinds and for tests.
  void SetUp(HtmlElement& root, std::unique_ptr<SvgVisitor> visitor, const SvgVisitInfo& root_visit);

  /// Runs the prepared walk, or resumes an interrupted one. `root_style` is the computed style of the root, or
  /// null to compute it from the document. The root entry's status, SVG_STATUS_TIMEOUT when a time-sliced walk was
  /// cut, STATUS_ERROR when the root's style cannot be had.
  [[nodiscard]] Status Run(bool time_sliced, const LayoutProperties* root_style = nullptr);
  /// Forgets the visitor and an interrupted walk.
  void Reset();

  bool IsResuming() const { return kept_ != nullptr; }
  SvgVisitInfo& root_visit() { return root_visit_; }
  SvgVisitor* visitor() const { return visitor_.get(); }

 private:
  [[nodiscard]] Status Walk(bool time_sliced);

  std::unique_ptr<SvgVisitor> visitor_;
  SvgVisitInfo root_visit_;
  HtmlElement* root_ = nullptr;
  std::unique_ptr<LayoutProperties> root_style_;
  std::unique_ptr<SvgTraversalStack> kept_;
};

}  // namespace torvi
