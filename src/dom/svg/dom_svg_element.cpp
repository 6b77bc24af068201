#include "dom/svg/dom_svg_element.h"

#include <cmath>

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "browsing/tabs/spatial_navigation_handler.h"
#include "document/html_element.h"
#include "document/names/markup_names.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_css_style_declaration.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/node_values.h"
#include "dom/svg/dom_svg_interface.h"
#include "dom/svg/dom_svg_value.h"
#include "style/object_model/css_dom_declaration.h"
#include "svg/svg_dom.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_attribute_tables.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_value_classes.h"

namespace torvi {

namespace {

using T = SvgElementType;

constexpr uint32_t Bits(std::initializer_list<int> bits) {
  uint32_t mask = 0;
  for (int bit : bits) mask |= 1u << bit;
  return mask;
}

struct ClassRow {
  std::optional<SvgElementType> type;
  SvgElementClass element_class;
};

constexpr int kSvgSvgClass = 77;
constexpr size_t kSvgSvgPrototype = 8;

const ClassRow kClasses[] = {
    {T::Animate, {"SVGAnimateElement", 32, 13, Bits({3, 4, 11, 18, 19})}},
    {T::AnimateColor, {"SVGAnimateColorElement", 32, 13, Bits({3, 4, 11, 18, 19})}},
    {T::AnimateTransform, {"SVGAnimateTransformElement", 32, 13, Bits({3, 4, 11, 18, 19})}},
    {T::Set, {"SVGSetElement", 32, 13, Bits({3, 4, 11, 18, 19})}},
    {T::AnimateMotion, {"SVGAnimateMotionElement", 32, 13, Bits({3, 4, 11, 18, 19})}},
    {T::Circle, {"SVGCircleElement", 33, 1, Bits({3, 4, 8, 10, 11, 14})}},
    {T::Defs, {"SVGDefsElement", 35, 22, Bits({3, 4, 8, 10, 11, 14})}},
    {T::Desc, {"SVGDescElement", 36, 23, Bits({3, 8, 10})}},
    {T::Ellipse, {"SVGEllipseElement", 37, 2, Bits({3, 4, 8, 10, 11, 14})}},
    {T::G, {"SVGGElement", 63, 14, Bits({3, 4, 8, 10, 11, 14})}},
    {T::Image, {"SVGImageElement", 64, 27, Bits({3, 4, 8, 10, 11, 14, 16})}},
    {T::Line, {"SVGLineElement", 65, 3, Bits({3, 4, 8, 10, 11, 14})}},
    {T::LinearGradient, {"SVGLinearGradientElement", 66, 29, Bits({7})}},
    {T::Path, {"SVGPathElement", 71, 4, Bits({0, 3, 4, 8, 10, 11, 14})}},
    {T::Polygon, {"SVGPolygonElement", 73, 6, Bits({1, 3, 4, 8, 10, 11, 14})}},
    {T::Polyline, {"SVGPolylineElement", 74, 5, Bits({1, 3, 4, 8, 10, 11, 14})}},
    {T::RadialGradient, {"SVGRadialGradientElement", 69, 30, Bits({7})}},
    {T::Rect, {"SVGRectElement", 70, 7, Bits({3, 4, 8, 10, 11, 14})}},
    {T::Stop, {"SVGStopElement", 75, 31, Bits({3, 10})}},
    {T::Symbol, {"SVGSymbolElement", 78, 25, Bits({3, 4, 6, 8, 10})}},
    {T::Switch, {"SVGSwitchElement", 79, 28, Bits({3, 4, 8, 10, 11, 14})}},
    {T::Text, {"SVGTextElement", 81, 9, Bits({13, 14})}},
    {std::nullopt, {"SVGTextContentElement", 12, 10, Bits({3, 4, 8, 10, 11})}},
    {T::Title, {"SVGTitleElement", 82, 24, Bits({3, 8, 10})}},
    {T::Tspan, {"SVGTSpanElement", 84, 11, Bits({9, 13})}},
    {T::Tref, {"SVGTRefElement", 83, 12, Bits({9, 13, 16})}},
    {T::Use, {"SVGUseElement", 85, 26, Bits({3, 4, 8, 10, 11, 14, 16})}},
    {T::A, {"SVGAElement", 87, 15, Bits({3, 4, 8, 10, 11, 14, 16})}},
    {T::Script, {"SVGScriptElement", 88, 16, Bits({3, 4, 16})}},
    {T::Mpath, {"SVGMPathElement", 89, 17, Bits({3, 4, 16})}},
    {T::Font, {"SVGFontElement", 90, 18, Bits({3, 4, 10})}},
    {T::Glyph, {"SVGGlyphElement", 91, 19, Bits({3, 10})}},
    {T::MissingGlyph, {"SVGMissingGlyphElement", 91, 20, Bits({3, 10})}},
    {T::ForeignObject, {"SVGForeignObjectElement", 93, 21, Bits({3, 4, 8, 10, 11, 14, 16, 20})}},
    {T::Svg, {"SVGSVGElement", kSvgSvgClass, kSvgSvgPrototype, Bits({3, 4, 6, 8, 9, 10, 11, 17, 19})}},
    {T::Audio, {"SVGAudioElement", 94, 32, Bits({4, 8, 10, 11, 16, 19})}},
    {T::Video, {"SVGVideoElement", 21, 33, Bits({4, 8, 10, 11, 14, 16, 19})}},
    {T::Animation, {"SVGAnimationElement", 96, 34, Bits({20, 21})}},
    {T::TextArea, {"SVGTextAreaElement", 95, 35, Bits({3, 14})}},
};
constexpr SvgElementClass kGenericClass{"SVGElement", 3, 0, 0};

/// The bases of the abstract interfaces that have any.
uint32_t AbstractBases(int bit) {
  switch (bit) {
    case 2: return Bits({3});
    case 5: return Bits({10});
    case 7: return Bits({3, 4, 10, 15, 16});
    case 12: return Bits({3, 4, 8, 10, 11});
    case 13: return Bits({12});
    case 14: return Bits({9});
    case 19: return Bits({3, 18});
    case 21: return Bits({4, 8, 10, 11, 14, 16, 19});
    default: return 0;
  }
}

constexpr int kBoxInterface = 9;
constexpr int kTimingInterface = 18;
constexpr int kPauseInterface = 19;

/// What moveFocus takes, and the direction it moves in; nothing for the constants it does not serve.
struct NavigationConstant {
  std::string_view name;
  int value;
  std::optional<NavigationDirection> direction;
};
constexpr NavigationConstant kNavigation[] = {
    {"NAV_AUTO", 1, NavigationDirection::Down},
    {"NAV_NEXT", 2, std::nullopt},
    {"NAV_PREV", 3, std::nullopt},
    {"NAV_UP", 4, NavigationDirection::Up},
    {"NAV_UP_RIGHT", 5, std::nullopt},
    {"NAV_RIGHT", 6, NavigationDirection::Right},
    {"NAV_DOWN_RIGHT", 7, std::nullopt},
    {"NAV_DOWN", 8, NavigationDirection::Down},
    {"NAV_DOWN_LEFT", 9, std::nullopt},
    {"NAV_LEFT", 10, NavigationDirection::Left},
    {"NAV_UP_LEFT", 11, std::nullopt},
};
constexpr DomIntegerConstant kNavigationConstants[] = {
    {"NAV_AUTO", 1},      {"NAV_NEXT", 2},  {"NAV_PREV", 3},       {"NAV_UP", 4},
    {"NAV_UP_RIGHT", 5},  {"NAV_RIGHT", 6}, {"NAV_DOWN_RIGHT", 7}, {"NAV_DOWN", 8},
    {"NAV_DOWN_LEFT", 9}, {"NAV_LEFT", 10}, {"NAV_UP_LEFT", 11},
};

constexpr DomSelectorMethod kTraitMethods[] = {
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::Text, "getTrait", "s"),
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::TextNS, "getTraitNS", "Ss"),
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::Float, "getFloatTrait", "s"),
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::Matrix, "getMatrixTrait", "s"),
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::Rect, "getRectTrait", "s"),
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::Path, "getPathTrait", "s"),
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::RgbColor, "getRGBColorTrait", "s"),
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::PresentationText, "getPresentationTrait", "s"),
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::PresentationTextNS, "getPresentationTraitNS", "Ss"),
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::PresentationFloat, "getFloatPresentationTrait", "s"),
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::PresentationMatrix, "getMatrixPresentationTrait", "s"),
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::PresentationRect, "getRectPresentationTrait", "s"),
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::PresentationPath, "getPathPresentationTrait", "s"),
    DomSelect<DomSVGElement::GetTrait>(DomSVGElement::TraitRead::PresentationRgbColor, "getRGBColorPresentationTrait",
                                       "s"),
    DomSelect<DomSVGElement::SetTrait>(DomSVGElement::TraitWrite::Text, "setTrait", "ss"),
    DomSelect<DomSVGElement::SetTrait>(DomSVGElement::TraitWrite::TextNS, "setTraitNS", "Sss"),
    DomSelect<DomSVGElement::SetTrait>(DomSVGElement::TraitWrite::Float, "setFloatTrait", "sn"),
    DomSelect<DomSVGElement::SetTrait>(DomSVGElement::TraitWrite::Matrix, "setMatrixTrait", "so"),
    DomSelect<DomSVGElement::SetTrait>(DomSVGElement::TraitWrite::Rect, "setRectTrait", "so"),
    DomSelect<DomSVGElement::SetTrait>(DomSVGElement::TraitWrite::Path, "setPathTrait", "so"),
    DomSelect<DomSVGElement::SetTrait>(DomSVGElement::TraitWrite::RgbColor, "setRGBColorTrait", "so"),
};
constexpr DomSelectorMethod kBoxMethods[] = {
    DomSelect<DomSVGElement::GetBBox>(DomSVGElement::BoxQuery::User, "getBBox"),
    DomSelect<DomSVGElement::GetBBox>(DomSVGElement::BoxQuery::Screen, "getScreenBBox"),
};
constexpr DomMethod kBoxPlainMethods[] = {{DomSVGElement::getScreenCTM, "getScreenCTM", {}}};
constexpr DomSelectorMethod kTimingMethods[] = {
    DomSelect<DomSVGElement::BeginElement>(DomSVGElement::TimingForm::Now, "beginElement"),
    DomSelect<DomSVGElement::BeginElement>(DomSVGElement::TimingForm::At, "beginElementAt"),
    DomSelect<DomSVGElement::EndElement>(DomSVGElement::TimingForm::Now, "endElement"),
    DomSelect<DomSVGElement::EndElement>(DomSVGElement::TimingForm::At, "endElementAt"),
};
constexpr DomMethod kPauseMethods[] = {
    {DomSVGElement::pauseElement, "pauseElement", {}},
    {DomSVGElement::resumeElement, "resumeElement", {}},
};
constexpr DomSelectorMethod kSvgMethods[] = {
    DomSelect<DomSVGElement::CreateValue>(SvgScriptValueKind::Rect, "createSVGRect"),
    DomSelect<DomSVGElement::CreateValue>(SvgScriptValueKind::Point, "createSVGPoint"),
    DomSelect<DomSVGElement::CreateValue>(SvgScriptValueKind::Path, "createSVGPath"),
    DomSelect<DomSVGElement::CreateValue>(SvgScriptValueKind::Matrix, "createSVGMatrixComponents"),
    DomSelect<DomSVGElement::CreateValue>(SvgScriptValueKind::RgbColor, "createSVGRGBColor"),
};
constexpr DomMethod kSvgPlainMethods[] = {
    {DomSVGElement::getCurrentTime, "getCurrentTime", {}},
    {DomSVGElement::setCurrentTime, "setCurrentTime", "n"},
    {DomSVGElement::moveFocus, "moveFocus", "n"},
    {DomSVGElement::setFocus, "setFocus", "o"},
    {DomSVGElement::getCurrentFocusedObject, "getCurrentFocusedObject", "n"},
};

