/*
 * Gathers what a field can offer to complete its text. GetSuggestions picks one source, trying the
 * datalist, then the history for addresses, then the personal entries, and does not mix them. The
 * history is reached through a pointer that the VisitedPages constructor sets and its destructor
 * clears, so callers have to allow for null. The names of input actions are a separate list that
 * GetSuggestions does not use.
 */
#include "widgets/text/suggestion_sources.h"

#include <algorithm>
#include <array>
#include <utility>

#include "document/document_context.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "foundation/services/locale.h"
#include "foundation/strings/string_utilities.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/input/input_action.h"

namespace torvi {
namespace {

/// The entries of "Personal Info" in the order they are offered; the names are completed by the combined ones.
constexpr std::array kPersonalInfo = {
    CoreStringPref::PersonalFirstName, CoreStringPref::PersonalSurname,  CoreStringPref::PersonalAddress,
    CoreStringPref::PersonalCity,      CoreStringPref::PersonalState,    CoreStringPref::PersonalCountry,
    CoreStringPref::PersonalTelephone, CoreStringPref::PersonalTelefax,  CoreStringPref::PersonalEmail,
    CoreStringPref::PersonalHomePage,  CoreStringPref::PersonalSpecial1, CoreStringPref::PersonalSpecial2,
    CoreStringPref::PersonalSpecial3,  CoreStringPref::PersonalZip,
};

// GetInputActionSuggestions stops at this number, so an action added after it is not offered until
// this is moved on.
constexpr int kLastInputAction = static_cast<int>(Action::UnfocusPlugin);

const VisitedPages* visited_pages = nullptr;

bool StartsWith(WideView text, WideView typed) {
  // An entry shorter than what was typed is refused first; otherwise just its beginning is
  // compared, "Os" of "Oslo" for a typed "Os".
  return text.size() >= typed.size() && Locale::CompareStrings(text.substr(0, typed.size()), typed, true) == 0;
}

bool CompareSuggestions(const Suggestion& a, const Suggestion& b) {
  return Locale::CompareStrings(a.value, b.value, false) < 0;
}

/// What an option offers: its value, else its text.
WideString OptionValue(const HtmlElement& option) {
  // A value attribute that is present but empty still wins over the text, and the caller then
  // drops the option.
  if (const std::optional<WideString> value = option.GetAttrAsText(HtmlAttr::Value)) return *value;
  return option.GetNormalizedText();
}

/// The options of the DATALIST or SELECT that the input's list attribute names.
std::vector<Suggestion> GetDatalistSuggestions(DocumentParts& document, const HtmlElement& input,
                                               const std::function<bool(WideView)>& is_valid) {
  const std::optional<WideView> id = input.FindTextAttr(HtmlAttr::List);
  LogicalDocument* const logical = DocumentContext(&document).logical_document;
  if (!id || id->empty() || !logical) return {};
  const HtmlElement* const list = logical->GetElementById(*id);
  if (!list || !list->IsAnyOf(ElementType::Datalist, ElementType::Select)) return {};
  std::vector<Suggestion> suggestions;
  // The walk can lead out of the list, so it ends at the first element that does not lie inside
  // it.
  for (const HtmlElement* element = list->first_child(); element && list->IsAncestorOf(element);
       element = element->Next()) {
    if (!element->IsMatchingType(ElementType::Option) || element->GetBoolAttr(HtmlAttr::Disabled)) continue;
    WideString value = OptionValue(*element);
    // Without a validity function, every value that is not empty passes.
    if (value.empty() || (is_valid && !is_valid(value))) continue;
    suggestions.push_back({std::move(value), WideString(element->GetTextAttr(HtmlAttr::Label))});
  }
  return suggestions;
}

}  // namespace

VisitedPages::VisitedPages() { visited_pages = this; }

VisitedPages::~VisitedPages() {
  // If a later object has taken the place, the end of an earlier one must not clear it.
  if (visited_pages == this) visited_pages = nullptr;
}

const VisitedPages* VisitedPages::TryGet() { return visited_pages; }

std::vector<Suggestion> GetSuggestions(DocumentParts& document, HtmlElement& input, WideView typed,
                                       const std::function<bool(WideView)>& is_valid) {
  if (input.IsAutocompleteOff()) return {};
  // Having the attribute settles the source: a list that names nothing gives no suggestions,
  // instead of falling back to the others.
  if (input.HasAttr(HtmlAttr::List)) return GetDatalistSuggestions(document, input, is_valid);
  const VisitedPages* const history = VisitedPages::TryGet();
  // An address field, too, gets the personal entries while there is no history.
  if (input.GetInputType() != InputType::Url || !history) return GetPersonalInfoSuggestions(typed);
  if (typed.empty()) return {};
  std::vector<Suggestion> pages = history->SuggestPages(typed);
  for (Suggestion& page : pages) page.origin = Suggestion::Origin::History;
  return pages;
}

std::vector<Suggestion> GetPersonalInfoSuggestions(WideView typed) {
  // An empty text would be the start of every entry, so it is turned away before the matching.
  if (typed.empty()) return {};
  const CorePrefs& prefs = CorePrefs::Get();
  const WideString& first_name = prefs.String(CoreStringPref::PersonalFirstName);
  const WideString& surname = prefs.String(CoreStringPref::PersonalSurname);
  std::vector<Suggestion> suggestions;
  const auto offer = [&](WideString entry) {
    if (!entry.empty() && StartsWith(entry, typed)) suggestions.push_back({std::move(entry), {}});
  };
  for (const CoreStringPref entry : kPersonalInfo) offer(prefs.String(entry));
  // Whoever starts to type a name may want the whole of it, either way round.
  if (!first_name.empty() && !surname.empty()) {
    // With "Ann" and "Berg" stored, typing "Be" offers "Berg" and "Berg Ann".
    offer(first_name + u' ' + surname);
    offer(surname + u' ' + first_name);
  }
  // Entries that compare equal keep the order in which they were offered.
  std::ranges::stable_sort(suggestions, CompareSuggestions);
  return suggestions;
}

std::vector<Suggestion> GetInputActionSuggestions(WideView typed) {
  std::vector<Suggestion> suggestions;
  // Number 0 is passed over, as are actions without a name. Unlike the personal entries, an empty
  // text here lists all the names.
  for (int number = 1; number <= kLastInputAction; ++number) {
    const WideView name = InputActionGetName(static_cast<Action>(number));
    if (!name.empty() && (typed.empty() || UniStrIStr(name, typed) != WideView::npos))
      suggestions.push_back({WideString(name), {}});
  }
  return suggestions;
}

}  // namespace torvi
