/*
 * Cuts incoming HTML text into tokens and turns them into nodes below the open element, either for
 * a document or for a fragment. Load alternates between markup, where rules place a token before
 * it is inserted, and raw text, which is read up to its end tag. The open element, its reading
 * mode and its depth belong together: opening and closing change all three. For a document the
 * open element is also the profile's parse position, which scripts may move, so it is taken up
 * afresh at the start of Load and of Finish. A fragment keeps its position to itself.
 */
#include "document/parser/html_tree_builder.h"

#include "document/form_support.h"
#include "document/logical_document.h"
#include "document/scripts/document_scripts.h"
#include "document/tree/element_range.h"
#include "document/tree/element_type_set.h"

namespace torvi {
namespace {

using enum ElementType;

constexpr size_t kMaxTitleLength = 120;
/// The most of an unfinished script or style sheet that waits for the rest before it goes into the tree.
constexpr size_t kRawTextHeldBack = 2000;

/// An open element is not looked for beyond one of these.
constexpr ElementTypeSet kScopes{Table, Object, Applet, Select, Button, Datalist};
constexpr ElementTypeSet kTableContent{Th, Tr, Td, Tbody, Tfoot, Thead, Caption};
constexpr ElementTypeSet kInlineTypes{
    Text,  Unknown, A,     I,     B,      U,      S,      Br,     Em,     Tt,     Img,    Kbd,     Var,      Map,
    Wbr,   Big,     Dfn,   Sub,   Sup,    Del,    Ins,    Font,   Area,   Nobr,   Cite,   Code,    Samp,     Span,
    Input, Small,   Embed, Label, Canvas, Strike, Strong, Select, Option, Script, Keygen, Noembed, Textarea, Optgroup};

/// Layout may have wrapped an open element in generated ones.
HtmlElement* ParsedParent(const HtmlElement& element) {
  return FindElement(Ancestors(element), [](const HtmlElement& ancestor) { return !ancestor.IsGenerated(); });
}

HtmlElement* FindChild(const HtmlElement* parent, ElementType type) {
  return parent
             ? FindElement(Children(*parent), [type](const HtmlElement& child) { return child.IsMatchingType(type); })
             : nullptr;
}

/// Whether a script stands in content that is there only for browsers without some feature.
bool IsInHiddenFallback(const HtmlElement& script, const DocumentProfile& profile) {
  // An APPLET hides its scripts whatever the features are, and a frameset document hides all of
  // them. Such a script has its text skipped and is not handed out to be run.
  return script.FindAncestor(Applet) || (script.FindAncestor(Noembed) && profile.IsEnabled(DocumentFeature::Plugins)) ||
         profile.is_frameset();
}

}  // namespace

HtmlTreeBuilder::HtmlTreeBuilder(DocumentProfile& profile)
    : profile_(profile), base_(profile.GetRootElement()), current_(base_) {}

HtmlTreeBuilder::HtmlTreeBuilder(DocumentProfile& profile, HtmlElement& target, ElementType context, bool detached)
    : profile_(profile), target_(&target), context_(context), base_(&target), detached_(detached), current_(&target) {
  // A target that holds raw text, such as a TEXTAREA, has the first characters read as raw text,
  // since no start tag will come to switch the mode.
  if (!target.IsRoot()) content_ = ContentOf(target);
}

HtmlElement* HtmlTreeBuilder::Outer(const HtmlElement& element) const {
  // The base ends the outward walk here, even though it may have a parent of its own. Beyond this
  // line the element needs a parent, so it must lie below the base.
  if (&element == base_) return nullptr;
  return element.parent()->IsGenerated() ? ParsedParent(element) : element.parent();
}

HtmlElement* HtmlTreeBuilder::FindOpen(ElementType type, const ElementTypeSet& scopes) const {
  for (HtmlElement* element = current_; element != base_; element = Outer(*element)) {
    // The type is tested before the scopes, so FindInScope(Select) finds an open SELECT although
    // SELECT is itself a scope. An element with an aux link has already ended and does not match,
    // but it can still stop the search as a scope. The base is not tested.
    if (element->html_type() == type && !element->aux_link()) return element;
    if (scopes.Has(element->html_type())) break;
  }
  return nullptr;
}

HtmlElement* HtmlTreeBuilder::FindInScope(ElementType type) const { return FindOpen(type, kScopes); }

bool HtmlTreeBuilder::IsInTable() const {
  // With no scopes the search runs out to the base. As it leaves the base out, a fragment must
  // also ask about its context and about what surrounds its target.
  return FindOpen(Table, {}) ||
         (IsFragment() && (context_ == Table || kTableContent.Has(context_) || target_->FindAncestor(Table)));
}

bool HtmlTreeBuilder::IsInline(ElementType type) const {
  return kInlineTypes.Has(type) || (type == Noscript && scripting_);
}

/// The HTML, HEAD or BODY of what is being built, if there is one yet.
HtmlElement* HtmlTreeBuilder::FindSection(ElementType type) const {
  if (type == Body && !IsFragment()) return profile_.body_element();
  // In a fragment of context HTML the target itself is the HTML; otherwise it is looked for among
  // the target's children. If there is none, FindChild passes the null on for HEAD and BODY.
  HtmlElement* html = !IsFragment()      ? profile_.GetDocumentElement()
                      : context_ == Html ? target_
                                         : FindChild(target_, Html);
  return type == Html ? html : FindChild(html, type);
}

HtmlTreeBuilder::Progress HtmlTreeBuilder::Load(WideView text, HtmlTokenizer::Ending ending) {
  TakeUpPosition();
  // Scripts run in the document even before its first script has made their environment.
  scripting_ = profile_.ScriptsMayRun();
  // Clearing this keeps a script that the last call reported from being reported again.
  progress_ = {};
  tokenizer_.SetText(text, ending);
  while (!progress_.script && !progress_.stopped && (content_ == Content::Markup ? ReadToken() : ReadRawText())) {
  }
  progress_.consumed = tokenizer_.position();
  return progress_;
}

void HtmlTreeBuilder::Finish() {
  TakeUpPosition();
  while (!AtBase()) CloseCurrent();
}

/// Scripts may have moved the parse position since the last piece of text.
void HtmlTreeBuilder::TakeUpPosition() {
  if (IsFragment()) return;
  HtmlElement* position = profile_.parse_position() ? profile_.parse_position() : base_;
  // The reading mode belongs to the element that was open. If the position has not moved, the mode
  // is kept, so a script that arrives in pieces goes on being read as raw text.
  if (position != current_) content_ = Content::Markup;
  SetCurrent(*position);
  // The depth is counted anew because the position may have moved: with HTML, BODY and P open
  // below the base it is 3.
  depth_ = 0;
  for (const HtmlElement* element = current_; element != base_; element = Outer(*element)) ++depth_;
}

void HtmlTreeBuilder::SetCurrent(HtmlElement& element) {
  current_ = &element;
  if (!IsFragment()) profile_.set_parse_position(current_);
}

bool HtmlTreeBuilder::ReadToken() {
  const HtmlToken token = tokenizer_.NextToken(profile_.IsQuirksMode());
  if (!token) return false;
  // Only texts with no other token between them are joined. The flag is cleared before the token
  // is placed, so even a tag that the rules drop separates two texts.
  if (token.type != Text) last_token_was_text_ = false;
  Handle(token);
  return true;
}

void HtmlTreeBuilder::Handle(const HtmlToken& token) {
  Step step;
  // Again must come with a changed open element, or this would not end. A rule may imply a BODY,
  // for instance, and the same token is then judged inside it. Done leaves the loop with nothing
  // to insert.
  do step = Place(token);
  while (step == Step::Again);
  if (step == Step::Insert) InsertToken(token);
}

bool HtmlTreeBuilder::ReadRawText() {
  if (content_ == Content::Rest) {
    const HtmlToken token = tokenizer_.TakeRest();
    if (token) InsertText(token.text, {});
    return static_cast<bool>(token);
  }
  const ElementType type = CurrentType();
  const std::optional<HtmlTokenizer::RawText> raw = tokenizer_.ScanRawText(current_->GetName());
  if (!raw) {
    // A long script or style sheet still arriving holds what has come, rather than the text waiting for its end.
    if (content_ == Content::Text && (type == Script || type == Style) && !AtBase())
      if (const std::optional<WideView> arrived = tokenizer_.TakeArrivedRawText(current_->GetName(), kRawTextHeldBack))
        InsertText(*arrived, {});
    // False ends the loop in Load. The mode stays as it is, so the next call resumes the scan
    // inside the same element.
    return false;
  }
  // Skipped content has been scanned past by now, and it is dropped by not being inserted.
  if (content_ == Content::Text && !raw->text.empty()) {
    Flags<TextOption> options;
    // Character references count in TITLE and TEXTAREA only; script, style sheet and XMP text goes
    // in as written.
    options.Set(TextOption::DecodeReferences, type == Title || type == Textarea);
    options.Set(TextOption::CollapseWhitespace, type == Title);
    InsertText(raw->text, options);
  }
  if (AtBase()) {
    // What the scan left unread ends no element here: it is read as markup, which makes it text.
    if (!raw->has_end_tag) content_ = Content::Markup;
    return !tokenizer_.AtEnd();
  }

  HtmlElement& element = *current_;
  element.SetFlag(ElementFlag::Closed, raw->has_end_tag || type == Style);
  if (!IsFragment() && type == Style) profile_.ProcessStyleElement(element);
  // A script cut off by the end of the text is not reported to be run. This must come before
  // CloseCurrent, which resets content_ and moves the position out of the script.
  if (!IsFragment() && type == Script && content_ == Content::Text && raw->has_end_tag) progress_.script = &element;
  CloseCurrent();
  return true;
}

HtmlTreeBuilder::Content HtmlTreeBuilder::ContentOf(const HtmlElement& element) const {
  const auto skipped_if = [](bool unwanted) { return unwanted ? Content::Skipped : Content::Markup; };
  switch (element.html_type()) {
    case Xmp:
    case Title:
    case Textarea:
    case Style: return Content::Text;
    case Plaintext: return Content::Rest;
    case Script: return IsInHiddenFallback(element, profile_) ? Content::Skipped : Content::Text;
    // Here and below, fallback is skipped when the feature is there to replace it, and is read as
    // ordinary markup when it is not.
    case Canvas: return skipped_if(profile_.IsEnabled(DocumentFeature::Canvas));
    // Shown frames keep their fallback as the raw text it is, which scripts read as the element's text child.
    case Iframe: return profile_.IsEnabled(DocumentFeature::InlineFrames) ? Content::Text : Content::Markup;
    case Noframes: return skipped_if(profile_.IsEnabled(DocumentFeature::Frames));
    case Noembed: return skipped_if(profile_.IsEnabled(DocumentFeature::Plugins));
    // This is decided as the NOSCRIPT opens. Its content is kept even with scripting on if a
    // script has been skipped.
    case Noscript: return skipped_if(scripting_ && !profile_.scripts().script_skipped());
    default: return Content::Markup;
  }
}

void HtmlTreeBuilder::InsertToken(const HtmlToken& token) {
  if (token.type == Text) return InsertText(token.text, TextOption::DecodeReferences);
  if (token.type == Cdata) return InsertText(token.text, {}, true);

  // The element goes into the tree before its content is judged, because IsInHiddenFallback
  // searches its ancestors.
  HtmlElement& element =
      Insert(*current_, HtmlElement::Construct(&profile_, NamespaceIndex::Html, token.type, token.attributes,
                                               KindOf(InsertionKind::Markup), AttrDecoding::DecodeReferences));
  const bool is_empty_script = token.type == Script && token.self_closed;
  if (TakesContent(element) && !is_empty_script) return Open(element);
  element.SetFlag(ElementFlag::Closed);
  if (is_empty_script && !IsFragment() && !IsInHiddenFallback(element, profile_)) progress_.script = &element;
  End(element);
}

void HtmlTreeBuilder::InsertText(WideView text, Flags<TextOption> options, bool cdata) {
  std::unique_ptr<HtmlElement> node = HtmlElement::ConstructText(text, options, KindOf(InsertionKind::Markup));
  // The length is that of the finished node. The shortened one is made without options, so that
  // text already decoded is not decoded a second time.
  if (CurrentType() == Title && node->CountTextLength() > kMaxTitleLength)
    node = HtmlElement::ConstructText(node->GetTextContent().substr(0, kMaxTitleLength), {}, node->insertion_kind());
  if (cdata) node->SetCdata();

  // The pieces of one text are kept together in a group.
  HtmlElement* parent = current_;
  // The exchange tests the flag left by the text before and sets it for the text after. CDATA
  // leaves it false, so the next text does not join it.
  HtmlElement* previous = std::exchange(last_token_was_text_, !cdata) ? current_->LastChildStyled() : nullptr;
  // For pieces "a", "b" and "c", "a" goes in as a plain text node; "b" puts a group in its place
  // and both go into that; "c" finds the group as last child and is added to it.
  if (previous && previous->IsText()) {
    previous->DetachLayoutBox(profile_.document_parts());
    parent = HtmlElement::Construct(nullptr, NamespaceIndex::None, TextGroup, {}, previous->insertion_kind()).release();
    // The group is inserted before the old node is unlinked, which keeps the place among the
    // siblings.
    parent->InsertBefore(*previous);
    previous->Unlink();
    previous->AppendTo(*parent);
    if (!IsFragment()) parent->MarkPropsDirty(profile_.rendering());
    if (!IsFragment()) parent->MarkSiblingsForRestyle(profile_.rendering());
  } else if (previous && previous->IsMatchingType(TextGroup)) {
    parent = previous;
  }
  Insert(*parent, std::move(node));
}

HtmlElement& HtmlTreeBuilder::Insert(HtmlElement& parent, std::unique_ptr<HtmlElement> node) {
  if (IsFragment()) return parent.AppendChild(std::move(node));
  // The reference is taken first, since the pointer is empty once it has been moved from.
  HtmlElement& inserted = *node;
  if (profile_.InsertElement(parent, std::move(node)) == DocumentProfile::InsertResult::StopParsing)
    progress_.stopped = true;
  return inserted;
}

/// Out of their place, the parts of tables and lists stay empty.
bool HtmlTreeBuilder::TakesContent(const HtmlElement& element) const {
  if (element.HasNoContent()) return false;
  const ElementType type = element.html_type();
  // An element that can have no content stays empty even in a detached fragment; only the rules
  // about place are waived.
  if (detached_) return true;
  if (type == Option || type == Optgroup)
    return FindInScope(Select) || FindInScope(Datalist) || context_ == Select || context_ == Datalist ||
           context_ == Optgroup;
  if (type == Legend) return FindInScope(Fieldset) || context_ == Fieldset;
  return !kTableContent.Has(type) || IsInTable();
}

HtmlTreeBuilder::Step HtmlTreeBuilder::Imply(ElementType type, InsertionKind kind) {
  HtmlElement& element =
      Insert(*current_, HtmlElement::Construct(&profile_, NamespaceIndex::Html, type, {}, KindOf(kind)));
  element.SetFlag(ElementFlag::Closed, type == Html || type == Body);
  // An implied element is followed by the one it was made for, which takes care of the depth.
  SetCurrent(element);
  ++depth_;
  return Step::Again;
}

/// Body content has turned up inside an element that stands beside the HEAD: that element moves into a new BODY.
HtmlTreeBuilder::Step HtmlTreeBuilder::ImplyBody(HtmlElement& html) {
  if (current_ == &html) return Imply(Body);
  HtmlElement* outermost = current_;
  while (Outer(*outermost) && Outer(*outermost) != &html) outermost = Outer(*outermost);
  // The walk reached the base without meeting `html`, so there is nothing to move and the token
  // goes in where it stands.
  if (outermost == base_) return Step::Insert;

  HtmlElement& body =
      Insert(html, HtmlElement::Construct(&profile_, NamespaceIndex::Html, Body, {}, KindOf(InsertionKind::Implied)));
  body.SetFlag(ElementFlag::Closed);
  outermost->DetachLayoutBox(profile_.document_parts());
  outermost->Unlink();
  // With HTML > X > Y open, X is moved to give HTML > BODY > X > Y. Y stays the open element, and
  // the depth grows from 3 to 4.
  outermost->AppendTo(body);
  if (!IsFragment()) body.MarkSiblingsForRestyle(profile_.rendering());
  ++depth_;
  return Step::Again;
}

void HtmlTreeBuilder::Open(HtmlElement& element) {
  SetCurrent(element);
  last_token_was_text_ = false;
  content_ = ContentOf(element);
  if (element.IsMatchingType(A)) inside_anchor_ = true;
  // The 251st open element sets this off, and closing goes on until at most 124 are left, the new
  // one being among those closed. An element with raw content is spared, because CloseCurrent
  // would switch to markup and its text would be read as tags.
  if (++depth_ > kMaxDepth && content_ == Content::Markup)
    while (depth_ > kDepthAfterOverflow) CloseCurrent();
}

void HtmlTreeBuilder::End(HtmlElement& element) {
  // The profile does the ending for a document. A fragment does not tell it, so the flag and the
  // selection of a SELECT are seen to here.
  if (!IsFragment()) return profile_.EndElement(element);
  element.SetFlag(ElementFlag::Closed);
  if (element.IsMatchingType(Select)) FormSupport::Get().SettleSelection(element);
}

void HtmlTreeBuilder::CloseCurrent() {
  content_ = Content::Markup;
  last_token_was_text_ = false;
  do {
    HtmlElement& element = *current_;
    // Outer gives null at the base, so callers must check AtBase first. The position moves
    // outwards before End is called, so the profile ends an element that is no longer the open
    // one.
    SetCurrent(*Outer(element));
    --depth_;
    if (element.IsMatchingType(A)) inside_anchor_ = false;
    // These are marked as closed without an end tag having been seen.
    if (element.insertion_kind() == InsertionKind::Implied || element.insertion_kind() == InsertionKind::TableCaption ||
        element.IsMatchingType(Head))
      element.SetFlag(ElementFlag::Closed);
    End(element);
  } while (current_->aux_link() && !AtBase());
}

HtmlTreeBuilder::Step HtmlTreeBuilder::Close() {
  if (AtBase()) return Step::Insert;
  CloseCurrent();
  // Each Again has moved at least one element outwards, so a rule that keeps closing reaches the
  // base, where the answer becomes Insert.
  return Step::Again;
}

}  // namespace torvi
