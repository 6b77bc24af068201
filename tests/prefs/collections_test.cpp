/*
 * Runs the preference collections end to end: a test puts preference, override or language files
 * on the fixture's device, restarts, and reads the values back through the collections. Written
 * values live in memory until PrefsManager commits them, so a test that wants them on the device
 * commits first and fetches the collections through Get() after the restart. Scale is the usual
 * probe, and it reads 100 where nothing sets it. The last test needs no device and checks how
 * pairs of mode and setting map to rows of the display table.
 */
#include "foundation/strings/ascii.h"
#include "platform/registry/registry.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/collections/dev_tools_prefs.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/collections/file_prefs.h"
#include "prefs/collections/font_color_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/collections/viewer_prefs.h"
#include "prefs/language/message_dialog.h"
#include "prefs/prefs_string_ids.h"
#include "prefs/site_prefs.h"
#include "prefs/user_agent.h"
#include "support/prefs_test.h"

namespace torvi {
namespace {

using enum OverrideSource;
using namespace std::string_view_literals;

class Prefs : public PrefsTest {
 protected:
  // The file must be in place before Restart, because preferences are loaded at start. A test that
  // needs two files writes the first directly to device_ and the last one through here, so both
  // load in the same start.
  void StartWith(WideView name, std::string_view content) {
    device_.WriteFile(name, content, Folder::Home);
    Restart();
  }

  // ASSERT_EQ returns from this helper only. After a failed commit the restart is skipped, but the
  // calling test goes on with its next line.
  void CommitAndRestart() {
    ASSERT_EQ(PrefsManager::Get().Commit(), STATUS_OK);
    Restart();
  }

  // An empty host asks for the global value. A named host gets its override, or the global value
  // if no active override matches.
  static int Scale(WideView host = {}) { return DisplayPrefs::Get().Integer(DisplayPref::Scale, host); }
  // Hands back the status instead of asserting, so a test can also expect a refusal.
  static Status OverrideScale(WideView host, int scale, OverrideSource source = User) {
    return DisplayPrefs::Get().WriteIntegerOverride(host, DisplayPref::Scale, scale, source);
  }
};

// The levels stack from torvirc over the user's own value to torvirc.fixed: 50 gives way to 70,
// and 70 to 90.
TEST_F(Prefs, ThreeLevelsSurviveARestart) {
  StartWith(u"torvirc", "[User Prefs]\nScale=50\nMinimum Font Size=11\n");
  EXPECT_EQ(Scale(), 50);
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Scale, 70), STATUS_OK);
  CommitAndRestart();
  EXPECT_EQ(Scale(), 70);
  // The user wrote Scale alone, so the other key of torvirc must still show through at 11.
  EXPECT_EQ(DisplayPrefs::Get().Integer(DisplayPref::MinimumFontSize), 11);
  // The user's 70 is still stored from the commit above, so reading 90 shows that the fixed file
  // outranks it.
  StartWith(u"torvirc.fixed", "[User Prefs]\nScale=90\n");
  EXPECT_EQ(Scale(), 90);
}

TEST_F(Prefs, AFixedKeyCannotBeChangedInAnyWay) {
  // Written before the fixed file, so that an override for a fixed key is already there when both
  // are loaded.
  device_.WriteFile(u"override.ini", "[Overrides]\na.org=\n[a.org]\nUser Prefs|Scale=30\n", Folder::Home);
  StartWith(u"torvirc.fixed",
            "[User Prefs]\nScale=90\nLocal CSS File=x\nCache Directory4=\\Temp\\c\n[Colors]\nLink=#010203\n");
  EXPECT_EQ(DisplayPrefs::Get().Write(DisplayPref::Scale, 70), STATUS_ACCESS_DENIED);
  EXPECT_EQ(OverrideScale(u"a.org", 70, Downloaded), STATUS_ACCESS_DENIED);
  // The global 90 holds for the host as well, neither the 30 from the override file nor the 70
  // just refused.
  EXPECT_EQ(Scale(u"a.org"), 90);
  EXPECT_EQ(FilePrefs::Get().WriteFileOverride(u"a.org", FilePref::LocalCss, u"y", User), STATUS_ACCESS_DENIED);
  EXPECT_EQ(FontColorPrefs::Get().WriteColorOverride(u"a.org", ColorPref::Link, 0, User), STATUS_ACCESS_DENIED);
  // A folder still moves for the session; the fixed path comes back at the next start.
  EXPECT_EQ(FolderManager::Get().GetFolder(Folder::Cache), u"\\Temp\\c\\");
  EXPECT_EQ(FilePrefs::Get().WriteDirectory(Folder::Cache, u"\\Temp\\d"), STATUS_OK);
  EXPECT_EQ(FolderManager::Get().GetFolder(Folder::Cache), u"\\Temp\\d\\");

  const std::vector<PrefsListEntry> list = PrefsManager::Get().GetPreferenceList(true);
  // The terms add up to 486 entries. Listing one more preference changes the total, so a term has
  // to change with it.
  EXPECT_EQ(list.size(), 98u + 222 + 38 + 15 + 3 + 33 + 34 + 4 + 38 + 1);  // and the key file of the password store
  // Counts the entries whose changeable is false. They are the four keys named in torvirc.fixed;
  // the cache folder is among them even though it could be moved for the session.
  EXPECT_EQ(std::ranges::count(list, false, &PrefsListEntry::changeable), 4);
  CommitAndRestart();
  EXPECT_EQ(FolderManager::Get().GetFolder(Folder::Cache), u"\\Temp\\c\\");
}

