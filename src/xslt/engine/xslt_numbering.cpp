#include <algorithm>
#include <cmath>

#include "foundation/arithmetic.h"
#include "foundation/unicode/character_class.h"
#include "style/compute/list_marker_text.h"
#include "xslt/engine/xslt_engine.h"

namespace torvi {

namespace {

XPathTreeNode ParentOf(const XPathTreeNode& node) {
  if (node.IsAttributeOrNamespace()) return XPathTreeNode::Of(*node.tree, node.handle);
  if (node.kind == XPathNodeKind::Root) return {};
  node.tree->ResetFilter();
  const XmlTreeNode parent = node.tree->GetParent(node.handle);
  return parent == XmlTreeNode::None ? XPathTreeNode{} : XPathTreeNode::Of(*node.tree, parent);
}

/// What a format token is made of: letters and numbers of any script, and every character beyond U+FFFF.
bool IsFormatAlphanumeric(char16_t c) { return IsSurrogate(c) || UniIsAlnum(c); }

/// The zero digits of the decimal digit families that a format token may be written in.
constexpr char32_t kDigitZeros[] = {0x0030, 0x0660,  0x06F0,  0x0966,  0x09E6,  0x0A66,  0x0AE6, 0x0B66, 0x0C66,
                                    0x0CE6, 0x0D66,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x17E0, 0x1810, 0x1946,
                                    0xFF10, 0x104A0, 0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC, 0x1D7F6};

std::vector<char32_t> CodePoints(WideView text) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      points.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      points.push_back(c);
    }
  }
  return points;
}

/// A decimal token is zeros followed by a one, all of one digit family: gives that family's zero and the width.
std::optional<std::pair<char32_t, size_t>> DecimalToken(WideView token) {
  const std::vector<char32_t> points = CodePoints(token);
  if (points.empty()) return std::nullopt;
  const char32_t zero = points.back() - 1;
  if (std::ranges::find(kDigitZeros, zero) == std::end(kDigitZeros)) return std::nullopt;
  if (!std::all_of(points.begin(), points.end() - 1, [&](char32_t c) { return c == zero; })) return std::nullopt;
  return std::pair(zero, points.size());
}

/// Decimal digits, grouped, in the family whose zero is given.
WideString InDigitFamily(WideView digits, char32_t zero) {
  if (zero == u'0') return WideString(digits);
  WideString out;
  for (char16_t c : digits) {
    if (c >= u'0' && c <= u'9') {
      AppendCodePoint(out, zero + (c - u'0'));
    } else {
      out += c;
    }
  }
  return out;
}

/// One alphanumeric token of an xsl:number format applied to a number; decimal numbers come in ASCII digits.
WideString FormatToken(uint64_t number, WideView token) {
  // Letters and roman numerals have no zero: the number 0 writes nothing in them.
  const bool roman = token == u"i" || token == u"I";
  if ((roman || token == u"a" || token == u"A") && number == 0) return {};
  if (token == u"a" || token == u"A") {
    WideString letters;
    for (uint64_t n = number; n > 0; n = (n - 1) / 26)
      letters.insert(letters.begin(), char16_t(token[0] + (n - 1) % 26));
    return letters;
  }
  // Numerals from 4000 up are written as the dots of the list-marker routine.
  if (roman) return RomanNumeralText(static_cast<int>(std::min<uint64_t>(number, 4000)), token == u"I");
  WideString digits = XPathNumberToString(static_cast<double>(number));
  const size_t width = DecimalToken(token).value_or(std::pair(char32_t(u'0'), size_t(1))).second;
  if (digits.size() < width) digits.insert(0, width - digits.size(), u'0');
  return digits;
}

WideString GroupDigits(WideString digits, WideView separator, int size) {
  if (separator.empty() || size <= 0) return digits;
  WideString grouped;
  const int count = static_cast<int>(digits.size());
  for (int i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % size == 0) grouped += separator;
    grouped += digits[i];
  }
  return grouped;
}

/// Larger values are numbered as this one, which every format still writes exactly.
constexpr double kLargestNumber = 1e18;

/// An xsl:number format: alphanumeric tokens with the separators between them, and what comes before and after.
struct NumberFormat {
  WideString prefix;
  std::vector<WideString> tokens;
  std::vector<WideString> separators;
  WideString suffix;
};

