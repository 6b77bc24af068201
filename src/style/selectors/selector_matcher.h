#pragma once

#include <optional>
#include <span>

#include "document/attributes/class_name_index.h"
#include "foundation/strings/ascii.h"
#include "style/selectors/selector.h"

namespace torvi {

class DocumentProfile;
class HtmlElement;

/// Tries selectors on one element. The elements whose state or position decided a result are flagged on the way, so
/// that a change restyles only them.
class SelectorMatcher {
 public:
  enum class LinkState : uint8_t { NoLink, Unvisited, Visited };

  SelectorMatcher(HtmlElement& subject, const DocumentProfile& profile);

  /// The selector's pseudo-element is not looked at.
  bool Matches(const Selector& selector) { return MatchFrom(selector.tests(), subject_) == Outcome::Match; }
  LinkState GetLinkState(const HtmlElement& element);
  bool IsSubjectActive() { return HasState(PseudoClass::Active, subject_); }

 private:
  /// How far a failure reaches, which keeps backtracking polynomial.
  enum class Outcome : uint8_t { Match, NotThisElement, NotAnySibling, NotAnyAncestor };

  Outcome MatchFrom(std::span<const SimpleSelector> tests, HtmlElement& element);
  Outcome MatchRelatives(Combinator combinator, std::span<const SimpleSelector> tests, const HtmlElement& element);
  bool Passes(const SimpleSelector& test, HtmlElement& element);
  bool HasType(const SimpleSelector& test, const HtmlElement& element) const;
  bool HasAttribute(const SimpleSelector& test, const HtmlElement& element) const;
  bool HasPseudoClass(const SimpleSelector& test, HtmlElement& element);
  bool HasState(PseudoClass state, HtmlElement& element);
  bool HasLanguage(const HtmlElement& element, WideView wanted) const;
  bool IsSameName(WideView a, WideView b) const { return quirks_ ? EqualsIgnoreCase(a, b) : a == b; }

  HtmlElement& subject_;
  const DocumentProfile& profile_;
  const bool is_xml_;
  /// Ids and classes ignore case.
  const bool quirks_;
  /// Resolving an address is dear, and several rules ask about the same link.
  const HtmlElement* last_link_ = nullptr;
  LinkState last_link_state_ = LinkState::NoLink;
};

}  // namespace torvi
