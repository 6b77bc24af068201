#pragma once

#include <unordered_map>
#include <vector>

#include "xml/tokenizer/xml_input_buffer.h"

namespace torvi {

/// Finds the text of external entities for a tokenizer.
class XmlEntityResolver {
 public:
  /// A source that the resolver keeps alive and fills, now or later; null when the entity is not to be read.
  virtual XmlInputSource* OpenExternalEntity(const XmlExternalId& id, WideView base_url) = 0;

 protected:
  ~XmlEntityResolver() = default;
};

/// The character that "#38" or "#x26" stands for, if it is one that the version allows.
std::optional<char32_t> XmlParseCharacterReference(XmlVersion version, WideView reference);

/// The character of one of the five predefined entities, or 0.
char16_t XmlPredefinedEntity(WideView name);

/// Replaces references: in content and the DTD by entering the entity's text, in literals by copying it.
/// An external entity is read only once all of it is there; until then XmlStatusNeedData is raised.
class XmlEntityExpander {
 public:
  XmlEntityExpander(XmlInputBuffer& input, const XmlDocumentInfo& info, XmlEntityResolver* resolver)
      : input_(input), info_(info), resolver_(resolver) {}

  /// Expands the reference to `name`, which has just been read. It may yield nothing.
  void EnterEntity(WideView name, XmlInputFrame::Role role);
  /// False when there is none, or it cannot be read.
  bool EnterExternalSubset();

  /// XML 1.0 §3.3.3.
  WideString NormalizeAttributeValue(WideView literal, bool is_cdata);
  /// XML 1.0 §4.5: the replacement text of an internal entity.
  WideString NormalizeEntityValue(WideView literal);

  /// XML 1.0 §5.1: what follows an unread parameter entity might have been overridden by it.
  bool IgnoresDeclarations() const { return ignores_declarations_; }

 private:
  enum class LiteralKind { AttributeValue, EntityValue };
  struct Literal {
    LiteralKind kind;
    WideView source;  ///< Errors at any depth are placed on it.
    WideString result;
    std::vector<const XmlEntityDecl*> open_entities;
  };
  struct ExternalText {
    XmlInputSource* source = nullptr;
    std::optional<size_t> content_start;  ///< After the text declaration.
  };

  const XmlEntityDecl* FindEntity(bool parameter, WideView name, WideView culprit);
  std::optional<XmlInputFrame> FrameFor(const XmlEntityDecl& entity, XmlInputFrame::Role role);
  size_t ScanTextDeclaration(const XmlInputFrame& frame);
  void AppendNormalized(Literal& literal, WideView text);
  void AppendReference(Literal& literal, WideView reference);
  void AppendEntity(Literal& literal, const XmlEntityDecl& entity);

  XmlInputBuffer& input_;
  const XmlDocumentInfo& info_;
  XmlEntityResolver* resolver_;
  XmlEntityDecl external_subset_;
  std::unordered_map<const XmlEntityDecl*, ExternalText> external_texts_;
  bool has_external_markup_ = false;  ///< An external subset or a parameter entity could declare what seems undeclared.
  bool ignores_declarations_ = false;
};

}  // namespace torvi
