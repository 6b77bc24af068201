/*
 * Implements editing, folding, comparing, printing and animating a list of SVG values. Added,
 * inserted and replacing items pass one kind check, while copies taken from another list go
 * straight into storage. Transform lists are multiplied into a single matrix, and their equality
 * and consolidation rest on that product. Interpolation, assignment and distance walk lists in
 * step by index and leave the arithmetic for each item to a callback.
 */
#include "svg/values/svg_value_list.h"

#include "svg/values/svg_transform.h"

namespace torvi {

// Turning the flag off does not bring back the items that turning it on cleared.
void SvgValueList::SetNone(bool none) {
  if (none) items_.clear();
  none_ = none;
}

// Null is refused even by a list that takes any kind; the loops below dereference items without a
// test.
bool SvgValueList::Accepts(const SvgValue* item) const {
  return item && (item_kind_ == SvgValueKind::Any || item->kind() == item_kind_);
}

Status SvgValueList::Add(SvgValueRef item) {
  if (!Accepts(item.get())) return STATUS_ERROR;
  items_.push_back(std::move(item));
  return STATUS_OK;
}

Status SvgValueList::Insert(size_t index, SvgValueRef item) {
  // An index equal to the count is valid here and appends, whereas Replace needs an existing slot.
  if (!Accepts(item.get()) || index > items_.size()) return STATUS_ERROR;
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(index), std::move(item));
  return STATUS_OK;
}

Status SvgValueList::Replace(size_t index, SvgValueRef item) {
  if (!Accepts(item.get()) || index >= items_.size()) return STATUS_ERROR;
  items_[index] = std::move(item);
  return STATUS_OK;
}

void SvgValueList::RemoveRange(size_t start, size_t count) {
  if (start >= items_.size()) return;
  // Clamping to the remainder avoids start + count, which could wrap for a huge count. With 5
  // items, start 3 and count 10 become a count of 2.
  count = std::min(count, items_.size() - start);
  const auto first = items_.begin() + static_cast<ptrdiff_t>(start);
  items_.erase(first, first + static_cast<ptrdiff_t>(count));
}

Status SvgValueList::Remove(const SvgValue* item) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() == item) {
      items_.erase(it);
      // Erasing invalidates the iterator, so the loop must end here; an object listed twice loses
      // its first entry.
      return STATUS_OK;
    }
  }
  return STATUS_ERROR;
}

Status SvgValueList::ReplaceAll(SvgValueRef item) {
  Clear();
  return Add(std::move(item));
}

SvgMatrix SvgValueList::FoldTransforms() const {
  SvgMatrix result;
  if (item_kind_ != SvgValueKind::Transform) return result;
  // Walks backwards so that each earlier item lands on the left: A, B, C builds C, then B·C, then
  // A·B·C.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (const auto* transform = SvgValueAs<SvgTransformValue>(it->get())) result.MultiplyLeft(transform->ToMatrix());
  return result;
}

void SvgValueList::ToTransform(SvgTransformValue& out) const {
  // Copying the fields keeps the item's own type, which folding would turn into a matrix.
  if (const auto* only = items_.size() == 1 ? SvgValueAs<SvgTransformValue>(items_[0].get()) : nullptr) {
    out.type = only->type;
    out.values = only->values;
    out.given = only->given;
    return;
  }
  out.SetMatrix(FoldTransforms());
}

void SvgValueList::Consolidate() {
  if (item_kind_ != SvgValueKind::Transform || items_.empty()) return;
  Ref<SvgTransformValue> folded = new SvgTransformValue();
  // The product must be taken before the resize below drops the other items.
  folded->SetMatrix(FoldTransforms());
  items_.resize(1);
  items_[0] = folded;
}

bool SvgValueList::Equals(const SvgValue& other) const {
  const auto* list = SvgValueAs<SvgValueList>(&other);
  if (!list) return false;
  // Lists of different lengths can be equal here: translations by 10 and 5 match one by 15.
  if (item_kind_ == SvgValueKind::Transform && list->item_kind_ == SvgValueKind::Transform)
    return FoldTransforms().Equals(list->FoldTransforms());
  if (list->items_.size() != items_.size()) return false;
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->kind() != list->items_[i]->kind() || !items_[i]->Equals(*list->items_[i])) return false;
  return true;
}

Ref<SvgValue> SvgValueList::Clone() const {
  Ref<SvgValueList> copy = new SvgValueList(item_kind_, separator_);
  copy->CopyFlagsFrom(*this);
  copy->items_.reserve(items_.size());
  for (const SvgValueRef& item : items_) copy->items_.push_back(item->Clone());
  copy->none_ = none_;
  copy->constrained_ = constrained_;
  return copy;
}

Status SvgValueList::PrintValue(WideString& out) const {
  if (none_) {
    out += u"none";
    return STATUS_OK;
  }
  // Indexed by the value of SvgListSeparator, so both must keep the same order.
  static constexpr char16_t kSeparators[] = {u',', u';', u' '};
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) out += kSeparators[static_cast<int>(separator_)];
    RETURN_IF_ERROR(items_[i]->PrintWithInherit(out));
  }
  return STATUS_OK;
}

Status SvgValueList::Interpolate(SvgValueList& result, const SvgValueList& from, const SvgValueList& to, float fraction,
                                 const ItemInterpolation& item_step) {
  const SvgValueKind kind = from.item_kind_;
  if (kind == SvgValueKind::Any || to.item_kind_ != kind || result.item_kind_ != kind) return STATUS_NOT_SUPPORTED;
  const size_t count = from.items_.size();
  if (to.items_.size() != count || (!result.items_.empty() && result.items_.size() != count))
    return STATUS_NOT_SUPPORTED;
  // A result that already has items keeps those objects, and the step writes into them.
  if (result.items_.empty())
    for (const SvgValueRef& item : from.items_) result.items_.push_back(item->Clone());
  for (size_t i = 0; i < count; ++i)
    RETURN_IF_ERROR(item_step(*result.items_[i], *from.items_[i], *to.items_[i], fraction));
  return STATUS_OK;
}

Status SvgValueList::AssignFrom(const SvgValueList& source, const ItemCopy& item_copy) {
  CopyFlagsFrom(source);
  if (source.items_.size() != items_.size()) {
    items_.clear();
    for (const SvgValueRef& item : source.items_) items_.push_back(item->Clone());
  } else {
    for (size_t i = 0; i < items_.size(); ++i) {
      // A matching item keeps its identity and is updated in place; a different kind or a failed
      // copy falls back to a clone.
      if (items_[i]->kind() == source.items_[i]->kind() && IsOk(item_copy(*items_[i], *source.items_[i]))) continue;
      items_[i] = source.items_[i]->Clone();
    }
  }
  item_kind_ = source.item_kind_;
  separator_ = source.separator_;
  none_ = source.none_;
  constrained_ = source.constrained_;
  return STATUS_OK;
}

float SvgValueList::Distance(const SvgValueList& other, const ItemDistance& item_distance) const {
  // The empty test also keeps the mean below from dividing by zero.
  if (item_kind_ == SvgValueKind::Any || other.item_kind_ != item_kind_ || other.items_.size() != items_.size() ||
      items_.empty())
    return 0;
  float sum = 0;
  for (size_t i = 0; i < items_.size(); ++i) sum += item_distance(*items_[i], *other.items_[i]);
  return sum / static_cast<float>(items_.size());
}

}  // namespace torvi
