// Tells the pages that take part in a load how it is going.
#pragma once

#include "network/protocol_comm.h"

namespace torvi {

class HandlerRefList;
class MessageHandler;

/// Hears how the loads of each handler are going. The tabs install one, so that the URL layer needs no tab.
class LoadProgressListener {
 public:
  virtual ~LoadProgressListener() = default;
  virtual void OnLoadProgress(const MessageHandler& handler, ProgressKind kind, uint64_t number, WideView text) = 0;
  /// `from_inline_load` is the handler's kind flag: the load is of something the page shows, not of the page.
  virtual void OnLoadSecurity(const MessageHandler& handler, bool from_inline_load, const SecurityInfo& security) = 0;
};

/// Null stops the reports. The listener must stay until it is replaced.
void SetLoadProgressListener(LoadProgressListener* listener);

void ReportProgressToWindows(HandlerRefList& handlers, ProgressKind kind, uint64_t number, WideView text);
void ReportSecurityToWindows(HandlerRefList& handlers, const SecurityInfo& security);

}  // namespace torvi
