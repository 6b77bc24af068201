#include "browsing/handoff/content_handoff.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "browsing/handoff/content_handoff_parts.h"
#include "browsing/handoff/drm_types.h"
#include "foundation/core/engine_globals.h"
#include "foundation/files/folder_manager.h"
#include "foundation/messages/ui_request.h"
#include "platform/com/com_types.h"
#include "platform/files/device.h"
#include "platform/registry/registry.h"
#include "platform/services/programs.h"
#include "platform/windows/copy_data.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "support/real_time_wait.h"
#include "url/url_api.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(DrmTypesTest, ReadsTheInnerTypeOfContentAndMessagesWithinTheBlock) {
  using namespace std::string_literals;
  struct Case {
    std::string_view mime_type;
    std::string data;
    const char* inner;  ///< Empty when none is found.
  };
  const std::string content = "\x01\x09\x03image/gifcid"s;
  const Case cases[] = {
      {kDrmContentType, content, "image/gif"},
      {kDrmContentType, "\x02\x09\x03image/gif"s, ""},  // another version
      {kDrmContentType, "\x01\x40\x03image/gif"s, ""},  // a type longer than the block
      {kDrmContentType, "\x01"s, ""},
      {kDrmMessageType, "--b\r\nContent-Type: application/vnd.oma.drm.content\r\n\r\n" + content + "\r\n--b--\r\n",
       "image/gif"},
      // Forward lock: the first part is the content itself, the second part names its type.
      {kDrmMessageType, "--b\r\nContent-type: image/png\r\n\r\nPNG\r\n--b\r\nContent-type: audio/amr\r\n\r\nx",
       "audio/amr"},
      {kDrmMessageType, "--b\r\nContent-type: image/png\r\n\r\nPNG", ""},
      {kDrmMessageType, "--b\r\nContent-type: application/vnd.oma.drm.content\r\nno body", ""},
      {kDrmMessageType, "no line break at all", ""},
      {"text/plain", content, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.data);
    const DrmTypes types = ReadDrmTypes(test.mime_type, Bytes(test.data));
    EXPECT_EQ(types.inner_type, test.inner);
    // Never more types than are known.
    EXPECT_EQ(types.count, *test.inner ? 2 : 1);
  }
}

TEST(HandoffBaseNameTest, KeepsOnlyTheLastSegment) {
  const std::pair<WideView, WideView> cases[] = {
      {u"app.jad", u"app.jad"}, {u"../../etc/passwd", u"passwd"}, {u"..\\..\\Windows\\x.dd", u"x.dd"},
      {u"..", u"download"},     {u"a/..", u"download"},           {u"", u"download"},
      {u"c:x.dd", u"cx.dd"},
  };
  for (const auto& [name, base] : cases) EXPECT_EQ(HandoffBaseName(name), base) << ToUtf8(name);
}

/// Records each dialog that the engine asks for.
struct RecordingDialogs final : UiRequestRunner {
  int RunUiRequest(Tab*, const UiRequest& request) override {
    shown.push_back(ToUtf8(request.second_text));
    icons.push_back(request.icon);
    return 0;
  }
  MessageHandler* GetReplyHandler(Tab&) override { return nullptr; }
  std::vector<std::string> shown;
  std::vector<MessageIcon> icons;
};

class ContentHandoffTest : public PageTest {
 protected:
  ContentHandoffTest() { EngineGlobals::Get().SetUiRequestRunner(&dialogs_); }
  ~ContentHandoffTest() override {
    protected_rest_.Open();
    EngineGlobals::Get().SetUiRequestRunner(nullptr);
  }

