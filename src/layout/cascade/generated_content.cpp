// The elements that BoxBuilder makes for ::before, ::after, ::first-letter and the content property.

#include <optional>

#include "display/text/word_scanner.h"
#include "document/document_profile.h"
#include "document/html_element.h"
#include "foundation/unicode/character_class.h"
#include "layout/cascade/box_builder.h"
#include "layout/cascade/style_cache.h"
#include "layout/cascade/table_wrappers.h"
#include "layout/content/container.h"
#include "layout/layout_context.h"
#include "layout/layout_workplace.h"
#include "layout/text/text_box.h"
#include "style/counter_list.h"
#include "style/layout_cascade_entry.h"
#include "style/layout_properties.h"
#include "text/unicode/text_boundaries.h"

namespace torvi {
namespace {

std::unique_ptr<HtmlElement> MakePseudoElement(DocumentProfile& profile, GeneratedRole role) {
  std::unique_ptr<HtmlElement> element = MakeGeneratedElement(profile, ElementType::Span);
  element->set_generated_role(role);
  return element;
}

void AppendGenerated(HtmlElement& parent, std::unique_ptr<HtmlElement> piece) {
  piece->SetFlag({ElementFlag::GeneratedText, ElementFlag::NeedsLayout});
  parent.AppendChild(std::move(piece));
}

void AppendText(HtmlElement& parent, WideView text) {
  AppendGenerated(parent, HtmlElement::ConstructText(text, {}, InsertionKind::Generated));
}

// CSS 2.1 §5.12.2
bool IsLetterPunctuation(char32_t c) {
  return UniIsPunct(c) || IsInClasses(c, CharClass::FinalQuote, CharClass::InitialQuote);
}

// `next` reads one code point ahead and `index` catches up only after punctuation. In `("Ab` from
// 0, the index goes to 1 and 2; A moves only `next`, so 2 is returned.
size_t SkipPunctuation(WideView text, size_t index) {
  for (size_t next = index; next < text.size() && IsLetterPunctuation(NextCodePoint(text, next));) index = next;
  return index;
}

/// Where the first letter, with the punctuation around it, starts and ends; nothing if the text has none.
std::optional<std::pair<size_t, size_t>> FindFirstLetter(WideView text) {
  // For two spaces followed by `"Hi`, the start is 2, the quotation mark moves the end to 3 and H
  // moves it to 4, which gives 2 and 4. An empty text, or one of only spaces and punctuation,
  // gives nothing.
  size_t start = 0;
  while (start < text.size() && IsCollapsibleSpaceOnly(text.substr(start, 1))) ++start;
  size_t end = SkipPunctuation(text, start);
  if (end == text.size() || UniIsSpace(text[end])) return std::nullopt;
  // A whole code point is taken first, so that a surrogate pair is not split; the loop then adds
  // the marks that combine with it.
  NextCodePoint(text, end);
  while (end < text.size() && !IsGraphemeBoundary(text[end - 1], text[end])) ++end;
  return std::pair(start, SkipPunctuation(text, end));
}

/// The first thing with content on the first formatted line below `box`, or the box that keeps it from having one.
LayoutBox* FindFirstContent(const LayoutBox& box) {
  for (LayoutBox* child = box.FirstChildBox(); child; child = child->NextSiblingBox()) {
    // An existing first letter is returned even if it floats, hence the test before the one for
    // floats. ApplyFirstLetter sees that it is no text box and makes no second one.
    if (child->GetElement()->generated_role() == GeneratedRole::FirstLetter) return child;
    if (child->IsFloatingBox() || child->IsAbsolutePositionedBox()) continue;
    if (child->IsTextBox() && IsCollapsibleSpaceOnly(child->GetElement()->GetText())) continue;
    // Inline boxes and block containers are searched inside, and if they hold nothing the search
    // goes on with their next sibling. Other boxes, such as a table or a line break, are returned
    // themselves and so end the search.
    const bool is_transparent =
        child->IsInlineContentBox() || (child->kind() == BoxKind::Block && child->GetContainer());
    if (LayoutBox* found = is_transparent ? FindFirstContent(*child) : child) return found;
  }
  return nullptr;
}

}  // namespace

/// A first letter is made anew each time that its parent is visited; the others stay as long as their owner's box.
void BoxBuilder::RemoveStaleGeneratedElements(HtmlElement& element, bool all) {
  if (all) UnwrapTableParts(context_, element);
  for (HtmlElement *child = element.first_child(), *next; child; child = next) {
    // Taken now, because the child may be freed below.
    next = child->next();
    // Gives the text back the part that ApplyFirstLetter had handed to the first letter, so that
    // the letter can be sought in the whole text again.
    if (LayoutBox* box = child->layout_box(); box && box->IsTextBox()) box->AsTextBox()->SetSkippedLength(0);
    if (!child->IsGenerated() || (!all && child->generated_role() != GeneratedRole::FirstLetter)) continue;
    // A first letter, and a link that stands for an area of an image map, is given its text before its box.
    const bool is_map_link = element.IsGenerated() && element.IsMatchingType(ElementType::A);
    if (is_map_link || element.generated_role() == GeneratedRole::FirstLetter) continue;
    changed_widely_ = true;
    child->RemoveAndFree(context_.frames_doc);
  }
}

void BoxBuilder::UpdatePseudoElement(HtmlElement& owner, GeneratedRole role, bool wanted) {
  HtmlElement* pseudo = owner.first_child();
  while (pseudo && pseudo->generated_role() != role) pseudo = pseudo->next();
  if (!wanted) {
    if (!pseudo) return;
    changed_widely_ = true;
    return pseudo->RemoveAndFree(context_.frames_doc);
  }
  // A new element goes to the end at first, which already suits ::after; ::before is moved to the
  // front below.
  if (!pseudo) pseudo = &owner.AppendChild(MakePseudoElement(*context_.profile, role));

  // Content may have been inserted beyond it since.
  HtmlElement* edge = role == GeneratedRole::Before ? owner.first_child() : owner.last_child();
  // Without this return, the element would be unlinked and then inserted next to itself. This also
  // covers an owner with no other child.
  if (edge == pseudo) return;
  pseudo->Unlink();
  if (role == GeneratedRole::Before) {
    pseudo->InsertBefore(*edge);
  } else {
    pseudo->InsertAfter(*edge);
  }
}

void BoxBuilder::FillWithContent(HtmlElement& element) {
  const GeneratedRole role = element.generated_role();
  const PseudoElement pseudo = role == GeneratedRole::Before  ? PseudoElement::Before
                               : role == GeneratedRole::After ? PseudoElement::After
                                                              : PseudoElement::None;
  // Counters and attributes are resolved for the owner of a pseudo-element, but the style is that
  // of the element itself, whose box must therefore exist by now.
  HtmlElement& owner = pseudo == PseudoElement::None ? element : *element.parent();
  const LayoutProperties& style = element.layout_box()->style();
  for (const GeneratedPiece& piece : context_.workplace->counters().ResolveContent(owner, pseudo, style)) {
    if (!piece.image) {
      AppendText(element, piece.text);
      continue;
    }
    std::unique_ptr<HtmlElement> image = MakeGeneratedElement(*context_.profile, ElementType::Img);
    image->SetAttr(HtmlAttr::Alt, AttrValue::Text(u""));
    image->SetAttr(piece.image.IsSkin() ? AttrKey(InternalAttr::SkinImageName) : AttrKey(HtmlAttr::Src),
                   AttrValue::Text(piece.image.Address()));
    AppendGenerated(element, std::move(image));
  }
}

/// The first line of a block may be that of its first child, and so on.
void BoxBuilder::ApplyFirstLine(LayoutBox& block) {
  // Cleared before the test, so that no old style stays behind when the rule no longer applies.
  // The block must have a container.
  block.GetContainer()->SetFirstLineStyle({});
  if (!block.style().has_first_line) return;
  // Goes down through the first child that is neither floating nor positioned, as long as that is
  // a block. For a DIV that holds a float and then a P with text, the DIV and the P get the style
  // and the text ends the walk. A nested block with a first-line rule of its own keeps that style,
  // but the walk still passes through it.
  for (LayoutBox* box = &block; box && box->GetContainer();) {
    if (box == &block || !box->style().has_first_line) {
      LayoutProperties props;
      props.ComputePseudoElement(*block.GetElement(), PseudoElement::FirstLine, box->style(), *context_.profile);
      box->GetContainer()->SetFirstLineStyle(context_.workplace->styles().Share(props));
    }
    box->SetNeedsLayout();
    box->tree_flags().on_first_line = box != &block;
    box = box->FirstChildBox();
    while (box && (box->IsFloatingBox() || box->IsAbsolutePositionedBox())) box = box->NextSiblingBox();
    if (box && box->kind() != BoxKind::Block) break;
  }
}

void BoxBuilder::ApplyFirstLetter(LayoutBox& block, Level& level) {
  LayoutBox* first = FindFirstContent(block);
  if (!first || !first->IsTextBox()) return;
  HtmlElement& text = *first->GetElement();
  const auto range = FindFirstLetter(text.GetText());
  if (!range) return;

  // The tree takes over ownership with the insertion on the next line;
  // RemoveStaleGeneratedElements frees the letter on a later visit.
  HtmlElement& letter = *MakePseudoElement(*context_.profile, GeneratedRole::FirstLetter).release();
  letter.InsertBefore(text);
  AppendText(letter, text.GetText().substr(range->first, range->second - range->first));
  // Counted from the start of the text and not from that of the letter, so that leading white
  // space is skipped too. With two spaces and `"Hi`, the letter shows `"H` and the text goes on at
  // 4 with the i.
  first->AsTextBox()->SetSkippedLength(range->second);

  // The text may lie deeper than the block, so the letter needs a level for the text's own parent.
  // It has no box yet, hence Rebuild.
  Level parent{level.entry.DescendTo(*context_.profile, *text.parent()),
               first->ParentBox(),
               first->style_ref(),
               Force::Rebuild,
               level.depth,
               false};
  UpdateElement(letter, parent);
  // Goes from the inside out, since each box sums up the flags of its children. The block itself
  // is left out.
  for (LayoutBox* box = parent.box; box != &block; box = box->ParentBox()) {
    box->SetNeedsLayout();
    box->tree_flags().on_first_line = true;
    SummarizeChildren(*box);
  }
}

}  // namespace torvi
