/*
 * Finds the charset that the first bytes of a resource declare, for XML, CSS, HTML and plain lines
 * of text. The sniffers first look for a byte-order mark, and those for the three formats then for
 * the zero bytes of wide text, before they read a declaration as ASCII. Small helpers do the
 * parsing by cutting the front off a view, so what is left of the view is the reading position.
 * Nothing is copied out of the input, and a label taken from it lives no longer than those bytes.
 */
#include "text/encodings/charset_sniffers.h"

#include <algorithm>
#include <optional>

#include "foundation/strings/ascii.h"
#include "text/encodings/charset_names.h"

namespace torvi {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kSpace = " \t\n\v\f\r";
/// The white space of a META tag: the separators that one byte can hold, the no-break space among them.
constexpr std::string_view kMetaSpace = " \t\n\v\f\r\xA0";
// The closing bracket is here so that an unquoted value ends with its tag.
constexpr std::string_view kMetaValueEnd = " \t\n\v\f\r\xA0>";
// The slash is skipped between attributes, so a tag closed in the XML manner reads like any other.
constexpr std::string_view kMetaAttributeEnd = " \t\n\v\f\r\xA0/";
/// The white space of XML.
constexpr std::string_view kXmlSpace = " \t\n\r";
// The shortest data in which each kind of declaration is looked for.
constexpr size_t kShortestXmlDeclaration = 18;
// Eight characters for "@charset", two quotes and a name of one character.
constexpr size_t kShortestCssRule = 11;
constexpr size_t kShortestMetaData = 10;
constexpr size_t kShortestLineData = 10;
constexpr size_t kNotFound = std::string_view::npos;

// If the whole text is in the set, the search gives npos, which is cut to the size because
// remove_prefix must not go past the end.
void Skip(std::string_view& text, std::string_view set) {
  text.remove_prefix(std::min(text.find_first_not_of(set), text.size()));
}

bool Take(std::string_view& text, std::string_view word) {
  if (!StartsWithIgnoreCase(text, word)) return false;
  text.remove_prefix(word.size());
  return true;
}

// The stop stays at the front of the text. Without a stop everything is taken and the text becomes
// empty.
std::string_view TakeUntil(std::string_view& text, std::string_view stops) {
  const std::string_view taken = text.substr(0, text.find_first_of(stops));
  text.remove_prefix(taken.size());
  return taken;
}

/// The text between the first character and its next occurrence.
std::string_view Delimited(std::string_view text) {
  // A missing second delimiter gives an empty view, so a label that is cut off is not reported.
  const size_t end = text.empty() ? kNotFound : text.find(text[0], 1);
  return end == kNotFound ? std::string_view() : text.substr(1, end - 1);
}

/// A declaration that could be read as ASCII is wrong to name these.
std::string_view UnlessWide(std::string_view label) {
  // Comparing only the beginning also rejects "utf-16le" and "utf-32be".
  return StartsWithIgnoreCase(label, "utf-16") || StartsWithIgnoreCase(label, "utf-32") ? std::string_view() : label;
}

std::string_view SniffMarkOrPattern(std::string_view bytes, char first) {
  const std::string_view marked = SniffByteOrderMark(bytes);
  return marked.empty() ? SniffUtf16Or32Pattern(bytes, first) : marked;
}

// Moves the tag past the value. An attribute without an equals sign has an empty value.
std::string_view TakeAttributeValue(std::string_view& tag) {
  Skip(tag, kMetaSpace);
  if (!Take(tag, "=")) return {};
  Skip(tag, kMetaSpace);
  if (!tag.starts_with('"') && !tag.starts_with('\'')) return TakeUntil(tag, kMetaValueEnd);
  const std::string_view quote = tag.substr(0, 1);
  tag.remove_prefix(1);
  // Only the same quote ends the value, so the other kind of quote and a closing bracket may stand
  // inside it.
  const std::string_view value = TakeUntil(tag, quote);
  Take(tag, quote);
  return value;
}

/// The label that a META tag declares. `tag` follows the tag's name; an unknown attribute ends the reading.
std::optional<std::string_view> ReadMetaCharset(std::string_view& tag) {
  // The tag runs on to the end of the data, not to its own closing bracket, so this marks where
  // the data stops.
  const char* const end = tag.data() + tag.size();
  std::optional<std::string_view> label;
  std::optional<bool> is_content_type;
  bool has_charset_attribute = false;
  // The attributes may come in either order. An http-equiv other than content-type ends the loop,
  // since the tag then declares no charset.
  for (Skip(tag, kMetaSpace); is_content_type.value_or(true); Skip(tag, kMetaAttributeEnd)) {
    if (Take(tag, "http-equiv")) {
      is_content_type = StartsWithIgnoreCase(TakeAttributeValue(tag), "content-type");
    } else if (Take(tag, "content")) {
      const std::string_view value = TakeAttributeValue(tag);
      if (const size_t at = FindIgnoreCase(value, "charset="); at != kNotFound) label = value.substr(at + 8);
    } else if (Take(tag, "charset")) {
      label = TakeAttributeValue(tag);
      has_charset_attribute = true;
    } else {
      break;
    }
  }
  // A label from the content attribute counts only together with a content-type; a charset
  // attribute is enough by itself.
  if (!label || !is_content_type.value_or(has_charset_attribute)) return std::nullopt;
  label = label->substr(0, label->find(';'));
  // In data that stops at "charset=windows-12" the name may go on in bytes that have not come yet,
  // so no label is given.
  const bool may_be_cut_off = label->data() + label->size() == end;
  return may_be_cut_off ? std::nullopt : label;
}

}  // namespace

