#include "dom/svg/dom_svg_value.h"

#include <cmath>

#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/nodes/dom_element.h"
#include "dom/nodes/node_values.h"
#include "dom/svg/dom_svg_interface.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_path.h"
#include "svg/values/svg_value_classes.h"

namespace torvi {

namespace {

/// The prototypes of the value objects, by their place in the runtime's table.
enum class ValuePrototype : size_t { Point = 0, Matrix = 1, Rect = 2, Path = 3, RgbColor = 4 };

std::optional<ValuePrototype> PrototypeOf(SvgScriptValueKind kind) {
  switch (kind) {
    case SvgScriptValueKind::Point: return ValuePrototype::Point;
    case SvgScriptValueKind::Matrix: return ValuePrototype::Matrix;
    case SvgScriptValueKind::Rect: return ValuePrototype::Rect;
    case SvgScriptValueKind::Path: return ValuePrototype::Path;
    case SvgScriptValueKind::RgbColor: return ValuePrototype::RgbColor;
  }
  return std::nullopt;
}

std::string_view ClassNameOf(SvgScriptValueKind kind) {
  switch (kind) {
    case SvgScriptValueKind::Point: return "SVGPoint";
    case SvgScriptValueKind::Matrix: return "SVGMatrix";
    case SvgScriptValueKind::Rect: return "SVGRect";
    case SvgScriptValueKind::Path: return "SVGPath";
    case SvgScriptValueKind::RgbColor: return "SVGRGBColor";
  }
  return "Object";
}

/// The character codes of the path commands that scripts see.
constexpr int kMoveTo = 'M';
constexpr int kLineTo = 'L';
constexpr int kCurveTo = 'C';
constexpr int kQuadTo = 'Q';
constexpr int kClose = 'Z';

constexpr DomIntegerConstant kPathConstants[] = {
    {"MOVE_TO", kMoveTo}, {"LINE_TO", kLineTo}, {"CURVE_TO", kCurveTo}, {"QUAD_TO", kQuadTo}, {"CLOSE", kClose},
};

constexpr DomMethod kMatrixMethods[] = {
    {DomSvgValue::inverse, "inverse", {}},
    {DomSvgValue::getComponent, "getComponent", {}},
};
constexpr DomSelectorMethod kMatrixSelectorMethods[] = {
    DomSelect<DomSvgValue::Transform>(DomSvgValue::MatrixChange::Multiply, "mMultiply"),
    DomSelect<DomSvgValue::Transform>(DomSvgValue::MatrixChange::Translate, "mTranslate"),
    DomSelect<DomSvgValue::Transform>(DomSvgValue::MatrixChange::Scale, "mScale"),
    DomSelect<DomSvgValue::Transform>(DomSvgValue::MatrixChange::Rotate, "mRotate"),
};
constexpr DomSelectorMethod kPathSelectorMethods[] = {
    DomSelect<DomSvgValue::EditPath>(DomSvgValue::PathMethod::MoveTo, "moveTo"),
    DomSelect<DomSvgValue::EditPath>(DomSvgValue::PathMethod::LineTo, "lineTo"),
    DomSelect<DomSvgValue::EditPath>(DomSvgValue::PathMethod::QuadTo, "quadTo"),
    DomSelect<DomSvgValue::EditPath>(DomSvgValue::PathMethod::CurveTo, "curveTo"),
    DomSelect<DomSvgValue::EditPath>(DomSvgValue::PathMethod::Close, "close"),
    DomSelect<DomSvgValue::EditPath>(DomSvgValue::PathMethod::GetSegment, "getSegment"),
    DomSelect<DomSvgValue::EditPath>(DomSvgValue::PathMethod::GetSegmentParam, "getSegmentParam"),
};

float ToFloat(const EsExportedValue& value) {
  const double* number = std::get_if<double>(&value);
  return number ? static_cast<float>(*number) : 0.0f;
}

/// The command letter of a stored segment, as scripts see it; 0 for one they have no name for.
int CommandOf(const SvgPathSegment& segment) {
  switch (segment.kind) {
    case SvgPathSegmentKind::MoveTo: return kMoveTo;
    case SvgPathSegmentKind::LineTo: return kLineTo;
    case SvgPathSegmentKind::CubicTo: return kCurveTo;
    case SvgPathSegmentKind::QuadTo: return kQuadTo;
    case SvgPathSegmentKind::Close: return kClose;
    default: return 0;
  }
}

std::optional<float> SegmentParameter(const SvgPathSegment& segment, uint32_t parameter) {
  switch (CommandOf(segment)) {
    case kMoveTo:
    case kLineTo:
      if (parameter == 0) return segment.x;
      if (parameter == 1) return segment.y;
      return std::nullopt;
    case kCurveTo: {
      const float values[] = {segment.x1, segment.y1, segment.x2, segment.y2, segment.x, segment.y};
      return parameter < 6 ? std::optional(values[parameter]) : std::nullopt;
    }
    case kQuadTo: {
      const float values[] = {segment.x1, segment.y1, segment.x, segment.y};
      return parameter < 4 ? std::optional(values[parameter]) : std::nullopt;
    }
    default: return std::nullopt;
  }
}

/// The rectangle's or point's number of a property name; null for other names.
float* NumberSlot(SvgValue* value, WideView name) {
  if (auto* point = SvgValueAs<SvgPointValue>(value)) {
    if (name == u"x") return &point->x;
    if (name == u"y") return &point->y;
  } else if (auto* rect = SvgValueAs<SvgRectValue>(value)) {
    if (name == u"x") return &rect->rect.x;
    if (name == u"y") return &rect->rect.y;
    if (name == u"width") return &rect->rect.width;
    if (name == u"height") return &rect->rect.height;
  }
  return nullptr;
}

std::optional<int> ColorShift(WideView name) {
  if (name == u"red") return 0;
  if (name == u"green") return 8;
  if (name == u"blue") return 16;
  return std::nullopt;
}

/// The colour word of a colour value or an RGB paint.
ColorValue* ColorSlot(SvgValue* value) {
  if (auto* paint = SvgValueAs<SvgPaintValue>(value);
      paint && (paint->paint.type == SvgPaintType::Rgb || paint->paint.type == SvgPaintType::RgbIcc))
    return &paint->paint.color;
  if (auto* color = SvgValueAs<SvgColorValue>(value);
      color && (color->spec.type == SvgColorType::Rgb || color->spec.type == SvgColorType::RgbIcc))
    return &color->spec.color;
  return nullptr;
}

DomSvgValue* ThisValue(const DomCall& call, SvgScriptValueKind kind) {
  auto* self = dynamic_cast<DomSvgValue*>(call.This());
  return self && self->kind() == kind && self->value() ? self : nullptr;
}

}  // namespace

DomPrototypeMethods DomGetSvgValuePrototypeMethods(size_t index) {
  switch (static_cast<ValuePrototype>(index)) {
    case ValuePrototype::Matrix: return {kMatrixMethods, kMatrixSelectorMethods};
    case ValuePrototype::Path: return {{}, kPathSelectorMethods, kPathConstants};
    default: return {};
  }
}

Status DomSvgValue::Make(DomRuntime& runtime, SvgValueRef value, DomSvgValueBinding binding, DomSvgValue*& out) {
  out = nullptr;
  if (!value) return STATUS_ERROR;
  const std::optional<SvgScriptValueKind> kind = SvgDom::ScriptKindOf(*value);
  if (!kind) return STATUS_NOT_SUPPORTED;
  const std::optional<ValuePrototype> prototype_index = PrototypeOf(*kind);
  EsObject* prototype = prototype_index ? runtime.GetSvgValuePrototype(static_cast<size_t>(*prototype_index)) : nullptr;
  if (!prototype) prototype = runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object);
  std::unique_ptr<DomSvgValue> made(new (std::nothrow) DomSvgValue(std::move(value), *kind, binding));
  if (!made) return STATUS_NO_MEMORY;
  out = DomObject::Bind(std::move(made), runtime, prototype, ClassNameOf(*kind));
  return out ? STATUS_OK : STATUS_NO_MEMORY;
}

