/*
 * Copies HTML, XML or CSS and swaps the addresses it recognises for what the caller's mapper
 * returns. The markup pass cuts its input into plain text, comments and tags, and a tag's
 * attributes are mapped by their use. Style attributes and style elements go through the CSS pass,
 * which resolves addresses by the same step. Tags and attributes are views into the input, so it
 * must outlive them. A tag, comment or string that is never closed runs to the end of the input
 * and raises nothing.
 */
#include "browsing/saving/address_rewriter.h"

#include <optional>

#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "url/url_api.h"

namespace torvi {
namespace {

constexpr WideView kSpace = u" \t\n\f\r";

size_t Find(WideView text, WideView any_of, size_t from) {
  return std::min(text.find_first_of(any_of, from), text.size());
}
size_t Skip(WideView text, WideView any_of, size_t from) {
  return std::min(text.find_first_not_of(any_of, from), text.size());
}

// Just past the terminator, or the end of the text when it is missing: ";" in "a;b" gives 2.
size_t EndOf(WideView text, WideView terminator, size_t from) {
  const size_t found = text.find(terminator, from);
  return found == text.npos ? text.size() : found + terminator.size();
}

/// Nothing for a place in the page itself, and for an address that needs no base and cannot be saved.
std::optional<WideString> MapAddress(WideView address, const Url& base, AddressUse use, const AddressMapper& map) {
  // Trimmed before the test, so " #top" also counts as a place in the page.
  address = TrimAsciiSpace(address);
  if (address.empty() || address.front() == u'#') return std::nullopt;
  const Url url = UrlApi::GetRelativeUrl(base, address);
  // With no result the callers copy the source as it stands, so a script or data address stays as
  // written.
  if (url.IsEmpty() || url.GetScheme() == SchemeType::Javascript || url.GetScheme() == SchemeType::Data)
    return std::nullopt;
  return map(url, use);
}

/// One attribute, as views into the markup.
struct Attribute {
  WideView name;
  WideView value;
  WideView source;
};

/// A start tag or processing instruction.
struct Tag {
  /// `start` is just past the "<".
  Tag(WideView markup, size_t start) {
    // "?" does not end a name, so an instruction is called "?xml" here, as the tests with Is
    // expect.
    end = Find(markup, u" \t\n\f\r/>", start);
    name = markup.substr(start, end - start);
    while ((end = Skip(markup, u" \t\n\f\r/?", end)) < markup.size() && markup[end] != u'>') ReadAttribute(markup);
    end = std::min(end + 1, markup.size());
  }

  void ReadAttribute(WideView markup) {
    const size_t start = end;
    // Searching from start + 1 takes at least one character, so even a stray "=" moves the
    // constructor's loop on.
    end = Find(markup, u" \t\n\f\r/>=", start + 1);
    Attribute attribute{markup.substr(start, end - start), {}, {}};
    if (const size_t equals = Skip(markup, kSpace, end); markup.substr(equals).starts_with(u'=')) {
      const size_t first = Skip(markup, kSpace, equals + 1);
      const WideView quote = markup.substr(first, 1);
      // 0 or 1, to step over the quotes: for src='a.png' the value starts at first + 1, and `end`
      // lands past the second quote.
      const size_t quoted = quote == u"\"" || quote == u"'";
      const size_t last = Find(markup, quoted ? quote : u" \t\n\f\r>", first + quoted);
      attribute.value = markup.substr(first + quoted, last - first - quoted);
      end = std::min(last + quoted, markup.size());
    }
    attribute.source = markup.substr(start, end - start);
    attributes.push_back(attribute);
  }

  bool Is(std::string_view wanted) const { return EqualsIgnoreCase(name, wanted); }

  // The first attribute of that name wins, and a missing one reads like an empty one. The value is
  // still encoded as in the markup.
  WideView Value(std::string_view wanted) const {
    const auto found =
        std::ranges::find_if(attributes, [&](const Attribute& each) { return EqualsIgnoreCase(each.name, wanted); });
    return found == attributes.end() ? WideView() : found->value;
  }