/// The methods of each SVG prototype: the traits for all, and the groups of its class.
struct PrototypeTable {
  std::vector<DomMethod> methods;
  std::vector<DomSelectorMethod> selector_methods;
  bool navigation_constants = false;
};

const PrototypeTable& TableOf(size_t prototype) {
  static const auto tables = [] {
    std::array<PrototypeTable, kDomSvgElementPrototypeCount> made;
    for (size_t index = 0; index < made.size(); ++index) {
      const SvgElementClass* element_class = &kGenericClass;
      for (const ClassRow& row : kClasses)
        if (row.element_class.prototype == index) {
          element_class = &row.element_class;
          break;
        }
      if (element_class->prototype != index) continue;
      PrototypeTable& table = made[index];
      const SvgMethodGroups groups = SvgMethodGroupsOf(*element_class);
      table.selector_methods.assign(std::begin(kTraitMethods), std::end(kTraitMethods));
      if (groups.box) {
        table.selector_methods.insert(table.selector_methods.end(), std::begin(kBoxMethods), std::end(kBoxMethods));
        table.methods.insert(table.methods.end(), std::begin(kBoxPlainMethods), std::end(kBoxPlainMethods));
      }
      if (groups.timing)
        table.selector_methods.insert(table.selector_methods.end(), std::begin(kTimingMethods),
                                      std::end(kTimingMethods));
      if (groups.pause) table.methods.insert(table.methods.end(), std::begin(kPauseMethods), std::end(kPauseMethods));
      if (groups.svg) {
        table.selector_methods.insert(table.selector_methods.end(), std::begin(kSvgMethods), std::end(kSvgMethods));
        table.methods.insert(table.methods.end(), std::begin(kSvgPlainMethods), std::end(kSvgPlainMethods));
        table.navigation_constants = true;
      }
    }
    return made;
  }();
  return tables[prototype];
}