// The debugging connection and the viewers are the same for every host.
TEST_F(Prefs, SomeCollectionsTakeNoHostOverrides) {
  StartWith(u"override.ini",
            "[Overrides]\na.org=\n[a.org]\nDeveloper Tools|Proxy Port=9000\nUser Prefs|Source Viewer=x.exe\n");
  // The host is listed and its section is well formed, yet 9000 must not get through: 7001 is the
  // value without an override.
  EXPECT_EQ(DevToolsPrefs::Get().Integer(DevToolsPref::ProxyPort, u"a.org"), 7001);
  EXPECT_EQ(ViewerPrefs::Get().String(ViewerStringPref::SourceViewer, u"a.org"), u"write.exe");
  PrefsManager& manager = PrefsManager::Get();
  // The refusal is STATUS_NOT_FOUND and not STATUS_ACCESS_DENIED: to an override these keys do not
  // exist, whereas a fixed key exists but may not change.
  EXPECT_EQ(manager.WriteOverrideByName(u"b.org", "Developer Tools", "Proxy Port", u"9000", User), STATUS_NOT_FOUND);
  EXPECT_EQ(manager.WriteOverrideByName(u"b.org", "User Prefs", "Plugin Path", u"\\Temp\\", User), STATUS_NOT_FOUND);
  EXPECT_EQ(DevToolsPrefs::Get().Integer(DevToolsPref::ProxyPort, u"b.org"), 7001);
  // A refused write must leave nothing behind, not even an empty entry for the host.
  EXPECT_EQ(manager.GetHostOverrideStatus(u"b.org", true), HostOverrideStatus::None);
}

TEST_F(Prefs, ADamagedFileLosesNoOtherSetting) {
  // The sv suffix matters: the text contains a zero byte, and a view made from a plain literal
  // would end there. The other damage is a host without an equals sign, a section header without
  // its bracket and a last line cut short. b.org must still be listed and still get its 40.
  device_.WriteFile(u"override.ini",
                    "[Overrides]\na.org=\n\xFF\xFE\x00junk\nb.org\n[a.org]\nUser Prefs|Scale=30\n=\n[b.org\n"
                    "User Prefs|Scale=40\nUser Prefs|Sca"sv,
                    Folder::Home);
  // The unclosed Colors header still opens its section and the text after the second User Prefs
  // header is ignored, so Link and Minimum Font Size are found where they belong.
  StartWith(u"torvi.ini",
            "\xEF\xBB\xBFTorvi Preferences version 2.1\n[User Prefs]\nScale=50\n\xC3\n\"\n=7\nbare\n[Colors\n"
            "Link=#010203\n\x80\x80\x80=\x80\n[User Prefs]   trailing\nMinimum Font Size=11\nHome U");
  // Run once on the damaged files and once on the files as the commit rewrote them, since a
  // setting could survive the reading and be lost in the writing.
  const auto expect_every_setting = [&] {
    EXPECT_EQ(Scale(), 50);
    EXPECT_EQ(DisplayPrefs::Get().Integer(DisplayPref::MinimumFontSize), 11);
    // Red sits in the lowest byte of a colour, so #010203 becomes 0x030201.
    EXPECT_EQ(FontColorPrefs::Get().GetColor(ColorPref::Link), 0x030201u);
    EXPECT_EQ(Scale(u"a.org"), 30);
    EXPECT_EQ(Scale(u"b.org"), 40);
  };
  expect_every_setting();
  // One global value and one host override are changed, so that the commit has something to save
  // of either kind.
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::DocumentMode, 0), STATUS_OK);
  ASSERT_EQ(OverrideScale(u"c.org", 60), STATUS_OK);
  CommitAndRestart();
  expect_every_setting();
  EXPECT_EQ(DisplayPrefs::Get().Integer(DisplayPref::DocumentMode), 0);
  EXPECT_EQ(Scale(u"c.org"), 60);
}