  WideView name;
  std::vector<Attribute> attributes;
  size_t end;
};

std::optional<AddressUse> UseOf(const Tag& tag, WideView attribute) {
  const auto is = [attribute](std::string_view name) { return EqualsIgnoreCase(attribute, name); };
  if (is("src")) return tag.Is("frame") || tag.Is("iframe") ? AddressUse::Frame : AddressUse::Resource;
  if (is("background") || (is("data") && tag.Is("object"))) return AddressUse::Resource;
  if (is("action") || is("cite")) return AddressUse::Link;
  if (!is("href")) return std::nullopt;
  // Finds a part of "rel", so "alternate stylesheet" and "shortcut icon" match too.
  const auto related_as = [&tag](std::string_view kind) {
    return FindIgnoreCase(tag.Value("rel"), kind) != WideView::npos;
  };
  if (tag.Is("?xml-stylesheet") || (tag.Is("link") && related_as("stylesheet"))) return AddressUse::StyleSheet;
  return tag.Is("link") && related_as("icon") ? AddressUse::Resource : AddressUse::Link;
}

// Text just put in is not searched again. `old_text` must not be empty, or the loop would match at
// 0 without end.
WideString ReplaceAll(WideView text, WideView old_text, WideView new_text) {
  WideString result;
  for (size_t found; (found = text.find(old_text)) != text.npos; text.remove_prefix(found + old_text.size())) {
    result.append(text.substr(0, found)).append(new_text);
  }
  return result.append(text);
}

// "&amp;" comes last, so that "&amp;quot;" gives "&quot;" and not a bare quote.
WideString DecodeValue(WideView value) { return ReplaceAll(ReplaceAll(value, u"&quot;", u"\""), u"&amp;", u"&"); }

// "&" comes first, or the "&" of a new "&quot;" would be encoded again.
WideString EncodeValue(WideView value) {
  return ReplaceAll(ReplaceAll(ReplaceAll(value, u"&", u"&amp;"), u"\"", u"&quot;"), u"<", u"&lt;");
}

// `source` must view the same markup that `tag` was parsed from, as offsets are pointer
// differences. If src=a.png starts at 5, the first 5 characters are copied, the new attribute is
// written, and `copied` becomes 5 + 9 = 14.
void AppendTag(WideString& out, WideView source, const Tag& tag, const Url& base, const AddressMapper& map) {
  size_t copied = 0;
  for (const Attribute& attribute : tag.attributes) {
    std::optional<WideString> value;
    if (EqualsIgnoreCase(attribute.name, "style") && FindIgnoreCase(attribute.value, "url(") != WideView::npos) {
      value = RewriteCssAddresses(DecodeValue(attribute.value), base, map);
    } else if (const std::optional<AddressUse> use = UseOf(tag, attribute.name)) {
      value = MapAddress(DecodeValue(attribute.value), base, *use, map);
    }
    if (!value) continue;
    const auto start = static_cast<size_t>(attribute.source.data() - source.data());
    out += Concat(source.substr(copied, start - copied), attribute.name, u"=\"", EncodeValue(*value), u'"');
    copied = start + attribute.source.size();
  }
  out += source.substr(copied);
}

// Such a tag is dropped: the text is already decoded and the savers write UTF-8, so the old
// charset name could contradict it.
bool NamesCharset(const Tag& tag) {
  return tag.Is("?xml") || (tag.Is("meta") && (!tag.Value("charset").empty() ||
                                               EqualsIgnoreCase(tag.Value("http-equiv"), "content-type")));
}

}  // namespace

WideString RewriteMarkupAddresses(WideView markup, const Url& document_url, const AddressMapper& map) {
  Url base = document_url;
  WideString out;
  size_t position = 0;
  // Moves `position` to `end` and returns what lies between; npos stands for the end of the
  // markup.
  const auto take = [&](size_t end) {
    const size_t start = std::exchange(position, std::min(end, markup.size()));
    return markup.substr(start, position - start);
  };
  while (out += take(markup.find(u'<', position)), position + 1 < markup.size()) {
    if (const char16_t first = markup[position + 1]; !IsAsciiAlpha(first) && first != u'?') {
      // A comment is copied whole, so tags inside it are not mapped. Of an end tag only the "<" is
      // taken here, and the next pass copies the rest as text.
      out += take(markup.substr(position).starts_with(u"<!--") ? EndOf(markup, u"-->", position + 2) : position + 1);
      continue;
    }
    const Tag tag(markup, position + 1);
    const WideView source = take(tag.end);
    if (tag.Is("base") && !tag.Value("href").empty()) {
      // The tag itself is left out, since a kept base would lead the relative names of saved files
      // away from their folder.
      base = UrlApi::GetRelativeUrl(document_url, DecodeValue(tag.Value("href")));
      if (!tag.Value("target").empty()) out += Format(u"<base target=\"%s\"/>", EncodeValue(tag.Value("target")));
    } else if (!NamesCharset(tag)) {
      AppendTag(out, source, tag, base, map);
    }
    if ((tag.Is("script") || tag.Is("style") || tag.Is("textarea")) && !source.ends_with(u"/>")) {
      // Taken unparsed, because a "<" in a script starts no tag. It stops before the end tag,
      // which the next pass copies.
      const WideView content = take(FindIgnoreCase(markup, Concat(u"</", tag.name), position));
      out += tag.Is("style") ? RewriteCssAddresses(content, base, map) : WideString(content);
    }
  }
  return out.append(markup.substr(position));
}

WideString RewriteCssAddresses(WideView css, const Url& base, const AddressMapper& map) {
  WideString out;
  size_t position = css.starts_with(u"@charset") ? EndOf(css, u";", 0) : 0;
  // Set from "@import" to the next ";" or "@". Only there does a bare string count as an address.
  bool in_import = false;
  while (position < css.size()) {
    const WideView rest = css.substr(position);
    const bool is_string = rest.front() == u'"' || rest.front() == u'\'';
    size_t length = 1;
    std::optional<WideView> address;
    if (StartsWithIgnoreCase(rest, "url(")) {
      // In url( 'a.png' ) `first` is 5, `last` is 11 and `length` is 14, past the bracket.
      const size_t first = Skip(rest, kSpace, 4);
      const WideView quote = rest.substr(first, 1);
      const size_t quoted = quote == u"\"" || quote == u"'";
      const size_t last = Find(rest, quoted ? quote : u")", first + quoted);
      address = rest.substr(first + quoted, last - first - quoted);
      length = EndOf(rest, u")", last);
    } else if (is_string) {
      length = EndOf(rest, rest.substr(0, 1), 1);
      // A quote as the very last character has length 1, and length - 2 would wrap around.
      if (in_import && length >= 2) address = rest.substr(1, length - 2);
    } else if (rest.starts_with(u"/*")) {
      length = EndOf(rest, u"*/", 2);
    } else if (rest.front() == u'@' || rest.front() == u';') {
      in_import = StartsWithIgnoreCase(rest, "@import");
      // A namespace is a name and nothing to load, so the rule is copied whole.
      if (StartsWithIgnoreCase(rest, "@namespace")) length = EndOf(rest, u";", 0);
    }
    const auto mapped = address
                            ? MapAddress(*address, base, in_import ? AddressUse::StyleSheet : AddressUse::Resource, map)
                            : std::nullopt;
    // A "'" in the new address becomes %27, or it would end the quotes early.
    out += mapped ? Concat(u"url('", ReplaceAll(*mapped, u"'", u"%27"), u"')") : WideString(rest.substr(0, length));
    position += length;
  }
  return out;
}

}  // namespace torvi