DomSVGElement* ThisElement(const DomCall& call) { return dynamic_cast<DomSVGElement*>(call.This()); }

constexpr WideView kXlinkNamespace = u"http://www.w3.org/1999/xlink";
constexpr WideView kSvgNamespace = u"http://www.w3.org/2000/svg";
constexpr WideView kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";

/// A trait's attribute: its vocabulary, code and the namespace that a DOM write gives it.
struct TraitName {
  AttrKey key;
  AttrNamespace ns;
  WideView name;
};

TraitName ResolveTrait(const HtmlElement& element, WideView name, const EsExportedValue* namespace_uri) {
  NamespaceType vocabulary = element.ns_type();
  AttrNamespace ns;
  const WideString* uri = namespace_uri ? AsString(*namespace_uri) : nullptr;
  if (uri && *uri == kXlinkNamespace) {
    vocabulary = NamespaceType::Xlink;
    ns = DomNamespaceIndex(kXlinkNamespace, u"xlink");
  } else if (uri && *uri == kXmlNamespace) {
    vocabulary = NamespaceType::Xml;
    ns = DomNamespaceIndex(kXmlNamespace, u"xml");
  } else if (uri && *uri == kSvgNamespace) {
    vocabulary = NamespaceType::Svg;
  }
  return {AttrKey(AttrCodeFromName(name, vocabulary, NameCase::Exact), vocabulary), ns, name};
}

