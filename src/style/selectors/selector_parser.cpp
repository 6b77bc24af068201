/*
 * Turns the tokens of a selector group into Selector objects, or into an empty list as soon as one
 * part fails. Each part gets its own SelectorParser, which reads a compound, then a combinator,
 * then the next compound until the tokens end. A compound is put in front of the earlier ones, so
 * the finished tests start at the element being matched and lead away from it. A false from a
 * helper abandons the whole selector, and half-filled tests are dropped with it.
 */
#include "style/selectors/selector_parser.h"

#include <algorithm>
#include <iterator>

namespace torvi {
namespace {

using Kind = SimpleSelector::Kind;
using Token = CssToken::Type;

/// Bounds the recursion of matching.
constexpr size_t kMaxTests = 250;

SimpleSelector::Details& DetailsOf(SimpleSelector& test) {
  if (!test.details) test.details = std::make_unique<SimpleSelector::Details>();
  return *test.details;
}

/// Reads an optional sign and digits off the front of `text`; `fallback` when there are no digits.
std::optional<int> TakeSignedNumber(WideView& text, std::optional<int> fallback) {
  // With this cap the next step is at most 100,000,000 * 10 + 9 = 1,000,000,009, which still fits
  // a 32-bit int. Longer numbers stay at the cap.
  constexpr int kLargest = 100'000'000;
  const int sign = text.starts_with(u'-') ? -1 : 1;
  if (text.starts_with(u'-') || text.starts_with(u'+')) text.remove_prefix(1);
  std::optional<int> number;
  for (; !text.empty() && IsAsciiDigit(text.front()); text.remove_prefix(1))
    number = std::min(number.value_or(0) * 10 + (text.front() - '0'), kLargest);
  if (!number) number = fallback;
  // The sign applies to the fallback too: with a fallback of 1, "-n" gives -1.
  return number ? std::optional(sign * *number) : std::nullopt;
}

/// "an+b" falls into tokens in many ways, so they are joined again and read as text.
bool ParsePosition(CssTokenRange tokens, SimpleSelector::Details& details) {
  WideString joined;
  while (!tokens.AtEnd()) {
    const CssToken& token = tokens.Take();
    if (token.type == Token::Delimiter)
      joined += token.delimiter;
    else if (token.type == Token::Identifier || !token.source.empty())
      joined += ToLowerAscii(token.source.empty() ? token.text : token.source);
    else
      return false;
  }
  WideView text = joined == u"odd" ? u"2n+1" : joined == u"even" ? u"2n" : WideView(joined);
  if (text.find(u'n') != WideView::npos) {
    // For "-n+3" this takes the "-" and falls back to 1, so the step is -1 and "+3" is left for
    // the offset below.
    details.step = *TakeSignedNumber(text, 1);
    if (!text.starts_with(u'n')) return false;
    text.remove_prefix(1);
    // "2n" ends here with the offset untouched. A digit straight after the n, as in "2n1", lacks
    // its sign and is refused.
    if (text.empty() || IsAsciiDigit(text.front())) return text.empty();
  }
  const auto offset = TakeSignedNumber(text, std::nullopt);
  details.offset = offset.value_or(0);
  // "2n+" has no offset and "3x" has text left over, so both fail.
  return offset && text.empty();
}

/// Parses one selector of a group.
class SelectorParser {
 public:
  explicit SelectorParser(std::span<const CssNamespace> namespaces) : namespaces_(namespaces) {}

  std::optional<Selector> Parse(CssTokenRange tokens) {
    for (Combinator combinator = Combinator::None;; combinator = TakeCombinator(tokens)) {
      if (!ParseCompound(tokens, combinator)) return std::nullopt;
      tokens.SkipSpace();
      if (tokens.AtEnd()) return Selector(std::move(tests_), pseudo_element_);
      // A pseudo-element has to end the selector: "p::before b" is invalid.
      if (pseudo_element_ != PseudoElement::None) return std::nullopt;
    }
  }

 private:
  static Combinator TakeCombinator(CssTokenRange& tokens) {
    for (const Combinator combinator : {Combinator::Child, Combinator::NextSibling, Combinator::LaterSibling})
      if (tokens.TakeDelimiter(static_cast<char16_t>(combinator))) return combinator;
    // ParseCompound stops at a space, the end or one of the three delimiters, and Parse has dealt
    // with the end, so a space is what stood here.
    return Combinator::Descendant;
  }

