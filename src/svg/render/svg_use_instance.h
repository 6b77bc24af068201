// The copies that a use element draws: a tree of instance elements below the use, each standing for one element of
// the referenced subtree and reading every attribute from it.
#pragma once

#include "document/names/svg_names.h"
#include "platform/status_codes.h"

namespace torvi {

class HtmlElement;
class SvgDocumentContext;

/// The element types of instance elements: a copied descendant, and the root of an instance.
inline constexpr SvgElementType SvgInstanceCopy = static_cast<SvgElementType>(200);
inline constexpr SvgElementType SvgInstanceRoot = static_cast<SvgElementType>(201);
/// The root of the instance that a use element receives.
inline constexpr SvgElementType SvgUseInstanceRoot = static_cast<SvgElementType>(202);

/// Two uses further in than this draw nothing, so that a picture cannot ask for copies of copies without end.
inline constexpr int kMaxUseNesting = 32;
/// The instance elements that one document may hold; building beyond them fails as memory running out would.
inline constexpr int kMaxInstanceElements = 100000;

/// The flags that an element receiving an instance carries.
enum class SvgUseFlag : int32_t {
  Built = 1,    ///< The instance tree has been built (or found unbuildable) and stands until it is dropped.
  Changed = 2,  ///< The use's instance changed since its last paint.
};

bool SvgIsUseInstance(const HtmlElement& element);
/// The element that an instance element copies; any other element is its own source.
HtmlElement& SvgGetSourceElement(HtmlElement& element);
const HtmlElement& SvgGetSourceElement(const HtmlElement& element);
/// The use element whose instance holds `element`, nearest first; null outside instances.
HtmlElement* SvgGetCorrespondingUseElement(const HtmlElement& element);

bool SvgGetUseFlag(const HtmlElement& element, SvgUseFlag flag);
void SvgSetUseFlag(HtmlElement& element, bool set, SvgUseFlag flag);

/// Copies `source` and its children as instance elements, appended to `parent`: a root of kind 202 for a use's own
/// instance (`is_root`), 201 otherwise, 200 below. STATUS_NO_MEMORY leaves what was copied in place;
/// SVG_STATUS_NOT_RENDERED tells that the document holds as many instance elements as it may.
[[nodiscard]] Status SvgCopyUseSubtree(SvgDocumentContext* document, HtmlElement& source, HtmlElement& parent,
                                       bool is_root);
/// Builds the instance that `use` (the element whose attributes are read) draws, below `parent`: the use itself, or
/// the instance element that stands for it inside another instance. 0 when the use names nothing that can be
/// drawn, SVG_STATUS_REFERENCE_CYCLE when the target is `parent` or a copy of one of its ancestors, and
/// SVG_STATUS_NOT_RENDERED, with nothing built, when the copy would pass the document's limit.
[[nodiscard]] Status SvgBuildUseInstance(SvgDocumentContext* document, HtmlElement& use, HtmlElement& parent);
/// Builds the instance once and marks `parent` as having it.
[[nodiscard]] Status SvgInstantiateUse(HtmlElement& parent, HtmlElement& use, SvgDocumentContext* document);
}  // namespace torvi