/// The computed value's text of a presentation trait; nothing for other traits, or without style.
std::optional<WideString> StyleText(DomSVGElement& object, HtmlElement& element, const TraitName& trait,
                                    SvgTraitLayer layer) {
  if (!SvgDom::IsPresentationTrait(element, trait.key)) return std::nullopt;
  DomEnvironment* environment = object.GetEnvironment();
  if (!environment) return std::nullopt;
  WideString text = SvgDom::ReadStyleAt(element, layer, [&] {
    return CssDomDeclaration::MakeComputed(element, environment).GetPropertyValue(trait.name);
  });
  if (text.empty()) return std::nullopt;
  return text;
}

EsCallResult WrapValue(const DomCall& call, DomObject& self, SvgValueRef value, DomSvgValueBinding binding,
                       EsExportedValue& result) {
  DomRuntime* runtime = call.Caller() ? call.Caller() : self.GetDomRuntime();
  if (!runtime) return DomReturnUndefined(result);
  DomSvgValue* made = nullptr;
  const Status status = DomSvgValue::Make(*runtime, std::move(value), binding, made);
  if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  if (IsError(status)) return DomReturnUndefined(result);
  result = made->GetEngineObject();
  return EsCallResult::Value;
}

/// A failed write of a trait as the script hears of it.
EsCallResult TraitWriteFailed(DomObject& self, Status status, EsExportedValue& result) {
  if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  if (status == STATUS_NOT_SUPPORTED) return self.CallThrowDomException(DomExceptionCode::NotSupported, result);
  return self.CallThrowDomException(DomExceptionCode::TypeMismatch, result);
}

}  // namespace

const SvgElementClass& SvgElementClassOf(const HtmlElement& element) {
  const std::optional<SvgElementType> type = SvgElementTypeOf(element);
  if (type)
    for (const ClassRow& row : kClasses)
      if (row.type == type) return row.element_class;
  return kGenericClass;
}

uint32_t SvgInterfaceClosure(uint32_t bases) {
  uint32_t closure = 0;
  uint32_t pending = bases;
  while (pending) {
    const int bit = std::countr_zero(pending);
    pending &= pending - 1;
    if (closure & 1u << bit) continue;
    closure |= 1u << bit;
    pending |= AbstractBases(bit) & ~closure;
  }
  return closure;
}

SvgMethodGroups SvgMethodGroupsOf(const SvgElementClass& element_class) {
  const uint32_t closure = SvgInterfaceClosure(element_class.bases);
  const auto has = [&](int bit) { return element_class.class_index == bit || (closure & 1u << bit) != 0; };
  return {.box = has(kBoxInterface),
          .timing = has(kTimingInterface),
          .pause = has(kPauseInterface),
          .svg = element_class.class_index == kSvgSvgClass};
}

DomPrototypeMethods DomGetSvgElementPrototypeMethods(size_t index) {
  const PrototypeTable& table = TableOf(index);
  return {table.methods, table.selector_methods,
          table.navigation_constants ? std::span<const DomIntegerConstant>(kNavigationConstants)
                                     : std::span<const DomIntegerConstant>()};
}

Status DomSVGElement::Make(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node) {
  const SvgElementClass& element_class = SvgElementClassOf(element);
  EsObject* prototype = runtime.GetSvgElementPrototype(element_class.prototype);
  std::unique_ptr<DomSVGElement> made(new (std::nothrow) DomSVGElement(owner, element_class));
  if (!made) return STATUS_NO_MEMORY;
  auto* bound = DomObject::Bind(std::move(made), runtime, prototype, element_class.name);
  if (!bound) return STATUS_NO_MEMORY;
  bound->SetTreeElement(&element);
  node = bound;
  return STATUS_OK;
}

