#include <dlfcn.h>
#include <gmock/gmock.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "browsing/tabs/tab_manager.h"
#include "browsing/tabs/window_commander_manager.h"
#include "display/display_host.h"
#include "display/views/content_view_window.h"
#include "display/views/display_window.h"
#include "display/views/host_window_sink.h"
#include "display/views/input_method_bridge.h"
#include "display/views/plugin_window.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "foundation/files/file_object.h"
#include "foundation/services/ui_info.h"
#include "page_script.h"
#include "platform/kernel/message_window.h"
#include "platform/kernel/window_notifications.h"
#include "platform/registry/registry.h"
#include "platform/services/programs.h"
#include "plugin_window_host.h"
#include "plugins/activex/activex_content.h"
#include "plugins/activex/activex_host.h"
#include "plugins/activex/activex_module.h"
#include "plugins/activex/activex_params.h"
#include "plugins/activex/activex_site.h"
#include "plugins/activex/allowed_objects.h"
#include "plugins/activex/embedded_control_host.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/prefs_manager.h"
#include "script/es_context.h"
#include "script/es_engine.h"
#include "support/engine/engine_test.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "support/real_time_wait.h"

namespace torvi {
namespace {

using namespace std::string_literals;

constexpr std::string_view kControlClassId = "{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A53}";
/// The same control, describing only its default interface, or nothing, of its members.
constexpr std::string_view kInterfaceTypedControlClassId = "{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A56}";
constexpr std::string_view kUntypedControlClassId = "{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A55}";
constexpr std::string_view kHiddenControlClassId = "{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A57}";
constexpr std::string_view kBagControlClassId = "{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A58}";
constexpr std::string_view kStreamControlClassId = "{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A59}";
/// The same control, without an in-place object for windowless activation.
constexpr std::string_view kPaneControlClassId = "{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A5A}";
/// The same control, without a view to draw itself with.
constexpr std::string_view kViewlessControlClassId = "{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A5B}";
/// The outgoing interface of the test control's events.
constexpr platform::Guid kTestEventsIid = platform::MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A60}");

TEST(AllowedObjectsTest, ReadsSectionsFlagsAliasesAndMimeTypes) {
  AllowedObjectList list;
  ASSERT_EQ(list.Parse("\xEF\xBB\xBF"
                       "key=before any section\n"
                       "[ Player ]  # a comment\n"
                       "CLSID = {AAAAAAAA-0000-0000-0000-000000000001}\n"
                       "ALIAS={aaaaaaaa-0000-0000-0000-000000000002}\n"
                       "ALIAS=Player.Alias\n"
                       "ALLOW=url\n"
                       "ALLOW=object|embed\n"
                       "MIMETYPE=audio/x-one|audio/x-two\n"
                       "FILEEXTENTS=one\n"
                       "DESCRIPTION= plays \n"
                       "[Spaced\n"
                       "CLSID={BBBBBBBB-0000-0000-0000-000000000001}\n"
                       "ALLOW=object | embed\n"
                       "[Half]\n"
                       "CLSID={CCCCCCCC-0000-0000-0000-000000000001}\n"
                       "ALLOW=object| embed\n"
                       "[Anything]\n"
                       "CLSID=*\n"
                       "ALLOW=OBJECT\n"),
            STATUS_OK);
  ASSERT_EQ(list.Entries().size(), 3u);
  const AllowedObjectEntry& player = list.Entries()[0];
  EXPECT_EQ(player.name, u"Player");
  EXPECT_EQ(player.description, u"plays");
  EXPECT_EQ(player.allow, Bits(AllowFlag::Object) | Bits(AllowFlag::Embed));
  EXPECT_EQ(player.identifiers.size(), 3u);
  ASSERT_EQ(player.mime_types.size(), 2u);
  EXPECT_EQ(player.mime_types[0].second, u"one");
  EXPECT_FALSE(player.mime_types[1].second);
  EXPECT_EQ(list.FindByMimeType(u"AUDIO/X-TWO"), &player);
  EXPECT_EQ(list.FindById(u"{AAAAAAAA-0000-0000-0000-000000000002}"), &player);
  EXPECT_EQ(list.FindById(u"player.alias"), &player);
  EXPECT_EQ(list.FindById(u"AAAAAAAA-0000-0000-0000-000000000001"), nullptr);
  EXPECT_EQ(list.Entries()[1].name, u"Spaced");
  EXPECT_EQ(list.Entries()[1].allow, 0u);
  EXPECT_EQ(list.Entries()[2].allow, Bits(AllowFlag::Object));

  // A named class has its own usages; an unnamed one what "*" grants, and never EMBED or URL.
  EXPECT_TRUE(list.IsAllowed(u"{aaaaaaaa-0000-0000-0000-000000000001}", Bits(AllowFlag::Embed)));
  EXPECT_FALSE(list.IsAllowed(u"{AAAAAAAA-0000-0000-0000-000000000001}", Bits(AllowFlag::ScriptCreate)));
  EXPECT_TRUE(list.IsAllowed(u"{DDDDDDDD-0000-0000-0000-000000000001}", Bits(AllowFlag::Object)));
  EXPECT_FALSE(list.IsAllowed(u"{DDDDDDDD-0000-0000-0000-000000000001}", Bits(AllowFlag::Embed)));
  EXPECT_EQ(ParseAllowFlags("SCRIPTS"), Bits(AllowFlag::Scripting));
  EXPECT_EQ(ParseAllowFlags("axo"), Bits(AllowFlag::ScriptCreate) | Bits(AllowFlag::Scripting));
}

/// Gives the engine the windows that it asks the user interface for.
struct WindowMaker final : UiWindowListener {
  WindowMaker() { WindowCommanderManager::Get().SetUiWindowListener(this); }
  ~WindowMaker() override { WindowCommanderManager::Get().SetUiWindowListener(nullptr); }
  Status CreateUiWindow(WindowCommander& commander, const UiWindowRequest&) override {
    tabs.push_back(std::make_unique<TestTab>(Size{200, 200}, &commander));
    return STATUS_OK;
  }
  std::vector<std::unique_ptr<TestTab>> tabs;
};

class ActiveXTest : public PageTest {
 protected:
  PluginWindowHost window_host_;

  /// Registers the test control and allows it as `allow` says, then starts the engine again to read that.
  /// `more` is added to the allowed-objects file.
  void Install(const std::string& allow, const std::string& more = "") {
    CloseTab();
    RestartEngine([&] {
      using platform::RegistryHive;
      using platform::RegistryKey;
      for (const std::string_view id :
           {kControlClassId, kInterfaceTypedControlClassId, kUntypedControlClassId, kHiddenControlClassId,
            kBagControlClassId, kStreamControlClassId, kPaneControlClassId, kViewlessControlClassId}) {
        ASSERT_EQ(RegistryKey(RegistryHive::ClassesRoot, "CLSID\\" + std::string(id) + "\\InprocServer32")
                      .Write("", TEST_CONTROL_PATH),
                  STATUS_OK);
      }
      ASSERT_EQ(
          RegistryKey(RegistryHive::ClassesRoot, "Torvi.TestControl\\CLSID").Write("", std::string(kControlClassId)),
          STATUS_OK);
      device_.WriteFile(kAllowedObjectsFile,
                        "[Test control]\nCLSID=" + std::string(kControlClassId) + "\nALLOW=" + allow +
                            "\nMIMETYPE=application/x-torvi-control\n"
                            "[Described by its interface]\nCLSID=" +
                            std::string(kInterfaceTypedControlClassId) + "\nALLOW=" + allow +
                            "\n"
                            "[Undescribed]\nCLSID=" +
                            std::string(kUntypedControlClassId) + "\nALLOW=" + allow +
                            "\n"
                            "[Invisible at run time]\nCLSID=" +
                            std::string(kHiddenControlClassId) + "\nALLOW=" + allow +
                            "\n"
                            "[Kept in a bag]\nCLSID=" +
                            std::string(kBagControlClassId) + "\nALLOW=" + allow +
                            "\n"
                            "[Kept in a stream]\nCLSID=" +
                            std::string(kStreamControlClassId) + "\nALLOW=" + allow +
                            "\n"
                            "[Without a windowless object]\nCLSID=" +
                            std::string(kPaneControlClassId) + "\nALLOW=" + allow +
                            "\n"
                            "[Without a view]\nCLSID=" +
                            std::string(kViewlessControlClassId) + "\nALLOW=" + allow + "\n" + more,
                        Folder::UserPrefs);
    });
    OpenNewTab();
  }
  std::string Show(const std::string& script) {
    script_ = script;
    LoadUrl(server_.Address("/"));
    return Title();
  }

  /// Runs a script in the shown page to its end; its completion value as text.
  std::string Run(std::string_view script) { return RunPageScript(Doc(), script); }

