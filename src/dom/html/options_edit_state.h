// What an edit of a SELECT's options keeps while one of the node operations it is made of waits for listeners.
#pragma once

#include "dom/html/dom_html_element.h"
#include "dom/nodes/dom_node.h"
#include "script/heap/es_heap.h"

namespace torvi {

/// What an option-list edit keeps while one of its node operations waits.
class DomOptionsEditState final : public DomObject {
 public:
  enum class Operation { None, Remove, Insert, Replace };

  void GCTrace(EsHeap& heap) override {
    for (DomNode* node : {select, option, reference, parent, child, other})
      if (node) heap.Mark(node->GetEngineObject());
    heap.Mark(nested);
  }

  Operation pending = Operation::None;
  DomNode* select = nullptr;
  OptionListEdit edit = OptionListEdit::Insert;
  DomNode* option = nullptr;
  DomNode* reference = nullptr;
  int target = -1;
  int kept_selected_index = -1;
  /// The waiting node operation.
  DomNode* parent = nullptr;
  DomNode* child = nullptr;
  DomNode* other = nullptr;
  /// The waiting operation is the edit's own, after the padding and cutting.
  bool main = false;
  EsObject* nested = nullptr;
};

/// The rows of a SELECT's add and remove, which its options forward theirs to.
inline constexpr DomMethod kDomSelectAdd =
    DomBind<&DomHTMLElement::add, "", "", DomOrigin::Unchecked, &DomHTMLElement::ResumeOptionsEdit,
            DomKind::HtmlSelectElement>("add");
inline constexpr DomMethod kDomSelectRemove =
    DomBind<&DomHTMLElement::remove, "", "", DomOrigin::Unchecked, &DomHTMLElement::ResumeOptionsEdit,
            DomKind::HtmlSelectElement>("remove");

}  // namespace torvi
