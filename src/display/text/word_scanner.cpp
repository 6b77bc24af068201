/*
 * Cuts a text into words on demand: a call of Next takes one word, then the collapsible white
 * space and at most one newline behind it. Between calls the scanner keeps its position, the end
 * of the current font run, the last character taken and whether white space came before.
 * ScanCharacters extends a word as far as font, bidirectional category, length and line breaks
 * allow. ScanWhatFollows then forgets the last character if white space was skipped, so that the
 * break test does not look across it.
 */
#include "display/text/word_scanner.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "text/fonts/font_manager.h"
#include "text/unicode/text_boundaries.h"

namespace torvi {
namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kSoftHyphen = 0x00AD;
constexpr WideView kBreakAfter = u"#$%)@_}]";
constexpr WideView kBreakBefore = u"([{";

/// Keeps the measuring and the breaking of endless words cheap.
constexpr size_t kMaxWordLength = 128;

bool IsWhiteSpace(char16_t c) { return c <= u' ' && (c == u' ' || (c >= u'\t' && c <= u'\r')); }

/// Whether the bidirectional algorithm must see each such character by itself.
bool StandsAlone(BidiCategory category) {
  return IsExplicitBidiCode(category) || category == BidiCategory::ES || category == BidiCategory::CS;
}

}  // namespace

bool CanBreakBetween(char16_t before, char16_t after) {
  return before != 0 && LineBreakBetween(before, after, false) == LineBreakOpportunity::Yes;
}

bool IsCollapsibleSpaceOnly(WideView text) { return std::ranges::all_of(text, IsWhiteSpace); }

bool WordScanner::IsNewline(char16_t c) const {
  // A vertical tab ends the line in every white-space mode, the other two only where newlines are
  // preserved.
  return c == u'\v' || ((c == u'\n' || c == u'\r') && PreservesNewlines(options_.white_space));
}

bool WordScanner::IsCollapsible(char16_t c) const {
  return (IsWhiteSpace(c) || (c == kNoBreakSpace && options_.break_at_nbsp)) && !IsNewline(c) &&
         !PreservesSpaces(options_.white_space);
}

// The last test adds the no-break space when the options treat it as an ordinary one.
bool WordScanner::EndsWord(char16_t c) const { return IsWhiteSpace(c) || c == kSoftHyphen || IsCollapsible(c); }

/// Spaces between two letters of left-to-right text resolve as the letters do, so a word of such letters may take
/// them in without changing its bidirectional category.
bool WordScanner::JoinsWord(const TextWord& word, char16_t c) const {
  if (!options_.join_spaces || c != u' ' || category_ != BidiCategory::L) return false;
  // Looks past the spaces without taking them, so that spaces at the end of the text stay outside
  // the word.
  size_t next = position_;
  while (next < text_.size() && text_[next] == u' ') ++next;
  return next < text_.size() && next - word.start < kMaxWordLength &&
         UnicodeBidiCategory(text_[next]) == BidiCategory::L;
}

bool WordScanner::CanBreakBefore(char16_t c) const {
  // After white space or a soft hyphen there is no previous character, and the word reports no
  // break before it; `follows_space` tells of the white space instead.
  if (previous_ == 0 || !WrapsLines(options_.white_space)) return false;
  // With this option `user_name` may be split after the underscore, whatever the general
  // line-breaking rules say.
  if (options_.break_at_punctuation &&
      (kBreakAfter.find(previous_) != WideView::npos || kBreakBefore.find(c) != WideView::npos)) {
    return true;
  }
  return CanBreakBetween(previous_, c);
}

