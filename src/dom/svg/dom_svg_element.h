// The script object of an element of the SVG namespace: its class by element type, boxes, timing, the view of an
// outermost svg, and typed access to its attributes as traits.
#pragma once

#include <cstdint>
#include <string_view>

#include "dom/nodes/dom_element.h"

namespace torvi {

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

  // The natives of the SVG prototypes.
  /// getBBox and getScreenBBox.
  enum class BoxQuery { User, Screen };
  static EsCallResult GetBBox(const DomCall& call, EsExportedValue& result, BoxQuery query);
  static EsCallResult getScreenCTM(const DomCall& call, EsExportedValue& result);
  /// beginElement and beginElementAt, endElement and endElementAt.
  enum class TimingForm { Now, At };
  static EsCallResult BeginElement(const DomCall& call, EsExportedValue& result, TimingForm form);
  static EsCallResult EndElement(const DomCall& call, EsExportedValue& result, TimingForm form);
  static EsCallResult pauseElement(const DomCall& call, EsExportedValue& result);
  static EsCallResult resumeElement(const DomCall& call, EsExportedValue& result);
  /// The value factories of an outermost svg, by the value kind they make.
  static EsCallResult CreateValue(const DomCall& call, EsExportedValue& result, SvgScriptValueKind kind);
  static EsCallResult getCurrentTime(const DomCall& call, EsExportedValue& result);
  static EsCallResult setCurrentTime(const DomCall& call, EsExportedValue& result);
  static EsCallResult moveFocus(const DomCall& call, EsExportedValue& result);
  /// The owner document's setFocus and getCurrentFocusedObject.
  static EsCallResult setFocus(const DomCall& call, EsExportedValue& result);
  static EsCallResult getCurrentFocusedObject(const DomCall& call, EsExportedValue& result);
  /// getTrait and its forms: the text, float and value forms of the base layer, then of the presentation layer.
  enum class TraitRead {
    Text,
    TextNS,
    Float,
    Matrix,
    Rect,
    Path,
    RgbColor,
    PresentationText,
    PresentationTextNS,
    PresentationFloat,
    PresentationMatrix,
    PresentationRect,
    PresentationPath,
    PresentationRgbColor,
  };
  static EsCallResult GetTrait(const DomCall& call, EsExportedValue& result, TraitRead read);
  /// setTrait and its forms.
  enum class TraitWrite { Text, TextNS, Float, Matrix, Rect, Path, RgbColor };
  static EsCallResult SetTrait(const DomCall& call, EsExportedValue& result, TraitWrite write);

 private:
  DomSVGElement(DomDocument* owner, const SvgElementClass& element_class) : DomElement(owner), class_(&element_class) {}

  const SvgElementClass* class_;
  /// The point that currentTranslate answers, kept while the element lives.
  DomSvgValue* current_translate_ = nullptr;
};

}  // namespace torvi