  static bool StartsName(const CssToken& token) {
    return token.type == Token::Identifier || token.IsDelimiter('*') || token.IsDelimiter('|');
  }

  static bool EndsCompound(const CssToken& token) {
    return token.type == Token::End || token.type == Token::Space || token.IsDelimiter('>') || token.IsDelimiter('+') ||
           token.IsDelimiter('~');
  }

  bool ParseCompound(CssTokenRange& tokens, Combinator combinator) {
    if (EndsCompound(tokens.Peek())) return false;
    const size_t start = tests_.size();
    if (StartsName(tokens.Peek())) {
      if (!ParseName(tokens, tests_.emplace_back())) return false;
    } else if (const CssNamespace* name_space = FindNamespace(u"")) {
      // A compound without a name, such as ".a", still needs a test to carry the namespace that
      // ParseName gives an unprefixed name.
      SetNamespace(tests_.emplace_back(), *name_space);
    }
    while (!EndsCompound(tokens.Peek())) {
      if (pseudo_element_ != PseudoElement::None || tests_.size() >= kMaxTests) return false;
      if (!TakePseudoElement(tokens) && !ParseQualifier(tokens, tests_.emplace_back())) return false;
    }
    // "::before" alone adds no test. Without this empty one, back() below would be a test of
    // another compound, or nothing at all.
    if (tests_.size() == start) tests_.emplace_back();
    const auto compound = tests_.begin() + static_cast<ptrdiff_t>(start);
    // ":hover.a" becomes ".a:hover". With the tests of state last, a matcher that goes front to
    // back and fails on the class need not flag the element for its state.
    std::stable_partition(compound, tests_.end(), [](const auto& test) { return test.kind != Kind::PseudoClass; });
    // Has to follow the partition, which may change the last test. For "a > b.c", Child lands on
    // ".c", and the rotation below gives b, .c, a, so the combinator sits between a compound and
    // the relative it leads to.
    tests_.back().combinator = combinator;
    std::rotate(tests_.begin(), compound, tests_.end());
    // The name of a new compound is added without a check, so 250 tests followed by " b" arrive
    // here as 251.
    return tests_.size() <= kMaxTests;
  }

  bool TakePseudoElement(CssTokenRange& tokens) {
    // Works on a copy, so that ":hover" is still whole for ParseQualifier when the lookup fails.
    CssTokenRange rest = tokens;
    if (!rest.TakeKeepingSpace().IsDelimiter(':')) return false;
    if (rest.Peek().IsDelimiter(':')) rest.TakeKeepingSpace();
    const CssToken& name = rest.TakeKeepingSpace();
    const auto pseudo_element = name.type == Token::Identifier ? LookUpPseudoElement(name.text) : std::nullopt;
    if (!pseudo_element) return false;
    pseudo_element_ = *pseudo_element;
    tokens = rest;
    return true;
  }

  /// An id, a class, an attribute or a pseudo-class.
  bool ParseQualifier(CssTokenRange& tokens, SimpleSelector& test) const {
    const CssToken& token = tokens.TakeKeepingSpace();
    if (token.type == Token::Brackets) return ParseAttribute(CssTokenRange::Inside(token), test);
    if (token.IsDelimiter(':')) return ParsePseudoClass(tokens.TakeKeepingSpace(), test);
    if (token.IsDelimiter('.') && tokens.Peek().type == Token::Identifier) {
      test.kind = Kind::Class;
      test.name = tokens.TakeKeepingSpace().text;
      return true;
    }
    test.kind = Kind::Id;
    test.name = token.text;
    return token.is_id;
  }

  /// "name", "*", and either of them after "prefix|", "*|" or "|".
  bool ParseName(CssTokenRange& tokens, SimpleSelector& test) const {
    CssTokenRange rest = tokens;
    // For "|a" the bar itself serves as the prefix and is not taken yet, so the next line finds it
    // just as in "svg|a".
    const CssToken& prefix = rest.Peek().IsDelimiter('|') ? rest.Peek() : rest.TakeKeepingSpace();
    // In "[lang|=en]" the bar belongs to the operator, hence the look at the token after it.
    if (rest.TakeKeepingSpace().IsDelimiter('|') && !rest.Peek().IsDelimiter('=')) {
      if (!ApplyPrefix(prefix, test)) return false;
      tokens = rest;
    } else if (const CssNamespace* name_space = FindNamespace(u""); name_space && test.kind == Kind::Type) {
      SetNamespace(test, *name_space);
    }
    const CssToken& name = tokens.TakeKeepingSpace();
    test.name = name.text;
    return name.type == Token::Identifier || (name.IsDelimiter('*') && test.kind == Kind::Type);
  }

