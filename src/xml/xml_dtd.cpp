#include "xml/xml_dtd.h"

namespace torvi {

XmlDtd::XmlDtd() {
  // XML 1.0 §4.6: the two that would be read as markup are escaped once more.
  constexpr std::pair<const char16_t*, const char16_t*> kPredefined[] = {
      {u"amp", u"&#38;"}, {u"lt", u"&#60;"}, {u"gt", u">"}, {u"apos", u"'"}, {u"quot", u"\""}};
  for (const auto& [name, text] : kPredefined) general_entities.Add({.name = name, .replacement_text = text});
}

}  // namespace torvi
