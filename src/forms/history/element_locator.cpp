// Finding an element again by its place among the siblings that markup made.

#include "forms/history/element_locator.h"

#include <algorithm>

#include "document/html_element.h"

namespace torvi {
namespace {

/// Only what the parser made counts, so that scripts that add elements again do not shift the places.
bool IsFromMarkup(const HtmlElement& element) {
  // Implied elements count too, such as the TBODY that the parser adds to a table, because parsing
  // the same markup makes them again.
  return element.insertion_kind() == InsertionKind::Markup || element.insertion_kind() == InsertionKind::Implied;
}

int TextLength(const HtmlElement& text) { return static_cast<int>(text.CountTextLength()); }

/// The first text of the run that `text` belongs to.
const HtmlElement& RunStart(const HtmlElement& text) {
  // Treating adjacent texts as one run makes a place in it independent of how the run is cut into
  // elements.
  const HtmlElement* start = &text;
  while (const HtmlElement* previous = start->PrevSiblingActual()) {
    if (!previous->IsTextOrGroup()) break;
    start = previous;
  }
  return *start;
}

}  // namespace

bool ElementLocator::ElementLocatorStep::Describes(const HtmlElement& element) const {
  if (IsText()) return element.IsTextOrGroup();
  if (element.type() != type || element.ns_type() != ns_type) return false;
  // All elements of unknown type share one type value, so only the name tells them apart.
  return type != ElementType::Unknown || element.GetName() == name;
}

// `offset` comes in counted from the start of the element and, for text, goes out counted from the
// start of its run.
ElementLocator::ElementLocatorStep ElementLocator::StepFor(const HtmlElement& element, int& offset) {
  ElementLocatorStep step;
  step.ns_type = element.ns_type();
  step.type = element.IsTextOrGroup() ? ElementType::Text : element.type();
  if (step.type == ElementType::Unknown) step.name = element.GetName();
  if (step.IsText()) {
    // For texts "abc", "de" and "fgh", offset 1 in the third becomes 3 + 2 + 1 = 6.
    const HtmlElement& start = RunStart(element);
    for (const HtmlElement* each = &start; each != &element; each = each->NextSiblingActual())
      offset += TextLength(*each);
    step.offset = offset;
    // Runs before this one.
    for (const HtmlElement* each = start.PrevSiblingActual(); each; each = each->PrevSiblingActual())
      if (each->IsTextOrGroup() && &RunStart(*each) == each) ++step.index;
    return step;
  }
  // For a P that follows a P and a DIV from markup, the index is 1; a P that a script put between
  // them is not counted.
  for (const HtmlElement* each = element.PrevSiblingActual(); each; each = each->PrevSiblingActual())
    if (IsFromMarkup(*each) && step.Describes(*each)) ++step.index;
  return step;
}

// The steps are gathered from the element upwards and then reversed, so that Resolve can descend.
// The root gets no step, so a locator made from the root is empty.
ElementLocator::ElementLocator(const HtmlElement& element, int offset) {
  for (const HtmlElement* each = &element; each && !each->IsRoot(); each = each->ParentActual()) {
    int level_offset = each == &element ? offset : 0;
    steps_.push_back(StepFor(*each, level_offset));
  }
  std::ranges::reverse(steps_);
}

std::optional<ElementLocator::Position> ElementLocator::Resolve(HtmlElement& root) const {
  if (steps_.empty()) return std::nullopt;
  HtmlElement* current = &root;
  for (const ElementLocatorStep& step : steps_) {
    int seen = 0;
    HtmlElement* found = nullptr;
    for (HtmlElement* child = current->FirstChildActual(); child && !found; child = child->NextSiblingActual()) {
      // A run counts once, at its first text, and whether markup made it is not asked.
      const bool counts = step.IsText() ? child->IsTextOrGroup() && &RunStart(*child) == child
                                        : IsFromMarkup(*child) && step.Describes(*child);
      // `seen` grows only for children that count: with index 2, two are passed over and the third
      // is taken.
      if (counts && seen++ == step.index) found = child;
    }
    if (!found) return std::nullopt;
    current = found;
  }
  const ElementLocatorStep& last = steps_.back();
  if (!last.IsText()) return Position{current, 0};

  // Within the run, the text that holds the offset; an offset at the run's end stays in its last text.
  int offset = last.offset;
  for (HtmlElement* text = current; text && text->IsTextOrGroup(); text = text->NextSiblingActual()) {
    const HtmlElement* next = text->NextSiblingActual();
    // With texts "abcd", "ef" and "gh", offset 6 becomes 2 and then 0, which gives the start of
    // "gh". If the run is now shorter, the offset is cut to the end of its last text.
    if (offset < TextLength(*text) || !next || !next->IsTextOrGroup())
      return Position{text, std::min(offset, TextLength(*text))};
    offset -= TextLength(*text);
  }
  return Position{current, 0};
}

bool ElementLocator::Matches(const HtmlElement& element) const {
  if (steps_.empty() || element.IsTextOrGroup()) return false;
  const HtmlElement* each = &element;
  // Compares from the element upwards, so a mismatch near the element ends the search early.
  for (auto step = steps_.rbegin(); step != steps_.rend(); ++step, each = each->ParentActual()) {
    if (!each || each->IsRoot()) return false;
    int offset = 0;
    const ElementLocatorStep found = StepFor(*each, offset);
    if (!step->Describes(*each) || found.index != step->index) return false;
  }
  // All steps are used up, so the next parent has to be the root; otherwise a deeper element with
  // the same last steps would match too.
  return each && each->IsRoot();
}

}  // namespace torvi
