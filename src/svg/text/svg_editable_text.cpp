/*
 * Edits the text under one SVG element in place, by changing its text nodes and tbreak elements
 * directly. Input arrives as actions: caret moves are looked up in a table first, then typing,
 * deletion and clipboard actions run, and an input method takes its own way in through a
 * whole-text comparison. These paths meet in InsertText, InsertLineBreak and DeleteRange, which
 * change the tree, leave the caret on a live node and ask for a repaint. The caret is a node and
 * an offset, while the input method counts in one flat string, so IndexOf and PointAt translate
 * between the two. Line moves depend on the cells of the last paint, and the selection is shared
 * with the whole document.
 */
#include "svg/text/svg_editable_text.h"

#include <algorithm>
#include <cmath>

#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "display/views/content_view_window.h"
#include "document/document_context.h"
#include "document/dom_event_type.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "foundation/core/status_condition.h"
#include "foundation/services/clipboard.h"
#include "prefs/input/input_action.h"
#include "prefs/input/input_manager.h"
#include "svg/render/svg_document_context.h"
#include "svg/text/svg_text_selection.h"

namespace torvi {
namespace {

using T = SvgElementType;

// From U+00C0 up, characters count as letters except the multiplication and division signs, the
// ideographic space and the U+2000 to U+206F punctuation. So é (U+00E9) belongs to a word, but a
// no-break space (U+00A0) does not. Surrogate halves count too, which keeps a word move from
// stopping inside a pair.
bool IsWordCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
         (c >= 0x00C0 && c != 0x00D7 && c != 0x00F7 && c != 0x3000 && !(c >= 0x2000 && c <= 0x206F));
}

/// Past the rest of the word at `offset` and the blanks after it.
size_t NextWordBoundary(WideView text, size_t offset) {
  while (offset < text.size() && IsWordCharacter(text[offset])) ++offset;
  while (offset < text.size() && !IsWordCharacter(text[offset])) ++offset;
  // In "ab  cd" from offset 1 the first loop stops at 2 and the second at 4, the start of "cd".
  // With no further word the result is the text's size.
  return offset;
}

/// The text leaves (text nodes and tbreaks) of the root in document order; tref text cannot be edited.
std::vector<HtmlElement*> EditableLeaves(HtmlElement& root) {
  // The list is a snapshot of unowned pointers, so it has to be gathered again once nodes have
  // been added or removed.
  std::vector<HtmlElement*> leaves;
  SvgForEachTextLeaf(root, [&](HtmlElement& leaf, WideView, bool) {
    if (leaf.IsText() || leaf.IsMatchingType(T::Tbreak)) leaves.push_back(&leaf);
  });
  return leaves;
}

// A tbreak has length 0 here because no caret offset lies inside it; code that counts positions in
// EditedText adds 1 for it separately.
size_t LengthOf(const HtmlElement& leaf) { return leaf.IsText() ? leaf.GetText().size() : 0; }

}  // namespace

// Stopping the timer first restarts the blink period, so the caret stays visible for a full period
// after each move. Without the focus it is left hidden, and the repaint takes away a caret drawn
// earlier.
void SvgCaret::Show() {
  timer_.Stop();
  visible_ = owner_.IsFocused();
  owner_.Invalidate();
  if (visible_) timer_.Start(kBlinkPeriodMs);
}

void SvgCaret::Hide() {
  timer_.Stop();
  // A caret already in its hidden blink phase needs no repaint, but its timer has to be stopped
  // all the same.
  if (!std::exchange(visible_, false)) return;
  owner_.Invalidate();
}

void SvgCaret::OnTimeOut(Timer*) {
  // Each timeout starts the next one, so the blinking goes on until Show or Hide stops the timer.
  timer_.Start(kBlinkPeriodMs);
  visible_ = !visible_;
  owner_.Invalidate();
}

SvgEditableText::SvgEditableText(SvgDocumentContext& document, HtmlElement& root) : document_(document), root_(root) {
  // MoveToStart sets the position without showing the caret, so construction starts no timer and
  // asks for no repaint.
  MoveToStart();
}

SvgEditableText::~SvgEditableText() = default;

InputContextType SvgEditableText::GetType() const {
  return root_.IsMatchingType(T::TextArea) ? InputContextType::MultilineEdit : InputContextType::Edit;
}

void SvgEditableText::Invalidate() { SvgRepaintText(document_, root_); }

