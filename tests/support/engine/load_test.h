#pragma once

#include "foundation/messages/message_handler.h"
#include "network/url_errors.h"
#include "support/engine/engine_test.h"
#include "support/engine/loopback_server.h"
#include "url/url_api.h"
#include "url/url_data_descriptor.h"

namespace torvi {

/// For tests that load URLs without a document.
class LoadTest : public EngineTest {
 protected:
  using Exchange = LoopbackServer::Exchange;

  /// Returns when the load has ended, however it did.
  static Url Load(const Url& url, const LoadOptions& options = {}, const Url& referrer = {}) {
    MessageHandler handler;
    url.Load(&handler, referrer, options);
    EXPECT_TRUE(RunMessagesUntil([&] { return !url.IsLoading(); }, 30'000)) << url.Name();
    return url;
  }
  static Url Load(const std::string& address, const LoadOptions& options = {}) {
    return Load(UrlApi::GetUrlNarrow(address), options);
  }

  /// The body, or "error N".
  static std::string Fetch(const std::string& address, const LoadOptions& options = {}) {
    const Url url = Load(address, options);
    return url.IsLoaded() ? ReadUrlBytes(url) : Failure(url.GetLoadError());
  }
  static std::string Failure(UrlError error) { return "error " + std::to_string(static_cast<uint32_t>(error)); }
};

}  // namespace torvi