void DomSVGElement::DefineConstructors(DomObject& window) {
  for (const ClassRow& row : kClasses) {
    const bool svg = row.element_class.class_index == kSvgSvgClass;
    DomAddSvgInterface(
        window, row.element_class.name, DomSvgInterface::Elements, row.element_class.prototype,
        svg ? std::span<const DomIntegerConstant>(kNavigationConstants) : std::span<const DomIntegerConstant>());
  }
}

void DomSVGElement::Trace(EsHeap& heap, bool from_tree) {
  DomElement::Trace(heap, from_tree);
  if (current_translate_) heap.Mark(current_translate_->GetEngineObject());
}

EsGetResult DomSVGElement::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  HtmlElement* element = GetTreeElement();
  const SvgMethodGroups methods = groups();
  if (element && name == u"id") {
    std::optional<WideString> id = element->GetAttrAsText(XmlAttr::Id);
    if (!id) id = element->GetAttrAsText(SvgAttr::Id);
    return FoundText(value, id.value_or(WideString()));
  }
  // The element's own style, as an HTML element's: made on first read and kept with the element.
  if (element && name == u"style") {
    if (!value) return EsGetResult::Found;
    if (const std::optional<EsExportedValue> kept = GetPrivate(DomPrivateSlot::Style)) return FoundValue(value, *kept);
    DomCSSStyleDeclaration* style = DomCSSStyleDeclaration::Make(*this, DomCSSStyleDeclaration::Type::Inline);
    if (!style) return EsGetResult::NoMemory;
    PutPrivate(DomPrivateSlot::Style, style->GetEngineObject());
    return FoundObject(value, style->GetEngineObject());
  }
  if (element && methods.pause && name == u"isPaused") {
    bool paused = false;
    IgnoreStatus(SvgDom::IsPaused(*element, paused));
    return FoundBool(value, paused);
  }
  if (element && methods.svg) {
    double number = 0;
    if (name == u"currentScale" && IsOk(SvgDom::GetCurrentScale(*element, number))) return FoundNumber(value, number);
    if (name == u"currentRotate" && IsOk(SvgDom::GetCurrentRotate(*element, number))) return FoundNumber(value, number);
    if (name == u"currentTranslate") {
      if (!value) return EsGetResult::Found;
      if (!current_translate_) {
        DomRuntime* runtime = GetDomRuntime();
        SvgValueRef point;
        if (!runtime || IsError(SvgDom::CreateValue(SvgScriptValueKind::Point, point)) ||
            IsError(DomSvgValue::Make(*runtime, point, {.owner = this, .current_translate = true}, current_translate_)))
          return EsGetResult::NoMemory;
      }
      // Reading a coordinate brings the point up to date with the document.
      return FoundObject(value, current_translate_->GetEngineObject());
    }
  }
  return DomElement::GetName(name, value, access);
}

EsPutResult DomSVGElement::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  HtmlElement* element = GetTreeElement();
  const SvgMethodGroups methods = groups();
  if (element && (name == u"id" || name == u"xmlbase")) {
    if (!CheckRuntimeAccess(*this, DomCallerOf(access))) return EsPutResult::SecurityError;
    const WideString* text = AsString(value);
    if (!text) return EsPutResult::NeedString;
    const AttrNamespace ns =
        name == u"id" ? AttrNamespace() : DomNamespaceIndex(u"http://www.w3.org/XML/1998/namespace", u"xml");
    const Status status =
        SetOrRemoveAttribute(name == u"id" ? WideView(u"id") : WideView(u"base"), ns, *text, DomCallerOf(access));
    return status == STATUS_NO_MEMORY ? EsPutResult::NoMemory : EsPutResult::Done;
  }
  // A text given to style replaces the whole attribute.
  if (element && name == u"style") {
    if (!CheckRuntimeAccess(*this, DomCallerOf(access))) return EsPutResult::SecurityError;
    const WideString* text = AsString(value);
    if (!text) return EsPutResult::NeedString;
    const Status status = SetOrRemoveAttribute(u"style", AttrNamespace(), *text, DomCallerOf(access));
    return status == STATUS_NO_MEMORY ? EsPutResult::NoMemory : EsPutResult::Done;
  }
  if (methods.pause && name == u"isPaused") return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  if (element && methods.svg) {
    if (name == u"currentTranslate") return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    if (name == u"currentScale" || name == u"currentRotate") {
      const double* number = std::get_if<double>(&value);
      if (!number) return EsPutResult::NeedNumber;
      IgnoreStatus(name == u"currentScale" ? SvgDom::SetCurrentScale(*element, *number)
                                           : SvgDom::SetCurrentRotate(*element, *number));
      return EsPutResult::Done;
    }
  }
  return DomElement::PutName(name, value, access);
}

