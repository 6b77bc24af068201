#pragma once

#include "url/storage/load_progress.h"

namespace torvi {

/// Shows the URL layer's load reports in the tab that each handler belongs to, for as long as it exists.
class TabLoadProgress final : public LoadProgressListener {
 public:
  TabLoadProgress() { SetLoadProgressListener(this); }
  ~TabLoadProgress() override { SetLoadProgressListener(nullptr); }
  TabLoadProgress(const TabLoadProgress&) = delete;
  TabLoadProgress& operator=(const TabLoadProgress&) = delete;

  void OnLoadProgress(const MessageHandler& handler, ProgressKind kind, uint64_t number, WideView text) override;
  void OnLoadSecurity(const MessageHandler& handler, bool from_inline_load, const SecurityInfo& security) override;
};

}  // namespace torvi