TEST_F(Prefs, ValuesAreCheckedWhenWrittenByName) {
  // The columns are section, key, text written and text read back. Sections and keys match in any
  // case. A number that does not fit is adjusted: 123 becomes 120, and -30 becomes 20. A proxy
  // loses its scheme and path, and a list gets plain commas with the empty items dropped. In the
  // user agent the two line break characters and the é each turn into a space, which keeps the
  // value on one line. A font that is not available is replaced by one that is.
  const std::tuple<const char*, const char*, WideView, WideView> kCases[] = {
      {"user prefs", "max console messages", u"0x10", u"16"},
      {"User Prefs", "Scale", u"123", u"120"},
      {"User Prefs", "Scale", u"-30", u"20"},
      {"RM3", "fxf", u"4", u"0"},
      {"Performance", "Max Connections Server", u"9", u"6"},
      {"Proxy", "HTTP server", u" http://proxy:80/ ", u"proxy:80"},
      {"Proxy", "No Proxy Servers", u"a; b,,ftp://c", u"a,b,c"},
      {"Network", "IDNA White List", u"de:se", u":de:se:"},
      {"User Prefs", "Force Encoding", u"nonsense", u""},
      {"User Prefs", "Fallback HTML Encoding", u"CP1251", u"windows-1251"},
      {"User Prefs", "Custom User-Agent", u"a\r\né", u"a   "},
      {"Colors", "Link", u"#FF8000", u"#ff8000"},
      {"Colors", "Visited link", u"#00010A", u"#00010a"},
      {"Fonts", "H1", u"30,7,1,0,0,0,Arial", u"30,7,1,0,0,0,Liberation Sans"},
  };
  PrefsManager& manager = PrefsManager::Get();
  for (const auto& [section, key, written, stored] : kCases) {
    // Even a value that gets adjusted reports STATUS_OK, so a caller has to read it back to learn
    // what was stored.
    EXPECT_EQ(manager.WritePreferenceByName(section, key, written), STATUS_OK) << key;
    EXPECT_EQ(manager.GetPreferenceByName(section, key), stored) << key;
  }
  // Trailing letters make the whole text invalid; the leading 12 is not used. In the next check
  // Scale exists, but in another section, and the section is part of the name.
  EXPECT_EQ(manager.WritePreferenceByName("User Prefs", "Scale", u"12abc"), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(manager.WritePreferenceByName("Network", "Scale", u"100"), STATUS_NOT_FOUND);
  // This and the checks below read what the loop stored: #FF8000 arrives with red in the lowest
  // byte, and the encoding written as CP1251 heads the accepted character sets.
  EXPECT_EQ(FontColorPrefs::Get().GetColor(ColorPref::Link), 0x0080FFu);
  EXPECT_EQ(DisplayPrefs::Get().Rendering(2, RenderingSetting::Mcs), 500);
  EXPECT_EQ(NetworkPrefs::Get().String(NetworkStringPref::HttpAcceptCharset),
            u"windows-1251, utf-8, utf-16, iso-8859-1;q=0.6, *;q=0.1");
}

// Fonts, colours, files and folders are read by the key as the preference list spells it, and written by any spelling.
TEST_F(Prefs, FontsColorsAndFilesAreReadByTheirExactKeys) {
  PrefsManager& manager = PrefsManager::Get();
  const std::pair<std::string_view, std::string_view> kKeys[] = {{"Fonts", "Normal"},
                                                                 {"Colors", "Visited link"},
                                                                 {"User Prefs", "Browser CSS File"},
                                                                 {"User Prefs", "Skin Directory"}};
  for (const auto& [section, key] : kKeys) {
    EXPECT_TRUE(manager.GetPreferenceByName(section, key)) << key;
    // Lower case finds nothing here, although the key exists and the section is the same. Asking
    // for the default makes no difference.
    EXPECT_FALSE(manager.GetPreferenceByName(section, ToLowerAscii(key))) << key;
    EXPECT_FALSE(manager.GetPreferenceByName(section, ToLowerAscii(key), /*want_default=*/true)) << key;
  }
  ASSERT_EQ(manager.WritePreferenceByName("Colors", "visited LINK", u"#00010a"), STATUS_OK);
  // The odd spelling used for writing must reach the listed key and not create a second one beside
  // it.
  EXPECT_EQ(manager.GetPreferenceByName("Colors", "Visited link"), u"#00010a");
}

TEST_F(Prefs, DefaultsComeFromTheUsersLocale) {
  // The first language carries no weight and each later one drops by 0.1. The underscore becomes a
  // hyphen, and English is added at the end as the last resort.
  EXPECT_EQ(AcceptLanguageFor(u"de_DE,fr"), u"de-DE,fr;q=0.9,en;q=0.8");
  EXPECT_EQ(AcceptLanguageFor(u""), u"en");
  // A country's own endings are tried before the general ones. gb brings several of its own, and
  // us adds none to com, net and org.
  EXPECT_EQ(HostNameEndingsFor(u"DE"), u"de,com,net,org");
  EXPECT_EQ(HostNameEndingsFor(u"gb"), u"co.uk,com,org.uk,gov.uk,net,org");
  EXPECT_EQ(HostNameEndingsFor(u"us"), u"com,net,org");
}

// The device's proxy is what every scheme uses until the preference file names one of its own; the default shown for
// a key stays the device's.
TEST_F(Prefs, TheDevicesProxyServesEverySchemeUntilTheFileNamesOne) {
  // The device's proxy settings live in this registry key. They are filled in before StartWith so
  // that the start finds them.
  const platform::RegistryKey settings(platform::RegistryHive::CurrentUser,
                                       "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
  ASSERT_EQ(settings.Create(), STATUS_OK);
  ASSERT_EQ(settings.Write("ProxyEnable", uint32_t{1}), STATUS_OK);
  ASSERT_EQ(settings.Write("ProxyServer", std::string("proxy.example:3128")), STATUS_OK);
  StartWith(u"torvi.ini", "[Proxy]\nHTTP server=mine.example:8080\nUse FTP=0\n");
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  EXPECT_EQ(prefs.String(NetworkStringPref::HttpProxyServer), u"mine.example:8080");
  EXPECT_EQ(prefs.String(NetworkStringPref::HttpsProxyServer), u"proxy.example:3128");
  EXPECT_EQ(prefs.String(NetworkStringPref::FtpProxyServer), u"proxy.example:3128");
  // HTTPS is in use although the file never mentions it, because the device's proxy is enabled.
  // FTP is switched off by the file, yet its server still reads as the device's.
  EXPECT_EQ(std::tuple(prefs.Boolean(NetworkPref::UseHttpProxy), prefs.Boolean(NetworkPref::UseHttpsProxy),
                       prefs.Boolean(NetworkPref::UseFtpProxy)),
            std::tuple(true, true, false));
  // Asking for the default passes over mine.example, the value in force, and gives the device's
  // proxy.
  EXPECT_EQ(PrefsManager::Get().GetPreferenceByName("Proxy", "HTTP server", /*want_default=*/true),
            u"proxy.example:3128");
}

TEST_F(Prefs, TheMostSpecificHostWinsAlsoAfterARestart) {
  ASSERT_EQ(OverrideScale(u"example.org", 50), STATUS_OK);
  // Both sources now hold a value for the same host. The user's 50 has to win, although the
  // downloaded 60 was written later.
  ASSERT_EQ(OverrideScale(u"example.org", 60, Downloaded), STATUS_OK);
  ASSERT_EQ(OverrideScale(u"www.example.*", 70, Downloaded), STATUS_OK);
  // The second write must replace the first one's value within the same section; the saved text is
  // checked for that below.
  ASSERT_EQ(OverrideScale(u"www.example.*", 80, Downloaded), STATUS_OK);
  ASSERT_EQ(OverrideScale(u"off.net", 30), STATUS_OK);
  // Switching a host off keeps its override but stops it from applying, so off.net reads 100 and
  // not 30.
  ASSERT_TRUE(PrefsManager::Get().SetHostOverrideActive(u"off.net", false));
  // The loop's step commits and restarts, so the first pass checks the values in memory and the
  // second those loaded again. The step also runs after the second pass, so the file read below
  // has been saved.
  for (int run = 0; run < 2; ++run, CommitAndRestart()) {
    EXPECT_EQ(Scale(u"mail.example.org"), 50);
    // The longer pattern wins over example.org, even though it was downloaded and the other was
    // set by the user.
    EXPECT_EQ(Scale(u"www.example.org"), 80);
    // A host matches only from the start of a label: badexample.org ends in example.org as text
    // but is no subdomain of it.
    EXPECT_EQ(Scale(u"badexample.org"), 100);
    EXPECT_EQ(Scale(u"off.net"), 100);
  }
  const std::string downloaded = device_.ReadFile(u"override_downloaded.ini", Folder::Home);
  const size_t first = downloaded.find("[www.example.*]");
  EXPECT_NE(first, downloaded.npos);
  EXPECT_EQ(downloaded.find("[www.example.*]", first + 1), downloaded.npos) << downloaded;
  // Removes the user's layer alone, which uncovers the downloaded 60 for the same host.
  EXPECT_TRUE(PrefsManager::Get().RemoveOverrides(u"example.org", User));
  EXPECT_EQ(Scale(u"example.org"), 60);
  // a.example.org has no entry of its own; its status comes from example.org.
  EXPECT_EQ(PrefsManager::Get().GetHostOverrideStatus(u"a.example.org", false), HostOverrideStatus::DownloadedActive);
}

TEST_F(Prefs, AnInternationalHostKeepsOneSpelling) {
  // Knows a single encoded label, which is enough to have one host in two spellings. Text without
  // that label comes back unchanged.
  struct Decoding : PrefsUrlServices {
    WideString HostToUnicode(WideView host) const override {
      WideString decoded(host);
      // The encoded label is 13 characters long, and only those are replaced, so a subdomain in
      // front and the ending behind stay as they are.
      if (const size_t label = decoded.find(u"xn--bcher-kva"); label != decoded.npos)
        decoded.replace(label, 13, u"bücher");
      return decoded;
    }
  };
  Restart(std::make_unique<Decoding>());
  ASSERT_EQ(OverrideScale(u"xn--bcher-kva.de", 50), STATUS_OK);
  // The same host again: the new value has to update the first entry, whichever spelling that
  // entry is kept under.
  ASSERT_EQ(OverrideScale(u"xn--bcher-kva.de", 60), STATUS_OK);
  ASSERT_EQ(PrefsManager::Get().Commit(), STATUS_OK);
  // Restart takes ownership of the services, so a new object is needed here. CommitAndRestart
  // would not do, as it passes none.
  Restart(std::make_unique<Decoding>());
  EXPECT_EQ(Scale(u"bücher.de"), 60);
  // A page's address names its host in the form that the network uses.
  EXPECT_EQ(Scale(u"xn--bcher-kva.de"), 60);
  EXPECT_EQ(Scale(u"www.xn--bcher-kva.de"), 60);
  EXPECT_EQ(Scale(u"xn--bcher-kva.com"), 100);
}

TEST_F(Prefs, ASitePreferenceFileDisclosesAllAndSetsOnlyWhatItMay) {
  // Gives the CLEAN attribute below something to remove: at the end Scale is back at 100.
  ASSERT_EQ(OverrideScale(u"a.org", 50, Downloaded), STATUS_OK);
  SitePrefs file;
  const auto start = [&](WideView name, std::vector<SitePrefs::Attribute> attributes) {
    file.StartElement(name, attributes);
  };
  // Element names are accepted in any case. Until the host element ends, preferences belong to
  // a.org.
  start(u"HOST", {{u"name", u"a.org"}, {u"CLEAN", u"1"}});
  start(u"section", {{u"name", u"User Prefs"}});
  start(u"pref", {{u"name", u"MINIMUM FONT SIZE"}, {u"value", u"20"}});
  // With two name attributes it must not be possible to show one key and set the other. Neither
  // takes effect: the font size stays 20 and not 25.
  start(u"pref", {{u"name", u"Scale"}, {u"name", u"Minimum Font Size"}, {u"value", u"25"}});
  start(u"pref", {{u"name", u"Scale"}, {u"value", u"30"}});
  // The line break must not turn into a second override line that sets Scale to 40.
  start(u"pref", {{u"name", u"Local CSS File"}, {u"value", u"x\nUser Prefs|Scale=40"}});
  // Ends the host's scope, so the next preference applies to all sites.
  file.EndElement(u"host");
  start(u"pref", {{u"name", u"Document Mode"}, {u"value", u"0"}});
  // The text is taken before Apply, since it is what the user is asked. The change for all sites
  // comes first, and the host ends the text.
  EXPECT_THAT(ToUtf8(file.Question()), testing::ContainsRegex("ALL sites:\nDocument Mode = 0\n.*a.org$"));

  // There is no commit between this and the restart, so Apply itself must have saved the changes.
  ASSERT_EQ(file.Apply(), STATUS_OK);
  Restart();
  EXPECT_EQ(DisplayPrefs::Get().Integer(DisplayPref::MinimumFontSize, u"a.org"), 20);
  EXPECT_EQ(DisplayPrefs::Get().Integer(DisplayPref::DocumentMode), 0);
  EXPECT_EQ(Scale(u"a.org"), 100);
}

TEST_F(Prefs, TrustedProtocolsAndFilesAreRead) {
  // The first two fields of a protocol end at commas and the rest is the application, so its own
  // comma survives as a,b. The entry x has one field, and no protocol is found for it.
  StartWith(u"torvi.ini",
            "[Trusted Protocols]\nmailto=1, 1, a,b\nx=2\n"
            "[User Prefs]\nBrowser CSS File=\\Temp\\missing.css\nTorvi Directory=\\Temp\\home\n");
  const TrustedProtocol* mail = DocPrefs::Get().FindTrustedProtocol(u"mailto");
  ASSERT_TRUE(mail);
  EXPECT_EQ(std::tie(mail->mode, mail->option, mail->application),
            std::tuple(TrustedProtocol::Mode::HandToDevice, true, u"a,b"));
  EXPECT_FALSE(DocPrefs::Get().FindTrustedProtocol(u"x"));

  FilePrefs& files = FilePrefs::Get();
  // The named style sheet is not on the device, so the default file is used.
  EXPECT_EQ(files.GetFile(FilePref::BrowserCss), files.GetDefaultFile(FilePref::BrowserCss));
  // The history file has no path of its own and follows the home folder. Resetting that folder
  // moves it back to the data folder.
  EXPECT_EQ(files.GetFile(FilePref::GlobalHistory), u"\\Temp\\home\\global.dat");
  EXPECT_TRUE(files.ResetDirectory(Folder::Home));
  EXPECT_EQ(files.GetFile(FilePref::GlobalHistory), Concat(kDataFolder, u"global.dat"));
}

// A reset gives the built-in default for the rest of the session, also where a lower file names the key.
TEST_F(Prefs, AResetFileOrFolderTakesItsDefault) {
  // The lower file names the same two keys, so a reset that merely dropped the user's value would
  // uncover these paths.
  device_.WriteFile(u"torvirc", "[User Prefs]\nGlobal History File=\\Temp\\site.dat\nDownload Directory=\\Temp\\site\n",
                    Folder::Home);
  StartWith(u"torvi.ini", "[User Prefs]\nGlobal History File=\\Temp\\mine.dat\nDownload Directory=\\Temp\\mine\n");
  FilePrefs& files = FilePrefs::Get();
  FolderManager& folders = FolderManager::Get();
  ASSERT_EQ(files.GetFile(FilePref::GlobalHistory), u"\\Temp\\mine.dat");
  ASSERT_EQ(folders.GetFolder(Folder::Download), u"\\Temp\\mine\\");
  EXPECT_TRUE(files.ResetFile(FilePref::GlobalHistory));
  EXPECT_EQ(files.GetFile(FilePref::GlobalHistory), files.GetDefaultFile(FilePref::GlobalHistory));
  EXPECT_TRUE(files.ResetDirectory(Folder::Download));
  EXPECT_EQ(folders.GetFolder(Folder::Download),
            *files.ReadPreferenceText({PrefsSectionId::UserPrefs, "Download Directory"}, true, {}));
  // The check above compares with the reported default, which could itself have come from the
  // lower file; this one rules that out.
  EXPECT_NE(folders.GetFolder(Folder::Download), u"\\Temp\\site\\");
}

TEST_F(Prefs, AnotherLanguageFallsBackOnEnglishAndShowsInTheUserAgent) {
  EXPECT_EQ(BuildUserAgentString(), "Torvi/9.5 (Microsoft Windows; PPC; Torvi Mobi/1000; U; en)");
  // The charset line decides how the bytes are read, so 0xDF becomes ß; then the escapes \n and
  // \x41 in the value are decoded to a line break and an A. 0x4D2 equals 1234, the id that is
  // looked up below.
  device_.WriteFile(u"de.lng",
                    "[Info]\nCharset=latin1\nLanguage=de\n[Translation]\n-49558665=\"Gro\xDF\\n\\x41\"\n"
                    "0x4D2=hexadecimal\n1235=decimal\n",
                    Folder::Language);
  // The new language takes effect at once: the lookups follow without a restart.
  ASSERT_EQ(FilePrefs::Get().WriteFile(FilePref::Language, ResolvePath(u"de.lng", Folder::Language)), STATUS_OK);
  EXPECT_EQ(GetLanguageString(static_cast<StringId>(-49558665)), u"Groß\nA");
  // Ids are decimal: a key written in hexadecimal names no text.
  EXPECT_EQ(GetLanguageString(static_cast<StringId>(1234)), u"");
  EXPECT_EQ(GetLanguageString(static_cast<StringId>(1235)), u"decimal");
  // The German file has no text under this id, so the English one answers.
  EXPECT_EQ(GetLanguageString(kStringKeyPageUp), u"Page Up");

  ASSERT_EQ(NetworkPrefs::Get().WriteIntegerOverride(u"a.org", NetworkPref::SpoofUserAgentId, 5, User), STATUS_OK);
  // The override for a.org also covers its subdomain. The language in the string is now de, taken
  // from the loaded file.
  EXPECT_EQ(BuildUserAgentString(u"www.a.org"), "Mozilla/4.0 (compatible; MSIE 6.0; Microsoft Windows; de)");
}

// Read from the file, an identity outside the first three is the browser's own, and the value reads back so; one
// written while the browser runs is kept, and for every host any but the two own forms names the other browser with
// ours after it.
TEST_F(Prefs, AGlobalIdentityFromTheFileIsNarrowedButOneWrittenWhileRunningIsKept) {
  for (const int identity : {0, 4, 5, 6}) {
    // Each round replaces the whole file, and the values written below are never committed, so no
    // round affects the next.
    StartWith(u"torvi.ini", "[User Agent]\nSpoof UserAgent ID=" + std::to_string(identity) + "\n");
    EXPECT_EQ(NetworkPrefs::Get().Integer(NetworkPref::SpoofUserAgentId), 1) << identity;
    EXPECT_EQ(BuildUserAgentString(u"a.org"), "Torvi/9.5 (Microsoft Windows; PPC; Torvi Mobi/1000; U; en)") << identity;
    // Going by way of 2 makes the next write a real change, away from a value that is neither the
    // file's nor the narrowed 1.
    ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::SpoofUserAgentId, 2), STATUS_OK);
    ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::SpoofUserAgentId, identity), STATUS_OK);
    EXPECT_EQ(NetworkPrefs::Get().Integer(NetworkPref::SpoofUserAgentId), identity);
    EXPECT_EQ(BuildUserAgentString(), "Mozilla/4.0 (compatible; MSIE 6.0; Microsoft Windows; en) Torvi 9.5")
        << identity;
  }
}

