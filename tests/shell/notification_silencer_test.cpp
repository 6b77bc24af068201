#include "shell/device/notification_silencer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/registry/registry.h"
#include "support/temporary_device.h"

namespace torvi {
namespace {

using platform::RegistryHive;
using platform::RegistryKey;

constexpr std::string_view kPopsUp = "{0CD9B91C-BEA7-446d-9857-BD2F1E6BFE80}";
constexpr std::string_view kStaysQuiet = "{3C781384-05F3-4035-A8F9-C23F19A93AF0}";

RegistryKey DeviceKey(std::string_view id) {
  return {RegistryHive::CurrentUser, "ControlPanel\\Notifications\\" + std::string(id)};
}
RegistryKey BackupKey(std::string_view id = {}) {
  return {RegistryHive::LocalMachine, "Software\\Torvi\\NotifyBackup" + (id.empty() ? "" : "\\" + std::string(id))};
}

// A class that pops up loses that while the screen is turned, and keeps its own setting in the backup until it gets it
// back; a class that does not pop up keeps no backup, not even one that an earlier run left.
TEST(NotificationSilencerTest, TakesThePopUpFromClassesThatHaveItAndGivesItBack) {
  const TemporaryDevice device;
  ASSERT_TRUE(IsOk(DeviceKey(kPopsUp).Write("Options", 13u)));
  ASSERT_TRUE(IsOk(DeviceKey(kStaysQuiet).Write("Options", 5u)));
  ASSERT_TRUE(IsOk(BackupKey(kStaysQuiet).Write("Options", 13u)));

  NotificationSilencer silencer;
  silencer.Silence();
  EXPECT_EQ(DeviceKey(kPopsUp).ReadDword("Options"), 5u);
  EXPECT_EQ(BackupKey(kPopsUp).ReadDword("Options"), 13u);
  EXPECT_EQ(DeviceKey(kStaysQuiet).ReadDword("Options"), 5u);
  EXPECT_FALSE(BackupKey(kStaysQuiet).Exists());
  EXPECT_EQ(BackupKey().ReadDword("BACKUP"), 1u);

  silencer.Restore();
  EXPECT_EQ(DeviceKey(kPopsUp).ReadDword("Options"), 13u);
  EXPECT_FALSE(BackupKey(kPopsUp).Exists());
  EXPECT_EQ(BackupKey().ReadDword("BACKUP"), 0u);
}

}  // namespace
}  // namespace torvi
