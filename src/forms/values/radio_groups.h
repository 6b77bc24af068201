// The radio groups of a document, by form and by name. Only the forms folder uses these.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentParts;
class HtmlElement;

/// The radios that share a name in one form, in the order in which they were registered.
struct RadioGroup {
  const HtmlElement* form = nullptr;
  std::vector<HtmlElement*> members;
  bool has_checked = false;
};

/// The groups of one document. A radio belongs to at most one group; radios of no form share the null form's.
class RadioGroupTables {
 public:
  /// Null for a radio that no group holds.
  RadioGroup* GroupOf(const HtmlElement& radio) const;
  /// Creating it on demand.
  RadioGroup& GetGroup(const HtmlElement* form, WideView name);
  void Add(RadioGroup& group, HtmlElement& radio);
  /// Returns the group that held it.
  RadioGroup* Remove(const HtmlElement& radio);
  /// Forgets the groups of a form; their radios are in none.
  void RemoveForm(const HtmlElement& form);

 private:
  /// Names are compared without regard to case.
  std::map<const HtmlElement*, std::unordered_map<WideString, std::unique_ptr<RadioGroup>>> forms_;
  std::unordered_map<const HtmlElement*, RadioGroup*> group_of_;
};

RadioGroupTables& GetRadioGroups(DocumentParts& document);

/// Unchecks the other members of the radio's group, quietly, and reports each change.
void RadioUncheckOthersInGroup(DocumentParts& document, HtmlElement& radio);
/// Whether another member of the radio's group is checked.
bool RadioGroupHasOtherChecked(DocumentParts& document, const HtmlElement& radio);
/// Gives every member the group's checked state, restyling those that change.
void RadioGroupSetHasChecked(DocumentParts* document, RadioGroup& group, bool has_checked);
/// Works out anew, from the radios themselves, whether each group of the form has a checked member.
void RadioGroupRecomputeForForm(DocumentParts& document, const HtmlElement& form);

}  // namespace torvi