NumberFormat ParseNumberFormat(WideView format) {
  NumberFormat parsed;
  size_t i = 0;
  while (i < format.size() && !IsFormatAlphanumeric(format[i])) parsed.prefix += format[i++];
  while (i < format.size()) {
    WideString token;
    while (i < format.size() && IsFormatAlphanumeric(format[i])) token += format[i++];
    WideString separator;
    while (i < format.size() && !IsFormatAlphanumeric(format[i])) separator += format[i++];
    parsed.tokens.push_back(std::move(token));
    parsed.separators.push_back(std::move(separator));
  }
  if (!parsed.separators.empty()) {
    parsed.suffix = parsed.separators.back();
    parsed.separators.pop_back();
  }
  if (parsed.tokens.empty()) parsed.tokens.push_back(u"1");
  return parsed;
}

}  // namespace

std::vector<uint64_t> XsltEngine::CountForNumber(const Instr& at, const XPathTreeNode& self) {
  static const std::vector<Pattern> kNone;
  const WideString* count_text = FindAttribute(at, u"count");
  const WideString* from_text = FindAttribute(at, u"from");
  const std::vector<Pattern>& count = count_text ? CompilePattern(at, *count_text) : kNone;
  const std::vector<Pattern>& from = from_text ? CompilePattern(at, *from_text) : kNone;
  const auto counted = [&](const XPathTreeNode& node) {
    if (!count.empty()) return Matches(count, node);
    return node.kind == self.kind && node.GetExpandedName().SameExpandedName(self.GetExpandedName());
  };
  const auto is_from = [&](const XPathTreeNode& node) { return !from.empty() && Matches(from, node); };
  const auto preceding_siblings = [&](const XPathTreeNode& node) {
    uint64_t n = 1;
    node.tree->ResetFilter();
    for (XmlTreeNode sibling = node.tree->GetPreviousSibling(node.handle); sibling != XmlTreeNode::None;
         sibling = node.tree->GetPreviousSibling(sibling)) {
      if (counted(XPathTreeNode::Of(*node.tree, sibling))) ++n;
    }
    return n;
  };
  std::vector<uint64_t> numbers;
  const WideString level = Attribute(at, u"level").value_or(u"single");
  // An attribute or a namespace node is counted on its own, and its owner element then goes on, unless it is where
  // the counting starts. The start node itself is never where the counting starts.
  XPathTreeNode node = self;
  if (level == u"any") {
    uint64_t n = 0;
    if (node.IsAttributeOrNamespace()) {
      if (counted(node)) ++n;
      node = ParentOf(node);
      if (is_from(node)) return {n};
    }
    XmlTreeAccessor& tree = *node.tree;
    // The source lasts as long as the run; a result tree fragment may go and another take its place. What the last
    // count found holds for the same patterns, and without a count pattern, for a node of the same kind and name.
    AnyLevelCount* last = nullptr;
    if (&tree == source_tree_) {
      last = &any_level_counts_[{at.sheet, at.node}];
      if (last->start != XmlTreeNode::None && !count_text &&
          (last->self.kind != self.kind || !last->self.GetExpandedName().SameExpandedName(self.GetExpandedName())))
        last->start = XmlTreeNode::None;
    }
    uint64_t walked = 0;
    for (XmlTreeNode handle = node.handle; handle != XmlTreeNode::None;) {
      if (last && handle == last->start) {
        walked += last->count;
        break;
      }
      if (counted(XPathTreeNode::Of(tree, handle))) ++walked;
      tree.ResetFilter();
      handle = tree.GetPreviousInDocument(handle);
      if (handle != XmlTreeNode::None && is_from(XPathTreeNode::Of(tree, handle))) break;
    }
    if (last) *last = {self, node.handle, walked};
    // Level any always gives a number, 0 when nothing counted.
    return {n + walked};
  }
  const bool multiple = level == u"multiple";
  if (node.IsAttributeOrNamespace()) {
    if (counted(node)) {
      numbers.push_back(1);
      if (!multiple) return numbers;
    }
    node = ParentOf(node);
    if (is_from(node)) return numbers;
  }
  while (node.IsValid()) {
    if (counted(node)) {
      numbers.insert(numbers.begin(), preceding_siblings(node));
      if (!multiple) break;
    }
    const XPathTreeNode parent = ParentOf(node);
    if (!parent.IsValid() || is_from(parent)) break;
    node = parent;
  }
  return numbers;
}

