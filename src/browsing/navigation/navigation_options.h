#pragma once

#include "document/link_target.h"

namespace torvi {

/// How an address is to be opened in a frame.
struct NavigationOptions {
  bool user_initiated = false;    ///< Selects the expiry setting and the reload policy.
  bool reload = false;            ///< The address is to be loaded again.
  bool report_errors = false;     ///< Failures go to the user instead of the console.
  bool document_at_once = false;  ///< Make an empty document without waiting for the headers.
  bool entered_by_user = false;   ///< Typed or chosen in the user interface; skips the scheme check.
  bool from_history = false;
  bool from_document = false;   ///< The document has dealt with fragments and javascript: already.
  bool trusted_source = false;  ///< A page of our own; skips the scheme check.
};

/// How a frame is being reloaded. Frames and inline loads inherit it.
struct ReloadParameters {
  bool reloading = false;
  bool conditional = true;  ///< Ask the server whether the stored copy is still good.
  bool user_reload = false;
  bool reload_inlines = true;
};

/// How the user or the engine asks for a page again.
struct ReloadOptions {
  bool entered_by_user = false;  ///< Asked for in the user interface; skips the scheme check.
  bool conditional = false;      ///< Ask the server whether the stored copy is still good.
  bool reload_inlines = false;   ///< Fetch the page's images and other inline content again too.
};

/// When stored data is checked for expiry ("Check Expiry Load" and "Check Expiry History").
enum class ExpirySetting { Always = 0, Strict = 1, Never = 2 };

}  // namespace torvi