  /// Maps the device's program to a script that writes its arguments, one a line, to a file of its own.
  std::string MapRecorder(std::string_view program) {
    const std::string script = device_.Root() + "/" + std::string(program) + ".sh";
    std::ofstream(script)
        << "#!/bin/sh\nout=\"$0.args\"\n: > \"$out.part\"\n"
           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\nmv \"$out.part\" \"$out\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    EXPECT_EQ(
        platform::RegistryKey(platform::RegistryHive::LocalMachine, platform::kProgramsKey).Write(program, script),
        STATUS_OK);
    return script + ".args";
  }
  /// The lines that the recorder wrote; empty when it did not run within a few seconds.
  static std::vector<std::string> WaitForArguments(const std::string& file) {
    WaitInRealTime([&] { return std::filesystem::exists(file); });
    std::ifstream input(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(input, line);) lines.push_back(line);
    return lines;
  }
  /// The type and address that the test control last handled, read from the copy the browser loaded.
  static std::string HandlerRecord() {
    void* library = dlopen(TEST_CONTROL_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (!library) return "(the control is not loaded)";
    const auto record = reinterpret_cast<const char16_t* (*)()>(dlsym(library, "test_handler_record"));
    std::string text = record ? ToUtf8(record()) : "(the control keeps no record)";
    dlclose(library);
    return text;
  }
  static void SetViewerAction(std::string_view mime_type, ViewerAction action) {
    for (const auto& viewer : ViewerManager::Get().Viewers())
      if (viewer->mime_type == mime_type) viewer->action = action;
  }

  static constexpr size_t kProtectedRest = 150;
  RecordingDialogs dialogs_;
  std::atomic<bool> protected_sent_ = false;
  /// Set when the browser left a response that was still coming.
  std::atomic<bool> left_held_response_ = false;
  /// The rest of the protected content waits here.
  Gate protected_rest_;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    const std::string full = exchange.Path();
    const std::string path = full.substr(0, full.find('?'));
    if (path.starts_with("/protected")) {
      // A protected image: the header of its format first, then the rest once the test lets it go.
      const std::string first("\x01\x09\x03image/gifcid", 15);
      exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: application/vnd.oma.drm.content\r\nContent-Length: " +
                     std::to_string(first.size() + kProtectedRest) + "\r\n\r\n" + first);
      protected_rest_.Pass();
      // Set before the rest goes, so that nothing can see the whole body before it.
      protected_sent_ = true;
      exchange.Write(std::string(kProtectedRest, 'x'));
      return;
    }
    if (path.starts_with("/held")) {
      // A byte of the body, and the rest never, unless the browser goes first.
      exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: application/x-x509-ca-cert\r\nContent-Length: 100000\r\n\r\nx");
      left_held_response_ = exchange.WaitUntilClientLeaves(std::chrono::seconds(5));
      return;
    }
    if (path == "/page") return exchange.Respond("<title>the page</title>", "Content-Type: text/html\r\n");
    if (path.ends_with(".url")) {
      return exchange.Respond("[InternetShortcut]\r\nURL=" + server_.Address("/page") + "\r\n",
                              "Content-Type: application/internet-shortcut\r\n");
    }
    const std::string type = path.ends_with(".jad")  ? "text/vnd.sun.j2me.app-descriptor"
                             : path.ends_with(".dd") ? "application/vnd.oma.dd+xml"
                             : path.ends_with(".dr") ? "application/vnd.oma.drm.rights+xml"
                                                     : "application/x-x509-ca-cert";
    exchange.Respond("MIDlet-Name: x\n", "Content-Type: " + type + "\r\n");
  }};
};

TEST_F(ContentHandoffTest, TheJavaInstallerGetsTheAddressAsOneArgumentHoweverItIsWritten) {
  SetViewerAction("text/vnd.sun.j2me.app-descriptor", ViewerAction::InstallJava);
  const std::string recorded = MapRecorder("jbed.exe");
  for (const std::string path : {"/a/../../b/app.jad", "/x\"%20-foo%20\"y.jad", "/q.jad?a=\"b c\"&d=$(e);f"}) {
    SCOPED_TRACE(path);
    std::filesystem::remove(recorded);
    LoadUrl(server_.Address(path));
    const std::vector<std::string> arguments = WaitForArguments(recorded);
    const std::vector<std::string> expected = {"-DFile.maxStorageSize=20M", "-ginstall",
                                               ToUtf8(UrlApi::GetUrl(FromUtf8(server_.Address(path))).UniName())};
    EXPECT_EQ(arguments, expected);
  }
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(ContentHandoffTest, ARunningJavaInstallerTakesTheAddressItself) {
  const std::string recorded = MapRecorder("jbed.exe");
  std::u16string received;
  platform::CopyDataReceiver installer("Jbed_NativeUI", [&](std::u16string text) { received = std::move(text); });
  ASSERT_TRUE(installer.IsListening());
  EXPECT_EQ(ContentHandoffJad(u"http://example.com/app.jad"), STATUS_OK);
  WaitInRealTime([&] { return !received.empty(); });
  EXPECT_EQ(received, u"http://example.com/app.jad");
  EXPECT_FALSE(std::filesystem::exists(recorded));
}

TEST_F(ContentHandoffTest, TheDownloadAgentGetsDescriptorsAndRightsSavedUnderTheirBaseName) {
  const std::string recorded = MapRecorder("DownloadAgent.exe");
  struct Case {
    const char* path;
    const char* option;
    const char* file;
    int announced;  ///< A descriptor is announced to the user interface first; a rights object is not.
  };
  for (const Case& test : {Case{"/dl/%2E%2E%2F%2E%2E%2Fescape.dd", "dl", "escape.dd", 1},
                           Case{"/r/..%5C..%5Crights.dr", "xr", "rights.dr", 0}}) {
    SCOPED_TRACE(test.path);
    std::filesystem::remove(recorded);
    Tab().content_handoffs = 0;
    LoadUrl(server_.Address(test.path));
    const std::vector<std::string> arguments = WaitForArguments(recorded);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], test.option);
    const std::string expected = platform::ToHostPath(ToUtf8(ResolvePath(FromUtf8(test.file), Folder::Cache)));
    EXPECT_EQ(arguments[1], expected);
    EXPECT_EQ(device_.ReadFile(FromUtf8(test.file), Folder::Cache), "MIDlet-Name: x\n");
    EXPECT_EQ(Tab().content_handoffs, test.announced);
  }
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(ContentHandoffTest, WithNothingMappedTheUserIsTold) {
  SetViewerAction("text/vnd.sun.j2me.app-descriptor", ViewerAction::InstallJava);
  for (const char* path : {"/app.jad", "/x.dd", "/cert.crt"}) {
    SCOPED_TRACE(path);
    dialogs_.shown.clear();
    dialogs_.icons.clear();
    LoadUrl(server_.Address(path));
    Settle();
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_TRUE(dialogs_.shown[0].starts_with("No program on this device opens this content.")) << dialogs_.shown[0];
    EXPECT_EQ(dialogs_.icons[0], MessageIcon::Information);
  }
}

