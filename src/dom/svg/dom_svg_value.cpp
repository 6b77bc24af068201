/*
 * Wraps the engine's points, matrices, rectangles, paths and colours as script objects. Make picks
 * the prototype and class name from the value's kind and binds the object around a reference to
 * the value. Properties are resolved by name to a slot inside that value, so reads and writes work
 * on the engine's own data, while methods first fetch the matrix or path and do nothing on other
 * kinds. A value bound as the current translate of an svg is also synchronised with the element:
 * Refresh pulls before a property read, Notify pushes after a changed write.
 */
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

// There is no default case, so a compiler can warn when a kind is added. A kind without a match
// gives nullopt, and Make then uses the plain Object prototype.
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

// Keep the cases in step with PrototypeOf: the two together decide how an object looks to scripts.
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

// Registered without a signature, so a number given as a string is refused. None makes an origin check.
constexpr DomMethod kMatrixMethods[] = {
    DomBind<&DomSvgValue::inverse, "", "", DomOrigin::Unchecked>("inverse"),
    DomBind<&DomSvgValue::getComponent, "", "n", DomOrigin::Unchecked, nullptr, nullptr,
            DomCheckRule{.arguments_first = true}>("getComponent"),
    DomBind<&DomSvgValue::mMultiply, "", "o", DomOrigin::Unchecked>("mMultiply"),
    DomBind<&DomSvgValue::mTranslate, "", "nn", DomOrigin::Unchecked>("mTranslate"),
    DomBind<&DomSvgValue::mScale, "", "n", DomOrigin::Unchecked>("mScale"),
    DomBind<&DomSvgValue::mRotate, "", "n", DomOrigin::Unchecked>("mRotate"),
};
constexpr DomMethod kPathMethods[] = {
    DomBind<&DomSvgValue::moveTo, "", "nn", DomOrigin::Unchecked>("moveTo"),
    DomBind<&DomSvgValue::lineTo, "", "nn", DomOrigin::Unchecked>("lineTo"),
    DomBind<&DomSvgValue::quadTo, "", "nnnn", DomOrigin::Unchecked>("quadTo"),
    DomBind<&DomSvgValue::curveTo, "", "nnnnnn", DomOrigin::Unchecked>("curveTo"),
    DomBind<&DomSvgValue::close, "", "", DomOrigin::Unchecked>("close"),
    DomBind<&DomSvgValue::getSegment, "", "n", DomOrigin::Unchecked>("getSegment"),
    DomBind<&DomSvgValue::getSegmentParam, "", "nn", DomOrigin::Unchecked>("getSegmentParam"),
};

/// The command letter of a stored segment, as scripts see it; 0 for one they have no name for.
int CommandOf(const SvgPathSegment& segment) {
  // A segment kind outside the five cases gives 0, which getSegment turns into an INDEX_SIZE
  // exception.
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
  // Parameters count control points first and the end point last. For a curve, 0 to 3 are the two
  // control points and 4 and 5 the end point; for a quadratic, 2 and 3 are the end point. A close
  // segment has no parameters, so it gives nullopt for every number.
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
  // The pointer leads into the value itself, so GetName and PutName share this lookup. It must not
  // be kept longer than the value.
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

// Red sits in the lowest byte of a colour word. In 0x0A141E red is 0x1E (30), green 0x14 (20) and
// blue 0x0A (10).
std::optional<int> ColorShift(WideView name) {
  if (name == u"red") return 0;
  if (name == u"green") return 8;
  if (name == u"blue") return 16;
  return std::nullopt;
}

/// The colour word of a colour value or an RGB paint.
ColorValue* ColorSlot(SvgValue* value) {
  // The type is checked before the address is handed out, because PutName writes through it and
  // must not put a colour into a paint of another type.
  if (auto* paint = SvgValueAs<SvgPaintValue>(value);
      paint && (paint->paint.type == SvgPaintType::Rgb || paint->paint.type == SvgPaintType::RgbIcc))
    return &paint->paint.color;
  if (auto* color = SvgValueAs<SvgColorValue>(value);
      color && (color->spec.type == SvgColorType::Rgb || color->spec.type == SvgColorType::RgbIcc))
    return &color->spec.color;
  return nullptr;
}

}  // namespace

// The index is a ValuePrototype number, the same that Make and InstallGlobals use. Points,
// rectangles and colours get no methods here; their properties are answered by GetName and
// PutName.
DomPrototypeMethods DomGetSvgValuePrototypeMethods(size_t index) {
  switch (static_cast<ValuePrototype>(index)) {
    case ValuePrototype::Matrix: return {kMatrixMethods, {}};
    case ValuePrototype::Path: return {kPathMethods, {}, kPathConstants};
    default: return {};
  }
}

