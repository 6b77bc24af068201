// Attribute values that are sequences of values of one kind.
#pragma once

#include <functional>
#include <vector>

#include "svg/values/svg_geometry.h"
#include "svg/values/svg_value.h"

namespace torvi {

class SvgTransformValue;

/// How a list prints between its items.
enum class SvgListSeparator : uint8_t { Comma = 0, Semicolon = 1, Space = 2 };

class SvgValueList final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::List;
  explicit SvgValueList(SvgValueKind item_kind, SvgListSeparator separator = SvgListSeparator::Space)
      : SvgValue(kKind), item_kind_(item_kind), separator_(separator) {}

  SvgValueKind item_kind() const { return item_kind_; }
  SvgListSeparator separator() const { return separator_; }
  void SetNone(bool none);
  /// Holds a ref(svg) transform.
  bool IsConstrained() const { return constrained_; }
  void SetConstrained(bool constrained) { constrained_ = constrained; }

  size_t Count() const { return items_.size(); }
  bool IsEmpty() const { return items_.empty(); }
  SvgValue* Item(size_t index) const { return items_[index].get(); }
  template <class T>
  T* ItemAs(size_t index) const {
    return SvgValueAs<T>(Item(index));
  }
  const std::vector<SvgValueRef>& items() const { return items_; }

  /// STATUS_ERROR for null or an item of another kind than the list's (unless the list takes any kind).
  Status Add(SvgValueRef item);
  Status Insert(size_t index, SvgValueRef item);
  Status Replace(size_t index, SvgValueRef item);
  void RemoveRange(size_t start, size_t count);
  /// By identity; STATUS_ERROR when absent.
  Status Remove(const SvgValue* item);
  void Clear() { items_.clear(); }
  Status ReplaceAll(SvgValueRef item);

  /// A list of transforms as one matrix, the first item outermost; the identity for a list of another kind.
  SvgMatrix FoldTransforms() const;
  /// One transform stands for itself; any other list becomes a matrix item.
  void ToTransform(SvgTransformValue& out) const;
  /// Replaces a transform list by one matrix item.
  void Consolidate();

  /// Transform lists compare their folded matrices; other lists item by item, whatever their separators.
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{this, SvgAnimationViewCode::List};
  }
  Ref<SvgValue> Clone() const override;
  /// "none", nothing for an empty list, else the items joined by the separator.
  Status PrintValue(WideString& out) const override;

  // Animation: the callbacks do one item's work.
  using ItemInterpolation =
      std::function<Status(SvgValue& result, const SvgValue& from, const SvgValue& to, float fraction)>;
  /// STATUS_NOT_SUPPORTED unless all three lists share an item kind and from and to have the same count; an empty
  /// result gets copies of the from items first.
  static Status Interpolate(SvgValueList& result, const SvgValueList& from, const SvgValueList& to, float fraction,
                            const ItemInterpolation& item_step);
  /// Items of the same kind are copied in place by `item_copy`; a list of another count is replaced by copies.
  using ItemCopy = std::function<Status(SvgValue& target, const SvgValue& source)>;
  Status AssignFrom(const SvgValueList& source, const ItemCopy& item_copy);
  using ItemDistance = std::function<float(const SvgValue& a, const SvgValue& b)>;
  /// The mean of the item distances; 0 for lists that differ in kind or count, and for empty lists.
  float Distance(const SvgValueList& other, const ItemDistance& item_distance) const;

 private:
  bool Accepts(const SvgValue* item) const;

  std::vector<SvgValueRef> items_;
  SvgValueKind item_kind_;
  SvgListSeparator separator_;
  bool none_ = false;
  bool constrained_ = false;
};

}  // namespace torvi