// The parent context is set before the focus is asked for, and Show comes last because it reads
// IsFocused to decide whether to blink. Without a visual device nothing happens.
void SvgEditableText::Focus() {
  LogicalDocument* tree = root_.GetRootDocument();
  FramesDocument* frames = tree ? tree->frames_document() : nullptr;
  PaintDevice* view = frames ? frames->GetVisualDevice() : nullptr;
  if (!view) return;
  if (GetParentInputContext() != &view->GetViews().GetInputContext())
    SetParentInputContext(&view->GetViews().GetInputContext());
  SetFocus(FocusReason::Mouse);
  caret_.Show();
}

void SvgEditableText::OnFocus(bool focused, FocusReason) {
  if (!focused) {
    // Ending with a commit keeps the text composed so far when the focus goes elsewhere.
    if (ContentViewWindow* window = InputWindow()) window->EndInputMethod(/*commit=*/true);
    // The window ends only the composition of the context that has the focus, which this no longer is.
    composition_ = nullptr;
    caret_.Hide();
    return;
  }
  // An empty position means there was no text node when the caret was last placed; one may have
  // been added since.
  if (caret_.position().IsEmpty()) MoveToStart();
  caret_.Show();
  // On a device without keys, the input method is what lets the user type at all.
  if (ContentViewWindow* window = InputWindow(); window && !composition_) window->StartInputMethod(false);
}

ContentViewWindow* SvgEditableText::InputWindow() const {
  LogicalDocument* tree = root_.GetRootDocument();
  FramesDocument* frames = tree ? tree->frames_document() : nullptr;
  PaintDevice* device = frames ? frames->GetVisualDevice() : nullptr;
  ContentView* view = device ? device->GetViews().GetView() : nullptr;
  return view ? view->GetWindow() : nullptr;
}

// "ab", a tbreak and "cd" give "ab\ncd". IndexOf and PointAt must count leaves in just this way,
// or input method edits would land at the wrong place.
WideString SvgEditableText::EditedText() const {
  WideString text;
  for (HtmlElement* leaf : EditableLeaves(root_)) {
    if (leaf->IsText())
      text += leaf->GetText();
    else
      text += u'\n';
  }
  return text;
}

// For "ab", tbreak, "cd", the point {cd, 1} gives 2 + 1 + 1 = 4. A point on a tbreak gives the
// index in front of it, and a point on no editable leaf gives the length of the whole text.
size_t SvgEditableText::IndexOf(SvgTextPoint point) const {
  size_t index = 0;
  for (HtmlElement* leaf : EditableLeaves(root_)) {
    if (leaf == point.node) return index + std::min(point.offset, LengthOf(*leaf));
    index += leaf->IsText() ? LengthOf(*leaf) : 1;
  }
  return index;
}

// For "ab", tbreak, "cd", index 2 gives {ab, 2} and index 3 gives {cd, 0}. Where two text nodes
// meet, the end of the earlier one wins. The result is in a text node, or empty when there is
// none; an index past the end gives the end of the last text node.
SvgTextPoint SvgEditableText::PointAt(size_t index) const {
  SvgTextPoint last;
  for (HtmlElement* leaf : EditableLeaves(root_)) {
    const size_t length = leaf->IsText() ? LengthOf(*leaf) : 1;
    if (leaf->IsText() && index <= length) return {leaf, index};
    if (leaf->IsText()) last = {leaf, length};
    // Taking off at most what is left keeps the unsigned index from wrapping below zero.
    index -= std::min(index, length);
  }
  return last;
}

// The edit is found from the common start and end. "hello" to "help" shares the prefix "hel" and
// no suffix, so "lo" is deleted and "p" inserted at 3.
void SvgEditableText::ReplaceTextWith(WideView text) {
  const WideString old = EditedText();
  const WideView before(old);
  size_t prefix = 0;
  while (prefix < before.size() && prefix < text.size() && before[prefix] == text[prefix]) ++prefix;
  size_t suffix = 0;
  // The suffix may not reach back into the prefix. From "aa" to "aaa" the prefix is 2, which
  // leaves a suffix of 0 and one "a" to insert; an overlap would count the same characters twice.
  while (suffix < before.size() - prefix && suffix < text.size() - prefix &&
         before[before.size() - 1 - suffix] == text[text.size() - 1 - suffix])
    ++suffix;
  // Equal texts leave both the tree and the caret untouched.
  if (prefix == before.size() && prefix == text.size()) return;
  const SvgTextPoint from = PointAt(prefix);
  // Both branches put the caret at `from`, where the insertions below start. With no text node
  // `from` is empty, and InsertText makes a node itself.
  if (before.size() - suffix > prefix)
    DeleteRange(from, PointAt(before.size() - suffix));
  else if (!from.IsEmpty())
    SetCaret(from);
  WideView inserted = text.substr(prefix, text.size() - suffix - prefix);
  // Each newline becomes a tbreak: "x\ny" runs InsertText, InsertLineBreak and InsertText, each
  // going on from the caret the last one left. A failure ends the loop and keeps what is already
  // in.
  while (!inserted.empty()) {
    const size_t line_end = std::min(inserted.find(u'\n'), inserted.size());
    if (line_end > 0 && IsError(InsertText(inserted.substr(0, line_end)))) return;
    if (line_end == inserted.size()) break;
    if (IsError(InsertLineBreak())) return;
    inserted.remove_prefix(line_end + 1);
  }
}

