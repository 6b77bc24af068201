#pragma once

#include "document/html_element.h"

namespace torvi {

/// Brackets the change of one attribute. Making it takes the element out of the tables that the old value put it in;
/// Finish enters it again and does what the new value asks for.
class AttributeChange {
 public:
  AttributeChange(HtmlElement& element, const DocumentContext& context, AttrKey key, WideView name);
  /// `changed` is false when the attribute was set to the value it had, which still starts a load anew.
  void Finish(bool changed) const;

 private:
  void UpdateOwnState() const;
  void UpdateDocument() const;
  void UpdateControl() const;
  void StartLoad() const;
  void LoadFrame(DocumentRendering& document) const;
  void ResizeCanvas() const;

  HtmlElement& element_;
  const DocumentContext context_;
  const AttrKey key_;
  const HtmlAttr attr_;  ///< Matches nothing unless both the element and the attribute are HTML.
  const WideView name_;
  const bool in_document_;
};

}  // namespace torvi
