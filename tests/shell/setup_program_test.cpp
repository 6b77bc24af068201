#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry/registry.h"
#include "running_browser.h"

namespace torvi {
namespace {

using platform::RegistryHive;
using platform::RegistryKey;

/// The installer, run as the device's installer runs it, with the user's answers on its console.
class SetupProgramTest : public RunningBrowser {
 protected:
  struct Outcome {
    int exit_code;
    std::string console;
  };

  Outcome RunSetup(const std::string& command, const std::string& answers = "", const std::string& locale = "C") {
    const std::string console = device_.Root() + "/setup-console.txt";
    const std::string line = "printf '" + answers + "' | TORVI_DEVICE='" + device_.Root() + "' LC_ALL=" + locale +
                             " '" + TORVI_SETUP_PROGRAM + "' " + command + " 2>'" + console + "'";
    const int status = std::system(line.c_str());
    std::ifstream file(console);
    std::stringstream text;
    text << file.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
  }

  static std::string HttpCommand() {
    return RegistryKey(RegistryHive::ClassesRoot, "\\http\\Shell\\Open\\Command").ReadString("").value_or("none");
  }

  std::string Registry() const { return device_.ReadFile(u"\\registry.txt"); }

  /// A browser of the carrier's, preinstalled in the device's ROM, is what the installer would replace.
  static void PreinstallCarrierBuild() {
    const RegistryKey info(RegistryHive::LocalMachine, "\\Software\\Torvi\\Info");
    ASSERT_TRUE(IsOk(info.Write("Prj", 1048u)));
    ASSERT_TRUE(IsOk(info.Write("ROM", 1u)));
  }
};

TEST_F(SetupProgramTest, ReplacingACarrierBuildAsksFirstAndThenClosesTheRunningBrowser) {
  Start();
  PreinstallCarrierBuild();
  const Outcome refused = RunSetup("install", "n\\n");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.console.find("This Torvi version will replace your preinstalled browser"), std::string::npos)
      << refused.console;
  EXPECT_FALSE(Robot().HasEnded());
  EXPECT_EQ(HttpCommand(), "none");