  std::string script_;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/data") return exchange.Respond("streamed from the server", "Content-Type: text/plain\r\n");
    if (exchange.Path() == "/missing") return exchange.Respond("gone", {}, "404 Not Found");
    if (exchange.Path() == "/moved") return exchange.Respond("", "Location: /data\r\n", "302 Found");
    if (exchange.Path() == "/unchanged") return exchange.Respond("", {}, "304 Not Modified");
    if (exchange.Path() == "/tone.wav") return exchange.Respond("RIFF-and-samples", "Content-Type: audio/wav\r\n");
    if (exchange.Path() == "/tune.mid") return exchange.Respond("MThd-and-notes", "Content-Type: audio/midi\r\n");
    if (exchange.Path().starts_with("/sound"))
      return exchange.Respond(
          "<object id=s classid='CLSID:8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A53'><param name=url value=/" +
              exchange.Path().substr(7) + "><param name=greeting value=waited></object>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/next")
      return exchange.Respond(
          "<title>next " + exchange.head.substr(0, exchange.head.find(' ')) + " " + exchange.body + "</title><p id=n>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/pair")
      return exchange.Respond("<script>var c = new ActiveXObject('Torvi.TestControl');</script><iframe src=/></iframe>",
                              "Content-Type: text/html\r\n");
    if (exchange.Path() == "/framed")
      return exchange.Respond("<title>outer</title><iframe id=f src=/object></iframe>", "Content-Type: text/html\r\n");
    if (exchange.Path() == "/sized")
      return exchange.Respond(
          "<body style='margin:0'><div style='width:300px'>"
          "<object id=c classid='CLSID:8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A53' width=50% height=40></object>"
          "<object id=z classid='CLSID:8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A53' width=0 height=40></object>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/hidden")
      return exchange.Respond(
          "<object id=c classid='CLSID:8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A53' width=120 height=40>"
          "<param name=greeting value=shown></object>"
          "<object id=h classid='CLSID:8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A57' width=120 height=40>"
          "<param name=greeting value=hidden></object>"
          "<object id=b classid='CLSID:8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A58' width=120 height=40>"
          "<param name=greeting value=bagged></object>"
          "<object id=s classid='CLSID:8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A59' width=120 height=40>"
          "<param name=greeting value=streamed></object>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/pane")
      return exchange.Respond(
          "<body style='margin: 0'>"
          "<object id=p classid='CLSID:8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A5A' width=120 height=40></object><br>"
          "<object id=c classid='CLSID:8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A53' width=120 height=40></object><br>"
          "<object id=v classid='CLSID:8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A5B' width=120 height=40></object>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/placed")
      return exchange.Respond(
          "<body style='margin:0'><div id=top style='height:10px'></div>"
          "<object id=c classid='CLSID:8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A53' width=120 height=40></object>"
          "<div style='height:3000px'></div>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/clip.tvc")
      return exchange.Respond("clip data", "Content-Type: application/x-torvi-control\r\n");
    if (exchange.Path() == "/embed")
      return exchange.Respond("<embed id=e type=application/x-torvi-control greeting='from an attribute' src=clip>",
                              "Content-Type: text/html\r\n");
    if (exchange.Path() == "/based")
      return exchange.Respond(
          "<base href='http://elsewhere.test/dir/'>"
          "<object id=c classid='CLSID:8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A53' width=120 height=40></object>",
          "Content-Type: text/html\r\n");
    if (exchange.Path().starts_with("/object"))
      return exchange.Respond(
          "<object id=c classid='CLSID:8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A53' width=120 height=40>"
          "<param name=greeting value='from a param'><param name=COLOR value=blue>"
          "<object><param name=color value=nested></object><p id=fallback>fallback</object>",
          "Content-Type: text/html\r\n");
    exchange.Respond(
        "<title></title><script>var c; try { c = new ActiveXObject('Torvi.TestControl'); } catch (e) {"
        " c = 'threw ' + e; } document.title = c === undefined ? 'refused' : String(" +
            script_ + ");</script>",
        "Content-Type: text/html\r\n");
  }};
};

TEST_F(ActiveXTest, ScriptsMakeAnAllowedControlAndCallItsMembers) {
  Install("AXO");
  EXPECT_EQ(Show("[c.greeting, c.add(2, 3, 4), c.echo('back'), c.count, c[1], 1 in c, 5 in c].join()"),
            "hello,9,back,3,one,true,false");
  EXPECT_EQ(Show("(c.greeting = 'hi', c[2] = 'TWO', c.greeting + ' ' + c.item(2))"), "hi TWO");
  // Methods are the same function each time they are read.
  EXPECT_EQ(Show("c.add === c.add && c.self === c"), "true");
  EXPECT_EQ(Show("c.describe(1, 'a', null, undefined, c)"), "1,a,null,empty,control");
  // A script object that is no control's cannot be handed to one: the call throws before anything is called.
  EXPECT_EQ(Show("(function () { try { c.echo(function () {}); return 'called'; } catch (e) {"
                 " return e.code === DOMException.TYPE_MISMATCH_ERR ? 'type mismatch' : 'threw ' + e; } })()"),
            "type mismatch");
  // Results that are empty or null reach the script as such.
  EXPECT_EQ(Show("String(c.nothing()) + ',' + String(c.none())"), "undefined,null");
  // The control refuses an index it does not have, and the script hears of it.
  EXPECT_EQ(Show("(function () { try { c[7] = 'x'; return 'assigned'; } catch (e) { return 'refused'; } })()"),
            "refused");
  EXPECT_EQ(Show("c.unknownMember"), "undefined");
}

TEST_F(ActiveXTest, WhatAControlDescribesAsAPropertyIsReadAndAnythingElseIsAFunction) {
  Install("AXO");
  const std::string kinds = "[typeof c.greeting, typeof c.count, typeof c.add, typeof c.item, typeof c.navigate]";
  // "greeting" and "count" are properties, the latter inherited from the collection's interface; "item" is read with
  // an index, so it is called. The class's events describe "greeting" as a method, which the control does not serve.
  for (const auto& [id, expected] :
       {std::pair(kControlClassId, "string,number,function,function,function"),
        std::pair(kInterfaceTypedControlClassId, "string,number,function,function,function"),
        std::pair(kUntypedControlClassId, "function,function,function,function,function")}) {
    SCOPED_TRACE(id);
    const std::string make = "c = new ActiveXObject('" + std::string(id) + "'), ";
    EXPECT_EQ(Show("(" + make + kinds + ".join())"), expected);
    // A method is called, a property written, whatever the control tells of them; a function is the same each time.
    EXPECT_EQ(Show("(" + make +
                   "c.greeting = 'put', [c.add(2, 3), c.item(1), typeof c.greeting == 'function' ? c.greeting() :"
                   " c.greeting, c.add === c.add].join())"),
              "5,one,put,true");
  }
}

TEST_F(ActiveXTest, AControlsObjectKeepsWhatThePageGaveItForAsLongAsThePage) {
  Install("AXO");
  EXPECT_EQ(Show("(c.child.mark = 'kept', c.child !== c)"), "true");
  // Nothing of the page refers to the child's object any more, and it is kept all the same.
  EsEngine::Get().RunCollection();
  EXPECT_EQ(Run("c.child.mark"), "kept");
}

TEST_F(ActiveXTest, EachPageSeesAControlThroughItsOwnObject) {
  Install("AXO");
  script_ = "'inner'";
  LoadUrl(server_.Address("/pair"));
  // The frame's control hands back the outer page's control: the frame gets an object of its own for it, the same
  // one each time, while the outer page keeps its own.
  EXPECT_EQ(Run("var inner = frames[0].c; [inner.echo(c) === c, inner.echo(c) === inner.echo(c), c.echo(c) === c,"
                " inner.echo(c).greeting].join()"),
            "false,true,true,hello");
}

TEST_F(ActiveXTest, OnlyControlsAllowedForScriptsAreMadeWhateverThePluginSetting) {
  Install("OBJECT");
  EXPECT_EQ(Show("c"), "refused");
  Install("SCRIPTS");
  EXPECT_EQ(Show("c.greeting"), "hello");
  // The plug-in setting governs what elements show; a control that scripts make shows nothing.
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Plugins, 0), STATUS_OK);
  EXPECT_EQ(Show("c.greeting"), "hello");
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Plugins, 1), STATUS_OK);
  // Each call first tells the debugging console how many arguments it got.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Show("(function () { try { new ActiveXObject('Torvi.TestControl', 'server'); return 'made'; }"
                 " catch (e) { return 'threw ' + e; } })()"),
            "threw Server argument is not supported");
  EXPECT_EQ(Show("(function () { try { new ActiveXObject(); return 'made'; } catch (e) { return e.code; } })()"), "6");
  const std::string console = testing::internal::GetCapturedStderr();
  EXPECT_NE(console.find("ARGC: 2\n"), std::string::npos) << console;
  EXPECT_NE(console.find("ARGC: 0\n"), std::string::npos) << console;
}

// A class id text in braces is read as a class id only; any other text names a program. A section of the
// allowed-objects file may name its control by a program id among its aliases.
TEST_F(ActiveXTest, AClassIdTextInBracesIsNeverTakenForAProgramId) {
  constexpr std::string_view kUnregistered = "{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A99}";
  Install("AXO",
          "[Named by its program]\nCLSID=" + std::string(kUnregistered) + "\nALIAS=Torvi.TestControl\nALLOW=AXO\n");
  for (const std::string_view program : {"{Torvi.Braced}", "Torvi.Plain"})
    ASSERT_EQ(platform::RegistryKey(platform::RegistryHive::ClassesRoot, std::string(program) + "\\CLSID")
                  .Write("", std::string(kControlClassId)),
              STATUS_OK);
  Show("''");
  EXPECT_EQ(Run("[new ActiveXObject('{Torvi.Braced}'), new ActiveXObject('Torvi.Plain').greeting,"
                " new ActiveXObject('" +
                std::string(kUnregistered) + "').greeting].join()"),
            ",hello,hello");
}