SvgValue* DomSvgValue::ValueOf(const EsExportedValue& argument, SvgScriptValueKind kind) {
  EsObject* object = AsObject(argument);
  auto* value = dynamic_cast<DomSvgValue*>(object ? DomObject::FromEngineObject(object) : nullptr);
  return value && value->kind() == kind ? value->value() : nullptr;
}

void DomSvgValue::GCTrace(EsHeap& heap) {
  if (binding_.owner && binding_.owner->GetEngineObject()) heap.Mark(binding_.owner->GetEngineObject());
}

void DomSvgValue::Refresh() {
  if (!binding_.current_translate || !binding_.owner) return;
  HtmlElement* svg = binding_.owner->GetTreeElement();
  SvgPoint translate;
  auto* point = SvgValueAs<SvgPointValue>(value_.get());
  if (svg && point && IsOk(SvgDom::GetCurrentTranslate(*svg, translate)))
    point->x = translate.x, point->y = translate.y;
}

void DomSvgValue::Notify() {
  if (!binding_.current_translate || !binding_.owner) return;
  HtmlElement* svg = binding_.owner->GetTreeElement();
  const auto* point = SvgValueAs<SvgPointValue>(value_.get());
  if (svg && point) IgnoreStatus(SvgDom::SetCurrentTranslate(*svg, {point->x, point->y}));
}

