// The older text-range view of selections: document.selection, and TextRange objects over the characters of a text
// control's value or over the selected text of the page.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"

namespace torvi {

class DomDocument;
class DomNode;
class DomRange;
class HtmlElement;

class DomTextRange final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::TextRange;
  /// Over a text control, or over the page when `element` is its BODY. `from_selection` starts it at what is
  /// selected now. Null when memory runs out.
  static DomTextRange* Make(DomDocument& document, DomNode& element, bool from_selection);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  int start() const { return start_; }
  int end() const { return end_; }

  DomResult<EsExportedValue> duplicate();
  DomResult<void> select();
  DomResult<DomObject*> parentElement();
  DomResult<void> collapse(std::optional<bool> to_start);
  /// The count of units that the end or ends moved by; undefined over the page.
  DomResult<EsExportedValue> move(WideView unit, std::optional<double> count);
  DomResult<EsExportedValue> moveStart(WideView unit, std::optional<double> count);
  DomResult<EsExportedValue> moveEnd(WideView unit, std::optional<double> count);
  DomResult<void> moveToElementText(EsObject& element);

 private:
  DomTextRange(DomDocument& document, DomNode& element) : document_(document), element_(&element) {}
  /// The control's element; null for a range over the page.
  HtmlElement* Control() const;
  /// Reads the control's value again; a value that changed behind the range's back resets the offsets.
  void Refresh();
  enum class MovedEnd { Both, Start, End };
  DomResult<EsExportedValue> Move(WideView unit, std::optional<double> count, MovedEnd moved_end);

  DomDocument& document_;
  DomNode* element_;
  DomNode* parent_element_ = nullptr;
  DomRange* range_ = nullptr;
  int start_ = 0;
  int end_ = 0;
  WideString text_;
  bool from_selection_ = false;
};

/// document.selection.
class DomDocumentSelection final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::DocumentSelection;
  static DomDocumentSelection* Make(DomDocument& document);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  DomResult<EsExportedValue> createRange();

 private:
  explicit DomDocumentSelection(DomDocument& document) : document_(document) {}

  DomDocument& document_;
};

/// selectionStart and selectionEnd of a form control; nullopt for other elements and names.
std::optional<EsGetResult> DomControlGetSelection(HtmlElement& control, DomAtom atom, EsExportedValue* value);
std::optional<EsPutResult> DomControlPutSelection(HtmlElement& control, DomAtom atom, EsExportedValue& value);

DomPrototypeMethods DomTextRangePrototypeMethods();
DomPrototypeMethods DomDocumentSelectionPrototypeMethods();

}  // namespace torvi
