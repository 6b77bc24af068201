// The hand-off of one piece of content, and what it remembers of content stored as protected.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/messages/message_object.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "network/url_types.h"
#include "prefs/language/string_id.h"
#include "url/url.h"

namespace torvi {

class MessageHandler;
class Tab;

/// The last segment of a file name from an address, so that it names a file in the folder it is put in and no other.
WideString HandoffBaseName(WideView name);

/// Content that the device's DRM agent has stored.
struct DrmEntry {
  UrlId url_id;
  WideString path;
  bool open;
};

class DrmEntryList {
 public:
  static const DrmEntry* FindById(UrlId id);
  static const DrmEntry* FindByPath(WideView path);
  /// Nothing when the id is there already.
  static void Add(UrlId id, WideView path, bool open);
};

/// Passes one loaded URL on: to the Java installer, the download agent, the DRM agent, or the handler that the
/// registry names for its type. When nothing takes it, the user is told.
class ContentHandoff final : public MessageObject {
 public:
  /// `window` may be null.
  ContentHandoff(const Url& url, Tab* window);
  ~ContentHandoff() override;

  Status Start();
  /// Gives the address to the handler of its type while the data are still to come.
  Status StartOnHeaders();
  /// Protected content: passed on once some of its data are stored. The object deletes itself when it waits for them.
  static Status StartOnFirstData(std::unique_ptr<ContentHandoff> handoff);
  void TellUser(StringId text, WideView detail);

  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

 private:
  /// The first data of protected content are there: it goes to the DRM agent, and the object goes.
  void OnDataLoaded();
  Status StartOnLoaded();
  /// Download descriptors and rights objects, saved under their base name.
  Status HandToDownloadAgent();
  Status SaveAndOpenJad();
  Status ToMimeHandler(WideView url_text);
  /// Protected messages and content; false when it was not stored.
  bool PassToOmaLibrary();

  WideString url_text_;
  ContentType content_type_;
  Url url_;
  UrlInUse in_use_;  ///< The data must stay while they are handed on.
  Tab* window_;
  MessageHandler* waits_on_ = nullptr;
  bool told_user_ = false;
};

/// Gives the address to the handler class that the registry names for its type. A step that fails is shown to the
/// user.
Status OpenWithMimeHandler(std::string_view class_id, WideView url_text, WideView mime_type);

}  // namespace torvi
