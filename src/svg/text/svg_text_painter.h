#pragma once

#include <cstddef>
#include <functional>

#include "foundation/strings/wide_string.h"
#include "platform/status_codes.h"

namespace torvi {

class HtmlElement;
class SvgCanvas;
struct SvgBounds;
struct SvgVisitInfo;

/// A place in the text of a text root: a text node or tref element, and an offset into the text that it shows.
struct SvgTextPoint {
  HtmlElement* node = nullptr;
  size_t offset = 0;

  bool IsEmpty() const { return node == nullptr; }
  bool operator==(const SvgTextPoint&) const = default;
};

/// text and textArea: the elements whose content is laid out as one.
bool SvgIsTextRoot(const HtmlElement& element);
/// The elements inside text whose characters are laid out.
bool SvgIsTextContent(const HtmlElement& element);
/// The nearest text root at or above the element.
HtmlElement* SvgFindTextRoot(HtmlElement* element);
/// Whether the element's text is edited in place: its text root has editable="simple".
bool SvgIsEditableText(const HtmlElement& element);

/// Calls `visit` with every piece of text that a root lays out, in document order: text nodes with their text,
/// tref elements with the text of the element they name, and tbreak elements with no text. `preserve` tells whether
/// xml:space keeps the piece's white space.
void SvgForEachTextLeaf(HtmlElement& root,
                        const std::function<void(HtmlElement& leaf, WideView text, bool preserve)>& visit);
/// The characters that layout shows from `from` up to `to`, white space collapsed as layout does; a tbreak gives a
/// line feed. Empty points stand for the start and the end of the root.
WideString SvgCollectText(HtmlElement& root, SvgTextPoint from, SvgTextPoint to);
/// Whether `a` comes before `b` in document order.
bool SvgTextPointPrecedes(SvgTextPoint a, SvgTextPoint b);

/// Lays out the characters of a text or textArea element, with those of its tspan, tref, textPath and a
/// descendants: x, y, dx, dy and rotate per character, chunks placed by their text-anchor in the order that the
/// bidirectional algorithm gives, spacing, textLength, baseline shifts, vertical writing, glyphs along paths and,
/// in a textArea, lines broken to its width. Glyphs come from the document's own fonts, the system font that the
/// style names or the built-in fonts. Each element's glyphs are drawn with its own paint, the document's text
/// selection highlighted and the caret of edited text drawn. In hit tests the character under the point becomes
/// the selection's pending point. With no canvas nothing is drawn. `box` gets the cells of the glyphs.
[[nodiscard]] Status SvgDrawText(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box);

}  // namespace torvi
