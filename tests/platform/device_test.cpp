/*
 * Runs the path, data folder, registry and program launching functions against a throwaway device
 * that the fixture makes anew for each test. Paths go from device form to host form and back, with
 * names matched against what is on the disk. The data folder is refreshed by setting the same root
 * a second time. The launch test builds on the other parts: its argument is a translated path, and
 * its program has to be mapped in the registry first.
 */
#include "platform/files/device.h"

#include <gmock/gmock.h>
#include <sys/wait.h>

#include <filesystem>

#include "platform/files/file_system.h"
#include "platform/registry/registry.h"
#include "platform/services/programs.h"
#include "support/temporary_device.h"

namespace torvi::platform {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

class DeviceTest : public testing::Test {
 protected:
  TemporaryDevice device_;
};

TEST_F(DeviceTest, TranslatesPaths) {
  device_.WriteFile(u"\\My Documents\\Notes\\A.txt", "a");
  const std::string host_path = device_.Root() + "/My Documents/Notes/A.txt";
  // The folder x does not exist: "x/.." is dropped from the text, while the names that remain take
  // the spelling found on the disk.
  EXPECT_EQ(ToHostPath("/my documents\\NOTES/x/..\\a.TXT"), host_path);
  EXPECT_EQ(ToDevicePath(host_path), "\\My Documents\\Notes\\A.txt");
  EXPECT_EQ(ToHostPath("\\home\\me\\a.html"), "/home/me/a.html");
  // The explicit length 12 keeps the zero character inside the view; a path holding one translates
  // to nothing instead of being cut to "\Temp\a".
  EXPECT_EQ(ToHostPath(std::string_view("\\Temp\\a\0.txt", 12)), "");
  EXPECT_EQ(fs::status(host_path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DeviceTest, FindsANameInAnotherCaseAfterTheFolderChanged) {
  device_.WriteFile(u"\\My Documents\\Notes\\A.txt", "a");
  const std::string folder = device_.Root() + "/My Documents/Notes";
  // A folder that has not changed for a while is read once for all the names looked for in it, until its time moves.
  const auto age = [&](std::chrono::minutes ago) {
    fs::last_write_time(folder, fs::file_time_type::clock::now() - ago);
  };
  age(std::chrono::minutes(60));
  EXPECT_EQ(ToHostPath("\\My Documents\\Notes\\a.TXT"), folder + "/A.txt");
  // A name that is not in the folder keeps the spelling asked for, so a new file can be created
  // under it.
  EXPECT_EQ(ToHostPath("\\My Documents\\Notes\\b.txt"), folder + "/b.txt");
  device_.WriteFile(u"\\My Documents\\Notes\\B.TXT", "b");
  // Each age is less than the one before, so the folder's time moves while still being old enough
  // for its listing to be kept.
  age(std::chrono::minutes(30));
  EXPECT_EQ(ToHostPath("\\My Documents\\Notes\\b.txt"), folder + "/B.TXT");
  fs::remove(folder + "/B.TXT");
  age(std::chrono::minutes(20));
  EXPECT_EQ(ToHostPath("\\my documents\\notes\\b.txt"), folder + "/b.txt");
  // Just changed, it is read again however its time stands.
  device_.WriteFile(u"\\My Documents\\Notes\\C.TXT", "c");
  EXPECT_EQ(ToHostPath("\\My Documents\\Notes\\c.txt"), folder + "/C.TXT");
}

TEST_F(DeviceTest, RefreshesOlderDataAndLeavesTheUsersFiles) {
  const fs::path staged = fs::canonical("/proc/self/exe").parent_path() / "data";
  fs::path source;
  for (const auto& entry : fs::recursive_directory_iterator(staged)) {
    if (entry.is_regular_file()) source = entry;
  }
  const WideString name = FromUtf8(source.lexically_relative(staged).string());
  const std::string shipped = device_.ReadFile(name, Folder::Resources);
  ASSERT_EQ(shipped.size(), fs::file_size(source));

  // The edited copy is newer than its source, so the refresh leaves it alone.
  device_.WriteFile(name, "edited", Folder::Resources);
  SetDeviceRoot(device_.Root());
  EXPECT_EQ(device_.ReadFile(name, Folder::Resources), "edited");

  device_.WriteFile(u"mine.txt", "mine", Folder::Resources);
  // One hour older than the source, the same copy now counts as outdated and is replaced.
  fs::last_write_time(device_.HostPath(name, Folder::Resources), fs::last_write_time(source) - std::chrono::hours(1));
  SetDeviceRoot(device_.Root());
  EXPECT_EQ(device_.ReadFile(name, Folder::Resources), shipped);
  EXPECT_EQ(device_.ReadFile(u"mine.txt", Folder::Resources), "mine");
}

TEST_F(DeviceTest, RegistryKeepsAnyNameAndText) {
  const RegistryKey key(RegistryHive::CurrentUser, "Software\\Torvi\\Test");
  EXPECT_FALSE(key.Exists());
  // Unescaped, "%41" could come back as "A", and the newline or the quote could end the value
  // early.
  ASSERT_EQ(key.Write("[a=b]", "two\nlines 100%41\""), STATUS_OK);
  ASSERT_EQ(key.Write("", 0xFFFFFFFFu), STATUS_OK);

  const RegistryKey same(RegistryHive::CurrentUser, "\\SOFTWARE\\torvi\\test\\");
  EXPECT_EQ(same.ReadString("[A=B]"), "two\nlines 100%41\"");
  EXPECT_EQ(same.ReadDword(""), 0xFFFFFFFFu);
  EXPECT_EQ(same.ReadString(""), std::nullopt);

  const RegistryKey parent(RegistryHive::CurrentUser, "Software\\Torvi");
  EXPECT_THAT(parent.SubkeyNames(), ElementsAre("Test"));
  ASSERT_EQ(parent.Delete(), STATUS_OK);
  EXPECT_FALSE(key.Exists());
  EXPECT_EQ(RegistryKey(RegistryHive::LocalMachine, "Software\\Torvi\\MemoryLimits").ReadDword("HeapLimit"),
            256u << 20);
}

TEST_F(DeviceTest, LaunchesOnlyMappedProgramsAndWithoutAShell) {
  // A shell would split this name at the blank and the semicolon and expand the $(c).
  const std::string arguments[] = {ToHostPath("\\Temp\\a b;$(c)")};
  EXPECT_EQ(LaunchProgram("touch", arguments), STATUS_NOT_FOUND);
  ASSERT_EQ(RegistryKey(RegistryHive::LocalMachine, kProgramsKey).Write("jbed.exe", "touch"), STATUS_OK);
  ASSERT_EQ(LaunchProgram("\\Windows\\jbed.exe", arguments), STATUS_OK);
  // The launched program runs on its own, so it has to end before its file is looked for.
  wait(nullptr);
  EXPECT_TRUE(StatHostPath(arguments[0]));
}

}  // namespace
}  // namespace torvi::platform
