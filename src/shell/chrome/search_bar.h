#pragma once

#include <functional>

#include "shell/chrome/address_input_host.h"
#include "shell/chrome/chrome_bar.h"

namespace torvi {

/// The row under the address field in which a search of the web is typed.
class SearchBar : public ChromeBar {
 public:
  /// `open` gets the search in the form in which it could have been typed as an address.
  explicit SearchBar(std::function<void(WideView query)> open);

  AddrInputHost& Field() { return field_; }

 private:
  void Submit();

  std::function<void(WideView)> open_;
  AddrInputHost& field_;
  CaptionedElement& button_;
};

}  // namespace torvi