TEST_F(ActiveXTest, AnOBJECTGetsItsControlWithItsParametersAndScriptsReachItThroughTheElement) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/object"));
  Settle();
  const std::string read =
      "var c = document.getElementById('c'); c.greeting + '|' + c.color + '|' + c.add(1, 2) + '|' + c.id";
  EXPECT_EQ(Run(read), "from a param|blue|3|c");
  // It is activated in place over its box, without a window of its own but with its host window as its site's, and
  // draws itself there.
  EXPECT_EQ(Run("c.activation"), "windowless 120x40, drawn");
  const Rect box = RectOf("c");
  EXPECT_EQ(PixelAt({box.x + 60, box.y + 20}), 0x0000FFu);
  // The stylus over it reaches it, in its own pixels, where it says that it draws: not in the strip along its right
  // edge that it leaves to the page.
  Click({box.x + 10, box.y + 5});
  Click({box.x + 110, box.y + 5});
  EXPECT_EQ(Run("c.pointer"), "down10,5+|up10,5");
  EXPECT_EQ(Run("c.greeting = 'set'; c.greeting"), "set");
  // The control takes the element's place: what it holds for browsers without it is not shown.
  EXPECT_EQ(ById("fallback").element_box(), nullptr);

  // Made for an OBJECT, but not for scripts.
  Install("OBJECT");
  LoadUrl(server_.Address("/object"));
  Settle();
  EXPECT_EQ(Run("String(document.getElementById('c').greeting)"), "undefined");
}

// A control has its client site, the host as its advise sink and its container's name before it is activated in
// place, gets its site once it is active, is then given its parameters and asked to show itself; one that is
// invisible at run time is never activated.
TEST_F(ActiveXTest, AControlIsActivatedBeforeItTakesItsParametersUnlessItIsInvisibleAtRunTime) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/hidden"));
  Settle();
  EXPECT_EQ(Run("document.getElementById('c').calls"),
            "site|advise|view advise|names:VYAXWND|extent|verb-5|with site|put:width|put:height|put:greeting|verb-1|"
            "rects 120x40");
  EXPECT_EQ(Run("document.getElementById('h').calls"),
            "site|advise|view advise|names:VYAXWND|with site|put:width|put:height|put:greeting|verb-1");
  EXPECT_EQ(Run("document.getElementById('h').activation"), "none");
  EXPECT_EQ(Run("document.getElementById('h').greeting"), "hidden");
  // One that reads its parameters from the bag starts afresh there and gets none through its properties, even when it
  // could also be kept in a stream; this one asks for its client site first.
  EXPECT_EQ(
      Run("document.getElementById('b').calls"),
      "site|init bag|load with site|advise|view advise|names:VYAXWND|extent|verb-5|with site|verb-1|rects 120x40");
  EXPECT_EQ(Run("document.getElementById('b').greeting"), "bagged");
  // One kept only in a stream starts afresh from it, before it has a client site, and takes its parameters through
  // its properties.
  EXPECT_EQ(Run("document.getElementById('s').calls"),
            "init stream|site|advise|view advise|names:VYAXWND|extent|verb-5|with site|put:width|put:height|"
            "put:greeting|verb-1|rects 120x40");
  EXPECT_EQ(Run("document.getElementById('s').greeting"), "streamed");
}

// When its page goes, a control is told to stop advising the host, loses its client site and then its site.
TEST_F(ActiveXTest, AControlThatGoesIsDisconnectedFromItsHost) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/object"));
  Settle();
  ASSERT_TRUE(HasElement("c"));
  CloseTab();
  void* library = dlopen(TEST_CONTROL_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  const auto record = reinterpret_cast<const char16_t* (*)()>(dlsym(library, "test_control_record"));
  const std::string calls = record ? ToUtf8(record()) : "(no record)";
  dlclose(library);
  EXPECT_TRUE(calls.starts_with("site|advise|view advise|names:VYAXWND|extent|verb-5|with site|")) << calls;
  EXPECT_TRUE(calls.ends_with("|verb-1|rects 120x40|view unadvise|unadvise|no site")) << calls;
}

/// A sink for the test control's events: it notes the text that each call brings.
class EventSink final : public platform::IDispatch {
 public:
  platform::HRESULT QueryInterface(const platform::Guid& iid, void** object) override {
    if (!object) return platform::E_POINTER;
    *object = iid == platform::IID_IUnknown || iid == platform::IID_IDispatch ? this : nullptr;
    if (!*object) return platform::E_NOINTERFACE;
    AddRef();
    return platform::S_OK;
  }
  uint32_t AddRef() override { return ++references; }
  uint32_t Release() override { return --references; }
  platform::HRESULT GetTypeInfoCount(uint32_t*) override { return platform::E_NOTIMPL; }
  platform::HRESULT GetTypeInfo(uint32_t, uint32_t, platform::ITypeInfo**) override { return platform::E_NOTIMPL; }
  platform::HRESULT GetIDsOfNames(const platform::Guid&, char16_t**, uint32_t, uint32_t, int32_t*) override {
    return platform::E_NOTIMPL;
  }
  platform::HRESULT Invoke(int32_t, const platform::Guid&, uint32_t, uint16_t, platform::DispParams* parameters,
                           platform::Variant*, platform::ExcepInfo*, uint32_t*) override {
    if (!parameters || parameters->argument_count != 1 || parameters->arguments[0].vt != platform::VT_BSTR)
      return platform::DISP_E_TYPEMISMATCH;
    heard += (heard.empty() ? u"" : u"|") + std::u16string(parameters->arguments[0].bstrVal);
    return platform::S_OK;
  }

  uint32_t references = 1;
  std::u16string heard;
};

/// Has the control call its event with `text`; how many sinks it called.
int32_t Fire(platform::IUnknown& control, const char16_t* text) {
  using namespace platform;
  IDispatch* dispatch = nullptr;
  if (Failed(control.QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return -1;
  char16_t name[] = u"fire";
  char16_t* names[] = {name};
  int32_t id = 0;
  Variant argument, result;
  argument.vt = VT_BSTR;
  argument.bstrVal = SysAllocString(text);
  DispParams parameters{.arguments = &argument, .argument_count = 1};
  const bool called =
      Succeeded(dispatch->GetIDsOfNames(IID_IUnknown, names, 1, 0, &id)) &&
      Succeeded(dispatch->Invoke(id, IID_IUnknown, 0, DISPATCH_METHOD, &parameters, &result, nullptr, nullptr));
  dispatch->Release();
  VariantClear(&argument);
  return called && result.vt == VT_I4 ? result.lVal : -1;
}

// A control made with a sink for its events calls the sink until the control goes; one that cannot connect the sink
// is not kept.
TEST_F(ActiveXTest, AControlMadeWithAnEventSinkCallsItUntilItGoes) {
  using namespace platform;
  Install("OBJECT");
  ActiveXSite* site = ActiveXSite::Create();
  ASSERT_NE(site, nullptr);
  ActiveXHost* host = ActiveXHost::Create(*site, {120, 40});
  ASSERT_NE(host, nullptr);
  const WideString class_id = FromLatin1(kControlClassId);
  EventSink sink;
  IUnknown* control = nullptr;
  EXPECT_EQ(host->CreateControlEx(class_id.c_str(), nullptr, &control, kTestEventsIid, &sink, Bits(AllowFlag::Object)),
            S_OK);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(host->GetControl(), control);
  EXPECT_EQ(Fire(*control, u"first"), 1);
  EXPECT_EQ(Fire(*control, u"second"), 1);
  EXPECT_EQ(sink.heard, u"first|second");
  host->ReleaseAll();
  // Disconnected: the control holds the sink no more and calls nobody.
  EXPECT_EQ(sink.references, 1u);
  EXPECT_EQ(Fire(*control, u"third"), 0);
  EXPECT_EQ(sink.heard, u"first|second");
  control->Release();

  // An outgoing interface that the control does not have.
  const Guid unknown_events = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A61}");
  EXPECT_EQ(host->CreateControlEx(class_id.c_str(), nullptr, &control, unknown_events, &sink, Bits(AllowFlag::Object)),
            CONNECT_E_NOCONNECTION);
  EXPECT_EQ(control, nullptr);
  EXPECT_EQ(host->GetControl(), nullptr);
  // A class that is not allowed for the use is not made at all.
  EXPECT_EQ(
      host->CreateControlEx(class_id.c_str(), nullptr, &control, kTestEventsIid, &sink, Bits(AllowFlag::Scripting)),
      E_INVALIDARG);
  EXPECT_EQ(control, nullptr);
  EXPECT_EQ(sink.references, 1u);
  host->Release();
  site->Release();
}

TEST_F(ActiveXTest, AControlIsToldItsLaidOutSizeAndABoxWithoutAreaGetsNoneUntilItHasOne) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/sized"));
  Settle();
  EXPECT_EQ(Run("document.getElementById('c').size"), "150x40");
  EXPECT_EQ(Run("String(document.getElementById('z').size)"), "undefined");
  Run("document.getElementById('z').style.width = '60px'");
  Settle();
  EXPECT_EQ(Run("document.getElementById('z').size"), "60x40");
  // A running control follows its box: it is told its new extent and rectangle.
  Run("document.getElementById('c').style.width = '80px'");
  Settle();
  const std::string calls = Run("document.getElementById('c').calls");
  EXPECT_TRUE(calls.ends_with("|rects 150x40|extent|rects 80x40")) << calls;
}