// The composition is held by pointer and not owned, so it must outlive its use here, until a
// commit, a stop or the loss of focus drops it. ReplaceAll hands the whole text to the input
// method; otherwise the composed text is inserted at the caret's index.
InputMethodRequest SvgEditableText::BeginInputMethod(ImeString& composition, ImeComposition kind) {
  text_before_composition_ = EditedText();
  composition_at_.reset();
  if (kind == ImeComposition::ReplaceAll) {
    composition.text = text_before_composition_;
    composition.caret = static_cast<int>(composition.text.size());
  } else {
    composition_at_ = IndexOf(caret_.position());
  }
  composition_ = &composition;
  return GetInputMethodRequest();
}

WideString SvgEditableText::ComposedText() const {
  // Callers check composition_ first. An insertion is built from the text saved at the start, not
  // from the current one, so successive changes replace each other: "abcd" with "x" and then "xy"
  // at 2 gives "abxcd" and then "abxycd".
  if (!composition_at_) return composition_->text;
  const size_t at = std::min(*composition_at_, text_before_composition_.size());
  return text_before_composition_.substr(0, at) + composition_->text + text_before_composition_.substr(at);
}

InputMethodRequest SvgEditableText::InputMethodTextChanged() {
  if (composition_) ReplaceTextWith(ComposedText());
  return GetInputMethodRequest();
}

// The final text is applied once more, in case it differs from the last change. Clearing the
// pointer afterwards means a later cancel no longer takes the text back.
void SvgEditableText::InputMethodCommitted() {
  if (!composition_) return;
  ReplaceTextWith(ComposedText());
  composition_ = nullptr;
}

void SvgEditableText::StopInputMethod(bool cancelled) {
  // Without a cancel, the text stays as the last change left it.
  if (cancelled && composition_) ReplaceTextWith(text_before_composition_);
  composition_ = nullptr;
}

// Unlike SvgCaret::SetPosition, this cuts the offset to the text's length, restarts the blinking
// and repaints.
void SvgEditableText::SetCaret(SvgTextPoint point) {
  if (point.node && point.node->IsText()) point.offset = std::min(point.offset, point.node->GetText().size());
  caret_.SetPosition(point);
  caret_.Show();
}

// The position is set quietly here, so a caller that wants the move to show calls caret_.Show()
// itself. Without a text node the caret becomes empty.
void SvgEditableText::MoveToStart() {
  for (HtmlElement* leaf : EditableLeaves(root_))
    if (leaf->IsText()) return caret_.SetPosition({leaf, 0});
  caret_.SetPosition({});
}

// The search runs from the back and passes over trailing tbreaks. Without a text node the caret
// stays where it is.
void SvgEditableText::MoveToEnd() {
  const std::vector<HtmlElement*> leaves = EditableLeaves(root_);
  for (auto leaf = leaves.rbegin(); leaf != leaves.rend(); ++leaf)
    if ((*leaf)->IsText()) return SetCaret({*leaf, LengthOf(**leaf)});
}

// Cells that start at the caret are tried before cells that end there. Where a line wraps, the end
// of one line and the start of the next are the same point, which therefore counts as the next
// line. The pointer is into cells_ and lasts until SetLayoutCells.
const SvgTextCell* SvgEditableText::CaretCell(bool& after) const {
  const SvgTextPoint caret = caret_.position();
  for (const SvgTextCell& cell : cells_)
    if (cell.before == caret) return after = false, &cell;
  for (const SvgTextCell& cell : cells_)
    if (cell.after == caret) return after = true, &cell;
  return nullptr;
}

