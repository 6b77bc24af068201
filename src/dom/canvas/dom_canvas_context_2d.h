// The script object of a canvas's 2D context, and the canvas element's part in making it.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"

namespace torvi {

class CanvasBackend;
class CanvasContext2D;
class DomImageDataConverter;
class DocumentParts;
class HtmlElement;
class Url;

/// What getContext("2d") gives. Drawing state and path live in the engine's context; this object checks what scripts
/// pass, shows the state in the forms scripts expect and has the canvas repainted after drawing.
class DomCanvasRenderingContext2D final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::CanvasRenderingContext2d;

  ~DomCanvasRenderingContext2D() override;

  /// STATUS_ERROR when the element has no backing store or the store no context; STATUS_NO_MEMORY when binding fails.
  [[nodiscard]] static Status Make(DomRuntime& runtime, DomObject& canvas_element,
                                   DomCanvasRenderingContext2D*& context);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  CanvasContext2D& context() const { return *context_; }
  DomObject& canvas_element() const { return canvas_element_; }
  /// Has the canvas's box repainted from its drawing once, when the outermost running script ends.
  void ScheduleUpdate();
  /// Hands pending drawing on to the painted bitmap and the view.
  void FlushUpdate();
  /// For good: the canvas shows pixels of another origin, which scripts may no longer read.
  void MarkNotOriginClean();

  static DomPrototypeMethods PrototypeMethods();

  // The methods. The transform and path methods hand their numbers to the engine's context in order.
  template <auto Step, class... Numbers>
  DomResult<void> PathStep(Numbers... numbers) {
    (context().*Step)(numbers...);
    return {};
  }
  DomResult<void> save();
  DomResult<void> restore();
  DomResult<void> beginPath();
  DomResult<void> closePath();
  DomResult<void> arcTo(double x1, double y1, double x2, double y2, double radius);
  DomResult<void> arc(double x, double y, double radius, double start, double end, double anticlockwise);
  DomResult<void> rect(double x, double y, double w, double h);
  DomResult<void> clip();
  DomResult<bool> isPointInPath(double x, double y);
  DomResult<void> clearRect(double x, double y, double w, double h);
  DomResult<void> fillRect(double x, double y, double w, double h);
  DomResult<void> strokeRect(double x, double y, double w, double h);
  DomResult<void> fill();
  DomResult<void> stroke();
  DomResult<EsObject*> createLinearGradient(double x0, double y0, double x1, double y1);
  DomResult<EsObject*> createRadialGradient(double x0, double y0, double r0, double x1, double y1, double r1);
  DomResult<EsExportedValue> getImageData(double sx, double sy, double sw, double sh);
  DomResult<void> putImageData(const DomCall& call, EsObject& data, double dx, double dy);
  /// putImageData of an object that was converted to pixel data first.
  DomResult<void> ResumePutImageData(const DomCall& call, DomImageDataConverter& converter);

 private:
  class UpdateListener;

  /// A drawing's end: the canvas is repainted after it.
  DomResult<void> Drawn(Status status);

  DomCanvasRenderingContext2D(DomObject& canvas_element, CanvasContext2D& context);
  EsPutResult PutStyle(bool fill, EsExportedValue& value);
  EsGetResult GetStyle(bool fill, EsExportedValue* value) const;

  DomObject& canvas_element_;
  CanvasContext2D* context_;
  bool update_pending_ = false;
  UpdateListener* update_listener_ = nullptr;  ///< Owned by the thread it listens to.
};

/// Whether pixels from `source` may be read back by the scripts of `document`.
bool DomCanvasIsSameOrigin(const Url& source, const DocumentParts* document);

/// The canvas's backing store; null when the element has none.
CanvasBackend* DomCanvasBackendOf(DomObject& canvas_element);

// The canvas element's getContext and toDataURL, which its row in the HTML elements' table checks to be a canvas.
DomResult<EsExportedValue> DomCanvasGetContext(DomObject& element, WideView id);
DomResult<EsExportedValue> DomCanvasToDataUrl(DomObject& element);

/// "#rrggbb" for an opaque colour, else "rgba(r, g, b, a)"; the colour holds red in the low byte, alpha in the top.
WideString CanvasColorToText(uint32_t colour);
/// A colour in the same form, only when the whole text is one CSS colour.
std::optional<uint32_t> CanvasParseColor(WideView text);

}  // namespace torvi
