#pragma once

#include <memory>

#include "foundation/status.h"
#include "xml/content/xml_tree_walker.h"
#include "xml/xml_document_info.h"

namespace torvi {

struct XmlSerializerConfig {
  XmlDocumentInfo document_info;  ///< The XML declaration and DOCTYPE to write.
  bool split_cdata_sections = true;
  bool fix_namespaces = true;
  bool discard_default_content = true;
  bool pretty_print = false;
  int line_width = 80;
  bool decimal_references = false;
  bool write_xml_space = false;
  NarrowString charset;  ///< What it cannot encode becomes a character reference. The output stays UTF-16.
};

/// Writes a tree as XML text.
class XmlSerializer {
 public:
  enum class Error { None, InvalidTarget, UnwritableCharacter, UnencodableTarget, InvalidInstructionData };

  explicit XmlSerializer(XmlSerializerConfig config = {}) : config_(std::move(config)) {}

  /// Appends the walker's current node, with all below it. After a failure, what was written stays.
  Status Serialize(XmlTreeWalker& walker, WideString& output);
  Error GetError() const { return error_; }

 private:
  class Writer;

  XmlSerializerConfig config_;
  Error error_ = Error::None;
};

}  // namespace torvi