EsCallResult DomSVGElement::GetBBox(const DomCall& call, EsExportedValue& result, BoxQuery query) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  DomSVGElement* self = ThisElement(call);
  HtmlElement* element = self ? self->GetTreeElement() : nullptr;
  SvgRect box;
  if (!element || IsError(SvgDom::GetBBox(*element, query == BoxQuery::Screen, box))) return DomReturnUndefined(result);
  Ref<SvgRectValue> value = new (std::nothrow) SvgRectValue(box);
  if (!value) return EsCallResult::NoMemory;
  return WrapValue(call, *self, value, {}, result);
}

EsCallResult DomSVGElement::getScreenCTM(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  DomSVGElement* self = ThisElement(call);
  HtmlElement* element = self ? self->GetTreeElement() : nullptr;
  SvgMatrix matrix;
  if (!element || IsError(SvgDom::GetScreenCTM(*element, matrix))) return DomReturnUndefined(result);
  Ref<SvgMatrixValue> value = new (std::nothrow) SvgMatrixValue(matrix);
  if (!value) return EsCallResult::NoMemory;
  return WrapValue(call, *self, value, {}, result);
}

namespace {

EsCallResult TimeElement(const DomCall& call, EsExportedValue& result, DomSVGElement::TimingForm form, bool begin) {
  const bool at = form == DomSVGElement::TimingForm::At;
  if (auto refused = DomCheckThis(call, DomSVGElement::kKind, result)) return *refused;
  if (at)
    if (auto refused = DomCheckArguments(call, "n", result)) return *refused;
  DomSVGElement* self = ThisElement(call);
  HtmlElement* element = self ? self->GetTreeElement() : nullptr;
  const double offset = at ? std::get<double>(call.Argument(0)) : 0.0;
  if (element) IgnoreStatus(begin ? SvgDom::BeginElementAt(*element, offset) : SvgDom::EndElementAt(*element, offset));
  return DomReturnUndefined(result);
}

}  // namespace

EsCallResult DomSVGElement::BeginElement(const DomCall& call, EsExportedValue& result, TimingForm form) {
  return TimeElement(call, result, form, true);
}

EsCallResult DomSVGElement::EndElement(const DomCall& call, EsExportedValue& result, TimingForm form) {
  return TimeElement(call, result, form, false);
}

EsCallResult DomSVGElement::pauseElement(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  if (HtmlElement* element = ThisElement(call)->GetTreeElement()) IgnoreStatus(SvgDom::PauseElement(*element));
  return DomReturnUndefined(result);
}

EsCallResult DomSVGElement::resumeElement(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  if (HtmlElement* element = ThisElement(call)->GetTreeElement()) IgnoreStatus(SvgDom::ResumeElement(*element));
  return DomReturnUndefined(result);
}

EsCallResult DomSVGElement::CreateValue(const DomCall& call, EsExportedValue& result, SvgScriptValueKind kind) {
  if (kind == SvgScriptValueKind::Matrix)
    if (auto refused = DomCheckArguments(call, "nnnnnn", result)) return *refused;
  if (kind == SvgScriptValueKind::RgbColor)
    if (auto refused = DomCheckArguments(call, "nnn", result)) return *refused;
  SvgValueRef value;
  const Status status = SvgDom::CreateValue(kind, value);
  if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  if (IsError(status)) return DomReturnUndefined(result);
  const auto number = [&](size_t index) { return static_cast<float>(std::get<double>(call.Argument(index))); };
  if (auto* matrix = SvgValueAs<SvgMatrixValue>(value.get()))
    matrix->matrix.Set(number(0), number(1), number(2), number(3), number(4), number(5));
  if (kind == SvgScriptValueKind::RgbColor) {
    const auto component = [&](size_t index) {
      return static_cast<uint32_t>(call.IntegerArgument<int64_t>(index)) & 0xFF;
    };
    if (auto* paint = SvgValueAs<SvgPaintValue>(value.get()))
      paint->paint.SetRgb(component(0), component(1), component(2));
  }
  DomRuntime* runtime = call.Caller();
  if (!runtime) return DomReturnUndefined(result);
  DomSvgValue* made = nullptr;
  if (IsError(DomSvgValue::Make(*runtime, value, {}, made))) return EsCallResult::NoMemory;
  result = made->GetEngineObject();
  return EsCallResult::Value;
}

EsCallResult DomSVGElement::getCurrentTime(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  HtmlElement* element = ThisElement(call)->GetTreeElement();
  double seconds = 0;
  if (!element || IsError(SvgDom::GetCurrentTime(*element, seconds))) return DomReturnUndefined(result);
  result = seconds;
  return EsCallResult::Value;
}

EsCallResult DomSVGElement::setCurrentTime(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckArguments(call, "n", result)) return *refused;
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  if (HtmlElement* element = ThisElement(call)->GetTreeElement())
    IgnoreStatus(SvgDom::SetCurrentTime(*element, std::get<double>(call.Argument(0))));
  return DomReturnUndefined(result);
}

