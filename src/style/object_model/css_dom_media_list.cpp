/*
 * Lets scripts read and edit the media queries of an element or of an @media or @import rule.
 * Readers work on a copy from Read, and edits change such a copy and hand it to Write, which alone
 * stores it and tells the document.
 */
#include "style/object_model/css_dom_media_list.h"

#include "document/document_profile.h"
#include "document/html_element.h"
#include "style/document_style_sheets.h"
#include "style/object_model/sheet_editing.h"
#include "style/parser/css_tokenizer.h"
#include "style/style_attributes.h"

namespace torvi {
namespace {

// Compares normal forms, so spelling differences that normalize away do not matter, and drops
// every duplicate. True if something was removed.
bool Remove(MediaQueryList& list, const MediaQuery& query) {
  return std::erase_if(list.queries(), [&](const MediaQuery& listed) { return listed.text() == query.text(); }) != 0;
}

}  // namespace

std::optional<WideString> CssDomMediaList::Item(size_t index) const {
  return index < Length() ? std::optional(Read().queries()[index].text()) : std::nullopt;
}

CssDomResult CssDomMediaList::SetText(WideView text) {
  CssTokenizer tokenizer(text);
  const CssTokenRange tokens = tokenizer.ReadAll();
  // All queries are checked before anything is written, so one malformed query leaves the old list
  // whole. Empty text skips the check.
  for (const CssTokenRange part : tokens.SplitAtCommas())
    if (!tokens.AtEnd() && !MediaQuery::Parse(part)) return CssDomResult::SyntaxError;
  Write(MediaQueryList::Parse(tokens));
  return CssDomResult::Ok;
}

CssDomResult CssDomMediaList::Append(WideView medium) {
  const auto query = MediaQuery::Parse(medium);
  if (!query) return CssDomResult::InvalidMedium;
  MediaQueryList list = Read();
  Remove(list, *query);
  list.queries().push_back(*query);
  Write(list);
  return CssDomResult::Ok;
}

CssDomResult CssDomMediaList::Delete(WideView medium) {
  const auto query = MediaQuery::Parse(medium);
  if (!query) return CssDomResult::InvalidMedium;
  MediaQueryList list = Read();
  // Writes only if something was removed. NotFound therefore also stands for a failed write.
  return Remove(list, *query) && Write(list) ? CssDomResult::Ok : CssDomResult::NotFound;
}

MediaQueryList* CssDomMediaList::FindList() const {
  if (owner_) return GetMediaQueryList(*owner_);
  CssRule* rule = handle_->rule();
  if (auto* media = rule ? rule->As<CssMediaRule>() : nullptr) return &media->media;
  auto* import = rule ? rule->As<CssImportRule>() : nullptr;
  return import ? &import->media : nullptr;
}

MediaQueryList CssDomMediaList::Read() const { return FindList() ? *FindList() : MediaQueryList(); }

bool CssDomMediaList::Write(const MediaQueryList& list) {
  DocumentProfile* profile = owner_ ? GetProfileOf(*owner_) : GetProfileOf(handle_->sheet());
  // An owner needs no list yet, as SetMediaQueryList stores one, but a handle must still lead to a
  // media or import rule.
  if (!profile || (!owner_ && !FindList())) return false;
  const MediaEnvironment environment = MediaEnvironment::Of(*profile);
  // Must be taken before the list is stored, since Read would then return the new one.
  const bool matched = Read().Matches(environment);

  if (!owner_) *FindList() = list;
  // The element that loads an imported sheet gets the media as well, so that it agrees with the
  // rule.
  if (HtmlElement* element = owner_ ? owner_ : FindImportLink(*handle_->rule(), handle_->sheet()))
    SetMediaQueryList(*element, list);
  profile->style_sheets().MarkChanged();
  profile->AddStyleFlags(list.GetMediaTypes());
  // Reflow is needed only if the outcome flips: on a screen, going from "print" to "print, tv"
  // fails to match both times and costs nothing.
  if (list.Matches(environment) != matched) profile->RequestRootReflow();
  return true;
}

}  // namespace torvi
