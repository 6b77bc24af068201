// Gradients and patterns as scripts make them, and the 2D context's methods that make them.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"
#include "url/url.h"
#include "vector/canvas/canvas_paint_data.h"

namespace torvi {

class DomCanvasGradient final : public DomObject, public CanvasPaintOwner {
 public:
  static constexpr DomKind kKind = DomKind::CanvasGradient;

  /// Null when memory runs out.
  static DomCanvasGradient* Make(DomRuntime& runtime);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  CanvasGradientData& fill() { return fill_; }
  DomResult<void> addColorStop(double offset, WideView colour);

  static DomPrototypeMethods PrototypeMethods();

 private:
  DomCanvasGradient() { fill_.SetOwner(this); }

  CanvasGradientData fill_;
};

class DomCanvasPattern final : public DomObject, public CanvasPaintOwner {
 public:
  static constexpr DomKind kKind = DomKind::CanvasPattern;

  /// `origin` is the address whose origin the pixels come from; `not_origin_clean` marks pixels that may never be
  /// read back. Null when memory runs out.
  static DomCanvasPattern* Make(DomRuntime& runtime, const Url& origin, bool not_origin_clean);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  CanvasPatternData& fill() { return fill_; }
  const Url& origin() const { return origin_; }
  bool not_origin_clean() const { return not_origin_clean_; }

 private:
  DomCanvasPattern(const Url& origin, bool not_origin_clean) : origin_(origin), not_origin_clean_(not_origin_clean) {
    fill_.SetOwner(this);
  }

  CanvasPatternData fill_;
  Url origin_;
  bool not_origin_clean_;
};

/// The script object that owns a record of a context's state; null for none.
DomObject* DomCanvasPaintObject(CanvasPaintOwner* owner);

// The 2D context's methods.
EsCallResult DomCanvasCreatePattern(const DomCall& call, EsExportedValue& result);
EsCallResult DomCanvasDrawImage(const DomCall& call, EsExportedValue& result);

}  // namespace torvi
