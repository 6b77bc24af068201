/*
 * Presents SVG elements to script: it picks an element's class from a table, builds the prototype
 * methods that the class calls for, and turns property and method calls into calls on the engine's
 * SvgDom. Make and the prototype tables read the same class rows, whose interface bits are
 * expanded to a closure that decides which method groups a prototype carries. A trait read
 * resolves the name to an attribute key, asks computed style where the trait has one, and wraps
 * the engine's answer for the calling script. A trait write goes the other way: the engine makes
 * or checks a text, and that text is then set as an ordinary attribute. Where the engine has
 * nothing to act on, most methods answer undefined rather than throw, while lack of memory is
 * passed on.
 */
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
#include "dom/html/document_focus.h"
#include "dom/html/dom_css_style_declaration.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/node_values.h"
#include "dom/nodes/restart_state.h"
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

// Folds bit numbers into one mask, so Bits({3, 10}) is 0x8 | 0x400 = 0x408. Each number has to lie
// in 0 to 31, as a larger shift of a 32-bit value is undefined.
constexpr uint32_t Bits(std::initializer_list<int> bits) {
  uint32_t mask = 0;
  for (int bit : bits) mask |= 1u << bit;
  return mask;
}

// A row without a type stands for a class that no element resolves to: SvgElementClassOf compares
// with a type that is present, so such a row is reached only through its prototype number and its
// constructor.
struct ClassRow {
  std::optional<SvgElementType> type;
  SvgElementClass element_class;
};

// SvgMethodGroupsOf and DefineConstructors recognise the svg element by comparing class_index with
// this number, so the table row and both tests have to keep using the same constant.
constexpr int kSvgSvgClass = 77;
constexpr size_t kSvgSvgPrototype = 8;

// After the type come the name, the class index, the prototype number and the directly listed
// interfaces; SvgInterfaceClosure adds the inherited ones. Rows may share a prototype, as the five
// animation rows share 13. TableOf then builds it from the first of them, which holds only while
// all rows of one prototype lead to the same method groups.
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
// The fallback for elements without a row. No row above uses prototype 0, so that number belongs
// to this class alone, and with no interface bits its prototype carries just the trait methods.
constexpr SvgElementClass kGenericClass{"SVGElement", 3, 0, 0};