  bool ApplyPrefix(const CssToken& prefix, SimpleSelector& test) const {
    DetailsOf(test).written_prefix = prefix.IsDelimiter('*') ? u"*" : prefix.text;
    if (prefix.IsDelimiter('*')) return true;
    const CssNamespace no_namespace;
    const CssNamespace* name_space = prefix.type == Token::Identifier ? FindNamespace(prefix.text) : nullptr;
    if (prefix.IsDelimiter('|')) name_space = &no_namespace;
    if (name_space) SetNamespace(test, *name_space);
    // An undeclared prefix finds nothing and fails the selector, and with it the group.
    return name_space != nullptr;
  }

  bool ParseAttribute(CssTokenRange tokens, SimpleSelector& test) const {
    // Set before ParseName, which reads the kind to refuse "[*]" and to give no namespace to an
    // unprefixed attribute.
    test.kind = Kind::Attribute;
    SimpleSelector::Details& details = DetailsOf(test);
    if (!ParseName(tokens, test)) return false;
    tokens.SkipSpace();
    if (tokens.AtEnd()) return true;
    details.test = AttributeTest::Equals;
    // The enumerators have the operator's first character as their value, so "^=" gives the test
    // for '^'. A plain "=" keeps Equals.
    if (WideView(u"~|^$*").find(tokens.Peek().delimiter) != WideView::npos)
      details.test = static_cast<AttributeTest>(tokens.TakeKeepingSpace().delimiter);
    if (!tokens.TakeDelimiter('=')) return false;
    const CssToken& value = tokens.Take();
    details.value = value.text;
    return tokens.AtEnd() && (value.type == Token::Identifier || value.type == Token::String);
  }

  bool ParsePseudoClass(const CssToken& token, SimpleSelector& test) const {
    CssTokenRange argument = token.type == Token::Function ? CssTokenRange::Inside(token) : CssTokenRange();
    if (token.IsFunction("not")) return !test.negated && ParseNegation(argument, test);
    const auto pseudo_class = LookUpPseudoClass(token.text);
    if (!pseudo_class) return false;
    test.kind = Kind::PseudoClass;
    test.pseudo_class = *pseudo_class;
    if (TakesPosition(*pseudo_class)) return ParsePosition(argument, DetailsOf(test));
    if (pseudo_class != PseudoClass::Lang) return token.type == Token::Identifier;
    const CssToken& language = argument.Take();
    test.name = language.text;
    return language.type == Token::Identifier && argument.AtEnd();
  }

  bool ParseNegation(CssTokenRange tokens, SimpleSelector& test) const {
    // Set first, so that ParsePseudoClass refuses a :not() inside this one. There is room for one
    // simple test: ":not(a.b)" leaves tokens behind and fails.
    test.negated = true;
    if (!(StartsName(tokens.Peek()) ? ParseName(tokens, test) : ParseQualifier(tokens, test))) return false;
    tokens.SkipSpace();
    return tokens.AtEnd();
  }

  const CssNamespace* FindNamespace(WideView prefix) const {
    // Searched from the back, so a prefix declared twice means the later declaration.
    const auto found = std::ranges::find(namespaces_.rbegin(), namespaces_.rend(), prefix, &CssNamespace::prefix);
    return found == namespaces_.rend() ? nullptr : &*found;
  }

  static void SetNamespace(SimpleSelector& test, const CssNamespace& name_space) {
    DetailsOf(test).name_space = name_space;
    if (!name_space.uri.empty()) test.details->vocabulary = XmlNamespaceTable::Get().GetType(name_space.uri);
  }

  std::span<const CssNamespace> namespaces_;
  std::vector<SimpleSelector> tests_;
  PseudoElement pseudo_element_ = PseudoElement::None;
};

}  // namespace

std::vector<Selector> ParseSelectors(CssTokenRange tokens, std::span<const CssNamespace> namespaces) {
  std::vector<Selector> selectors;
  for (const CssTokenRange part : tokens.SplitAtCommas()) {
    auto selector = SelectorParser(namespaces).Parse(part);
    if (!selector) return {};
    selectors.push_back(std::move(*selector));
  }
  return selectors;
}

}  // namespace torvi
