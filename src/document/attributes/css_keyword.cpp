/*
 * Maps CSS keywords to numbers and back, with both directions generated from one list so that they
 * agree.
 */
#include "document/attributes/css_keyword.h"

#include "foundation/strings/name_index.h"

namespace torvi {

std::optional<CssKeyword> CssValueKeywordLookup(WideView text) {
  // Being static and constexpr, the index is built at compile time and shared by all calls.
  static constexpr NameIndex<CssKeyword, 512> kKeywords{
#define CSS_KEYWORD(number, name, text) {text, CssKeyword::name},
#include "document/attributes/css_keywords.def"
#undef CSS_KEYWORD
  };
  return kKeywords.Find(text);
}

std::string_view CssValueKeywordName(CssKeyword keyword) {
  switch (keyword) {
#define CSS_KEYWORD(number, name, text) \
  case CssKeyword::name:                \
    return text;
#include "document/attributes/css_keywords.def"
#undef CSS_KEYWORD
  }
  return {};
}

}  // namespace torvi
