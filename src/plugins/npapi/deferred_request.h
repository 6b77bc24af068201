// A plug-in's POST that waits for the user's leave before it is sent.
#pragma once

#include <string>

#include "foundation/containers/weak.h"
#include "foundation/strings/wide_string.h"
#include "plugins/npapi/npapi_types.h"
#include "url/url.h"

namespace torvi {

class PluginInstance;

/// The request flags of the browser's common URL request.
/// kPluginRequestUniqueUrl asks for an address of its own, which nothing loaded before for the same name serves.
enum PluginRequestFlag : int { kPluginRequestPost = 1, kPluginRequestNotify = 2, kPluginRequestUniqueUrl = 4 };

/// Plug-ins hand over bytes that were made for the page; when the page is in a character set of its own the user
/// is asked before they are sent. The instance owns its waiting requests, so none outlives it.
class PluginDeferredRequest : public WeakTarget {
 public:
  PluginDeferredRequest(PluginInstance& instance, int flags, const Url& url, std::string url_text, const char* target,
                        std::string data, bool file, void* notify_data);

  /// The host name of the server that would receive the data.
  WideView HostName() const { return url_.UniHostName(); }
  /// The character set of the page that holds the plug-in.
  std::string_view DocumentCharset() const;
  /// Asks the window's listener; the answer may come at once or later.
  void Ask();
  /// With yes the request is made; with no, a plug-in that wants a notification is told that the user refused.
  void OnAnswer(bool yes);

  bool IsWaiting() const { return waiting_; }

 private:
  /// Makes or refuses the request now; the instance deletes the record afterwards.
  NPError Run();

  PluginInstance& instance_;
  int flags_;
  Url url_;
  std::string url_text_;
  std::string target_;
  bool has_target_;
  std::string data_;
  bool file_;
  void* notify_data_;
  bool waiting_ = true;
};

/// Whether a POST from a page in this character set waits for the user: only pages without one, or in UTF-8, send
/// straight away.
bool PluginPostWaitsForLeave(std::string_view document_charset);

}  // namespace torvi
