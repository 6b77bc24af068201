/*
 * Works out a parsed selector's weight and its reach among siblings, and writes it back as text.
 * The constructor adds up the specificity once; SiblingReach and ToText walk the same
 * right-to-left list, in which a test with a combinator closes its compound and the next test
 * belongs to the compound on its left. The name tables serve both directions, from written name to
 * enum value for the lookups and back again for the text.
 */
#include "style/selectors/selector.h"

#include <algorithm>
#include <limits>

#include "foundation/strings/name_index.h"

namespace torvi {
namespace {

using Kind = SimpleSelector::Kind;

constexpr auto kPseudoClasses = [] {
  using enum PseudoClass;
  return NameIndex<PseudoClass, 64>{{"link", Link},
                                    {"visited", Visited},
                                    {"active", Active},
                                    {"hover", Hover},
                                    {"focus", Focus},
                                    {"-t-highlight", NavigationHighlight},
                                    {"lang", Lang},
                                    {"root", Root},
                                    {"empty", Empty},
                                    {"first-child", FirstChild},
                                    {"last-child", LastChild},
                                    {"only-child", OnlyChild},
                                    {"nth-child", NthChild},
                                    {"nth-last-child", NthLastChild},
                                    {"first-of-type", FirstOfType},
                                    {"last-of-type", LastOfType},
                                    {"only-of-type", OnlyOfType},
                                    {"nth-of-type", NthOfType},
                                    {"nth-last-of-type", NthLastOfType},
                                    {"default", Default},
                                    {"invalid", Invalid},
                                    {"valid", Valid},
                                    {"in-range", InRange},
                                    {"out-of-range", OutOfRange},
                                    {"required", Required},
                                    {"optional", Optional},
                                    {"read-only", ReadOnly},
                                    {"read-write", ReadWrite},
                                    {"enabled", Enabled},
                                    {"disabled", Disabled},
                                    {"checked", Checked},
                                    {"indeterminate", Indeterminate}};
}();

constexpr NameIndex<PseudoElement, 8> kPseudoElements{{"before", PseudoElement::Before},
                                                      {"after", PseudoElement::After},
                                                      {"first-line", PseudoElement::FirstLine},
                                                      {"first-letter", PseudoElement::FirstLetter}};

void SerializeName(const SimpleSelector& test, WideString& out) {
  // The prefix is repeated as it was written, not derived from the namespace, so an empty one
  // still gives the leading "|".
  if (test.details && test.details->written_prefix) out += *test.details->written_prefix + u'|';
  if (test.name.empty()) out += u'*';
  SerializeCssIdentifier(test.name, out);
}

void SerializeAttribute(const SimpleSelector& test, WideString& out) {
  out += u'[';
  SerializeName(test, out);
  if (const AttributeTest comparison = test.details->test; comparison != AttributeTest::Present) {
    // The enum value is itself the character, so HasWord gives "~=". Equals has to be left out, or
    // it would come out as "==".
    if (comparison != AttributeTest::Equals) out += static_cast<char16_t>(comparison);
    out += u'=';
    SerializeCssString(test.details->value, out);
  }
  out += u']';
}

void SerializePseudoClass(const SimpleSelector& test, WideString& out) {
  out += u':' + FromLatin1(kPseudoClasses.NameOf(test.pseudo_class));
  if (test.pseudo_class == PseudoClass::Lang) out += Concat(u'(', test.name, u')');
  if (!TakesPosition(test.pseudo_class)) return;
  const int offset = test.details->offset;
  // A negative offset brings its own sign: step 2 gives "2n-1" with offset -1 and "2n+1" with
  // offset 1.
  out += Concat(u'(', ToWideString(test.details->step), offset < 0 ? u"n" : u"n+", ToWideString(offset), u')');
}

void Serialize(const SimpleSelector& test, WideString& out) {
  if (test.negated) out += u":not(";
  if (test.kind == Kind::Id) out += u'#';
  if (test.kind == Kind::Class) out += u'.';
  if (test.kind == Kind::Attribute)
    SerializeAttribute(test, out);
  else if (test.kind == Kind::PseudoClass)
    SerializePseudoClass(test, out);
  else
    SerializeName(test, out);
  if (test.negated) out += u')';
}

}  // namespace

std::optional<PseudoClass> LookUpPseudoClass(WideView name) { return kPseudoClasses.Find(name); }

std::optional<PseudoElement> LookUpPseudoElement(WideView name) { return kPseudoElements.Find(name); }

bool TakesPosition(PseudoClass pseudo_class) {
  using enum PseudoClass;
  return pseudo_class == NthChild || pseudo_class == NthLastChild || pseudo_class == NthOfType ||
         pseudo_class == NthLastOfType;
}

Selector::Selector(std::vector<SimpleSelector> tests, PseudoElement pseudo_element)
    : tests_(std::move(tests)), pseudo_element_(pseudo_element) {
  // The parser limits a selector's length, so no count can carry into the next.
  constexpr uint32_t kTypeWeight = 1, kClassWeight = 1 << 10, kIdWeight = 1 << 20;
  tests_.shrink_to_fit();
  // As an example, "#nav li.on" weighs 1048576 + 1024 + 1 = 1049601. Attributes and pseudo-classes
  // weigh as much as a class, the universal selector weighs nothing, and a test inside :not()
  // counts like one outside it.
  for (const SimpleSelector& test : tests_) {
    if (test.kind != Kind::Type)
      specificity_ += test.kind == Kind::Id ? kIdWeight : kClassWeight;
    else if (!test.name.empty())
      specificity_ += kTypeWeight;
  }
}

int Selector::SiblingReach() const {
  int longest = 0;
  int chain = 0;
  for (const SimpleSelector& test : tests_) {
    const PseudoClass pseudo_class = test.pseudo_class;
    // These can look past any number of siblings, so no finite reach would cover them.
    if (test.combinator == Combinator::LaterSibling || TakesPosition(pseudo_class) ||
        pseudo_class == PseudoClass::FirstOfType || pseudo_class == PseudoClass::OnlyOfType)
      return std::numeric_limits<int>::max();
    // An element that gains or loses the first place changes this test for its neighbor too, hence
    // one step more than the chain.
    const bool must_be_first = pseudo_class == PseudoClass::FirstChild || pseudo_class == PseudoClass::OnlyChild;
    longest = std::max(longest, chain + must_be_first);
    // The chain counts the "+" steps since the last move to a parent or ancestor, which starts a
    // new row of siblings. In "h1:first-child + p", p makes the chain 1 and :first-child then
    // makes the reach 2.
    if (test.combinator != Combinator::None) chain = test.combinator == Combinator::NextSibling ? chain + 1 : 0;
  }
  return longest;
}

WideString Selector::ToText() const {
  WideString text;
  WideString compound;
  for (const SimpleSelector& test : tests_) {
    Serialize(test, compound);
    if (test.combinator == Combinator::None) continue;
    const auto mark = static_cast<char16_t>(test.combinator);
    // Compounds come from right to left, so each goes in front of what is already there. For "ul >
    // li a" the text grows from " a" to " > li a".
    text = Concat(mark == ' ' ? u" " : Concat(u' ', mark, u' '), compound, text);
    compound.clear();
  }
  // The leftmost compound has no combinator to flush it in the loop, so it is still waiting here.
  text.insert(0, compound);
  if (pseudo_element_ != PseudoElement::None) text += u"::" + FromLatin1(kPseudoElements.NameOf(pseudo_element_));
  return text;
}

}  // namespace torvi
