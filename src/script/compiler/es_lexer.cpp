#include "script/compiler/es_lexer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "foundation/numbers/double_conversion.h"
#include "foundation/strings/ascii.h"
#include "script/es_characters.h"

namespace torvi {
namespace {

struct Spelling {
  EsTokenKind kind;
  WideView text;
};

constexpr Spelling kSpellings[] = {
#define ES_TOKEN(name, text) {EsTokenKind::name, text},
#include "script/compiler/es_tokens.inc"
#undef ES_TOKEN
};

/// The length of the longest keyword: a longer word is none.
constexpr size_t kLongestKeyword = 10;
constexpr size_t kMostSharingFirstUnit = 8;
constexpr size_t kLongestAtomLiteral = 64;
/// A whole number of this many decimal digits is below 2^53, so it is summed digit by digit without rounding.
constexpr size_t kLongestExactInteger = 15;
/// The line terminators beyond ASCII are it and the unit before it.
constexpr char16_t kLastWideLineTerminator = 0x2029;

/// For each ASCII unit, the places in kSpellings of the spellings that begin with it, in their order there (a
/// punctuator before those it begins with), then -1: a token is looked for only among these.
constexpr auto kSpellingsByFirstUnit = [] {
  std::array<std::array<int8_t, kMostSharingFirstUnit>, kEsAsciiCount> table{};
  for (auto& row : table) row.fill(-1);
  for (size_t place = 0; place < std::size(kSpellings); ++place) {
    auto& row = table[kSpellings[place].text.front()];
    *std::ranges::find(row, -1) = static_cast<int8_t>(place);
  }
  return table;
}();
static_assert(std::size(kSpellings) < INT8_MAX);

/// The spelling among those that begin with the unit that `accepts` takes first.
template <typename Accepts>
const Spelling* FindSpelling(char16_t first, Accepts accepts) {
  if (first >= kEsAsciiCount) return nullptr;
  for (const int8_t place : kSpellingsByFirstUnit[first]) {
    if (place < 0) break;
    if (accepts(kSpellings[place].text)) return &kSpellings[place];
  }
  return nullptr;
}

bool IsSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == kEsByteOrderMark ||
         (EsIsWideSpace(c) && !EsIsLineTerminator(c));
}

constexpr auto kAsciiIdentifierParts = [] {
  std::array<bool, kEsAsciiCount> parts{};
  for (char16_t c = 0; c < kEsAsciiCount; ++c) parts[c] = IsAsciiAlphanumeric(c) || c == '$' || c == '_';
  return parts;
}();

[[gnu::always_inline]] inline bool IsIdentifierPart(char16_t c) {
  return EsIsAscii(c) ? kAsciiIdentifierParts[c] : !EsIsWideSpace(c) && c != kEsByteOrderMark;
}

/// Whether nothing that is passed over between tokens begins with the unit: no comment, no space but the plain ones.
constexpr auto kAsciiStartingNothingToPass = [] {
  std::array<bool, kEsAsciiCount> starts{};
  for (char16_t c = 0; c < kEsAsciiCount; ++c) starts[c] = WideView(u"/<\\\v\f \t\n\r").find(c) == WideView::npos;
  return starts;
}();

[[gnu::always_inline]] inline bool StartsNothingToPass(char16_t c) {
  return c < kEsAsciiCount && kAsciiStartingNothingToPass[c];
}

}  // namespace

EsToken EsLexer::ScanToken() {
  EsToken token;
  // Most tokens follow a single space or none; only then is the loop that knows comments and other spaces passed by.
  if (Peek() == ' ') ++position_;
  const bool comments_closed = StartsNothingToPass(Peek()) || SkipSpaceAndComments(token.after_line_break);
  token.start = position_;
  const char16_t c = Peek();
  if (!comments_closed || AtEnd())
    token.kind = comments_closed ? EsTokenKind::End : EsTokenKind::Error;
  else if (IsAsciiDigit(c) || (c == '.' && IsAsciiDigit(Peek(1))))
    token.kind = ScanNumber(token);
  else if (IsIdentifierPart(c) || c == '\\')
    token.kind = ScanWord(token);
  else
    token.kind = c == '"' || c == '\'' ? ScanString(token) : ScanPunctuator();
  return token;
}

