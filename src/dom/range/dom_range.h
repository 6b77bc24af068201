// Ranges: two boundary points in the tree of one document, which follow the tree as scripts change it.
#pragma once

#include <cstdint>
#include <optional>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"
#include "dom/events/environment_events.h"

namespace torvi {

class DomDocument;
class DomNode;
class RangeContentOperation;
class RangeSurroundState;

/// A place in the tree: before the child at `offset` of an element container, or between two code units of a
/// character-data container.
struct RangeBoundary {
  DomNode* container = nullptr;
  uint32_t offset = 0;
};

enum class RangeExceptionCode { BadBoundaryPoints = 1, InvalidNodeType = 2 };

class DomRange final : public DomObject, private DomMutationObserver {
 public:
  static constexpr DomKind kKind = DomKind::Range;
  /// A collapsed range at the start of the document. Null when memory runs out.
  static DomRange* Make(DomDocument& document);
  ~DomRange() override;

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  const RangeBoundary& start() const { return start_; }
  const RangeBoundary& end() const { return end_; }
  DomNode* common_ancestor() const { return common_; }
  DomDocument* document() const { return document_; }
  bool detached() const { return detached_; }
  bool collapsed() const { return start_.container == end_.container && start_.offset == end_.offset; }
  /// The child of an element container just after the point; null at the end and in character data.
  static DomNode* NodeAfter(const RangeBoundary& point);

  void SetStart(const RangeBoundary& point) { start_ = point; }
  void SetEnd(const RangeBoundary& point) { end_ = point; }
  /// The character data between the points, in document order.
  Status GetText(WideString& text) const;
  /// Recomputes the common ancestor; an inverted range collapses onto the start or the end as preferred.
  void Order(bool prefer_start);
  /// Detaches: the range lets go of its nodes and stops following the tree.
  void Reset();

  // While a content operation waits for mutation listeners.
  bool busy() const { return busy_; }
  void set_busy(bool busy) { busy_ = busy; }
  bool unexpected_mutation() const { return unexpected_mutation_; }
  void ClearBusy() { busy_ = unexpected_mutation_ = false; }

  /// The checks that most methods share, the origin check among them.
  DomResult<void> Preamble(const DomCall& call);
  /// A RangeException of the code, made by the range's runtime.
  DomFailure RangeException(RangeExceptionCode code) const;

  // The script methods. Those that take the preamble make the origin check in it, after it has looked at whether
  // the range is busy or detached; a node argument is read as a node after that.
  DomResult<void> setStart(const DomCall& call, EsObject& node, double offset);
  DomResult<void> setEnd(const DomCall& call, EsObject& node, double offset);
  DomResult<void> setStartBefore(const DomCall& call, EsObject& node);
  DomResult<void> setStartAfter(const DomCall& call, EsObject& node);
  DomResult<void> setEndBefore(const DomCall& call, EsObject& node);
  DomResult<void> setEndAfter(const DomCall& call, EsObject& node);
  DomResult<void> collapse(const DomCall& call, bool to_start);
  DomResult<void> selectNode(const DomCall& call, EsObject& node);
  DomResult<void> selectNodeContents(const DomCall& call, EsObject& node);
  DomResult<double> compareBoundaryPoints(const DomCall& call, double how, EsObject& source_range);
  DomResult<DomObject*> cloneRange();
  DomResult<WideString> toString();
  DomResult<void> detach(const DomCall& call);
  DomResult<bool> intersectsNode(EsObject& node);
  DomResult<double> comparePoint(EsObject& node, double offset);
  DomResult<DomObject*> createContextualFragment(const DomCall& call, WideView markup);
  // The content operations, which may wait for mutation listeners and resume with their state.
  enum class ContentMode { Delete, Extract, Clone, Insert };
  DomResult<EsExportedValue> deleteContents(const DomCall& call);
  DomResult<EsExportedValue> extractContents(const DomCall& call);
  DomResult<EsExportedValue> cloneContents(const DomCall& call);
  DomResult<EsExportedValue> insertNode(const DomCall& call, EsObject& node);
  DomResult<EsExportedValue> ResumeContents(const DomCall& call, RangeContentOperation& operation);
  DomResult<void> surroundContents(const DomCall& call, EsObject& new_parent);
  DomResult<void> ResumeSurroundContents(const DomCall& call, RangeSurroundState& state);

 private:
  explicit DomRange(DomDocument& document);

  Status ElementInserted(HtmlElement& element) override;
  Status ElementRemovalStarting(HtmlElement& element) override;
  Status CharacterDataChanged(HtmlElement& element, const DomTextChange& change) override;
  void TreeFreed(HtmlElement& top) override;
  /// Moves both points for a child that was inserted (`inserted`) or is about to leave.
  Status ChildChanged(HtmlElement& element, bool inserted);

  enum class Boundary { Start, End };
  DomResult<void> SetBoundary(const DomCall& call, EsObject& node, double offset, Boundary boundary);
  enum class RelativeBoundary { StartBefore, StartAfter, EndBefore, EndAfter };
  DomResult<void> SetRelative(const DomCall& call, EsObject& node, RelativeBoundary where);
  DomResult<void> Select(const DomCall& call, EsObject& node, bool contents);
  DomResult<EsExportedValue> StartContents(const DomCall& call, ContentMode mode, DomNode* inserted);

  RangeBoundary start_;
  RangeBoundary end_;
  DomNode* common_ = nullptr;
  DomNode* root_ = nullptr;
  DomDocument* document_;
  bool detached_ = false;
  bool busy_ = false;
  bool unexpected_mutation_ = false;
};

/// -1, 0 or 1 as `a` lies before, at or after `b`; points of different trees compare equal with no common node.
int RangeComparePoints(const RangeBoundary& a, const RangeBoundary& b, DomNode** common = nullptr);

/// document.createRange.
DomResult<DomObject*> DomCreateRange(DomDocument& document);
DomPrototypeMethods DomRangePrototypeMethods();
/// START_TO_START and the rest on Range, BAD_BOUNDARYPOINTS_ERR and INVALID_NODE_TYPE_ERR on RangeException.
void DomRangeAddConstants(DomPrototype prototype, DomObject& object);

}  // namespace torvi
