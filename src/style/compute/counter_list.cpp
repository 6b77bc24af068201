/*
 * Turns the content property into pieces of text and images, with counters and quotes numbered by
 * their place in the tree. Counting walks the whole styled tree once and records, for every use,
 * the counter values and the quote depth found there. ResolveContent replays such a record and
 * remembers in shown_ what it handed out. Update walks again after a change and marks dirty the
 * elements whose record no longer matches, so shown_ has to hold exactly what is on display.
 */
#include "style/counter_list.h"

#include <algorithm>
#include <limits>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "style/cascaded_style.h"
#include "style/compute/list_marker_text.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

bool IsCounter(const CssValue& item) {
  return item.IsFunction(CssKeyword::Counter) || item.IsFunction(CssKeyword::Counters);
}

bool DependsOnPosition(const CssValue& content) {
  return std::ranges::any_of(content.items(), [](const CssValue& item) { return item.IsKeyword() || IsCounter(item); });
}

// A closing quote at depth 0 stays there, so a stray one does not upset the quotes that follow.
int QuoteDepthAfter(CssKeyword quote, int depth) {
  return quote == CssKeyword::OpenQuote || quote == CssKeyword::NoOpenQuote ? depth + 1 : std::max(depth - 1, 0);
}

int SaturatedSum(int value, float amount) {
  using Limits = std::numeric_limits<int>;
  // The sum is made in double and clamped before the cast, since converting an out-of-range value
  // to int is undefined. A counter at 2147483647 incremented by 1 keeps its value.
  return static_cast<int>(std::clamp<double>(static_cast<double>(value) + amount, Limits::min(), Limits::max()));
}

WideString FormatNumber(int number, ListStyleType type) {
  switch (type) {
    case ListStyleType::None: return {};
    case ListStyleType::Disc: return u"\u2022";
    case ListStyleType::Circle: return u"\u25E6";
    case ListStyleType::Square:
    case ListStyleType::Box: return u"\u25AA";
    default: return ListMarkerText(number, type);
  }
}

WideString FormatCounter(const CssValue& function, std::span<const int> instances) {
  const auto arguments = function.items();
  const auto type =
      arguments.back().IsKeyword() ? static_cast<ListStyleType>(arguments.back().keyword()) : ListStyleType::Decimal;
  if (instances.empty() || function.IsFunction(CssKeyword::Counter))
    return FormatNumber(instances.empty() ? 0 : instances.back(), type);
  // counters() joins the nested instances from the outermost in: 1, 2 and 3 with the separator "."
  // give "1.2.3".
  WideString text = FormatNumber(instances.front(), type);
  for (const int instance : instances.subspan(1)) text += Concat(arguments[1].text(), FormatNumber(instance, type));
  return text;
}

WideString GetAttributeText(const HtmlElement& element, WideView name) {
  const NameCase name_case = element.ns_index() == NamespaceIndex::Html ? NameCase::Ignore : NameCase::Exact;
  const HtmlAttrEntry* attribute = element.FindAttr(name, NamespaceIndex::None, name_case);
  return attribute ? element.AttrValueText(*attribute) : WideString();
}

/// The declared value, following inherit up the tree.
CssValue GetDeclared(const HtmlElement& element, PseudoElement pseudo, CssProperty property) {
  for (const HtmlElement* holder = &element; holder && holder->cascade_cache();) {
    const CssDeclaration* declaration = holder->cascade_cache()->ForPseudoElement(pseudo)->Find(property);
    if (!declaration) break;
    if (!declaration->value.Is(CssKeyword::Inherit)) return declaration->value;
    // A pseudo-element inherits from its own element, so the first inherit drops the
    // pseudo-element and looks at the same holder again; from then on the search climbs to the
    // styled parent.
    if (std::exchange(pseudo, PseudoElement::None) == PseudoElement::None) holder = holder->ParentStyled();
  }
  return {};
}

}  // namespace