/// The window that the user interface gives a control hears where the page's window lies and how large the control
/// is, also when the window is given after the control was made, and again when the control's box changes size.
TEST_F(ActiveXTest, AControlsHostWindowHearsItsPlaceAndSize) {
  Install("OBJECT|SCRIPTS");
  std::vector<std::string> heard;
  const HostWindowMessages& messages = HostWindowMessages::Get();
  platform::MessageWindow host("Control host", [&](const platform::WindowMessage& message) {
    const char* name = message.id == messages.move_position  ? "position"
                       : message.id == messages.move_size    ? "size"
                       : message.id == messages.move_trigger ? "move"
                                                             : "other";
    heard.push_back(name + (" " + std::to_string(message.wparam) + "," + std::to_string(message.lparam)));
    return 0;
  });
  LoadUrl(server_.Address("/sized"));
  Settle();
  platform::PumpWindowMessages();
  EXPECT_THAT(heard, testing::IsEmpty());

  EmbeddedControlHost* const control_host = EmbeddedControlHost::TryGet();
  ASSERT_TRUE(control_host);
  control_host->SetHostWindow(&ById("c"), static_cast<uintptr_t>(host.Handle()), {}, 0);
  const Point at = GetTab().GetPlatformView()->GetScreenPosition();
  const std::string position = "position " + std::to_string(at.x) + "," + std::to_string(at.y);
  platform::PumpWindowMessages();
  EXPECT_THAT(heard, testing::ElementsAre(position, "size 150,40", "move 0,0"));

  heard.clear();
  Run("document.getElementById('c').style.width = '80px'");
  Settle();
  platform::PumpWindowMessages();
  EXPECT_THAT(heard, testing::ElementsAre(position, "size 80,40", "move 0,0"));
}

/// A control's clipper and host window are made with it, lie over its box cut to what the view shows, wait out of sight
/// while a new layout has not painted the box, hide and show again as often as they are told, and go with the control.
TEST_F(ActiveXTest, AControlsWindowsFollowItsBoxHideByCountAndGoWithIt) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/placed"));
  Settle();
  ASSERT_EQ(window_host_.placements.size(), 1u);
  const PluginWindowHost::Placement& windows = *window_host_.placements[0];
  const ContentViewWindow* clipper = window_host_.made[0].parent;
  ASSERT_TRUE(windows.shown);
  EXPECT_EQ(clipper->GetRect(), (Rect{0, 10, 120, 40}));
  EXPECT_EQ(windows.size, (Size{120, 40}));

  // Scrolled, the clipper keeps only what the view shows, and the host window lies shifted inside it.
  Run("window.scrollTo(0, 30)");
  Settle();
  EXPECT_EQ(clipper->GetRect(), (Rect{0, 0, 120, 20}));
  EXPECT_EQ(windows.position, (Point{0, -20}));
  Run("window.scrollTo(0, 0)");
  Settle();

  const auto* content = dynamic_cast<ActiveXContent*>(ById("c").layout_box()->GetContent());
  ASSERT_TRUE(content);
  const platform::WindowHandle host_window = const_cast<ActiveXContent*>(content)->GetEmbed()->GetHostWindow();
  const HostWindowMessages& messages = HostWindowMessages::Get();
  EXPECT_EQ(platform::SendWindowMessage(host_window, {messages.is_valid, 0, 0}), 1);
  auto* control =
      reinterpret_cast<platform::IUnknown*>(platform::SendWindowMessage(host_window, {messages.get_control, 0, 0}));
  ASSERT_TRUE(control);
  control->Release();

  // Two hides need two shows; a show with none pending shows at once. Hidden, the control leaves the page to show.
  for (const intptr_t show : {0, 0, 1}) platform::SendWindowMessage(host_window, {messages.focus_changed, show, 0});
  EXPECT_FALSE(windows.shown);
  Run("document.getElementById('c').style.width = '100px'");
  Settle();
  EXPECT_FALSE(windows.shown) << "a paint does not undo a hide";
  EXPECT_EQ(PixelAt({10, 20}), 0xFFFFFFu);
  platform::SendWindowMessage(host_window, {messages.focus_changed, 1, 0});
  EXPECT_TRUE(windows.shown);
  Settle();
  EXPECT_EQ(PixelAt({10, 20}), 0x20A040u);
  platform::SendWindowMessage(host_window, {messages.focus_changed, 1, 0});
  EXPECT_TRUE(windows.shown);

  // The page's window tells the host window when it loses the screen and regains it, and of zoom animations.
  DisplayWindow& page_window = *GetTab().GetPlatformView();
  page_window.NotifyAdaptiveZoom(true);
  page_window.Show(false);
  platform::PumpWindowMessages();
  EXPECT_FALSE(windows.shown);
  page_window.NotifyAdaptiveZoom(false);
  platform::PumpWindowMessages();
  EXPECT_FALSE(windows.shown) << "still hidden from the screen";
  page_window.Show(true);
  page_window.Activate(true);
  platform::PumpWindowMessages();
  EXPECT_TRUE(windows.shown);

  // A new layout that takes the box out of the view leaves no window over what took its place.
  Run("document.getElementById('top').style.height = '2000px'");
  Settle();
  EXPECT_FALSE(windows.shown);
  Run("document.getElementById('top').style.height = '10px'");
  Settle();
  EXPECT_TRUE(windows.shown);
  EXPECT_EQ(clipper->GetRect(), (Rect{0, 10, 100, 40}));

  // The host window lies in the clipper's, which goes once it hears that the host window went.
  const platform::WindowHandle clipper_window = platform::GetParentWindow(host_window);
  ASSERT_TRUE(platform::IsWindow(clipper_window));
  Run("document.getElementById('c').style.display = 'none'");
  Settle();
  EXPECT_TRUE(windows.gone);
  EXPECT_FALSE(platform::IsWindow(host_window));
  EXPECT_FALSE(platform::IsWindow(clipper_window));
}

/// The host window places the control by what it is told of its place and clip, within the clip rectangle that the
/// view's entry gives and never over the view's excluded parts, unless what they leave is a plain rectangle.
TEST_F(ActiveXTest, TheHostWindowPlacesTheControlWithinTheViewsClipAndAroundItsExcludedParts) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/placed"));
  Settle();
  ASSERT_EQ(window_host_.placements.size(), 1u);
  const PluginWindowHost::Placement& windows = *window_host_.placements[0];
  const ContentViewWindow* clipper = window_host_.made[0].parent;
  const platform::WindowHandle host_window =
      dynamic_cast<ActiveXContent&>(*ById("c").layout_box()->GetContent()).GetEmbed()->GetHostWindow();
  const HostWindowMessages& messages = HostWindowMessages::Get();
  ViewWindowList& views = ActiveXModule::Get().ViewWindows();
  const void* const view = GetTab().GetPlatformView();
  const Rect whole_view = {0, 0, 800, 600};
  // The page's window reporting its place has the host window place the control again.
  const auto move_again = [&] {
    GetTab().GetPlatformView()->ReportPluginPositions();
    Settle();
  };
  EXPECT_EQ(clipper->GetRect(), (Rect{0, 10, 120, 40}));

  // The clip rectangle's corner is where the document's view begins.
  views.Set(view, Rect{5, 0, 100, 30}, {});
  move_again();
  EXPECT_EQ(clipper->GetRect(), (Rect{5, 10, 100, 20}));
  EXPECT_EQ(windows.position, (Point{0, 0}));

  // What the excluded part leaves of the control is no rectangle: the control is not drawn under it.
  constexpr uint32_t kControl = 0x20A040;
  views.Set(view, whole_view, {Rect{0, 30, 30, 30}});
  move_again();
  EXPECT_EQ(PixelAt({10, 40}), 0xFFFFFFu);
  EXPECT_EQ(PixelAt({60, 40}), kControl);
  EXPECT_EQ(PixelAt({10, 20}), kControl);
  // One that leaves a plain rectangle is not applied.
  views.Set(view, whole_view, {Rect{0, 0, 200, 20}});
  move_again();
  EXPECT_EQ(PixelAt({10, 15}), kControl);

  // A clip places the clipper at the clip rectangle with the clip's size, and the host window at the clip's offset in
  // it; every later move keeps them so.
  views.Set(view, whole_view, {});
  for (const platform::WindowMessage& message :
       {platform::WindowMessage{messages.clip_offset, -10, -5}, platform::WindowMessage{messages.clip_size, 60, 30},
        platform::WindowMessage{messages.clip_trigger, 0, 0}})
    EXPECT_EQ(platform::SendWindowMessage(host_window, message), 1);
  Settle();
  EXPECT_EQ(clipper->GetRect(), (Rect{0, 0, 60, 30}));
  EXPECT_EQ(windows.position, (Point{-10, -5}));
  move_again();
  EXPECT_EQ(clipper->GetRect(), (Rect{0, 10, 60, 30}));
  EXPECT_EQ(windows.position, (Point{-10, -5}));
  EXPECT_EQ(windows.size, (Size{120, 40}));
}

