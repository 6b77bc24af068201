#pragma once

#include <functional>
#include <vector>

#include "widgets/text/edit_autocompletion.h"

namespace torvi {

class DocumentParts;
class HtmlElement;

/// The pages that the user has visited, as an address field offers them. The browsing history is such a list, and is
/// the one that fields ask for as long as it lives.
class VisitedPages {
 public:
  VisitedPages(const VisitedPages&) = delete;
  VisitedPages& operator=(const VisitedPages&) = delete;

  static const VisitedPages* TryGet();
  /// The visited pages whose address matches what was typed, the likeliest first.
  virtual std::vector<Suggestion> SuggestPages(WideView typed) const = 0;

 protected:
  VisitedPages();
  ~VisitedPages();
};

/// For an INPUT: the options of its datalist, else for an address the history, else the user's personal information.
/// Nothing when it has turned autocompletion off. `is_valid` says whether the input would accept a value.
std::vector<Suggestion> GetSuggestions(DocumentParts& document, HtmlElement& input, WideView typed,
                                       const std::function<bool(WideView)>& is_valid);
/// The entries of "Personal Info" that start with `typed`, sorted.
std::vector<Suggestion> GetPersonalInfoSuggestions(WideView typed);
/// The names of the input actions that contain `typed`, in any case, for a field that edits key bindings.
std::vector<Suggestion> GetInputActionSuggestions(WideView typed);

}  // namespace torvi
