// The script object of a canvas's 2D context, and the canvas element's part in making it.
#pragma once

#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"

namespace torvi {

class CanvasBackend;
class CanvasContext2D;
class HtmlElement;

/// What getContext("2d") gives. Drawing state and path live in the engine's context; this object checks what scripts
/// pass, shows the state in the forms scripts expect and has the canvas repainted after drawing.
class DomCanvasRenderingContext2D final : public DomObject {
 public:
  static constexpr int kKind = 1111;

  ~DomCanvasRenderingContext2D() override;

  /// STATUS_ERROR when the element has no backing store or the store no context; STATUS_NO_MEMORY when binding fails.
  [[nodiscard]] static Status Make(DomRuntime& runtime, DomObject& canvas_element,
                                   DomCanvasRenderingContext2D*& context);

  bool IsA(int kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  CanvasContext2D& context() const { return *context_; }
  /// Repaints the canvas's box from its drawing.
  void ScheduleUpdate();

  static DomPrototypeMethods PrototypeMethods();

 private:
  DomCanvasRenderingContext2D(DomObject& canvas_element, CanvasContext2D& context);

  DomObject& canvas_element_;
  CanvasContext2D* context_;
};

/// The canvas's backing store; null when the element has none.
CanvasBackend* DomCanvasBackendOf(DomObject& canvas_element);

// The canvas element's methods.
EsCallResult DomCanvasGetContext(const DomCall& call, EsExportedValue& result);
EsCallResult DomCanvasToDataUrl(const DomCall& call, EsExportedValue& result);

/// "#rrggbb" for an opaque colour, else "rgba(r, g, b, a)"; the colour holds red in the low byte, alpha in the top.
WideString CanvasColorToText(uint32_t colour);
/// A colour in the same form, only when the whole text is one CSS colour.
std::optional<uint32_t> CanvasParseColor(WideView text);

}  // namespace torvi
