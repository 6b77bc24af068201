// A list of borrowed pointers that may lose elements while it is walked.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace torvi {

template <class T>
class VectorIterator;

/// Elements in the order they were added, each at most once. Removing one corrects every walk in progress, so that a
/// walk neither skips nor repeats an element, whoever removes what while it runs.
template <class T>
class IterableVector {
 public:
  IterableVector() = default;
  IterableVector(const IterableVector&) = delete;
  IterableVector& operator=(const IterableVector&) = delete;

  /// Appends an element that is not there yet; false when it was.
  bool AddUnique(T* element) {
    if (Contains(element)) return false;
    elements_.push_back(element);
    return true;
  }

  void Remove(T* element) {
    const auto found = std::ranges::find(elements_, element);
    if (found == elements_.end()) return;
    const size_t index = found - elements_.begin();
    elements_.erase(found);
    for (VectorIterator<T>* walk : walks_)
      if (walk->position_ > index) --walk->position_;
  }

  bool Contains(const T* element) const { return std::ranges::find(elements_, element) != elements_.end(); }
  size_t Count() const { return elements_.size(); }
  bool IsEmpty() const { return elements_.empty(); }

 private:
  friend class VectorIterator<T>;

  std::vector<T*> elements_;
  std::vector<VectorIterator<T>*> walks_;
};

/// A walk over an IterableVector, from its first element, registered with it for as long as the walk lives.
template <class T>
class VectorIterator {
 public:
  explicit VectorIterator(IterableVector<T>& vector) : vector_(vector) { vector_.walks_.push_back(this); }
  ~VectorIterator() { std::erase(vector_.walks_, this); }
  VectorIterator(const VectorIterator&) = delete;
  VectorIterator& operator=(const VectorIterator&) = delete;

  bool HasMore() const { return position_ < vector_.elements_.size(); }
  /// The element at the position, which then moves on; the caller asks HasMore first.
  T* Next() { return vector_.elements_[position_++]; }

 private:
  friend class IterableVector<T>;

  IterableVector<T>& vector_;
  size_t position_ = 0;
};

}  // namespace torvi
