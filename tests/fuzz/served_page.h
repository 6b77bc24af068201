// What the targets share that feed a reader through a page's script: a loopback server that answers the page's own
// address with the page and every other request from the input, and a tab that keeps the page loaded from one input
// to the next, so that each input costs its own work and not a page load.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browsing/tabs/window_commander_manager.h"
#include "foundation/core/message_loop.h"
#include "fuzz_support.h"
#include "script/es_engine.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

// A whole page touches tens of thousands of features in every run, and the bookkeeping of rare features in the fuzzer's
// entropic schedule then costs several times the run itself; these targets take the plain schedule unless the command
// line chooses. Each fuzz program is one file that includes this once.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> arguments(*argv, *argv + *argc);
  if (std::none_of(arguments.begin(), arguments.end(),
                   [](const char* argument) { return std::string_view(argument).starts_with("-entropic="); })) {
    static char plain_schedule[] = "-entropic=0";
    arguments.push_back(plain_schedule);
  }
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size()) - 1;
  *argv = arguments.data();
  return 0;
}

namespace torvi::fuzz {

inline constexpr const char* kHtmlHeaders = "Content-Type: text/html\r\nCache-Control: no-store\r\n";
inline constexpr const char* kTextHeaders =
    "Content-Type: text/plain; charset=iso-8859-1\r\nCache-Control: no-store\r\n";

/// The input as a script's string literal, each byte one character, as a Latin-1 text gives it.
inline std::u16string ScriptLiteral(std::string_view bytes) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string literal = u"'";
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7F && c != '\'' && c != '\\') {
      literal += static_cast<char16_t>(c);
    } else {
      literal += u"\\x";
      literal += kDigits[c >> 4];
      literal += kDigits[c & 0xF];
    }
  }
  return literal + u"'";
}

/// The page defines `run(input, done)`: it puts back what the last run changed, does its work with `input` (the
/// input as a string, each byte one character) and, when it has finished, possibly later, sets the title to `done`.
/// A run that does not finish, or that takes the tab elsewhere, has the page loaded again for the next input.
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

  /// Runs the page's script with this input until it says it is done or the time is up, then paints and collects
  /// what the run left behind.
  void Run(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
      std::lock_guard lock(input_mutex_);
      input_ = bytes;
    }
    if (!loaded_) Load();
    WindowCommander& commander = tab_->Commander();
    const std::u16string done = u"done " + FromUtf8(std::to_string(++run_));
    if (IsError(commander.ExecuteScript(u"run(" + ScriptLiteral(bytes) + u", '" + done + u"')"))) {
      loaded_ = false;
      return;
    }
    loaded_ = RunMessagesUntil([&] { return commander.GetTitle() == done; }, kRunMs) &&
              commander.GetCurrentUrlName() == address_;
    tab_->Screen().Update();
    EsEngine::Get().RunCollection();
  }

 private:
  static constexpr int kRunMs = 3'000;
  static constexpr int kLoadMs = 10'000;

  /// A tab that no longer loads the page is made anew; when the new one cannot load it either, no input that follows
  /// would run, and the fuzzer is stopped.
  void Load() {
    if (LoadInTab()) return;
    tab_.reset();
    tab_.emplace(Size{240, 320});
    if (LoadInTab()) return;
    fprintf(stderr, "the page no longer loads in a new tab\n");
    std::abort();
  }

  bool LoadInTab() {
    WindowCommander& commander = tab_->Commander();
    // Each load has an address of its own, so that nothing is taken from the history of the last.
    address_ = FromUtf8(server_.Address(path_ + "?" + std::to_string(++load_)));
    loaded_ =
        commander.OpenURL(address_) && tab_->WaitUntilLoaded(kLoadMs) && commander.GetCurrentUrlName() == address_;
    return loaded_;
  }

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
  int load_ = 0;
  bool loaded_ = false;
  std::u16string address_;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) { Serve(exchange); }};
  // On the small screen of the device, painting the page after each run costs little.
  std::optional<TestTab> tab_{std::in_place, Size{240, 320}};
};

/// Answers every other request with the input as its body.
inline ServedPage::Answer AnswerWithInput(std::string headers) {
  return [headers = std::move(headers)](const LoopbackServer::Exchange& exchange, const std::string& input) {
    exchange.Respond(input, headers);
  };
}

}  // namespace torvi::fuzz