bool SvgEditableText::MoveLine(bool down) {
  bool after = false;
  const SvgTextCell* at = CaretCell(after);
  // The first line is turned away here because line - 1 would wrap round; below the last line, the
  // search simply finds no cell.
  if (!at || (!down && at->line == 0)) return false;
  const size_t line = down ? at->line + 1 : at->line - 1;
  // The caret's own edge is the horizontal target, compared with the middle of each cell on the
  // other line. On a tie the earlier cell wins.
  const float x = after ? at->x + at->width : at->x;
  const SvgTextCell* best = nullptr;
  float best_distance = 0;
  for (const SvgTextCell& cell : cells_) {
    if (cell.line != line) continue;
    const float distance = std::fabs(cell.x + cell.width / 2 - x);
    if (!best || distance < best_distance) {
      best = &cell;
      best_distance = distance;
    }
  }
  if (!best) return false;
  // The end of a line's last cell is also the start of the next line, where the caret would land instead.
  const bool wraps = std::ranges::any_of(
      cells_, [&](const SvgTextCell& cell) { return cell.line != line && cell.before == best->after; });
  // With the nearest cell at x 20 and width 10, a caret at 27 lands after its character and one at
  // 23 before it.
  SetCaret(x > best->x + best->width / 2 && !wraps ? best->after : best->before);
  return true;
}

void SvgEditableText::MoveToLineEdge(bool end) {
  bool after = false;
  const SvgTextCell* at = CaretCell(after);
  // With no cell at the caret, such as before the first layout, the edge of the whole text stands
  // in for the line's.
  if (!at) return end ? MoveToEnd() : MoveToStart();
  const SvgTextCell* edge = nullptr;
  for (const SvgTextCell& cell : cells_) {
    if (cell.line != at->line) continue;
    // For the start, the first cell of the line is enough. For the end, that cell is the fallback,
    // so a line of nothing but spaces still has an edge.
    if (!edge || !end) {
      if (!edge) edge = &cell;
      if (!end) break;
    }
    // The line ends at its last character that is not the space it broke at.
    if (end &&
        !(cell.before.node && cell.before.node->IsText() && cell.before.offset < cell.before.node->GetText().size() &&
          cell.before.node->GetText()[cell.before.offset] == u' '))
      edge = &cell;
  }
  if (edge) SetCaret(end ? edge->after : edge->before);
}

// Gives InsertText and InsertLineBreak a text node to work on. The caret moves to offset 0 of a
// new node, because both read their offset from the caret after this call.
HtmlElement* SvgEditableText::EnsureTextNode() {
  SvgTextPoint caret = caret_.position();
  if (caret.node && caret.node->IsText()) return caret.node;
  std::unique_ptr<HtmlElement> made = HtmlElement::ConstructText(u"");
  if (!made) return nullptr;
  // The tree owns the node once it is inserted below, so the unique_ptr has to let go of it.
  HtmlElement* text = made.release();
  const DocumentContext context(root_.GetRootDocument());
  // Beside the tbreak that the caret stands after, or at the end of the root.
  if (caret.node && caret.node->IsMatchingType(T::Tbreak))
    text->InsertAfterAndNotify(context, *caret.node);
  else
    text->AppendToAndNotify(context, root_);
  caret_.SetPosition({text, 0});
  return text;
}

Status SvgEditableText::InsertText(WideView inserted) {
  LogicalDocument* tree = root_.GetRootDocument();
  if (!tree) return STATUS_ERROR;
  HtmlElement* node = EnsureTextNode();
  if (!node) return STATUS_NO_MEMORY;
  // The text is copied, changed and set back as a whole. With "abcd" and the caret at 2, inserting
  // "xy" gives "abxycd" and a caret at 4.
  WideString text(node->GetText());
  // The node may have become shorter since the caret was placed, so the offset is cut to the
  // text's present length.
  const size_t at = std::min(caret_.position().offset, text.size());
  // Text over the limit is refused whole, not cut to fit.
  if (text.size() + inserted.size() > HtmlElement::kMaxTextLength) return STATUS_ERROR;
  text.insert(at, inserted);
  node->SetTextAndNotify(DocumentContext(tree), text);
  caret_.SetPosition({node, at + inserted.size()});
  Invalidate();
  caret_.Show();
  return STATUS_OK;
}

