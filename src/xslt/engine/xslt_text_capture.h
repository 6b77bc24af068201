#pragma once

#include "xslt/output/xslt_output_handler.h"

namespace torvi {

/// Keeps only the text of what it receives: the content of xsl:attribute, xsl:comment and the like. An element made
/// there is left out with all of its content, the recovery that XSLT 1.0 §7.1.3 prescribes for such nodes.
class TextCaptureHandler final : public XsltOutputHandler {
 public:
  void StartElement(const XmlNameRef&) override { ++inside_element_; }
  void AddAttribute(const XmlNameRef&, WideView, AttributeFlags) override {}
  bool Text(WideView text, bool) override {
    if (!inside_element_) text_ += text;
    return true;
  }
  void Comment(WideView) override {}
  void ProcessingInstruction(WideView, WideView) override {}
  void EndElement(const XmlNameRef&) override { --inside_element_; }
  Status EndDocument() override { return STATUS_OK; }

  WideString text_;
  int inside_element_ = 0;
};

}  // namespace torvi
