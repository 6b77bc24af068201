// Writes a result tree as markup or text, as the stylesheet's xsl:output asks.
#pragma once

#include <optional>
#include <vector>

#include "xml/output/xml_namespace_normalizer.h"
#include "xslt/output/xslt_output_handler.h"
#include "xslt/xslt_stylesheet.h"

namespace torvi {

/// What xsl:output says; the defaults are XSLT 1.0's.
struct XsltOutputSettings {
  XsltOutputMethod method = XsltOutputMethod::Undecided;
  bool indent = false;
  bool omit_xml_declaration = false;
  std::optional<bool> standalone;
  WideString version;
  WideString encoding;
  WideString media_type;
  WideString doctype_public;
  WideString doctype_system;
  /// Elements whose text children are written as CDATA sections.
  std::vector<XmlExpandedName> cdata_section_elements;
};

/// Serializes into a text. The method may stay undecided until the first element: a first element named html makes
/// the output HTML, any other XML, as do text other than white space before it and a result without elements.
/// Comments, processing instructions and white space before it wait until then.
class XsltSerializer final : public XsltOutputHandler {
 public:
  explicit XsltSerializer(XsltOutputSettings settings);

  void StartElement(const XmlNameRef& name) override;
  void AddAttribute(const XmlNameRef& name, WideView value, AttributeFlags flags) override;
  bool Text(WideView text, bool disable_escaping) override;
  void Comment(WideView text) override;
  void ProcessingInstruction(WideView target, WideView data) override;
  void EndElement(const XmlNameRef& name) override;
  Status EndDocument() override;

  XsltOutputMethod method() const { return settings_.method; }
  const WideString& result() const { return out_; }

 private:
  void Decide(XsltOutputMethod method);
  void Prologue(const XmlNameRef& root);
  void CloseStartTag();
  void CloseCdata();
  /// Whether the element being written takes XML syntax: all of XML output, and elements in a namespace in HTML.
  bool InXmlSyntax() const;
  /// Where a comment or processing instruction goes, once the method is decided: a pending start tag is closed and
  /// the line indented. False for text output, which leaves them out.
  bool BeginMarkupNode();
  void WriteEscaped(WideView text, bool attribute);
  void WriteCdata(WideView text);
  void WriteHtmlText(WideView text);
  void WriteHtmlAttribute(WideView value);
  bool InRawTextElement() const;
  bool InCdataElement() const;
  void Indent();
  void Indent(size_t level);

  XsltOutputSettings settings_;
  WideString out_;
  /// Texts, comments and processing instructions before the first element while the method is still open.
  struct PendingNode {
    enum class Kind { Text, Comment, ProcessingInstruction };
    Kind kind;
    WideString text;
    WideString data;
    bool disable_escaping = false;
  };
  std::vector<PendingNode> pending_;
  bool declaration_written_ = false;
  bool doctype_considered_ = false;
  bool tag_open_ = false;
  bool cdata_open_ = false;
  bool element_has_content_ = false;
  bool last_was_text_ = false;
  std::vector<XmlCompleteName> open_elements_;
  /// Whether each open element has had text, so that nothing is indented inside it.
  std::vector<bool> mixed_;
  /// The names that the start tags were written with.
  std::vector<WideString> written_names_;
  /// The namespace declarations that each open start tag made.
  std::vector<std::vector<std::pair<WideString, WideString>>> declared_;
  XmlNamespaceNormalizer namespaces_;
};

}  // namespace torvi