EsCallResult DomSVGElement::moveFocus(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "n", result)) return *refused;
  DomSVGElement* self = ThisElement(call);
  FramesDocument* document = self->GetFramesDocument();
  Tab* tab = document ? document->GetTab() : nullptr;
  if (!tab) return DomReturnUndefined(result);
  const int requested = call.IntegerArgument<int>(0);
  const NavigationConstant* constant = nullptr;
  for (const NavigationConstant& row : kNavigation)
    if (row.value == requested) constant = &row;
  if (!constant || !constant->direction) return self->CallThrowDomException(DomExceptionCode::NotSupported, result);
  SpatialNavigationHandler* handler = tab->GetSpatialNavigationHandler();
  if (!handler || !handler->Navigate({.direction = *constant->direction}))
    return self->CallThrowDomException(DomExceptionCode::InvalidState, result);
  return DomReturnUndefined(result);
}

/// Runs a method of the element's owner document, as the document's own.
EsCallResult OnOwnerDocument(const DomCall& call, EsExportedValue& result,
                             EsCallResult (*native)(const DomCall&, EsExportedValue&)) {
  DomDocument* owner = ThisElement(call)->GetOwnerDocument();
  if (!owner || !owner->GetEngineObject()) return DomReturnUndefined(result);
  const EsHostCall& host = call.host_call();
  const EsHostCall forwarded{host.caller, *owner->GetEngineObject(), host.arguments, host.restart};
  return native(DomCall(owner, forwarded), result);
}

EsCallResult DomSVGElement::setFocus(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  return OnOwnerDocument(call, result, DomDocument::setFocus);
}

EsCallResult DomSVGElement::getCurrentFocusedObject(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  return OnOwnerDocument(call, result, DomDocument::getCurrentFocusedObject);
}

namespace {

/// What a trait method reads or writes: its layer, whether it names a namespace, and the form of its value.
struct TraitForm {
  enum class Type { Text, Float, Value };
  bool namespaced = false;
  bool presentation = false;
  Type type = Type::Text;
  /// Of the Value forms.
  SvgScriptValueKind kind = SvgScriptValueKind::Matrix;
};

TraitForm FormOf(DomSVGElement::TraitWrite write) {
  using enum DomSVGElement::TraitWrite;
  using Type = TraitForm::Type;
  switch (write) {
    case Text: return {};
    case TextNS: return {.namespaced = true};
    case Float: return {.type = Type::Float};
    case Matrix: return {.type = Type::Value, .kind = SvgScriptValueKind::Matrix};
    case Rect: return {.type = Type::Value, .kind = SvgScriptValueKind::Rect};
    case Path: return {.type = Type::Value, .kind = SvgScriptValueKind::Path};
    case RgbColor: return {.type = Type::Value, .kind = SvgScriptValueKind::RgbColor};
  }
  return {};
}

TraitForm FormOf(DomSVGElement::TraitRead read) {
  using enum DomSVGElement::TraitRead;
  using Write = DomSVGElement::TraitWrite;
  const auto presentation = [](Write write) {
    TraitForm form = FormOf(write);
    form.presentation = true;
    return form;
  };
  switch (read) {
    case Text: return FormOf(Write::Text);
    case TextNS: return FormOf(Write::TextNS);
    case Float: return FormOf(Write::Float);
    case Matrix: return FormOf(Write::Matrix);
    case Rect: return FormOf(Write::Rect);
    case Path: return FormOf(Write::Path);
    case RgbColor: return FormOf(Write::RgbColor);
    case PresentationText: return presentation(Write::Text);
    case PresentationTextNS: return presentation(Write::TextNS);
    case PresentationFloat: return presentation(Write::Float);
    case PresentationMatrix: return presentation(Write::Matrix);
    case PresentationRect: return presentation(Write::Rect);
    case PresentationPath: return presentation(Write::Path);
    case PresentationRgbColor: return presentation(Write::RgbColor);
  }
  return {};
}

}  // namespace