bool EsLexer::SkipSpaceAndComments(bool& passed_line_break) {
  while (true) {
    // Runs of plain spaces and line breaks, which indent most lines, are passed in a loop of their own.
    const char16_t* const units = source_.data();
    const size_t size = source_.size();
    size_t position = position_;
    bool line_break = false;
    for (; position < size; ++position) {
      const char16_t c = units[position];
      if (c == ' ' || c == '\t') continue;
      if (c != '\n' && c != '\r') break;
      line_break = true;
    }
    position_ = position;
    passed_line_break |= line_break;
    const char16_t c = Peek();
    if (StartsNothingToPass(c)) return true;
    if (IsSpace(c) || EsIsLineTerminator(c)) {
      passed_line_break |= EsIsLineTerminator(c);
      ++position_;
    } else if ((c == '/' && Peek(1) == '/') || (c == '<' && Rest().starts_with(u"<!--"))) {
      while (!AtEnd() && !EsIsLineTerminator(Peek())) ++position_;
    } else if (c == '/' && Peek(1) == '*') {
      const size_t length = Rest().find(u"*/", 2);
      if (length == WideView::npos) return false;
      passed_line_break |= std::ranges::any_of(Rest().substr(0, length), EsIsLineTerminator);
      position_ += length + 2;
    } else if (!SkipLineContinuation()) {
      return true;
    }
  }
}

bool EsLexer::SkipLineContinuation() {
  if (Peek() != '\\' || !EsIsLineTerminator(Peek(1))) return false;
  position_ += Peek(1) == '\r' && Peek(2) == '\n' ? 3 : 2;
  return true;
}

EsTokenKind EsLexer::ScanWord(EsToken& token) {
  while (IsIdentifierPart(Peek())) ++position_;
  WideView word = source_.substr(token.start, position_ - token.start);
  WideString spelled;
  bool has_escape = false;
  if (Peek() == '\\') {
    spelled = word;
    while (IsIdentifierPart(Peek()) || Peek() == '\\') {
      if (SkipLineContinuation()) continue;
      std::optional<char16_t> c = source_[position_++];
      if (c == '\\') {
        has_escape = true;
        c = ToLowerAscii(Peek()) == 'u' ? (++position_, ScanHexDigits(4)) : std::nullopt;
        // An escape spells a character of the name, never punctuation, space or a leading digit.
        if (c && (!IsIdentifierPart(*c) || (spelled.empty() && IsAsciiDigit(*c)))) c = std::nullopt;
      }
      if (!c) return EsTokenKind::Error;
      spelled += *c;
    }
    word = spelled;
  }
  if (!has_escape && word.size() <= kLongestKeyword && IsAsciiLower(word.front()))
    if (const Spelling* keyword = FindSpelling(word.front(), [word](WideView text) { return text == word; }))
      return keyword->kind;
  token.text = EsAtom::FromText(word);
  return EsTokenKind::Identifier;
}

EsTokenKind EsLexer::ScanNumber(EsToken& token) {
  if (Peek() == '0' && ToLowerAscii(Peek(1)) == 'x') {
    for (position_ += 2; IsHexDigit(Peek()); ++position_) token.number = token.number * 16 + HexDigitValue(Peek());
    return EsTokenKind::Number;
  }
  if (Peek() == '0') {
    for (; EsIsOctalDigit(Peek()); ++position_) token.number = token.number * 8 + (Peek() - '0');
    if (!IsAsciiDigit(Peek()) && Peek() != '.' && ToLowerAscii(Peek()) != 'e') return EsTokenKind::Number;
  }
  const auto skip_digits = [this] {
    while (IsAsciiDigit(Peek())) ++position_;
  };
  skip_digits();
  // Most numbers in source are whole and short, and each sum is exact.
  if (Peek() != '.' && ToLowerAscii(Peek()) != 'e' && position_ - token.start <= kLongestExactInteger) {
    double value = 0;
    for (const char16_t digit : source_.substr(token.start, position_ - token.start))
      value = value * 10 + (digit - '0');
    token.number = value;
    return EsTokenKind::Number;
  }
  if (Peek() == '.') ++position_;
  skip_digits();
  if (ToLowerAscii(Peek()) == 'e') {
    position_ += Peek(1) == '+' || Peek(1) == '-' ? 2 : 1;
    if (!IsAsciiDigit(Peek())) return EsTokenKind::Error;
    skip_digits();
  }
  token.number = UniStrToDouble(source_.substr(token.start, position_ - token.start));
  return EsTokenKind::Number;
}

