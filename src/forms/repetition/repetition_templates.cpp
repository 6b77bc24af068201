// Repetition templates and their blocks: counting, copying with the index written in, moving, removing, buttons.

#include "forms/repetition/repetition_templates.h"

#include <algorithm>
#include <array>

#include "document/document_context.h"
#include "document/document_events.h"
#include "document/document_rendering.h"
#include "document/element_script_environment.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/attribute_access.h"
#include "document/tree/element_range.h"
#include "forms/document_forms.h"
#include "forms/form_elements.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"

namespace torvi {
namespace {

/// Loops that make blocks stop here, whatever the attributes ask.
constexpr int kMaxBlocksPerCall = 1000;
/// Nine digits always fit an int.
constexpr size_t kMaxRepeatIndexDigits = 9;

// A fallback of -1 stands for "no repeat-min". EnforceRepeatMin treats it like 0 and adds nothing.
int RepeatMin(const HtmlElement& element) { return element.GetNumberAttr(HtmlAttr::RepeatMin, -1); }
// A negative result means no limit, while 0 is a real limit under which no block can be added.
// Callers therefore test the sign before they compare.
int RepeatMax(const HtmlElement& element) { return element.GetNumberAttr(HtmlAttr::RepeatMax, -1); }

bool HasTemplate(const HtmlElement* element) { return element && ElementIsRepetitionTemplate(*element); }

/// Whether the block counts for the template as a sibling of it.
bool BlockCountsFor(const HtmlElement& block, WideView template_id, bool loose) {
  // An explicit repeat-template decides alone, by its id, wherever the block stands among the
  // siblings. Without that attribute the block counts only while `loose` holds, which the callers
  // end at the first other template they pass.
  if (!ElementIsRepetitionBlock(block)) return false;
  const std::optional<WideView> named = block.FindTextAttr(HtmlAttr::RepeatTemplate);
  return named ? *named == template_id : loose;
}

// What one backward walk from a template finds out. AddRepetitionBlock needs all three values, the
// other callers only the count.
struct PrecedingBlocks {
  int count = 0;
  // Empty until the first block is found. The walk also uses that to know whether the insertion
  // point may still move.
  std::optional<int> largest_index;
  HtmlElement* insertion_point = nullptr;  ///< New blocks go before it.
};

/// The template's blocks before it, by the raw sibling links.
PrecedingBlocks CountBlocksBeforeTemplate(HtmlElement& repetition_template) {
  PrecedingBlocks result{.insertion_point = &repetition_template};
  bool loose = true;
  // The walk goes on to the first sibling even after another template, because a block further
  // back may still name this template by id.
  for (HtmlElement* sibling = repetition_template.previous(); sibling; sibling = sibling->previous()) {
    if (BlockCountsFor(*sibling, repetition_template.GetId(), loose)) {
      ++result.count;
      const int index = GetRepeatIndex(*sibling);
      // The first index found seeds the maximum, so blocks -5 and -3 give -3 and not 0.
      result.largest_index = std::max(result.largest_index.value_or(index), index);
      continue;
    }
    // From here back, blocks without a repeat-template belong to the template just passed.
    if (ElementIsRepetitionTemplate(*sibling)) loose = false;
    // Nodes between the template and its nearest block are stepped over, so with "block 0, text,
    // template" the new block lands before the text, right behind block 0. When the template has
    // no blocks before it, the point ends at the parent's first child.
    if (!result.largest_index) result.insertion_point = sibling;
  }
  return result;
}

// The forward counterpart of the count above, used only for repeat-min. No index or insertion
// point is taken from here, since new blocks go before the template unless a place is given.
int CountBlocksAfterTemplate(const HtmlElement& repetition_template) {
  int count = 0;
  bool loose = true;
  for (const HtmlElement* sibling = repetition_template.next(); sibling; sibling = sibling->next()) {
    if (BlockCountsFor(*sibling, repetition_template.GetId(), loose))
      ++count;
    else if (ElementIsRepetitionTemplate(*sibling))
      loose = false;
  }
  return count;
}

// Asks each block among the siblings for its template, so blocks on both sides of the template can
// count. AddRepetitionBlock measures repeat-max by the preceding blocks alone, so the two numbers
// can differ.
int CountBlocksOfTemplate(DocumentParts& document, HtmlElement& repetition_template) {
  const HtmlElement* parent = repetition_template.parent();
  if (!parent) return 0;
  return static_cast<int>(std::ranges::count_if(Children(*parent), [&](const HtmlElement& sibling) {
    return ElementIsRepetitionBlock(sibling) && GetTemplateOfBlock(document, sibling) == &repetition_template;
  }));
}

/// Writes the index in place of "[id]" and its other bracketings in every text attribute of the subtree.
void WriteIndexIntoAttributes(HtmlElement& block, const DocumentContext& context, WideView id, int index) {
  // Either opener pairs with either closer, which makes four spellings. For id "row" and index 3,
  // a name "qty[row]" becomes "qty3".
  static constexpr std::array<char16_t, 2> kOpeners = {u'[', u'\u02D1'};
  static constexpr std::array<char16_t, 2> kClosers = {u']', u'\u00B7'};
  const WideString number = Format(u"%d", index);
  for (HtmlElement& element : Subtree(block)) {
    // The subtree also holds nodes that are not elements, such as text, and these have no
    // attributes to rewrite.
    if (!element.IsElement()) continue;
    for (char16_t opener : kOpeners)
      for (char16_t closer : kClosers)
        ReplaceInAttributes(element, context, Concat(WideView(&opener, 1), id, WideView(&closer, 1)), number);
  }
}

// An empty id would turn the marker into a bare "[]" and rewrite names such as "items[]". An id
// that holds one of the bracket characters would make the markers ambiguous.
bool IdAllowsRewriting(WideView id) { return !id.empty() && id.find_first_of(u"[]\u00B7\u02D1") == WideView::npos; }

// Tops the template up after a removal. With repeat-min 3, one block before and one after,
// `missing` is 1. When there are already enough blocks it is zero or negative and the loop does
// not run.
void EnforceRepeatMin(DocumentParts& document, HtmlElement& repetition_template) {
  const int minimum = RepeatMin(repetition_template);
  if (minimum <= 0) return;
  const int before = CountBlocksBeforeTemplate(repetition_template).count;
  if (before >= minimum) return;
  int missing = std::min(minimum - before - CountBlocksAfterTemplate(repetition_template), kMaxBlocksPerCall);
  for (HtmlElement* added = nullptr; missing > 0; --missing) {
    // AddRepetitionBlock reports STATUS_OK with a null block once repeat-max is reached, so the
    // null has to end the loop as well as an error.
    if (IsError(AddRepetitionBlock(document, repetition_template, nullptr, std::nullopt, &added)) || !added) return;
  }
}

/// The template and the block that a button acts on.
struct RepetitionTarget {
  // May be null even when `block` is set, if the block names no existing template and none follows
  // it.
  HtmlElement* repetition_template = nullptr;
  HtmlElement* block = nullptr;
};

RepetitionTarget FindRepetitionTarget(DocumentParts& document, const HtmlElement& button) {
  // A button that names a template gets no block, even if it stands inside one. Its Add then puts
  // the block at the usual insertion point, and Remove and the moves have nothing to act on.
  if (HtmlElement* named = GetTemplateOfButton(document, button)) return {named, nullptr};
  // The innermost enclosing block wins, so in nested repetitions a button acts on the nearest
  // level.
  for (HtmlElement& ancestor : Ancestors(button))
    if (ElementIsRepetitionBlock(ancestor)) return {GetTemplateOfBlock(document, ancestor), &ancestor};
  return {};
}

/// Whether another block lies before (or after) the block, before any template.
bool HasNeighbourBlock(const HtmlElement& block, bool before) {
  // Stops at a template just as MoveRepetitionBlock does, so a move button is enabled only where
  // there is a block to pass.
  for (const HtmlElement* sibling = before ? block.PrevSiblingActual() : block.NextSiblingActual(); sibling;
       sibling = before ? sibling->PrevSiblingActual() : sibling->NextSiblingActual()) {
    if (ElementIsRepetitionTemplate(*sibling)) return false;
    if (ElementIsRepetitionBlock(*sibling)) return true;
  }
  return false;
}

// Compares addresses and never reads `element`, so it also answers for a pointer whose element may
// have gone since it was stored. It walks the whole tree when there is no match.
bool IsStillInDocument(DocumentParts& document, const HtmlElement* element) {
  HtmlElement* root = DocumentContext(&document).rendering->GetDocRoot();
  return root && std::ranges::any_of(ActualSubtree(*root), [&](const HtmlElement& each) { return &each == element; });
}

}  // namespace

std::optional<int> ParseRepeatIndex(WideView text) {
  const bool negative = text.starts_with(u'-');
  const WideView digits = text.substr(negative ? 1 : 0);
  // Rejects "", "-", "+3" and " 3", and anything over nine digits even if the extra ones are
  // leading zeros. The length limit keeps the sum below from overflowing.
  if (digits.empty() || digits.size() > kMaxRepeatIndexDigits || !std::ranges::all_of(digits, IsAsciiDigit))
    return std::nullopt;
  int value = 0;
  // For "-12" the value goes 0, 1, 12 and is negated at the end.
  for (char16_t c : digits) value = value * 10 + (c - u'0');
  return negative ? -value : value;
}

bool ElementIsRepetitionTemplate(const HtmlElement& element) {
  // The value must be exactly "template", in lower case, and the element must be an HTML one.
  const std::optional<WideView> repeat = element.IsHtml() ? element.FindTextAttr(HtmlAttr::Repeat) : std::nullopt;
  return repeat && *repeat == u"template";
}

// Templates and blocks share the repeat attribute, so an element cannot be both at once.
bool ElementIsRepetitionBlock(const HtmlElement& element) {
  const std::optional<WideView> repeat = element.IsHtml() ? element.FindTextAttr(HtmlAttr::Repeat) : std::nullopt;
  return repeat && ParseRepeatIndex(*repeat).has_value();
}

// A real index of 0 and a missing or malformed one look alike here. Callers that must tell them
// apart ask ElementIsRepetitionBlock first.
int GetRepeatIndex(const HtmlElement& element) {
  const std::optional<WideView> repeat = element.FindTextAttr(HtmlAttr::Repeat);
  return repeat ? ParseRepeatIndex(*repeat).value_or(0) : 0;
}

HtmlElement* GetTemplateOfBlock(DocumentParts& document, const HtmlElement& block) {
  // Once the attribute is present there is no fallback to the siblings. A name that finds no
  // element, or one that is not a template, gives null.
  if (const std::optional<WideView> id = block.FindTextAttr(HtmlAttr::RepeatTemplate)) {
    const LogicalDocument* tree = DocumentContext(&document).logical_document;
    HtmlElement* named = tree ? tree->GetElementById(*id) : nullptr;
    return HasTemplate(named) ? named : nullptr;
  }
  for (HtmlElement* sibling = block.NextSiblingActual(); sibling; sibling = sibling->NextSiblingActual())
    if (ElementIsRepetitionTemplate(*sibling)) return sibling;
  return nullptr;
}

// Compares the ids of the two elements and never looks one up in the document, so it needs no
// document. An empty repeat-template attribute matches no template, not even one without an id.
bool RepetitionBlockBelongsTo(const HtmlElement& block, const HtmlElement& repetition_template) {
  if (!ElementIsRepetitionBlock(block) || !ElementIsRepetitionTemplate(repetition_template)) return false;
  if (const std::optional<WideView> id = block.FindTextAttr(HtmlAttr::RepeatTemplate))
    return !id->empty() && *id == repetition_template.GetId();
  for (const HtmlElement* sibling = block.NextSiblingActual(); sibling; sibling = sibling->NextSiblingActual())
    if (ElementIsRepetitionTemplate(*sibling)) return sibling == &repetition_template;
  return false;
}

void RepetitionTemplateSetIndex(HtmlElement& repetition_template, int index) {
  // The number lives on the template under an internal attribute. AddRepetitionBlock reads and
  // updates it there and strips it from the copies.
  repetition_template.SetAttr(InternalAttr::RepetitionTemplateNextIndex, AttrValue::Number(index));
}

// Null covers a missing attribute, an unknown id and an element that is not a template.
// FindRepetitionTarget then turns to the enclosing block.
HtmlElement* GetTemplateOfButton(DocumentParts& document, const HtmlElement& button) {
  const std::optional<WideView> id = button.FindTextAttr(HtmlAttr::Template);
  const LogicalDocument* tree = DocumentContext(&document).logical_document;
  HtmlElement* named = id && tree ? tree->GetElementById(*id) : nullptr;
  return HasTemplate(named) ? named : nullptr;
}

// Chooses an index, checks repeat-max, makes a detached copy of the template, turns that copy into
// a block, and only then inserts it and raises the event. The copy is complete before it enters
// the tree, so nobody there meets a second template with the same id.
Status AddRepetitionBlock(DocumentParts& document, HtmlElement& repetition_template, HtmlElement* after,
                          std::optional<int> requested, HtmlElement** added) {
  if (added) *added = nullptr;
  if (!repetition_template.parent()) return STATUS_ERROR;
  const PrecedingBlocks preceding = CountBlocksBeforeTemplate(repetition_template);
  int index = repetition_template.GetNumberAttr(InternalAttr::RepetitionTemplateNextIndex, 0);
  // The new index is above all preceding ones: with a stored 2 and blocks 0, 1 and 4 it becomes 5.
  // The stored number alone decides when no block precedes.
  if (preceding.count > 0 && preceding.largest_index && *preceding.largest_index >= index)
    index = *preceding.largest_index + 1;
  const int maximum = RepeatMax(repetition_template);
  // Success without a block: `*added` stays null and the stored index is left as it was.
  if (maximum >= 0 && preceding.count >= maximum) return STATUS_OK;
  // A request can only raise the index. Asking for 3 when 5 is next still gives 5.
  if (requested && *requested > index) index = *requested;
  RepetitionTemplateSetIndex(repetition_template, index);

  DocumentProfile* profile = DocumentContext(&document).profile;
  std::unique_ptr<HtmlElement> block = HtmlElement::ConstructCopy(profile, repetition_template);
  block->CopyChildren(profile, repetition_template);
  block->set_insertion_kind(InsertionKind::Secondary);
  // Overwriting "template" with a number is what makes the copy a block.
  block->SetAttr(HtmlAttr::Repeat, AttrValue::Text(Format(u"%d", index)));
  // These attributes steer a template, and so does the stored next index removed below.
  for (HtmlAttr removed : {HtmlAttr::RepeatStart, HtmlAttr::RepeatMin, HtmlAttr::RepeatMax}) block->RemoveAttr(removed);
  block->RemoveAttr(InternalAttr::RepetitionTemplateNextIndex);
  const WideString id(repetition_template.GetId());
  const DocumentContext context(&document);
  // Runs over the block itself as well as its descendants, so markers in the block's own
  // attributes are filled in too.
  if (IdAllowsRewriting(id)) WriteIndexIntoAttributes(*block, context, id, index);
  // Ties the block to its template by id, so the link no longer depends on where the block stands.
  // For a template without an id only the sibling order links the two.
  if (!id.empty()) block->SetAttr(HtmlAttr::RepeatTemplate, AttrValue::Text(id));
  // The id must stay with the template, or GetElementById could find the block in its place.
  block->RemoveAttr(HtmlAttr::Id);

  // From here the tree owns the block and not this function.
  HtmlElement& inserted = *block.release();
  if (after)
    inserted.InsertAfterAndNotify(context, *after);
  else
    inserted.InsertBeforeAndNotify(context, *preceding.insertion_point);
  // The event goes to the template and carries the block, which is already in its place.
  DocumentContext(&document).rendering->GetEvents().HandleEvent(DomEventType::Added, repetition_template, &inserted);
  if (added) *added = &inserted;
  return STATUS_OK;
}

void MoveRepetitionBlock(DocumentParts& document, HtmlElement& block, int distance) {
  // Fetched before the block is unlinked, since appending needs the parent afterwards.
  HtmlElement* parent = block.parent();
  if (distance == 0 || !parent) return;
  HtmlElement* before = nullptr;  // The block goes before this sibling; null appends it.
  if (distance < 0) {
    HtmlElement* passed = nullptr;
    for (HtmlElement* sibling = block.PrevSiblingActual(); sibling && distance < 0;
         sibling = sibling->PrevSiblingActual()) {
      if (ElementIsRepetitionTemplate(*sibling)) break;
      // Every sibling passed becomes the target, not just blocks. If there are fewer blocks than
      // asked for, the block ends up before the first sibling, or just behind the nearest
      // template.
      passed = sibling;
      if (ElementIsRepetitionBlock(*sibling)) ++distance;
    }
    // Nothing lies between the block and the template or the start of the parent, so there is no
    // move and no event.
    if (!passed) return;
    before = passed;
  } else {
    HtmlElement* last = nullptr;
    for (HtmlElement* sibling = block.NextSiblingActual(); sibling; sibling = sibling->NextSiblingActual()) {
      if (ElementIsRepetitionTemplate(*sibling)) break;
      last = sibling;
      // Counts down only on blocks. For a distance of 2 the first block compares 2 with 1 and goes
      // on, and the second compares 1 with 1 and stops.
      if (ElementIsRepetitionBlock(*sibling) && distance-- == 1) break;
    }
    if (!last) return;
    // The sibling after the last one passed, or null when that was the final child.
    before = last->NextSiblingActual();
  }
  if (before == &block) return;
  const DocumentContext context(&document);
  block.UnlinkAndNotify(context);
  if (before)
    block.InsertBeforeAndNotify(context, *before);
  else
    block.AppendToAndNotify(context, *parent);
  // Looked up after the move. A block without repeat-template still finds the same one, because
  // the walks above never cross a template.
  if (HtmlElement* repetition_template = GetTemplateOfBlock(document, block))
    DocumentContext(&document).rendering->GetEvents().HandleEvent(DomEventType::Moved, *repetition_template, &block);
}

namespace {

void RemoveBlockOf(DocumentParts& document, HtmlElement& block, HtmlElement* repetition_template) {
  // Time may have passed since the removal was queued, so the block may already be gone. Only its
  // address is used until this check has passed.
  if (!IsStillInDocument(document, &block)) return;
  const bool template_stays = repetition_template && IsStillInDocument(document, repetition_template);
  const DocumentContext context(&document);
  block.UnlinkAndNotify(context);
  // The handlers are told which block went, so it is freed only when no script took hold of it.
  if (template_stays) context.rendering->GetEvents().HandleEvent(DomEventType::Removed, *repetition_template, &block);
  // Comes after the event, while the block still exists, and before the decision to free it.
  block.ForgetSubtree(context);
  // A block held by a script outlives its removal.
  if (!block.IsHeldByScript()) block.Free();
  // Last, so that the removed block no longer counts and a replacement is made if the minimum is
  // now missed.
  if (template_stays) EnforceRepeatMin(document, *repetition_template);
}

}  // namespace

void RemoveRepetitionBlockNow(DocumentParts& document, HtmlElement& block) {
  // The template is found while the block is still linked, as a block without repeat-template is
  // matched through its siblings.
  RemoveBlockOf(document, block, GetTemplateOfBlock(document, block));
}

void RemoveRepetitionBlock(DocumentParts& document, HtmlElement& block) {
  // The button that asks is inside the block, whose events are still being handled. A block that a script object
  // holds is only taken out, so with scripts about it goes at once, as scripts expect; otherwise, or when its object
  // cannot be made, it waits for the message loop.
  const DocumentContext context(&document);
  if (context.environment && IsOk(context.environment->HoldElement(block)) && block.IsHeldByScript())
    return RemoveRepetitionBlockNow(document, block);
  // The template is found now and both are kept as plain pointers. RemoveBlockOf looks for each of
  // them in the tree before it uses them.
  context.forms->QueueFormSetup([&document, block = &block, repetition_template = GetTemplateOfBlock(document, block)] {
    RemoveBlockOf(document, *block, repetition_template);
  });
}

void ApplyRepeatStart(DocumentParts& document, HtmlElement& repetition_template) {
  int start = repetition_template.GetNumberAttr(HtmlAttr::RepeatStart, 1);
  // A negative repeat-start counts as the default of 1, while 0 is kept and asks for no blocks.
  if (start < 0) start = 1;
  const int minimum = RepeatMin(repetition_template);
  const int preceding = CountBlocksBeforeTemplate(repetition_template).count;
  // Raises the number until repeat-min is met: with start 1, minimum 4 and one block there
  // already, 3 are added, which makes 4.
  if (minimum >= 0 && start + preceding < minimum) start = minimum - preceding;
  for (int n = std::min(start, kMaxBlocksPerCall); n > 0; --n) {
    HtmlElement* added = nullptr;
    if (IsError(AddRepetitionBlock(document, repetition_template, nullptr, std::nullopt, &added)) || !added) return;
  }
}

bool RepetitionButtonEnabled(DocumentParts& document, const HtmlElement& button) {
  const RepetitionTarget target = FindRepetitionTarget(document, button);
  switch (button.GetInputType()) {
    case InputType::Add:
      // Only Add needs a template. The other three need an enclosing block, whether or not its
      // template can be found.
      return target.repetition_template &&
             (RepeatMax(*target.repetition_template) < 0 ||
              CountBlocksOfTemplate(document, *target.repetition_template) < RepeatMax(*target.repetition_template));
    case InputType::Remove: return target.block != nullptr;
    case InputType::MoveUp: return target.block && HasNeighbourBlock(*target.block, true);
    case InputType::MoveDown: return target.block && HasNeighbourBlock(*target.block, false);
    default: return true;
  }
}

bool RepetitionButtonDisabled(DocumentParts* document, const HtmlElement& element) {
  // Without a document nothing can be looked up, so the element is reported as not disabled.
  if (!document || !element.IsAnyOf(ElementType::Input, ElementType::Button)) return false;
  return IsRepetitionButton(element.GetInputType()) && !RepetitionButtonEnabled(*document, element);
}

Status ActivateRepetitionButton(DocumentParts& document, HtmlElement& button) {
  // This check also guarantees the pointers used below: a template for Add, and a block for Remove
  // and the moves.
  if (!RepetitionButtonEnabled(document, button)) return STATUS_NOT_SUPPORTED;
  const RepetitionTarget target = FindRepetitionTarget(document, button);
  switch (button.GetInputType()) {
    // For a button inside a block, the new block goes directly behind that one. For a button that
    // names a template, `target.block` is null and the usual place is used.
    case InputType::Add: return AddRepetitionBlock(document, *target.repetition_template, target.block, std::nullopt);
    case InputType::Remove: RemoveRepetitionBlock(document, *target.block); return STATUS_OK;
    case InputType::MoveUp: MoveRepetitionBlock(document, *target.block, -1); return STATUS_OK;
    case InputType::MoveDown: MoveRepetitionBlock(document, *target.block, 1); return STATUS_OK;
    default: return STATUS_OK;
  }
}

}  // namespace torvi
