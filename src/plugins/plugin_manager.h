#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "foundation/messages/message_id.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "url/url_types.h"

namespace torvi {

class FramesDocument;
class HtmlElement;
class Url;

/// One running plug-in inside a page.
class PluginInstance {
 public:
  virtual ~PluginInstance() = default;

  /// `rect` is in screen units of the document's view.
  virtual void SetWindow(const Rect& rect, bool visible) = 0;
  virtual Status OpenStream(const Url& url, std::string_view mime_type) = 0;
  virtual void OnDisplaySettingsChanged() = 0;
};

/// What a plug-in is started with.
struct PluginRequest {
  WideString plugin_name;
  NarrowString mime_type;
  std::vector<std::pair<WideString, WideString>> parameters;
  bool full_page = false;
  bool url_from_parent = false;
};

/// Starts plug-ins and feeds them their data.
class PluginManager {
 public:
  /// Null when none could be started.
  static std::unique_ptr<PluginInstance> CreateInstance(FramesDocument& document, HtmlElement& element, const Url& url,
                                                        const PluginRequest& request);
  /// Every loading message of a frame passes here first.
  static void HandleLoadingMessage(MessageId message, UrlId url_id, MessageParam par2);
  /// The address of the document has changed; its plug-ins may want to know.
  static void OnDocumentNavigated(FramesDocument& document);
};

}  // namespace torvi
