// The small value objects of SVG that scripts hold: SVGPoint, SVGMatrix, SVGRect, SVGPath and SVGRGBColor.
#pragma once

#include <optional>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_object.h"
#include "svg/svg_dom.h"
#include "svg/values/svg_value.h"

namespace torvi {

class DomElement;
class DomCall;
struct SvgMatrix;
class SvgPathValue;

/// What a value object stands for beside its own value: nothing (a copy), or the current translation of the
/// outermost svg element that handed it out, which a script moves by changing the point.
struct DomSvgValueBinding {
  DomElement* owner = nullptr;
  bool current_translate = false;
};

class DomSvgValue final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::SvgValue;

  /// Wraps `value` in a new object of its class, in `runtime`. STATUS_NOT_SUPPORTED for a value that scripts do not
  /// hold.
  static Status Make(DomRuntime& runtime, SvgValueRef value, DomSvgValueBinding binding, DomSvgValue*& out);
  /// The value of a script object, when it is a value object of the kind.
  static SvgValue* ValueOf(const EsExportedValue& argument, SvgScriptValueKind kind);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  SvgValue* value() const { return value_.get(); }
  SvgScriptValueKind kind() const { return kind_; }

  /// Defines SVGPoint, SVGMatrix, SVGRect and SVGRGBColor on the window, and SVGException's codes. May raise.
  static void InstallGlobals(DomObject& window);

  // The methods of the matrix prototype. Each does nothing and answers undefined on a value of another kind.
  DomResult<EsExportedValue> inverse(const DomCall& call);
  DomResult<EsExportedValue> getComponent(double index);
  /// The changes of the matrix in place, which answer this object.
  DomResult<EsExportedValue> mMultiply(EsObject& matrix);
  DomResult<EsExportedValue> mTranslate(double x, double y);
  DomResult<EsExportedValue> mScale(double factor);
  DomResult<EsExportedValue> mRotate(double angle);

  // The methods of the path prototype, in absolute coordinates.
  DomResult<void> moveTo(double x, double y);
  DomResult<void> lineTo(double x, double y);
  DomResult<void> quadTo(double x1, double y1, double x2, double y2);
  DomResult<void> curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  DomResult<void> close();
  DomResult<EsExportedValue> getSegment(double index);
  DomResult<EsExportedValue> getSegmentParam(double index, double parameter);

 private:
  DomSvgValue(SvgValueRef value, SvgScriptValueKind kind, DomSvgValueBinding binding)
      : value_(std::move(value)), kind_(kind), binding_(binding) {}

  /// The matrix or the path, when the value is one.
  SvgMatrix* Matrix() const;
  SvgPathValue* Path() const;
  /// Adds to the path through its segment builder, which may run out of memory.
  template <class Edit>
  DomResult<void> EditPath(Edit edit);

  /// The point of a bound current translation, brought up to date.
  void Refresh();
  /// Tells the owner that a script changed the value.
  void Notify();

  SvgValueRef value_;
  SvgScriptValueKind kind_;
  DomSvgValueBinding binding_;
};

}  // namespace torvi