Status DomSvgValue::Make(DomRuntime& runtime, SvgValueRef value, DomSvgValueBinding binding, DomSvgValue*& out) {
  out = nullptr;
  if (!value) return STATUS_ERROR;
  // The kind is read while value still holds its reference, since the constructor call below moves
  // it away.
  const std::optional<SvgScriptValueKind> kind = SvgDom::ScriptKindOf(*value);
  if (!kind) return STATUS_NOT_SUPPORTED;
  const std::optional<ValuePrototype> prototype_index = PrototypeOf(*kind);
  EsObject* prototype = prototype_index ? runtime.GetSvgValuePrototype(static_cast<size_t>(*prototype_index)) : nullptr;
  // Also reached when the runtime has no SVG prototype to give: the object is still made, with its
  // properties but without the SVG methods.
  if (!prototype) prototype = runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object);
  std::unique_ptr<DomSvgValue> made(new (std::nothrow) DomSvgValue(std::move(value), *kind, binding));
  if (!made) return STATUS_NO_MEMORY;
  out = DomObject::Bind(std::move(made), runtime, prototype, ClassNameOf(*kind));
  return out ? STATUS_OK : STATUS_NO_MEMORY;
}

// Gives null for an argument that is no object, no DOM object, no SVG value or a value of another
// kind. dynamic_cast passes null through, so the steps need no checks between them.
SvgValue* DomSvgValue::ValueOf(const EsExportedValue& argument, SvgScriptValueKind kind) {
  EsObject* object = AsObject(argument);
  auto* value = dynamic_cast<DomSvgValue*>(object ? DomObject::FromEngineObject(object) : nullptr);
  return value && value->kind() == kind ? value->value() : nullptr;
}

// Keeps the owning element alive as long as this value is reachable, since Refresh and Notify
// still go to it.
void DomSvgValue::GCTrace(EsHeap& heap) {
  if (binding_.owner && binding_.owner->GetEngineObject()) heap.Mark(binding_.owner->GetEngineObject());
}

// Copies the element's present translation into the held point. It does nothing for values without
// the current_translate binding, and when the engine gives no translation the point keeps its last
// numbers.
void DomSvgValue::Refresh() {
  if (!binding_.current_translate || !binding_.owner) return;
  HtmlElement* svg = binding_.owner->GetTreeElement();
  SvgPoint translate;
  auto* point = SvgValueAs<SvgPointValue>(value_.get());
  if (svg && point && IsOk(SvgDom::GetCurrentTranslate(*svg, translate)))
    point->x = translate.x, point->y = translate.y;
}

// The counterpart of Refresh. The status is dropped, so the script's assignment succeeds even when
// the engine does not take the translation.
void DomSvgValue::Notify() {
  if (!binding_.current_translate || !binding_.owner) return;
  HtmlElement* svg = binding_.owner->GetTreeElement();
  const auto* point = SvgValueAs<SvgPointValue>(value_.get());
  if (svg && point) IgnoreStatus(SvgDom::SetCurrentTranslate(*svg, {point->x, point->y}));
}

EsGetResult DomSvgValue::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  // Has to come before the slot is read, or a translation changed elsewhere would show its old
  // numbers.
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
      // The shift moves the wanted component to the low byte and the mask drops the rest: green of
      // 0xFF8040 is (0xFF8040 >> 8) & 0xFF = 0x80, so 128.
      return FoundNumber(value, static_cast<double>((ResolveColorValue(*color) >> *shift) & 0xFF));
    }
  }
  return DomObject::GetName(name, value, access);
}

EsPutResult DomSvgValue::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  if (float* slot = NumberSlot(value_.get(), name)) {
    const double* number = std::get_if<double>(&value);
    // Nothing has been stored at this point, so the held number stays as it was.
    if (!number) return EsPutResult::NeedNumber;
    const auto stored = static_cast<float>(*number);
    // Compared after narrowing to float. The double 0.1 differs from the float stored for it, so
    // comparing doubles would report a change each time the same number is written.
    const bool unchanged = *slot == stored;
    *slot = stored;
    // Notify reads the point from the held value, so the slot must already contain the new number.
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
      // Matches the read side, which does not find a component either when the value holds no RGB
      // colour.
      if (!color) return EsPutResult::NotHandled;
      // The low eight bits of the number as an unsigned integer: 300 stores 44.
      const double whole = std::isfinite(*number) ? std::trunc(*number) : 0;
      // fmod keeps the number within the range of int64_t, so the cast is defined even for huge
      // input. The mask then wraps: 256 gives 0 and -1 gives 255. NaN and the infinities became 0
      // above.
      const auto component = static_cast<uint32_t>(static_cast<int64_t>(std::fmod(whole, 4294967296.0)) & 0xFF);
      // Drops everything above the three components, then swaps one byte. Writing 300 to green of
      // 0x0A141E clears it to 0x0A001E and puts in 44 << 8, which makes 0x0A2C1E.
      const ColorValue rgb = ResolveColorValue(*color) & 0xFFFFFF;
      *color = (rgb & ~(0xFFu << *shift)) | component << *shift;
      return EsPutResult::Done;
    }
  }
  return DomObject::PutName(name, value, access);
}

