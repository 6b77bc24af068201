#pragma once

#include <cstdint>
#include <list>

#include "foundation/containers/flags.h"
#include "foundation/messages/message_handler.h"

namespace torvi {

/// One listening handler, with three marks that its list's owner gives a meaning.
struct HandlerRefEntry {
  MessageHandlerRef handler;
  bool kind_flag = false;
  bool first_datum = false;
  bool second_datum = false;
};

/// Selects the entries that a broadcast reaches; with no flag, all of them.
enum class HandlerFilter : uint8_t {
  WithKindFlag = 1,
  WithoutKindFlag = 2,
  WithoutSecondDatum = 4,
  WithoutFirstDatum = 8
};

/// The handlers that listen to something. Entries whose handler was destroyed drop out by themselves.
class HandlerRefList {
 public:
  enum class Placement { UpdateOrAppend, UpdateOrPrepend, Append, Prepend };

  void Add(MessageHandler* handler, bool kind_flag = false, bool first_datum = false, bool second_datum = false,
           Placement placement = Placement::UpdateOrAppend);
  /// Removes the first entry of `handler`.
  void Remove(const MessageHandler* handler);
  void Clear() { entries_.clear(); }
  void Purge();

  bool IsEmpty() { return Entries().empty(); }
  MessageHandler* First();
  bool Contains(const MessageHandler* handler);
  bool Contains(const MessageHandler* handler, bool kind_flag, bool first_datum, bool second_datum);
  /// The entries whose handler is alive.
  std::list<HandlerRefEntry>& Entries();

  void Post(MessageId message, MessageParam par1, MessageParam par2, Flags<HandlerFilter> filter = {},
            uint32_t delay_ms = 0);

 private:
  std::list<HandlerRefEntry> entries_;
};

}  // namespace torvi
