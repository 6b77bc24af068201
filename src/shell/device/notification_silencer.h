#pragma once

#include <cstdint>
#include <map>
#include <string_view>

namespace torvi {

/// Keeps the device's own notifications from popping up while the screen is turned.
class NotificationSilencer {
 public:
  NotificationSilencer() = default;
  NotificationSilencer(const NotificationSilencer&) = delete;
  ~NotificationSilencer() { Restore(); }

  void Silence();
  void Restore();

 private:
  std::map<std::string_view, uint32_t> saved_options_;  // By notification class.
  bool silenced_ = false;
};

}  // namespace torvi
