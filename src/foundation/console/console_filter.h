#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/console/message_console.h"

namespace torvi {

/// Picks console messages by severity, with a threshold for each source and for chosen hosts.
class ConsoleFilter {
 public:
  explicit ConsoleFilter(ConsoleSeverity default_level) : default_level_(default_level) {}

  /// Adds the items of a text such as "javascript,css=4,@example.com=1"; one without a level gets `item_level`.
  void Parse(WideView text, ConsoleSeverity item_level);
  WideString Format(bool with_levels) const;
  bool Accepts(uint32_t id, const ConsoleMessage& message) const;

  ConsoleSeverity GetSourceLevel(ConsoleSource source) const;
  /// `host` covers its subdomains too; one that ends in "*" covers every host that begins with the rest.
  void SetHostLevel(WideView host, ConsoleSeverity level);
  /// Messages up to and including `id` are refused.
  void SetStartId(uint32_t id) { start_id_ = id; }

 private:
  struct HostLevel {
    WideString host;
    ConsoleSeverity level;
  };
  std::optional<ConsoleSeverity> FindHostLevel(WideView url) const;

  std::vector<HostLevel> hosts_;  // longest first
  std::array<std::optional<ConsoleSeverity>, kConsoleSourceCount> source_levels_;
  ConsoleSeverity default_level_;
  uint32_t start_id_ = 0;
};

}  // namespace torvi