std::optional<TextWord> WordScanner::Next() {
  if (position_ >= text_.size()) return std::nullopt;
  TextWord word{.start = static_cast<uint16_t>(position_)};
  category_ = BidiCategory::WS;
  word.follows_space = std::exchange(after_space_, false);
  const char16_t first = text_[position_];
  if (first == kSoftHyphen) {
    word.kind = TextWordKind::SoftHyphen;
    category_ = BidiCategory::BN;
    previous_ = 0;
    ++position_;
  } else if (!EndsWord(first)) {
    ScanCharacters(word);
  } else if (!IsCollapsible(first) && !IsNewline(first)) {
    word.kind = first == u'\t' ? TextWordKind::Tab : TextWordKind::Blank;
    do {
      // A tab is taken alone, while a blank gathers up to 128 characters.
      ++position_;
    } while (word.IsBlank() && position_ < text_.size() && text_[position_] == u' ' &&
             position_ - word.start < kMaxWordLength);
    previous_ = 0;
    after_space_ = true;
  }
  // When the text here starts with collapsible white space or a newline, no branch above ran: the
  // length is 0, and ScanWhatFollows is what moves the scan on.
  word.length = static_cast<uint16_t>(position_ - word.start);
  ScanWhatFollows(word);
  return word;
}

void WordScanner::ScanCharacters(TextWord& word) {
  // A font run can span many words; the font manager is asked again only when the scan has passed
  // its end.
  if (position_ >= font_end_) {
    const FontRun run = FontManager::Get().NextFontRun(text_.substr(position_), options_.font_number, options_.script);
    font_end_ = position_ + std::max<size_t>(run.length, 1);
    font_number_ = run.font_number;
  }
  // A font numbered beyond what a word records shows the word in the style's font.
  if (font_number_ != options_.font_number && font_number_ < TextWord::kOwnFont)
    word.fallback_font = static_cast<uint16_t>(font_number_);
  category_ = UnicodeBidiCategory(text_[position_]);
  word.can_break_before = CanBreakBefore(text_[position_]);

  // Each return leaves `position_` on the first character not taken and `previous_` on the last
  // one taken, which the next word needs for its own break test.
  for (previous_ = text_[position_++]; position_ < text_.size(); previous_ = text_[position_++]) {
    const char16_t c = text_[position_];
    const size_t length = position_ - word.start;
    const bool has_room = length < kMaxWordLength && position_ < font_end_;
    // Neighbouring ASCII letters share a category and have no break between them, so the Unicode
    // lookups below can be skipped.
    if (has_room && IsAsciiAlpha(c) && IsAsciiAlpha(previous_)) continue;
    if (has_room && JoinsWord(word, c)) continue;
    if (EndsWord(c)) return;
    // A grapheme cluster is kept whole even past the font run or the 128 characters; at 256 it is
    // cut after all, which bounds the length of a word.
    if (!IsGraphemeBoundary(previous_, c) && length < 2 * kMaxWordLength) continue;
    const BidiCategory category = UnicodeBidiCategory(c);
    // Joiners must stay with the letters that they shape.
    const bool continues = category == BidiCategory::NSM || category == BidiCategory::BN ||
                           (category == category_ && !StandsAlone(category));
    // In `1,2` the digits are EN and the comma is CS, so three words come out.
    if (!has_room || !continues || CanBreakBefore(c)) return;
  }
}

void WordScanner::ScanWhatFollows(TextWord& word) {
  for (; position_ < text_.size() && IsCollapsible(text_[position_]); ++position_) word.has_trailing_space = true;
  if (position_ < text_.size() && IsNewline(text_[position_])) {
    word.ends_line = true;
    // A second newline is left for the next call, which returns an empty word that ends its line.
    position_ += text_.substr(position_).starts_with(u"\r\n") ? 2 : 1;
  }
  if (word.has_trailing_space || word.ends_line) {
    previous_ = 0;
    after_space_ = true;
  }
}

BidiCategory BidiCategoryOf(const TextWord& word, WideView text) {
  if (word.IsSoftHyphen()) return BidiCategory::BN;
  // An empty word owns no character: its `start` is that of the space or newline behind it, which
  // must not be looked up.
  if (word.length == 0 || word.IsTab() || word.IsBlank()) return BidiCategory::WS;
  return UnicodeBidiCategory(text[word.start]);
}

}  // namespace torvi