/// A control that asks its client site for what places it has its windows go where it says, as the page's window
/// would have them go.
TEST_F(ActiveXTest, AControlPlacesItsWindowsThroughItsHost) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/placed"));
  Settle();
  ASSERT_EQ(window_host_.placements.size(), 1u);
  const PluginWindowHost::Placement& windows = *window_host_.placements[0];
  const ContentViewWindow* clipper = window_host_.made[0].parent;
  EXPECT_EQ(Run("document.getElementById('c').probe('move')"), "ok");
  Settle();
  EXPECT_EQ(clipper->GetRect(), (Rect{5, 20, 60, 30}));
  EXPECT_EQ(windows.size, (Size{60, 30}));
  // It is told the size it took.
  const std::string calls = Run("document.getElementById('c').calls");
  EXPECT_TRUE(calls.ends_with("|extent|rects 60x30")) << calls;
  EXPECT_EQ(Run("document.getElementById('c').probe('clip')"), "ok");
  Settle();
  EXPECT_EQ(clipper->GetRect(), (Rect{0, 0, 50, 25}));
  EXPECT_EQ(windows.position, (Point{-10, -5}));
}

/// A control with a window of its own paints that window itself, and what it paints shows in its box as far as the
/// clipper reaches; the page shows where no window has painted, and a new paint shows at once.
TEST_F(ActiveXTest, AControlWithAWindowOfItsOwnPaintsItInItsBox) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/pane"));
  Settle();
  const platform::WindowHandle host_window =
      dynamic_cast<ActiveXContent&>(*ById("p").layout_box()->GetContent()).GetEmbed()->GetHostWindow();
  uint32_t color = 0xFFC00000;
  platform::WindowHandle own_handle{};
  platform::MessageWindow own("Pane", [&](const platform::WindowMessage& message) {
    if (message.id != platform::WM_PAINT) return intptr_t{0};
    const platform::WindowPixels pixels = platform::BeginPaint(own_handle);
    for (int y = 0; y < pixels.size.height; ++y)
      std::fill_n(pixels.pixels + y * pixels.stride, pixels.size.width, color);
    platform::EndPaint(own_handle);
    return intptr_t{0};
  });
  own_handle = own.Handle();
  const Rect box = RectOf("p");
  ASSERT_EQ(box.Origin(), (Point{0, 0}));
  EXPECT_EQ(PixelAt({10, 5}), 0xFFFFFFu) << "no window of its own yet";

  platform::SetParentWindow(own_handle, host_window, 1);
  platform::SetWindowRect(own_handle, {0, 0, 80, 40});
  Settle();
  EXPECT_EQ(PixelAt({10, 5}), 0xC00000u);
  EXPECT_EQ(PixelAt({79, 39}), 0xC00000u);
  EXPECT_EQ(PixelAt({100, 5}), 0xFFFFFFu) << "beyond its window";

  // Through a clip of 40 by 20 only that much of it shows.
  const HostWindowMessages& messages = HostWindowMessages::Get();
  for (const platform::WindowMessage& message :
       {platform::WindowMessage{messages.clip_offset, 0, 0}, platform::WindowMessage{messages.clip_size, 40, 20},
        platform::WindowMessage{messages.clip_trigger, 0, 0}})
    EXPECT_EQ(platform::SendWindowMessage(host_window, message), 1);
  Settle();
  EXPECT_EQ(PixelAt({10, 5}), 0xC00000u);
  EXPECT_EQ(PixelAt({50, 5}), 0xFFFFFFu);
  EXPECT_EQ(PixelAt({10, 25}), 0xFFFFFFu);

  color = 0xFF0000C0;
  platform::InvalidateWindow(own_handle);
  Settle();
  EXPECT_EQ(PixelAt({10, 5}), 0x0000C0u);
}

/// A control without a view to draw itself with shows its host window's background, the colour of a button's face.
TEST_F(ActiveXTest, AControlWithoutAViewShowsItsBackground) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/pane"));
  Settle();
  const Rect box = RectOf("v");
  EXPECT_EQ(PixelAt({box.x + 10, box.y + 5}), SwapRedAndBlue(UiInfo::Get().GetSystemColor(SystemColor::Button)));
}

/// A control active in place with a window of its own in the host window hears the stylus over its box there, and
/// once it has been pressed, the keys.
TEST_F(ActiveXTest, AControlWithAWindowOfItsOwnHearsThePenAndTheKeysThere) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/pane"));
  Settle();
  const platform::WindowHandle host_window =
      dynamic_cast<ActiveXContent&>(*ById("p").layout_box()->GetContent()).GetEmbed()->GetHostWindow();
  std::vector<std::string> heard;
  platform::MessageWindow own("Pane", [&](const platform::WindowMessage& message) {
    const bool pointer = message.id >= platform::WM_MOUSEMOVE && message.id <= platform::WM_LBUTTONDBLCLK;
    heard.push_back(
        std::to_string(message.id) + " " + std::to_string(message.wparam) +
        (pointer ? " " + std::to_string(message.lparam & 0xFFFF) + "," + std::to_string((message.lparam >> 16) & 0xFFFF)
                 : ""));
    return intptr_t{0};
  });
  const Rect box = RectOf("p");
  Click({box.x + 10, box.y + 5});
  EXPECT_THAT(heard, testing::IsEmpty()) << "no window of its own yet";

  platform::SetParentWindow(own.Handle(), host_window, 1);
  Click({box.x + 10, box.y + 5});
  Type("a");
  EXPECT_THAT(heard, testing::ElementsAre("512 0 10,5", "513 1 10,5", "514 0 10,5", "256 65", "258 97", "257 65"));
}

/// The clipper goes when it is told to, and takes the control's place in the view with it.
TEST_F(ActiveXTest, AControlsClipperGoesWhenItIsToldTo) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/placed"));
  Settle();
  ASSERT_EQ(window_host_.placements.size(), 1u);
  const platform::WindowHandle host_window =
      dynamic_cast<ActiveXContent&>(*ById("c").layout_box()->GetContent()).GetEmbed()->GetHostWindow();
  const platform::WindowHandle clipper_window = platform::GetParentWindow(host_window);
  ASSERT_TRUE(platform::PostWindowMessage(clipper_window, {kClipperDestroy, 0, 0}));
  EXPECT_FALSE(window_host_.placements[0]->gone) << "not before it hears it";
  platform::PumpWindowMessages();
  EXPECT_TRUE(window_host_.placements[0]->gone);
  EXPECT_FALSE(platform::IsWindow(clipper_window));
  EXPECT_TRUE(platform::IsWindow(host_window));
}

/// The host window speaks for the document of the embed attached to it, which the embed names when it makes its
/// control and takes back when it goes.
TEST_F(ActiveXTest, TheHostWindowAnswersForTheDocumentOfTheEmbedAttachedToIt) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/object"));
  Settle();
  ActiveXEmbed* const embed = dynamic_cast<ActiveXContent&>(*ById("c").layout_box()->GetContent()).GetEmbed();
  ASSERT_TRUE(embed);
  const platform::WindowHandle host_window = embed->GetHostWindow();
  const uint32_t set_proxy = HostWindowMessages::Get().set_proxy;
  const auto document_told = [&](bool with_word) -> std::optional<uintptr_t> {
    uintptr_t document = 0;
    const intptr_t word = with_word ? reinterpret_cast<intptr_t>(&document) : 0;
    if (!platform::SendWindowMessage(host_window, {kHostGetDocument, 0, word})) return std::nullopt;
    return document;
  };
  EXPECT_EQ(document_told(true), reinterpret_cast<uintptr_t>(&Doc()));
  EXPECT_EQ(document_told(false), std::nullopt) << "nowhere to write it";

  EXPECT_EQ(platform::SendWindowMessage(host_window, {set_proxy, 0, 0}), 1);
  EXPECT_EQ(document_told(true), std::nullopt) << "no embed attached";
  EXPECT_EQ(platform::SendWindowMessage(host_window, {set_proxy, 0, reinterpret_cast<intptr_t>(embed)}), 1);
  EXPECT_EQ(document_told(true), reinterpret_cast<uintptr_t>(&Doc()));
}

/// The host window tells the control's active object its rectangles when asked to, and offers it messages as its
/// shortcuts, answering whether it took them.
TEST_F(ActiveXTest, TheHostWindowSetsTheObjectsRectanglesAndOffersItShortcuts) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/object"));
  Settle();
  ActiveXEmbed* const embed = dynamic_cast<ActiveXContent&>(*ById("c").layout_box()->GetContent()).GetEmbed();
  ASSERT_TRUE(embed);
  const platform::WindowHandle host_window = embed->GetHostWindow();
  Run("var c = document.getElementById('c'), before = c.calls");
  EXPECT_EQ(platform::SendWindowMessage(host_window, {kHostSetObjectRects, 0, 0}), 0);
  const auto offer = [&](uint32_t message, uintptr_t key) {
    const platform::ComMessage shortcut{.message = message, .wparam = key};
    return platform::SendWindowMessage(host_window, {kHostForwardMessage, 0, reinterpret_cast<intptr_t>(&shortcut)});
  };
  EXPECT_EQ(offer(platform::WM_KEYDOWN, 'A'), 1);
  EXPECT_EQ(offer(platform::WM_CHAR, 'a'), 0);
  EXPECT_EQ(platform::SendWindowMessage(host_window, {kHostForwardMessage, 0, 0}), 0) << "no message";
  EXPECT_EQ(Run("c.calls.substring(before.length)"), "|rects 120x40|shortcut 256,65|shortcut 258,97");
}

