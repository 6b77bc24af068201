/*
 * Gives style tests a document and short ways to read its computed values. Load parses the markup
 * and runs the cascade over the whole tree; Compute then derives an element's properties from the
 * cascade's results, starting at the root. Nothing computed is kept between reads, but the
 * cascade's results are, so a test that edits styles or rules must call Restyle before it reads
 * again.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "style/cascade.h"
#include "style/compute/property_fields.h"
#include "support/engine/engine_test.h"
#include "url/url_api.h"

namespace torvi {

/// An HTML document that is parsed and styled, but shown in no window.
class StyledDocumentTest : public EngineTest {
 protected:
  static constexpr std::string_view kStandardsMode = "<!DOCTYPE html>";

  // Each call replaces the document, so references to elements of the former one must not be used
  // afterwards.
  void Load(std::string_view markup, std::string_view doctype = kStandardsMode) {
    document_ = std::make_unique<LogicalDocument>(nullptr);
    document_->LoadData(UrlApi::GetUrl(u"http://example.test/a/page.html"), FromUtf8(doctype) + FromUtf8(markup),
                        false);
    Restyle();
  }

  void Restyle() {
    for (HtmlElement& node : Subtree(*document_->root())) Cascade(node);
  }

  StyleChanges Cascade(HtmlElement& element) { return CascadeElement(element, profile(), MediaType::Screen); }

  // Calls itself for the parent first, since inherited values and relative units need it. Above
  // the root the element is null, and the profile's initial properties end the recursion.
  LayoutProperties Compute(HtmlElement* element) {
    LayoutProperties properties;
    if (element)
      properties.Compute(*element, Compute(element->parent()), profile());
    else
      properties.Reset(profile());
    return properties;
  }

  std::string Computed(std::string_view property, WideView id = u"t") {
    WideString text;
    // The property name must be a known one, as the lookup's result is used unchecked.
    GetComputedValue(Compute(&Element(id)), *CssPropertyLookup(FromUtf8(property))).Serialize(text);
    return ToUtf8(text);
  }

  // An element with this id must exist, as the result of the search is dereferenced at once.
  HtmlElement& Element(WideView id = u"t") { return *document_->root()->FindById(id); }
  DocumentProfile& profile() { return document_->profile(); }

  std::unique_ptr<LogicalDocument> document_;
};

}  // namespace torvi