/// One walk over the styled tree that notes the state at every use of a counter or a quote.
class CounterList::Counting {
 public:
  static Uses Run(HtmlElement& root) {
    Counting counting;
    for (HtmlElement* node = root.FirstChildStyled(); node;) {
      const bool entered = counting.Enter(*node);
      HtmlElement* next = entered ? node->FirstChildStyled() : nullptr;
      // A node that was entered must be left exactly once: here when it has no children, otherwise
      // when the climb below comes back to it. The root is neither entered nor left.
      if (entered && !next) counting.Leave(*node);
      while (!next && !(next = node->NextStyled()) && (node = node->ParentStyled()) != &root) counting.Leave(*node);
      node = next;
    }
    return std::move(counting.uses_);
  }

 private:
  /// A counter's scope is the element that made it, its following siblings and all inside them.
  struct Instance {
    WideString name;
    int value;
    int depth;
  };

  /// False for a node that is not shown, which counts nothing.
  bool Enter(HtmlElement& node) {
    const CascadedStyle* style = node.cascade_cache();
    if (!style || style->GetKeyword(CssProperty::Display, CssKeyword::Inline) == CssKeyword::None) return false;
    // The element's own counters are made before the depth grows, so they belong to its parent's
    // level and stay in scope for later siblings. Those of ::before belong to the inner level.
    Visit(node, PseudoElement::None);
    ++depth_;
    if (style->Generates(PseudoElement::Before)) Visit(node, PseudoElement::Before);
    return true;
  }

  void Leave(HtmlElement& element) {
    // ::after still sees the counters made by the children, so it is visited before they go.
    // Depths never decrease along instances_, so popping from the back removes the whole level.
    if (element.cascade_cache()->Generates(PseudoElement::After)) Visit(element, PseudoElement::After);
    while (!instances_.empty() && instances_.back().depth == depth_) instances_.pop_back();
    --depth_;
  }

  void Visit(HtmlElement& element, PseudoElement pseudo) {
    // Reset comes before increment and increment before use, so an element that resets a counter
    // to 0, increments it by 1 and shows it prints 1.
    ForEachCounter(GetDeclared(element, pseudo, CssProperty::CounterReset), [this](WideView name, float amount) {
      Instance* instance = FindInnermost(name);
      // A second reset at the same level restarts the existing instance; one at a deeper level
      // nests a new one inside it.
      if (!instance || instance->depth != depth_) instance = &Create(name);
      instance->value = SaturatedSum(0, amount);
    });
    ForEachCounter(GetDeclared(element, pseudo, CssProperty::CounterIncrement), [this](WideView name, float amount) {
      Instance& instance = FindOrCreate(name);
      instance.value = SaturatedSum(instance.value, amount);
    });
    if (const CssValue content = GetDeclared(element, pseudo, CssProperty::Content); DependsOnPosition(content))
      uses_[{&element, pseudo}] = NoteUse(content);
  }

  static void ForEachCounter(const CssValue& list, auto visit) {
    const auto items = list.items();
    // The list alternates names and amounts; the bound also covers an empty list.
    for (size_t index = 0; index + 1 < items.size(); index += 2) visit(items[index].text(), items[index + 1].number());
  }

  Use NoteUse(const CssValue& content) {
    // The depth is noted before this content's own quotes change it, because ResolveContent
    // applies them again from that point.
    Use use{.quote_depth = quote_depth_};
    for (const CssValue& item : content.items()) {
      if (item.IsKeyword()) quote_depth_ = QuoteDepthAfter(item.keyword(), quote_depth_);
      if (!IsCounter(item)) continue;
      const WideView name = item.items().front().text();
      // Using a counter that nothing has reset creates it at 0, so the list of values is never
      // empty.
      FindOrCreate(name);
      std::vector<int>& values = use.counters.emplace_back();
      for (const Instance& instance : instances_)
        if (instance.name == name) values.push_back(instance.value);
    }
    return use;
  }