/// A notification that reaches the host window about a control inside it goes back to that control, moved into the
/// range of reflected messages: to the window that it names, or through its object to a control that has none. It
/// does not while the ambient property says not to.
TEST_F(ActiveXTest, TheHostWindowReflectsNotificationsToTheControlTheyConcern) {
  using platform::WindowMessage;
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/pane"));
  Settle();
  const auto host_window_of = [&](const char* id) {
    return dynamic_cast<ActiveXContent&>(*ById(id).layout_box()->GetContent()).GetEmbed()->GetHostWindow();
  };
  std::vector<std::string> heard;
  platform::MessageWindow item("Item", [&](const WindowMessage& message) {
    heard.push_back(std::to_string(message.id) + "," + std::to_string(message.wparam));
    return intptr_t{5};
  });
  const intptr_t item_word = static_cast<intptr_t>(item.Handle());
  const platform::NotifyHeader header{.from = item.Handle(), .code = 1};
  const platform::MeasureItemRecord measure{.control_type = 3, .control_id = 42};
  const platform::DrawItemRecord menu_item{.control_type = platform::ODT_MENU,
                                           .item_window = platform::WindowHandle{999}};

  // A control without a window of its own: its object hears it, and its answer is the answer.
  const platform::WindowHandle windowless = host_window_of("c");
  const struct {
    WindowMessage message;
    intptr_t answer;
  } cases[] = {
      {{platform::WM_COMMAND, 3, item_word}, 7},
      {{platform::WM_COMMAND, 4, 0}, 0},  // names no control
      {{platform::WM_NOTIFY, 5, reinterpret_cast<intptr_t>(&header)}, 7},
      {{platform::WM_MEASUREITEM, 6, reinterpret_cast<intptr_t>(&measure)}, 0},  // no child 42
      {{platform::WM_DRAWITEM, 7, reinterpret_cast<intptr_t>(&menu_item)}, 0},   // a menu's item that is no window
      {{platform::WM_CTLCOLORSTATIC, 8, item_word}, 7},
  };
  for (const auto& [message, answer] : cases)
    EXPECT_EQ(platform::SendWindowMessage(windowless, message), answer) << message.id << "," << message.wparam;
  EXPECT_EQ(Run("var c = document.getElementById('c'); c.calls.split('|reflected ').slice(1).join(' ')"),
            "8465,3 8270,5 8504,8");
  EXPECT_THAT(heard, testing::IsEmpty());

  // A control with a window: the window named hears it.
  const platform::WindowHandle windowed = host_window_of("p");
  EXPECT_EQ(platform::SendWindowMessage(windowed, {platform::WM_COMMAND, 9, item_word}), 5);
  EXPECT_THAT(heard, testing::ElementsAre("8465,9"));

  // Told not to, the host passes notifications by.
  platform::IUnknown* host = reinterpret_cast<platform::IUnknown*>(
      platform::SendWindowMessage(windowed, {HostWindowMessages::Get().get_host, 0, 0}));
  ASSERT_TRUE(host);
  platform::IDispatch* ambient = nullptr;
  ASSERT_EQ(host->QueryInterface(platform::IID_IDispatch, reinterpret_cast<void**>(&ambient)), platform::S_OK);
  platform::Variant off;
  off.vt = platform::VT_BOOL;
  off.boolVal = platform::VARIANT_FALSE;
  platform::DispParams put{.arguments = &off, .argument_count = 1};
  EXPECT_EQ(ambient->Invoke(DISPID_AMBIENT_MESSAGEREFLECT, platform::kGuidNull, 0, platform::DISPATCH_PROPERTYPUT, &put,
                            nullptr, nullptr, nullptr),
            platform::S_OK);
  ambient->Release();
  host->Release();
  EXPECT_EQ(platform::SendWindowMessage(windowed, {platform::WM_COMMAND, 10, item_word}), 0);
  EXPECT_THAT(heard, testing::ElementsAre("8465,9"));
}

TEST_F(ActiveXTest, AnEMBEDOfATypeBoundToAControlGetsItWithItsAttributesAndSource) {
  Install("EMBED|SCRIPTS");
  LoadUrl(server_.Address("/embed"));
  Settle();
  EXPECT_EQ(Run("var e = document.getElementById('e'); e.greeting"), "from an attribute");
  // Only for EMBED elements.
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/embed"));
  Settle();
  EXPECT_EQ(Run("String(document.getElementById('e').greeting)"), "undefined");
}

TEST_F(ActiveXTest, ContentOfAControlsTypeOpenedAsAPageIsGivenToTheControl) {
  Install("EMBED|SCRIPTS");
  LoadUrl(server_.Address("/clip.tvc"));
  Settle();
  EXPECT_TRUE(Tab().downloads.empty());
  const std::string embed = "document.getElementsByTagName('embed')[0]";
  EXPECT_EQ(Run(embed + ".greeting"), "hello");
  EXPECT_EQ(Run(embed + ".url"), server_.Address("/clip.tvc"));
  // Reloading the plug-ins reads the list again and keeps the control as the type's handler.
  Run("navigator.plugins.refresh()");
  LoadHtml("<p>another page");
  LoadUrl(server_.Address("/clip.tvc"));
  Settle();
  EXPECT_TRUE(Tab().downloads.empty());
  EXPECT_EQ(Run(embed + ".greeting"), "hello");
}

TEST_F(ActiveXTest, AControlWhoseSourceIsAWavSoundGetsItsParametersOnceALocalCopyIsThere) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/sound/tone.wav"));
  Settle();
  RunMessagesUntil([&] { return Run("document.getElementById('s').greeting") == "waited"; });
  const std::string copy = Run("document.getElementById('s').url");
  ASSERT_TRUE(copy.ends_with("WAV.wav")) << copy;
  EXPECT_EQ(device_.ReadFile(FromUtf8(copy)), "RIFF-and-samples");
  // The copy goes with the page.
  CloseTab();
  EXPECT_EQ(device_.ReadFile(FromUtf8(copy)), "");
}

TEST_F(ActiveXTest, AControlWhoseSourceIsAMidiSoundLeavesItToThePlayer) {
  Install("OBJECT|SCRIPTS");
  const std::string script = device_.Root() + "/midi.sh";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.args.part\"; mv \"$0.args.part\" \"$0.args\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ASSERT_EQ(platform::RegistryKey(platform::RegistryHive::LocalMachine, platform::kProgramsKey).Write(".midi", script),
            STATUS_OK);
  LoadUrl(server_.Address("/sound/tune.mid"));
  Settle();
  WaitInRealTime([&] {
    Settle();
    return std::filesystem::exists(script + ".args");
  });
  std::ifstream played(script + ".args");
  std::string path;
  std::getline(played, path);
  EXPECT_TRUE(path.ends_with("MIDI.midi")) << path;
  // The control waits for a sound that it never gets.
  EXPECT_EQ(Run("document.getElementById('s').greeting"), "hello");
}

TEST_F(ActiveXTest, AControlDownloadsThroughTheBrowsersLoader) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/object"));
  Settle();
  for (const auto& [path, state, data] :
       {std::tuple("data", "done", "streamed from the server"), std::tuple("missing", "failed", ""),
        std::tuple("moved", "done", "streamed from the server"), std::tuple("unchanged", "done", "")}) {
    SCOPED_TRACE(path);
    const std::string start = "var c = document.getElementById('c'); c.download('" + std::string(path) + "')";
    EXPECT_EQ(Run(start), "started");
    RunMessagesUntil([&] { return Run("c.downloadState") != "running"; });
    EXPECT_EQ(Run("c.downloadState"), state);
    EXPECT_EQ(Run("c.downloaded"), data);
  }
}

TEST_F(ActiveXTest, AControlReadsThePagesLocationThroughItsSite) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/object?q=1"));
  Settle();
  Run("var c = document.getElementById('c')");
  const std::string port = std::to_string(server_.Port());
  EXPECT_EQ(Run("c.locationUrl"), server_.Address("/object?q=1"));
  for (const auto& [part, expected] :
       {std::pair("href", server_.Address("/object?q=1")), std::pair("protocol", "http"s),
        std::pair("host", "127.0.0.1:" + port), std::pair("hostname", "127.0.0.1"s), std::pair("port", port),
        std::pair("pathname", "/object"s), std::pair("search", ""s), std::pair("hash", ""s)})
    EXPECT_EQ(Run("c.location('" + std::string(part) + "')"), expected) << part;
  // What the browser serves only in part answers as not implemented, and what it serves in full works.
  EXPECT_EQ(Run("c.probe('document')"), "not implemented");
  EXPECT_EQ(Run("c.probe('put')"), "not implemented");
  EXPECT_EQ(Run("c.probe('parent')"), "ok");
  EXPECT_EQ(Run("c.probe('ambient')"), "user mode");

  // A page with a BASE element gives its control that address as the page's.
  LoadUrl(server_.Address("/based"));
  Settle();
  EXPECT_EQ(Run("document.getElementById('c').locationUrl"), "http://elsewhere.test/dir/");
}

