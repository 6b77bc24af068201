#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/containers/list.h"
#include "foundation/singleton.h"
#include "script/heap/es_value.h"

namespace torvi {

class EsHeap;

enum class EsCellKind : uint8_t { String, Atom, Code, ScopeLink, AccessorPair, Object, Shape };

/// Base of everything that the collector frees. A destructor may not touch other cells, nor make any.
class EsCell {
 public:
  EsCell(const EsCell&) = delete;
  EsCell& operator=(const EsCell&) = delete;
  virtual ~EsCell() = default;
  /// Not the sized form: some cells are followed by their data.
  static void operator delete(void* block) { ::operator delete(block); }

  EsCellKind Kind() const { return kind_; }

 protected:
  explicit EsCell(EsCellKind kind) : kind_(kind) {}
  /// Marks the cells that this one refers to.
  virtual void Trace(EsHeap& heap) = 0;

 private:
  friend class EsHeap;
  EsCellKind kind_;
  bool marked_ = false;
};

/// Base of a native object that keeps cells alive for as long as it exists.
class EsRootHolder : public ListElement<EsRootHolder> {
 public:
  virtual ~EsRootHolder() = default;
  virtual void Trace(EsHeap& heap) = 0;

 protected:
  EsRootHolder();
};

/// How often each cell has been protected: an open table probed in a row, as cells are protected and let go by the
/// handful at every event that a script dispatches.
class EsProtectedCells {
 public:
  void Add(EsCell& cell);
  /// Takes one count away; unknown cells are ignored.
  void Remove(EsCell& cell);
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const Entry& entry : entries_)
      if (entry.cell) visit(entry.cell);
  }
  void Clear() { *this = {}; }

 private:
  struct Entry {
    EsCell* cell = nullptr;
    int count = 0;
  };
  size_t HomeOf(const EsCell* cell) const;
  /// The entry that holds the cell, or the empty one where it would go.
  size_t Find(const EsCell* cell) const;
  void Grow();

  std::vector<Entry> entries_;  // a power of two long, never more than three quarters full
  size_t used_ = 0;
};

/// A cell's table that keeps each value alive only for as long as something else keeps its key alive; an entry whose
/// key is collected goes with it. A value may refer to its own key.
class EsEphemeronTable : public ListElement<EsEphemeronTable> {
 public:
  explicit EsEphemeronTable(EsCell& owner);

  /// Null for a key that is new.
  EsCell*& operator[](EsCell* key) { return entries_[key]; }

 private:
  friend class EsHeap;

  EsCell& owner_;
  std::unordered_map<EsCell*, EsCell*> entries_;
};

/// All script data, reclaimed by marking and sweeping. Collections happen only between slices of execution, so code
/// that runs inside one may hold cells in plain pointers.
class EsHeap : public Singleton<EsHeap> {
 public:
  ~EsHeap() { Shutdown(); }

  template <class T, class... Arguments>
  static T* New(Arguments&&... arguments) {
    return NewWithTail<T>(0, std::forward<Arguments>(arguments)...);
  }

  /// With `tail_size` bytes of the cell's own behind it.
  template <class T, class... Arguments>
  static T* NewWithTail(size_t tail_size, Arguments&&... arguments) {
    EsHeap& heap = Get();
    static_assert(alignof(T) <= kCellAlignment);
    const size_t size = sizeof(T) + tail_size;
    void* const block = heap.TakeBlock(size);
    T* cell;
    try {
      cell = ::new (block) T(std::forward<Arguments>(arguments)...);
    } catch (...) {
      heap.ReturnBlock(block, size);
      throw;
    }
    try {
      // Only now: a constructor that makes cells of its own may take the room there was.
      heap.MakeRoomForCell(size);
    } catch (...) {
      cell->~T();
      heap.ReturnBlock(block, size);
      throw;
    }
    heap.Adopt(*cell, size);
    return cell;
  }

  /// Counts memory that a cell holds outside itself: when it takes more, and again whenever it is traced.
  void Account(size_t bytes) { bytes_in_use_ += bytes; }

  void Mark(EsCell* cell) {
    if (cell && !cell->marked_) Push(*cell);
  }
  void Mark(EsValue value) {
    if (value.IsCell()) Mark(value.AsCell());
  }
  /// Marks a run of values, such as a large array's elements. A long run is marked a part at a time as the mark stack
  /// empties, so that the stack never holds a cell for each of its values at once.
  void Mark(const EsValue* first, const EsValue* last) {
    if (last - first > kMarkedAtOnce && MarkLater(first, last)) return;
    for (; first != last; ++first) Mark(*first);
  }

  /// Keeps a cell alive until it has been unprotected as often.
  void Protect(EsCell& cell) { protected_.Add(cell); }
  void Unprotect(EsCell& cell);

  void Collect();
  /// Gives the room kept for coming cells back to the program's allocator, as memory is being freed.
  void ReleasePool() { ReleaseEmptySlabs(0); }
  /// Frees every cell, whatever refers to it.
  void Shutdown();
  /// For a destructor that frees what other cells' destructors may still use: while cells are being freed the
  /// action waits until the last of them is gone; otherwise it runs at once.
  void RunWhenSwept(std::function<void()> action);

  /// Where a short string made lately is kept under a hash of its text, so that the same text made again can share
  /// it. The places are emptied before every sweep, so they keep nothing alive.
  EsCell*& RecentString(size_t hash) { return recent_strings_[hash % kRecentStrings]; }

  /// Counts collections, the one under way included.
  uint64_t CollectionNumber() const { return collections_; }

