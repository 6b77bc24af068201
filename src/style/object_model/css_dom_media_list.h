#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "style/object_model/css_rule_handle.h"

namespace torvi {

/// The media of a sheet's owner, or of an @media or @import rule, for scripts. Without a document nothing changes.
class CssDomMediaList {
 public:
  explicit CssDomMediaList(HtmlElement& owner) : owner_(&owner) {}
  explicit CssDomMediaList(Ref<CssRuleHandle> handle) : handle_(std::move(handle)) {}

  size_t Length() const { return Read().queries().size(); }
  WideString GetText() const { return Read().ToText(); }
  std::optional<WideString> Item(size_t index) const;

  CssDomResult SetText(WideView text);
  /// A medium that is already listed moves to the end.
  CssDomResult Append(WideView medium);
  CssDomResult Delete(WideView medium);

 private:
  MediaQueryList* FindList() const;
  MediaQueryList Read() const;
  /// False without a document.
  bool Write(const MediaQueryList& list);

  HtmlElement* owner_ = nullptr;
  Ref<CssRuleHandle> handle_;
};

}  // namespace torvi
