#pragma once

#include "forms/form_value.h"

namespace torvi {

/// The value of an OUTPUT, which is its text content.
class FormValueOutput : public FormValue {
 public:
  WideString GetDefault(const HtmlElement& element) const;
  void SetDefaultText(WideView text);
  /// Replaces the content, remembering the first one as the default.
  void SetDefault(HtmlElement& element, FramesDocument* document, WideView text);
};

}  // namespace torvi
