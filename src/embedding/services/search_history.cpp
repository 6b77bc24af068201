#include "embedding/services/search_history.h"

#include <algorithm>

#include "url/url.h"
#include "xml/content/xml_content_handler.h"
#include "xml/names/xml_characters.h"
#include "xml/output/xml_markup.h"
#include "xml/xml_parser.h"

namespace torvi {
namespace {

constexpr WideView kKeywordsPath[] = {u"searchhistory", u"search", u"keywords"};

/// Adds `text` to `kept` with each run of white space made one space and none at the end. White space in front
/// counts only after text already kept, so that a keyword never starts with a space.
void AppendNormalized(WideString& kept, WideView text) {
  bool after_space = false;
  for (const char16_t unit : text) {
    if (XmlIsSpace(unit)) {
      after_space = true;
      continue;
    }
    if (after_space && !kept.empty()) kept += u' ';
    after_space = false;
    kept += unit;
  }
}

/// Collects the text of every element at the keywords' path.
class KeywordCollector final : public XmlContentHandler {
 public:
  std::vector<WideString> searches;

 private:
  bool IsInKeywords() const { return std::ranges::equal(path_, kKeywordsPath); }

  Status StartElement(const XmlNameRef& name, bool, bool&) override {
    StartElementScope();
    path_.emplace_back(name.local_part);
    if (IsInKeywords()) searches.emplace_back();
    return STATUS_OK;
  }
  Status Attribute(const XmlTokenAttribute& attribute) override { return HandleScopeAttribute(attribute); }
  Status Text(TextKind, WideView text) override {
    if (!IsInKeywords()) return STATUS_OK;
    if (XmlSpacePreserve())
      searches.back() += text;
    else
      AppendNormalized(searches.back(), text);
    return STATUS_OK;
  }
  Status EndElement(Flow&) override {
    path_.pop_back();
    EndElementScope();
    return STATUS_OK;
  }

  std::vector<WideString> path_;
};

}  // namespace

std::optional<std::vector<WideString>> ParseSearchHistory(WideView xml) {
  KeywordCollector collector;
  if (xml.empty()) return collector.searches;
  XmlContentAdapter adapter(collector);
  XmlParser parser(nullptr, nullptr, adapter, Url());
  if (IsError(parser.Parse(xml, /*more_follows=*/false)) || !parser.IsFinished()) return std::nullopt;
  return std::move(collector.searches);
}

void AddToSearchHistory(std::vector<WideString>& searches, WideView keywords) {
  WideString kept;
  AppendNormalized(kept, keywords);
  searches.insert(searches.begin(), std::move(kept));
}

WideString SerializeSearchHistory(const std::vector<WideString>& searches) {
  WideString xml = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<searchhistory>\n";
  for (WideString keywords : searches) {
    // XML has no way to write most control characters, and one of them would spoil the whole history.
    std::ranges::replace_if(
        keywords, [](char16_t unit) { return unit < u' ' || unit >= 0xFFFE; }, u' ');
    xml += Concat(u"<search><keywords>", XmlEscapeText(keywords), u"</keywords></search>\n");
  }
  return xml + u"</searchhistory>\n";
}

}  // namespace torvi
