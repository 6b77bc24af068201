#pragma once

#include <memory>
#include <span>
#include <vector>

#include "document/author_style_sheets.h"
#include "foundation/containers/ref.h"

namespace torvi {

class DocumentProfile;
class HtmlElement;
class StyleResolver;
class StyleSheet;

/// The author style sheets of one document, in cascade order, with what the cascade keeps for that document.
class DocumentStyleSheets final : public AuthorStyleSheets {
 public:
  DocumentStyleSheets();
  ~DocumentStyleSheets() override;

  /// The sheets that the profile keeps.
  static DocumentStyleSheets& Of(const DocumentProfile& profile);

  void AddSheet(AuthorStyleSheet& sheet) override;
  bool RemoveForElement(const HtmlElement* element) override;
  StyleSheet* FindForElement(const HtmlElement* element) const override;
  std::span<const Ref<StyleSheet>> sheets() const { return sheets_; }

  void MarkChanged() override;
  int MaxEnabledOrder() const override;

  StyleResolver& resolver() { return *resolver_; }

 private:
  std::vector<Ref<StyleSheet>> sheets_;
  std::unique_ptr<StyleResolver> resolver_;
};

}  // namespace torvi
