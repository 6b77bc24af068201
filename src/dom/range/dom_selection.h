// The script view of the user's text selection in a shown document: its two points as DOM boundary points, and
// Range objects over it. It reads the frame's selection every time and keeps none of its own.
#pragma once

#include <optional>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"
#include "dom/range/dom_range.h"

namespace torvi {

class DomDocument;
class HtmlDocument;

class DomSelection final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::Selection;
  static DomSelection* Make(DomDocument& document);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  /// A Range over the selection, its start the earlier point; null without a selection, or when memory ran out
  /// (then `status` says so). `backward` tells whether the focus comes before the anchor.
  DomRange* GetRange(Status& status, bool* backward = nullptr);
  /// Makes the range the frame's selection; a backward one begins at the range's end.
  void SetFromRange(const DomRange& range, bool backward = false);

  DomResult<DomObject*> getRangeAt(double index);
  DomResult<void> collapse(EsObject& node, double offset);
  DomResult<void> extend(EsObject& node, double offset);
  DomResult<void> collapseToStart();
  DomResult<void> collapseToEnd();
  /// No node is found in the selection.
  DomResult<bool> containsNode();
  DomResult<void> addRange(DomRange& range);
  DomResult<void> removeAllRanges();
  DomResult<WideString> toString();
  /// The methods that change nothing here, as the selection holds one range at most.
  DomResult<void> ChangeNothing();

 private:
  explicit DomSelection(DomDocument& document) : document_(document) {}
  HtmlDocument* Interaction() const;
  DomResult<void> CollapseTo(bool end);
  /// The anchor and the focus as boundary points; nullopt without a selection.
  std::optional<std::pair<RangeBoundary, RangeBoundary>> Points();

  DomDocument& document_;
};

/// getSelection of the window: the selection of its document, undefined while it has none.
DomResult<EsExportedValue> DomWindowGetSelection(DomObject& window);
DomPrototypeMethods DomSelectionPrototypeMethods();

}  // namespace torvi