namespace {

/// Whether the unit may stand in a string literal without ending it, escaping or breaking the line. Past the
/// apostrophe, only the backslash and the two wide line terminators are special; below it, the quotes and the two
/// ASCII line breaks.
bool IsPlainInString(char16_t c, char16_t quote) {
  if (c > '\'') return c != '\\' && (c | 1) != kLastWideLineTerminator;
  return c != quote && c != '\n' && c != '\r';
}

using Lanes = uint16_t __attribute__((vector_size(16)));
constexpr size_t kLanes = sizeof(Lanes) / sizeof(uint16_t);

/// How many of the eight units at `units`, from the first, stand in a string literal without ending it, escaping or
/// breaking the line: eight where all do.
[[gnu::always_inline]] inline size_t PlainLanes(const char16_t* units, char16_t quote) {
  Lanes lanes;
  std::memcpy(&lanes, units, sizeof lanes);
  const auto special = (lanes == quote) | (lanes == u'\\') | (lanes == u'\n') | (lanes == u'\r') |
                       ((lanes | 1) == kLastWideLineTerminator);
  uint64_t halves[2];
  std::memcpy(halves, &special, sizeof halves);
  if (!(halves[0] | halves[1])) return kLanes;
  // The first special unit is the first lane that is set.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr size_t kLaneBits = 16;
    if (halves[0]) return static_cast<size_t>(std::countr_zero(halves[0])) / kLaneBits;
    return kLanes / 2 + static_cast<size_t>(std::countr_zero(halves[1])) / kLaneBits;
  }
  size_t length = 0;
  while (IsPlainInString(units[length], quote)) ++length;
  return length;
}

/// How many units at the start of `units`, of `count`, stand in a string literal without ending it, escaping or
/// breaking the line. Long literals are common in packed scripts, so eight units are tested at a time.
size_t PlainUnitsInString(const char16_t* units, size_t count, char16_t quote) {
  size_t length = 0;
  for (; length + kLanes <= count; length += kLanes) {
    // Escapes come every few units in many literals.
    if (const size_t plain = PlainLanes(units + length, quote); plain < kLanes) return length + plain;
  }
  while (length < count && IsPlainInString(units[length], quote)) ++length;
  return length;
}

}  // namespace

size_t EsLexer::PlainRunInString(WideView source, size_t position, char16_t quote) {
  return PlainUnitsInString(source.data() + position, source.size() - position, quote);
}

/// A long text is seldom a name, and is not worth a place in the atom table.
EsString* EsLexer::TextOfLiteral(WideView literal) {
  return literal.size() > kLongestAtomLiteral ? EsString::FromText(literal) : EsAtom::FromText(literal);
}

/// Most literals hold no escape, and their atom is made from the source itself.
EsTokenKind EsLexer::ScanString(EsToken& token) {
  const char16_t quote = source_[position_++];
  const size_t first = position_;
  position_ += PlainUnitsInString(source_.data() + position_, source_.size() - position_, quote);
  if (AtEnd() || (source_[position_] != quote && source_[position_] != '\\')) return EsTokenKind::Error;
  if (source_[position_] == '\\') return ScanEscapedString(token, quote, first);
  token.text = TextOfLiteral(source_.substr(first, position_++ - first));
  return EsTokenKind::String;
}

namespace {

/// What an escape of one letter or sign stands for, or 0 where the escape is of another kind.
char16_t SimpleEscape(char16_t c) {
  switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'v': return '\v';
    case '"':
    case '\'':
    case '\\': return c;
    default: return 0;
  }
}

}  // namespace

