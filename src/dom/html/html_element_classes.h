// The script classes of HTML elements: which class an element type gets, and which properties each class reflects.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "dom/core/dom_atom.h"
#include "dom/core/dom_object.h"

namespace torvi {

enum class ElementType : uint16_t;

/// The properties of a class that read and write one content attribute each, by how they convert it.
struct HtmlReflection {
  std::span<const DomAtom> strings;
  std::span<const DomAtom> numbers;
  std::span<const DomAtom> booleans;
};

/// One of the HTML element classes. `index` numbers its prototype among the runtime's HTML element prototypes.
struct HtmlElementClass {
  uint8_t index;
  std::string_view name;
  /// The kind that natives check `this` against; Object when the class has none beyond HTMLElement.
  DomKind kind;
  HtmlReflection reflection;
};

inline constexpr std::string_view kGenericHtmlElementClass = "HTMLElement";

/// The class of an element type; null for the elements that are plain "HTMLElement" objects.
const HtmlElementClass* HtmlElementClassOf(ElementType type);
/// All classes, by index.
std::span<const HtmlElementClass> HtmlElementClasses();

}  // namespace torvi