EsGetResult DomSvgValue::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  Refresh();
  if (const float* slot = NumberSlot(value_.get(), name)) return FoundNumber(value, *slot);
  if (kind_ == SvgScriptValueKind::Path && name == u"numberOfSegments") {
    const auto* path = SvgValueAs<SvgPathValue>(value_.get());
    return FoundNumber(value, path ? static_cast<double>(path->list().Count()) : 0.0);
  }
  if (kind_ == SvgScriptValueKind::RgbColor) {
    if (const std::optional<int> shift = ColorShift(name)) {
      // A colour that holds no RGB value has no components to read.
      const ColorValue* color = ColorSlot(value_.get());
      if (!color) return EsGetResult::NotFound;
      return FoundNumber(value, static_cast<double>((ResolveColorValue(*color) >> *shift) & 0xFF));
    }
  }
  return DomObject::GetName(name, value, access);
}

EsPutResult DomSvgValue::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  if (float* slot = NumberSlot(value_.get(), name)) {
    const double* number = std::get_if<double>(&value);
    if (!number) return EsPutResult::NeedNumber;
    const auto stored = static_cast<float>(*number);
    const bool unchanged = *slot == stored;
    *slot = stored;
    if (!unchanged) Notify();
    return EsPutResult::Done;
  }
  if (kind_ == SvgScriptValueKind::Path && name == u"numberOfSegments")
    return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  if (kind_ == SvgScriptValueKind::RgbColor) {
    if (const std::optional<int> shift = ColorShift(name)) {
      const double* number = std::get_if<double>(&value);
      if (!number) return EsPutResult::NeedNumber;
      ColorValue* color = ColorSlot(value_.get());
      if (!color) return EsPutResult::NotHandled;
      // The low eight bits of the number as an unsigned integer: 300 stores 44.
      const double whole = std::isfinite(*number) ? std::trunc(*number) : 0;
      const auto component = static_cast<uint32_t>(static_cast<int64_t>(std::fmod(whole, 4294967296.0)) & 0xFF);
      const ColorValue rgb = ResolveColorValue(*color) & 0xFFFFFF;
      *color = (rgb & ~(0xFFu << *shift)) | component << *shift;
      return EsPutResult::Done;
    }
  }
  return DomObject::PutName(name, value, access);
}

EsCallResult DomSvgValue::inverse(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  DomSvgValue* self = ThisValue(call, SvgScriptValueKind::Matrix);
  if (!self || !call.Caller()) return DomReturnUndefined(result);
  SvgMatrix matrix = static_cast<SvgMatrixValue*>(self->value())->matrix;
  if (!matrix.Invert()) return self->CallThrowSvgException(SvgExceptionCode::MatrixNotInvertable, result);
  Ref<SvgMatrixValue> inverted = new (std::nothrow) SvgMatrixValue(matrix);
  if (!inverted) return EsCallResult::NoMemory;
  DomSvgValue* made = nullptr;
  if (IsError(Make(*call.Caller(), inverted, {}, made))) return EsCallResult::NoMemory;
  result = made->GetEngineObject();
  return EsCallResult::Value;
}

EsCallResult DomSvgValue::getComponent(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckArguments(call, "n", result)) return *refused;
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  DomSvgValue* self = ThisValue(call, SvgScriptValueKind::Matrix);
  if (!self) return DomReturnUndefined(result);
  const double index = std::get<double>(call.Argument(0));
  if (index < 0 || index > 5) return self->CallThrowDomException(DomExceptionCode::IndexSize, result);
  result = static_cast<double>(static_cast<SvgMatrixValue*>(self->value())->matrix.ElementAt(static_cast<int>(index)));
  return EsCallResult::Value;
}