Status SvgEditableText::InsertLineBreak() {
  LogicalDocument* tree = root_.GetRootDocument();
  if (!tree) return STATUS_ERROR;
  HtmlElement* node = EnsureTextNode();
  if (!node) return STATUS_NO_MEMORY;
  const DocumentContext context(tree);
  // Both new nodes are made before either is inserted, so running out of memory here does not
  // leave a split half done.
  std::unique_ptr<HtmlElement> made = HtmlElement::Construct(
      &tree->profile(), NamespaceIndex::Svg, static_cast<ElementType>(T::Tbreak), {}, InsertionKind::Secondary);
  std::unique_ptr<HtmlElement> rest_node = HtmlElement::ConstructText(u"");
  if (!made || !rest_node) return STATUS_NO_MEMORY;
  // The text after the caret moves into a node of its own after the tbreak.
  const WideString text(node->GetText());
  // "abcd" with the caret at 2 becomes "ab", a tbreak and "cd". At the end of the text the new
  // node is empty, yet still needed: it is where the caret stands on the new line.
  const size_t at = std::min(caret_.position().offset, text.size());
  HtmlElement* tbreak = made.release();
  HtmlElement* rest = rest_node.release();
  tbreak->InsertAfterAndNotify(context, *node);
  rest->InsertAfterAndNotify(context, *tbreak);
  rest->SetTextAndNotify(context, WideView(text).substr(at));
  node->SetTextAndNotify(context, WideView(text).substr(0, at));
  caret_.SetPosition({rest, 0});
  Invalidate();
  caret_.Show();
  return STATUS_OK;
}

// From {abc, 1} to {fgh, 2} with a tspan between, "abc" becomes "a", the tspan goes, "fgh" becomes
// "h" and the caret stands at {abc, 1}. The points may come in either order; an empty one makes
// the call do nothing.
void SvgEditableText::DeleteRange(SvgTextPoint from, SvgTextPoint to) {
  LogicalDocument* tree = root_.GetRootDocument();
  if (!tree || from.IsEmpty() || to.IsEmpty()) return;
  if (SvgTextPointPrecedes(to, from)) std::swap(from, to);
  const DocumentContext context(tree);
  if (from.node == to.node) {
    if (from.node->IsText()) {
      WideString text(from.node->GetText());
      const size_t start = std::min(from.offset, text.size()), end = std::min(to.offset, text.size());
      text.erase(start, end - start);
      from.node->SetTextAndNotify(context, text);
    }
    SetCaret(from);
    Invalidate();
    return;
  }
  const std::vector<HtmlElement*> leaves = EditableLeaves(root_);
  const auto first = std::ranges::find(leaves, from.node), last = std::ranges::find(leaves, to.node);
  // Both ends must be editable leaves of this root; this is checked before a change is made across
  // nodes.
  if (first == leaves.end() || last == leaves.end()) return;
  if (from.node->IsText())
    from.node->SetTextAndNotify(context, from.node->GetText().substr(0, std::min(from.offset, LengthOf(*from.node))));
  // What lies between goes whole, elements such as a tspan with all they hold; then the end's text up to its offset,
  // and an end left empty or a tbreak too.
  std::vector<HtmlElement*> removed;
  // Nodes are gathered first and removed later, since the walk needs their links. An element that
  // holds the end node is entered rather than removed, so that the text after the range survives.
  for (HtmlElement* node = from.node->Next(); node && node != to.node;) {
    if (node->IsAncestorOf(to.node)) {
      node = node->Next();
    } else {
      removed.push_back(node);
      node = node->NextSibling();
    }
  }
  if (to.node->IsText()) {
    const WideView text = to.node->GetText();
    to.node->SetTextAndNotify(context, text.substr(std::min(to.offset, text.size())));
    // The start node is not treated this way: it stays even when emptied, because the caret is put
    // there at the end.
    if (to.node->GetText().empty()) removed.push_back(to.node);
  } else {
    removed.push_back(to.node);
  }
  for (HtmlElement* node : removed) {
    // The selection must hear of a node before it is freed, or it could keep a point into it.
    if (SvgTextSelection* selection = document_.text_selection()) selection->OnNodeRemoved(*node);
    node->RemoveAndFree(context);
  }
  // Elements that the range emptied, such as a tspan, go with it.
  for (HtmlElement* parent = from.node->parent(); parent && parent != &root_ && root_.IsAncestorOf(parent);) {
    HtmlElement* up = parent->parent();
    if (parent->first_child()) break;
    parent->RemoveAndFree(context);
    parent = up;
  }
  SetCaret(from);
  Invalidate();
}

void SvgEditableText::Clear() {
  LogicalDocument* tree = root_.GetRootDocument();
  if (!tree) return;
  const DocumentContext context(tree);
  while (HtmlElement* child = root_.first_child()) {
    if (SvgTextSelection* selection = document_.text_selection()) selection->OnNodeRemoved(*child);
    child->RemoveAndFree(context);
  }
  // The caret's node is gone, so the position is emptied; the next insertion makes a new text
  // node.
  caret_.SetPosition({});
  Invalidate();
}

bool SvgEditableText::HasSelection() const {
  const SvgTextSelection* selection = document_.text_selection();
  // The document has one selection, which may lie in another element. Without the root check, a
  // key typed here would delete text there.
  return selection && !selection->IsEmpty() && selection->root() == &root_;
}

