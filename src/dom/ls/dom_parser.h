// DOMParser and XMLSerializer: text to document and node to text, for pages that want no more than that.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"

namespace torvi {

class DomEnvironment;

class DomDOMParser final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::DomParser;
  static DomDOMParser* Make(DomEnvironment& environment);
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }

  /// Every text is read as XML; one that is not well-formed gives the parser-error document.
  DomResult<EsExportedValue> parseFromString(WideView text, std::optional<WideView> content_type);

 private:
  explicit DomDOMParser(DomEnvironment& environment) : environment_(environment) {}
  DomEnvironment& environment_;
};

class DomXMLSerializer final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::XmlSerializer;
  static DomXMLSerializer* Make(DomEnvironment& environment);
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }

  DomResult<WideString> serializeToString(const DomCall& call, EsObject& node);

 private:
  explicit DomXMLSerializer(DomEnvironment& environment) : environment_(environment) {}
  DomEnvironment& environment_;
};

/// Adds the constructors "DOMParser" and "XMLSerializer" to a window. May raise.
void DomInstallParserConstructors(DomObject& window, DomEnvironment& environment);

DomPrototypeMethods DomDOMParserPrototypeMethods(DomPrototype prototype);

}  // namespace torvi