EsCallResult DomSVGElement::GetTrait(const DomCall& call, EsExportedValue& result, TraitRead read) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  const TraitForm form = FormOf(read);
  const bool namespaced = form.namespaced;
  if (auto refused = DomCheckArguments(call, namespaced ? "Ss" : "s", result)) return *refused;
  DomSVGElement* self = ThisElement(call);
  HtmlElement* element = self->GetTreeElement();
  if (!element) return DomReturnUndefined(result);
  const WideString& name = std::get<WideString>(call.Argument(namespaced ? 1 : 0));
  const bool text_form = form.type == TraitForm::Type::Text;
  if (text_form && name == u"#text") {
    result = self->GetTextContent();
    return EsCallResult::Value;
  }
  const TraitName trait = ResolveTrait(*element, name, namespaced ? &call.Argument(0) : nullptr);
  const bool presentation = form.presentation;
  const SvgTraitLayer layer = presentation ? SvgTraitLayer::Presentation : SvgTraitLayer::Base;
  // Style answers a presentation trait's value; a base read takes it only where the element does not give it.
  std::optional<WideString> style;
  if (presentation || !SvgDom::GivesAttribute(*element, trait.key)) style = StyleText(*self, *element, trait, layer);
  Status status = STATUS_OK;
  if (text_form) {
    WideString text;
    status = SvgDom::GetTraitText(*element, trait.key, layer, style, text);
    if (IsOk(status)) result = std::move(text);
  } else if (form.type == TraitForm::Type::Float) {
    double number = 0;
    status = SvgDom::GetFloatTrait(*element, trait.key, layer, style, number);
    if (IsOk(status)) result = number;
  } else {
    SvgValueRef value;
    status = SvgDom::GetValueTrait(*element, trait.key, layer, style, form.kind, value);
    if (IsOk(status)) return WrapValue(call, *self, value, {}, result);
  }
  if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  if (IsError(status)) return DomReturnUndefined(result);
  return EsCallResult::Value;
}

namespace {

/// Replaces the element's children by one text node. The mutation listeners that this sets off may suspend the
/// call; the state that the setter leaves then goes with the call and back into the setter when it is made again.
EsCallResult SetTextTrait(const DomCall& call, DomSVGElement& self, EsExportedValue text, EsExportedValue& result) {
  const EsHostAccess access{*call.EngineCaller(), call.ThisEngineObject()};
  const EsExportedValue restart = call.RestartObject();
  switch (self.SetTextContent(text, access, call.IsRestart() ? &restart : nullptr)) {
    case EsPutResult::Suspend: {
      EsObject* state = AsObject(text);
      return state ? DomCall::Suspend(result, *state) : EsCallResult::NoMemory;
    }
    case EsPutResult::NoMemory: return EsCallResult::NoMemory;
    case EsPutResult::Exception: result = text; return EsCallResult::Exception;
    default: return DomReturnUndefined(result);
  }
}

}  // namespace

EsCallResult DomSVGElement::SetTrait(const DomCall& call, EsExportedValue& result, TraitWrite write) {
  if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
  // A "#text" write that mutation listeners interrupted goes on where it stopped.
  if (call.IsRestart()) return SetTextTrait(call, *ThisElement(call), {}, result);
  const TraitForm form = FormOf(write);
  const std::string_view checks = form.namespaced                       ? "Sss"
                                  : form.type == TraitForm::Type::Text  ? "ss"
                                  : form.type == TraitForm::Type::Float ? "sN"
                                                                        : "so";
  if (auto refused = DomCheckArguments(call, checks, result)) return *refused;
  DomSVGElement* self = ThisElement(call);
  HtmlElement* element = self->GetTreeElement();
  if (!element) return DomReturnUndefined(result);
  const bool namespaced = form.namespaced;
  const WideString& name = std::get<WideString>(call.Argument(namespaced ? 1 : 0));
  const EsExportedValue& given = call.Argument(namespaced ? 2 : 1);
  if (form.type == TraitForm::Type::Text && name == u"#text") return SetTextTrait(call, *self, given, result);
  const TraitName trait = ResolveTrait(*element, name, namespaced ? &call.Argument(0) : nullptr);
  WideString text;
  Status status = STATUS_OK;
  if (form.type == TraitForm::Type::Text) {
    text = std::get<WideString>(given);
    status = SvgDom::CheckTraitText(*element, trait.key, text);
  } else if (form.type == TraitForm::Type::Float) {
    if (trait.key.IsNamed()) return self->CallThrowDomException(DomExceptionCode::NotSupported, result);
    const double number = std::get<double>(given);
    if (!std::isfinite(number)) return self->CallThrowDomException(DomExceptionCode::TypeMismatch, result);
    status = SvgDom::TraitTextOfNumber(*element, trait.key, number, text);
  } else {
    EsObject* object = AsObject(given);
    auto* holder = dynamic_cast<DomSvgValue*>(object ? DomObject::FromEngineObject(object) : nullptr);
    if (!holder) return self->CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
    // A value of another kind changes nothing.
    if (holder->kind() != form.kind || !holder->value()) return DomReturnUndefined(result);
    status = SvgDom::TraitTextOfValue(*element, trait.key, *holder->value(), text);
  }
  if (IsError(status)) return TraitWriteFailed(*self, status, result);
  status = self->SetOrRemoveAttribute(trait.name, trait.ns, text, call.Caller());
  if (RanOutOfMemory(status)) return EsCallResult::NoMemory;
  return DomReturnUndefined(result);
}

}  // namespace torvi