  const Outcome accepted = RunSetup("install", "y\\n");
  EXPECT_EQ(accepted.exit_code, 0) << accepted.console;
  EXPECT_TRUE(Robot().HasEnded());
  EXPECT_NE(HttpCommand().find("TorviL.exe"), std::string::npos);
}

// Only German as spoken in Germany gets the question in German.
TEST_F(SetupProgramTest, TheQuestionIsInGermanOnlyForGermany) {
  PreinstallCarrierBuild();
  const struct {
    std::string locale;
    std::string start;
  } kCases[] = {{"de_DE.UTF-8", "Diese Torvi Version"},
                {"de_CH.UTF-8", "This Torvi version"},
                {"de_AT", "This Torvi version"},
                {"fr_FR.UTF-8", "This Torvi version"}};
  for (const auto& [locale, start] : kCases) {
    const Outcome asked = RunSetup("install", "n\\n", locale);
    EXPECT_EQ(asked.exit_code, 1) << locale;
    EXPECT_EQ(asked.console.substr(0, 8 + start.size()), "Torvi 9\n" + start) << locale;
  }
}

TEST_F(SetupProgramTest, AnOrdinaryInstallationAsksNothingAndLeavesTheBrowserRunning) {
  Start();
  const Outcome installed = RunSetup("install");
  EXPECT_EQ(installed.exit_code, 0);
  EXPECT_EQ(installed.console, "");
  EXPECT_FALSE(Robot().HasEnded());
}

// After the browser is removed, the system browser has its schemes, file types and default-browser entry back, just
// as they were before the browser was installed.
TEST_F(SetupProgramTest, RemovalGivesTheSystemBrowserItsRegistrationsBack) {
  const RegistryKey default_browser(RegistryHive::LocalMachine, "\\Software\\Microsoft\\Shell\\Rai\\:DEFBROWSER");
  ASSERT_TRUE(IsOk(default_browser.Create()));
  ASSERT_TRUE(IsOk(RegistryKey(RegistryHive::ClassesRoot, "\\htmlfile\\DefaultIcon").Write("", "pie.exe,-7")));
  // The system browser's state as the device has it before the installation.
  ASSERT_TRUE(IsOk(RegistryKey(RegistryHive::ClassesRoot, "\\http\\Shell\\Open\\Command").Write("", "TorviL.exe")));
  ASSERT_EQ(RunSetup("uninstall").exit_code, 0);
  const std::string before = Registry();
  ASSERT_EQ(HttpCommand(), "iexplore.exe %1");
  EXPECT_EQ(default_browser.ReadString("0").value_or(""), "Pocket IE");
  EXPECT_EQ(default_browser.ReadDword("2").value_or(0), 1u);
  EXPECT_EQ(RegistryKey(RegistryHive::ClassesRoot, "\\ftp\\DefaultIcon").ReadString("").value_or(""), "pie.exe,-7");

  ASSERT_EQ(RunSetup("install").exit_code, 0);
  ASSERT_NE(HttpCommand().find("TorviL.exe"), std::string::npos);
  ASSERT_EQ(RunSetup("uninstall").exit_code, 0);
  EXPECT_EQ(Registry(), before);
}

// A device that lacks the system browser's icon and default-browser entry still gets every scheme and file type
// back, with the system browser's own icon; the default-browser key is not made up.
TEST_F(SetupProgramTest, RemovalWithoutIconOrDefaultBrowserKeyStillRestoresTheTypes) {
  ASSERT_TRUE(IsOk(RegistryKey(RegistryHive::ClassesRoot, "\\http\\Shell\\Open\\Command").Write("", "TorviL.exe")));
  ASSERT_EQ(RunSetup("uninstall").exit_code, 0);
  EXPECT_EQ(HttpCommand(), "iexplore.exe %1");
  for (const char* restored : {"\\http\\DefaultIcon", "\\wsp\\DefaultIcon", "\\icoimage\\DefaultIcon"})
    EXPECT_EQ(RegistryKey(RegistryHive::ClassesRoot, restored).ReadString("").value_or(""), "iexplore.exe,-1003")
        << restored;
  EXPECT_EQ(RegistryKey(RegistryHive::ClassesRoot, "\\xslfile\\Shell\\Open\\Command").ReadString("").value_or(""),
            "iexplore.exe file:%1");
  EXPECT_EQ(RegistryKey(RegistryHive::ClassesRoot, ".wmlc").ReadString("").value_or(""), "htmlfile");
  EXPECT_FALSE(RegistryKey(RegistryHive::LocalMachine, "\\Software\\Microsoft\\Shell\\Rai\\:DEFBROWSER").Exists());
  EXPECT_FALSE(RegistryKey(RegistryHive::ClassesRoot, "\\htmlfile\\DefaultIcon").Exists());
}

// Only the carrier's build that came in the device's ROM is worth a question.
TEST_F(SetupProgramTest, OnlyThePreinstalledCarrierBuildIsAskedAbout) {
  const RegistryKey info(RegistryHive::LocalMachine, "\\Software\\Torvi\\Info");
  const struct {
    uint32_t project;
    uint32_t rom;
    int exit_code;
  } kCases[] = {{1048, 0, 0}, {1053, 1, 0}, {1048, 2, 1}};
  for (const auto& [project, rom, exit_code] : kCases) {
    ASSERT_TRUE(IsOk(info.Write("Prj", project)));
    ASSERT_TRUE(IsOk(info.Write("ROM", rom)));
    const Outcome outcome = RunSetup("install", "n\\n");
    EXPECT_EQ(outcome.exit_code, exit_code) << project << " " << rom << outcome.console;
  }
}

// Another program that names the launcher only in other letters is not the browser's, and keeps its schemes.
TEST_F(SetupProgramTest, RemovalLeavesTheSchemesOfAnotherProgramAlone) {
  ASSERT_TRUE(IsOk(RegistryKey(RegistryHive::ClassesRoot, "\\http\\Shell\\Open\\Command").Write("", "torvil.EXE %1")));
  ASSERT_EQ(RunSetup("uninstall").exit_code, 0);
  EXPECT_EQ(HttpCommand(), "torvil.EXE %1");
}

}  // namespace
}  // namespace torvi
