// The tree builder's rules: what a token closes or implies, and where it may stand.

#include <algorithm>

#include "document/attributes/attr_conversion.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/logical_document.h"
#include "document/parser/character_references.h"
#include "document/parser/html_tree_builder.h"
#include "document/tree/attribute_access.h"
#include "document/tree/element_range.h"
#include "document/tree/element_type_set.h"
#include "document/tree/markup_text.h"
#include "document/tree/tree_hooks.h"
#include "document/tree/url_text.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/string_utilities.h"

namespace torvi {
namespace {

using enum ElementType;
using Kind = HtmlToken::Kind;

// The sets below are matched against a token's type, and text, comments and the DOCTYPE have types
// too, so one lookup serves tags and other nodes alike.
constexpr ElementTypeSet kNonContentNodes{Comment, ProcessingInstruction, Declaration};
constexpr ElementTypeSet kHeadTypes{Meta, Base, Link, Title, Style, Script};
// What ImplySections lets through while no BODY exists. In a page without frames, anything else
// that is not blank, such as a P or a word of text, has a BODY implied for it first.
constexpr ElementTypeSet kBeforeBody =
    kNonContentNodes | kHeadTypes | ElementTypeSet{Unknown, Map, Area, Head, Body, Html, Frameset, Noframes, Noscript};
constexpr ElementTypeSet kRowGroups{Thead, Tbody, Tfoot};
constexpr ElementTypeSet kTableStructure = kRowGroups | ElementTypeSet{Table, Tr, Td, Th};
constexpr ElementTypeSet kInTable =
    kRowGroups | ElementTypeSet{Caption, Tr, Script, Col, Colgroup, Style, Link, Meta, Comment, ProcessingInstruction};
/// What cannot be meant to stand in a list of options, and so ends it.
constexpr ElementTypeSet kEndsOptionList = kTableStructure | ElementTypeSet{Input, Textarea, Select, Datalist};
/// The end tags that close whatever is open inside their element.
constexpr ElementTypeSet kForcefulEndTags = kTableStructure | ElementTypeSet{Select, Button, Optgroup, Datalist, Div};

// Only text can be blank. A comment or an empty element is not, however little it shows.
bool IsBlank(const HtmlToken& token) { return token.type == Text && IsWhiteSpaceText(token.text); }

// The pointer reaches into the token's own list, so it lasts no longer than that list does. It is
// null when the attribute is absent.
const HtmlTokenAttr* FindAttribute(const HtmlToken& token, HtmlAttr attr) {
  const auto found = std::ranges::find(token.attributes, AttrKey(attr), &HtmlTokenAttr::key);
  return found != token.attributes.end() ? &*found : nullptr;
}

/// An A that only names a place; pages seldom bother to close it.
bool IsMereAnchor(const HtmlElement& anchor) {
  // An A with just a NAME counts as mere. An HREF or a single mouse handler, such as onclick,
  // makes it a working link, and then a block inside does not end it.
  return !anchor.HasAttr(HtmlAttr::Href) && std::ranges::none_of(anchor.attributes(), [](const HtmlAttrEntry& entry) {
    return entry.is_event_handler && IsMouseEvent(EventTypeFromAttrCode(entry.key));
  });
}

/// A repeated HTML, HEAD or BODY tag adds the attributes that the element lacks.
void MergeAttributes(HtmlElement& element, const HtmlToken& token, DocumentProfile& profile) {
  for (const HtmlTokenAttr& attribute : token.attributes) {
    // What the element already has wins over the repeated tag. The lookup ignores case, so BGCOLOR
    // does not get in beside bgcolor.
    if (element.FindAttr(attribute.name, NamespaceIndex::None, NameCase::Ignore)) continue;
    DomSetAttribute(element, &profile, attribute.name, NamespaceIndex::Html,
                    DecodeCharacterReferences(attribute.value, ReferenceContext::Attribute));
    profile.RequestRootReflow();
  }
}

// Records where an element ended when the tree cannot show it, because the element is still an
// ancestor of the current one. The link also marks it as ended: FindEndTagMatch passes over it, so
// a later end tag looks further out.
void EndAt(HtmlElement& element, HtmlElement& last) {
  element.SetAuxLink(&last);
  last.SetMisnestMark();
}

}  // namespace

// The specific rules for the token come first, and only their Insert goes on to ApplyContentRules,
// which judges the token by the element that is open now. An end tag skips that second check. With
// scripting off, the NOSCRIPT tags themselves are dropped, and what stands between them is placed
// like other content.
HtmlTreeBuilder::Step HtmlTreeBuilder::Place(const HtmlToken& token) {
  if (token.type == Noscript && !scripting_) return Step::Done;
  if (token.kind == Kind::EndTag) return PlaceEndTag(token);
  const Step step = token.kind == Kind::StartTag ? PlaceStartTag(token) : PlaceNode(token);
  return step == Step::Insert ? ApplyContentRules(token) : step;
}

HtmlTreeBuilder::Step HtmlTreeBuilder::PlaceNode(const HtmlToken& token) {
  // A DOCTYPE counts only in a whole document, at the base and before there is a document element.
  // A later one is dropped, so it cannot change the mode of a tree that is already being built.
  const bool at_start = !IsFragment() && AtBase() && !profile_.GetDocumentElement();
  if (token.type != Doctype) return Step::Insert;
  if (!at_start) return Step::Done;
  // The DOCTYPE decides the mode, and stays in the tree for scripts as the document's DocumentType.
  profile_.HandleDoctype(token.text);
  return Step::Insert;
}

HtmlTreeBuilder::Step HtmlTreeBuilder::PlaceStartTag(const HtmlToken& token) {
  /// The blocks that end an open paragraph.
  constexpr ElementTypeSet kClosesParagraph{P,  Ul,  Ol,  Dl,  H1,   H2,     H3,      H4,      H5,       H6,
                                            Hr, Pre, Dir, Div, Menu, Center, Address, Listing, Fieldset, Blockquote};
  /// The elements that end an open one of their own type.
  constexpr ElementTypeSet kClosesItsOwnType{A, Nobr, Button, Optgroup};
  constexpr ElementTypeSet kTableParts{Tr, Td, Th, Caption, Colgroup, Thead, Tbody, Tfoot};

  // Anything but Insert means that the tag was dropped or that an open element has to be closed
  // first, so the rules below must not act on it in this pass.
  if (const Step step = Preprocess(token); step != Step::Insert) return step;
  const ElementType type = token.type;
  if (kClosesItsOwnType.Has(type)) return CloseOpen(type);
  if (kClosesParagraph.Has(type)) return CloseOpen(P);
  if (kTableParts.Has(type)) return PlaceTablePart(type);
  switch (type) {
    case Li:
    case Dt:
    case Dd: return PlaceListItem(type);
    // An open P is dealt with before the search for an open FORM. Where no P is in scope, a FORM
    // inside a FORM is dropped, and its controls stay with the outer one.
    case Form: return FindInScope(P) ? CloseOpen(P) : FindInScope(Form) ? Step::Done : Step::Insert;
    case Select:
      // Inside an open SELECT a second SELECT tag acts as the end tag. EndMatching gives Done for
      // a written end, so the first list is closed and no new one is opened.
      if (FindInScope(Select)) return EndMatching(Select, {}, EndTag::Written);
      [[fallthrough]];
    case Input:
    case Textarea: return FindInScope(Button) ? Step::Done : Step::Insert;
    case Table: return PlaceTable();
    case Html:
    case Head:
    case Body: return PlaceSection(token);
    default: return Step::Insert;
  }
}

HtmlTreeBuilder::Step HtmlTreeBuilder::Preprocess(const HtmlToken& token) {
  // The types whose SRC is checked below. One with a missing or empty SRC names nothing to load
  // and passes.
  constexpr ElementTypeSet kLoadsSource{Img, Input, Frame, Embed, Object, Applet, Script, Bgsound};
  const DocumentRendering* document = profile_.rendering();
  // Only a mail message is kept from loading what it names.
  if (document && kLoadsSource.Has(token.type) && document->GetView().GetTab()->HasContextContent()) {
    const HtmlTokenAttr* source = FindAttribute(token, HtmlAttr::Src);
    if (source && !source->value.empty() &&
        document->IsExternalEmbedBlocked(ResolveUrlText(source->value, profile_.base_url(), &profile_)))
      return Step::Done;
  }
  // The size is kept within 1 to 7, so 9 becomes 7 and 0 becomes 1. A BASEFONT without SIZE leaves
  // the present size alone.
  if (const HtmlTokenAttr* size = token.type == Basefont ? FindAttribute(token, HtmlAttr::Size) : nullptr)
    profile_.set_base_font_size(std::clamp(UniAtoi(size->value), 1, 7));
  // The search goes beyond the current element, but Close acts on the current one. For a B open
  // inside a BUTTON, the B has to go before the BUTTON can.
  if (token.type == Button && FindOpen(Button, {})) return Close();
  // Without this, an unclosed named A would take in the blocks that follow it. Inline content does
  // not end it.
  if (inside_anchor_ && !IsInline(token.type)) {
    const HtmlElement* anchor = FindOpen(A, {});
    if (anchor && IsMereAnchor(*anchor)) return Close();
  }
  return Step::Insert;
}

// Ends an open element of this type for a start tag that cannot stand in it. The current element
// is simply closed. One further out goes through EndMatching, which may close it or only mark its
// end. With none in scope the tag is inserted.
HtmlTreeBuilder::Step HtmlTreeBuilder::CloseOpen(ElementType type) {
  if (CurrentType() == type) return Close();
  if (!FindInScope(type)) return Step::Insert;
  return EndMatching(type, {}, EndTag::Implied);
}

HtmlTreeBuilder::Step HtmlTreeBuilder::PlaceListItem(ElementType type) {
  constexpr ElementTypeSet kBounds{Dir, Menu, Table, Object, Select, Ul, Ol};
  // Looks outwards for an item that the new one ends. An LI ends an open LI, a DT or DD ends
  // either of those two, and both end a P. Take an LI that arrives in a B inside an LI: the walk
  // passes the B and finds the LI, and Close then starts with the B.
  for (const HtmlElement* element = current_; element != base_; element = Outer(*element)) {
    const ElementType open = element->html_type();
    if (open == P || (type == Li ? open == Li : open == Dt || open == Dd)) return Close();
    // An enclosing list stops the walk, so an item of a nested UL leaves the outer LI open. A DIV
    // shields only against LI, and a DL only against DT and DD.
    if (kBounds.Has(open) || open == (type == Li ? Div : Dl)) break;
  }
  return Step::Insert;
}

HtmlTreeBuilder::Step HtmlTreeBuilder::PlaceTable() {
  for (const HtmlElement* element = current_; element != base_; element = Outer(*element)) {
    // A table in a cell or a written caption is nested, so the walk stops before it reaches the
    // outer TABLE. An implied caption is no such place: there the walk goes on and the outer TABLE
    // is ended.
    if (element->IsAnyOf(Td, Th, Caption) && element->insertion_kind() != InsertionKind::TableCaption) break;
    // In quirks mode a table may stay inside a P; otherwise it ends the P.
    if (element->IsMatchingType(Table) || (element->IsMatchingType(P) && !profile_.IsQuirksMode())) return Close();
  }
  return Step::Insert;
}

HtmlTreeBuilder::Step HtmlTreeBuilder::PlaceTablePart(ElementType type) {
  // Missing levels are supplied one at a time. A TD whose parent is a TABLE gets a TBODY, one
  // whose parent is a row group gets a TR, and one whose parent is a TR is inserted.
  const ElementType parent = CurrentType();
  const bool is_cell = type == Td || type == Th;
  if (parent == Table) return is_cell || type == Tr ? Imply(Tbody) : Step::Insert;
  if (kRowGroups.Has(parent) && is_cell) return Imply(Tr);
  if (kRowGroups.Has(parent) ? type == Tr : parent == Tr && is_cell) return Step::Insert;
  // In a table but under the wrong parent, the current element is closed. A TR met inside a TD
  // closes the TD, then the old TR, and goes in once the row group is the parent. At the base
  // nothing is left to close, so the tag is dropped.
  if (IsInTable()) return AtBase() ? Step::Done : Close();
  if (!detached_) return Step::Done;
  // Here no table encloses the part, so an open part of the same type, or a cell when the parent
  // is a cell, is ended, and otherwise the part stands as it is.
  return FindOpen(type, {}) || (is_cell && (parent == Td || parent == Th)) ? Close() : Step::Insert;
}

HtmlTreeBuilder::Step HtmlTreeBuilder::PlaceSection(const HtmlToken& token) {
  // A fragment parsed for the inside of some other element cannot hold these sections, so only
  // their tags go.
  if (IsFragment() && context_ != Root && context_ != Html) return Step::Done;
  if (HtmlElement* existing = FindSection(token.type)) {
    if (!IsFragment()) MergeAttributes(*existing, token, profile_);
    return Step::Done;
  }
  // HEAD and BODY belong directly under HTML, so whatever else is open is closed first. This is
  // how a BODY tag ends an open HEAD.
  return token.type != Html && !AtBase() && CurrentType() != Html ? Close() : Step::Insert;
}

HtmlTreeBuilder::Step HtmlTreeBuilder::ApplyContentRules(const HtmlToken& token) {
  const ElementType type = token.type;
  switch (CurrentType()) {
    case Root:
      // White space before the HTML element is dropped. It would otherwise imply an HTML element
      // by itself.
      if (IsBlank(token)) return Step::Done;
      if (type == Html || type == Doctype || kNonContentNodes.Has(type)) return Step::Insert;
      return Imply(Html);
    case Head:
      // The first thing that cannot stand in a HEAD closes it. With HTML current again,
      // ImplySections decides whether a BODY is needed.
      return IsBlank(token) || type == Isindex || (kHeadTypes | kNonContentNodes).Has(type) ? Step::Insert : Close();
    case Frameset: return type == Frame || type == Frameset || type == Noframes ? Step::Insert : Step::Done;
    case Colgroup: return IsBlank(token) ? Step::Done : type == Col || type == Script ? Step::Insert : Close();
    case Table: return ApplyTableRules(token, kInTable);
    case Thead:
    case Tbody:
    case Tfoot: return ApplyTableRules(token, {Tr, Comment, Script});
    case Tr: return ApplyTableRules(token, {Td, Th, Comment, Script});
    case Select: return ApplyListRules(type, {Optgroup, Option, Script, Datalist});
    case Datalist: return ApplyListRules(type, {Optgroup, Option, Script, Select});
    case Optgroup: return ApplyListRules(type, {Option, Script});
    // Markup inside an OPTION is dropped but its text is kept: of a B around a word, the word
    // alone remains.
    case Option: return type == Option || type == Optgroup ? Close() : ApplyListRules(type, {Text, Script});
    default: return ImplySections(token);
  }
}

/// What has no place in a table is kept, in a caption.
HtmlTreeBuilder::Step HtmlTreeBuilder::ApplyTableRules(const HtmlToken& token, const ElementTypeSet& allowed) {
  if (allowed.Has(token.type)) return Step::Insert;
  // Only the NOSCRIPT tag is dropped here; its content is judged by itself when it comes.
  if (IsBlank(token) || token.type == Noscript) return Step::Done;
  // Only the base of a fragment is left standing in the way of these.
  if (kTableStructure.Has(token.type) || token.type == Caption || token.type == Colgroup)
    return AtBase() ? Step::Done : Close();
  // The insertion kind sets this caption apart from a written one. FindEndTagMatch does not match
  // it, and PlaceTable does not take it for a place where a table can nest.
  return Imply(Caption, InsertionKind::TableCaption);
}

HtmlTreeBuilder::Step HtmlTreeBuilder::ApplyListRules(ElementType type, const ElementTypeSet& allowed) {
  if (allowed.Has(type)) return Step::Insert;
  // An INPUT met in an OPTION closes the OPTION and then the SELECT, and ends up after the list.
  // Other strangers are dropped, as is anything not allowed when the list is itself the base.
  return kEndsOptionList.Has(type) && !AtBase() ? Close() : Step::Done;
}

HtmlTreeBuilder::Step HtmlTreeBuilder::ImplySections(const HtmlToken& token) {
  // Once there is a BODY nothing remains to be implied, and a fragment for another context has no
  // sections at all.
  if ((IsFragment() && context_ != Root && context_ != Html) || FindSection(Body)) return Step::Insert;
  HtmlElement* html = FindSection(Html);
  if (!html) return Step::Insert;
  // Line breaks between the HTML tag and the head are layout of the source, not content: scripts that walk the
  // root's children expect the head first.
  if (current_ == html && IsBlank(token) && !FindSection(Head)) return Step::Done;
  // Even a page that goes straight from HTML to BODY gets a HEAD, which is closed at once and
  // stays empty. For a TITLE the HEAD is left open, and the TITLE is placed again inside it.
  if (current_ == html && (kHeadTypes.Has(token.type) || token.type == Body) && !FindSection(Head)) {
    Imply(Head);
    return token.type == Body ? Close() : Step::Again;
  }
  // A frameset page must not get a BODY. Blank text does not call for one either.
  return profile_.is_frameset() || kBeforeBody.Has(token.type) || IsBlank(token) ? Step::Insert : ImplyBody(*html);
}

HtmlTreeBuilder::Step HtmlTreeBuilder::PlaceEndTag(const HtmlToken& token) {
  switch (token.type) {
    case Body:
    case Html:
      // Whatever follows still belongs to the body.
      if (HtmlElement* section = FindSection(token.type)) {
        section->SetFlag(ElementFlag::Closed);
        RecheckStructure(profile_.rendering(), *section);
      }
      return Step::Done;
    // An end tag for BR acts as a BR start tag.
    case Br: Handle({Kind::StartTag, Br}); return Step::Done;
    case Tr:
      // A row's end tag does not close an open cell. The next cell or row tag does that through
      // PlaceTablePart.
      if (CurrentType() == Td || CurrentType() == Th) return Step::Done;
      break;
    case P:
      // With no P to end, one is opened here, so that EndMatching below closes it at once and an
      // empty paragraph remains.
      if (!FindEndTagMatch(P, {})) Handle({Kind::StartTag, P});
      break;
    default: break;
  }
  const Step step = EndMatching(token.type, token.text, EndTag::Written);
  // Runs whether or not EndMatching found the FORM, and after it, so that a normal close comes
  // first.
  if (token.type == Form && !IsFragment()) EndCurrentForm();
  return step;
}

HtmlElement* HtmlTreeBuilder::FindEndTagMatch(ElementType type, WideView name) const {
  // The match is tested before the bounds, so a TABLE or SELECT can be found by its own end tag
  // though it stops the search for others. Headings match one another: an H2 end tag ends an open
  // H1.
  for (HtmlElement* element = current_; element != base_; element = Outer(*element)) {
    const ElementType open = element->html_type();
    // An unknown end tag closes the unknown element whose name it begins: </foo> ends <foobar>.
    const bool same_name = type == Unknown
                               ? open == Unknown && !name.empty() && UniStrStartsWithNoCase(element->GetName(), name)
                               : open == type || (IsHeadingType(open) && IsHeadingType(type));
    if (same_name && !element->aux_link() && element->insertion_kind() != InsertionKind::TableCaption) return element;
    // An end tag inside a table cannot reach out of it. A B opened before the TABLE stays open
    // when its end tag comes in a cell.
    if (open == Table || (type == Li && (open == Ul || open == Ol))) break;
    // From inside a SELECT, only the end tags of TD, TH and TABLE reach further out.
    if (open == Select && type != Td && type != Th && type != Table) break;
  }
  return nullptr;
}

/// An end tag is Done after this; the start tag that implied one is placed Again.
HtmlTreeBuilder::Step HtmlTreeBuilder::EndMatching(ElementType type, WideView name, EndTag origin) {
  HtmlElement* match = FindEndTagMatch(type, name);
  // Without a match, a start tag goes in as if nothing had been open, and a written end tag is
  // ignored.
  if (!match) return origin == EndTag::Implied ? Step::Insert : Step::Done;
  // One end tag ends the enclosing NOBRs as well. This must come before anything is closed, since
  // the end is taken from the element that is current now.
  if (type == Nobr)
    for (HtmlElement* outer = Outer(*match); outer != base_; outer = Outer(*outer))
      if (outer->IsMatchingType(Nobr) && !outer->aux_link()) EndAt(*outer, *current_->LastDescendant());

  // A forceful end tag closes down to its match, so a DIV's end also closes a B left open in it.
  // Other blocks except FORM close only the blocks in the way and stop at the first inline
  // element; inline end tags close nothing in between.
  const bool forceful = kForcefulEndTags.Has(type) || (IsHeadingType(type) && FindInScope(Span));
  const bool is_block = !IsInline(type);
  while (current_ != match && (forceful || (is_block && type != Form && !IsInline(CurrentType())))) CloseCurrent();
  if (current_ == match) {
    if (origin == EndTag::Written) match->SetFlag(ElementFlag::Closed);
    CloseCurrent();
  } else if (type != Unknown) {
    MarkMisnested(*match, is_block);
  }
  return origin == EndTag::Implied ? Step::Again : Step::Done;
}

void HtmlTreeBuilder::MarkMisnested(HtmlElement& match, bool with_blocks_between) {
  // The end is put at the last styled node inside the current element, or at that element itself
  // if there is none.
  HtmlElement* last = current_->LastDescendant();
  while (last != current_ && !last->IsStyled()) last = last->Prev();
  for (HtmlElement* element = Outer(*current_); element != &match; element = Outer(*element))
    if (with_blocks_between && !element->aux_link() && !IsInline(element->html_type())) EndAt(*element, *last);
  EndAt(match, *last);
  // The tree has not changed shape, only the extent of an element, so the match is marked dirty
  // explicitly.
  if (!IsFragment()) match.MarkDirty(profile_.rendering());
}

/// A FORM's end tag ends the numbering of its controls even where the FORM is no longer open, as around table rows.
void HtmlTreeBuilder::EndCurrentForm() {
  const DocumentProfile::FormNumbering& forms = profile_.form_numbering();
  // Nothing to do if no FORM was begun or if its end has been recorded already.
  if (!forms.current_form || forms.form_closed) return;
  forms.current_form->SetFlag(ElementFlag::Closed);
  profile_.EndElement(*forms.current_form);
}

}  // namespace torvi
