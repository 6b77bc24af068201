/*
 * Turns an element and its computed style into a box in a fixed order of choices: a line break
 * first, then replaced content, then a part of a table, and last the content that the display
 * value asks for. The content, or its absence, then decides with position and float which box is
 * put around it. The tree flags are read off the finished box. The choice of a scrollable
 * container and the clips_overflow flag rest on the same test, so that they agree.
 */
#include "layout/cascade/box_factory.h"

#include "document/html_element.h"
#include "layout/boxes/absolute_positioned_box.h"
#include "layout/boxes/inline_content_box.h"
#include "layout/content/button_container.h"
#include "layout/content/marquee_container.h"
#include "layout/content/scrollable_container.h"
#include "layout/replaced/replaced_content_factory.h"
#include "layout/tables/table_boxes.h"
#include "layout/tables/table_content.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

bool MayBeReplaced(const HtmlElement& element) {
  using enum ElementType;
  return element.IsAnyOf(Img, Input, Select, Keygen, Textarea, Object, Embed, Applet, Iframe, Canvas,
                         SvgElementType::Svg);
}

// CSS 2.1 §11.1.1: the overflow of the root element, or else of BODY, applies to the view.
bool ClipsOwnOverflow(const HtmlElement& element, const LayoutProperties& style) {
  if (style.display == Display::WapMarquee) return true;
  // The drawing cuts a foreignObject's content to its area.
  if (!style.ClipsOverflow() || element.IsRoot() || element.parent()->IsRoot() || IsForeignContentRoot(element))
    return false;
  // The parent must already have its box here, as its style is read. With HTML visible and BODY
  // hidden this yields false, and the view takes the overflow; if HTML clips too, BODY keeps its
  // own.
  const HtmlElement& parent = *element.parent();
  const bool is_body = element.IsMatchingType(ElementType::Body) && parent.IsMatchingType(ElementType::Html);
  return !is_body || parent.layout_box()->style().ClipsOverflow();
}

/// Null for an inline element.
std::unique_ptr<LayoutContent> CreateContentByDisplay(const HtmlElement& element, const LayoutProperties& style) {
  // Asked before the display, so that even an inline button gets a container and not the null that
  // stands for inline.
  if (element.IsMatchingType(ElementType::Button)) return std::make_unique<ButtonContainer>();
  if (style.display == Display::Inline) return nullptr;
  if (style.display == Display::WapMarquee) return std::make_unique<MarqueeContainer>();
  // A table comes before the overflow test and so never becomes a scrollable container, though its
  // clips_overflow flag can still be set.
  if (IsTable(style.display)) return std::make_unique<TableContent>();
  if (ClipsOwnOverflow(element, style)) return std::make_unique<ScrollableContainer>();
  return std::make_unique<Container>();
}

std::unique_ptr<LayoutBox> CreateBoxAround(HtmlElement& element, StyleRef style,
                                           std::unique_ptr<LayoutContent> content) {
  if (!content) return std::make_unique<InlineContentBox>(element, std::move(style));
  if (style->IsAbsolutelyPositioned()) {
    return std::make_unique<AbsolutePositionedBox>(element, std::move(style), std::move(content));
  }
  // Replaced content cannot be a part of a table, and is inline instead.
  const bool is_inline = IsInlineLevel(style->display) || IsInsideTable(style->display);
  // The kind is settled before the style is moved away in the next statement. Float wins over
  // inline: a floated image with an inline-level display becomes a Float, not an InlineBlock.
  const BoxKind kind = style->IsFloating() ? BoxKind::Float : is_inline ? BoxKind::InlineBlock : BoxKind::Block;
  return std::make_unique<VerticalBox>(kind, element, std::move(style), std::move(content));
}

void SetTreeFlags(LayoutBox& box, const HtmlElement& element) {
  const bool can_clip = box.GetContainer() || box.GetTableContent();
  LayoutBox::TreeFlags& flags = box.tree_flags();
  flags.clips_overflow = can_clip && ClipsOwnOverflow(element, box.style());
  // The root is tested before its parent is followed.
  flags.is_formatting_root = box.kind() != BoxKind::Block || !box.GetContainer() || flags.clips_overflow ||
                             element.IsRoot() || element.parent()->IsRoot() || IsForeignContentRoot(element) ||
                             element.IsAnyOf(ElementType::Fieldset, ElementType::Legend, ElementType::Button);
}

}  // namespace

std::unique_ptr<LayoutBox> CreateLayoutBox(LayoutContext& context, HtmlElement& element, StyleRef style,
                                           std::unique_ptr<LayoutContent>& previous, bool runs_in) {
  // A BR that floats or is positioned falls through and is treated like other elements.
  if (element.IsMatchingType(ElementType::Br) && style->IsInFlow()) {
    return std::make_unique<BareBox>(BoxKind::LineBreak, element, std::move(style));
  }
  ContentChoice choice;
  if (MayBeReplaced(element) && !style->HasContent())
    choice = ChooseReplacedContent(context, element, *style, previous);
  if (choice.no_box) return nullptr;

  std::unique_ptr<LayoutBox> box;
  // Replaced content has priority over the table part: an image with a table-cell display goes to
  // CreateBoxAround.
  if (!choice.content && IsInsideTable(style->display)) {
    box = CreateTablePartBox(element, std::move(style));
  } else {
    // A run-in leaves the content null, which CreateBoxAround takes as a request for an inline
    // box.
    if (!choice.content && !runs_in) choice.content = CreateContentByDisplay(element, *style);
    box = CreateBoxAround(element, std::move(style), std::move(choice.content));
  }
  if (box) SetTreeFlags(*box, element);
  return box;
}

// For z-index and opacity only a threshold counts: z-index 1 to 2 or opacity 200 to 100 keeps the
// box, while auto to 0 or 255 to 254 does not.
bool CanKeepBox(const LayoutProperties& before, const LayoutProperties& after) {
  return before.display == after.display && before.position == after.position &&
         before.IsFloating() == after.IsFloating() && before.ClipsOverflow() == after.ClipsOverflow() &&
         before.z_index.has_value() == after.z_index.has_value() && (before.opacity < 255) == (after.opacity < 255) &&
         before.content == after.content && (!after.HasContent() || before.quotes == after.quotes) &&
         before.border_collapse == after.border_collapse && before.access_keys == after.access_keys;
}

}  // namespace torvi
