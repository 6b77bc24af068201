// Text, CDATA sections, comments and processing instructions: nodes whose content is one text.
#pragma once

#include "dom/nodes/dom_node.h"
#include "dom/nodes/text_edit.h"

namespace torvi {

struct DomTextChange;

class DomCharacterData : public DomNode {
 public:
  static constexpr DomKind kKind = DomKind::CharacterData;

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;

  WideString GetData() const;
  /// Every change of the text passes here: DOMCharacterDataModified first, then the tree.
  /// `change` says what part of the data the new text replaces; without it, the whole.
  static Status SetData(DomNode& node, WideView text, DomRuntime* caller, const DomTextChange* change = nullptr);
  Status AppendData(WideView text, DomRuntime* caller, EsThread* thread);

  // The natives of the CharacterData prototype.
  static EsCallResult substringData(const DomCall& call, EsExportedValue& result);
  static EsCallResult appendData(const DomCall& call, EsExportedValue& result);
  static EsCallResult insertData(const DomCall& call, EsExportedValue& result);
  static EsCallResult deleteData(const DomCall& call, EsExportedValue& result);
  static EsCallResult replaceData(const DomCall& call, EsExportedValue& result);

 protected:
  DomCharacterData(DomNodeType type, DomDocument* owner) : DomNode(type, owner) {}
  /// A text, comment or CDATA element of `owner`'s document, and its node object.
  static Status Create(DomNode& owner, WideView text, ElementType type, bool cdata, DomNode*& node);
};

class DomText : public DomCharacterData {
 public:
  static constexpr DomKind kKind = DomKind::Text;

  static Status Make(DomNode& owner, WideView text, DomText*& node);
  /// For the node factory.
  static Status MakeForElement(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node);
  /// White space only: by the XML rule in XML documents, else also controls and Unicode spaces.
  static bool IsWhitespaceOnly(const DomText& text);

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;

  /// The texts of the run of adjacent text and CDATA siblings that holds this one.
  WideString GetWholeText() const;

  static EsCallResult splitText(const DomCall& call, EsExportedValue& result);
  static EsCallResult replaceWholeText(const DomCall& call, EsExportedValue& result);

 protected:
  DomText(DomNodeType type, DomDocument* owner) : DomCharacterData(type, owner) {}
};

class DomCDATASection final : public DomText {
 public:
  static constexpr DomKind kKind = DomKind::CdataSection;

  static Status Make(DomNode& owner, WideView text, DomCDATASection*& node);
  bool IsA(DomKind kind) const override;

 private:
  friend class DomText;
  explicit DomCDATASection(DomDocument* owner) : DomText(DomNodeType::CdataSection, owner) {}
};

class DomComment final : public DomCharacterData {
 public:
  static constexpr DomKind kKind = DomKind::Comment;

  static Status Make(DomNode& owner, WideView text, DomComment*& node);
  static Status MakeForElement(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node);
  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;

 private:
  explicit DomComment(DomDocument* owner) : DomCharacterData(DomNodeType::Comment, owner) {}
};

/// Laid out like character data, but no CharacterData: the data methods refuse it.
class DomProcessingInstruction final : public DomNode {
 public:
  static Status Make(DomNode& owner, WideView target, WideView data, DomProcessingInstruction*& node);
  static Status MakeForElement(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node);

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;

 private:
  explicit DomProcessingInstruction(DomDocument* owner) : DomNode(DomNodeType::ProcessingInstruction, owner) {}
};

}  // namespace torvi