TEST_F(ContentHandoffTest, TheMimeDatabaseHandlerOfATypeLoadsItsAddress) {
  using platform::RegistryHive;
  using platform::RegistryKey;
  const std::string handler = "{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A54}";
  ASSERT_EQ(
      RegistryKey(RegistryHive::ClassesRoot, "CLSID\\" + handler + "\\InprocServer32").Write("", TEST_CONTROL_PATH),
      STATUS_OK);
  const RegistryKey type(RegistryHive::ClassesRoot, "MIME\\Database\\Content Type\\application/x-x509-ca-cert");
  ASSERT_EQ(type.Write("CLSID", handler), STATUS_OK);
  LoadUrl(server_.Address("/ca.crt"));
  Settle();
  EXPECT_EQ(HandlerRecord(), "application/x-x509-ca-cert " + server_.Address("/ca.crt"));
  EXPECT_TRUE(dialogs_.shown.empty());

  // The handler fetches the address itself, so the browser leaves the load as soon as the headers name the type.
  LoadUrl(server_.Address("/held.crt"));
  Settle();
  EXPECT_EQ(HandlerRecord(), "application/x-x509-ca-cert " + server_.Address("/held.crt"));
  WaitInRealTime([&] { return left_held_response_.load(); }, std::chrono::seconds(2));
  EXPECT_TRUE(left_held_response_);
  EXPECT_TRUE(dialogs_.shown.empty());

  // A shortcut goes to the handler of its type at its headers, when the device names one; otherwise the browser
  // opens its address itself.
  const RegistryKey shortcuts(RegistryHive::ClassesRoot, "MIME\\Database\\Content Type\\application/internet-shortcut");
  ASSERT_EQ(shortcuts.Write("CLSID", handler), STATUS_OK);
  LoadUrl(server_.Address("/link.url"));
  Settle();
  EXPECT_EQ(HandlerRecord(), "application/internet-shortcut " + server_.Address("/link.url"));
  EXPECT_NE(Title(), "the page");
  ASSERT_EQ(shortcuts.DeleteValue("CLSID"), STATUS_OK);
  LoadUrl(server_.Address("/other.url"));
  RunMessagesUntil([&] { return Title() == "the page"; });
  EXPECT_EQ(Title(), "the page");
  EXPECT_TRUE(dialogs_.shown.empty());

  // A class that cannot be made is reported once, with the system's words for what the failing step left: a class
  // that the registry does not name is not found.
  ASSERT_EQ(type.Write("CLSID", "{00000000-0000-0000-0000-00000000DEAD}"), STATUS_OK);
  LoadUrl(server_.Address("/other.crt"));
  Settle();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0], "Error: " + std::to_string(platform::REGDB_E_CLASSNOTREG) + "\n" + strerror(ENOENT));
  EXPECT_EQ(dialogs_.icons[0], MessageIcon::Error);
}

}  // namespace
}  // namespace torvi

