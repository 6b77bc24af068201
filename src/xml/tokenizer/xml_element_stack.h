#pragma once

#include <cstdint>
#include <vector>

#include "xml/tokenizer/xml_input_buffer.h"
#include "xml/xml_parser_config.h"

namespace torvi {

/// Holds every token against the structure of the document so far, and completes the tags: default attributes,
/// namespaces and IDs. What is wrong fails through the input buffer.
class XmlElementStack {
 public:
  XmlElementStack(XmlInputBuffer& input, const XmlDocumentInfo& info, const XmlParserConfig& config);

  /// False for a token that is not passed on.
  bool Accept(XmlToken& token);
  /// Follows the delivery of a token that ends an element, whose names were borrowed from its scope.
  void PopElement();

  bool AllowsContent() const { return fragment_ || !open_.empty(); }
  bool HasSeenRoot() const { return root_seen_; }
  /// Whether the innermost open element began in that entity's text.
  bool HasOpenElementOf(const XmlEntityDecl* entity) const { return !open_.empty() && open_.back().entity == entity; }

 private:
  struct OpenElement {
    size_t name_offset;
    const XmlEntityDecl* entity;
    XmlRange start_tag;
  };
  /// A namespace declaration that a parser which reads no external DTD would miss.
  struct DefaultedDeclaration {
    const XmlNamespaceDeclaration* declaration;
    WideString element;
    XmlRange start_tag;
  };

  void StartElement(XmlToken& token);
  void EndElement(XmlToken& token);
  void AddDefaultAttributes(XmlToken& token, WideView element_name);
  void AddDefault(XmlToken& token, WideView name, WideView value, bool external);
  void DeclareNamespace(const XmlTokenAttribute& attribute);
  void ResolveName(const XmlToken& token, XmlNameRef& name, bool is_element, const XmlRange& location);
  void WarnOfDefaultedDeclaration(const XmlToken& token, WideView prefix);
  /// Among the first `count` attributes of the token.
  void RefuseDuplicateAttributes(const XmlToken& token, XmlErrorCode error, size_t count = SIZE_MAX);
  int Level() const { return base_level_ + static_cast<int>(open_.size()); }
  WideView InnermostName() const { return WideView(names_).substr(open_.back().name_offset); }

  XmlInputBuffer& input_;
  const XmlDocumentInfo& info_;
  bool fragment_;
  XmlNamespaceChain namespaces_;
  int base_level_;
  std::vector<OpenElement> open_;
  WideString names_;  ///< Of the open elements, end to end.
  std::vector<DefaultedDeclaration> unreported_defaults_;
  std::vector<const XmlTokenAttribute*> sorted_attributes_;
  bool root_seen_ = false;
};

}  // namespace torvi