void SvgEditableText::CopySelection() {
  if (!HasSelection()) return;
  const WideString text = document_.text_selection()->GetSelectedText();
  // An empty result leaves the clipboard's content as it was.
  if (text.empty()) return;
  RecordStatusCondition(Clipboard::Get().SetText(text));
}

Status SvgEditableText::Paste() {
  // The clipboard is read before the selection is deleted, so pasting nothing does not cost the
  // user the selected text.
  if (!Clipboard::Get().HasText()) return STATUS_OK;
  const std::optional<WideString> text = Clipboard::Get().GetText();
  if (!text || text->empty()) return STATUS_OK;
  if (HasSelection()) DeleteBeside(true);
  return InsertText(*text);
}

bool SvgEditableText::MoveChar(bool forward) {
  const SvgTextPoint caret = caret_.position();
  if (caret.node && caret.node->IsText()) {
    if (forward && caret.offset < LengthOf(*caret.node)) return SetCaret({caret.node, caret.offset + 1}), true;
    if (!forward && caret.offset > 0) return SetCaret({caret.node, caret.offset - 1}), true;
  }
  // Into the neighbouring text leaf: past its first character going forward, before its last going back.
  const std::vector<HtmlElement*> leaves = EditableLeaves(root_);
  auto at = std::ranges::find(leaves, caret.node);
  // A caret that is empty or on no editable leaf has no neighbour to move to.
  if (at == leaves.end()) return false;
  if (forward) {
    // The end of one text leaf and the start of the next are the same place on screen, so a step
    // from {ab, 2} goes to {cd, 1}. SetCaret cuts the 1 to 0 when the next leaf is empty.
    for (auto next = at + 1; next != leaves.end(); ++next)
      if ((*next)->IsText()) return SetCaret({*next, (*at)->IsMatchingType(T::Tbreak) ? 0u : 1u}), true;
    return false;
  }
  for (auto previous = at; previous != leaves.begin();) {
    --previous;
    if (!(*previous)->IsText()) continue;
    const size_t length = LengthOf(**previous);
    // Back over a tbreak the caret stands at the end of the line before.
    const bool over_break = previous + 1 != at;
    // From {cd, 0} the caret goes to {ab, 1} when "ab" is the leaf directly before, but to {ab, 2}
    // when a tbreak lies between, as the break itself is the step.
    return SetCaret({*previous, over_break ? length : (length > 0 ? length - 1 : 0)}), true;
  }
  return false;
}

bool SvgEditableText::MoveWord(bool forward) {
  const SvgTextPoint caret = caret_.position();
  if (!caret.node || !caret.node->IsText()) return MoveChar(forward);
  const WideView text = caret.node->GetText();
  size_t offset = std::min(caret.offset, text.size());
  if (forward) {
    if (offset < text.size()) return SetCaret({caret.node, NextWordBoundary(text, offset)}), true;
    // At the end of its text the caret goes on to the first word boundary of the next.
    if (!MoveChar(true)) return false;
    // MoveChar has already gone one character in, so the scan starts again from 0: going from "ab"
    // into "cd ef" ends at 3, before "ef".
    const SvgTextPoint next = caret_.position();
    if (next.node && next.node->IsText()) SetCaret({next.node, NextWordBoundary(next.node->GetText(), 0)});
    return true;
  } else {
    // At the start of a node this goes back by a single character into the leaf before, not by a
    // word.
    if (offset == 0) return MoveChar(false);
    while (offset > 0 && !IsWordCharacter(text[offset - 1])) --offset;
    while (offset > 0 && IsWordCharacter(text[offset - 1])) --offset;
  }
  // In "ab cd", offset 5 goes back to 3; from 3 the blank is passed first, and the caret ends at
  // 0.
  SetCaret({caret.node, offset});
  return true;
}

void SvgEditableText::DeleteBeside(bool forward) {
  SvgTextSelection* selection = document_.text_selection();
  if (HasSelection()) {
    SvgTextPoint first, last;
    // The ends are copied out before the selection is cleared, since DeleteRange still needs them.
    selection->GetOrdered(first, last);
    selection->Clear();
    DeleteRange(first, last);
    return;
  }
  const SvgTextPoint before = caret_.position();
  // The caret move measures what to delete, so deletion steps exactly as the arrow keys do.
  // Backspace at {cd, 0} after a tbreak moves to {ab, 2}, and the range between them holds just
  // the tbreak. At the end of the text the move fails and nothing is deleted.
  if (!MoveChar(forward)) return;
  const SvgTextPoint after = caret_.position();
  DeleteRange(forward ? before : after, forward ? after : before);
}

