// Gradients and patterns as scripts make them, and the 2D context's methods that make them.
#pragma once

#include <optional>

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

class DomCanvasImageWait;
class DomCanvasRenderingContext2D;

// The 2D context's methods that take an image, and their resumption once the image has loaded. The first rectangle
// of drawImage is where the image goes in its shorter forms, and the part of the image that is drawn in the longest.
DomResult<void> DomCanvasDrawImage(DomCanvasRenderingContext2D& context, const DomCall& call, EsObject& image, double x,
                                   double y, std::optional<double> width, std::optional<double> height,
                                   std::optional<double> dx, std::optional<double> dy, std::optional<double> dw,
                                   std::optional<double> dh);
DomResult<void> DomCanvasResumeDrawImage(DomCanvasRenderingContext2D& context, const DomCall& call,
                                         DomCanvasImageWait& wait);
DomResult<EsExportedValue> DomCanvasCreatePattern(DomCanvasRenderingContext2D& context, const DomCall& call,
                                                  EsObject& image, std::optional<WideView> repetition);
DomResult<EsExportedValue> DomCanvasResumeCreatePattern(DomCanvasRenderingContext2D& context, const DomCall& call,
                                                        DomCanvasImageWait& wait);

}  // namespace torvi
