// The "torvi-2dgame" context: single pixels, a hit test and control over when the canvas is shown.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"

namespace torvi {

class CanvasContext2D;

/// Works on the same drawing context as the canvas's 2D context, so a page can draw with one and read, write and
/// hit-test with the other.
class DomCanvasRenderingContext2DGame final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::CanvasRenderingContext2dGame;

  ~DomCanvasRenderingContext2DGame() override;

  /// STATUS_ERROR when the element has no backing store or the store no context; STATUS_NO_MEMORY when binding fails.
  [[nodiscard]] static Status Make(DomRuntime& runtime, DomObject& canvas_element,
                                   DomCanvasRenderingContext2DGame*& context);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  CanvasContext2D& context() const { return *context_; }
  DomObject& canvas_element() const { return canvas_element_; }

  static DomPrototypeMethods PrototypeMethods();

  DomResult<EsExportedValue> getPixel(double x, double y);
  DomResult<void> setPixel(double x, double y, WideView colour);
  DomResult<void> lockCanvasUpdates(bool locked);
  DomResult<void> updateCanvas();
  DomResult<bool> checkCollision(double x, double y);

 private:
  DomCanvasRenderingContext2DGame(DomObject& canvas_element, CanvasContext2D& context);

  DomObject& canvas_element_;
  CanvasContext2D* context_;
};

}  // namespace torvi