void XsltEngine::Number(const Instr& at, const Context& context) {
  std::vector<uint64_t> numbers;
  if (const auto value = Attribute(at, u"value")) {
    const double number = XPathRound(Evaluate(at, *value, context).ToNumber());
    if (std::isnan(number) || std::isinf(number) || number < 0) {
      OutText(XPathNumberToString(number), false);
      return;
    }
    numbers.push_back(number > kLargestNumber ? uint64_t(kLargestNumber) : static_cast<uint64_t>(number));
  } else {
    numbers = CountForNumber(at, context.node);
  }
  if (numbers.empty()) return;  // Nothing was counted: no number, and none of the format's punctuation.
  const NumberFormat format =
      ParseNumberFormat(Attribute(at, u"format") ? AttributeValue(at, u"format", context) : WideString(u"1"));
  // The separator is one character, the first one given; a size counts only as a whole number of digits.
  WideString grouping = AttributeValue(at, u"grouping-separator", context);
  if (!grouping.empty()) grouping.resize(IsHighSurrogate(grouping[0]) && grouping.size() > 1 ? 2 : 1);
  const double size = XPathStringToNumber(AttributeValue(at, u"grouping-size", context));
  const int grouping_size = size == std::floor(size) && size > 0 && size < 4294967296.0 ? SaturateCast<int>(size) : 0;
  WideString result = format.prefix;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const WideString& token = format.tokens[std::min(i, format.tokens.size() - 1)];
    if (i > 0) {
      result += format.separators.empty() ? WideString(u".")
                                          : format.separators[std::min(i - 1, format.separators.size() - 1)];
    }
    WideString text = FormatToken(numbers[i], token);
    const auto decimal = DecimalToken(token);
    const bool is_decimal = decimal || (token != u"a" && token != u"A" && token != u"i" && token != u"I");
    if (is_decimal && !grouping.empty() && grouping_size > 0) text = GroupDigits(text, grouping, grouping_size);
    result += decimal ? InDigitFamily(text, decimal->first) : text;
  }
  result += format.suffix;
  OutText(result, false);
}

/// format-number(), with the decimal format that the third argument names.
XPathValue XsltEngine::FormatNumber(XPathCallRecord& call) {
  if (call.arguments.size() < 2 || call.arguments.size() > 3) Fail(u"format-number() takes two or three arguments");
  double number = 0;
  if (call.arguments[0]->GetNumber(number) != XPATH_DONE)
    FailArgument(*call.arguments[0], u"format-number() cannot read its number");
  WideView pattern_view;
  if (call.arguments[1]->GetString(pattern_view) != XPATH_DONE)
    FailArgument(*call.arguments[1], u"format-number() cannot read its pattern");
  // Read by code points, since a format's characters may lie beyond 16 bits.
  std::u32string pattern_text;
  for (size_t at = 0; at < pattern_view.size();) pattern_text += NextCodePoint(pattern_view, at);
  const std::u32string_view pattern = pattern_text;
  const DecimalFormat& format = DecimalFormatOf(call);

  // A negative number takes the text around it from the second sub-pattern when there is one, else the minus sign
  // goes in front of the first one's. Negative zero is negative too.
  const bool negative = std::signbit(number) && !std::isnan(number);
  const size_t separator = pattern.find(format.pattern_separator);
  const bool own_negative = negative && separator != std::u32string_view::npos;
  const NumberAffixes affixes = ReadNumberAffixes(own_negative ? pattern.substr(separator + 1) : pattern, format);
  WideString text;
  if (negative && !own_negative) AppendCodePoint(text, format.minus_sign);
  text += affixes.prefix;
  const double value = std::fabs(number) * affixes.scale;
  if (std::isnan(number)) {
    text += format.nan;
  } else if (std::isinf(value)) {
    text += format.infinity;
  } else {
    const std::optional<WideString> digits = FormatDecimalDigits(value, ReadNumberPlaces(pattern, format), format);
    if (!digits) return XPathValue::String(format.nan);
    text += *digits;
  }
  return XPathValue::String(text + affixes.suffix);
}

const XsltEngine::DecimalFormat& XsltEngine::DecimalFormatOf(XPathCallRecord& call) {
  static const DecimalFormat kDefault;
  XmlExpandedName format_name;
  if (call.arguments.size() == 3) {
    WideView name;
    if (call.arguments[2]->GetString(name) != XPATH_DONE || !instruction_)
      FailArgument(*call.arguments[2], u"format-number() needs a format name");
    format_name = ExpandName(*instruction_, name, false);
  }
  const auto found = decimal_formats_.find(NameKey(format_name));
  if (found != decimal_formats_.end()) return found->second;
  if (!format_name.local_part.empty()) Fail(u"no decimal format is named " + format_name.local_part);
  return kDefault;
}

