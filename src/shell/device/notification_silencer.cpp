#include "shell/device/notification_silencer.h"

#include <string>
#include <utility>

#include "platform/registry/registry.h"

namespace torvi {
namespace {

using platform::RegistryHive;
using platform::RegistryKey;

constexpr std::string_view kNotificationClasses[] = {
    "{0CD9B91C-BEA7-446d-9857-BD2F1E6BFE80}", "{3C781384-05F3-4035-A8F9-C23F19A93AF0}",
    "{3C850505-06F3-5035-C8F9-C25F19A93AF1}", "{3C850506-07F3-6035-E8F9-C29F19A93AF2}",
    "{70C48D00-C1A6-43cf-B4C5-5B4E771E2462}", "{A877D65A-239C-47a7-9304-0D347F580408}",
    "{A877D65B-239C-47a7-9304-0D347F580408}", "{A877D660-239C-47a7-9304-0D347F580408}",
    "{A877D661-239C-47a7-9304-0D347F580408}", "{C3465585-39EF-4c9b-B2A3-5558BF27BFB0}",
    "{85EE47B2-57D7-EEFE-8E7A-36480443D084}", "{15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD}",
    "{695F6B37-EE99-489B-982D-F9A46A944ED1}", "{DDBD3B44-80B0-4B24-9DC4-839FEA6E559E}",
    "{8DDF46E7-56ED-4750-9E58-AFC6CE486D03}", "{F55615D6-D29E-4db8-8C75-98125D1A7253}",
};
constexpr uint32_t kPopsUp = 8;
constexpr std::string_view kOptions = "Options";

RegistryKey DeviceKey(std::string_view id) {
  return {RegistryHive::CurrentUser, "ControlPanel\\Notifications\\" + std::string(id)};
}

/// Without an id, the key over them all.
RegistryKey BackupKey(std::string_view id = {}) {
  std::string path = "Software\\Torvi\\NotifyBackup";
  if (!id.empty()) path.append("\\").append(id);
  return {RegistryHive::LocalMachine, path};
}

}  // namespace

void NotificationSilencer::Silence() {
  if (std::exchange(silenced_, true)) return;
  IgnoreStatus(BackupKey().Write("BACKUP", 1u));
  for (const std::string_view id : kNotificationClasses) {
    const uint32_t options = DeviceKey(id).ReadDword(kOptions).value_or(0);
    // A backup that an earlier run left would otherwise outlive the setting it was taken from.
    if (!(options & kPopsUp)) {
      IgnoreStatus(BackupKey(id).Delete());
      continue;
    }
    saved_options_[id] = options;
    IgnoreStatus(BackupKey(id).Write(kOptions, options));
    IgnoreStatus(DeviceKey(id).Write(kOptions, options & ~kPopsUp));
  }
}

void NotificationSilencer::Restore() {
  if (!std::exchange(silenced_, false)) return;
  for (const auto& [id, options] : std::exchange(saved_options_, {})) {
    if (DeviceKey(id).Exists()) IgnoreStatus(DeviceKey(id).Write(kOptions, options));
    IgnoreStatus(BackupKey(id).Delete());
  }
  IgnoreStatus(BackupKey().Write("BACKUP", 0u));
}

}  // namespace torvi