// Null for a value of another kind. The matrix methods check for it and return an empty value.
SvgMatrix* DomSvgValue::Matrix() const {
  auto* matrix = kind_ == SvgScriptValueKind::Matrix ? SvgValueAs<SvgMatrixValue>(value()) : nullptr;
  return matrix ? &matrix->matrix : nullptr;
}

SvgPathValue* DomSvgValue::Path() const {
  return kind_ == SvgScriptValueKind::Path ? SvgValueAs<SvgPathValue>(value()) : nullptr;
}

// Unlike the other matrix operations, this leaves its own matrix alone and answers a new object.
// The caller's runtime is needed to make that object, so without one the result is empty.
DomResult<EsExportedValue> DomSvgValue::inverse(const DomCall& call) {
  SvgMatrix* matrix = Matrix();
  if (!matrix || !call.Caller()) return EsExportedValue();
  SvgMatrix inverse = *matrix;
  // Invert works on the copy. A matrix that was scaled by 0, for example, has no inverse, and the
  // script gets an SVG exception.
  if (!inverse.Invert()) {
    EsExportedValue thrown;
    const EsCallResult answer = CallThrowSvgException(SvgExceptionCode::MatrixNotInvertable, thrown);
    return DomFailure::FromAnswer(answer, std::move(thrown));
  }
  Ref<SvgMatrixValue> inverted = new (std::nothrow) SvgMatrixValue(inverse);
  if (!inverted) return DomFailure::NoMemory();
  DomSvgValue* made = nullptr;
  // The empty binding makes the result a free value: changing it later notifies no element.
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(Make(*call.Caller(), inverted, {}, made)));
  return EsExportedValue(made->GetEngineObject());
}

DomResult<EsExportedValue> DomSvgValue::getComponent(double index) {
  SvgMatrix* matrix = Matrix();
  if (!matrix) return EsExportedValue();
  // The range is checked before the fraction is cut off, so 4.9 reads element 4, while 5.5 and
  // -0.5 are refused.
  if (index < 0 || index > 5) return DomExceptionCode::IndexSize;
  return EsExportedValue(static_cast<double>(matrix->ElementAt(static_cast<int>(index))));
}

// Changes this matrix in place and returns the same script object, so calls can be chained. An
// argument that is no SVG value raises an exception; an SVG value that holds no matrix gives an
// empty result and changes nothing.
DomResult<EsExportedValue> DomSvgValue::mMultiply(EsObject& matrix) {
  SvgMatrix* own = Matrix();
  if (!own) return EsExportedValue();
  auto* other = dynamic_cast<DomSvgValue*>(DomObject::FromEngineObject(&matrix));
  if (!other) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  const auto* held = SvgValueAs<SvgMatrixValue>(other->value());
  if (!held) return EsExportedValue();
  own->MultiplyRight(held->matrix);
  return EsExportedValue(GetEngineObject());
}

// Works in place like mMultiply. The engine's matrices hold floats, so the script's doubles lose
// precision here.
DomResult<EsExportedValue> DomSvgValue::mTranslate(double x, double y) {
  SvgMatrix* matrix = Matrix();
  if (!matrix) return EsExportedValue();
  matrix->PreTranslate(static_cast<float>(x), static_cast<float>(y));
  return EsExportedValue(GetEngineObject());
}

DomResult<EsExportedValue> DomSvgValue::mScale(double factor) {
  SvgMatrix* matrix = Matrix();
  if (!matrix) return EsExportedValue();
  // The one factor goes to both axes, so this scaling keeps proportions.
  matrix->PreScale(static_cast<float>(factor), static_cast<float>(factor));
  return EsExportedValue(GetEngineObject());
}

DomResult<EsExportedValue> DomSvgValue::mRotate(double angle) {
  SvgMatrix* matrix = Matrix();
  if (!matrix) return EsExportedValue();
  // Builds a rotation matrix and multiplies it in from the right, the same step that mMultiply
  // takes with a matrix from the script.
  matrix->MultiplyRight(SvgMatrix::Rotation(static_cast<float>(angle)));
  return EsExportedValue(GetEngineObject());
}

