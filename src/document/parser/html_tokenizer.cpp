#include "document/parser/html_tokenizer.h"

#include <algorithm>

#include "document/html_element.h"
#include "document/tree/markup_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/unicode/character_class.h"
#include "platform/utf16.h"

namespace torvi {
namespace {

constexpr WideView kCommentOpen = u"<!--";
constexpr WideView kCommentClose = u"-->";
constexpr WideView kDoctypeOpen = u"<!DOCTYPE";
constexpr WideView kCdataOpen = u"<![CDATA[";

/// Each search for a closing quote, bracket or "-->" that fails may have read the rest of the text. After this many,
/// recovery is used at once, which keeps the time linear.
constexpr int kMaxFailedSearches = 16;

bool IsNameCharacter(char16_t c) {
  if (c < 0x80) return IsAsciiAlphanumeric(c) || c == '-' || c == '_' || c == ':' || c == '"';
  return UniIsAlnum(c);
}

/// An end tag left unfinished by final text, up to this length, is not taken as content.
constexpr size_t kLongestUnfinishedTag = 23;

/// Longer than any character reference, name or number, that the text can hold.
constexpr size_t kLongestReference = 40;

/// Where a character reference begins at the end of `run` that the text following it could still complete, or npos.
size_t FindOpenReference(WideView run) {
  const size_t ampersand = run.rfind(u'&');
  if (ampersand == WideView::npos || run.size() - ampersand > kLongestReference) return WideView::npos;
  const WideView rest = run.substr(ampersand + 1);
  const bool open = std::ranges::all_of(rest, [](char16_t c) { return IsAsciiAlphanumeric(c) || c == '#'; });
  return open ? ampersand : WideView::npos;
}

/// How much of `run`, which ends where the text does, no text that follows could change: the rest may be the start
/// of a character reference, the high half of a surrogate pair or a carriage return before its line feed.
size_t FindSettledEnd(WideView run) {
  if (const size_t reference = FindOpenReference(run); reference != WideView::npos) return reference;
  const bool open_tail = !run.empty() && (run.back() == u'\r' || IsHighSurrogate(run.back()));
  return run.size() - (open_tail ? 1 : 0);
}

/// "<" or "</" with the start of a name, and nothing after it.
bool IsUnfinishedEndTag(WideView tail) {
  if (tail.size() > kLongestUnfinishedTag) return false;
  tail.remove_prefix(1);
  while (!tail.empty() && UniIsSpace(tail.front())) tail.remove_prefix(1);
  if (tail.empty()) return true;
  return tail.front() == '/' && std::ranges::all_of(tail.substr(1), IsNameCharacter);
}

/// "<", white space, "/" and a name, or the start of "<!--", that end the text and may grow into an end tag or a
/// comment.
bool MayBeginMarkupAtEnd(WideView tail) {
  if (tail.size() < kCommentOpen.size() && kCommentOpen.starts_with(tail)) return true;
  tail.remove_prefix(1);
  while (!tail.empty() && UniIsSpace(tail.front())) tail.remove_prefix(1);
  return tail.empty() || (tail.front() == '/' && std::ranges::all_of(tail.substr(1), IsNameCharacter));
}

bool EndsTagName(char16_t c) { return c == '>' || c == '/' || UniIsSpace(c); }

bool StartsMarkup(char16_t after_bracket) {
  return IsAsciiAlpha(after_bracket) || after_bracket == '/' || after_bracket == '!' || after_bracket == '?';
}

}  // namespace

void HtmlTokenizer::SetText(WideView text, Ending ending) {
  text_ = text;
  position_ = 0;
  ending_ = ending;
  closable_size_ = text.rfind(u'>') + 1;
}

size_t HtmlTokenizer::FindClose(size_t from) const { return text_.substr(0, closable_size_).find(u'>', from); }

bool HtmlTokenizer::MayLookFar() const { return failed_searches_ < kMaxFailedSearches; }

size_t HtmlTokenizer::FindFar(WideView wanted, size_t from) {
  const size_t found = MayLookFar() ? text_.substr(0, closable_size_).find(wanted, from) : npos;
  if (found == npos && IsFinal() && MayLookFar()) ++failed_searches_;
  return found;
}

size_t HtmlTokenizer::SkipSpace(size_t index) const {
  while (index < text_.size() && UniIsSpace(text_[index])) ++index;
  return index;
}

HtmlToken HtmlTokenizer::Take(ElementType type, WideView content, size_t end) {
  position_ = end;
  return {HtmlToken::Kind::Node, type, content, attributes_};
}

HtmlToken HtmlTokenizer::NextToken(bool quirks) {
  if (AtEnd()) return {};
  attributes_.clear();
  if (const size_t end = FindTextEnd(); end > position_) return TakeText(end, end + 1 < text_.size());

  const WideView rest = text_.substr(position_);
  if (rest.size() == 1) {
    if (IsFinal()) ++position_;
    return {};
  }
  switch (rest[1]) {
    case '!': return rest.starts_with(kCommentOpen) ? ScanComment(quirks) : ScanDeclaration();
    case '?': return ScanProcessingInstruction();
    default: return ScanTag(rest[1] == '/');
  }
}

/// Where markup starts or may start, looking no further than is needed to fill one text node.
size_t HtmlTokenizer::FindTextEnd() const {
  const size_t limit = std::min(text_.size(), position_ + HtmlElement::kMaxTextLength + 1);
  for (size_t index = position_; index < limit; ++index)
    if (text_[index] == '<' && (index + 1 == text_.size() || StartsMarkup(text_[index + 1]))) return index;
  return limit;
}

HtmlToken HtmlTokenizer::TakeText(size_t end, bool complete) {
  WideView run = text_.substr(position_, end - position_);
  if (run.size() > HtmlElement::kMaxTextLength) {
    run = run.substr(0, FindTextCut(run));
  } else if (!complete && ending_ == Ending::MoreExpected) {
    return {};
  } else if (!complete && (ending_ == Ending::Written || ending_ == Ending::Open) && end == text_.size()) {
    // What a script wrote is shown at once, but for an end that the next text it writes could still complete.
    run = run.substr(0, FindSettledEnd(run));
    if (run.empty()) return {};
  }
  attributes_.clear();
  return Take(ElementType::Text, run, position_ + run.size());
}

HtmlToken HtmlTokenizer::TakeRest() { return AtEnd() ? HtmlToken() : TakeText(text_.size(), false); }

HtmlToken HtmlTokenizer::ScanTag(bool is_end_tag) {
  const size_t name_start = position_ + (is_end_tag ? 2 : 1);
  size_t name_end = name_start;
  while (name_end < text_.size() && IsNameCharacter(text_[name_end])) ++name_end;

  size_t close = npos;
  if (name_end == name_start) {
    name_end = close = FindClose(name_start);
  } else {
    if (MayLookFar()) close = ParseAttributes(name_end, closable_size_, Quotes::Strict);
    if (close == npos && IsFinal()) {
      if (MayLookFar()) ++failed_searches_;
      attributes_.clear();
      close = ParseAttributes(name_end, closable_size_, Quotes::EndAtTagEnd);
    }
  }
  if (close == npos) return IsFinal() ? TakeText(text_.size(), true) : HtmlToken();

  const WideView name = text_.substr(name_start, name_end - name_start);
  const ElementType type = EndsTagName(text_[name_end]) ? HtmlElementTypeFromName(name) : ElementType::Unknown;
  size_t end = close + 1;
  if (!is_end_tag && (type == ElementType::Pre || type == ElementType::Listing)) {
    if (text_.substr(end).starts_with(u'\r')) ++end;
    if (end == text_.size() && WaitsForLineBreak()) return {};
    if (text_.substr(end).starts_with(u'\n')) ++end;
  }
  // The name of an unknown element takes the last attribute's place when the list is full.
  if (type == ElementType::Unknown && attributes_.size() == kMaxAttributes) attributes_.pop_back();
  if (type == ElementType::Unknown) attributes_.push_back({InternalAttr::UnknownName, name});
  position_ = end;
  return {is_end_tag ? HtmlToken::Kind::EndTag : HtmlToken::Kind::StartTag, type, name, attributes_,
          text_[close - 1] == '/'};
}

size_t HtmlTokenizer::ParseAttributes(size_t index, size_t limit, Quotes quotes) {
  const auto ends_tag = [&](size_t at) {
    return text_[at] == '>' || (text_[at] == '/' && at + 1 < limit && text_[at + 1] == '>');
  };
  while ((index = SkipSpace(index)) < limit) {
    if (ends_tag(index)) return text_[index] == '>' ? index : index + 1;
    const size_t name_start = index;
    while (index < limit && text_[index] != '=' && !UniIsSpace(text_[index]) && !ends_tag(index)) ++index;
    const WideView name = text_.substr(name_start, index - name_start);
    WideView value;
    index = SkipSpace(index);
    if (index < limit && text_[index] == '=') index = ParseValue(SkipSpace(index + 1), limit, quotes, value);
    AddAttribute(name, value);
  }
  return npos;
}

size_t HtmlTokenizer::ParseValue(size_t index, size_t limit, Quotes quotes, WideView& value) const {
  if (index >= limit) return limit;
  const char16_t quote = text_[index];
  const bool quoted = quote == '"' || quote == '\'';
  const size_t start = quoted ? ++index : index;
  if (!quoted)
    while (index < limit && text_[index] != '>' && !UniIsSpace(text_[index])) ++index;
  else
    while (index < limit && text_[index] != quote && (quotes == Quotes::Strict || text_[index] != '>')) ++index;
  value = text_.substr(start, index - start);
  return quoted && index < limit && text_[index] == quote ? index + 1 : index;
}

void HtmlTokenizer::AddAttribute(WideView name, WideView value) {
  if (name.empty() || attributes_.size() == kMaxAttributes) return;
  attributes_.push_back({{HtmlAttrCodeFromName(name), NamespaceType::Html}, value, name, NamespaceIndex::Html});
}

HtmlToken HtmlTokenizer::ScanComment(bool quirks) {
  const size_t start = position_ + kCommentOpen.size();
  size_t content_end = FindFar(kCommentClose, quirks ? start - 2 : start);
  size_t end = content_end + kCommentClose.size();
  if (content_end == npos) {
    if (!IsFinal()) return {};
    content_end = quirks ? FindClose(start) : text_.size();
    if (content_end == npos) return TakeText(text_.size(), true);
    end = std::min(content_end + 1, text_.size());
  }
  const WideView content = text_.substr(start, std::max(content_end, start) - start);
  if (!content.empty()) attributes_.push_back({HtmlAttr::Content, content});
  return Take(ElementType::Comment, content, end);
}

/// The first ">" outside square brackets.
size_t HtmlTokenizer::FindDeclarationEnd() {
  if (!MayLookFar()) return FindClose(position_);
  int depth = 0;
  for (size_t index = position_; index < closable_size_; ++index) {
    if (text_[index] == '[') ++depth;
    if (text_[index] == ']') --depth;
    if (text_[index] == '>' && depth <= 0) return index;
  }
  if (IsFinal()) ++failed_searches_;
  return npos;
}

HtmlToken HtmlTokenizer::ScanDeclaration() {
  const size_t close = FindDeclarationEnd();
  if (close == npos) {
    if (!IsFinal()) return {};
    // The character before the next "<" is read again, as text.
    const size_t next = text_.find(u'<', position_ + 1);
    return next == npos ? TakeText(text_.size(), true) : Take(ElementType::Declaration, {}, next - 1);
  }
  const WideView markup = text_.substr(position_, close - position_);
  if (StartsWithIgnoreCase(markup, kDoctypeOpen))
    return Take(ElementType::Doctype, markup.substr(kDoctypeOpen.size()), close + 1);
  if (StartsWithIgnoreCase(markup, kCdataOpen) && markup.ends_with(u"]]"))
    return Take(ElementType::Cdata, markup.substr(kCdataOpen.size(), markup.size() - kCdataOpen.size() - 2), close + 1);
  return Take(ElementType::Declaration, markup.substr(2), close + 1);
}

/// An instruction ends at the first ">" after a "?", so that its data may hold ">". Final text that has no such end
/// closes it at its first ">" instead, all of it then being the data.
HtmlToken HtmlTokenizer::ScanProcessingInstruction() {
  const size_t target_start = position_ + 2;
  const size_t question = text_.find(u'?', target_start);
  size_t close = question == npos ? npos : FindClose(question + 1);
  if (close == npos) {
    if (!IsFinal()) return {};
    close = FindClose(target_start);
    if (close == npos) return TakeText(text_.size(), true);
    attributes_.push_back({HtmlAttr::Content, text_.substr(target_start, close - target_start)});
    return Take(ElementType::ProcessingInstruction, {}, close + 1);
  }

  size_t target_end = target_start;
  while (UniIsLetter(text_[target_end]) || text_[target_end] == '-' || text_[target_end] == ':') ++target_end;
  const size_t data_start = std::min(SkipSpace(target_end), close);
  const size_t data_end = close > data_start && text_[close - 1] == '?' ? close - 1 : close;
  const WideView target = text_.substr(target_start, target_end - target_start);
  attributes_.push_back({HtmlAttr::Target, target});
  attributes_.push_back({HtmlAttr::Content, text_.substr(data_start, data_end - data_start)});
  // Only a style sheet instruction has pseudo-attributes that anything reads.
  if (target == u"xml-stylesheet") ParseAttributes(data_start, data_end, Quotes::Strict);
  return Take(ElementType::ProcessingInstruction, {}, close + 1);
}

/// With `index` at a "<": the index just after the name when this is the end tag of `name`, else npos.
size_t HtmlTokenizer::MatchEndTag(size_t index, WideView name) const {
  index = SkipSpace(index + 1);
  const size_t name_end = index + 1 + name.size();
  if (name_end >= text_.size() || text_[index] != '/' || !EndsTagName(text_[name_end])) return npos;
  return EqualsIgnoreCase(text_.substr(index + 1, name.size()), name) ? name_end : npos;
}

std::optional<HtmlTokenizer::RawText> HtmlTokenizer::ScanRawText(WideView name) {
  const size_t start = position_;
  for (size_t index = start; (index = text_.find(u'<', index)) != npos; ++index) {
    if (text_.substr(index).starts_with(kCommentOpen)) {
      const size_t comment_end = FindFar(kCommentClose, index + 2);
      if (comment_end == npos && !IsFinal()) return std::nullopt;
      if (comment_end != npos) index = comment_end;
    } else if (const size_t name_end = MatchEndTag(index, name); name_end != npos) {
      const size_t close = FindClose(name_end);
      if (close == npos && !IsFinal()) return std::nullopt;
      position_ = close == npos ? text_.size() : close + 1;
      return RawText{text_.substr(start, index - start), true};
    }
  }
  if (!IsFinal()) return std::nullopt;
  // A short end tag left unfinished at the very end is read as what follows the element.
  size_t end = text_.size();
  if (const size_t last = text_.rfind(u'<'); last != npos && last >= start && IsUnfinishedEndTag(text_.substr(last)))
    end = last;
  position_ = end;
  return RawText{text_.substr(start, end - start), false};
}

std::optional<WideView> HtmlTokenizer::TakeArrivedRawText(WideView name, size_t at_least) {
  const size_t start = position_;
  size_t end = text_.size();
  for (size_t index = start; (index = text_.find(u'<', index)) != npos; ++index) {
    if (text_.substr(index).starts_with(kCommentOpen)) {
      const size_t comment_end = text_.find(kCommentClose, index + 2);
      if (comment_end == npos) {
        end = index;
        break;
      }
      index = comment_end;
    } else if (MatchEndTag(index, name) != npos || MayBeginMarkupAtEnd(text_.substr(index))) {
      end = index;
      break;
    }
  }
  if (end - start <= at_least) return std::nullopt;
  position_ = end;
  return text_.substr(start, end - start);
}

}  // namespace torvi