bool SvgEditableText::OfferKeyToDocument(const InputAction& key) {
  DomEventType type;
  switch (key.id) {
    case Action::KeyDown: type = DomEventType::KeyDown; break;
    case Action::KeyUp: type = DomEventType::KeyUp; break;
    case Action::KeyPress: type = DomEventType::KeyPress; break;
    default: return false;
  }
  LogicalDocument* tree = root_.GetRootDocument();
  FramesDocument* frames = tree ? tree->frames_document() : nullptr;
  // The page's handlers hear the key at the edited element; one that takes it hands it back to the bindings.
  return frames && frames->HandleKeyCommand(key.GetKey(), key.modifiers, type, &root_);
}

bool SvgEditableText::TypeKey(const InputAction& action) {
  const Key key = action.GetKey();
  if (action.modifiers.Has({KeyModifier::Ctrl, KeyModifier::Alt, KeyModifier::Meta})) return false;
  // Keys that type nothing are turned away before the selection is touched, or a function key
  // would delete it.
  if (IsNamedKey(key) && key != Key::Space && key != Key::Enter) return false;
  if (HasSelection()) DeleteBeside(true);
  if (key == Key::Enter && root_.IsMatchingType(T::TextArea)) {
    RecordStatusCondition(InsertLineBreak());
    return true;
  }
  // Outside a textArea, Enter types a space. For a key without a name, its value is the character
  // itself.
  const char16_t c = key == Key::Space || key == Key::Enter ? u' ' : static_cast<char16_t>(key);
  RecordStatusCondition(InsertText(WideView(&c, 1)));
  return true;
}

namespace {

// None leaves the caret in place but still counts as a handled move, so the key goes no further.
enum class CaretStep { None, Character, Word, Line, LineEdge, TextEdge };

/// What a caret move does to the selection afterwards.
enum class SelectionAfter { Keep, Clear, Extend };

/// Each caret move: how far, which way, and what becomes of the selection.
struct CaretMove {
  Action id;
  CaretStep step;
  // For the two edge steps, forward means the end of the line or text.
  bool forward;
  SelectionAfter selection;
};

using enum SelectionAfter;

// MoveCaretFor takes the first entry with a matching id, so each action is listed once.
constexpr CaretMove kCaretMoves[] = {
    {Action::NextCharacter, CaretStep::Character, true, Clear},
    {Action::PreviousCharacter, CaretStep::Character, false, Clear},
    {Action::NextWord, CaretStep::Word, true, Clear},
    {Action::PreviousWord, CaretStep::Word, false, Clear},
    {Action::GoToStart, CaretStep::TextEdge, false, Clear},
    {Action::GoToEnd, CaretStep::TextEdge, true, Clear},
    {Action::GoToLineStart, CaretStep::LineEdge, false, Clear},
    {Action::GoToLineEnd, CaretStep::LineEdge, true, Clear},
    {Action::NextLine, CaretStep::Line, true, Clear},
    {Action::PreviousLine, CaretStep::Line, false, Clear},
    // The spatial moves stay in the text: across it they go nowhere, along its lines they keep the selection.
    {Action::NextCharacterSpatial, CaretStep::None, true, Keep},
    {Action::PreviousCharacterSpatial, CaretStep::None, false, Keep},
    {Action::NextLineSpatial, CaretStep::Line, true, Keep},
    {Action::PreviousLineSpatial, CaretStep::Line, false, Keep},
    {Action::RangeNextLine, CaretStep::Line, true, Extend},
    {Action::RangePreviousLine, CaretStep::Line, false, Extend},
    {Action::RangeNextCharacter, CaretStep::Character, true, Extend},
    {Action::RangePreviousCharacter, CaretStep::Character, false, Extend},
    {Action::RangeNextWord, CaretStep::Word, true, Extend},
    {Action::RangePreviousWord, CaretStep::Word, false, Extend},
    {Action::RangeGoToStart, CaretStep::TextEdge, false, Extend},
    {Action::RangeGoToEnd, CaretStep::TextEdge, true, Extend},
    {Action::RangeGoToLineStart, CaretStep::LineEdge, false, Extend},
    {Action::RangeGoToLineEnd, CaretStep::LineEdge, true, Extend},
    // A page of a text is the whole of it: the caret stays, and the selection goes, or stays for a range.
    {Action::PageUp, CaretStep::None, false, Clear},
    {Action::PageDown, CaretStep::None, true, Clear},
    {Action::RangePageUp, CaretStep::None, false, Keep},
    {Action::RangePageDown, CaretStep::None, true, Keep},
};

}  // namespace

