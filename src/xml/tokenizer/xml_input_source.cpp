/*
 * Takes raw text in chunks, checks its characters, turns line ends into LF and tells which line
 * and column an offset stands at. Append only queues text in held_; Admit moves it to text_, and
 * stops early at the end of a declaration while no version is set, at half a surrogate pair or at
 * a forbidden character. Offsets given to Consume and Locate count from the start of text_, while
 * consumed_ ties them to the start of the source.
 */
#include "xml/tokenizer/xml_input_source.h"

#include <algorithm>

namespace torvi {
namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

/// The characters that both versions take as they are.
constexpr bool IsOrdinary(char16_t c) {
  return (c >= ' ' && c < 0x7F) || c == '\n' || c == '\t' || (c >= 0xA0 && c < 0xD800 && c != kLineSeparator);
}

}  // namespace

void XmlInputSource::Append(WideView text, bool more_follows) {
  // An empty first chunk leaves started_ unset, so a byte order mark is still dropped when it
  // comes in a later chunk.
  if (!text.empty() && !std::exchange(started_, true) && text.front() == kByteOrderMark) text.remove_prefix(1);
  if (!invalid_character_) held_ += text;
  more_follows_ = more_follows;
}

std::optional<bool> XmlInputSource::StartsWithDeclaration() const {
  constexpr WideView kOpening = u"<?xml";
  if (!text_.empty()) return true;
  // The unit after the opening must be white space: "<?xml-stylesheet" starts an instruction, not
  // a declaration.
  if (held_.size() > kOpening.size()) return held_.starts_with(kOpening) && XmlIsSpace(held_[kOpening.size()]);
  if (more_follows_ && kOpening.starts_with(held_)) return std::nullopt;
  return false;
}

void XmlInputSource::Admit() {
  if (invalid_character_ || AwaitsVersion()) return;
  WideView rest = held_;
  if (const size_t close = version_ ? rest.npos : rest.find(u'>'); close != rest.npos) rest = rest.substr(0, close + 1);
  const size_t offered = rest.size();

  while (!rest.empty()) {
    const bool ends_line_pair = rest.front() == '\n' || (version_ == XmlVersion::Xml11 && rest.front() == kNextLine);
    size_t taken = 1;
    // The flag outlives the call, so CR LF gives one LF even when split between chunks. In "a",
    // CR, LF, "b" the CR is admitted as LF and the LF after it is dropped.
    if (!std::exchange(after_carriage_return_, false) || !ends_line_pair) {
      taken = std::ranges::find_if_not(rest, [](char16_t c) { return IsOrdinary(c); }) - rest.begin();
      text_ += rest.substr(0, taken);
      if (taken == 0) taken = AdmitUnusual(rest, version_.value_or(XmlVersion::Xml10));
      if (taken == 0) break;
    }
    rest.remove_prefix(taken);
  }
  held_.erase(0, offered - rest.size());
}

/// Gives the number of units taken; 0 when admission has to stop here.
size_t XmlInputSource::AdmitUnusual(WideView rest, XmlVersion version) {
  // The other half of the pair may come with the next chunk.
  if (rest.size() == 1 && IsHighSurrogate(rest.front()) && more_follows_) return 0;
  size_t length = 0;
  const char32_t c = NextCodePoint(rest, length);
  invalid_character_ = !XmlIsLiteralChar(version, c);
  if (invalid_character_) return 0;
  after_carriage_return_ = c == '\r';
  const bool ends_line_11 = version == XmlVersion::Xml11 && (c == kNextLine || c == kLineSeparator);
  if (ends_line_11) unbroken_line_ends_.push_back(consumed_ + text_.size());
  AppendCodePoint(text_, c == '\r' || ends_line_11 ? U'\n' : c);
  return length;
}

bool XmlInputSource::IsDataComplete() const {
  return invalid_character_ || AwaitsVersion() || (!more_follows_ && held_.empty());
}

// Before the version is set nothing is dropped, since AwaitsVersion has to see the '>' at the end
// of text_. With 100 units of text, offset 40 drops nothing and offset 60 drops 60.
size_t XmlInputSource::Consume(size_t offset) {
  floor_ = {offset, Locate(offset)};
  // Moving the rest is worth it only when at least as much goes, which keeps the whole parse linear.
  if (!version_ || offset < text_.size() - offset) return 0;
  text_.erase(0, offset);
  consumed_ += offset;
  std::erase_if(unbroken_line_ends_, [this](size_t at) { return at < consumed_; });
  floor_.offset = 0;
  last_located_ = floor_;
  return offset;
}

XmlLocation XmlInputSource::Locate(size_t offset) {
  if (offset < last_located_.offset) last_located_ = floor_;
  auto [line, column] = last_located_.location;
  const size_t start = last_located_.offset;
  // Only the text up to the offset is searched, so that locations asked in rising order cost the text once.
  const WideView passed = WideView(text_).substr(0, offset);
  auto unbroken = std::ranges::lower_bound(unbroken_line_ends_, consumed_ + start);
  for (size_t at = start; at < offset;) {
    const size_t next_break = std::min(passed.find(u'\n', at), offset);
    column += static_cast<int>(next_break - at);
    if (next_break == offset) break;
    while (unbroken != unbroken_line_ends_.end() && *unbroken < consumed_ + next_break) ++unbroken;
    if (unbroken != unbroken_line_ends_.end() && *unbroken == consumed_ + next_break) {
      ++column;
    } else {
      ++line;
      column = 0;
    }
    at = next_break + 1;
  }
  last_located_ = {offset, {line, column}};
  return last_located_.location;
}

}  // namespace torvi