// Shared frame of the path commands. The edit runs inside a TrapFrame because adding a segment can
// raise for lack of memory, and the outcome becomes the method's result. On a value that is no
// path it succeeds without calling the edit. The lambdas may capture by reference, as the edit
// finishes before this returns.
template <class Edit>
DomResult<void> DomSvgValue::EditPath(Edit edit) {
  SvgPathValue* path = Path();
  if (!path) return {};
  return DomOnlyMemory(TrapFrame::Run([&] { edit(*path); }), DomPassOver::CannotFail);
}

DomResult<void> DomSvgValue::moveTo(double x, double y) {
  return EditPath([&](SvgPathValue& path) { path.MoveTo(static_cast<float>(x), static_cast<float>(y), false); });
}

DomResult<void> DomSvgValue::lineTo(double x, double y) {
  return EditPath([&](SvgPathValue& path) { path.LineTo(static_cast<float>(x), static_cast<float>(y), false); });
}

// The control point comes first and the end point second, the order in which getSegmentParam
// counts them.
DomResult<void> DomSvgValue::quadTo(double x1, double y1, double x2, double y2) {
  return EditPath([&](SvgPathValue& path) {
    path.QuadTo(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2), {});
  });
}

// Two control points and then the end point, so x3 and y3 are parameters 4 and 5 of the segment.
DomResult<void> DomSvgValue::curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  return EditPath([&](SvgPathValue& path) {
    path.CurveTo(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                 static_cast<float>(x3), static_cast<float>(y3), {});
  });
}

DomResult<void> DomSvgValue::close() {
  return EditPath([](SvgPathValue& path) { path.Close(); });
}

// Answers the character code of the command as a number, comparable with constants such as
// MOVE_TO: a line gives 76, the code of 'L'.
DomResult<EsExportedValue> DomSvgValue::getSegment(double index) {
  SvgPathValue* path = Path();
  if (!path) return EsExportedValue();
  const SvgPathSegmentList& list = path->list();
  const uint32_t at = SaturateCast<uint32_t>(index);
  // With three segments, 0 to 2 are valid. A command of 0 falls through to the same exception as
  // an index past the end.
  if (at < list.Count())
    if (const int command = CommandOf(list.Segment(at))) return EsExportedValue(static_cast<double>(command));
  return DomExceptionCode::IndexSize;
}

// A bad segment index and a bad parameter number raise the same exception. Parameter 2 of a line
// is refused, for instance, because a line has only x and y.
DomResult<EsExportedValue> DomSvgValue::getSegmentParam(double index, double parameter) {
  SvgPathValue* path = Path();
  if (!path) return EsExportedValue();
  const SvgPathSegmentList& list = path->list();
  const uint32_t at = SaturateCast<uint32_t>(index);
  if (at < list.Count())
    if (const std::optional<float> value = SegmentParameter(list.Segment(at), SaturateCast<uint32_t>(parameter)))
      return EsExportedValue(static_cast<double>(*value));
  return DomExceptionCode::IndexSize;
}

// The casts pass the same numbers that DomGetSvgValuePrototypeMethods switches on, so each window
// name leads to the prototype that Make gives to its objects.
void DomSvgValue::InstallGlobals(DomObject& window) {
  DomAddSvgInterface(window, "SVGPoint", DomSvgInterface::Values, static_cast<size_t>(ValuePrototype::Point));
  DomAddSvgInterface(window, "SVGMatrix", DomSvgInterface::Values, static_cast<size_t>(ValuePrototype::Matrix));
  DomAddSvgInterface(window, "SVGRect", DomSvgInterface::Values, static_cast<size_t>(ValuePrototype::Rect));
  DomAddSvgInterface(window, "SVGRGBColor", DomSvgInterface::Values, static_cast<size_t>(ValuePrototype::RgbColor));
  // Static storage keeps the table valid after this function returns.
  static constexpr DomIntegerConstant kExceptionCodes[] = {
      DomCodeConstant("SVG_WRONG_TYPE_ERR", SvgExceptionCode::WrongType),
      DomCodeConstant("SVG_INVALID_VALUE_ERR", SvgExceptionCode::InvalidValue),
      DomCodeConstant("SVG_MATRIX_NOT_INVERTABLE", SvgExceptionCode::MatrixNotInvertable)};
  DomAddExceptionConstructor(window, DomExceptionClass::Svg, kExceptionCodes);
}

}  // namespace torvi