namespace torvi {
namespace {

TEST_F(ContentHandoffTest, TheDrmAgentGetsProtectedContentAtItsFirstDataAndTheRestLoadsIntoItsFile) {
  const std::string agent = platform::ToHostPath("\\Windows\\LsOmaUi.dll");
  for (const std::string& name : {platform::ToHostPath("\\Windows\\LsOmaClient.dll"), agent})
    std::filesystem::copy_file(TEST_DRM_AGENT_PATH, name, std::filesystem::copy_options::overwrite_existing);
  using platform::RegistryHive;
  ASSERT_EQ(platform::RegistryKey(RegistryHive::ClassesRoot, "MIME\\Database\\Content Type\\image/gif")
                .Write("CLSID", "{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A54}"),
            STATUS_OK);

  // The window does not wait for the rest.
  LoadUrl(server_.Address("/protected/song.dcf"));
  std::string record;
  RunMessagesUntil([&] {
    void* library = dlopen(agent.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library) return false;
    record = reinterpret_cast<const char* (*)()>(dlsym(library, "test_drm_record"))();
    dlclose(library);
    return !record.empty();
  });
  EXPECT_FALSE(protected_sent_);
  protected_rest_.Open();
  const std::string file = ToUtf8(ResolvePath(u"song.dcf", Folder::Cache));
  EXPECT_EQ(record, file + "|application/vnd.oma.drm.content,image/gif|2|" + std::to_string(15 + kProtectedRest));
  // The embedder hears where the agent keeps it.
  ASSERT_EQ(Tab().downloads.size(), 1u);
  const DownloadRequest& notice = Tab().downloads[0];
  EXPECT_EQ(ToUtf8(notice.address), server_.Address("/protected/song.dcf"));
  EXPECT_EQ(ToUtf8(notice.suggested_name), "\\My Documents\\stored.dcf");
  EXPECT_EQ(notice.content_type, "application/vnd.oma.drm.content");
  EXPECT_EQ(notice.size, static_cast<int>(15 + kProtectedRest));
  EXPECT_EQ(notice.kind, DownloadRequest::Kind::SaveToFolder);
  EXPECT_EQ(ToUtf8(notice.folder), file);

  const Url url = UrlApi::GetUrl(FromUtf8(server_.Address("/protected/song.dcf")));
  RunMessagesUntil([&] { return protected_sent_ && !url.IsLoading(); });
  EXPECT_TRUE(url.IsLoaded());
  EXPECT_EQ(device_.ReadFile(u"song.dcf", Folder::Cache),
            std::string("\x01\x09\x03image/gifcid", 15) + std::string(kProtectedRest, 'x'));
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(ContentHandoffTest, ProtectedContentIsStoredWithItsTypeWhereAskedAndOpenedWhenAsked) {
  const std::string recorded = MapRecorder(".dcf");
  const WideString source = ResolvePath(u"song.part", Folder::Temp);
  const WideString stored = ResolvePath(u"song.dcf", Folder::Temp);
  device_.WriteFile(u"song.part", "the notes", Folder::Temp);
  // A type that would add header lines is refused, and nothing is touched.
  EXPECT_EQ(StoreDrmContent(source, stored, "audio/mpeg\r\nX-Rights: all", false), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(device_.ReadFile(u"song.part", Folder::Temp), "the notes");

  ASSERT_EQ(StoreDrmContent(source, stored, "audio/mpeg", false), STATUS_OK);
  EXPECT_EQ(device_.ReadFile(u"song.dcf", Folder::Temp), "Content-Type: audio/mpeg\r\n\r\nthe notes");
  EXPECT_EQ(device_.ReadFile(u"song.part", Folder::Temp), "the notes");
  EXPECT_FALSE(std::filesystem::exists(recorded));

  // A bare name, as the transfers give it, lies in the download folder; "../" leads nowhere else.
  device_.WriteFile(u"song.part", "more notes", Folder::Temp);
  ASSERT_EQ(StoreDrmContent(source, u"..\\..\\tune.dcf", "audio/mpeg", true), STATUS_OK);
  const std::string in_downloads = device_.HostPath(u"tune.dcf", Folder::Download);
  EXPECT_EQ(WaitForArguments(recorded), std::vector{in_downloads});
  EXPECT_EQ(device_.ReadFile(u"tune.dcf", Folder::Download), "Content-Type: audio/mpeg\r\n\r\nmore notes");
  // A file that is not there stores nothing.
  EXPECT_EQ(StoreDrmContent(u"\\Temp\\none.part", stored, "audio/mpeg", false), STATUS_ERROR);
}

}  // namespace
}  // namespace torvi
