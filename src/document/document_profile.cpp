/*
 * Answers questions about one document, mostly by passing them to its logical document, and keeps
 * marks that parsing and the pointer leave on it, such as the body and the hovered element. What
 * belongs to the frame or the scripts is reached through DocumentContext, which can come back
 * empty for a document that no frame shows. The marks do not own their elements, so ElementRemoved
 * must run when an element leaves the document, or they would dangle.
 */
#include "document/document_profile.h"

#include "document/author_style_sheets.h"
#include "document/document_context.h"
#include "document/document_load_state.h"
#include "document/document_rendering.h"
#include "document/document_script_host.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/scripts/document_scripts.h"
#include "document/style_engine.h"
#include "document/tree/element_range.h"
#include "document/tree_layout.h"
#include "document/wml/wml_context.h"
#include "foundation/core/status_condition.h"
#include "prefs/collections/display_prefs.h"
#include "xml/xml_document_info.h"

namespace torvi {

// Members are initialised in the order of their declaration, so document_ must stay ahead of
// access_keys_, whose initialiser calls rendering() and thus reads document_. DocumentScripts
// receives the profile before access_keys_ exists.
DocumentProfile::DocumentProfile(LogicalDocument& document)
    : document_(document),
      style_sheets_(StyleEngine::Get().CreateAuthorStyleSheets()),
      scripts_(std::make_unique<DocumentScripts>(*this)),
      access_keys_(rendering()) {}

// Defined here because deleting through the unique_ptr members needs their complete types, which
// the header only declares.
DocumentProfile::~DocumentProfile() = default;

FramesDocument* DocumentProfile::frames_document() const { return document_.frames_document(); }
DocumentParts* DocumentProfile::document_parts() const { return document_.document_parts(); }
DocumentRendering* DocumentProfile::rendering() const { return document_.rendering(); }
LayoutWorkplace* DocumentProfile::GetLayoutRoot() const { return document_.layout_workplace(); }
TreeLayout* DocumentProfile::GetTreeLayout() const { return document_.tree_layout(); }
const Url& DocumentProfile::GetUrl() const { return document_.url(); }
WideView DocumentProfile::GetHostName() const { return GetUrl().UniHostName(); }
HtmlElement* DocumentProfile::GetRootElement() const { return document_.root(); }
HtmlElement* DocumentProfile::GetDocumentElement() const { return document_.document_element(); }

HtmlElement* DocumentProfile::GetHeadElement() const {
  const HtmlElement* html = GetDocumentElement();
  return html ? FindElement(Children(*html),
                            [](const HtmlElement& child) { return child.IsMatchingType(ElementType::Head); })
              : nullptr;
}

void DocumentProfile::SetBodyElement(HtmlElement* body) {
  if (body) body->NoteDocumentState();
  body_element_ = body;
}

bool DocumentProfile::IsXml() const { return document_.IsXml(); }
bool DocumentProfile::IsWml() const { return document_.IsWml(); }
bool DocumentProfile::HasWmlContext() const {
  const DocumentLoadState* frame = DocumentContext(document_parts()).loading;
  return frame && frame->GetWmlContext();
}

WmlContext* DocumentProfile::GetWmlContext() const {
  DocumentLoadState* frame = DocumentContext(document_parts()).loading;
  if (!frame) return nullptr;
  // Asking creates the context, so a caller that only wants to know whether there is one uses
  // HasWmlContext.
  if (!frame->GetWmlContext()) frame->CreateWmlContext();
  return frame->GetWmlContext();
}

void DocumentProfile::EndWmlCard() const {
  // HasWmlContext comes first so that the end of a card does not create a context merely to end
  // it.
  if (IsWml() && HasWmlContext()) GetWmlContext()->EndCard();
}

bool DocumentProfile::IsScriptingEnabled() const {
  const DocumentScriptHost* scripts = DocumentContext(document_parts()).scripts;
  return !is_frameset_ && scripts && scripts->AreScriptsEnabled();
}

bool DocumentProfile::ScriptsMayRun() const {
  if (IsScriptingEnabled()) return true;
  // The script environment is made at the first script, which may come after elements that scripts will use.
  const DocumentContext context(document_parts());
  const DocumentTab* tab = context.tab();
  // A frameset is refused here as it is in IsScriptingEnabled, so neither path lets its scripts
  // run.
  return !is_frameset_ && tab && DocumentScriptHost::ScriptingAllowed(*tab) && context.scripts->IsScriptingAllowed();
}

bool DocumentProfile::IsEnabled(DocumentFeature feature) const {
  const auto allows = [this](DisplayPref pref) { return DisplayPrefs::Get().Boolean(pref, GetHostName()); };
  switch (feature) {
    case DocumentFeature::Frames: return allows(DisplayPref::Frames);
    case DocumentFeature::InlineFrames: return allows(DisplayPref::Iframes);
    case DocumentFeature::Plugins: return allows(DisplayPref::Plugins);
    // The preference alone is not enough: where scripts cannot run, the canvas counts as switched
    // off.
    case DocumentFeature::Canvas: return ScriptsMayRun() && allows(DisplayPref::EnableCanvas);
  }
  return false;
}

void DocumentProfile::SetOutOfMemory(bool out_of_memory) {
  // The exchange yields the old flag, so the report is made only on the step from true to false;
  // clearing a flag that is already clear reports nothing.
  if (std::exchange(out_of_memory_, out_of_memory) && !out_of_memory) RecordStatusCondition(STATUS_NO_MEMORY);
}

bool DocumentProfile::IsTreeComplete() const { return document_.IsParsed(); }
bool DocumentProfile::IsElementComplete(const HtmlElement& element) const {
  // The parse position is null before and after the parse, so IsAncestorOf has to accept null.
  return !element.IsAncestorOf(parse_position_);
}

void DocumentProfile::ElementRemoved(HtmlElement& element) {
  if (element.IsStyleElement() || element.IsStyleLink()) {
    RemoveStyleSheet(element);
    RemoveLinksOfElement(element);
  }
  if (element.IsScriptElement()) scripts_->ElementRemoved(element);
  access_keys_.RemoveOfElement(element, false);
  // The loop holds the addresses of the fields, so it clears the marks themselves and not copies.
  // A new mark that can name a removed element belongs in this list.
  for (HtmlElement** mark : {&body_element_, &bgsound_element_, &hover_element_, &form_numbering_.current_form})
    if (*mark == &element) *mark = nullptr;
}

void DocumentProfile::SetCharset(std::string_view name) {
  charset_ = name;
  // Text in ISO-8859-8 is stored in the order in which it is shown.
  if (TreeLayout* layout = GetTreeLayout()) layout->SetLogicalOrder(charset_ != "iso-8859-8");
}

const Url& DocumentProfile::base_url() const { return base_url_.IsEmpty() ? GetUrl() : base_url_; }

ColorValue DocumentProfile::GetBodyColor(HtmlAttr which) const {
  return body_element_ ? body_element_->GetColorAttr(which) : kNoColor;
}

bool DocumentProfile::IsVisitedLink(const Url& url) const { return url.IsVisited(); }

void DocumentProfile::SetHoverElement(HtmlElement* element) {
  if (element) element->NoteDocumentState();
  // The list is evaluated from left to right: moving from A to B stores B first, then marks A and
  // B, so both are restyled with the new hover already in place. Either may be null, when the
  // pointer enters from nothing or leaves.
  for (HtmlElement* changed : {std::exchange(hover_element_, element), element})
    if (changed) changed->MarkSiblingsForRestyle(rendering(), style_sheets_->MaxEnabledOrder());
}

}  // namespace torvi
