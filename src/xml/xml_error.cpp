#include "xml/xml_error.h"

#include <algorithm>

namespace torvi {
namespace {

constexpr std::string_view kXml10 = "http://www.w3.org/TR/REC-xml/";
constexpr std::string_view kXml11 = "http://www.w3.org/TR/xml11/";
constexpr std::string_view kNamespaces = "http://www.w3.org/TR/xml-names11/";
constexpr std::string_view kStyleSheets = "http://www.w3.org/TR/xml-stylesheet/";

// Built from the same list as XmlErrorCode, so a code's value is its index here.
constexpr XmlErrorText kErrorTexts[] = {
#define XML_ERROR(name, message, anchor, standard) {message, standard, anchor},
#include "xml/xml_errors.inc"
#undef XML_ERROR
};

using Kind = XmlErrorExcerpt::Kind;

/// Takes the first line, and its line end, off `text`.
WideView TakeLine(WideView& text) {
  const WideView line = text.substr(0, text.find_first_of(u"\r\n"));
  text.remove_prefix(line.size());
  text.remove_prefix(text.starts_with(u"\r\n") ? 2 : std::min<size_t>(1, text.size()));
  return line;
}

void AddLine(XmlErrorExcerpt& excerpt, const XmlError& error, int number, WideView line) {
  std::vector<XmlErrorExcerpt::Item> markers = {{Kind::RelatedEnd, error.related.end},
                                                {Kind::ErrorStart, error.location.start},
                                                {Kind::ErrorEnd, error.location.end},
                                                {Kind::RelatedStart, error.related.start}};
  std::erase_if(markers, [&](const auto& marker) { return marker.location.line != number; });
  // Stable, so markers at one column keep the order above: a related range that ends where the
  // error starts is closed first.
  std::ranges::stable_sort(markers, {}, [](const auto& marker) { return marker.location.column; });

  int column = 0;
  for (const auto& marker : markers) {
    // A column past the line's end is cut back to it: column 9 in a line of 5 characters gives 5.
    const int until = std::clamp(marker.location.column, column, static_cast<int>(line.size()));
    excerpt.items.push_back({Kind::Text, {number, column}, WideString(line.substr(column, until - column))});
    excerpt.items.push_back(marker);
    column = until;
  }
  excerpt.items.push_back({Kind::RestOfLine, {number, column}, WideString(line.substr(column))});
}

}  // namespace

XmlErrorText XmlErrorMessage(XmlErrorCode code) { return kErrorTexts[static_cast<size_t>(code)]; }

XmlErrorExcerpt BuildErrorExcerpt(WideView text, const XmlError& error, int line_count) {
  // For 7 lines this is 3 before and 3 after; for 4 it is 2 and 1.
  const int before = line_count / 2;
  const int after = line_count - before - 1;
  const auto is_near = [&](const XmlRange& range, int line) {
    return range.start.IsKnown() && line >= range.start.line - before && line <= range.end.line + after;
  };

  XmlErrorExcerpt excerpt;
  for (int number = 0; number <= error.location.end.line + after; ++number) {
    // Past the end of the text, lines up to the error's last are still made, so that its markers
    // have a place.
    if (text.empty() && number > error.location.end.line) break;
    const WideView line = TakeLine(text);
    if (is_near(error.location, number) || is_near(error.related, number)) AddLine(excerpt, error, number, line);
  }
  return excerpt;
}

}  // namespace torvi
