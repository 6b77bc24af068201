/*
 * Parses media queries and tests them against an environment. A list is split at commas, each
 * query becomes a type plus conditions, and each condition pairs a measuring function from
 * kFeatures with a value read by ReadQuantity. While parsing, a query also builds its normalised
 * text, which ToText joins. An invalid query turns into one that never matches, so the rest of its
 * list keeps working.
 */
#include "style/media_query_list.h"

#include <algorithm>

#include "foundation/strings/name_index.h"
#include "style/parser/css_tokenizer.h"
#include "style/values/css_unit.h"

namespace torvi {
namespace {

using Token = CssToken::Type;
using Environment = const MediaEnvironment&;

// Font-relative lengths in a query go by this, not by any font size of the page.
constexpr double kInitialFontSize = 16;
// The resolution reported for every environment, in the same dots per inch that ReadQuantity
// returns.
constexpr double kDotsPerInch = 96;
constexpr double kBitsPerColor = 5;

// "aural" and "speech" share one type, though each query keeps the word it was written with in its
// text.
constexpr NameIndex<MediaType, 16> kMediaTypes{{"all", MediaType::All},       {"screen", MediaType::Screen},
                                               {"print", MediaType::Print},   {"handheld", MediaType::Handheld},
                                               {"tv", MediaType::Tv},         {"projection", MediaType::Projection},
                                               {"speech", MediaType::Speech}, {"aural", MediaType::Speech}};

// Decides which tokens ReadQuantity accepts as a feature's value.
enum class Quantity : uint8_t { Length, Integer, Ratio, Resolution, Orientation };
// Starts at 1 so that a bare "(orientation)", which asks for a value other than 0, holds either
// way.
enum Orientation { kPortrait = 1, kLandscape };

// The measure must use the unit that ReadQuantity returns for the same quantity, because
// Condition::Holds compares the two directly.
struct MediaFeature {
  std::string_view name;
  Quantity quantity;
  double (*measure)(Environment);
};

// Used for both the view and the query, so equal proportions of whole numbers compare as equal:
// 1280/720 and 16/9 give the same double. A height of 0 gives 0 instead of a division by zero.
double Ratio(double width, double height) { return height > 0 ? width / height : 0; }

// A view as wide as it is high counts as portrait. The features fixed at 0 do not hold when named
// without a value, but "(grid: 0)" does.
constexpr MediaFeature kFeatures[] = {
    {"width", Quantity::Length, [](Environment view) -> double { return view.width; }},
    {"height", Quantity::Length, [](Environment view) -> double { return view.height; }},
    {"device-width", Quantity::Length, [](Environment view) -> double { return view.device_width; }},
    {"device-height", Quantity::Length, [](Environment view) -> double { return view.device_height; }},
    {"aspect-ratio", Quantity::Ratio, [](Environment view) { return Ratio(view.width, view.height); }},
    {"device-aspect-ratio", Quantity::Ratio,
     [](Environment view) { return Ratio(view.device_width, view.device_height); }},
    {"orientation", Quantity::Orientation,
     [](Environment view) -> double { return view.width > view.height ? kLandscape : kPortrait; }},
    {"resolution", Quantity::Resolution, [](Environment) { return kDotsPerInch; }},
    {"color", Quantity::Integer, [](Environment) { return kBitsPerColor; }},
    {"color-index", Quantity::Integer, [](Environment) { return 0.0; }},
    {"monochrome", Quantity::Integer, [](Environment) { return 0.0; }},
    {"grid", Quantity::Integer, [](Environment) { return 0.0; }},
};

bool IsCount(const CssToken& token) { return token.type == Token::Number && token.is_integer && token.number >= 0; }

/// Reads a feature's value and appends its text.
std::optional<double> ReadQuantity(Quantity quantity, CssTokenRange& tokens, WideString& text) {
  const CssToken& token = tokens.Take();
  // Appended before the value is checked; on failure the whole query is thrown away, half-written
  // text included.
  text += ToLowerAscii(token.type == Token::Identifier ? token.text : token.source);
  const bool is_dimension = token.type == Token::Dimension && token.number >= 0;
  switch (quantity) {
    case Quantity::Length:
      // A length may lack its unit only when it is 0.
      if (token.type == Token::Number && token.number == 0) return 0;
      if (const auto unit = LookUpLengthUnit(token.text); is_dimension && unit)
        return CssLengthToPixels(token.number, *unit, 0, kInitialFontSize);
      break;
    case Quantity::Integer:
      if (IsCount(token)) return token.number;
      break;
    case Quantity::Ratio:
      if (!IsCount(token) || !tokens.TakeDelimiter('/') || !IsCount(tokens.Peek())) break;
      // The second number is only peeked at here, as its source is needed before Take passes it.
      // Spaces around the slash are not kept: "16 / 9" becomes "16/9".
      text += Concat(u'/', tokens.Peek().source);
      return Ratio(token.number, tokens.Take().number);
    case Quantity::Resolution:
      if (is_dimension && EqualsIgnoreCase(token.text, "dpi")) return token.number;
      // An inch has 2.54 centimetres, so 40dpcm is 101.6 dots per inch.
      if (is_dimension && EqualsIgnoreCase(token.text, "dpcm")) return token.number * 2.54;
      break;
    case Quantity::Orientation:
      if (token.IsWord("portrait")) return kPortrait;
      if (token.IsWord("landscape")) return kLandscape;
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<MediaQuery> MediaQuery::Parse(WideView text) { return Parse(CssTokenizer(text).ReadAll()); }

std::optional<MediaQuery> MediaQuery::Parse(CssTokenRange tokens) {
  MediaQuery query;
  // A query that opens with a bracket names no type, and neither "not" nor "only" can stand before
  // it.
  if (tokens.Peek().type != Token::Parentheses) {
    query.negated_ = tokens.TakeWord("not");
    if (query.negated_) query.text_ = u"not ";
    // "only" has no effect on matching and survives just in the text.
    if (!query.negated_ && tokens.TakeWord("only")) query.text_ = u"only ";
    const CssToken& type = tokens.Take();
    // Catches a query whose type was left out, as in "and (color)".
    if (type.type != Token::Identifier || type.IsWord("and")) return std::nullopt;
    // An unfamiliar type does not make the query invalid; its name still goes into the text.
    query.type_ = kMediaTypes.Find(type.text).value_or(MediaType::Unknown);
    SerializeCssIdentifier(ToLowerAscii(type.text), query.text_);
  }
  while (!tokens.AtEnd()) {
    // The text is empty only before the first condition of a query without a type. Every other
    // condition needs an "and" in front.
    if (!query.text_.empty()) {
      if (!tokens.TakeWord("and")) return std::nullopt;
      query.text_ += u" and ";
    }
    const CssToken& block = tokens.Take();
    if (block.type != Token::Parentheses || !query.ParseCondition(CssTokenRange::Inside(block))) return std::nullopt;
  }
  return query;
}

bool MediaQuery::ParseCondition(CssTokenRange tokens) {
  using enum Condition::Test;
  const CssToken& name = tokens.Take();
  if (name.type != Token::Identifier) return false;
  Condition condition{.test = Equal};
  if (StartsWithIgnoreCase(name.text, "min-")) condition.test = AtLeast;
  if (StartsWithIgnoreCase(name.text, "max-")) condition.test = AtMost;
  // Both prefixes are four characters long: "min-width" looks up "width" with the test AtLeast.
  const WideView bare_name = name.text.substr(condition.test == Equal ? 0 : 4);
  const auto feature =
      std::ranges::find_if(kFeatures, [&](auto& known) { return EqualsIgnoreCase(bare_name, known.name); });
  if (feature == std::end(kFeatures)) return false;
  condition.measure = feature->measure;

  text_ += u'(' + ToLowerAscii(name.text);
  // A bare name asks whether the feature is anything but 0. A bare "min-width" goes to the other
  // branch and fails for want of a colon.
  if (tokens.AtEnd() && condition.test == Equal) {
    condition.test = NonZero;
  } else {
    text_ += u": ";
    const auto value = tokens.TakeDelimiter(':') ? ReadQuantity(feature->quantity, tokens, text_) : std::nullopt;
    // Tokens left after the value make the condition invalid, as in "(width: 10px 5px)".
    if (!value || !tokens.AtEnd()) return false;
    condition.value = *value;
  }
  text_ += u')';
  conditions_.push_back(condition);
  return true;
}

// "all" without conditions holds everywhere, and the negation turns that around.
MediaQuery MediaQuery::Never() { return *Parse(u"not all"); }

bool MediaQuery::Condition::Holds(const MediaEnvironment& environment) const {
  const double actual = measure(environment);
  switch (test) {
    case Test::NonZero: return actual != 0;
    case Test::Equal: return actual == value;
    case Test::AtLeast: return actual >= value;
    case Test::AtMost: return actual <= value;
  }
  return false;
}

bool MediaQuery::Matches(const MediaEnvironment& environment) const {
  const auto holds = [&](const Condition& condition) { return condition.Holds(environment); };
  // The inequality flips the result when negated, so "not" covers type and conditions together:
  // "not screen and (color)" fails on a colour screen but holds in print.
  return negated_ !=
         ((type_ == MediaType::All || type_ == environment.type) && std::ranges::all_of(conditions_, holds));
}

MediaQueryList MediaQueryList::Parse(WideView text) { return Parse(CssTokenizer(text).ReadAll()); }

MediaQueryList MediaQueryList::Parse(CssTokenRange tokens) {
  MediaQueryList list;
  tokens.SkipSpace();
  // Needed because splitting nothing still gives one empty part, which would become a query that
  // never matches, whereas an empty list matches everywhere.
  if (tokens.AtEnd()) return list;
  for (const CssTokenRange part : tokens.SplitAtCommas()) {
    auto query = MediaQuery::Parse(part);
    // Keeps the place of a bad query, which then shows up in the text as "not all".
    list.queries_.push_back(query ? std::move(*query) : MediaQuery::Never());
  }
  return list;
}

bool MediaQueryList::Matches(const MediaEnvironment& environment) const {
  return IsEmpty() ||
         std::ranges::any_of(queries_, [&](const MediaQuery& query) { return query.Matches(environment); });
}

MediaTypeBits MediaQueryList::GetMediaTypes() const {
  MediaTypeBits types;
  // A negated query names the type it excludes, so that type is not reported.
  for (const MediaQuery& query : queries_)
    if (!query.IsNegated()) types |= query.type();
  return types;
}

WideString MediaQueryList::ToText() const {
  WideString text;
  for (const MediaQuery& query : queries_) text += Concat(text.empty() ? u"" : u", ", query.text());
  return text;
}

// Collects the media types for which the list holds, not just the one in use. A plain query is
// tried as if its own type were current, so "print and (color)" yields Print while the page is on
// a screen. Unlike MediaQueryList::Matches, an empty list adds nothing here.
MediaTypeBits MediaListMatches(const MediaQueryList& list, const DocumentProfile& profile) {
  MediaEnvironment environment = MediaEnvironment::Of(profile);
  MediaTypeBits types;
  for (const MediaQuery& query : list.queries()) {
    if (!query.IsNegated()) environment.type = query.type();
    if (query.Matches(environment)) types |= environment.type;
  }
  return types;
}

}  // namespace torvi