  bool IsOverThreshold() const { return bytes_in_use_ > threshold_; }
  size_t BytesInUse() const { return bytes_in_use_; }
  size_t BytesSinceCollection() const { return bytes_in_use_ - live_bytes_; }

 private:
  friend class EsRootHolder;
  friend class EsEphemeronTable;
  static constexpr size_t kMinThreshold = 0x20000;
  /// The least that the heap grows by between two collections.
  static constexpr size_t kMinGrowth = 0x200000;
  /// A mark stack up to this many cells stays between collections; a deeper one is given back.
  static constexpr size_t kKeptMarkStackCells = 4096;
  /// The most values of a run marked before the cells they lead to are traced.
  static constexpr ptrdiff_t kMarkedAtOnce = 256;

  /// Room for a cell of `size` bytes: a free place in a slab of its size class, or memory of its own.
  void* TakeBlock(size_t size) {
    if (size > kLargestSlabCell) return ::operator new(size);
    FreeBlock*& head = free_blocks_[SizeClassOf(size)];
    if (!head) AddSlab(SizeClassOf(size));
    FreeBlock* const block = head;
    head = block->next;
    return block;
  }
  /// Takes back the room of a cell that was never made.
  void ReturnBlock(void* block, size_t size);
  /// Gives a new slab of the class its free places.
  void AddSlab(size_t size_class);
  /// Frees every slab that holds no cell, keeping `kept_bytes` of them, and lists the free places of the rest.
  void ReleaseEmptySlabs(size_t kept_bytes);
  template <class Visit>
  void ForEachCell(Visit visit);

  static size_t SizeClassOf(size_t size) { return (size + kSizeClassStep - 1) / kSizeClassStep; }
  static size_t RoundedToSizeClass(size_t size) { return SizeClassOf(size) * kSizeClassStep; }

  /// Raises a lack of memory before the cell exists, so that adopting it cannot fail.
  void MakeRoomForCell(size_t size) {
    if (size > kLargestSlabCell && large_cells_.size() == large_cells_.capacity())
      large_cells_.reserve(std::max(kFirstCellCapacity, 2 * large_cells_.capacity()));
  }
  void Adopt(EsCell& cell, size_t size) {
    if (size > kLargestSlabCell) return AdoptLarge(cell, size);
    bytes_in_use_ += RoundedToSizeClass(size);
  }
  void AdoptLarge(EsCell& cell, size_t size);
  void Push(EsCell& cell) {
    cell.marked_ = true;
    if (mark_stack_.size() < mark_stack_.capacity())
      mark_stack_.push_back(&cell);
    else
      PushGrowing(cell);
  }
  /// Grows the mark stack for the cell, or leaves the cell to be traced again from the marks when there is no room.
  void PushGrowing(EsCell& cell);
  /// Keeps the run to be marked once the stack is empty; false when there is no room for it.
  bool MarkLater(const EsValue* first, const EsValue* last);
  /// Traces what has been marked until nothing is left to trace.
  void Drain();
  /// False when every value whose key is alive had been marked already.
  bool MarkValuesOfLiveKeys();
  void DropEntriesOfDeadKeys();
  void Sweep();
  /// Destroys the cells that are not marked, whose places join the free lists, and unmarks the others. Gives the
  /// bytes of the slabs left without a cell.
  size_t SweepSlabs();
  void SweepLargeCells();

  static constexpr size_t kFirstCellCapacity = 1024;
  /// Small cells lie side by side in slabs, one size class to a slab, so that a cell costs no more than its size
  /// and the sweep reads them in a row. A free place holds a null word where a cell has its table of virtual
  /// functions, and the next free place of its class behind it. A slab that holds no cell after a sweep is kept for
  /// the cells to come while the pool has room. Under the sanitizers every cell has memory of its own, so that a
  /// cell used after its death is still caught.
  static constexpr size_t kCellAlignment = 8;
  static constexpr size_t kSizeClassStep = 8;
  static constexpr size_t kSlabBytes = 0x4000;
#ifdef TORVI_SANITIZE
  static constexpr size_t kLargestSlabCell = 0;
  static constexpr size_t kMostPooledBytes = 0;
#else
  static constexpr size_t kLargestSlabCell = 256;
  static constexpr size_t kMostPooledBytes = 0x200000;
#endif
  struct FreeBlock {
    const void* no_cell;
    FreeBlock* next;
  };
  struct Slab {
    char* begin;
    size_t size_class;
  };
  std::array<FreeBlock*, kLargestSlabCell / kSizeClassStep + 1> free_blocks_{};
  std::vector<Slab> slabs_;
  size_t pool_bound_ = 0;
  /// A cell too large for a slab, with its size: a slab's cells know theirs from the slab, so no cell keeps it.
  struct LargeCell {
    EsCell* cell;
    size_t size;
  };
  std::vector<LargeCell> large_cells_;
  List<EsRootHolder> holders_;
  List<EsEphemeronTable> ephemeron_tables_;
  EsProtectedCells protected_;
  static constexpr size_t kRecentStrings = 256;
  std::array<EsCell*, kRecentStrings> recent_strings_{};
  std::vector<EsCell*> mark_stack_;
  struct Run {
    const EsValue* first;
    const EsValue* last;
  };
  std::vector<Run> runs_to_mark_;
  bool mark_stack_overflowed_ = false;
  bool sweeping_ = false;
  std::vector<std::function<void()>> after_sweep_;
  size_t bytes_in_use_ = 0;
  size_t live_bytes_ = 0;
  size_t threshold_ = kMinThreshold;
  uint64_t collections_ = 0;
};

}  // namespace torvi
