#pragma once

#include <vector>

#include "forms/form_value.h"

namespace torvi {

/// The value of a SELECT: which of its options are selected.
class FormValueList : public FormValue {
 public:
  std::vector<int> GetSelectedIndexes(const HtmlElement& select) const;
  /// Fails for an index that no option has.
  Status SelectIndex(HtmlElement& select, int index, bool selected);
  void DeselectAll(HtmlElement& select);
  /// Settles the selection from the selected attributes, or else from the options' present state.
  void ApplySelection(HtmlElement& select, bool from_default);
};

}  // namespace torvi