bool SvgEditableText::MoveCaretFor(const InputAction& action) {
  const auto* move = std::ranges::find(kCaretMoves, action.id, &CaretMove::id);
  if (move == std::ranges::end(kCaretMoves)) return false;
  // Without a text node there is no caret to move, and the view may take the key.
  const SvgTextPoint before = caret_.position();
  if (!before.node) return false;
  // The results of the moves are ignored: at the end of the text the key still counts as taken,
  // and does not pass on to the view.
  switch (move->step) {
    case CaretStep::None: break;
    case CaretStep::Character: MoveChar(move->forward); break;
    case CaretStep::Word: MoveWord(move->forward); break;
    case CaretStep::Line: MoveLine(move->forward); break;
    case CaretStep::LineEdge: MoveToLineEdge(move->forward); break;
    case CaretStep::TextEdge:
      if (move->forward) {
        MoveToEnd();
      } else {
        // MoveToStart does not show the caret by itself, while MoveToEnd does so through SetCaret.
        MoveToStart();
        caret_.Show();
      }
      break;
  }
  SvgTextSelection* selection = document_.text_selection();
  if (!selection) return true;
  if (move->selection == SelectionAfter::Extend) {
    SvgTextPoint anchor = before;
    // An existing selection in this text keeps its start, and otherwise the old caret position
    // becomes the anchor. Extending three times from offset 2 selects 2 to 3, then 2 to 4, then 2
    // to 5.
    if (selection->root() == &root_ && !selection->IsEmpty()) anchor = selection->start();
    IgnoreStatus(selection->Select(anchor, caret_.position()));
  } else if (move->selection == SelectionAfter::Clear && !selection->IsEmpty()) {
    selection->Clear();
  }
  return true;
}

// The return value says whether the action is one answered here; whether it can be taken is
// written into `asked`.
bool SvgEditableText::AnswerState(InputAction* asked) const {
  if (!asked) return false;
  switch (asked->id) {
    case Action::SelectAll:
    case Action::Clear:
    case Action::Insert:
    case Action::Delete: asked->SetEnabledState(true); return true;
    case Action::Copy:
    case Action::CopyToNote:
    case Action::Cut: asked->SetEnabledState(HasSelection()); return true;
    case Action::Paste:
    case Action::PasteAndGo: asked->SetEnabledState(Clipboard::Get().HasText()); return true;
    default: return false;
  }
}

bool SvgEditableText::OnInputAction(InputAction& action) {
  using enum Action;
  if (MoveCaretFor(action)) return true;
  switch (action.id) {
    case KeyPress: return TypeKey(action);
    case SelectAll:
      if (SvgTextSelection* selection = document_.text_selection()) IgnoreStatus(selection->SelectAll(root_));
      return true;
    // The clipboard actions go on to the document and the window after the text is done with them.
    case Copy:
    case CopyToNote: CopySelection(); return false;
    case Cut:
      // The copy has to come first, because DeleteBeside clears the selection.
      CopySelection();
      DeleteBeside(true);
      return false;
    // The using-enum above brings in enumerators named Paste and Clear that hide the methods,
    // hence the explicit `this->`.
    case Paste: RecordStatusCondition(this->Paste()); return false;
    case PasteMouseSelection:
      if (!caret_.position().node) return false;
      if (Clipboard::Get().HasText()) {
        // With data 1 the clipboard's text replaces the whole text. This happens only after
        // HasText, so a clipboard without text does not empty the element.
        if (action.data == 1) this->Clear();
        RecordStatusCondition(this->Paste());
      }
      return true;
    // True means a page handler took the key.
    case PreCheck: return action.referred && OfferKeyToDocument(*action.referred);
    case Clear: this->Clear(); return true;
    case Insert: RecordStatusCondition(InsertText(action.text)); return true;
    case ToggleOverstrike: caret_.ToggleOverwrite(); return true;
    // The word keys delete one character too, as the plain ones do.
    case Delete:
    case DeleteWord: DeleteBeside(true); return true;
    case Backspace:
    case BackspaceWord: DeleteBeside(false); return true;
    case DeleteToEndOfLine: {
      if (HasSelection()) {
        DeleteBeside(true);
        return true;
      }
      // The rest of the caret's line, which outside a textArea is the rest of the text.
      const SvgTextPoint from = caret_.position();
      // The caret is moved to find the end of the range, and DeleteRange then sets it back to
      // where the two points begin.
      MoveToLineEdge(true);
      DeleteRange(from, caret_.position());
      return true;
    }
    case GetState: return AnswerState(action.referred);
    default: return false;
  }
}

}  // namespace torvi