std::string_view SniffByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with("+/v8-")) return "utf-7";
  // Has to come before the test for UTF-16, because FF FE 00 00 also begins with FF FE. The sv
  // suffix keeps the zero bytes, at which a plain literal would end.
  if (bytes.starts_with("\0\0\xFE\xFF"sv) || bytes.starts_with("\xFF\xFE\0\0"sv)) return "utf-32";
  if (bytes.starts_with("\xEF\xBB\xBF")) return "utf-8";
  if (bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE")) return "utf-16";
  return {};
}

std::string_view SniffUtf16Or32Pattern(std::string_view bytes, char first) {
  // In a pattern, x is the first character, y any other that is not zero.
  const auto fits = [&](char wanted, char byte) {
    // With '<' as the first character, 3C 00 3F 00 fits "x0y0". 3C 00 00 00 3F 00 00 00 does not,
    // since its third byte is zero where y stands, and goes on to fit "x000y000".
    return wanted == '0' ? byte == 0 : wanted == 'x' && first != 0 ? byte == first : byte != 0;
  };
  const auto matches = [&](std::string_view pattern) {
    // Data shorter than the pattern differs from it in length and so does not match.
    return std::ranges::equal(pattern, bytes.substr(0, pattern.size()), fits);
  };
  if (matches("0x0y")) return "utf-16be";
  if (matches("x0y0")) return "utf-16le";
  if (matches("000x000y")) return "utf-32be";
  if (matches("x000y000")) return "utf-32le";
  return {};
}

std::string_view SniffXmlDeclarationCharset(std::string_view bytes) {
  if (const std::string_view wide = SniffMarkOrPattern(bytes, '<'); !wide.empty()) return wide;
  if (bytes.size() < kShortestXmlDeclaration) return {};
  while (bytes.size() >= kShortestXmlDeclaration && kXmlSpace.find(bytes.front()) != kNotFound) bytes.remove_prefix(1);
  // White space must follow the target name at once, which rules out "<?xml-stylesheet".
  if (!bytes.starts_with("<?xml") || bytes.find_first_of(kXmlSpace) != 5) return {};

  // Ends the search at the close of the declaration, so that the word "encoding" in the document's
  // own text is not taken for the attribute.
  std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  // Without the word the view becomes empty, and the test for the equals sign below then returns.
  declaration.remove_prefix(std::min(declaration.find("encoding"), declaration.size()));
  Take(declaration, "encoding");
  Skip(declaration, kXmlSpace);
  if (!Take(declaration, "=")) return {};
  Skip(declaration, kXmlSpace);
  return UnlessWide(Delimited(declaration));
}

std::string_view SniffCssCharset(std::string_view bytes) {
  if (const std::string_view wide = SniffMarkOrPattern(bytes, 0); !wide.empty()) return wide;
  if (bytes.size() < kShortestCssRule || !Take(bytes, "@charset")) return {};
  TakeUntil(bytes, "\"';");
  // A semicolon before any quote means that the rule ended without a quoted name.
  return bytes.starts_with(';') ? std::string_view() : Delimited(bytes);
}

std::string_view SniffHtmlMetaCharset(std::string_view bytes) {
  if (const std::string_view wide = SniffMarkOrPattern(bytes, '<'); !wide.empty()) return wide;
  if (bytes.size() < kShortestMetaData) return {};
  // Each round stops at the next tag, and the step moves on to a closing bracket. A META tag
  // without a usable label does not end the search.
  for (std::string_view rest = bytes; !rest.empty(); TakeUntil(rest, ">")) {
    TakeUntil(rest, "<");
    if (!Take(rest, "<meta")) continue;
    if (const auto label = ReadMetaCharset(rest)) return UnlessWide(CanonicalCharsetName(*label));
  }
  return SniffXmlDeclarationCharset(bytes);
}

std::string_view SniffLineCharset(std::string_view bytes) {
  if (const std::string_view marked = SniffByteOrderMark(bytes); !marked.empty()) return marked;
  if (bytes.size() < kShortestLineData) return {};
  // A line break in the last bytes has no room for a declaration after it.
  const size_t searched = bytes.size() - kShortestLineData;
  // For a CR LF pair the CR is tried first and fails, since LF follows it; the LF then finds the
  // line. The npos after the last break ends the loop.
  for (size_t at = bytes.find_first_of("\r\n"); at < searched; at = bytes.find_first_of("\r\n", at + 1)) {
    std::string_view rest = bytes.substr(at + 1);
    if (!Take(rest, "charset=")) continue;
    Skip(rest, kSpace);
    Take(rest, "\"");
    return TakeUntil(rest, " \t\n\v\f\r\"");
  }
  return {};
}

}  // namespace torvi
