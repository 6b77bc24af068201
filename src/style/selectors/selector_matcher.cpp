/*
 * Decides whether an element passes a selector's tests, going from the rightmost compound to the
 * left. MatchFrom checks one compound against one element, and at a combinator MatchRelatives
 * tries the parents or earlier siblings, each through MatchFrom again. The outcome of a failure
 * tells the callers further out which candidates are still worth trying, which keeps the search
 * from repeating hopeless work. Matching also writes to the document: tests that depend on state,
 * position or content leave flags on the elements they looked at, so asking the question has
 * effects even when the answer is no.
 */
#include "style/selectors/selector_matcher.h"

#include <algorithm>

#include "document/document_profile.h"
#include "document/html_element.h"

namespace torvi {
namespace {

using Kind = SimpleSelector::Kind;
using Step = HtmlElement* (HtmlElement::*)() const;

// A styled parent that is not an element ends the climb, so combinators do not match it.
HtmlElement* ParentElement(const HtmlElement& element) {
  HtmlElement* parent = element.ParentStyled();
  return parent && parent->IsElement() ? parent : nullptr;
}

// Nodes that are not elements, such as text, are stepped over, so they neither count as a position
// nor break up a "+" pair.
HtmlElement* SiblingElement(const HtmlElement& element, Step step) {
  HtmlElement* sibling = (element.*step)();
  while (sibling && !sibling->IsElement()) sibling = (sibling->*step)();
  return sibling;
}

/// Later children may change the answer, so the document restyles the element when it is closed.
void NoteDependenceOnContent(HtmlElement* element) {
  // A closed element already has its content, so the recheck is requested only while it is open.
  if (element && !element->IsClosed()) element->SetFlag({ElementFlag::RecheckOnClose, ElementFlag::HasDynamicRules});
}

enum class From : bool { Start, End };
enum class Among : bool { All, SameType };

/// Whether the element's position among its siblings, from 1, is `step` × n + `offset` for some n ≥ 0.
bool HasPosition(HtmlElement& element, From from, Among among, int step = 0, int offset = 1) {
  // The flags are set before counting, because a negative answer depends on the siblings as much
  // as a positive one.
  if (HtmlElement* parent = element.ParentStyled()) parent->SetFlag(ElementFlag::ChildrenDecideStyle);
  if (from == From::End) {
    NoteDependenceOnContent(element.ParentStyled());
    element.SetFlag(ElementFlag::HasDynamicRules);
  }
  const Step direction = from == From::Start ? &HtmlElement::PrevStyled : &HtmlElement::NextStyled;
  int position = 1;
  for (const HtmlElement* sibling = &element; (sibling = SiblingElement(*sibling, direction));) {
    if (among == Among::All || (sibling->ns_type() == element.ns_type() && sibling->GetName() == element.GetName()))
      ++position;
    // Without a positive step, no n gives a position beyond the offset, so the walk can stop
    // early. For "-n+3" it ends at position 4.
    if (step <= 0 && position > offset) return false;
  }
  // A zero step must be settled here, since the test below divides by it.
  if (step == 0) return position == offset;
  // The remainder shows that n is whole and the quotient that it is not negative. For "2n+1",
  // position 3 gives n = 1; for "2n+8", position 6 divides evenly but gives n = -1 and fails.
  return (position - offset) % step == 0 && (position - offset) / step >= 0;
}

bool IsEmptyElement(HtmlElement& element) {
  NoteDependenceOnContent(&element);
  element.SetFlag(ElementFlag::ChildrenDecideStyle);
  // Text of zero length does not count as content, but a child element does, even an empty one.
  for (const HtmlElement* child = element.FirstChildStyled(); child; child = child->NextStyled())
    if (child->IsElement() || child->CountTextLength() > 0) return false;
  return true;
}

bool HasFormState(PseudoClass state, const HtmlElement& element) {
  if (element.IsAnyOf(ElementType::Option, ElementType::Optgroup, ElementType::Fieldset)) {
    const bool disabled = element.HasAttr(HtmlAttr::Disabled);
    // The answer comes from the attribute alone, so for these elements a state other than :enabled
    // or :disabled fails.
    return state == (disabled ? PseudoClass::Disabled : PseudoClass::Enabled);
  }
  constexpr uint32_t kFirstFormFlag = 0x1000;
  // The flag is found by the distance from Default: Default gives 0x1000, Invalid 0x2000 and Valid
  // 0x4000. Reordering the form states in PseudoClass would silently test the wrong bits.
  const uint32_t flag = kFirstFormFlag << (static_cast<int>(state) - static_cast<int>(PseudoClass::Default));
  return element.GetFormPseudoClassFlags() & flag;
}

/// HTML 4 declares the values of these attributes to be case-insensitive.
bool HasCaselessValue(HtmlAttr attribute) {
  using enum HtmlAttr;
  constexpr HtmlAttr kCaseless[] = {Accept,   Align,  Alink,    Axis,      Bgcolor,   Charset,  Checked,   Clear,
                                    Codetype, Color,  Compact,  Declare,   Defer,     Dir,      Direction, Disabled,
                                    Enctype,  Face,   Frame,    Hreflang,  HttpEquiv, Lang,     Language,  Link,
                                    Media,    Method, Multiple, Nohref,    Noresize,  Noshade,  Nowrap,    Readonly,
                                    Rel,      Rev,    Rules,    Scope,     Scrolling, Selected, Shape,     Target,
                                    Text,     Type,   Valign,   Valuetype, Vlink};
  return std::ranges::count(kCaseless, attribute);
}

// The match must end at the end of the tag or at a hyphen: "en" matches "en" and "en-us" but not
// "eng". Case counts here, so callers that want to ignore it lower both sides first. The index is
// in range, because a longer text is all that is left once the sizes differ.
bool IsLanguageOf(WideView language, WideView wanted) {
  return language.starts_with(wanted) && (language.size() == wanted.size() || language[wanted.size()] == '-');
}

bool PassesValueTest(AttributeTest test, WideView value, WideView wanted) {
  switch (test) {
    case AttributeTest::Present: return true;
    case AttributeTest::Equals: return value == wanted;
    case AttributeTest::HasWord: return std::ranges::count(SplitOnAsciiSpace(value), wanted);
    case AttributeTest::HasLanguage: return IsLanguageOf(value, wanted);
    // Every string starts with, ends with and contains the empty string, so without this check an
    // empty operand would match any value in these three tests.
    case AttributeTest::StartsWith: return !wanted.empty() && value.starts_with(wanted);
    case AttributeTest::EndsWith: return !wanted.empty() && value.ends_with(wanted);
    case AttributeTest::Contains: return !wanted.empty() && value.find(wanted) != WideView::npos;
  }
  return false;
}

bool IsInNamespace(const HtmlElement& element, const SimpleSelector::Details& details) {
  if (!details.name_space) return true;
  // A known vocabulary is compared by type alone; the URI is looked up only for the others.
  if (details.vocabulary != NamespaceType::Other) return element.ns_type() == details.vocabulary;
  return !element.IsHtml() && XmlNamespaceTable::Get().GetEntry(element.ns_index()).uri == details.name_space->uri;
}

}  // namespace

// quirks_ is computed from is_xml_, so the class must declare is_xml_ before it. XML documents do
// not get quirks matching, whatever the profile says.
SelectorMatcher::SelectorMatcher(HtmlElement& subject, const DocumentProfile& profile)
    : subject_(subject), profile_(profile), is_xml_(profile.IsXml()), quirks_(!is_xml_ && profile.IsQuirksMode()) {}

SelectorMatcher::Outcome SelectorMatcher::MatchFrom(std::span<const SimpleSelector> tests, HtmlElement& element) {
  for (size_t index = 0; index < tests.size(); ++index) {
    const SimpleSelector& test = tests[index];
    // Equality covers both ways to fail: a plain test that does not pass, and a negated one that
    // does. Pseudo-classes stand last in a compound, so a failed name or class test returns before
    // they can leave flags on the element.
    if (Passes(test, element) == test.negated) return Outcome::NotThisElement;
    // The combinator stands on the last test of its compound, so the rest of the span begins with
    // the compound to the left.
    if (test.combinator != Combinator::None) return MatchRelatives(test.combinator, tests.subspan(index + 1), element);
  }
  return Outcome::Match;
}

SelectorMatcher::Outcome SelectorMatcher::MatchRelatives(Combinator combinator, std::span<const SimpleSelector> tests,
                                                         const HtmlElement& element) {
  if (combinator == Combinator::Child || combinator == Combinator::Descendant) {
    for (HtmlElement* ancestor = ParentElement(element); ancestor; ancestor = ParentElement(*ancestor)) {
      const Outcome outcome = MatchFrom(tests, *ancestor);
      // If the tests ran out of ancestors from here, they would do so from higher up too, so the
      // climb ends at once. Other failures may still be cured by a higher ancestor.
      if (outcome == Outcome::Match || outcome == Outcome::NotAnyAncestor) return outcome;
      // Siblings share this parent, so trying another sibling is pointless, but an outer
      // descendant search may still go on higher up.
      if (combinator == Combinator::Child) return Outcome::NotAnySibling;
    }
    return Outcome::NotAnyAncestor;
  }
  for (auto* sibling = SiblingElement(element, &HtmlElement::PrevStyled); sibling;
       sibling = SiblingElement(*sibling, &HtmlElement::PrevStyled)) {
    const Outcome outcome = MatchFrom(tests, *sibling);
    // For "~" a plain failure moves on to the sibling before. For "+" there is one candidate, and
    // its failure is passed on as it is: in "a + b ~ c", a b without an a before it leaves the
    // outer "~" free to try an earlier b.
    if (outcome != Outcome::NotThisElement || combinator == Combinator::NextSibling) return outcome;
  }
  return Outcome::NotAnySibling;
}

bool SelectorMatcher::Passes(const SimpleSelector& test, HtmlElement& element) {
  switch (test.kind) {
    case Kind::Type: return HasType(test, element);
    case Kind::Id: return IsSameName(element.GetId(), test.name);
    case Kind::Attribute: return HasAttribute(test, element);
    case Kind::PseudoClass: return HasPseudoClass(test, element);
    case Kind::Class: break;
  }
  return element.HasClassName(test.name, quirks_);
}

bool SelectorMatcher::HasType(const SimpleSelector& test, const HtmlElement& element) const {
  if (test.details && !IsInNamespace(element, *test.details)) return false;
  if (test.name.empty()) return true;
  return is_xml_ ? element.GetName() == test.name : EqualsIgnoreCase(element.GetName(), test.name);
}

bool SelectorMatcher::HasAttribute(const SimpleSelector& test, const HtmlElement& element) const {
  const SimpleSelector::Details& details = *test.details;
  // An attribute without a prefix is looked for in no namespace. The prefix "*" clears the
  // restriction, and a URI that the table does not know ends the test, as no attribute can be in
  // it.
  std::optional<NamespaceIndex> name_space = NamespaceIndex::None;
  if (details.written_prefix == u"*") {
    name_space.reset();
  } else if (details.name_space && !details.name_space->uri.empty()) {
    name_space = XmlNamespaceTable::Get().FindUri(details.name_space->uri);
    if (!name_space) return false;
  }
  const HtmlAttrEntry* attribute =
      element.FindAttr(test.name, name_space, is_xml_ ? NameCase::Exact : NameCase::Ignore);
  if (!attribute || details.test == AttributeTest::Present) return attribute != nullptr;
  const WideString value = element.AttrValueText(*attribute);
  // Both sides are lowered, so type="TEXT" passes a test for "text" in HTML. In XML, and for other
  // attributes, the case must agree.
  if (!is_xml_ && HasCaselessValue(attribute->key.AsHtml()))
    return PassesValueTest(details.test, ToLowerAscii(value), ToLowerAscii(details.value));
  return PassesValueTest(details.test, value, details.value);
}

bool SelectorMatcher::HasPseudoClass(const SimpleSelector& test, HtmlElement& element) {
  using enum PseudoClass;
  const auto is_nth = [&](From from, Among among) {
    return HasPosition(element, from, among, test.details->step, test.details->offset);
  };
  const auto is_only = [&](Among among) {
    // The element is the only one if it is first from both ends. If the count from the start
    // fails, the one from the end is skipped together with its flags.
    return HasPosition(element, From::Start, among) && HasPosition(element, From::End, among);
  };
  switch (test.pseudo_class) {
    case Link: return GetLinkState(element) == LinkState::Unvisited;
    case Visited: return GetLinkState(element) == LinkState::Visited;
    case Lang: return HasLanguage(element, test.name);
    case Root: return element.parent() && element.parent()->IsRoot();
    case Empty: return IsEmptyElement(element);
    case FirstChild: return HasPosition(element, From::Start, Among::All);
    case LastChild: return HasPosition(element, From::End, Among::All);
    case OnlyChild: return is_only(Among::All);
    case NthChild: return is_nth(From::Start, Among::All);
    case NthLastChild: return is_nth(From::End, Among::All);
    case FirstOfType: return HasPosition(element, From::Start, Among::SameType);
    case LastOfType: return HasPosition(element, From::End, Among::SameType);
    case OnlyOfType: return is_only(Among::SameType);
    case NthOfType: return is_nth(From::Start, Among::SameType);
    case NthLastOfType: return is_nth(From::End, Among::SameType);
    default: return HasState(test.pseudo_class, element);
  }
}

bool SelectorMatcher::HasState(PseudoClass state, HtmlElement& element) {
  // Both elements are marked whatever the answer, since the state may change later: in "li:hover
  // a" the li carries the state, but the subject's style depends on it.
  element.SetFlag(ElementFlag::HasDynamicRules);
  subject_.SetFlag(ElementFlag::HasDynamicRules);
  switch (state) {
    case PseudoClass::Active: return element.HasFlag(ElementFlag::Active);
    case PseudoClass::Hover: return element.HasFlag(ElementFlag::Hover);
    case PseudoClass::Focus: return element.HasFlag(ElementFlag::Focus);
    case PseudoClass::NavigationHighlight: return element.GetControlDefault();
    default: return HasFormState(state, element);
  }
}

bool SelectorMatcher::HasLanguage(const HtmlElement& element, WideView wanted) const {
  return IsLanguageOf(ToLowerAscii(element.GetLanguage()), ToLowerAscii(wanted));
}

SelectorMatcher::LinkState SelectorMatcher::GetLinkState(const HtmlElement& element) {
  if (element.IsMatchingType(WmlElementType::Anchor)) return LinkState::Unvisited;
  if (!element.IsAnyOf(ElementType::A, ElementType::Area)) return LinkState::NoLink;
  // Several rules may ask about the same link in a row, so the last answer is kept to avoid
  // resolving and looking up the address again. It is found by the element's pointer alone, so it
  // holds only while the element's address and the visited links stay as they were.
  if (last_link_ == &element) return last_link_state_;
  const auto address = element.GetWmlOrHtmlAttr(HtmlAttr::Href, WmlAttr::Href);
  // An anchor without an address is no link, so it matches neither :link nor :visited.
  if (!address) return LinkState::NoLink;
  const Url target = element.ResolveUrlAttr(*address, HtmlAttr::Href, &profile_.logical_document());
  last_link_ = &element;
  return last_link_state_ = profile_.IsVisitedLink(target) ? LinkState::Visited : LinkState::Unvisited;
}

}  // namespace torvi