EsCallResult DomSvgValue::Transform(const DomCall& call, EsExportedValue& result, MatrixChange change) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  DomSvgValue* self = ThisValue(call, SvgScriptValueKind::Matrix);
  if (!self) return DomReturnUndefined(result);
  SvgMatrix& matrix = static_cast<SvgMatrixValue*>(self->value())->matrix;
  switch (change) {
    case MatrixChange::Multiply: {
      if (auto refused = DomCheckArguments(call, "o", result)) return *refused;
      EsObject* object = AsObject(call.Argument(0));
      auto* other = dynamic_cast<DomSvgValue*>(object ? DomObject::FromEngineObject(object) : nullptr);
      if (!other) return self->CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
      const auto* held = SvgValueAs<SvgMatrixValue>(other->value());
      if (!held) return DomReturnUndefined(result);
      matrix.MultiplyRight(held->matrix);
      break;
    }
    case MatrixChange::Translate:
      if (auto refused = DomCheckArguments(call, "nn", result)) return *refused;
      matrix.PreTranslate(ToFloat(call.Argument(0)), ToFloat(call.Argument(1)));
      break;
    case MatrixChange::Scale: {
      if (auto refused = DomCheckArguments(call, "n", result)) return *refused;
      const float factor = ToFloat(call.Argument(0));
      matrix.PreScale(factor, factor);
      break;
    }
    case MatrixChange::Rotate:
      if (auto refused = DomCheckArguments(call, "n", result)) return *refused;
      matrix.MultiplyRight(SvgMatrix::Rotation(ToFloat(call.Argument(0))));
      break;
  }
  result = self->GetEngineObject();
  return EsCallResult::Value;
}

EsCallResult DomSvgValue::EditPath(const DomCall& call, EsExportedValue& result, PathMethod method) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  DomSvgValue* self = ThisValue(call, SvgScriptValueKind::Path);
  if (!self) return DomReturnUndefined(result);
  auto& path = static_cast<SvgPathValue&>(*self->value());
  using enum PathMethod;
  const std::string_view checks = method == MoveTo || method == LineTo || method == GetSegmentParam ? "nn"
                                  : method == QuadTo                                                ? "nnnn"
                                  : method == CurveTo                                               ? "nnnnnn"
                                  : method == GetSegment                                            ? "n"
                                                                                                    : "";
  if (auto refused = DomCheckArguments(call, checks, result)) return *refused;
  const auto f = [&](size_t index) { return ToFloat(call.Argument(index)); };
  const Status edited = TrapFrame::Run([&] {
    switch (method) {
      case MoveTo: path.MoveTo(f(0), f(1), false); break;
      case LineTo: path.LineTo(f(0), f(1), false); break;
      case QuadTo: path.QuadTo(f(0), f(1), f(2), f(3), {}); break;
      case CurveTo: path.CurveTo(f(0), f(1), f(2), f(3), f(4), f(5), {}); break;
      case Close: path.Close(); break;
      case GetSegment:
      case GetSegmentParam: break;
    }
  });
  if (RanOutOfMemory(edited)) return EsCallResult::NoMemory;
  if (method != GetSegment && method != GetSegmentParam) return DomReturnUndefined(result);
  const uint32_t index = call.IntegerArgument<uint32_t>(0);
  const SvgPathSegmentList& list = path.list();
  std::optional<double> answer;
  if (index < list.Count()) {
    const SvgPathSegment& segment = list.Segment(index);
    if (method == GetSegment) {
      if (const int command = CommandOf(segment)) answer = command;
    } else if (const std::optional<float> parameter = SegmentParameter(segment, call.IntegerArgument<uint32_t>(1))) {
      answer = *parameter;
    }
  }
  if (!answer) return self->CallThrowDomException(DomExceptionCode::IndexSize, result);
  result = *answer;
  return EsCallResult::Value;
}

void DomSvgValue::InstallGlobals(DomObject& window) {
  DomAddSvgInterface(window, "SVGPoint", DomSvgInterface::Values, static_cast<size_t>(ValuePrototype::Point));
  DomAddSvgInterface(window, "SVGMatrix", DomSvgInterface::Values, static_cast<size_t>(ValuePrototype::Matrix));
  DomAddSvgInterface(window, "SVGRect", DomSvgInterface::Values, static_cast<size_t>(ValuePrototype::Rect));
  DomAddSvgInterface(window, "SVGRGBColor", DomSvgInterface::Values, static_cast<size_t>(ValuePrototype::RgbColor));
  static constexpr DomIntegerConstant kExceptionCodes[] = {
      DomCodeConstant("SVG_WRONG_TYPE_ERR", SvgExceptionCode::WrongType),
      DomCodeConstant("SVG_INVALID_VALUE_ERR", SvgExceptionCode::InvalidValue),
      DomCodeConstant("SVG_MATRIX_NOT_INVERTABLE", SvgExceptionCode::MatrixNotInvertable)};
  DomAddExceptionConstructor(window, DomExceptionClass::Svg, kExceptionCodes);
}

}  // namespace torvi
