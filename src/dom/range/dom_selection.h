// The script view of the user's text selection in a shown document: its two points as DOM boundary points, and
// Range objects over it. It reads the frame's selection every time and keeps none of its own.
#pragma once

#include <optional>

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

  static EsCallResult getRangeAt(const DomCall& call, EsExportedValue& result);
  static EsCallResult collapse(const DomCall& call, EsExportedValue& result);
  static EsCallResult extend(const DomCall& call, EsExportedValue& result);
  /// collapseToStart and collapseToEnd.
  enum class CollapseEnd { Start, End };
  static EsCallResult collapseTo(const DomCall& call, EsExportedValue& result, CollapseEnd end);
  static EsCallResult containsNode(const DomCall& call, EsExportedValue& result);
  static EsCallResult addRange(const DomCall& call, EsExportedValue& result);
  static EsCallResult removeAllRanges(const DomCall& call, EsExportedValue& result);
  static EsCallResult toString(const DomCall& call, EsExportedValue& result);

 private:
  explicit DomSelection(DomDocument& document) : document_(document) {}
  HtmlDocument* Interaction() const;
  /// The anchor and the focus as boundary points; nullopt without a selection.
  std::optional<std::pair<RangeBoundary, RangeBoundary>> Points();

  DomDocument& document_;
};

/// window.getSelection.
EsCallResult DomWindowGetSelection(const DomCall& call, EsExportedValue& result);
DomPrototypeMethods DomSelectionPrototypeMethods();

}  // namespace torvi