// The dialog's text is the given message, an empty line and the standard text; its answer depends on its buttons.
TEST_F(Prefs, AMessageDialogJoinsItsTextsAndAnswersByItsButtons) {
  // Nothing here registers the presenter, so creating it is enough for it to receive the dialogs
  // until it goes out of scope.
  struct Presenter : MessageDialogPresenter {
    bool Present(DocumentTab*, const Request& request) override {
      shown.push_back(request.message);
      return agree;
    }
    std::vector<NarrowString> shown;
    bool agree = true;
  } presenter;
  constexpr StringId kMissing{0x12345678};
  // An id of zero adds nothing. An id without a text still adds the empty line, hence the trailing
  // breaks after Sure. With neither message nor id the dialog shows the product's name.
  const std::tuple<WideView, StringId, std::string_view> kTexts[] = {{u"Sure", kStringKeyPageUp, "Sure\n\nPage Up"},
                                                                     {u"Sure", StringId{}, "Sure"},
                                                                     {u"Sure", kMissing, "Sure\n\n"},
                                                                     {u"", kStringKeyPageUp, "Page Up"},
                                                                     {u"", StringId{}, "Torvi"}};
  for (const auto& [message, id, shown] : kTexts) {
    ShowMessageDialog(nullptr, {.message_id = id, .message = WideString(message)});
    EXPECT_EQ(presenter.shown.back(), shown);
  }

  using enum DialogAnswer;
  using Kind = DialogKind;
  // The columns are the kind, the answer when the presenter agrees and the answer when it does
  // not. The single-button kind has two answers as well.
  const std::tuple<DialogKind, DialogAnswer, DialogAnswer> kAnswers[] = {
      {Kind::Ok, Ok, Cancel},           {Kind::OkCancel, Ok, Cancel}, {Kind::AbortRetryIgnore, Retry, Ignore},
      {Kind::YesNoCancel, Yes, Cancel}, {Kind::YesNo, Yes, No},       {Kind::RetryCancel, Retry, Ignore}};
  for (const auto& [kind, positive, negative] : kAnswers) {
    presenter.agree = true;
    EXPECT_EQ(ShowMessageDialog(nullptr, {.kind = kind}), positive);
    presenter.agree = false;
    EXPECT_EQ(ShowMessageDialog(nullptr, {.kind = kind}), negative);
  }
}

