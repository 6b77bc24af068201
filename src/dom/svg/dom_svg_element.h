// The script object of an element of the SVG namespace: its class by element type, boxes, timing, the view of an
// outermost svg, and typed access to its attributes as traits.
#pragma once

#include <cstdint>
#include <string_view>

#include "dom/core/dom_binding.h"
#include "dom/nodes/dom_element.h"

namespace torvi {

class DomRestartState;
class DomSvgValue;
enum class SvgScriptValueKind : int32_t;

/// One row of the class table: what scripts see of an element type.
struct SvgElementClass {
  std::string_view name;
  int class_index;
  size_t prototype;  ///< The SVG prototype number.
  uint32_t bases;    ///< Bits of the abstract interfaces that the class derives from directly.
};

/// The method groups of a class.
struct SvgMethodGroups {
  bool box = false;
  bool timing = false;
  bool pause = false;
  bool svg = false;
};

/// The row of an element, the generic "SVGElement" for types without one of their own.
const SvgElementClass& SvgElementClassOf(const HtmlElement& element);
/// The interface bits of a class: its bases and, transitively, theirs.
uint32_t SvgInterfaceClosure(uint32_t bases);
SvgMethodGroups SvgMethodGroupsOf(const SvgElementClass& element_class);

class DomSVGElement final : public DomElement {
 public:
  static constexpr DomKind kKind = DomKind::SvgElement;

  /// For the node factory.
  static Status Make(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node);
  /// Defines the constructors of the SVG classes on the window. May raise.
  static void DefineConstructors(DomObject& window);

  bool IsA(DomKind kind) const override { return kind == kKind || DomElement::IsA(kind); }
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  void Trace(EsHeap& heap, bool from_tree) override;

  const SvgElementClass& element_class() const { return *class_; }
  SvgMethodGroups groups() const { return SvgMethodGroupsOf(*class_); }

  // The methods of the SVG prototypes, by group.
  DomResult<EsExportedValue> getBBox(const DomCall& call);
  DomResult<EsExportedValue> getScreenBBox(const DomCall& call);
  DomResult<EsExportedValue> getScreenCTM(const DomCall& call);
  DomResult<void> beginElement();
  DomResult<void> beginElementAt(double offset);
  DomResult<void> endElement();
  DomResult<void> endElementAt(double offset);
  DomResult<void> pauseElement();
  DomResult<void> resumeElement();
  /// The value factories of an outermost svg, which use neither the element nor its origin.
  static DomResult<EsExportedValue> createSVGRect(const DomCall& call);
  static DomResult<EsExportedValue> createSVGPoint(const DomCall& call);
  static DomResult<EsExportedValue> createSVGPath(const DomCall& call);
  static DomResult<EsExportedValue> createSVGMatrixComponents(const DomCall& call, double a, double b, double c,
                                                              double d, double e, double f);
  static DomResult<EsExportedValue> createSVGRGBColor(const DomCall& call, double red, double green, double blue);
  DomResult<EsExportedValue> getCurrentTime();
  DomResult<void> setCurrentTime(double seconds);
  DomResult<void> moveFocus(double direction);
  /// The owner document's setFocus and getCurrentFocusedObject.
  DomResult<EsExportedValue> setFocus(const DomCall& call);
  DomResult<EsExportedValue> getCurrentFocusedObject(const DomCall& call);

  // The traits: the text, float and value forms of the base layer, then of the presentation layer.
  DomResult<EsExportedValue> getTrait(const DomCall& call, WideView name);
  DomResult<EsExportedValue> getTraitNS(const DomCall& call, std::optional<WideView> namespace_uri, WideView name);
  DomResult<EsExportedValue> getFloatTrait(const DomCall& call, WideView name);
  DomResult<EsExportedValue> getMatrixTrait(const DomCall& call, WideView name);
  DomResult<EsExportedValue> getRectTrait(const DomCall& call, WideView name);
  DomResult<EsExportedValue> getPathTrait(const DomCall& call, WideView name);
  DomResult<EsExportedValue> getRGBColorTrait(const DomCall& call, WideView name);
  DomResult<EsExportedValue> getPresentationTrait(const DomCall& call, WideView name);
  DomResult<EsExportedValue> getPresentationTraitNS(const DomCall& call, std::optional<WideView> namespace_uri,
                                                    WideView name);
  DomResult<EsExportedValue> getFloatPresentationTrait(const DomCall& call, WideView name);
  DomResult<EsExportedValue> getMatrixPresentationTrait(const DomCall& call, WideView name);
  DomResult<EsExportedValue> getRectPresentationTrait(const DomCall& call, WideView name);
  DomResult<EsExportedValue> getPathPresentationTrait(const DomCall& call, WideView name);
  DomResult<EsExportedValue> getRGBColorPresentationTrait(const DomCall& call, WideView name);
  DomResult<void> setTrait(const DomCall& call, WideView name, WideView value);
  DomResult<void> setTraitNS(const DomCall& call, std::optional<WideView> namespace_uri, WideView name, WideView value);
  DomResult<void> setFloatTrait(const DomCall& call, WideView name, double value);
  DomResult<void> setMatrixTrait(const DomCall& call, WideView name, EsObject& matrix);
  DomResult<void> setRectTrait(const DomCall& call, WideView name, EsObject& rect);
  DomResult<void> setPathTrait(const DomCall& call, WideView name, EsObject& path);
  DomResult<void> setRGBColorTrait(const DomCall& call, WideView name, EsObject& color);
  /// A "#text" write that mutation listeners interrupted goes on where it stopped.
  DomResult<void> ResumeSetTrait(const DomCall& call, DomRestartState& state);

 private:
  DomSVGElement(DomDocument* owner, const SvgElementClass& element_class) : DomElement(owner), class_(&element_class) {}

  const SvgElementClass* class_;
  /// The point that currentTranslate answers, kept while the element lives.
  DomSvgValue* current_translate_ = nullptr;
};

}  // namespace torvi