// Its client site gives a control a container to lock, and a control site that extends it as itself; a change of an
// ambient property through the browser is told to the control.
TEST_F(ActiveXTest, AControlFindsItsContainerAndHearsOfAmbientChanges) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/object"));
  Settle();
  Run("var c = document.getElementById('c')");
  EXPECT_EQ(Run("c.probe('container')"), "ok");
  EXPECT_EQ(Run("c.probe('extended')"), "self");
  EXPECT_EQ(Run("c.probe('design')"), "design mode");
  const std::string calls = Run("c.calls");
  EXPECT_TRUE(calls.ends_with("|verb-1|rects 120x40|ambient-709")) << calls;
}

// A control may give its host a site of its own, whose container and services then stand behind the host's until it is
// taken back; the frame that its in-place site describes is the host window, with one key table kept for the
// control's life.
TEST_F(ActiveXTest, AControlCanGiveItsHostASiteAndIsToldOfItsFrame) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/object"));
  Settle();
  Run("var c = document.getElementById('c')");
  EXPECT_EQ(Run("c.probe('hostsite')"),
            "before: failed; set: ok, kept, container mine, own service ok, browser ok; "
            "unset: ok, container the host's, own service failed, let go");
  EXPECT_EQ(Run("c.probe('frame')"), "sized, 1 keys kept, a frame window");
}

// A control that asks to be active without a window but has no in-place object for it is not taken as windowless: it
// may not show itself as one, and the stylus is not handed to it.
TEST_F(ActiveXTest, AControlWithoutAWindowlessObjectIsNotActiveWithoutAWindow) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/pane"));
  Settle();
  EXPECT_EQ(Run("document.getElementById('c').probe('show')"), "ok");
  EXPECT_EQ(Run("document.getElementById('p').probe('show')"), "failed");
  const Rect box = RectOf("p");
  Click({box.x + 10, box.y + 5});
  EXPECT_EQ(Run("document.getElementById('p').pointer"), "");
}

// A control active without a window that the stylus presses takes the focus: it is made the user's object, the
// device's input method opens for it, and it gets the keys and what the user composes until the focus goes. Its press
// holds the pointer through a drag that leaves its box. What it leaves undrawn shows a button's face.
TEST_F(ActiveXTest, APressedWindowlessControlTakesTheFocusTheKeysAndTheDrag) {
  struct : InputMethodBridge {
    bool OpenInputWindow(DisplayWindow&, const InputMethodSession&) override { return ++opened > 0; }
    void MoveInputWindow(DisplayWindow&, const Rect&) override {}
    void CloseInputWindow(DisplayWindow&, bool) override { ++closed; }
    int opened = 0;
    int closed = 0;
  } input_method;
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/object"));
  Settle();
  Run("var c = document.getElementById('c')");
  const Rect box = RectOf("c");
  EXPECT_EQ(PixelAt({box.x + 110, box.y + 20}), SwapRedAndBlue(UiInfo::Get().GetSystemColor(SystemColor::Button)));
  EXPECT_EQ(PixelAt({box.x + 60, box.y + 20}), 0x0000FFu);
  EXPECT_EQ(Run("c.probe('windowless')"), "may ok, focus no, capture no, not asked");

  PressPointer({box.x + 10, box.y + 5});
  EXPECT_EQ(Run("c.probe('windowless')"), "may ok, focus ok, capture ok, not asked");
  EXPECT_EQ(input_method.opened, 1);
  MovePointer({box.x + 150, box.y + 60});
  ReleasePointer({box.x + 150, box.y + 60});
  EXPECT_EQ(Run("c.probe('windowless')"), "may ok, focus ok, capture no, not asked");
  // Once it has let go, the page has the pointer beyond the box again.
  MovePointer({box.x + 150, box.y + 70});
  Type("a1");
  // It leaves the tab key to the page.
  PressKey(Key::Tab);
  input_method.DeliverText(u"\u00FC!");
  EXPECT_EQ(Run("c.pointer"), "down10,5+|drag150,60+|up150,60|key65|char a|key49|char 1|char \u00FC|char !");
  const std::string calls = Run("c.calls");
  EXPECT_TRUE(calls.ends_with("|rects 120x40|verb-4")) << calls;

  // A press on the page beside it takes the focus away, and the input method with it; keys stay with the page.
  Click({box.x + 110, box.y + 60});
  EXPECT_EQ(Run("c.probe('windowless')"), "may ok, focus no, capture no, not asked");
  EXPECT_EQ(input_method.closed, 1);
  Type("b");
  EXPECT_EQ(Run("c.pointer"), "down10,5+|drag150,60+|up150,60|key65|char a|key49|char 1|char \u00FC|char !");

  // A control that goes with its page while it has the focus closes the input method that it opened.
  LoadUrl(server_.Address("/object"));
  Settle();
  Click({box.x + 10, box.y + 5});
  EXPECT_EQ(input_method.opened, 2);
  LoadHtml("<p>another page");
  EXPECT_EQ(input_method.closed, 2);
}

// A control active without a window may draw at any time on what its site lends it, one at a time: the host
// window's pixels, on which what it leaves keeps what it showed, or pixels off the screen that replace them when given
// back; or it has the site paint the background for it. What it drew shows in its box.
TEST_F(ActiveXTest, AWindowlessControlDrawsOnWhatItsSiteLendsIt) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/object"));
  Settle();
  Run("var c = document.getElementById('c')");
  const Rect box = RectOf("c");
  const Point left{box.x + 10, box.y + 20}, right{box.x + 90, box.y + 20};
  constexpr uint32_t kDrawn = 0xC000C0, kShown = 0x0000FF;
  ASSERT_EQ(PixelAt(right), kShown);

  EXPECT_EQ(Run("c.probe('dc 0')"), "ok, again failed, given back ok");
  Settle();
  EXPECT_EQ(PixelAt(left), kDrawn);
  EXPECT_EQ(PixelAt(right), kShown);

  EXPECT_EQ(Run("c.probe('dc 4')"), "ok, again failed, given back ok");
  Settle();
  EXPECT_EQ(PixelAt(left), kDrawn);
  EXPECT_EQ(PixelAt(right), 0xFFFFFFu) << "the page, through what it left clear";

  EXPECT_EQ(Run("c.probe('dc 2')"), "ok, again failed, given back ok");
  Settle();
  EXPECT_EQ(PixelAt(left), SwapRedAndBlue(UiInfo::Get().GetSystemColor(SystemColor::Background)));

  // Asked to draw again, it draws through its view.
  EXPECT_EQ(Run("c.probe('show')"), "ok");
  Settle();
  EXPECT_EQ(PixelAt(left), kShown);
}

// The site lends a context before the host window has a place or a size: one of no pixels, on which nothing shows.
TEST_F(ActiveXTest, AWindowlessControlIsLentAContextBeforeItsWindowHasASize) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/object"));
  Settle();
  EXPECT_EQ(Run("document.getElementById('c').probe('activation dc')"), "ok");
}

// A control finds the host through its client site: the host hands out the control it holds, and takes another that
// was made and initialised elsewhere in its place, which then draws in the box.
TEST_F(ActiveXTest, AControlCanHaveItsHostHoldAnotherInItsPlace) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/object"));
  Settle();
  const Rect box = RectOf("c");
  EXPECT_EQ(PixelAt({box.x + 60, box.y + 20}), 0x0000FFu);
  EXPECT_EQ(Run("var c = document.getElementById('c'); c.probe('attach')"), "held self, attached ok, then the child");
  // The element now reaches the child, which was activated as it was, without being loaded or given parameters; it
  // is told its rectangles once the host window has its messages.
  Settle();
  EXPECT_EQ(Run("c.calls"), "site|advise|view advise|names:VYAXWND|extent|verb-5|with site|verb-1|rects 120x40");
  EXPECT_EQ(Run("c.greeting"), "hello");
  EXPECT_EQ(PixelAt({box.x + 60, box.y + 20}), 0x20A040u);
}

TEST_F(ActiveXTest, AControlsJavascriptAddressRunsOnceInItsDocument) {
  Install("OBJECT|SCRIPTS");
  LoadUrl(server_.Address("/object"));
  Settle();
  Run("var c = document.getElementById('c'); window.runs = 0");
  WindowMaker windows;
  for (const char* target : {"", "_blank"}) {
    SCOPED_TRACE(target);
    const std::string call = *target ? ", '" + std::string(target) + "'" : std::string();
    EXPECT_EQ(Run("c.navigate('javascript:window.runs++; void 0'" + call + ")"), "ok");
    Settle();
  }
  EXPECT_EQ(Run("window.runs"), "2");
  EXPECT_EQ(TabManager::Get().GetWindows().Count(), 1u);
}

