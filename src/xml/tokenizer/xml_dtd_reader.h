#pragma once

#include "xml/tokenizer/xml_entity_expander.h"

namespace torvi {

/// Reads a document type declaration, with both its subsets, into an XmlDocumentInfo and its XmlDtd.
class XmlDtdReader {
 public:
  XmlDtdReader(XmlInputBuffer& input, XmlEntityExpander& entities, XmlDocumentInfo& info, bool keep_internal_subset)
      : input_(input), entities_(entities), info_(info), keep_internal_subset_(keep_internal_subset) {}

  /// After "<!DOCTYPE". Once this has returned, Continue does the rest, however often the text runs out.
  void Start();
  bool IsReading() const { return state_ != State::Idle; }
  void Continue();

 private:
  enum class State { Idle, InternalSubset, BeforeExternalSubset, ExternalSubset };
  enum class SystemLiteral { Required, OptionalAfterPublic };

  void ReadInternalSubset();
  void ReadExternalSubset();
  void ReadDeclaration();
  void ReadConditionalSection();
  void SkipIgnoredSection();

  void ReadElementDecl();
  void ReadMixedContent();
  void ReadElementContent();
  void ReadAttlistDecl();
  void ReadAttributeType(XmlAttributeDecl& attribute);
  void ReadAttributeDefault(XmlAttributeDecl& attribute);
  void ReadEntityDecl();
  void ReadNotationDecl();
  XmlExternalId ReadExternalId(SystemLiteral system_literal);

  bool SkipSpace();
  void RequireSpace(XmlErrorCode error);
  bool TakeKeyword(WideView keyword);
  WideView Require(WideView name, XmlErrorCode error);
  void Close(XmlErrorCode error);
  /// Null when declarations have no effect any more.
  XmlDtd* Model() { return entities_.IgnoresDeclarations() ? nullptr : info_.dtd.get(); }

  XmlInputBuffer& input_;
  XmlEntityExpander& entities_;
  XmlDocumentInfo& info_;
  bool keep_internal_subset_;
  State state_ = State::Idle;
};

}  // namespace torvi
