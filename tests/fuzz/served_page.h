// What the targets share that feed a reader through a page's script: a loopback server that answers the page's own
// address with the page and every other request from the input, and a tab that loads the page afresh for each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "browsing/tabs/window_commander_manager.h"
#include "foundation/core/message_loop.h"
#include "fuzz_support.h"
#include "script/es_engine.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi::fuzz {

inline constexpr const char* kHtmlHeaders = "Content-Type: text/html\r\nCache-Control: no-store\r\n";
inline constexpr const char* kTextHeaders =
    "Content-Type: text/plain; charset=iso-8859-1\r\nCache-Control: no-store\r\n";

class ServedPage {
 public:
  /// Answers a request for anything but the page, from the input of the current run.
  using Answer = std::function<void(const LoopbackServer::Exchange& exchange, const std::string& input)>;

  /// The page is served at `path`, with `headers`, and the engine is started first if it is not yet running.
  ServedPage(std::string_view page, std::string path, std::string headers, Answer answer)
      : engine_running_((StartEngineOnce(), WindowCommanderManager::TryGet() != nullptr)),
        page_(page),
        path_(std::move(path)),
        headers_(std::move(headers)),
        answer_(std::move(answer)) {
    if (!engine_running_) __builtin_trap();
  }

  /// Loads the page afresh with this input and runs it until its title says "done" or the time is up, then collects
  /// what the run left behind.
  void Run(const uint8_t* data, size_t size) {
    {
      std::lock_guard lock(input_mutex_);
      input_.assign(reinterpret_cast<const char*>(data), size);
    }
    WindowCommander& commander = tab_.Commander();
    if (!commander.OpenURL(FromUtf8(server_.Address(path_ + "?" + std::to_string(++run_))))) return;
    static_cast<void>(tab_.WaitUntilLoaded(kRunMs));
    static_cast<void>(RunMessagesUntil([&] { return commander.GetTitle() == u"done"; }, kRunMs));
    EsEngine::Get().RunCollection();
  }

 private:
  static constexpr int kRunMs = 3'000;

  void Serve(const LoopbackServer::Exchange& exchange) {
    if (exchange.Path().starts_with(path_)) return exchange.Respond(page_, headers_);
    std::string input;
    {
      std::lock_guard lock(input_mutex_);
      input = input_;
    }
    answer_(exchange, input);
  }

  // Declared first, so that the engine runs before the server and the tab are made.
  const bool engine_running_;
  const std::string_view page_;
  const std::string path_;
  const std::string headers_;
  const Answer answer_;
  std::mutex input_mutex_;
  std::string input_;
  int run_ = 0;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) { Serve(exchange); }};
  TestTab tab_;
};

/// Answers every other request with the input as its body.
inline ServedPage::Answer AnswerWithInput(std::string headers) {
  return [headers = std::move(headers)](const LoopbackServer::Exchange& exchange, const std::string& input) {
    exchange.Respond(input, headers);
  };
}

}  // namespace torvi::fuzz