// The device's language picks the language file, as long as the device has that file.
TEST_F(Prefs, TheDevicesLanguageChoosesTheLanguageFileWhenItIsThere) {
  // This mapping looks at the language number alone; whether the file exists is not its concern.
  // Languages without a file of their own get english.lng.
  const std::pair<uint16_t, std::u16string_view> names[] = {
      {0x0C0A, u"es-ES.lng"}, {0x0807, u"english.lng"}, {0x2401, u"ar.lng"}, {0x0001, u"english.lng"}};
  for (const auto& [language, name] : names) EXPECT_EQ(LanguageFileNameForUiLanguage(language), name) << language;

  const char* saved = std::getenv("LC_ALL");
  // The text is copied because the pointer from getenv may no longer be valid once setenv has run.
  const std::optional<std::string> saved_value = saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  Restart();
  // de.lng does not exist yet, so this start has to settle for English although the locale is
  // German.
  const WideString english = FilePrefs::Get().GetDefaultFile(FilePref::Language);
  device_.WriteFile(u"de.lng", "[Info]\nLanguage=de\n[Translation]\n-1761824677=Seite hoch\n", Folder::Language);
  Restart();
  const WideString german = FilePrefs::Get().GetDefaultFile(FilePref::Language);
  const WideString page_up = GetLanguageString(kStringKeyPageUp);
  // The results were copied out first, so the variable is restored before the checks. If it was
  // unset before, it is removed and not left empty.
  saved_value ? setenv("LC_ALL", saved_value->c_str(), 1) : unsetenv("LC_ALL");

  EXPECT_TRUE(english.ends_with(u"\\english.lng")) << ToUtf8(english);
  EXPECT_TRUE(german.ends_with(u"\\de.lng")) << ToUtf8(german);
  EXPECT_EQ(page_up, u"Seite hoch");
}

}  // namespace
}  // namespace torvi

