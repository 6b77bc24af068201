#pragma once

#include <deque>

#include "xml/tokenizer/xml_dtd_reader.h"
#include "xml/tokenizer/xml_element_stack.h"

namespace torvi {

/// Turns the text of one XML 1.0 or 1.1 document into tokens. It can stop anywhere: a construct that the available
/// text cuts off is scanned again from its start, and only character data is carried over.
class XmlTokenizer {
 public:
  enum class Result { NeedData, BudgetUsed, Paused, Finished, Failed, OutOfMemory };

  /// Without a resolver, no external entity is read.
  XmlTokenizer(XmlParser& parser, const XmlParserConfig& config, Url url, XmlTokenHandler& handler,
               XmlEntityResolver* resolver);

  XmlInputSource& GetSource() { return source_; }
  const XmlInputBuffer& GetInput() const { return input_; }
  const XmlDocumentInfo& GetDocumentInfo() const { return info_; }

  /// Delivers tokens until something stops it. Not to be called again after a failure; after the end of the document
  /// it answers Finished, also when the handler paused on that last token.
  Result Parse();

 private:
  using Position = XmlInputBuffer::Position;

  void ScanNext();
  void ScanXmlDeclaration();
  void ScanText();
  void ScanReference();
  void CollectText(WideView text, Position start);
  void DeliverCollectedText();
  void ScanMarkup();
  void ScanStartTag();
  void ScanEndTag();
  void ScanAttributes(const XmlElementDecl* element);
  void ScanProcessingInstruction();
  void ScanExclamationMarkup(Position start);
  void Deliver(XmlToken::Type type, const XmlRange& location);
  void CountWork();

  const XmlParserConfig& config_;
  XmlTokenHandler& handler_;
  XmlDocumentInfo info_{.dtd = MakeRef<XmlDtd>()};
  XmlInputSource source_;
  XmlInputBuffer input_{source_, info_};
  XmlEntityExpander entities_;
  XmlDtdReader dtd_reader_{input_, entities_, info_, config_.keep_internal_subset};
  XmlElementStack elements_{input_, info_, config_};

  XmlToken token_;
  std::deque<WideString> normalized_values_;
  WideString text_;  ///< Character data that is not one stretch of the input.
  XmlLocation construct_start_;
  std::optional<Result> stop_;
  unsigned work_done_ = 0;
  size_t retry_length_ = 0;
  bool version_known_ = false;
  bool finished_ = false;  ///< The end of the document has been delivered.
};

}  // namespace torvi