  // The pointer is good until the next Create, which may move the instances.
  Instance* FindInnermost(WideView name) {
    const auto found = std::ranges::find(instances_.rbegin(), instances_.rend(), name, &Instance::name);
    return found == instances_.rend() ? nullptr : &*found;
  }

  Instance& FindOrCreate(WideView name) {
    Instance* instance = FindInnermost(name);
    return instance ? *instance : Create(name);
  }

  Instance& Create(WideView name) { return instances_.emplace_back(Instance{WideString(name), 0, depth_}); }

  /// Those in scope, outermost first.
  std::vector<Instance> instances_;
  int depth_ = 0;
  int quote_depth_ = 0;
  Uses uses_;
};

std::vector<GeneratedPiece> CounterList::ResolveContent(HtmlElement& owner, PseudoElement pseudo,
                                                        const LayoutProperties& properties) {
  Use use;
  if (DependsOnPosition(properties.content)) {
    // One walk records the uses of the whole tree, so later calls usually find theirs without
    // another.
    if (!uses_.contains({&owner, pseudo})) uses_ = Counting::Run(*owner.GetTop());
    use = shown_[{&owner, pseudo}] = uses_[{&owner, pseudo}];
  }
  // Guarantees an entry for every counter item even if the walk noted nothing here; an empty entry
  // is formatted as 0.
  use.counters.resize(properties.content.items().size());

  std::vector<GeneratedPiece> pieces;
  const auto append = [&](WideView text) {
    if (text.empty()) return;
    if (pieces.empty() || pieces.back().image) pieces.emplace_back();
    pieces.back().text += text;
  };
  auto counter = use.counters.begin();
  for (const CssValue& item : properties.content.items()) {
    if (item.IsKeyword()) {
      // An opening quote takes the level before it and a closing one the level it returns to, so a
      // pair opened at depth 0 uses level 0 at both ends.
      const int before = std::exchange(use.quote_depth, QuoteDepthAfter(item.keyword(), use.quote_depth));
      if (item.Is(CssKeyword::OpenQuote)) append(GetQuoteText(properties.quotes, before, true));
      if (item.Is(CssKeyword::CloseQuote) && before > 0) append(GetQuoteText(properties.quotes, before - 1, false));
    } else if (IsCounter(item)) {
      append(FormatCounter(item, *counter++));
    } else if (item.IsFunction(CssKeyword::Attr)) {
      append(GetAttributeText(owner, item.items().front().text()));
    } else if (item.type() == CssValue::Type::String) {
      append(item.text());
    } else {
      pieces.push_back({.image = {item}});
    }
  }
  return pieces;
}

void CounterList::Update(LogicalDocument& document) {
  if (shown_.empty()) return;
  uses_ = Counting::Run(*document.root());
  std::erase_if(shown_, [&](const Uses::value_type& shown) {
    // The old key serves for the lookup alone, as its element may have left the tree. The element
    // to mark comes from the new walk. Dropped entries come back when ResolveContent is next asked
    // for them.
    const auto current = uses_.find(shown.first);
    if (current == uses_.end()) return true;
    if (current->second == shown.second) return false;
    current->first.first->MarkPropsDirty(DocumentContext(&document).rendering);
    return true;
  });
}

void CounterList::Clear() {
  uses_.clear();
  shown_.clear();
}

WideView GetQuoteText(const CssValue& quotes, int level, bool open) {
  if (quotes.IsEmpty()) return u"\"";
  const auto marks = quotes.items();
  if (marks.empty()) return {};
  // Marks come in pairs, and levels past the last pair reuse it: with four marks, level 5 gives
  // min(10, 2) = 2, plus 1 for the closing mark. At least two marks are needed, or the subtraction
  // wraps.
  return marks[std::min(2 * static_cast<size_t>(level), marks.size() - 2) + !open].text();
}

}  // namespace torvi
