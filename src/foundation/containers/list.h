#pragma once

#include <cstddef>
#include <iterator>
#include <memory>

namespace torvi {

template <class T>
class List;

/// Base of an object that can be in one List<T> at a time. It leaves its list when destroyed.
template <class T>
class ListElement {
 public:
  ListElement(const ListElement&) = delete;
  ListElement& operator=(const ListElement&) = delete;

  T* Next() const { return static_cast<T*>(next_); }
  T* Previous() const { return static_cast<T*>(previous_); }
  bool InList() const { return list_ != nullptr; }

  /// Leaves the list, if any. Out of an OwningList, the caller becomes the owner.
  void Unlink() {
    if (!list_) return;
    (previous_ ? previous_->next_ : list_->first_) = next_;
    (next_ ? next_->previous_ : list_->last_) = previous_;
    previous_ = next_ = nullptr;
    list_ = nullptr;
  }

 protected:
  ListElement() = default;
  ~ListElement() { Unlink(); }

 private:
  friend class List<T>;
  ListElement* previous_ = nullptr;
  ListElement* next_ = nullptr;
  List<T>* list_ = nullptr;
};

/// An intrusive doubly linked list that borrows its elements. Adding an element takes it out of its former list.
template <class T>
class List {
  using Link = ListElement<T>;

 public:
  /// Looks one element ahead, so the current one may be unlinked or deleted.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    Iterator() = default;
    explicit Iterator(Link* link) : current_(link), next_(link ? link->next_ : nullptr) {}
    T& operator*() const { return *static_cast<T*>(current_); }
    T* operator->() const { return static_cast<T*>(current_); }
    Iterator& operator++() { return *this = Iterator(next_); }
    Iterator operator++(int) {
      const Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return current_ == other.current_; }

   private:
    Link* current_ = nullptr;
    Link* next_ = nullptr;
  };

  List() = default;
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  ~List() { UnlinkAll(); }

  T* First() const { return static_cast<T*>(first_); }
  T* Last() const { return static_cast<T*>(last_); }
  bool IsEmpty() const { return !first_; }
  bool Contains(const Link& element) const { return element.list_ == this; }
  size_t Count() const { return static_cast<size_t>(std::distance(begin(), end())); }
  Iterator begin() const { return Iterator(first_); }
  Iterator end() const { return {}; }

  void Append(Link& element) { InsertBefore(element, nullptr); }
  void Prepend(Link& element) { InsertBefore(element, first_); }

  /// A null `position` stands for the start.
  void InsertAfter(Link& element, Link* position) { InsertBefore(element, position ? position->next_ : first_); }

  /// A null `position` stands for the end.
  void InsertBefore(Link& element, Link* position) {
    if (position == &element) return;
    element.Unlink();
    element.list_ = this;
    element.next_ = position;
    element.previous_ = position ? position->previous_ : last_;
    (element.previous_ ? element.previous_->next_ : first_) = &element;
    (position ? position->previous_ : last_) = &element;
  }

  /// Moves all of `other` to the end of this list.
  void AppendAll(List& other) {
    while (other.first_) Append(*other.first_);
  }

  void UnlinkAll() {
    while (first_) first_->Unlink();
  }

 private:
  friend class ListElement<T>;
  Link* first_ = nullptr;
  Link* last_ = nullptr;
};

/// A List that deletes the elements it holds.
template <class T>
class OwningList : public List<T> {
 public:
  OwningList() = default;
  ~OwningList() { Clear(); }

  template <class U>
  U& Append(std::unique_ptr<U> element) {
    return InsertBefore(std::move(element), nullptr);
  }
  template <class U>
  U& Prepend(std::unique_ptr<U> element) {
    return InsertBefore(std::move(element), this->First());
  }
  template <class U>
  U& InsertAfter(std::unique_ptr<U> element, T* position) {
    List<T>::InsertAfter(*element, position);
    return *element.release();
  }
  template <class U>
  U& InsertBefore(std::unique_ptr<U> element, T* position) {
    List<T>::InsertBefore(*element, position);
    return *element.release();
  }

  /// Takes the element out; dropping the result deletes it.
  std::unique_ptr<T> Remove(T& element) {
    element.ListElement<T>::Unlink();
    return std::unique_ptr<T>(&element);
  }

  void Clear() {
    while (T* element = this->First()) Remove(*element);
  }
};

}  // namespace torvi
