// What the user's pointer does to SVG text: selecting it and placing the caret of edited text.

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_use_instance.h"
#include "svg/svg_engine.h"
#include "svg/text/svg_editable_text.h"
#include "svg/text/svg_text_painter.h"
#include "svg/text/svg_text_selection.h"

namespace torvi {

namespace {

/// A press here selects text: text content, or a link.
bool StartsSelection(HtmlElement& target) {
  HtmlElement* element = target.IsText() ? target.parent() : &target;
  return element && element->IsSvg() && (SvgIsTextContent(*element) || element->IsMatchingType(SvgElementType::A));
}

}  // namespace

bool SvgEngine::HandleTextSelectionEvent(FramesDocument&, HtmlElement& copy, DomEventType type,
                                         KeyModifiers modifiers) {
  HtmlElement& target = SvgGetSourceElement(copy);
  SvgEngine* engine = TryGet();
  SvgDocumentContext* document = SvgDocumentContext::Find(target);
  if (!engine || !document) return false;
  SvgTextSelection* selection = document->GetTextSelection();
  if (!selection) return false;
  if (type == DomEventType::MouseDown) {
    if (engine->selection_owner_ && engine->selection_owner_ != document)
      if (SvgTextSelection* other = engine->selection_owner_->text_selection()) other->Clear();
    engine->selection_owner_ = document;
    // A press with a modifier key is the picture's own, such as a zoom.
    if (!modifiers.IsEmpty() || !StartsSelection(target)) {
      selection->Clear();
      return false;
    }
    if (IsError(selection->OnPointerDown(target))) {
      selection->Clear();
      return false;
    }
    return true;
  }
  if (type == DomEventType::MouseUp && selection->IsDragging()) {
    selection->OnPointerUp(selection->last_position());
    // The press gave the document's view the keyboard focus after the text had taken it.
    if (SvgEditableText* editing = selection->editable()) editing->Focus();
    return true;
  }
  return false;
}

bool SvgEngine::HasSelection(const LogicalDocument& document) {
  const SvgEngine* engine = TryGet();
  const SvgDocumentContext* owner = engine ? engine->selection_owner_ : nullptr;
  const SvgTextSelection* selection = owner ? owner->text_selection() : nullptr;
  return selection && owner->logical_document() == &document && !selection->IsEmpty();
}

WideString SvgEngine::GetSelectedText(const LogicalDocument& document) {
  if (!HasSelection(document)) return {};
  return TryGet()->selection_owner_->text_selection()->GetSelectedText();
}

void SvgEngine::ClearSelection(FramesDocument& frames) {
  SvgEngine* engine = TryGet();
  SvgDocumentContext* owner = engine ? engine->selection_owner_ : nullptr;
  SvgTextSelection* selection = owner ? owner->text_selection() : nullptr;
  const LogicalDocument* tree = owner ? owner->logical_document() : nullptr;
  FramesDocument* shown_in = tree ? tree->frames_document() : nullptr;
  if (!selection || !shown_in) return;
  // The selection may lie in a picture of any frame of the window.
  if (shown_in != &frames && shown_in->GetTopFrameDocument() != frames.GetTopFrameDocument()) return;
  selection->Clear();
}

void SvgEngine::ForgetSelection(const SvgDocumentContext& document) {
  if (selection_owner_ == &document) selection_owner_ = nullptr;
}

}  // namespace torvi