/// The runs between escapes and what each escape stands for are gathered in room kept for all literals, so that the
/// text is written at once and moved only as the room grows; room that grows is not filled first. Copies of a
/// scanner, which look ahead, share it. Escapes come every few units in literals that hold data, so a run is copied
/// as it is read, and only a long one is measured first and moved as a block.
EsTokenKind EsLexer::ScanEscapedString(EsToken& token, char16_t quote, size_t first) {
  thread_local std::unique_ptr<char16_t[]> escaped_text;
  thread_local size_t room = 0;
  // Units of a run read before the rest of it is measured.
  constexpr size_t kShortRun = 2 * kLanes;
  const char16_t* const units = source_.data();
  const size_t size = source_.size();
  size_t length = 0;
  // Room for `more` units behind those written.
  const auto reserve = [&](size_t more) {
    const size_t needed = length + more;
    if (needed <= room) return;
    const size_t grown = std::max(needed, 2 * room);
    auto bigger = std::make_unique_for_overwrite<char16_t[]>(grown);
    std::copy_n(escaped_text.get(), length, bigger.get());
    escaped_text = std::move(bigger);
    room = grown;
  };
  // The run before the first escape, and the unit that it stands for.
  reserve(position_ - first + kShortRun + 1);
  length = static_cast<size_t>(std::copy(units + first, units + position_, escaped_text.get()) - escaped_text.get());
  while (true) {
    if (AtEnd()) return EsTokenKind::Error;
    const char16_t c = units[position_];
    if (c == quote) break;
    if (c != '\\') return EsTokenKind::Error;  // a line terminator
    if (position_ + 1 == size) return EsTokenKind::Error;
    if (const char16_t simple = SimpleEscape(units[position_ + 1])) {
      escaped_text[length++] = simple;
      position_ += 2;
    } else if (!SkipLineContinuation()) {
      ++position_;
      escaped_text[length++] = ScanEscape();
    }
    // The run after it, and room for the unit of the next escape. Each eight units are copied whole, and those
    // past the end of the run are written over.
    reserve(kShortRun + 1);
    char16_t* const text = escaped_text.get();
    size_t plain = kLanes;
    for (size_t read = 0; read < kShortRun && plain == kLanes && position_ + kLanes <= size; read += kLanes) {
      plain = PlainLanes(units + position_, quote);
      std::memcpy(text + length, units + position_, kLanes * sizeof(char16_t));
      length += plain;
      position_ += plain;
    }
    if (plain < kLanes) continue;
    const size_t run = PlainUnitsInString(units + position_, size - position_, quote);
    reserve(run + 1);
    std::copy_n(units + position_, run, escaped_text.get() + length);
    length += run;
    position_ += run;
  }
  ++position_;
  token.text = TextOfLiteral(WideView(escaped_text.get(), length));
  // The room of a rare long literal is not kept.
  constexpr size_t kMostRoomKept = 4096;
  if (room > kMostRoomKept) {
    escaped_text.reset();
    room = 0;
  }
  return EsTokenKind::String;
}

char16_t EsLexer::ScanEscape() {
  const char16_t c = source_[position_++];
  switch (c) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '"':
    case '\'':
    case '\\': return c;
    default: break;
  }
  if (ToLowerAscii(c) == 'u') return ScanHexDigits(4).value_or(c);
  if (ToLowerAscii(c) == 'x') return ScanHexDigits(2).value_or(c);
  if (!EsIsOctalDigit(c)) return c;
  char16_t value = c - '0';
  for (int count = 1; count < 3 && EsIsOctalDigit(Peek()); ++count) value = value * 8 + (source_[position_++] - '0');
  return value;
}

std::optional<char16_t> EsLexer::ScanHexDigits(size_t count) {
  const std::optional<char16_t> value = EsHexUnit(Rest(), count);
  if (value) position_ += count;
  return value;
}

EsTokenKind EsLexer::ScanPunctuator() {
  const WideView rest = Rest();
  const Spelling* found = FindSpelling(rest.front(), [rest](WideView text) { return rest.starts_with(text); });
  if (!found) return EsTokenKind::Error;
  position_ += found->text.size();
  return found->kind;
}

EsToken EsLexer::ScanRegExpLiteral(EsToken token) {
  position_ = token.start + 1;
  token.kind = EsTokenKind::Error;
  WideString text = u"/";
  bool in_class = false;
  for (char16_t c = 0; c != '/' || in_class;) {
    while (SkipLineContinuation()) continue;
    if (AtEnd()) return token;
    c = source_[position_++];
    // A NUL, escaped or not, is written as an escape, so that the pattern's text never holds one.
    if (c == '\\' && Peek() == 0 && !AtEnd()) c = source_[position_++];
    if (c == 0) {
      text += u"\\u0000";
      continue;
    }
    text += c;
    if (c == '\\' && !AtEnd()) text += source_[position_++];
    in_class = c == '[' || (in_class && c != ']');
  }
  const size_t body_length = text.size();
  while (IsAsciiAlpha(Peek())) text += source_[position_++];
  if (std::ranges::any_of(text, EsIsLineTerminator) && text.find(u'x', body_length) == text.npos) return token;
  token.kind = EsTokenKind::RegExp;
  token.text = EsString::FromText(text);
  return token;
}

int EsLexer::LineOf(const EsToken& token) const {
  int line = 1;
  for (size_t index = 0; index < token.start; ++index)
    line += EsIsLineTerminator(source_[index]) && !source_.substr(index).starts_with(u"\r\n");
  return line;
}

}  // namespace torvi
