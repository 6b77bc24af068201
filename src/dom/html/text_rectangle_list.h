// The list of an element's line rectangles that getClientRects gives.
#pragma once

#include <utility>
#include <vector>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_object.h"
#include "platform/geometry.h"

namespace torvi {

/// The rectangles of an element's lines, each a TextRectangle made when it is first read.
class DomTextRectangleList final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::TextRectangleList;

  explicit DomTextRectangleList(std::vector<Rect> rects) : rects_(std::move(rects)), objects_(rects_.size()) {}

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  std::vector<uint32_t> GetIndexes(EsHostRuntime& caller) override;
  void GCTrace(EsHeap& heap) override;

  /// INDEX_SIZE_ERR for an index that is no whole number below the length.
  DomResult<EsExportedValue> item(const DomCall& call, double index);

 private:
  std::vector<Rect> rects_;
  std::vector<EsObject*> objects_;
};

}  // namespace torvi