/// The bases of the abstract interfaces that have any.
uint32_t AbstractBases(int bit) {
  // Gives one level of inheritance only; SvgInterfaceClosure repeats the step. Bit 21, for
  // instance, leads to 19 here, and it takes a second call to get from 19 to 18. A bit that is not
  // listed adds nothing.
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

// Bit numbers within the interface masks. SvgMethodGroupsOf also compares them with a class's own
// index, so they share one numbering with class_index.
constexpr int kBoxInterface = 9;
constexpr int kTimingInterface = 18;
constexpr int kPauseInterface = 19;

/// What moveFocus takes, and the direction it moves in; nothing for the constants it does not serve.
struct NavigationConstant {
  std::string_view name;
  int value;
  std::optional<NavigationDirection> direction;
};
// Two numbers can share a direction: 1 and 8 both move down. A row without a direction is still a
// known constant for scripts, but moveFocus refuses it just as it refuses a number that is not
// here.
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
// Has the same names and numbers as kNavigation, in the form that prototypes and constructors
// take. The two are kept in step by hand: if they differed, a script would pass moveFocus a number
// that means another direction or none.
constexpr DomIntegerConstant kNavigationConstants[] = {
    {"NAV_AUTO", 1},      {"NAV_NEXT", 2},  {"NAV_PREV", 3},       {"NAV_UP", 4},
    {"NAV_UP_RIGHT", 5},  {"NAV_RIGHT", 6}, {"NAV_DOWN_RIGHT", 7}, {"NAV_DOWN", 8},
    {"NAV_DOWN_LEFT", 9}, {"NAV_LEFT", 10}, {"NAV_UP_LEFT", 11},
};

// The trait methods make no origin check, nor do the others but through what they call.
constexpr DomMethod kTraitMethods[] = {
    DomBind<&DomSVGElement::getTrait, "s", "s", DomOrigin::Unchecked>("getTrait"),
    DomBind<&DomSVGElement::getTraitNS, "Ss", "Ss", DomOrigin::Unchecked>("getTraitNS"),
    DomBind<&DomSVGElement::getFloatTrait, "s", "s", DomOrigin::Unchecked>("getFloatTrait"),
    DomBind<&DomSVGElement::getMatrixTrait, "s", "s", DomOrigin::Unchecked>("getMatrixTrait"),
    DomBind<&DomSVGElement::getRectTrait, "s", "s", DomOrigin::Unchecked>("getRectTrait"),
    DomBind<&DomSVGElement::getPathTrait, "s", "s", DomOrigin::Unchecked>("getPathTrait"),
    DomBind<&DomSVGElement::getRGBColorTrait, "s", "s", DomOrigin::Unchecked>("getRGBColorTrait"),
    DomBind<&DomSVGElement::getPresentationTrait, "s", "s", DomOrigin::Unchecked>("getPresentationTrait"),
    DomBind<&DomSVGElement::getPresentationTraitNS, "Ss", "Ss", DomOrigin::Unchecked>("getPresentationTraitNS"),
    DomBind<&DomSVGElement::getFloatPresentationTrait, "s", "s", DomOrigin::Unchecked>("getFloatPresentationTrait"),
    DomBind<&DomSVGElement::getMatrixPresentationTrait, "s", "s", DomOrigin::Unchecked>("getMatrixPresentationTrait"),
    DomBind<&DomSVGElement::getRectPresentationTrait, "s", "s", DomOrigin::Unchecked>("getRectPresentationTrait"),
    DomBind<&DomSVGElement::getPathPresentationTrait, "s", "s", DomOrigin::Unchecked>("getPathPresentationTrait"),
    DomBind<&DomSVGElement::getRGBColorPresentationTrait, "s", "s", DomOrigin::Unchecked>(
        "getRGBColorPresentationTrait"),
    DomBind<&DomSVGElement::setTrait, "ss", "ss", DomOrigin::Unchecked, &DomSVGElement::ResumeSetTrait>("setTrait"),
    DomBind<&DomSVGElement::setTraitNS, "Sss", "Sss", DomOrigin::Unchecked, &DomSVGElement::ResumeSetTrait>(
        "setTraitNS"),
    DomBind<&DomSVGElement::setFloatTrait, "sn", "sN", DomOrigin::Unchecked>("setFloatTrait"),
    DomBind<&DomSVGElement::setMatrixTrait, "so", "so", DomOrigin::Unchecked>("setMatrixTrait"),
    DomBind<&DomSVGElement::setRectTrait, "so", "so", DomOrigin::Unchecked>("setRectTrait"),
    DomBind<&DomSVGElement::setPathTrait, "so", "so", DomOrigin::Unchecked>("setPathTrait"),
    DomBind<&DomSVGElement::setRGBColorTrait, "so", "so", DomOrigin::Unchecked>("setRGBColorTrait"),
};
constexpr DomMethod kBoxMethods[] = {
    DomBind<&DomSVGElement::getBBox, "", "", DomOrigin::Unchecked>("getBBox"),
    DomBind<&DomSVGElement::getScreenBBox, "", "", DomOrigin::Unchecked>("getScreenBBox"),
};
// Kept apart from kBoxMethods because TableOf puts this group before the trait methods and the
// other after them. A class with the box group alone gets getScreenCTM, then the traits, then
// getBBox and getScreenBBox.
constexpr DomMethod kBoxPlainMethods[] = {
    DomBind<&DomSVGElement::getScreenCTM, "", "", DomOrigin::Unchecked>("getScreenCTM")};
constexpr DomMethod kTimingMethods[] = {
    DomBind<&DomSVGElement::beginElement, "", "", DomOrigin::Unchecked>("beginElement"),
    DomBind<&DomSVGElement::beginElementAt, "", "n", DomOrigin::Unchecked>("beginElementAt"),
    DomBind<&DomSVGElement::endElement, "", "", DomOrigin::Unchecked>("endElement"),
    DomBind<&DomSVGElement::endElementAt, "", "n", DomOrigin::Unchecked>("endElementAt"),
};
constexpr DomMethod kPauseMethods[] = {
    DomBind<&DomSVGElement::pauseElement, "", "", DomOrigin::Unchecked>("pauseElement"),
    DomBind<&DomSVGElement::resumeElement, "", "", DomOrigin::Unchecked>("resumeElement"),
};
constexpr DomMethod kSvgMethods[] = {
    DomBind<&DomSVGElement::createSVGRect, "", "", DomOrigin::Unchecked>("createSVGRect"),
    DomBind<&DomSVGElement::createSVGPoint, "", "", DomOrigin::Unchecked>("createSVGPoint"),
    DomBind<&DomSVGElement::createSVGPath, "", "", DomOrigin::Unchecked>("createSVGPath"),
    DomBind<&DomSVGElement::createSVGMatrixComponents, "", "nnnnnn", DomOrigin::Unchecked>("createSVGMatrixComponents"),
    DomBind<&DomSVGElement::createSVGRGBColor, "", "nnn", DomOrigin::Unchecked>("createSVGRGBColor"),
};
constexpr DomMethod kSvgPlainMethods[] = {
    DomBind<&DomSVGElement::getCurrentTime, "", "", DomOrigin::Unchecked>("getCurrentTime"),
    DomBind<&DomSVGElement::setCurrentTime, "n", "n", DomOrigin::Unchecked, nullptr, nullptr,
            DomCheckRule{.arguments_first = true}>("setCurrentTime"),
    DomBind<&DomSVGElement::moveFocus, "n", "n", DomOrigin::Unchecked>("moveFocus"),
    DomBind<&DomSVGElement::setFocus, "o", "", DomOrigin::Unchecked>("setFocus"),
    DomBind<&DomSVGElement::getCurrentFocusedObject, "n", "", DomOrigin::Unchecked>("getCurrentFocusedObject"),
};

/// The methods of each SVG prototype: the groups of its class, and the traits for all. The methods of each group
/// that once shared a routine come after all the others, in the order in which scripts have always found them.
struct PrototypeTable {
  // The order of this vector is part of the result, so methods are only ever appended, in the
  // sequence that TableOf lays down.
  std::vector<DomMethod> methods;
  bool navigation_constants = false;
};

// Builds the tables of all prototypes on the first call and keeps them in a function-local static,
// which the language initialises once even when threads race. The index is not checked, so it must
// be below kDomSvgElementPrototypeCount.
const PrototypeTable& TableOf(size_t prototype) {
  static const auto tables = [] {
    std::array<PrototypeTable, kDomSvgElementPrototypeCount> made;
    for (size_t index = 0; index < made.size(); ++index) {
      const SvgElementClass* element_class = &kGenericClass;
      // The first row with this prototype speaks for every row that shares it: for 13 that is
      // SVGAnimateElement.
      for (const ClassRow& row : kClasses)
        if (row.element_class.prototype == index) {
          element_class = &row.element_class;
          break;
        }
      // Tells a number that nobody claims from the generic class's own. Without a matching row the
      // pointer still leads to kGenericClass, whose prototype is 0, so index 0 goes on and any
      // other unclaimed index keeps an empty table.
      if (element_class->prototype != index) continue;
      PrototypeTable& table = made[index];
      const SvgMethodGroups groups = SvgMethodGroupsOf(*element_class);
      // The traits open the second half of the order, so they follow each group added to
      // table.methods directly and precede the box, timing and svg groups added to this vector.
      std::vector<DomMethod> later(std::begin(kTraitMethods), std::end(kTraitMethods));
      const auto add = [](std::vector<DomMethod>& to, std::span<const DomMethod> rows) {
        to.insert(to.end(), rows.begin(), rows.end());
      };
      if (groups.box) {
        add(later, kBoxMethods);
        add(table.methods, kBoxPlainMethods);
      }
      if (groups.timing) add(later, kTimingMethods);
      if (groups.pause) add(table.methods, kPauseMethods);
      if (groups.svg) {
        add(later, kSvgMethods);
        add(table.methods, kSvgPlainMethods);
        table.navigation_constants = true;
      }
      // Joins the halves. For the svg class, which has all four groups, the result is
      // getScreenCTM, the two pause methods, getCurrentTime to getCurrentFocusedObject, the
      // traits, then the box, timing and create methods.
      add(table.methods, later);
    }
    return made;
  }();
  return tables[prototype];
}

constexpr WideView kXlinkNamespace = u"http://www.w3.org/1999/xlink";
constexpr WideView kSvgNamespace = u"http://www.w3.org/2000/svg";
constexpr WideView kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";

/// A trait's attribute: its vocabulary, code and the namespace that a DOM write gives it.
struct TraitName {
  // Holds the code together with the vocabulary it was looked up in, since the same name can be an
  // attribute of more than one vocabulary.
  AttrKey key;
  AttrNamespace ns;
  // A view of the caller's text, not a copy, so a TraitName must not outlive the method call whose
  // argument it was made from.
  WideView name;
};

// The vocabulary starts as the element's own and changes only for the three namespaces tested
// here; no namespace, or an unfamiliar one, leaves it as it was. So "href" given with the XLink
// namespace is looked up among the XLink attributes, and without it among those of the element.
// The lookup is case-sensitive.
TraitName ResolveTrait(const HtmlElement& element, WideView name, std::optional<WideView> namespace_uri) {
  NamespaceType vocabulary = element.ns_type();
  AttrNamespace ns;
  const WideView* uri = namespace_uri ? &*namespace_uri : nullptr;
  if (uri && *uri == kXlinkNamespace) {
    vocabulary = NamespaceType::Xlink;
    ns = DomNamespaceIndex(kXlinkNamespace, u"xlink");
  } else if (uri && *uri == kXmlNamespace) {
    vocabulary = NamespaceType::Xml;
    ns = DomNamespaceIndex(kXmlNamespace, u"xml");
  } else if (uri && *uri == kSvgNamespace) {
    // Only the vocabulary changes here. The namespace for writing keeps its default value, so such
    // a trait is written like one named without a namespace, whereas the XLink and XML branches
    // set both.
    vocabulary = NamespaceType::Svg;
  }
  return {AttrKey(AttrCodeFromName(name, vocabulary, NameCase::Exact), vocabulary), ns, name};
}

/// The computed value's text of a presentation trait; nothing for other traits, or without style.
std::optional<WideString> StyleText(DomSVGElement& object, HtmlElement& element, const TraitName& trait,
                                    SvgTraitLayer layer) {
  // Other traits have no computed value to ask for, so the engine gets no style text for them and
  // has to answer from the attribute.
  if (!SvgDom::IsPresentationTrait(element, trait.key)) return std::nullopt;
  DomEnvironment* environment = object.GetEnvironment();
  if (!environment) return std::nullopt;
  // The declaration is made and read inside the callback, so that the whole reading takes place
  // under ReadStyleAt and for the layer it was given. Reading the property before the call would
  // leave the layer without effect on it.
  WideString text = SvgDom::ReadStyleAt(element, layer, [&] {
    return CssDomDeclaration::MakeComputed(element, environment).GetPropertyValue(trait.name);
  });
  // An empty text counts as no style at all, so that the engine does not mistake it for a value of
  // the trait.
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

// Falls back to kGenericClass both for an element without an SVG type and for a type that has no
// row. The reference leads to a static table, so an object may keep it for its whole life.
const SvgElementClass& SvgElementClassOf(const HtmlElement& element) {
  const std::optional<SvgElementType> type = SvgElementTypeOf(element);
  if (type)
    for (const ClassRow& row : kClasses)
      if (row.type == type) return row.element_class;
  return kGenericClass;
}

// Takes the lowest pending bit, records it and queues those of its bases that are not yet
// recorded, so no bit is handled twice and the loop ends even if interfaces named each other.
// Bits({20, 21}) grows as follows: 21 brings 4, 8, 10, 11, 14, 16 and 19; 14 then brings 9, and 19
// brings 3 and 18.
uint32_t SvgInterfaceClosure(uint32_t bases) {
  uint32_t closure = 0;
  uint32_t pending = bases;
  while (pending) {
    const int bit = std::countr_zero(pending);
    // Clears the lowest set bit, which is the one that countr_zero has just found; pending is not
    // zero here, so there always is one.
    pending &= pending - 1;
    if (closure & 1u << bit) continue;
    closure |= 1u << bit;
    pending |= AbstractBases(bit) & ~closure;
  }
  return closure;
}

// A class has a group if it is that interface itself or inherits it at any depth. A rect lists bit
// 14, which leads to 9, and so gets the box methods without naming 9. The svg group depends on the
// class index alone and is not inherited.
SvgMethodGroups SvgMethodGroupsOf(const SvgElementClass& element_class) {
  const uint32_t closure = SvgInterfaceClosure(element_class.bases);
  const auto has = [&](int bit) { return element_class.class_index == bit || (closure & 1u << bit) != 0; };
  return {.box = has(kBoxInterface),
          .timing = has(kTimingInterface),
          .pause = has(kPauseInterface),
          .svg = element_class.class_index == kSvgSvgClass};
}

// The first call for any index builds the tables of all of them. What is returned refers to static
// data, and only the svg prototype comes with navigation constants.
DomPrototypeMethods DomGetSvgElementPrototypeMethods(size_t index) {
  const PrototypeTable& table = TableOf(index);
  return {table.methods,
          {},
          table.navigation_constants ? std::span<const DomIntegerConstant>(kNavigationConstants)
                                     : std::span<const DomIntegerConstant>()};
}

// The class row decides both the prototype and the class name of the new object. The caller's node
// is written only on success, so after a failure it still has its former value.
Status DomSVGElement::Make(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node) {
  const SvgElementClass& element_class = SvgElementClassOf(element);
  EsObject* prototype = runtime.GetSvgElementPrototype(element_class.prototype);
  std::unique_ptr<DomSVGElement> made(new (std::nothrow) DomSVGElement(owner, element_class));
  if (!made) return STATUS_NO_MEMORY;
  auto* bound = DomObject::Bind(std::move(made), runtime, prototype, element_class.name);
  if (!bound) return STATUS_NO_MEMORY;
  // The methods reach their element through GetTreeElement and do nothing or answer undefined
  // without one, so the object is of no use to script until this link is made.
  bound->SetTreeElement(&element);
  node = bound;
  return STATUS_OK;
}

// Adds one constructor per row, also for the row without an element type. Rows that share a
// prototype get separate constructors with the same prototype number. The generic class is not a
// row, so none is added for it here.
void DomSVGElement::DefineConstructors(DomObject& window) {
  for (const ClassRow& row : kClasses) {
    const bool svg = row.element_class.class_index == kSvgSvgClass;
    DomAddSvgInterface(
        window, row.element_class.name, DomSvgInterface::Elements, row.element_class.prototype,
        svg ? std::span<const DomIntegerConstant>(kNavigationConstants) : std::span<const DomIntegerConstant>());
  }
}

// The point of currentTranslate is held through a plain member that the heap cannot see. Unless it
// is marked here it could be collected between two reads, and the next read would hand out a dead
// object.
void DomSVGElement::Trace(EsHeap& heap, bool from_tree) {
  DomElement::Trace(heap, from_tree);
  if (current_translate_) heap.Mark(current_translate_->GetEngineObject());
}

// Tries the SVG properties first and leaves the rest to DomElement. A null value asks only whether
// the name exists, so branches that would create an object return before doing so. Most branches
// need a tree element; without one the name falls through to the base class.
EsGetResult DomSVGElement::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  HtmlElement* element = GetTreeElement();
  const SvgMethodGroups methods = groups();
  if (element && name == u"id") {
    // The id in the XML vocabulary goes before the SVG one. With neither present the property is
    // still found and is an empty text, not undefined.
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
    // Kept so that later reads find it above and give script the same object each time.
    PutPrivate(DomPrivateSlot::Style, style->GetEngineObject());
    return FoundObject(value, style->GetEngineObject());
  }
  if (element && methods.pause && name == u"isPaused") {
    // Starts as false because the status is ignored: an element whose state cannot be asked for is
    // reported as not paused.
    bool paused = false;
    IgnoreStatus(SvgDom::IsPaused(*element, paused));
    return FoundBool(value, paused);
  }
  if (element && methods.svg) {
    double number = 0;
    // If the engine has no number to give, the condition is false and the name goes on to
    // DomElement::GetName, which then decides whether it exists.
    if (name == u"currentScale" && IsOk(SvgDom::GetCurrentScale(*element, number))) return FoundNumber(value, number);
    if (name == u"currentRotate" && IsOk(SvgDom::GetCurrentRotate(*element, number))) return FoundNumber(value, number);
    if (name == u"currentTranslate") {
      if (!value) return EsGetResult::Found;
      // Made on the first read and reused, so repeated reads compare equal in script. The options
      // tie the point to this element, unlike the detached copies that WrapValue makes.
      if (!current_translate_) {
        DomRuntime* runtime = GetDomRuntime();
        SvgValueRef point;
        // A missing runtime is answered as lack of memory too, as there is nowhere to create the
        // object.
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

// The branches that set attributes check access before they look at the value, so a caller without
// access learns nothing about what type was wanted. Names not handled here go on to DomElement.
EsPutResult DomSVGElement::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  HtmlElement* element = GetTreeElement();
  const SvgMethodGroups methods = groups();
  if (element && (name == u"id" || name == u"xmlbase")) {
    if (!CheckRuntimeAccess(*this, DomCallerOf(access))) return EsPutResult::SecurityError;
    const WideString* text = AsString(value);
    if (!text) return EsPutResult::NeedString;
    // For xmlbase the attribute written is "base" in the XML namespace, while id is written under
    // its own name with the default namespace.
    const AttrNamespace ns =
        name == u"id" ? AttrNamespace() : DomNamespaceIndex(u"http://www.w3.org/XML/1998/namespace", u"xml");
    const Status status =
        SetOrRemoveAttribute(name == u"id" ? WideView(u"id") : WideView(u"base"), ns, *text, DomCallerOf(access));
    // Only lack of memory is reported. Any other failure of the write counts as done, so the
    // script's assignment passes without an error.
    return DomOnlyMemory(status, DomPassOver::NothingToDo).ok() ? EsPutResult::Done : EsPutResult::NoMemory;
  }
  // A text given to style replaces the whole attribute.
  if (element && name == u"style") {
    if (!CheckRuntimeAccess(*this, DomCallerOf(access))) return EsPutResult::SecurityError;
    const WideString* text = AsString(value);
    if (!text) return EsPutResult::NeedString;
    const Status status = SetOrRemoveAttribute(u"style", AttrNamespace(), *text, DomCallerOf(access));
    return DomOnlyMemory(status, DomPassOver::NothingToDo).ok() ? EsPutResult::Done : EsPutResult::NoMemory;
  }
  // Read-only, so an assignment throws. Unlike the branches around it this one needs no tree
  // element, as the answer depends on the class alone.
  if (methods.pause && name == u"isPaused") return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  if (element && methods.svg) {
    if (name == u"currentTranslate") return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    if (name == u"currentScale" || name == u"currentRotate") {
      // The value has to be a number already; a text such as "2" is answered with NeedNumber and
      // nothing is changed.
      const double* number = std::get_if<double>(&value);
      if (!number) return EsPutResult::NeedNumber;
      // A failure in the engine is dropped, so an assignment on an element that it cannot scale or
      // rotate ends quietly.
      IgnoreStatus(name == u"currentScale" ? SvgDom::SetCurrentScale(*element, *number)
                                           : SvgDom::SetCurrentRotate(*element, *number));
      return EsPutResult::Done;
    }
  }
  return DomElement::PutName(name, value, access);
}

namespace {

/// What a method answers where the engine's step failed: out of memory, or undefined for a failure that only says
/// there was nothing to act on (no document, no box, a value of a kind that scripts do not hold).
DomResult<EsExportedValue> Unanswered(Status status) {
  // Leaves the function with the failure when memory ran out; any other status goes on to the
  // undefined value below.
  DOM_RETURN_IF_FAILED(DomOnlyMemory(status, DomPassOver::NothingToDo));
  return EsExportedValue();
}

/// A new script object of its class for a value, in `runtime`; undefined without one.
DomResult<EsExportedValue> WrapValue(DomRuntime* runtime, SvgValueRef value) {
  // Without a runtime no script object can be made, and the value is simply released.
  if (!runtime) return EsExportedValue();
  DomSvgValue* made = nullptr;
  if (const Status status = DomSvgValue::Make(*runtime, std::move(value), {}, made); IsError(status))
    return Unanswered(status);
  return EsExportedValue(made->GetEngineObject());
}

/// The copy of a value that the element hands out, in the caller's runtime or else its own.
DomResult<EsExportedValue> WrapValue(const DomCall& call, DomObject& self, SvgValueRef value) {
  // The caller's runtime goes first, so a script that calls into another document gets an object
  // with the prototypes of its own.
  return WrapValue(call.Caller() ? call.Caller() : self.GetDomRuntime(), std::move(value));
}

}  // namespace

// The box is put into a new SvgRectValue, so a script that changes the rectangle it receives does
// not move the element. An element for which the engine has no box gives undefined instead of an
// exception.
DomResult<EsExportedValue> DomSVGElement::getBBox(const DomCall& call) {
  HtmlElement* element = GetTreeElement();
  SvgRect box;
  if (!element) return EsExportedValue();
  if (const Status status = SvgDom::GetBBox(*element, false, box); IsError(status)) return Unanswered(status);
  Ref<SvgRectValue> value = new (std::nothrow) SvgRectValue(box);
  if (!value) return DomFailure::NoMemory();
  return WrapValue(call, *this, value);
}

// Takes the same steps as getBBox and differs only in the true passed to the engine, which asks
// for the box on the screen.
DomResult<EsExportedValue> DomSVGElement::getScreenBBox(const DomCall& call) {
  HtmlElement* element = GetTreeElement();
  SvgRect box;
  if (!element) return EsExportedValue();
  if (const Status status = SvgDom::GetBBox(*element, true, box); IsError(status)) return Unanswered(status);
  Ref<SvgRectValue> value = new (std::nothrow) SvgRectValue(box);
  if (!value) return DomFailure::NoMemory();
  return WrapValue(call, *this, value);
}

// Hands out a new matrix value as the box methods do, so it is a snapshot that does not follow
// later changes of the layout.
DomResult<EsExportedValue> DomSVGElement::getScreenCTM(const DomCall& call) {
  HtmlElement* element = GetTreeElement();
  SvgMatrix matrix;
  if (!element) return EsExportedValue();
  if (const Status status = SvgDom::GetScreenCTM(*element, matrix); IsError(status)) return Unanswered(status);
  Ref<SvgMatrixValue> value = new (std::nothrow) SvgMatrixValue(matrix);
  if (!value) return DomFailure::NoMemory();
  return WrapValue(call, *this, value);
}

// Zero offset makes this the same request as beginElementAt(0), so both share one treatment of
// failures.
DomResult<void> DomSVGElement::beginElement() { return beginElementAt(0.0); }

// A begin that the engine cannot carry out, such as for an element without a running document,
// ends quietly; only lack of memory reaches the script.
DomResult<void> DomSVGElement::beginElementAt(double offset) {
  HtmlElement* element = GetTreeElement();
  if (!element) return {};
  return DomOnlyMemory(SvgDom::BeginElementAt(*element, offset), DomPassOver::NothingToDo);
}

DomResult<void> DomSVGElement::endElement() { return endElementAt(0.0); }

DomResult<void> DomSVGElement::endElementAt(double offset) {
  HtmlElement* element = GetTreeElement();
  if (!element) return {};
  return DomOnlyMemory(SvgDom::EndElementAt(*element, offset), DomPassOver::NothingToDo);
}

// The status is not passed through DomOnlyMemory as in beginElementAt, because that would report
// the clock's answer to the script as a real lack of memory.
DomResult<void> DomSVGElement::pauseElement() {
  HtmlElement* element = GetTreeElement();
  if (!element) return {};
  // The clock answers out of memory for an element in no SVG document, where the method does nothing.
  IgnoreStatus(SvgDom::PauseElement(*element));
  return {};
}

DomResult<void> DomSVGElement::resumeElement() {
  HtmlElement* element = GetTreeElement();
  if (!element) return {};
  // The clock answers out of memory for an element in no SVG document, where the method does nothing.
  IgnoreStatus(SvgDom::ResumeElement(*element));
  return {};
}

namespace {

/// A new value of the kind, in the caller's runtime; `fill` sets it up before it is handed out.
template <class Fill>
DomResult<EsExportedValue> CreateValue(const DomCall& call, SvgScriptValueKind kind, Fill fill) {
  SvgValueRef value;
  if (const Status status = SvgDom::CreateValue(kind, value); IsError(status)) return Unanswered(status);
  // Runs while this function holds the only script-side use of the value, so no script can see it
  // half set. It also runs before the function returns, which is why the callers' lambdas may
  // capture their arguments by reference.
  fill(*value);
  // Passes the caller's runtime alone, without the fall back to the element's own that the box and
  // trait methods have, so a call without a caller gives undefined.
  return WrapValue(call.Caller(), value);
}

// Leaves the value just as the engine creates it, for the kinds whose script methods take no
// initial numbers.
DomResult<EsExportedValue> CreateValue(const DomCall& call, SvgScriptValueKind kind) {
  return CreateValue(call, kind, [](SvgValue&) {});
}

}  // namespace

DomResult<EsExportedValue> DomSVGElement::createSVGRect(const DomCall& call) {
  return CreateValue(call, SvgScriptValueKind::Rect);
}

DomResult<EsExportedValue> DomSVGElement::createSVGPoint(const DomCall& call) {
  return CreateValue(call, SvgScriptValueKind::Point);
}

DomResult<EsExportedValue> DomSVGElement::createSVGPath(const DomCall& call) {
  return CreateValue(call, SvgScriptValueKind::Path);
}

DomResult<EsExportedValue> DomSVGElement::createSVGMatrixComponents(const DomCall& call, double a, double b, double c,
                                                                    double d, double e, double f) {
  return CreateValue(call, SvgScriptValueKind::Matrix, [&](SvgValue& value) {
    // The cast checks the type of the value, so one that is not a matrix stays as it was created.
    // Script numbers are doubles and the matrix holds floats, so precision is lost: 0.1 is kept as
    // about 0.10000000149.
    if (auto* matrix = SvgValueAs<SvgMatrixValue>(&value))
      matrix->matrix.Set(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(d),
                         static_cast<float>(e), static_cast<float>(f));
  });
}

DomResult<EsExportedValue> DomSVGElement::createSVGRGBColor(const DomCall& call, double red, double green,
                                                            double blue) {
  // Keeps the low eight bits, so a component wraps around and is not clamped: 256 becomes 0, 300
  // becomes 44 and -1 becomes 255. The saturating cast comes first because a plain conversion of a
  // double outside the integer's range is undefined.
  const auto component = [](double number) { return static_cast<uint32_t>(SaturateCast<int64_t>(number)) & 0xFF; };
  return CreateValue(call, SvgScriptValueKind::RgbColor, [&](SvgValue& value) {
    if (auto* paint = SvgValueAs<SvgPaintValue>(&value))
      paint->paint.SetRgb(component(red), component(green), component(blue));
  });
}

// Seconds are returned as a plain number, so there is no value object to wrap and no runtime is
// needed.
DomResult<EsExportedValue> DomSVGElement::getCurrentTime() {
  HtmlElement* element = GetTreeElement();
  double seconds = 0;
  if (!element) return EsExportedValue();
  if (const Status status = SvgDom::GetCurrentTime(*element, seconds); IsError(status)) return Unanswered(status);
  return EsExportedValue(seconds);
}

DomResult<void> DomSVGElement::setCurrentTime(double seconds) {
  HtmlElement* element = GetTreeElement();
  if (!element) return {};
  return DomOnlyMemory(SvgDom::SetCurrentTime(*element, seconds), DomPassOver::NothingToDo);
}

// Without a document or tab the call does nothing. A number without a direction throws
// NotSupported, and a missing handler or a move that finds no target throws InvalidState. So 4
// moves up, while 2, though a named constant, and 99 are both refused as not supported.
DomResult<void> DomSVGElement::moveFocus(double direction) {
  FramesDocument* document = GetFramesDocument();
  Tab* tab = document ? document->GetTab() : nullptr;
  if (!tab) return {};
  // Saturates because a script may pass any double; one far out of range becomes an extreme
  // integer that matches no row.
  const int requested = SaturateCast<int>(direction);
  const NavigationConstant* constant = nullptr;
  // There is no early exit, but the values in the table are distinct, so at most one row can
  // match.
  for (const NavigationConstant& row : kNavigation)
    if (row.value == requested) constant = &row;
  if (!constant || !constant->direction) return DomExceptionCode::NotSupported;
  SpatialNavigationHandler* handler = tab->GetSpatialNavigationHandler();
  if (!handler || !handler->Navigate({.direction = *constant->direction})) return DomExceptionCode::InvalidState;
  return {};
}

namespace {

/// Runs a method of the element's owner document, as the document's own.
DomResult<EsExportedValue> OnOwnerDocument(DomSVGElement& self, const DomCall& call, DomNativeRoutine native) {
  // An element without an owner document, or whose owner has no script object, has nothing to
  // forward to and answers undefined.
  DomDocument* owner = self.GetOwnerDocument();
  if (!owner || !owner->GetEngineObject()) return EsExportedValue();
  const EsHostCall& host = call.host_call();
  // Only the this object is replaced. Caller, arguments and restart state stay those of the
  // original call, so the document's routine sees the same call as if script had made it on the
  // document.
  const EsHostCall forwarded{host.caller, *owner->GetEngineObject(), host.arguments, host.restart};
  EsExportedValue value;
  // The routine leaves its result in value, or what goes with a failure, which is why the next
  // step takes both the answer and the value before the value is returned.
  const EsCallResult answer = native(DomCall(owner, forwarded), value);
  DOM_RETURN_IF_FAILED(DomFromAnswer(answer, value));
  return value;
}

}  // namespace

DomResult<EsExportedValue> DomSVGElement::setFocus(const DomCall& call) {
  return OnOwnerDocument(*this, call, kDomDocumentSetFocus.routine);
}

DomResult<EsExportedValue> DomSVGElement::getCurrentFocusedObject(const DomCall& call) {
  return OnOwnerDocument(*this, call, kDomDocumentGetCurrentFocusedObject.routine);
}

namespace {

/// What a trait method reads or writes: its layer and the form of its value.
struct TraitForm {
  // Value covers matrix, rect, path and colour, which take one path through ReadTrait and are told
  // apart by kind alone.
  enum class Type { Text, Float, Value };
  // Chooses the layer that is read: false for the base value, true for the presentation value.
  bool presentation = false;
  Type type = Type::Text;
  /// Of the Value forms.
  SvgScriptValueKind kind = SvgScriptValueKind::Matrix;
};

constexpr TraitForm kTextTrait{};
constexpr TraitForm kFloatTrait{.type = TraitForm::Type::Float};
constexpr TraitForm ValueTrait(SvgScriptValueKind kind) { return {.type = TraitForm::Type::Value, .kind = kind}; }
// Takes the form by value, so marking it leaves the shared constants such as kTextTrait as they
// are.
constexpr TraitForm Presentation(TraitForm form) {
  form.presentation = true;
  return form;
}

// The common path of all the trait getters. It resolves the name, asks style for a presentation
// trait, and then calls the SvgDom reader for the form. A reader that fails gives undefined, so a
// getter throws neither for an unfamiliar name nor for a trait of another type.
DomResult<EsExportedValue> ReadTrait(const DomCall& call, DomSVGElement& self, TraitForm form,
                                     std::optional<WideView> namespace_uri, WideView name) {
  HtmlElement* element = self.GetTreeElement();
  if (!element) return EsExportedValue();
  const bool text_form = form.type == TraitForm::Type::Text;
  // "#text" names the element's text content and no attribute, so it is answered before the
  // lookup. It holds for the text form in both layers; a float or value getter treats the name
  // like any other.
  if (text_form && name == u"#text") return EsExportedValue(self.GetTextContent());
  const TraitName trait = ResolveTrait(*element, name, namespace_uri);
  const SvgTraitLayer layer = form.presentation ? SvgTraitLayer::Presentation : SvgTraitLayer::Base;
  // Style answers a presentation trait, a base read with the attributes as the document gives them.
  const std::optional<WideString> style = StyleText(self, *element, trait, layer);
  if (text_form) {
    WideString text;
    if (const Status status = SvgDom::GetTraitText(*element, trait.key, layer, style, text); IsError(status))
      return Unanswered(status);
    return EsExportedValue(std::move(text));
  }
  if (form.type == TraitForm::Type::Float) {
    double number = 0;
    if (const Status status = SvgDom::GetFloatTrait(*element, trait.key, layer, style, number); IsError(status))
      return Unanswered(status);
    return EsExportedValue(number);
  }
  SvgValueRef value;
  // The wanted kind goes to the engine with the key, so that a trait of another kind can be
  // refused there and end as undefined.
  if (const Status status = SvgDom::GetValueTrait(*element, trait.key, layer, style, form.kind, value); IsError(status))
    return Unanswered(status);
  return WrapValue(call, self, value);
}

/// Replaces the element's children by one text node. The mutation listeners that this sets off may suspend the
/// call; the state that the setter leaves then goes with the call and back into the setter when it is made again.
DomResult<void> SetTextTrait(const DomCall& call, DomSVGElement& self, EsExportedValue text) {
  const EsHostAccess access{*call.EngineCaller(), call.ThisEngineObject()};
  // Read in every case, but given to the setter only when the call is being made again. The local
  // outlives its use, as the setter runs within the next statement.
  const EsExportedValue restart = call.RestartObject();
  // The text is both input and output: after the call it may hold the state of a suspended setter
  // or the thrown exception, and the cases below read it according to the answer.
  switch (self.SetTextContent(text, access, call.IsRestart() ? &restart : nullptr)) {
    case EsPutResult::Suspend: {
      EsObject* state = AsObject(text);
      // A suspended setter has to leave a state object, since without it the call could not be
      // continued; its absence is taken as lack of memory.
      if (!state) return DomFailure::NoMemory();
      return DomFailure::Suspend(*state);
    }
    case EsPutResult::NoMemory: return DomFailure::NoMemory();
    case EsPutResult::Exception: return DomFailure::FromAnswer(EsCallResult::Exception, text);
    // The remaining answers count as success, so a setter that declines the text gives the script
    // undefined.
    default: return {};
  }
}

/// Sets the trait's attribute to the text that the engine made of the value.
DomResult<void> WriteTraitText(const DomCall& call, DomSVGElement& self, const TraitName& trait, Status made,
                               WideView text) {
  // The order matters: running out of memory is an error as well, so it must be picked out before
  // the general test turns what is left into TypeMismatch. In each of these cases the attribute is
  // not touched.
  if (made == STATUS_NOT_SUPPORTED) return DomExceptionCode::NotSupported;
  if (RanOutOfMemory(made)) return DomFailure::NoMemory();
  if (IsError(made)) return DomExceptionCode::TypeMismatch;
  // The write ends the call with undefined however it went, but for memory.
  return DomOnlyMemory(self.SetOrRemoveAttribute(trait.name, trait.ns, text, call.Caller()), DomPassOver::NothingToDo);
}

DomResult<void> WriteTextTrait(const DomCall& call, DomSVGElement& self, std::optional<WideView> namespace_uri,
                               WideView name, WideView value) {
  HtmlElement* element = self.GetTreeElement();
  if (!element) return {};
  // Handled before the lookup because it replaces children and sets no attribute. This is the
  // branch that can suspend, which is why setTrait and setTraitNS are bound together with
  // ResumeSetTrait.
  if (name == u"#text") return SetTextTrait(call, self, WideString(value));
  const TraitName trait = ResolveTrait(*element, name, namespace_uri);
  // The engine only checks the text here; what is written is the script's own text, unchanged.
  return WriteTraitText(call, self, trait, SvgDom::CheckTraitText(*element, trait.key, value), value);
}

// Shared by the four setters that take an object. An object that holds no SVG value at all is an
// argument error, while one of the wrong kind is passed over: giving setRectTrait a matrix leaves
// the attribute alone.
DomResult<void> WriteValueTrait(const DomCall& call, DomSVGElement& self, SvgScriptValueKind kind, WideView name,
                                EsObject& given) {
  HtmlElement* element = self.GetTreeElement();
  if (!element) return {};
  const TraitName trait = ResolveTrait(*element, name, std::nullopt);
  // A dynamic_cast of a null pointer gives null, so an engine object that is not a DOM object ends
  // in the same argument error as a DOM object of another class.
  auto* holder = dynamic_cast<DomSvgValue*>(DomObject::FromEngineObject(&given));
  if (!holder) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  // A value of another kind changes nothing.
  if (holder->kind() != kind || !holder->value()) return {};
  WideString text;
  // The value is stored as text and not as a link to the object, so changing the object after the
  // call has no effect on the element until it is set again.
  const Status made = SvgDom::TraitTextOfValue(*element, trait.key, *holder->value(), text);
  return WriteTraitText(call, self, trait, made, text);
}

}  // namespace

DomResult<EsExportedValue> DomSVGElement::getTrait(const DomCall& call, WideView name) {
  return ReadTrait(call, *this, kTextTrait, std::nullopt, name);
}
// A null namespace arrives as an empty optional, which is just what getTrait passes, so the two
// then give the same answer.
DomResult<EsExportedValue> DomSVGElement::getTraitNS(const DomCall& call, std::optional<WideView> namespace_uri,
                                                     WideView name) {
  return ReadTrait(call, *this, kTextTrait, namespace_uri, name);
}
DomResult<EsExportedValue> DomSVGElement::getFloatTrait(const DomCall& call, WideView name) {
  return ReadTrait(call, *this, kFloatTrait, std::nullopt, name);
}
DomResult<EsExportedValue> DomSVGElement::getMatrixTrait(const DomCall& call, WideView name) {
  return ReadTrait(call, *this, ValueTrait(SvgScriptValueKind::Matrix), std::nullopt, name);
}
DomResult<EsExportedValue> DomSVGElement::getRectTrait(const DomCall& call, WideView name) {
  return ReadTrait(call, *this, ValueTrait(SvgScriptValueKind::Rect), std::nullopt, name);
}
DomResult<EsExportedValue> DomSVGElement::getPathTrait(const DomCall& call, WideView name) {
  return ReadTrait(call, *this, ValueTrait(SvgScriptValueKind::Path), std::nullopt, name);
}
DomResult<EsExportedValue> DomSVGElement::getRGBColorTrait(const DomCall& call, WideView name) {
  return ReadTrait(call, *this, ValueTrait(SvgScriptValueKind::RgbColor), std::nullopt, name);
}
// From here on the getters match those above in all but the layer, so a change to ReadTrait
// affects both sets.
DomResult<EsExportedValue> DomSVGElement::getPresentationTrait(const DomCall& call, WideView name) {
  return ReadTrait(call, *this, Presentation(kTextTrait), std::nullopt, name);
}
DomResult<EsExportedValue> DomSVGElement::getPresentationTraitNS(const DomCall& call,
                                                                 std::optional<WideView> namespace_uri, WideView name) {
  return ReadTrait(call, *this, Presentation(kTextTrait), namespace_uri, name);
}
DomResult<EsExportedValue> DomSVGElement::getFloatPresentationTrait(const DomCall& call, WideView name) {
  return ReadTrait(call, *this, Presentation(kFloatTrait), std::nullopt, name);
}
DomResult<EsExportedValue> DomSVGElement::getMatrixPresentationTrait(const DomCall& call, WideView name) {
  return ReadTrait(call, *this, Presentation(ValueTrait(SvgScriptValueKind::Matrix)), std::nullopt, name);
}
DomResult<EsExportedValue> DomSVGElement::getRectPresentationTrait(const DomCall& call, WideView name) {
  return ReadTrait(call, *this, Presentation(ValueTrait(SvgScriptValueKind::Rect)), std::nullopt, name);
}
DomResult<EsExportedValue> DomSVGElement::getPathPresentationTrait(const DomCall& call, WideView name) {
  return ReadTrait(call, *this, Presentation(ValueTrait(SvgScriptValueKind::Path)), std::nullopt, name);
}
DomResult<EsExportedValue> DomSVGElement::getRGBColorPresentationTrait(const DomCall& call, WideView name) {
  return ReadTrait(call, *this, Presentation(ValueTrait(SvgScriptValueKind::RgbColor)), std::nullopt, name);
}

DomResult<void> DomSVGElement::setTrait(const DomCall& call, WideView name, WideView value) {
  return WriteTextTrait(call, *this, std::nullopt, name, value);
}

DomResult<void> DomSVGElement::setTraitNS(const DomCall& call, std::optional<WideView> namespace_uri, WideView name,
                                          WideView value) {
  return WriteTextTrait(call, *this, namespace_uri, name, value);
}

// Unlike the setters that take objects, this one also judges the name and the number itself before
// the engine makes the text.
DomResult<void> DomSVGElement::setFloatTrait(const DomCall& call, WideView name, double value) {
  HtmlElement* element = GetTreeElement();
  if (!element) return {};
  const TraitName trait = ResolveTrait(*element, name, std::nullopt);
  // Tested before the number, so a name refused here throws NotSupported even when the value is
  // NaN.
  if (trait.key.IsNamed()) return DomExceptionCode::NotSupported;
  // NaN and the infinities have no form as a number in an attribute, so they are stopped before a
  // text is made of them.
  if (!std::isfinite(value)) return DomExceptionCode::TypeMismatch;
  WideString text;
  const Status made = SvgDom::TraitTextOfNumber(*element, trait.key, value, text);
  return WriteTraitText(call, *this, trait, made, text);
}

// The object setters differ only in the kind they demand, and they take no namespace, so the name
// is looked up in the element's own vocabulary.
DomResult<void> DomSVGElement::setMatrixTrait(const DomCall& call, WideView name, EsObject& matrix) {
  return WriteValueTrait(call, *this, SvgScriptValueKind::Matrix, name, matrix);
}
DomResult<void> DomSVGElement::setRectTrait(const DomCall& call, WideView name, EsObject& rect) {
  return WriteValueTrait(call, *this, SvgScriptValueKind::Rect, name, rect);
}
DomResult<void> DomSVGElement::setPathTrait(const DomCall& call, WideView name, EsObject& path) {
  return WriteValueTrait(call, *this, SvgScriptValueKind::Path, name, path);
}
DomResult<void> DomSVGElement::setRGBColorTrait(const DomCall& call, WideView name, EsObject& color) {
  return WriteValueTrait(call, *this, SvgScriptValueKind::RgbColor, name, color);
}

// Goes straight to SetTextTrait, since only the "#text" branch suspends and the name need not be
// looked at again. The empty value is enough because the restart object of the call carries what
// the setter needs. If a listener suspends once more, the call suspends again in the same way.
DomResult<void> DomSVGElement::ResumeSetTrait(const DomCall& call, DomRestartState&) {
  return SetTextTrait(call, *this, {});
}

}  // namespace torvi
