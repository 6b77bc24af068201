// The small value objects of SVG that scripts hold: SVGPoint, SVGMatrix, SVGRect, SVGPath and SVGRGBColor.
#pragma once

#include <optional>

#include "dom/core/dom_object.h"
#include "svg/svg_dom.h"
#include "svg/values/svg_value.h"

namespace torvi {

class DomElement;
class DomCall;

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

  // The natives of the matrix and path prototypes.
  static EsCallResult inverse(const DomCall& call, EsExportedValue& result);
  static EsCallResult getComponent(const DomCall& call, EsExportedValue& result);
  enum class MatrixChange { Multiply, Translate, Scale, Rotate };
  /// mMultiply, mTranslate, mScale and mRotate.
  static EsCallResult Transform(const DomCall& call, EsExportedValue& result, MatrixChange change);
  enum class PathMethod { MoveTo, LineTo, QuadTo, CurveTo, Close, GetSegment, GetSegmentParam };
  static EsCallResult EditPath(const DomCall& call, EsExportedValue& result, PathMethod method);

 private:
  DomSvgValue(SvgValueRef value, SvgScriptValueKind kind, DomSvgValueBinding binding)
      : value_(std::move(value)), kind_(kind), binding_(binding) {}

  /// The point of a bound current translation, brought up to date.
  void Refresh();
  /// Tells the owner that a script changed the value.
  void Notify();

  SvgValueRef value_;
  SvgScriptValueKind kind_;
  DomSvgValueBinding binding_;
};

}  // namespace torvi
