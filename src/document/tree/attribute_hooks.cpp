/*
 * Carries one attribute change into everything that depends on it: lookup tables, caches, layout,
 * form support, loads and scripts. The constructor must run while the old value is still stored
 * and Finish once the new one is, with the caller's change between them. Finish works outwards:
 * first what concerns the element alone, then the document's tables and its reaction by element
 * type, then a load, and last the script environment. Both halves rely on the context, key and
 * in-document answer taken at construction.
 */
#include "document/tree/attribute_hooks.h"

#include "document/attributes/attr_conversion.h"
#include "document/author_style_sheets.h"
#include "document/document_frame_tree.h"
#include "document/document_load_state.h"
#include "document/document_rendering.h"
#include "document/element_script_environment.h"
#include "document/form_support.h"
#include "document/logical_document.h"
#include "document/named_elements.h"
#include "document/profile/meta_elements.h"
#include "document/scripts/document_scripts.h"
#include "document/svg_support.h"
#include "document/tree/canvas_backend.h"
#include "document/tree/element_range.h"
#include "document/tree/tree_hooks.h"
#include "document/tree_layout.h"
#include "foundation/core/status_condition.h"

namespace torvi {
namespace {

using enum ElementType;

}  // namespace

// Only a view of the name and a reference to the element are kept, so both must outlive this
// object. For an element that is not HTML, attr_ stays empty and tests must go through key_.
AttributeChange::AttributeChange(HtmlElement& element, const DocumentContext& context, AttrKey key, WideView name)
    : element_(element),
      context_(context),
      key_(key),
      attr_(element.IsHtml() ? key.AsHtml() : HtmlAttr{}),
      name_(name),
      in_document_(context.Contains(element)) {
  // Finish tests the same flag, so whatever is skipped here is not added there either.
  if (!in_document_) return;
  context.logical_document->named_elements().Remove(element);
  // The WML attribute is compared by its full key, since attr_ can only name an HTML one.
  if (attr_ == HtmlAttr::Accesskey || key == WmlAttr::Accesskey)
    context.profile->access_keys().RemoveOfElement(element, false);
  if (DocumentParts* document = context.parts) FormSupport::Get().AttributeChanging(*document, element, attr_);
}

void AttributeChange::Finish(bool changed) const {
  // UpdateOwnState resizes a canvas whose size did change, so either way it is resized once.
  if (changed) UpdateOwnState();
  // Setting a canvas's size, even to the size it has, clears it: pages clear a canvas so.
  else if (element_.IsMatchingType(Canvas) && (attr_ == HtmlAttr::Width || attr_ == HtmlAttr::Height))
    ResizeCanvas();
  if (in_document_) {
    // Entered again even when nothing changed, because the constructor took the element out
    // without knowing that.
    context_.logical_document->named_elements().Add(element_);
    // Read from the element as it is now: a removed attribute yields no key, and nothing is added.
    if (const auto key = element_.GetWmlOrHtmlAttr(HtmlAttr::Accesskey, WmlAttr::Accesskey);
        key && name_ == u"accesskey")
      context_.profile->access_keys().Add(*key, element_);
    if (DocumentParts* document = context_.parts) FormSupport::Get().AttributeChanged(*document, element_, attr_);
    if (changed) UpdateDocument();
  }
  // Comes after UpdateDocument, which brings a changed element's frame up to date before LoadFrame
  // looks for it.
  StartLoad();
  if (context_.environment && changed) {
    if (name_ == u"id" || name_ == u"name") context_.environment->ElementCollectionsChanged(element_);
    context_.environment->OnAttributeChanged(element_, name_);
  }
}

/// What follows from the attribute whether or not the element is in a document.
void AttributeChange::UpdateOwnState() const {
  // Both attributes alter how relative addresses resolve, so addresses already resolved can no
  // longer be used.
  if (attr_ == HtmlAttr::Codebase || key_ == XmlAttr::Base) ClearUrlCaches(element_);
  if (attr_ == HtmlAttr::Face) UpdateFontNumber(element_);
  if (element_.IsMatchingType(Input)) FormSupport::Get().InputAttributeChanged(context_.parts, element_, attr_);
  if (element_.IsMatchingType(Canvas) && (attr_ == HtmlAttr::Width || attr_ == HtmlAttr::Height)) ResizeCanvas();
  if (SvgSupport* svg = SvgSupport::TryGet(); svg && element_.IsSvg())
    svg->OnAttributeChanged(context_.parts, element_, key_);
}

// Runs only for a changed attribute of an element in the document. The profile is taken as
// present, while the rendering may be null, so the steps that need it test for it.
void AttributeChange::UpdateDocument() const {
  DocumentProfile& profile = *context_.profile;
  DocumentRendering* document = context_.rendering;
  if (TreeLayout* layout = context_.layout()) layout->AttributeChanged(element_, key_);

  switch (element_.html_type()) {
    case Base:
      if (attr_ == HtmlAttr::Href) UpdateBaseUrl(*context_.logical_document);
      break;
    case Script:
      if (attr_ != HtmlAttr::Src) break;
      // Dropped first, so that RunScript cannot pick up text left from before the new address.
      element_.RemoveAttr(InternalAttr::SourceText);
      profile.scripts().RunScript(element_);
      break;
    case Link:
      // The link is treated as removed and then handled as new, so nothing from the old address,
      // relation or charset stays beside the new.
      if (attr_ == HtmlAttr::Href || attr_ == HtmlAttr::Rel || attr_ == HtmlAttr::Charset) {
        RemoveStyleImports(context_, element_);
        profile.ElementRemoved(element_);
        if (document) context_.loading->OnElementRemoved(element_);
        profile.HandleStyleLink(element_);
      }
      // A new href has done its work and stops at the media test below. A new media value skips
      // the block above and only has the sheets marked changed and the root reflowed.
      [[fallthrough]];
    case Style:
      if (attr_ != HtmlAttr::Media) break;
      profile.style_sheets().MarkChanged();
      profile.RequestRootReflow();
      break;
    case Meta:
      HandleMeta(element_, profile, MetaOrigin::Script);
      if (document && profile.refresh()) context_.loading->CheckRefresh();
      break;
    case Param: element_.parent()->MarkPropsDirty(document); break;
    case Frame:
    case Iframe:
    case Object:
      if (document) document->GetFrameTree().UpdateFrameOf(element_);
      if (attr_ == HtmlAttr::Noresize) element_.MarkPropsDirty(document);
      break;
    default:
      if (element_.IsFormControl() || element_.IsMatchingType(Fieldset)) UpdateControl();
  }
}

void AttributeChange::UpdateControl() const {
  DocumentParts* document = context_.parts;
  DocumentRendering* rendering = context_.rendering;
  // A FIELDSET disables the controls inside it.
  for (HtmlElement& control : Subtree(element_)) {
    if (!control.IsFormControl()) continue;
    // The subtree includes the element itself; the last argument tells the control whose attribute
    // changed from those that merely lie inside it.
    FormSupport::Get().ControlAttributeChanged(document, control, attr_, &control == &element_);
    if (TreeLayout* layout = context_.layout()) layout->UpdatePseudoClasses(control, PseudoClassChange::FormStates);
  }
  const bool shapes_widget = attr_ == HtmlAttr::Type || attr_ == HtmlAttr::Size || attr_ == HtmlAttr::Multiple ||
                             attr_ == HtmlAttr::Rows || attr_ == HtmlAttr::Cols;
  if (!shapes_widget) return;
  // These attributes decide the kind or size of the widget, so its box is dropped, not adjusted,
  // and the mark asks for the reflow. Controls inside a FIELDSET keep their boxes.
  element_.DetachLayoutBox(document);
  element_.MarkPropsDirty(rendering);
}

// An image loads even for an element outside the document's tree, but a frame only inside it.
void AttributeChange::StartLoad() const {
  DocumentParts* document = context_.parts;
  DocumentRendering* rendering = context_.rendering;
  if (!document) return;
  if (attr_ == HtmlAttr::Src && (element_.IsMatchingType(Img) ||
                                 (element_.IsMatchingType(Input) && element_.GetInputType() == InputType::Image))) {
    // Cleared before the load, so that the test below sees only an event fired during this one.
    // With images switched off the result is NotLoaded and the flag is still unset, so the event
    // is fired here.
    element_.RemoveAttr(InternalAttr::LoadEventFired);
    const Url url = element_.GetImageUrl(true, context_.logical_document);
    const InlineLoadResult result = rendering->GetDisplayMode().ShowsImages()
                                        ? rendering->LoadInline(url, InlineKind::Image, element_)
                                        : InlineLoadResult::NotLoaded;
    if (result != InlineLoadResult::Loading && !element_.GetBoolAttr(InternalAttr::LoadEventFired))
      element_.FireLoadOrError(DomEventType::Load, *document);
  } else if (in_document_ && (attr_ == HtmlAttr::Src ? element_.IsAnyOf(Frame, Iframe)
                                                     : attr_ == HtmlAttr::Data && element_.IsMatchingType(Object))) {
    LoadFrame(*rendering);
  }
}

void AttributeChange::LoadFrame(DocumentRendering& document) const {
  // The load comes from the page of the script that changed the attribute, which may be another frame's.
  const Url* caller = context_.environment ? context_.environment->GetCallerUrl() : nullptr;
  // Without a caller, or with an empty address for it, the document's own address is the referrer.
  const Url& referrer = caller && !caller->IsEmpty() ? *caller : document.GetUrl();
  // A frame that is still to be made loads the new address by itself.
  if (!document.GetFrameTree().LoadInFrameOf(element_, element_.GetUrlAttr(key_), referrer))
    element_.MarkPropsDirty(&document);
}

void AttributeChange::ResizeCanvas() const {
  auto* canvas = element_.GetObjectAttr<CanvasBackend>(InternalAttr::CanvasBackend);
  if (!canvas) return;
  Size size = canvas->GetSize();
  // A reference into `size`, so setting it changes what Resize gets while the other side keeps its
  // length.
  int& side = attr_ == HtmlAttr::Width ? size.width : size.height;
  side = element_.GetNumberAttr(key_);
  // A width that reads as 0 on a 640 by 200 canvas becomes 300. That is written back to the
  // attribute, with plain SetAttr so that no second change begins, and the canvas becomes 300 by
  // 200.
  if (side < 1) {
    side = attr_ == HtmlAttr::Width ? kDefaultCanvasSize.width : kDefaultCanvasSize.height;
    element_.SetAttr(key_, AttrValue::Number(side));
  }
  // A size whose pixels cannot be had is refused: the canvas keeps the size it has, and the user hears why.
  RecordStatusCondition(canvas->Resize(size));
}

}  // namespace torvi