TEST_F(ActiveXTest, AControlNavigatesItsOwnFrameUnlessItNamesANewWindow) {
  Install("OBJECT|SCRIPTS");
  // Navigate2 without a target opens nothing.
  LoadUrl(server_.Address("/framed"));
  Settle();
  EXPECT_EQ(RunPageScript(DocOf("c"), "document.getElementById('c').navigate('next')"), "ok");
  EXPECT_FALSE(RunMessagesUntil([&] { return HasElement("n"); }, 1500));
  EXPECT_TRUE(HasElement("c"));
  EXPECT_EQ(TabManager::Get().GetWindows().Count(), 1u);

  // "_self", and whatever begins with it in any case, is where the control is.
  for (const std::string call : {"c.navigate('next', '_SELF')", "c.navigate('next', '_selfish')"}) {
    SCOPED_TRACE(call);
    LoadUrl(server_.Address("/framed"));
    Settle();
    EXPECT_EQ(RunPageScript(DocOf("c"), "var c = document.getElementById('c'); " + call), "ok");
    RunMessagesUntil([&] { return HasElement("n"); });
    ASSERT_TRUE(HasElement("n"));
    EXPECT_NE(&DocOf("n"), &Doc());
    EXPECT_EQ(RunPageScript(DocOf("n"), "document.title"), "next GET");
    EXPECT_EQ(Title(), "outer");
    EXPECT_EQ(TabManager::Get().GetWindows().Count(), 1u);
  }
  // "_top" leaves the frame, and post data travel with the request.
  for (const auto& [post, title] : {std::pair("", "next GET"), std::pair(", 'a=1'", "next POST a=1")}) {
    LoadUrl(server_.Address("/framed"));
    Settle();
    EXPECT_EQ(
        RunPageScript(DocOf("c"), "document.getElementById('c').navigate('next', '_top'" + std::string(post) + ")"),
        "ok");
    RunMessagesUntil([&] { return Title().starts_with("next"); });
    EXPECT_EQ(Title(), title);
  }

  // An unnamed window, "_new", and the location's assign, whose target is the empty name, are a new one.
  WindowMaker windows;
  for (const std::string call :
       {"c.openWindow('next', '')", "c.openWindow('next')", "c.navigate('next', '_new')", "c.assign('next')"}) {
    SCOPED_TRACE(call);
    LoadUrl(server_.Address("/object"));
    Settle();
    const size_t before = TabManager::Get().GetWindows().Count();
    EXPECT_EQ(Run("var c = document.getElementById('c'); " + call), "ok");
    RunMessagesUntil([&] { return TabManager::Get().GetWindows().Count() > before; });
    ASSERT_EQ(TabManager::Get().GetWindows().Count(), before + 1);
    EXPECT_EQ(Address(), server_.Address("/object"));
    ASSERT_FALSE(windows.tabs.empty());
    ASSERT_TRUE(windows.tabs.back()->WaitUntilLoaded());
    EXPECT_EQ(ToUtf8(windows.tabs.back()->Commander().GetTitle()), "next GET");
    windows.tabs.clear();
  }
}

TEST_F(ActiveXTest, AnOBJECTWhoseControlIsNotAllowedOrWithPluginsOffShowsWhatItHolds) {
  for (const bool plugins_on : {false, true}) {
    Install(plugins_on ? "AXO" : "OBJECT|SCRIPTS");
    ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Plugins, plugins_on ? 1 : 0), STATUS_OK);
    LoadUrl(server_.Address("/object"));
    Settle();
    EXPECT_EQ(Run("String(document.getElementById('c').greeting)"), "undefined");
    EXPECT_NE(ById("fallback").element_box(), nullptr);
  }

  // Plug-ins switched off for one server: its pages get no control, while another server's do.
  Install("OBJECT|SCRIPTS");
  ASSERT_EQ(PrefsManager::Get().WriteOverrideByName(u"localhost", "Extensions", "Plugins", u"0", OverrideSource::User),
            STATUS_OK);
  const std::string port = std::to_string(server_.Port());
  for (const auto& [address, greeting] : {std::pair("http://localhost:" + port + "/object", "undefined"),
                                          std::pair(server_.Address("/object"), "from a param")}) {
    SCOPED_TRACE(address);
    LoadUrl(address);
    Settle();
    EXPECT_EQ(Run("String(document.getElementById('c').greeting)"), greeting);
    EXPECT_EQ(ById("fallback").element_box() != nullptr, greeting == std::string("undefined"));
  }
  EXPECT_TRUE(PrefsManager::Get().RemoveOverrides(u"localhost", OverrideSource::User));

  // An allowed control whose server cannot be loaded leaves the element to what it holds.
  ASSERT_EQ(platform::RegistryKey(platform::RegistryHive::ClassesRoot,
                                  "CLSID\\" + std::string(kControlClassId) + "\\InprocServer32")
                .Write("", device_.Root() + "/missing.dll"),
            STATUS_OK);
  LoadUrl(server_.Address("/object"));
  Settle();
  EXPECT_EQ(Run("String(document.getElementById('c').greeting)"), "undefined");
  EXPECT_NE(ById("fallback").element_box(), nullptr);
}

TEST_F(ActiveXTest, TheInformationPageShowsWhatTheFileGrantsAndWhatIsInstalled) {
  Install("EMBED|SCRIPTS");
  LoadUrl("torvi:activex");
  const std::string text = Text();
  EXPECT_NE(text.find("Unknown OLE objects Access: No rights granted"), std::string::npos) << text;
  // The installed class in bold beside its server, then its usages and its type.
  EXPECT_NE(text.find("Test control " + std::string(kControlClassId) + TEST_CONTROL_PATH), std::string::npos) << text;
  EXPECT_NE(text.find("Access: Shows up on Plugins page. Will be used in an EMBED element. Can be created with "
                      "ActiveXObject(). Scritping on the object is allowed. application/x-torvi-control"),
            std::string::npos)
      << text;
}

TEST_F(ActiveXTest, ThePluginsPageLeavesOutAControlThatTheDeviceLacks) {
  Install("EMBED",
          "[Absent control]\nCLSID={DDDDDDDD-0000-0000-0000-0000000000AB}\nALLOW=EMBED\n"
          "MIMETYPE=application/x-torvi-absent\n");
  LoadUrl("torvi:plugins");
  const std::string text = Text();
  EXPECT_NE(text.find("Test control"), std::string::npos) << text;
  EXPECT_EQ(text.find("Absent control"), std::string::npos) << text;
  // The type is still the control's, should it be installed later.
  EXPECT_NE(ActiveXModule::Get().AllowedObjects().FindByMimeType(u"application/x-torvi-absent"), nullptr);
}

TEST_F(ActiveXTest, AFileThatCanNoLongerBeReadGrantsNothing) {
  Install("OBJECT");
  AllowedObjectList& list = ActiveXModule::Get().AllowedObjects();
  ASSERT_EQ(list.Parse("[all]\nCLSID=*\nALLOW=OBJECT\n"), STATUS_OK);
  ASSERT_TRUE(list.IsAllowed(u"{DDDDDDDD-0000-0000-0000-000000000001}", Bits(AllowFlag::Object)));
  ASSERT_EQ(FileObject(kAllowedObjectsFile, Folder::UserPrefs).Delete(), STATUS_OK);
  EXPECT_NE(list.Read(), STATUS_OK);
  EXPECT_FALSE(list.IsAllowed(u"{DDDDDDDD-0000-0000-0000-000000000001}", Bits(AllowFlag::Object)));
  EXPECT_TRUE(list.Entries().empty());
}

/// A media player's EMBED or OBJECT names its source and its controls in several ways: the player gets the source,
/// made absolute, under each of its names, and shows or hides its controls by the first setting that says.
using MediaParamsTest = EngineTest;

TEST_F(MediaParamsTest, ASourceGetsEveryNameAndTheControlsFollowTheFirstSettingThatSays) {
  const struct {
    std::vector<std::pair<std::u16string_view, std::u16string_view>> given;
    std::string expected;
  } cases[] = {
      {{{u"src", u"clip.asf"}, {u"controller", u"false"}},
       "src=http://example.test/media/clip.asf controller=false URL=http://example.test/media/clip.asf "
       "movie=http://example.test/media/clip.asf ShowControls=0 uiMode=none controls=ImageWindow"},
      {{{u"uiMode", u"invisible"}, {u"CONTROLLER", u"true"}},
       "uiMode=invisible CONTROLLER=false ShowControls=0 controls=ImageWindow"},
      {{{u"uiMode", u"mini"}}, "uiMode=mini ShowControls=1 controller=true controls=All"},
      // A controller without a value shows them, whatever ShowControls says after it in precedence.
      {{{u"showcontrols", u"0"}, {u"controller", u""}}, "showcontrols=1 controller=true uiMode=full controls=All"},
      {{{u"ShowControls", u"0"}}, "ShowControls=0 controller=false uiMode=none controls=ImageWindow"},
      {{{u"controls", u"ImageWindow"}}, "controls=ImageWindow ShowControls=0 controller=false uiMode=none"},
      {{{u"URL", u"/a.asf"}, {u"movie", u"b.asf"}},
       "URL=http://example.test/a.asf movie=http://example.test/media/b.asf"},
      {{{u"greeting", u"hello"}}, "greeting=hello"},
  };
  for (const auto& [given, expected] : cases) {
    ActiveXParams params;
    for (const auto& [name, value] : given) params.SetParam(name, value);
    params.SetBaseUrl(u"http://example.test/media/page.html");
    std::string seen;
    for (const auto& [name, value] : params.Params())
      seen += (seen.empty() ? "" : " ") + ToUtf8(name) + "=" + ToUtf8(value);
    EXPECT_EQ(seen, expected);
  }
}

}  // namespace
}  // namespace torvi
