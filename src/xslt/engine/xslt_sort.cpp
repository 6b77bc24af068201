// xsl:sort: the keys of a node list read a slice at a time, then the list ordered by them.
#include <algorithm>
#include <cmath>

#include "foundation/unicode/character_class.h"
#include "xslt/engine/xslt_engine.h"

namespace torvi {

namespace {

/// Text keys compare by their upper-case forms, a string before any that it begins; strings of one length that differ
/// only in case are ordered by the first character where they differ.
int CompareText(WideView a, WideView b, bool upper_first) {
  const size_t length = std::max(a.size(), b.size());
  for (size_t i = 0; i < length; ++i) {
    const char16_t x = i < a.size() ? UnicodeToUpper(a[i]) : 0;
    const char16_t y = i < b.size() ? UnicodeToUpper(b[i]) : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return UniIsUpper(a[i]) == upper_first ? -1 : 1;
  }
  return 0;
}

}  // namespace

struct XsltEngine::SortRun {
  struct Key {
    Instr sort;
    Ref<XPathEvaluation> evaluation;
    bool number = false;
    bool descending = false;
    bool upper_first = false;
    std::vector<WideString> texts;
    std::vector<double> numbers;
  };
  std::vector<Key> keys;
  /// The key being read, and the node whose value it reads next.
  size_t key = 0;
  uint32_t node = 0;
};

namespace {

/// Keys read in one step; each counts as a step of the slice.
constexpr uint32_t kSortKeysPerStep = 64;

}  // namespace

bool XsltEngine::SortNodes(Frame& frame, const Instr& at) {
  std::vector<XPathTreeNode>& nodes = frame.nodes;
  const uint32_t size = static_cast<uint32_t>(nodes.size());
  if (!frame.sorting) {
    auto run = std::make_shared<SortRun>();
    for (const Instr& sort : Children(at)) {
      if (!IsXsl(sort, XslName::Sort)) continue;
      SortRun::Key& key = run->keys.emplace_back();
      key.sort = sort;
      key.number = AttributeValue(sort, u"data-type", frame.context) == u"number";
      key.descending = AttributeValue(sort, u"order", frame.context) == u"descending";
      key.upper_first = AttributeValue(sort, u"case-order", frame.context) != u"lower-first";
      key.evaluation = CompileExpression(sort, Attribute(sort, u"select").value_or(u"."));
    }
    if (run->keys.empty() || size < 2) return true;
    frame.sorting = std::move(run);
  }
  SortRun& run = *frame.sorting;
  // The keys are read a few nodes at a time, so that a long list is sorted over several slices.
  for (uint32_t read = 0; run.key < run.keys.size() && read < kSortKeysPerStep; ++read) {
    SortRun::Key& key = run.keys[run.key];
    const XPathValue value = Evaluate(key.sort, key.evaluation, {nodes[run.node], run.node + 1, size});
    if (key.number) {
      key.numbers.push_back(value.ToNumber());
    } else {
      key.texts.push_back(value.ToString());
    }
    if (++run.node == size) {
      run.node = 0;
      ++run.key;
    }
  }
  Charge(kSortKeysPerStep - 1);
  if (run.key < run.keys.size()) return false;

  const std::shared_ptr<SortRun> done = std::move(frame.sorting);
  std::vector<uint32_t> order(size);
  for (uint32_t i = 0; i < size; ++i) order[i] = i;
  std::ranges::stable_sort(order, [&](uint32_t a, uint32_t b) {
    for (const SortRun::Key& key : done->keys) {
      int comparison = 0;
      if (key.number) {
        const double x = key.numbers[a];
        const double y = key.numbers[b];
        if (std::isnan(x) || std::isnan(y)) {
          comparison = std::isnan(x) == std::isnan(y) ? 0 : std::isnan(x) ? -1 : 1;
        } else {
          comparison = x < y ? -1 : x > y ? 1 : 0;
        }
      } else {
        comparison = CompareText(key.texts[a], key.texts[b], key.upper_first);
      }
      if (key.descending) comparison = -comparison;
      if (comparison != 0) return comparison < 0;
    }
    return false;
  });
  // The sort itself is not divided: it ends the slice, the more surely the longer the list. The square of the count
  // saturates rather than wrapping.
  const int64_t square = static_cast<int64_t>(size) * size;
  Charge(std::min<int64_t>(square, INT32_MAX));
  std::vector<XPathTreeNode> sorted;
  sorted.reserve(size);
  for (uint32_t index : order) sorted.push_back(nodes[index]);
  nodes = std::move(sorted);
  return true;
}

}  // namespace torvi
