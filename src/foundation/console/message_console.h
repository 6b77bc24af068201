#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "foundation/messages/message_object.h"
#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

enum class ConsoleSource : uint8_t { JavaScript, Network, Xml, Html, Css, Xslt, Svg, Internal };
inline constexpr size_t kConsoleSourceCount = 8;
/// "javascript", "network" and so on, as filters name the sources.
std::string_view ConsoleSourceName(ConsoleSource source);

enum class ConsoleSeverity : uint8_t { Debugging, Verbose, Information, Error, Critical, DoNotLog };

/// One diagnostic about a page or a load.
struct ConsoleMessage {
  ConsoleSource source = ConsoleSource::Internal;
  ConsoleSeverity severity = ConsoleSeverity::Error;
  uint32_t window_id = 0;
  uint32_t time = 0;  // seconds; 0 asks the console to stamp it
  WideString url{};
  WideString context{};
  WideString message{};
};

/// Told of new console messages, a batch at a time. It leaves the console when it is destroyed.
class MessageConsoleListener {
 public:
  virtual ~MessageConsoleListener();
  /// An error withholds the rest of the batch from this listener.
  virtual Status NewMessage(uint32_t id, const ConsoleMessage& message) = 0;
};

/// Keeps the most recent diagnostics. Ids count up from 1 and are never reused.
class MessageConsole : public Singleton<MessageConsole>, private MessageObject {
 public:
  explicit MessageConsole(size_t capacity);

  /// Returns the message's id.
  uint32_t PostMessage(ConsoleMessage message);
  /// Null when the message has dropped out.
  const ConsoleMessage* GetMessage(uint32_t id) const;
  uint32_t FirstId() const { return last_id_ + 1 - static_cast<uint32_t>(messages_.size()); }
  uint32_t LastId() const { return last_id_; }
  /// Empties the ring. What the listeners have not been told of yet goes to them first, so a clean-up that clears
  /// the console when memory runs out cannot swallow the message that says why.
  void Clear();

  void AddListener(MessageConsoleListener* listener);
  void RemoveListener(MessageConsoleListener* listener);

 private:
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  void AnnounceNew();
  void Announce(MessageConsoleListener* listener, uint32_t first_id, uint32_t last_id);

  size_t capacity_;
  std::deque<ConsoleMessage> messages_;
  uint32_t last_id_ = 0;
  uint32_t first_unannounced_id_ = 1;
  std::vector<MessageConsoleListener*> listeners_;
  bool notification_pending_ = false;
};

/// Posts to the console when there is one. Never raises: a diagnostic is not worth failing for.
void PostConsoleMessage(ConsoleMessage message);

}  // namespace torvi