XsltEngine::NumberAffixes XsltEngine::ReadNumberAffixes(std::u32string_view text, const DecimalFormat& format) {
  const auto is_pattern_character = [&](char32_t c) {
    return c == format.digit || c == format.zero_digit || c == format.grouping_separator ||
           c == format.decimal_separator || c == format.pattern_separator;
  };
  NumberAffixes affixes;
  bool marked = false;
  size_t at = 0;
  // Up to the next pattern character. An apostrophe quotes up to the next one, and two in a row stand for one.
  const auto read = [&](WideString& out) {
    while (at < text.size()) {
      const char32_t c = text[at];
      if (c == U'\'' && at + 1 < text.size() && text[at + 1] == U'\'') {
        AppendCodePoint(out, c);
        at += 2;
        continue;
      }
      if (c == U'\'') {
        for (++at; at < text.size(); ++at) {
          if (text[at] != U'\'') {
            AppendCodePoint(out, text[at]);
          } else if (at + 1 < text.size() && text[at + 1] == U'\'') {
            AppendCodePoint(out, text[++at]);
          } else {
            break;
          }
        }
        if (at < text.size()) ++at;  // the closing apostrophe
        continue;
      }
      if (is_pattern_character(c)) return;
      if (!marked && (c == format.percent || c == format.per_mille)) {
        marked = true;
        affixes.scale = c == format.percent ? 100 : 1000;
      }
      AppendCodePoint(out, c);
      ++at;
    }
  };
  read(affixes.prefix);
  while (at < text.size() && is_pattern_character(text[at]) && text[at] != format.pattern_separator) ++at;
  read(affixes.suffix);
  return affixes;
}

XsltEngine::NumberPlaces XsltEngine::ReadNumberPlaces(std::u32string_view pattern, const DecimalFormat& format) {
  const auto in_number = [&](char32_t c) {
    return c == format.digit || c == format.zero_digit || c == format.grouping_separator ||
           c == format.decimal_separator;
  };
  size_t at = 0;
  while (at < pattern.size() && pattern[at] != format.pattern_separator && !in_number(pattern[at])) ++at;
  NumberPlaces places;
  bool grouped = false;
  int since_grouping = 0;
  // Optional digits first, then the zeros that are always written, grouping separators anywhere among them. A
  // format that gives both separators one character has no grouping.
  const auto is_grouping = [&](char32_t c) { return c == format.grouping_separator && c != format.decimal_separator; };
  for (const char32_t place : {format.digit, format.zero_digit}) {
    for (; at < pattern.size() && (pattern[at] == place || is_grouping(pattern[at])); ++at) {
      if (is_grouping(pattern[at])) {
        grouped = true;
        since_grouping = 0;
        continue;
      }
      ++since_grouping;
      if (place == format.zero_digit) ++places.min_integer;
    }
  }
  if (grouped) places.grouping = since_grouping;
  if (at < pattern.size() && pattern[at] == format.decimal_separator) {
    for (++at; at < pattern.size() && pattern[at] == format.zero_digit; ++at) ++places.min_fraction;
    places.max_fraction = places.min_fraction;
    for (; at < pattern.size() && pattern[at] == format.digit; ++at) ++places.max_fraction;
  }
  return places;
}

std::optional<WideString> XsltEngine::FormatDecimalDigits(double value, const NumberPlaces& places,
                                                          const DecimalFormat& format) {
  const int min_integer = places.min_integer;
  const int min_fraction = places.min_fraction;
  const int max_fraction = places.max_fraction;
  const int group = places.grouping;
  WideString fixed;
  if (IsError(XPathAppendFixedNumber(fixed, value, max_fraction))) return std::nullopt;
  const size_t dot = fixed.find(u'.');
  WideString integer_digits = fixed.substr(0, dot);
  WideString fraction_digits = dot == WideString::npos ? WideString() : fixed.substr(dot + 1);
  while (static_cast<int>(fraction_digits.size()) > min_fraction && fraction_digits.back() == u'0')
    fraction_digits.pop_back();
  while (static_cast<int>(fraction_digits.size()) < min_fraction) fraction_digits += u'0';
  if (integer_digits == u"0" && min_integer == 0) integer_digits.clear();
  while (static_cast<int>(integer_digits.size()) < min_integer) integer_digits.insert(0, 1, u'0');
  if (integer_digits.empty() && fraction_digits.empty()) integer_digits = u"0";
  // Grouped with a comma first, so that the digits' own family and the separator apply to what they stand for.
  const auto localize = [&](WideView digits, WideString& out) {
    for (const char16_t c : digits) {
      if (c >= u'0' && c <= u'9') {
        AppendCodePoint(out, format.zero_digit + (c - u'0'));
      } else if (c == u',') {
        AppendCodePoint(out, format.grouping_separator);
      } else {
        out += c;
      }
    }
  };
  WideString text;
  localize(GroupDigits(integer_digits, u",", group), text);
  if (!fraction_digits.empty()) {
    AppendCodePoint(text, format.decimal_separator);
    localize(fraction_digits, text);
  }
  return text;
}

}  // namespace torvi
