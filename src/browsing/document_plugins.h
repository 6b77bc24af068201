#pragma once

#include "foundation/messages/message_id.h"
#include "foundation/singleton.h"
#include "network/url_types.h"

namespace torvi {

class FramesDocument;

/// What the documents and their loads tell the plug-ins that they run. The plug-in manager implements it while its
/// module runs; without it no plug-in runs that would want to hear.
class DocumentPlugins : public Singleton<DocumentPlugins> {
 public:
  /// URL events of the frames: headers, data and failure. -1 for a message that is not one of them.
  virtual int OnUrlEvent(MessageId message, UrlId url_id) = 0;
  /// The address of the document has changed: its plug-ins may want to look again.
  virtual void OnDocumentNavigated(FramesDocument& document) = 0;

 protected:
  DocumentPlugins() = default;
  ~DocumentPlugins() = default;
};

}  // namespace torvi
