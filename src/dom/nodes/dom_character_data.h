// Text, CDATA sections, comments and processing instructions: nodes whose content is one text.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/text_edit.h"

namespace torvi {

struct DomTextChange;
struct ReplaceWholeTextProgress;
struct SplitTextProgress;
template <class Progress>
class DomRestartOf;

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

  // The methods of the CharacterData prototype. Offsets and counts are cut toward zero; one outside the text is
  // INDEX_SIZE_ERR.
  DomResult<WideString> substringData(double offset, double count);
  DomResult<void> appendData(const DomCall& call, WideView arg);
  DomResult<void> insertData(const DomCall& call, double offset, WideView arg);
  DomResult<void> deleteData(const DomCall& call, double offset, double count);
  DomResult<void> replaceData(const DomCall& call, double offset, double count, WideView arg);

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

  /// Cuts the text at `offset`; the rest goes to a new text node after this one.
  DomResult<DomText*> splitText(const DomCall& call, double offset);
  static DomResult<DomText*> ResumeSplitText(const DomCall& call, DomRestartOf<SplitTextProgress>& state);
  /// Puts `content` in place of the whole run of adjacent text nodes; null when it is empty and the run is gone.
  DomResult<DomText*> replaceWholeText(const DomCall& call, WideView content);
  static DomResult<DomText*> ResumeReplaceWholeText(const DomCall& call, DomRestartOf<ReplaceWholeTextProgress>& state);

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
