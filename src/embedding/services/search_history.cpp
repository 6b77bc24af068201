#include "embedding/services/search_history.h"

#include <algorithm>

#include "url/url.h"
#include "xml/content/xml_content_handler.h"
#include "xml/output/xml_markup.h"
#include "xml/xml_parser.h"

namespace torvi {
namespace {

constexpr WideView kKeywordsPath[] = {u"searchhistory", u"search", u"keywords"};

/// Collects the text of every element at the keywords' path.
class KeywordCollector final : public XmlContentHandler {
 public:
  std::vector<WideString> searches;

 private:
  bool IsInKeywords() const { return std::ranges::equal(path_, kKeywordsPath); }

  Status StartElement(const XmlNameRef& name, bool, bool&) override {
    path_.emplace_back(name.local_part);
    if (IsInKeywords()) searches.emplace_back();
    return STATUS_OK;
  }
  Status Text(TextKind, WideView text) override {
    if (IsInKeywords()) searches.back() += text;
    return STATUS_OK;
  }
  Status EndElement(Flow&) override {
    path_.pop_back();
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
