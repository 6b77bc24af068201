#pragma once

#include "url/loaders/url_loader.h"

namespace torvi {

/// "cid:": nothing fetches these data; the part of a multipart/mixed response that names itself so brings them. A
/// load that comes before its part waits for it while the response still arrives, and fails when it ends without
/// that part; with no response on its way, there is nothing to wait for.
class ContentIdLoader final : public UrlLoader {
 public:
  using UrlLoader::UrlLoader;
  void Load() override;
  bool IsWaitingForParts() const override { return waiting_; }

 private:
  bool waiting_ = false;
};

}  // namespace torvi