namespace torvi {
namespace {

TEST(DisplayRows, ModeAndSettingPairsNameTheirRowOrAFixedOne) {
  const auto row = [](DisplayPref pref) { return static_cast<int>(pref); };
  EXPECT_EQ(row(RenderingModePrefIndex(1, RenderingSetting::Ape)), 61);
  // A mode or setting outside the table leads to row 26 and never to an index computed from it.
  EXPECT_EQ(row(RenderingModePrefIndex(4, RenderingSetting::Ape)), 26);
  EXPECT_EQ(row(RenderingModePrefIndex(0, static_cast<RenderingSetting>(41))), 26);
  EXPECT_EQ(row(RenderingModePrefIndex(3, static_cast<RenderingSetting>(-1))), 26);

  // The columns are mode, setting and expected row. Mode 0 starts at row 184 and mode 1 at row 5,
  // so setting 3 gives 184 + 3 = 187 and setting 4 gives 5 + 4 = 9. Pairs outside the table get
  // 184, which is also the proper row of the first pair.
  const std::tuple<int, int, int> kDisplayCases[] = {{0, 0, 184}, {0, 3, 187}, {1, 0, 5},   {1, 4, 9},
                                                     {2, 1, 184}, {0, 5, 184}, {1, 5, 184}, {-1, 0, 184}};
  for (const auto& [mode, setting, expected] : kDisplayCases)
    EXPECT_EQ(row(DisplayModePrefIndex(static_cast<DisplayMode>(mode), static_cast<DisplayModeSetting>(setting))),
              expected)
        << mode << "," << setting;
}

}  // namespace
}  // namespace torvi
