#include <gmock/gmock.h>

#include <atomic>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/navigation/document_tree_iterator.h"
#include "browsing/stores/global_history.h"
#include "browsing/stores/history_entries.h"
#include "browsing/tabs/tab_manager.h"
#include "display/paint_device.h"
#include "document/tree/markup_text.h"
#include "forms/form_values.h"
#include "foundation/core/engine_globals.h"
#include "foundation/memory/allocator.h"
#include "images/image_samples.h"
#include "layout/interaction/html_document.h"
#include "network/url_errors.h"
#include "platform/registry/registry.h"
#include "platform/services/programs.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/collections/script_prefs.h"
#include "prefs/input/input_action.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"
#include "support/real_time_wait.h"
#include "url/search_engine_manager.h"
#include "url/storage/url_cache.h"
#include "url/url_api.h"
#include "url/url_manager.h"
#include "url/url_messages.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using Exchange = LoopbackServer::Exchange;

constexpr std::string_view kRedGif("GIF89a\1\0\1\0\x80\0\0\xFF\0\0\0\0\0,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 35);
const std::string kHtml = "Content-Type: text/html\r\n";

/// A tab, and a server with pages that a test sets before it loads them.
class NavigationTest : public PageTest {
 protected:
  void Serve(const std::string& path, std::string body, std::string headers = kHtml, std::string status = "200 OK") {
    answers_[path] = [=](const Exchange& exchange) { exchange.Respond(body, headers, status); };
  }
  void Visit(const std::string& path) { LoadUrl(server_.Address(path)); }
  int Hits(const std::string& path) const {
    return static_cast<int>(std::ranges::count(server_.Requests(), path, &Exchange::Path));
  }

  void Follow(const std::string& address, WideView target = {}, FramesDocument* from = nullptr) {
    FramesDocument& source = from ? *from : Doc();
    source.HandleLinkEvent(UrlApi::GetRelativeUrlNarrow(source.GetUrl(), address), target, DomEventType::Click);
    WaitUntilLoaded();
  }
  void Back() {
    EXPECT_TRUE(Commander().Previous());
    WaitUntilLoaded();
  }
  void Forward() {
    EXPECT_TRUE(Commander().Next());
    WaitUntilLoaded();
  }

  std::map<std::string, std::function<void(const Exchange&)>> answers_;
  LoopbackServer server_{[this](const Exchange& exchange) {
    const auto found = answers_.find(exchange.Path());
    found != answers_.end() ? found->second(exchange) : exchange.Respond("", "", "404 Not Found");
  }};
};

/// Gives the engine the tabs that it asks for.
struct TabMaker final : UiWindowListener {
  TabMaker() { WindowCommanderManager::Get().SetUiWindowListener(this); }
  ~TabMaker() override { WindowCommanderManager::Get().SetUiWindowListener(nullptr); }
  Status CreateUiWindow(WindowCommander& commander, const UiWindowRequest&) override {
    tabs.push_back(std::make_unique<TestTab>(Size{200, 200}, &commander));
    return STATUS_OK;
  }
  void CloseUiWindow(WindowCommander& commander) override { closed.push_back(&commander); }
  std::vector<std::unique_ptr<TestTab>> tabs;
  std::vector<WindowCommander*> closed;
};

TEST_F(NavigationTest, APageIsLaidOutPaintedAndReportedOnce) {
  LoadHtml("<title> Red </title><body style='margin: 0'><div id=a style='height: 10px; background: red'></div>");
  EXPECT_EQ(Title(), "Red");
  EXPECT_EQ(Tab().loads_started, 1);
  EXPECT_EQ(Tab().last_result, LoadResult::Success);
  EXPECT_EQ(RectOf("a"), (Rect{0, 0, 800, 10}));
  EXPECT_EQ(CountPixels({0, 0, 800, 600}, 0xFF0000), 8000);
  Tab().Resize({400, 300});
  EXPECT_EQ(CountPixels({0, 0, 400, 300}, 0xFF0000), 4000);
  Commander().SetScale(200);
  EXPECT_EQ(CountPixels({0, 0, 400, 300}, 0xFF0000), 8000);
}

/// The URL layer's reports of a load reach the tab that it is for: here, the start and end of a form's upload.
TEST_F(NavigationTest, TheTabHearsHowItsUploadGoes) {
  Serve("/form", "<form method=post action=/sent><input name=a value=b><input type=submit id=go></form>");
  Serve("/sent", "<p id=sent>sent");
  Visit("/form");
  Click("go");
  WaitUntilLoaded();
  ASSERT_TRUE(HasElement("sent"));
  EXPECT_EQ(Tab().uploads_started, 1);
  EXPECT_EQ(Tab().uploads_finished, 1);
}

/// A submission waits for the user interface to allow it, and so does the script that submitted; a refusal leaves
/// the page where it is, and the script goes on either way.
TEST_F(NavigationTest, AFormSubmissionWaitsForTheAnswerAndSoDoesItsScript) {
  struct Asker final : WindowCommanderListener {
    void OnFormSubmit(WindowCommander&, const FormSubmitNotice& notice, YesNoReply reply) override {
      notices.push_back(notice);
      answer = std::move(reply);
    }
    std::vector<FormSubmitNotice> notices;
    YesNoReply answer;
  } asker;
  Serve("/form",
        "<form method=post action=/sent><input name=a value=b></form>"
        "<button id=go onclick=\"status = 'asked'; document.forms[0].submit(); status = 'went on'\">go</button>");
  Serve("/sent", "<p id=sent>sent");
  Visit("/form");
  Commander().SetWindowListener(&asker);
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    Click("go");
    Settle();
    ASSERT_EQ(asker.notices.size(), yes ? 2u : 1u);
    EXPECT_THAT(ToUtf8(asker.notices.back().target_address), HasSubstr("/sent"));
    EXPECT_TRUE(asker.notices.back().plain_target);
    EXPECT_EQ(ScriptStatus(), "asked");
    std::exchange(asker.answer, nullptr)(yes);
    Settle();
    if (!yes) {
      EXPECT_EQ(ScriptStatus(), "went on");
    }
    WaitUntilLoaded();
    EXPECT_EQ(Hits("/sent"), yes ? 1 : 0);
  }
  EXPECT_TRUE(HasElement("sent"));
  Commander().SetWindowListener(&Tab());
}

TEST_F(NavigationTest, EachKindOfDocumentShowsItsText) {
  const std::pair<const char*, const char*> kDocuments[] = {
      {"txt", "some words"},
      {"xml", "<a>some words</a>"},
      {"xhtml", "<html xmlns='http://www.w3.org/1999/xhtml'><body><p>some words</p></body></html>"},
      {"wml", "<wml><card id='one'><p>some words</p></card></wml>"}};
  for (const auto& [extension, text] : kDocuments) {
    LoadHtml(text, extension);
    EXPECT_THAT(Text(), HasSubstr("some words")) << extension;
    EXPECT_LT(CountPixels({0, 0, 800, 600}, 0xFFFFFF), 800 * 600) << extension;
  }
}

TEST_F(NavigationTest, APictureIsShownByItself) {
  LoadUrl(AddFile("red.gif", kRedGif));
  EXPECT_EQ(CountPixels({0, 0, 800, 600}, 0xFF0000), 1);
}

TEST_F(NavigationTest, EachKindOfPictureIsShownByItselfAndInAPage) {
  struct Picture {
    std::string format, type;
    uint32_t color;
  };
  // Opaque pictures are kept in the device's 16-bit format, which this red survives; black survives the lossy
  // format, and is all that the monochrome one has besides white.
  const Picture kPictures[] = {{"gif", "image/gif", 0xF80000},    {"png", "image/png", 0xF80000},
                               {"jpg", "image/jpeg", 0x000000},   {"bmp", "image/bmp", 0xF80000},
                               {"ico", "image/x-icon", 0xF80000}, {"wbmp", "image/vnd.wap.wbmp", 0x000000}};
  for (const auto& [format, type, color] : kPictures) {
    const std::string name = color == 0 ? "black" : "#F80000";
    const FileBytes bytes = Shell("convert-im6 -size 9x9 'xc:" + name + "' -quality 100 " + format + ":-");
    Serve("/p." + format, std::string(bytes.begin(), bytes.end()), "Content-Type: " + type + "\r\n");
    Serve("/page", "<body style='margin: 0; background: white'><img id=p src=p." + format + ">");
    Visit("/page");
    EXPECT_EQ(RectOf("p"), (Rect{0, 0, 9, 9})) << format;
    EXPECT_EQ(CountPixels({0, 0, 800, 600}, color), 81) << format;
    Visit("/p." + format);
    EXPECT_EQ(CountPixels({0, 0, 800, 600}, color), 81) << format;
  }
}

TEST_F(NavigationTest, ASlowPageBehindARedirectIsOneLoad) {
  std::atomic<bool> first_part_seen = false;
  Serve("/", "", "Location: /slow\r\n", "302 Found");
  Serve("/s.css", "#a { height: 20px; background: blue }", "Content-Type: text/css\r\n");
  Serve("/i.gif", std::string(kRedGif), "Content-Type: image/gif\r\n");
  answers_["/favicon.ico"] = [](const Exchange&) {};
  answers_["/slow"] = [&](const Exchange& exchange) {
    const auto chunk = [](const std::string& text) {
      return (std::ostringstream() << std::hex << text.size() << "\r\n" << text << "\r\n").str();
    };
    exchange.Write(
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nTransfer-Encoding: chunked\r\n\r\n" +
        chunk("<link rel=stylesheet href=s.css><body><div id=a></div><img src=i.gif>" + std::string(2000, ' ')));
    WaitInRealTime([&] { return first_part_seen.load(); }, std::chrono::seconds(10));
    exchange.Write(chunk("<img src=i.gif>the end") + chunk(""));
  };
  Commander().OpenURL(FromUtf8(server_.Address()));
  EXPECT_TRUE(RunMessagesUntil([&] { return PixelAt({20, 15}) == 0x0000FF; }, 8000));
  EXPECT_TRUE(Commander().IsLoading());
  first_part_seen = true;
  WaitUntilLoaded();
  EXPECT_THAT(Text(), HasSubstr("the end"));
  EXPECT_EQ(Address(), server_.Address("/slow"));
  EXPECT_EQ(Tab().loads_started, 1);
  EXPECT_EQ(Hits("/i.gif"), 1);
}

TEST_F(NavigationTest, FailuresShowAPageThatSaysWhatWentWrong) {
  const std::string dead = "http://127.0.0.1:" + std::to_string(FreePort()) + "/";
  LoadUrl(dead);
  EXPECT_EQ(Tab().last_result, LoadResult::Failed);
  EXPECT_THAT(Text(), HasSubstr(dead));
  Serve("/gone", "<p>no such page", kHtml, "404 Not Found");
  Visit("/gone");
  EXPECT_EQ(Text(), "no such page");
  // Without a page of the server's own, the browser says what the answer meant.
  Visit("/missing");
  EXPECT_THAT(Text(), HasSubstr("could not be found"));
  EXPECT_THAT(Text(), HasSubstr(server_.Address("/missing")));
  Serve("/closed", "", kHtml, "403 Forbidden");
  Visit("/closed");
  EXPECT_THAT(Text(), HasSubstr("denied"));
  Serve("/empty", "");
  Visit("/empty");
  EXPECT_EQ(Text(), "");
  LoadHtml("<a><b></a>", "xml");
  EXPECT_THAT(Text(), HasSubstr("XML parsing failed"));
  LoadUrl("unheard:of");
  EXPECT_EQ(Tab().last_result, LoadResult::Failed);
  EXPECT_THAT(Text(), HasSubstr("unheard:of"));
}

TEST_F(NavigationTest, NoContentAndHandOffsLeaveThePage) {
  Serve("/", "stays");
  Serve("/empty", "", "", "204 No Content");
  Visit("/");
  for (const char* address : {"/empty", "mailto:a@b.example", "tel:123"}) Follow(address);
  EXPECT_EQ(Text(), "stays");
  EXPECT_FALSE(Commander().HasPrevious());
  EXPECT_THAT(Tab().handed_off, ElementsAre("mailto:a@b.example", "tel:123"));
}

// An address handed to another program, by a trusted protocol, to the embedder or as a mail, ends the frame's wait
// for the page it had asked for before, as a load would.
TEST_F(NavigationTest, AnAddressHandedOnStopsTheLoadOfAnotherPage) {
  CloseTab();
  RestartEngine(
      [&] { device_.WriteFile(u"torvi.ini", "[Trusted Protocols]\nsip=0, 0, \\Windows\\phone.exe\n", Folder::Home); });
  OpenNewTab();
  ASSERT_EQ(
      platform::RegistryKey(platform::RegistryHive::LocalMachine, platform::kProgramsKey).Write("phone.exe", "true"),
      STATUS_OK);
  std::atomic<int> given_up = 0;
  answers_["/waiting"] = [&](const Exchange& exchange) {
    if (exchange.WaitUntilClientLeaves(std::chrono::seconds(20))) ++given_up;
  };
  Serve("/", "stays");
  Visit("/");
  int waits = 0;
  for (const char* address : {"sip:alice@example.test", "tel:123", "mailto:a@b.example"}) {
    SCOPED_TRACE(address);
    Commander().OpenURL(FromUtf8(server_.Address("/waiting")));
    ASSERT_TRUE(RunMessagesUntil([&] { return Hits("/waiting") == waits + 1; }));
    ++waits;
    Follow(address);
    EXPECT_FALSE(Commander().IsLoading());
    EXPECT_EQ(Text(), "stays");
  }
  EXPECT_THAT(Tab().handed_off, ElementsAre("tel:123", "mailto:a@b.example"));
  EXPECT_TRUE(RunMessagesUntil([&] { return given_up == 3; }));
}

// With scripting off, a script address that a tab without a page is asked for is one that nothing takes: it is
// never offered to the embedder, and the user who typed it is told.
TEST_F(NavigationTest, AScriptAddressWithScriptingOffIsRefusedAndNotHandedOn) {
  ASSERT_EQ(ScriptPrefs::Get().Write(ScriptPref::Scripting, 0), STATUS_OK);
  LoadUrl("javascript:'<p id=ran>ran'");
  EXPECT_THAT(Tab().failures_told, ElementsAre("javascript:'<p id=ran>ran'"));
  EXPECT_FALSE(HasElement("ran"));
  EXPECT_TRUE(Tab().handed_off.empty());
}

TEST_F(NavigationTest, HistoryRestoresPagesAndPositions) {
  Serve("/long",
        "<title>long</title><body style='margin: 0'><div style='height: 2000px'></div><div id=x style='height: "
        "2000px'>x</div>");
  Serve("/other", "<title>other</title>");
  LoadUrl("about:blank");
  Visit("/long");
  EXPECT_FALSE(Commander().HasPrevious());
  Doc().GetViewPosition().ScrollTo(0, 300);
  Follow("#x");
  EXPECT_EQ(Doc().GetScrollY(), 2000);
  Follow("/other");
  Back();
  EXPECT_EQ(Title(), "long");
  EXPECT_EQ(Doc().GetScrollY(), 2000);
  Back();
  EXPECT_EQ(Address(), server_.Address("/long"));
  EXPECT_EQ(Doc().GetScrollY(), 300);
  Follow("/other");
  EXPECT_FALSE(Commander().HasNext());

  EngineGlobals::Get().FreeCachedData(true);
  Back();
  EXPECT_EQ(Doc().GetScrollY(), 300);
  Commander().Reload();
  WaitUntilLoaded();
  EXPECT_EQ(Doc().GetScrollY(), 300);
  Forward();
  EXPECT_EQ(Title(), "other");
}

TEST_F(NavigationTest, HistoryIsLimited) {
  ASSERT_TRUE(IsOk(CorePrefs::Get().Write(CorePref::MaxWindowHistoryLines, 2)));
  for (const char* text : {"1", "2", "3", "4", "5"}) LoadHtml(text);
  Back();
  Back();
  EXPECT_EQ(Text(), "3");
  EXPECT_FALSE(Commander().HasPrevious());
  Forward();
  Commander().ClearHistory();
  EXPECT_EQ(GetTab().GetDocManager()->GetHistory().Count(), 1u);
  EXPECT_EQ(Text(), "4");
}

// A page left behind keeps its repeating timer for when it is shown again, but that must not keep it in a history
// that has passed its limit: such steps were given the first number and stayed for good, out of reach of Back.
TEST_F(NavigationTest, HistoryIsLimitedThoughLeftPagesHaveTimers) {
  ASSERT_TRUE(IsOk(CorePrefs::Get().Write(CorePref::MaxWindowHistoryLines, 2)));
  for (const char* text : {"1", "2", "3", "4", "5", "6"})
    LoadHtml(std::string("<script>setInterval(function () {}, 50)</script>") + text);
  EXPECT_EQ(GetTab().GetDocManager()->GetHistory().Count(), 3u);
  Back();
  Back();
  EXPECT_EQ(Text(), "4");
  EXPECT_FALSE(Commander().HasPrevious());
}

TEST_F(NavigationTest, FramesShareTheWindowsHistory) {
  Serve("/", "<frameset cols='50%,50%'><frame src=menu><frame name=main src=one></frameset>");
  for (const std::string name : {"menu", "one", "two"}) Serve("/" + name, "<body bgcolor=lime><p id=" + name + ">");
  Serve("/away", "away");
  Visit("/");
  EXPECT_EQ(Tab().loads_started, 1);
  EXPECT_EQ(PixelAt({600, 300}), 0x00FF00u);
  Follow("/two", u"main", &DocOf("menu"));
  EXPECT_TRUE(HasElement("two"));
  Visit("/away");
  Back();
  EXPECT_TRUE(HasElement("two") && HasElement("menu"));
  Back();
  EXPECT_TRUE(HasElement("one"));
  EXPECT_FALSE(Commander().HasPrevious());
  Forward();
  Forward();
  EngineGlobals::Get().FreeCachedData(true);
  Back();
  EXPECT_TRUE(HasElement("two") && HasElement("menu"));
  EXPECT_EQ(PixelAt({600, 300}), 0x00FF00u);
}

// The window's history lists the pages of the top frame; a step taken inside a frame is no page of it.
TEST_F(NavigationTest, TheHistoryItemsAreThoseOfTheTopFrame) {
  Serve("/", "<title>frames</title><frameset cols='50%,50%'><frame src=menu><frame name=main src=one></frameset>");
  for (const std::string name : {"menu", "one", "two"}) Serve("/" + name, "<p id=" + name + ">");
  Visit("/");
  const int page = Commander().GetCurrentHistoryNumber();
  Follow("/two", u"main", &DocOf("menu"));
  ASSERT_GT(Commander().GetCurrentHistoryNumber(), page);
  const std::optional<HistoryItem> item = Commander().GetHistoryItem(page);
  ASSERT_TRUE(item);
  EXPECT_EQ(ToUtf8(item->title), "frames");
  EXPECT_FALSE(Commander().GetHistoryItem(Commander().GetCurrentHistoryNumber()));
}

/// The border between two frames follows the pointer that drags it, until the frame after it is gone or the one before
/// it is as narrow as the border, but not when either frame may not be resized.
TEST_F(NavigationTest, DraggingAFrameBorderResizesTheFramesBesideIt) {
  Serve("/left", "<body bgcolor=lime><p id=left>");
  Serve("/right", "<body bgcolor=red><p id=right>");
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed);
    Serve("/", std::string("<frameset cols='200,*'><frame src=left><frame src=right") + (fixed ? " noresize" : "") +
                   "></frameset>");
    Visit("/");
    ASSERT_EQ(PixelAt({250, 100}), 0xFF0000u);
    PressPointer({201, 100});
    MovePointer({300, 100});
    ReleasePointer({300, 100});
    EXPECT_EQ(PixelAt({250, 100}), fixed ? 0xFF0000u : 0x00FF00u);
    EXPECT_EQ(DocOf("left").GetFrameElement()->GetWidth(), fixed ? 200 : 299);
    EXPECT_EQ(DocOf("right").GetFrameElement()->GetWidth(), fixed ? 598 : 499);
    if (fixed) continue;
    PressPointer({300, 100});
    MovePointer({790, 100});
    ReleasePointer({799, 100});
    EXPECT_EQ(DocOf("left").GetFrameElement()->GetWidth(), 798);
    EXPECT_EQ(DocOf("right").GetFrameElement()->GetWidth(), 0);
    EXPECT_EQ(PixelAt({795, 100}), 0x00FF00u);
    // Back the other way, the frame before the border keeps as much as the border is wide.
    PressPointer({799, 100});
    MovePointer({0, 100});
    ReleasePointer({0, 100});
    EXPECT_EQ(DocOf("left").GetFrameElement()->GetWidth(), 2);
    EXPECT_EQ(DocOf("right").GetFrameElement()->GetWidth(), 796);
  }
}

/// The gap between two frames has the device's button face, with a raised edge on the frame before it and a sunken
/// edge on the frame after it.
TEST_F(NavigationTest, AFrameBorderIsPaintedInTheDevicesButtonShades) {
  Serve("/left", "<body bgcolor=lime>");
  Serve("/right", "<body bgcolor=red>");
  Serve("/", "<frameset cols='100,*' border=6><frame src=left><frame src=right></frameset>");
  Visit("/");
  // The device's button face and its shades an eighth lighter and darker.
  constexpr uint32_t kFace = 0xC8CDD0, kLight = 0xE1E6EA, kDark = 0xAFB3B6;
  std::vector<uint32_t> gap;
  for (int x = 100; x < 106; ++x) gap.push_back(PixelAt({x, 100}));
  EXPECT_THAT(gap, ElementsAre(kFace, kLight, kFace, kFace, kDark, 0u));
}

/// On a small screen the frames of a frameset are stacked at its full width, each as high as its page; in the
/// compact mode they keep their places and grow to their pages, which scroll as one.
TEST_F(NavigationTest, NarrowModesStackOrGrowTheFrames) {
  Serve("/", "<frameset cols='30%,70%'><frame src=one><frame src=two></frameset>");
  std::string lines;
  for (int line = 0; line < 40; ++line) lines += "<p>A line of text.";
  Serve("/one", "<body><p id=one>" + lines);
  Serve("/two", "<body><p id=two>" + lines + lines);
  for (const LayoutMode mode : {LayoutMode::SmallScreen, LayoutMode::Compact}) {
    SCOPED_TRACE(static_cast<int>(mode));
    GetTab().SetLayoutMode(mode);
    Visit("/");
    const FrameElement& one = *DocOf("one").GetFrameElement();
    const FrameElement& two = *DocOf("two").GetFrameElement();
    const int high_one = DocOf("one").GetViewPosition().GetDocHeight();
    const int high_two = DocOf("two").GetViewPosition().GetDocHeight();
    ASSERT_GT(high_two, high_one);
    ASSERT_GT(high_one, 600);
    const Rect frameset = Doc().GetFrameTree().GetFramesetRoot()->GetRect();
    if (mode == LayoutMode::SmallScreen) {
      EXPECT_EQ(one.GetRect(), (Rect{0, 0, 800, high_one}));
      EXPECT_EQ(two.GetRect(), (Rect{0, high_one, 800, high_two}));
      EXPECT_EQ(frameset.height, high_one + high_two);
    } else {
      // The shorter frame is made as high as the other, so that the two end together.
      EXPECT_EQ(one.GetRect(), (Rect{0, 0, 240, high_two}));
      EXPECT_EQ(two.GetRect(), (Rect{240, 0, 560, high_two}));
      EXPECT_EQ(frameset.height, high_two);
    }
  }
}

/// In the compact mode a frame that holds a frameset of its own hands the room it grows by on to that frameset's
/// frames, so that they end with the frames beside them.
TEST_F(NavigationTest, AGrownFrameGrowsTheFramesetItHolds) {
  Serve("/", "<frameset cols='50%,50%'><frame src=long><frame src=inner></frameset>");
  Serve("/inner", "<frameset rows='50%,50%'><frame src=top><frame src=bottom></frameset>");
  std::string lines;
  for (int line = 0; line < 80; ++line) lines += "<p>A line of text.";
  Serve("/long", "<body><p id=long>" + lines);
  Serve("/top", "<body><p id=top>short");
  Serve("/bottom", "<body><p id=bottom>short");
  GetTab().SetLayoutMode(LayoutMode::Compact);
  Visit("/");
  const int high = DocOf("long").GetViewPosition().GetDocHeight();
  ASSERT_GT(high, 1200);
  const FrameElement& top = *DocOf("top").GetFrameElement();
  const FrameElement& bottom = *DocOf("bottom").GetFrameElement();
  const FramesDocument& inner = top.GetOwner();
  EXPECT_EQ(inner.GetFrameElement()->GetRect().height, high);
  EXPECT_EQ(inner.GetFrameTree().GetFramesetRoot()->GetRect().height, high);
  EXPECT_EQ(top.GetRect().y, 0);
  EXPECT_EQ(bottom.GetRect().y, top.GetRect().height);
  EXPECT_EQ(top.GetRect().height + bottom.GetRect().height, high);
}

/// The frames of a FRAMESET that the parser read ahead of a script are the page's once the script has run; the
/// frameset's load event waits for theirs.
TEST_F(NavigationTest, AFramesetAfterAScriptLoadsItsFramesFirst) {
  Serve("/",
        "<script>var log = ''</script><frameset cols='*,*' onload=\"status = log + 'top'\">"
        "<frame src=a><frame src=b></frameset>");
  Serve("/a", "<body onload=\"parent.log += 'a'\">");
  Serve("/b", "<body onload=\"parent.log += 'b'\">");
  Visit("/");
  EXPECT_EQ(Doc().GetFrameTree().GetDocuments().size(), 2u);
  EXPECT_THAT(ScriptStatus(), testing::AnyOf("abtop", "batop"));
}

/// Each document's load handlers run before its parent's, also those of a frame that is itself a frameset and had no
/// scripts until its load. Files load in one turn of the engine, as fast as frames ever do.
TEST_F(NavigationTest, EachFramesLoadHandlersRunBeforeItsParents) {
  AddFile("inner.html", "<frameset rows='*,*' onload=\"top.log += 'inner'\"><frame src=a.html><frame src=c.html>");
  AddFile("a.html", "<body onload=\"top.log += 'a'\">");
  AddFile("b.html", "<body onload=\"top.log += 'b'\">");
  AddFile("c.html", "c");
  LoadUrl(AddFile("top.html",
                  "<script>var log = ''</script><frameset cols='*,*' onload=\"status = log + 'top'\">"
                  "<frame src=inner.html><frame src=b.html></frameset>"));
  EXPECT_THAT(ScriptStatus(), testing::AnyOf("ainnerbtop", "abinnertop", "bainnertop"));
}

/// A page that history kept is shown again as the frames setting now asks: its frameset, or what it offers instead.
TEST_F(NavigationTest, HistoryShowsAFramesetAsTheFramesSettingNowSays) {
  Serve("/", "<frameset cols='50%,50%'><frame src=one><frame src=one></frameset><noframes><p id=no>no frames");
  Serve("/one", "<p id=one>");
  Serve("/away", "away");
  for (const bool frames_first : {true, false}) {
    SCOPED_TRACE(frames_first);
    ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Frames, frames_first), STATUS_OK);
    Visit("/");
    EXPECT_EQ(Doc().GetFrameTree().IsFrameset(), frames_first);
    Visit("/away");
    ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Frames, !frames_first), STATUS_OK);
    Back();
    EXPECT_EQ(Doc().GetFrameTree().IsFrameset(), !frames_first);
    EXPECT_EQ(HasElement("one"), !frames_first);
    EXPECT_EQ(HasElement("no"), frames_first);
  }
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Frames, true), STATUS_OK);
}

/// A page that the history keeps holds its elements and what its scripts made until memory is wanted; one request
/// then gives most of it back, though a timer of the page waits to run again.
TEST_F(NavigationTest, FreeingTheCachedPagesGivesBackWhatTheyHeld) {
  constexpr size_t kHeld = 1 << 20;
  std::string paragraphs;
  for (int i = 0; i < 3000; ++i) paragraphs += "<p>paragraph " + std::to_string(i);
  for (const bool repeats : {false, true}) {
    SCOPED_TRACE(repeats ? "with a timer that repeats" : "without timers");
    LoadHtml("away");
    EngineGlobals::Get().FreeCachedData(true);
    RunDueMessages();
    const size_t before = AllocatorGetLiveBytes();
    LoadHtml("<title>held</title>" + paragraphs +
             "<script>var held = [], all = document.getElementsByTagName('p');"
             "for (var i = 0; i < all.length; i++) held.push(all[i]);" +
             (repeats ? "setInterval(function () { held.push(1); }, 50);" : "") + "</script>");
    const std::string address = Address();
    const size_t held = AllocatorGetLiveBytes() - before;
    ASSERT_GT(held, kHeld);
    LoadHtml("away");
    EngineGlobals::Get().FreeCachedData(true);
    RunDueMessages();
    EXPECT_LT(AllocatorGetLiveBytes(), before + held / 2);
    Back();
    EXPECT_EQ(Address(), address);
  }
}

TEST_F(NavigationTest, HistoryRestoresFormValues) {
  LoadHtml("<input id=field>");
  Click("field");
  Type("kept");
  LoadHtml("away");
  EngineGlobals::Get().FreeCachedData(true);
  Back();
  EXPECT_EQ(ById("field").GetFormValue()->GetValueText(ById("field")), u"kept");
}

TEST_F(NavigationTest, FramesGetBackTheirFormValuesAndPlaces) {
  Serve("/", "<frameset rows='50%,50%'><frame src=form><frame name=main src=one></frameset>");
  Serve("/form",
        "<body style='margin: 0'><div style='height: 1000px'></div><input id=field><p id=end "
        "style='height: 1000px'>");
  Serve("/one", "<p id=one>");
  Visit("/");
  DocOf("field").GetViewPosition().ScrollTo(0, 950);
  Settle();
  Click("field");
  Type("kept");
  LoadHtml("away");
  EngineGlobals::Get().FreeCachedData(true);
  Back();
  ASSERT_TRUE(HasElement("field") && HasElement("one"));
  EXPECT_EQ(ById("field").GetFormValue()->GetValueText(ById("field")), u"kept");
  EXPECT_EQ(DocOf("field").GetScrollY(), 950);
  Forward();
  Back();
  EXPECT_EQ(ById("field").GetFormValue()->GetValueText(ById("field")), u"kept");
}

TEST_F(NavigationTest, InlineFramesGetBackTheirFormValuesPlacesAndViews) {
  Serve("/", "<body style='margin: 0'><iframe id=frame src=form width=300 height=200></iframe>");
  Serve("/form",
        "<body style='margin: 0; background: lime'><div style='height: 1000px'></div><input id=field><p id=end "
        "style='height: 1000px'>");
  Visit("/");
  DocOf("field").GetViewPosition().ScrollTo(0, 950);
  Settle();
  Click("field");
  Type("kept");
  LoadHtml("away");
  EngineGlobals::Get().FreeCachedData(true);
  Back();
  Settle();
  ASSERT_TRUE(HasElement("field"));
  EXPECT_EQ(ById("field").GetFormValue()->GetValueText(ById("field")), u"kept");
  EXPECT_EQ(DocOf("field").GetScrollY(), 950);
  EXPECT_EQ(PixelAt({150, 20}), 0x00FF00u);
  // Kept aside a second time, from the view made for it when it was shown again.
  Forward();
  EngineGlobals::Get().FreeCachedData(true);
  Back();
  Settle();
  ASSERT_TRUE(HasElement("field"));
  EXPECT_EQ(ById("field").GetFormValue()->GetValueText(ById("field")), u"kept");
  EXPECT_EQ(PixelAt({150, 20}), 0x00FF00u);
}

TEST_F(NavigationTest, InlineFramesShareTheWindowsHistory) {
  Serve("/", "<p id=outer><iframe src=one></iframe>");
  Serve("/one", "<body bgcolor=lime><p id=one><a id=link href=two>text</a>");
  Serve("/two", "<p id=two>");
  Visit("/");
  EXPECT_EQ(Tab().loads_started, 1);
  EXPECT_GT(CountPixels({0, 0, 800, 600}, 0x00FF00), 10'000);
  Click("link");
  WaitUntilLoaded();
  LoadHtml("away");
  Back();
  EXPECT_TRUE(HasElement("two"));
  Back();
  EXPECT_TRUE(HasElement("one") && HasElement("outer"));
  EXPECT_GT(CountPixels({0, 0, 800, 600}, 0x00FF00), 10'000);
}

// The steps of a frame that goes leave a gap in the window's numbers. The steps after it close up, and the frames
// of each later page with them, so that Back and Forward still take one step at a time and end where the steps do.
TEST_F(NavigationTest, TheStepsOfAFrameThatGoesLeaveNoGapInTheHistory) {
  Serve("/p", "<iframe id=a src=a1></iframe>");
  Serve("/q", "<iframe id=c src=c1></iframe>");
  for (const std::string name : {"a1", "a2", "c1", "c2"}) Serve("/" + name, "<p id=" + name + ">");
  Visit("/p");
  Follow("a2", {}, &DocOf("a1"));
  Visit("/q");
  Follow("c2", {}, &DocOf("c1"));
  Back();
  Back();
  ASSERT_TRUE(HasElement("a2"));
  ById("a").RemoveAndFree(DocumentContext(&Doc()));
  // As the embedder's question about the history does.
  GetTab().SyncHistoryRange();
  EXPECT_FALSE(Commander().HasPrevious());
  Forward();
  EXPECT_TRUE(HasElement("c1"));
  Forward();
  EXPECT_TRUE(HasElement("c2"));
  EXPECT_FALSE(Commander().HasNext());
  Back();
  EXPECT_TRUE(HasElement("c1"));
  Back();
  EXPECT_FALSE(Commander().HasPrevious());
}

// While its load runs, the address that the frame asked for keeps what it stored, here the redirect to the page,
// though the cache is cleared; once the load has ended it is the cache's again.
TEST_F(NavigationTest, TheAddressAskedForKeepsItsStoredDataUntilItsLoadEnds) {
  Serve("/moved", "", "Location: /page\r\n", "302 Found");
  Serve("/page", "<img src=slow>");
  answers_["/slow"] = [](const Exchange&) {};
  Commander().OpenURL(FromUtf8(server_.Address("/moved")));
  ASSERT_TRUE(RunMessagesUntil([&] { return Hits("/slow") == 1; }));
  ASSERT_TRUE(Commander().IsLoading());
  const Url asked = UrlApi::GetUrlNarrow(server_.Address("/moved"));
  UrlManager::Get().Cache().Clear();
  EXPECT_EQ(ToUtf8(asked.Final().UniName()), server_.Address("/page"));
  Commander().Stop();
  UrlManager::Get().Cache().Clear();
  EXPECT_EQ(asked.Final(), asked);
}

// A frame that cannot be loaded shows why in its own place; the page around it has loaded, and the tab hears of
// no failure.
TEST_F(NavigationTest, AFrameThatFailsShowsItsOwnErrorPageAndThePageLoads) {
  for (const char* source : {"nosuchfile.html", "http://127.0.0.1:25/page.html"}) {
    SCOPED_TRACE(source);
    Tab().failures_told.clear();
    LoadHtml(std::string("<p>Top</p><iframe src='") + source + "'></iframe><p>After</p>");
    EXPECT_THAT(Tab().failures_told, testing::IsEmpty());
    EXPECT_EQ(Tab().last_result, LoadResult::Success);
    EXPECT_EQ(Text(), "TopAfter");
    std::vector<FramesDocument*> frames;
    for (DocumentTreeIterator each(GetTab()); each.Next();) frames.push_back(each.GetDocument());
    ASSERT_EQ(frames.size(), 1u);
    const std::string shown = ToUtf8(CollapseWhitespace(frames[0]->GetDocRoot()->GetTextContent()));
    EXPECT_THAT(shown, testing::AnyOf(HasSubstr("could not be found"), HasSubstr("port is blocked"))) << shown;
  }
}

TEST_F(NavigationTest, RemovingTheLastLoadingFrameEndsTheLoad) {
  Serve("/", "<iframe id=frame src=hangs></iframe>");
  answers_["/hangs"] = [](const Exchange&) {};
  Commander().OpenURL(FromUtf8(server_.Address()));
  ASSERT_TRUE(RunMessagesUntil([&] { return Hits("/hangs") == 1 && Doc().GetLoadProgress().IsFinishDone(); }));
  EXPECT_TRUE(Commander().IsLoading());
  ById("frame").RemoveAndFree(DocumentContext(&Doc()));
  WaitUntilLoaded();
}

TEST_F(NavigationTest, CardsOfADeckAreStepsOfHistory) {
  const std::string wml = "Content-Type: text/vnd.wap.wml\r\n";
  Serve("/", "<wml><card id='a' title='A'><p>a</p></card><card id='b' title='B'><p>b</p></card></wml>", wml);
  Serve("/closed", "<wml><head><access domain='other.example'/></head><card title='C'><p>c</p></card></wml>", wml);
  Visit("/");
  EXPECT_EQ(Title(), "A");
  Follow("#b");
  EXPECT_EQ(Title(), "B");
  Follow("/closed");
  EXPECT_EQ(Title(), "B");
  EXPECT_FALSE(Commander().HasNext());
  Back();
  EXPECT_EQ(Title(), "A");
}

TEST_F(NavigationTest, AReloadAsksTheServerAndAddsNoStep) {
  std::atomic<int> version = 0;
  answers_["/"] = [&](const Exchange& exchange) {
    exchange.Respond(std::to_string(++version), kHtml + "Cache-Control: max-age=999\r\n");
  };
  Visit("/");
  Commander().Reload();
  WaitUntilLoaded();
  EXPECT_EQ(Text(), "2");
  EXPECT_FALSE(Commander().HasPrevious());
}

TEST_F(NavigationTest, ThePageIconIsHandedOutAndGoesWithItsPage) {
  Serve("/", "<link rel=icon href=i.gif>text");
  Serve("/i.gif", std::string(kRedGif), "Content-Type: image/gif\r\n");
  Visit("/");
  EXPECT_THAT(Commander().GetFaviconBitmap().value_or(FaviconBitmap()).pixels, ElementsAre(0xFFFF0000));
  LoadHtml("no icon");
  EXPECT_FALSE(Commander().HasFavicon());
  Back();
  EXPECT_TRUE(Commander().HasFavicon());
}

TEST_F(NavigationTest, AFrameDoesNotLoadThePageAroundIt) {
  Serve("/", "<frameset cols='*,*'><frame src=/><frame src='file:///etc/passwd'></frameset>");
  Visit("/");
  EXPECT_TRUE(Doc().GetFrameTree().GetDocuments().empty());
}

TEST_F(NavigationTest, AWebPageReachesNeitherFilesNorInternalPages) {
  const std::string file = AddFile("secret.html", "secret");
  Serve("/", "web");
  Serve("/moved", "", "Location: " + file + "\r\n", "302 Found");
  Serve("/shortcut", "[InternetShortcut]\r\nURL=" + file + "\r\n", "Content-Type: application/internet-shortcut\r\n");
  Visit("/");
  for (const std::string& address : {file, std::string("torvi:config"), std::string("/shortcut")}) {
    Follow(address);
    EXPECT_EQ(Text(), "web") << address;
  }
  Follow("/moved");
  EXPECT_NE(Text(), "secret");
}

TEST_F(NavigationTest, AShortcutOpensItsAddress) {
  Serve("/", "web");
  Serve("/shortcut", "[InternetShortcut]\r\nURL=" + server_.Address() + "\r\n",
        "Content-Type: application/internet-shortcut\r\n");
  Visit("/shortcut");
  EXPECT_EQ(Text(), "web");
}

TEST_F(NavigationTest, TypedWordsAreSearchedForWithTheDefaultEngine) {
  const std::vector<SearchEngine>& engines = SearchEngineManager::Get().Engines();
  ASSERT_FALSE(engines.empty());
  const struct {
    WideView typed;
    std::optional<WideString> search;
  } cases[] = {{u"hello world how are you", engines.front().MakeSearchAddress(u"hello world how are you")},
               {u"  two words", engines.front().MakeSearchAddress(u"two words")},
               {u"example.org/a b", std::nullopt},
               {u"localhost:8080 x", std::nullopt}};
  for (const auto& c : cases) {
    Commander().OpenURL(c.typed);
    const Url loading = GetTab().GetDocManager()->GetLoadingUrl();
    if (c.search) {
      EXPECT_EQ(ToUtf8(loading.UniName()), ToUtf8(*c.search)) << ToUtf8(c.typed);
    } else {
      EXPECT_EQ(loading.UniName().find(u"?q="), WideString::npos) << ToUtf8(c.typed);
    }
    Commander().Stop();
  }
}

TEST_F(NavigationTest, ATargetNeverReachesTheFramesOfAnotherSite) {
  TabMaker maker;
  Serve("/", "<frameset cols='*'><frame name=main src=one></frameset>");
  Serve("/one", "<p id=one>");
  Serve("/two", "<p id=two>");
  Visit("/");
  LoopbackServer other_site([](const Exchange& exchange) { exchange.Respond("other", kHtml); });
  TestTab other;
  other.Commander().OpenURL(FromUtf8(other_site.Address()));
  ASSERT_TRUE(other.WaitUntilLoaded());
  Follow(server_.Address("/two"), u"main", other.Commander().GetTab()->GetCurrentDocument());
  EXPECT_TRUE(HasElement("one"));
  EXPECT_EQ(maker.tabs.size(), 1u);

  Follow("/two", u"named");
  Follow("/one", u"named");
  ASSERT_EQ(maker.tabs.size(), 2u);
  ASSERT_TRUE(maker.tabs[1]->WaitUntilLoaded());
  EXPECT_EQ(ToUtf8(maker.tabs[1]->Commander().GetCurrentUrlName()), server_.Address("/one"));
}

// A frame that holds only its blank page has the origin of the page around it, whose script address then runs in it;
// a frame that shows a page of another site is left to that page.
TEST_F(NavigationTest, AnEmptyFrameRunsAScriptAddressOfThePageAroundIt) {
  LoopbackServer other_site([](const Exchange& exchange) { exchange.Respond("<p>other", kHtml); });
  Serve("/", "<iframe id=empty></iframe><iframe id=foreign src='" + other_site.Address() +
                 "'></iframe><script>onload = function() {"
                 "document.getElementById('empty').src = \"javascript:parent.status = 'ran'; '<p id=written>written'\";"
                 "document.getElementById('foreign').src = \"javascript:'<p id=taken>taken'\"; }</script>");
  Visit("/");
  for (int step = 0; step < 3; ++step) Settle();
  EXPECT_EQ(ScriptStatus(), "ran");
  EXPECT_TRUE(HasElement("written"));
  EXPECT_FALSE(HasElement("taken"));
}

TEST_F(NavigationTest, ADownloadIsOfferedUnderAHarmlessNameAndThePageStays) {
  Serve("/", "stays");
  Serve("/get", "PKdata",
        "Content-Type: application/zip\r\nContent-Disposition: attachment; filename=\"../../a.zip\"\r\n");
  Visit("/");
  Commander().OpenURL(FromUtf8(server_.Address("/get")));
  ASSERT_TRUE(RunMessagesUntil([&] { return !Tab().downloads.empty(); }));
  EXPECT_EQ(Tab().downloads[0].suggested_name, u"a.zip");
  EXPECT_EQ(Tab().downloads[0].size, 6);
  EXPECT_TRUE(IsOk(Commander().StartTransfer(Tab().downloads[0].address, u"\\Temp\\a.zip")));
  WaitUntilLoaded();
  EXPECT_TRUE(RunMessagesUntil([&] { return device_.ReadFile(u"\\Temp\\a.zip") == "PKdata"; }));
  EXPECT_EQ(Text(), "stays");
  EXPECT_EQ(Hits("/get"), 1);
}

/// A frame that is seen shows a notice with a link for content that it cannot show, rather than asking unasked; one
/// whose viewer was to open the content with an application that it does not name asks.
TEST_F(NavigationTest, AFrameOffersContentThatItCannotShowAsANoticeOrADownload) {
  Serve("/a.zip", "PKdata", "Content-Type: application/zip\r\n");
  const struct {
    const char* frame_style;
    ViewerAction action;
    bool asks;
  } kCases[] = {{"width: 200px; height: 100px", ViewerAction::Ask, false},
                {"width: 200px; height: 100px", ViewerAction::OpenWithApplication, true}};
  for (const auto& [frame_style, action, asks] : kCases) {
    for (const auto& viewer : ViewerManager::Get().Viewers()) {
      if (viewer->mime_type == "application/zip") viewer->action = action;
    }
    Tab().downloads.clear();
    Serve("/", std::string("<iframe id=f src=/a.zip style='") + frame_style + "'></iframe>");
    Visit("/");
    if (asks) {
      ASSERT_TRUE(RunMessagesUntil([&] { return !Tab().downloads.empty(); })) << frame_style;
    }
    EXPECT_EQ(Tab().downloads.size(), asks ? 1u : 0u) << frame_style;
    if (asks) continue;
    std::vector<std::string> frames;
    for (DocumentTreeIterator each(GetTab()); each.Next();) frames.push_back(each.GetDocument()->GetUrl().Name());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_THAT(frames[0], Not(HasSubstr("a.zip")));
  }
}

/// A download's size is what the server said, and is unknown when it said nothing: never an empty file.
TEST_F(NavigationTest, ADownloadOfUnknownLengthIsOfferedWithItsSizeUnknown) {
  std::promise<void> offered;
  answers_["/stream"] = [ended = offered.get_future().share()](const Exchange& exchange) {
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close\r\n\r\nPK");
    ended.wait_for(std::chrono::seconds(10));
    exchange.Close();
  };
  Serve("/", "stays");
  Visit("/");
  Commander().OpenURL(FromUtf8(server_.Address("/stream")));
  const bool asked = RunMessagesUntil([&] { return !Tab().downloads.empty(); });
  offered.set_value();
  ASSERT_TRUE(asked);
  EXPECT_EQ(Tab().downloads[0].size, -1);
}

TEST_F(NavigationTest, ContentForTheDeviceStaysInTheDownloadFolder) {
  Serve("/", "jar",
        "Content-Type: application/java-archive\r\nContent-Disposition: inline; filename=\"..\\\\..\\\\a.jar\"\r\n");
  Visit("/");
  EXPECT_EQ(device_.ReadFile(u"a.jar", Folder::TempDownload), "jar");
}

/// The embedder's own window opens a window for a link; when what the link gives goes to the device, that window
/// has nothing to show and closes. One that an ordinary tab opened stays, as the user may go on in it.
TEST_F(NavigationTest, AWindowOpenedByTheEmbeddersWindowForAFileForTheDeviceCloses) {
  TabMaker maker;
  Serve("/", "<a id=get href=/app.jar target=_blank style='display: block; height: 50px'>get</a>");
  Serve("/app.jar", "jar", "Content-Type: application/java-archive\r\n");
  for (const WindowType type : {WindowType::Normal, WindowType::Embedded}) {
    GetTab().SetType(type);
    Visit("/");
    const size_t opened = maker.tabs.size();
    Click("get");
    ASSERT_TRUE(RunMessagesUntil([&] { return maker.tabs.size() > opened; }));
    ASSERT_TRUE(maker.tabs.back()->WaitUntilLoaded());
    Settle();
    EXPECT_EQ(device_.ReadFile(u"app.jar", Folder::TempDownload), "jar");
    const bool closed = std::ranges::count(maker.closed, &maker.tabs.back()->Commander()) > 0;
    EXPECT_EQ(closed, type == WindowType::Embedded);
    GetTab().SetType(WindowType::Normal);
  }
}

/// A link chosen with the pointer opens in a window of its own, whether the user asked for a new one or not: the page
/// it was chosen on stays in its tab. Without such a link a plain "Open link" from the pointer has nothing to open;
/// the highlighted link is only what the others open in its place.
TEST_F(NavigationTest, ALinkRememberedFromThePointerOpensInANewWindow) {
  TabMaker maker;
  Serve("/", "<a id=next href=/next>next</a>");
  Serve("/next", "<title>next</title>");
  const auto act = [this](Action id) {
    InputAction action(id);
    action.source = InputSource::Mouse;
    return Doc().GetVisualDevice()->GetViews().GetInputContext().OnInputAction(action);
  };
  for (const Action id : {Action::OpenLink, Action::OpenLinkInNewWindow}) {
    Visit("/");
    const std::string start = Address();
    TabManager::Get().GetContextMenuTarget().link = UrlApi::GetUrlNarrow(server_.Address("/next"));
    EXPECT_TRUE(act(id));
    ASSERT_TRUE(RunMessagesUntil([&] { return !maker.tabs.empty(); })) << static_cast<int>(id);
    ASSERT_TRUE(maker.tabs.back()->WaitUntilLoaded());
    EXPECT_EQ(ToUtf8(maker.tabs.back()->Commander().GetTitle()), "next");
    EXPECT_EQ(Address(), start);
    TabManager::Get().GetContextMenuTarget() = {};
    maker.tabs.clear();
  }

  Visit("/");
  const std::string start = Address();
  ASSERT_TRUE(Doc().GetHtmlDocument()->HighlightElement(&ById("next")));
  EXPECT_FALSE(act(Action::OpenLink));
  Settle();
  EXPECT_EQ(Address(), start);
  EXPECT_TRUE(maker.tabs.empty());
}

TEST_F(NavigationTest, ARefreshLeadsOn) {
  Serve("/", "<meta http-equiv=refresh content='0; url=/next'>");
  Serve("/next", "<title>next</title>");
  Visit("/");
  EXPECT_TRUE(RunMessagesUntil([&] { return Title() == "next"; }));
}

TEST_F(NavigationTest, GoingOnlineLoadsTheAddressThatWaited) {
  Serve("/", "online");
  ASSERT_TRUE(IsOk(NetworkPrefs::Get().Write(NetworkPref::OfflineMode, 1)));
  Visit("/");
  EXPECT_EQ(Text(), "online");
}

TEST_F(NavigationTest, ALoadCanBeStoppedOrItsTabClosed) {
  Serve("/", "<frameset cols='*'><frame src=hangs></frameset>");
  answers_["/hangs"] = [](const Exchange& exchange) {
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p id=half>half" +
                   std::string(2000, ' '));
  };
  for (const char* path : {"/hangs", "/"}) {
    Commander().OpenURL(FromUtf8(server_.Address(path)));
    ASSERT_TRUE(RunMessagesUntil([&] { return Address() == server_.Address(path) && HasElement("half"); }));
    if (path == std::string("/")) break;
    Commander().Stop();
    WaitUntilLoaded();
    EXPECT_EQ(Text(), "half");
  }
  CloseTab();
  RunDueMessages();
  EXPECT_TRUE(TabManager::Get().GetWindows().IsEmpty());
}

TEST_F(NavigationTest, AForcedEncodingRereadsThePage) {
  Serve("/", "<title>\xE4</title>", "Content-Type: text/html; charset=iso-8859-1\r\n");
  Visit("/");
  Commander().SetEncoding(21);
  WaitUntilLoaded();
  EXPECT_EQ(Title(), "д");
  EXPECT_EQ(Commander().GetEncoding(), 21);
  EXPECT_EQ(Hits("/"), 1);
  // A number past the list asks for no charset: the next page is read by its own, and this one stays as it is.
  Commander().SetEncoding(45);
  WaitUntilLoaded();
  EXPECT_EQ(Commander().GetEncoding(), 0);
  EXPECT_EQ(Title(), "д");
}

TEST_F(NavigationTest, APageIsSavedAsItIsAsTextAndWithItsFiles) {
  const std::string page =
      "<meta charset=iso-8859-1><title>t</title><link rel=stylesheet href='s.css?a&amp;b'><p>caf\xE9 <b>au</b>\n lait"
      "<p><a href=next>on</a><!-- <img src=no> --><img src=file:///etc/passwd><div id=a></div>";
  Serve("/", page);
  Serve("/s.css?a&b", "@import 'more';", "Content-Type: text/css\r\n");
  Serve("/more", "#a { width: 3px; height: 3px; background: url( i.gif ) }", "Content-Type: text/css\r\n");
  Serve("/i.gif", std::string(kRedGif), "Content-Type: image/gif\r\n");
  Visit("/");
  EXPECT_TRUE(IsOk(Commander().SaveDocument(u"\\Temp\\plain.html", SaveFormat::AsItIs, false)));
  EXPECT_EQ(device_.ReadFile(u"\\Temp\\plain.html"), page);
  EXPECT_TRUE(IsError(Commander().SaveDocument(u"\\Temp\\plain.html\\a.html", SaveFormat::WithFiles, false)));
  EXPECT_TRUE(IsOk(GetTab().SaveDocument(Doc().GetUrl(), false, u"\\Temp\\a.TXT")));
  EXPECT_EQ(device_.ReadFile(u"\\Temp\\a.TXT"), "café au lait\r\non\r\n");

  ASSERT_TRUE(IsOk(Commander().SaveDocument(u"\\Temp\\my page.html", SaveFormat::WithFiles, false)));
  const std::string saved = device_.ReadFile(u"\\Temp\\my page.html");
  EXPECT_THAT(saved, HasSubstr("href=\"" + server_.Address("/next") +
                               "\">on</a><!-- <img src=no> --><img src=\"about:blank\">"));
  const size_t requests = server_.Requests().size();
  LoadUrl(UrlApi::GetFileUrl(u"\\Temp\\my page.html").Name());
  EXPECT_THAT(Text(), HasSubstr("café"));
  EXPECT_EQ(CountPixels({0, 0, 800, 600}, 0xFF0000), 9);
  EXPECT_EQ(server_.Requests().size(), requests);
  EXPECT_EQ(device_.ReadFile(u"\\Temp\\my page_files\\i.gif"), kRedGif);
}

/// A site's front page, or any address that names a folder, is saved under its host name less the first label; an
/// address in numbers is kept whole.
TEST_F(NavigationTest, AFrontPageIsNamedByItsHostLessItsFirstLabel) {
  const std::pair<WideView, WideView> cases[] = {
      {u"http://www.example.test/", u"example.test"},  {u"http://news.example.test/", u"example.test"},
      {u"http://localhost:8080/", u"localhost"},       {u"http://192.168.0.1/", u"192.168.0.1"},
      {u"http://news.example.test/a.html", u"a.html"}, {u"http://www.example.test/notes/", u"example.test"},
  };
  for (const auto& [address, name] : cases)
    EXPECT_EQ(GetTab().GetSuggestedFileName(UrlApi::GetUrl(address)), name) << ToUtf8(address);
}

TEST_F(NavigationTest, EachJumpToAPlaceInThePageIsAStepOfItsOwn) {
  Serve("/", "<div style='height: 2000px'></div><p id=x>x");
  Visit("/");
  Follow("#x");
  Follow("#x");
  Back();
  EXPECT_EQ(Address(), server_.Address("/#x"));
  Back();
  EXPECT_EQ(Address(), server_.Address("/"));
  EXPECT_FALSE(Commander().HasPrevious());
}

TEST_F(NavigationTest, ALinkToABareHashLeavesTheLoadOfAnotherPageGoing) {
  std::atomic<bool> answer = false;
  Serve("/", "<div style='height: 2000px'></div><p id=x>x");
  answers_["/next"] = [&](const Exchange& exchange) {
    WaitInRealTime([&] { return answer.load(); }, std::chrono::seconds(20));
    exchange.Respond("<title>next</title>", kHtml);
  };
  Visit("/");
  Doc().GetViewPosition().ScrollTo(0, 300);
  Commander().OpenURL(FromUtf8(server_.Address("/next")));
  Doc().HandleLinkEvent(UrlApi::GetRelativeUrlNarrow(Doc().GetUrl(), "#"), {}, DomEventType::Click);
  Settle();
  EXPECT_EQ(Doc().GetScrollY(), 0);
  answer = true;
  WaitUntilLoaded();
  EXPECT_EQ(Title(), "next");
}

TEST_F(NavigationTest, AJumpThatTheBusyFrameCannotMakeShowsTheStoredPage) {
  Serve("/", "<p id=top>top<p id=end>end");
  Serve("/slow", "<p>slow");
  Visit("/");
  // The frame is busy with another page. Typed by the user, so that only the jump makes the stored page do.
  Commander().OpenURL(FromUtf8(server_.Address("/slow")));
  LoadUrl(server_.Address("/#end"));
  EXPECT_EQ(Address(), server_.Address("/#end"));
  EXPECT_TRUE(HasElement("end"));
  EXPECT_EQ(Hits("/"), 1);
}

TEST_F(NavigationTest, AFrameThatNoUserSentBackToAnAddressChecksWhatMayNotBeShownUnchecked) {
  Serve("/", "<iframe src=inner></iframe>");
  Serve("/inner", "<p id=inner>inner", kHtml + "Cache-Control: no-cache\r\n");
  Serve("/other", "<p id=other>other");
  Serve("/plain", "<p id=plain>plain", kHtml + "Cache-Control: max-age=1000\r\n");
  Visit("/");
  DocumentManager& frame = *DocOf("inner").GetDocManager();
  for (const char* path : {"/other", "/inner", "/plain", "/other", "/plain"}) {
    frame.OpenURL(UrlApi::GetUrlNarrow(server_.Address(path)), Doc().GetUrl(), {});
    WaitUntilLoaded();
  }
  EXPECT_EQ(Hits("/inner"), 2);
  EXPECT_EQ(Hits("/plain"), 1);
}

TEST_F(NavigationTest, ADrawingShownAsAPictureIsScaledToItsBoxWhileItsFrameChecksItWithTheServer) {
  // Red on the left half, blue on the right; stored copies of it may not be shown unchecked.
  Serve("/d.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20' viewBox='0 0 4 2'>"
        "<rect width='2' height='2' fill='red'/><rect x='2' width='2' height='2' fill='blue'/></svg>",
        "Content-Type: image/svg+xml\r\nCache-Control: no-cache\r\n");
  Serve("/", "<body style='margin: 0; background: white'><img src=d.svg width=80 height=40 style='display: block'>");
  for (int load = 0; load < 2; ++load) {
    load == 0 ? Visit("/") : Commander().Reload();
    WaitUntilLoaded();
    EXPECT_EQ(PixelAt({20, 30}), 0xFF0000u) << load;
    EXPECT_EQ(PixelAt({60, 30}), 0x0000FFu) << load;
    EXPECT_EQ(PixelAt({90, 10}), 0xFFFFFFu) << load;
  }
}

TEST_F(NavigationTest, StoppingBringsTheHistoryWithinItsLimit) {
  for (const char* text : {"1", "2", "3", "4"}) LoadHtml(text);
  ASSERT_TRUE(IsOk(CorePrefs::Get().Write(CorePref::MaxWindowHistoryLines, 1)));
  Commander().Stop();
  Back();
  EXPECT_EQ(Text(), "3");
  EXPECT_FALSE(Commander().HasPrevious());
}

TEST_F(NavigationTest, APlainTextIsSavedAsTextAndOtherContentAsItCame) {
  Serve("/t", "caf\xE9", "Content-Type: text/plain; charset=iso-8859-1\r\n");
  Serve("/x", "<a>caf\xE9</a>", "Content-Type: text/xml; charset=iso-8859-1\r\n");
  Visit("/t");
  EXPECT_TRUE(IsOk(GetTab().SaveDocument(Doc().GetUrl(), false, u"\\Temp\\t.txt")));
  EXPECT_EQ(device_.ReadFile(u"\\Temp\\t.txt"), "café\r\n");
  Visit("/x");
  EXPECT_TRUE(IsOk(GetTab().SaveDocument(Doc().GetUrl(), false, u"\\Temp\\x.TXT")));
  EXPECT_EQ(device_.ReadFile(u"\\Temp\\x.TXT"), "<a>caf\xE9</a>");
}

TEST_F(NavigationTest, OpeningInAFrameOfTheTabStopsWhatTheTabStillLoads) {
  Serve("/", "<p id=a>a<img src=hangs.gif>");
  answers_["/hangs.gif"] = [](const Exchange& exchange) {
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\n\r\nGIF89a");
  };
  Serve("/next", "<title>next</title>");
  Commander().OpenURL(FromUtf8(server_.Address("/")));
  const Url picture = UrlApi::GetUrlNarrow(server_.Address("/hangs.gif"));
  ASSERT_TRUE(RunMessagesUntil([&] { return picture.IsLoading(); }, 8000));
  GetTab().OpenUrlInFrameOrNewWindow(UrlApi::GetUrlNarrow(server_.Address("/next")), {}, kTopFrameId, false, false);
  EXPECT_FALSE(picture.IsLoading());
  WaitUntilLoaded();
  EXPECT_EQ(Title(), "next");
  // The address that the frame has loaded already is taken as it came.
  GetTab().OpenUrlInFrameOrNewWindow(UrlApi::GetUrlNarrow(server_.Address("/next")), {}, kTopFrameId, false, false);
  WaitUntilLoaded();
  EXPECT_EQ(Hits("/next"), 1);
}

TEST_F(NavigationTest, ALinkOpenedAtOnceIntoATargetFrameStopsWhatItsTabStillLoads) {
  Serve("/", "<p id=a>a<img src=hangs.gif>");
  answers_["/hangs.gif"] = [](const Exchange& exchange) {
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\n\r\nGIF89a");
  };
  Serve("/next", "<title>next</title>");
  Commander().OpenURL(FromUtf8(server_.Address("/")));
  const Url picture = UrlApi::GetUrlNarrow(server_.Address("/hangs.gif"));
  ASSERT_TRUE(RunMessagesUntil([&] { return picture.IsLoading(); }, 8000));
  TabManager::Get().OpenUrlInWindow(UrlApi::GetUrlNarrow(server_.Address("/next")), &GetTab(), &Doc(),
                                    {.frame_id = kTopFrameId, .target_name = u"_self"});
  EXPECT_FALSE(picture.IsLoading());
  WaitUntilLoaded();
  EXPECT_EQ(Title(), "next");
}

TEST_F(NavigationTest, AScriptsStatusTextGoesWhenTheNextPageIsAskedFor) {
  Serve("/", "<script>window.status = 'busy'</script>");
  Serve("/next", "next");
  Visit("/");
  EXPECT_EQ(ScriptStatus(), "busy");
  Visit("/next");
  EXPECT_EQ(ScriptStatus(), "-");
}

TEST_F(NavigationTest, TheSameTitleAgainIsNoFurtherVisit) {
  Serve("/", "<title>same</title>");
  Visit("/");
  const HistoryPageEntry* entry = GlobalHistory::Get().FindEntry(FromUtf8(server_.Address("/")));
  ASSERT_NE(entry, nullptr);
  const int64_t visited = entry->GetLastVisit();
  FakeClock another_day;
  GetTab().SetWindowTitle(u"same");
  EXPECT_EQ(entry->GetLastVisit(), visited);
}

TEST_F(NavigationTest, APlugInsRequestToCloseTheWindowClosesItWhenTheRequestHasBeenHandled) {
  /// Destroys the tab at once, as an embedder may.
  struct Closer final : UiWindowListener {
    explicit Closer(std::function<void()> close) : close(std::move(close)) {
      WindowCommanderManager::Get().SetUiWindowListener(this);
    }
    ~Closer() override { WindowCommanderManager::Get().SetUiWindowListener(nullptr); }
    void CloseUiWindow(WindowCommander&) override {
      closed = true;
      close();
    }
    std::function<void()> close;
    bool closed = false;
  } closer([this] { CloseTab(); });
  LoadHtml("<p>a plug-in's page");
  PostDelayedMessage(GetTab().GetDocManager()->GetMessageHandler(), MSG_CLOSE_WINDOW_REQUEST);
  EXPECT_TRUE(RunMessagesUntil([&] { return closer.closed; }));
}

TEST_F(NavigationTest, AnAddressThatAPageWithUnloadHandlersLeadsToIsVisitedInTheOtherTabs) {
  Serve("/", "<body onunload='window.left = 1'><p>leaving");
  Serve("/next", "<title>next</title>");
  LoadHtml("<style>a { color: #FF0000 } a:visited { color: #0000FF }</style><body style='margin: 0'><a href='" +
           server_.Address("/next") + "' style='font-size: 40px'>WWWW</a>");
  ASSERT_GT(CountPixels({0, 0, 800, 100}, 0xFF0000), 0);
  TestTab other;
  other.Commander().OpenURL(FromUtf8(server_.Address("/")));
  ASSERT_TRUE(other.WaitUntilLoaded());
  FramesDocument& leaving = *other.Commander().GetTab()->GetCurrentDocument();
  leaving.HandleLinkEvent(UrlApi::GetUrlNarrow(server_.Address("/next")), {}, DomEventType::Click);
  ASSERT_TRUE(other.WaitUntilLoaded());
  ASSERT_EQ(ToUtf8(other.Commander().GetTitle()), "next");
  EXPECT_EQ(CountPixels({0, 0, 800, 100}, 0xFF0000), 0);
  EXPECT_GT(CountPixels({0, 0, 800, 100}, 0x0000FF), 0);
}

/// Passes the tab's reports on to it, and takes each failure of a load as handled by the embedder.
class FailureListener final : public LoadingListener {
 public:
  FailureListener(WindowCommander& commander, std::function<void()> on_first_failure)
      : commander_(commander), tab_(commander.GetLoadingListener()), on_first_failure_(std::move(on_first_failure)) {
    commander_.SetLoadingListener(this);
  }
  ~FailureListener() override { commander_.SetLoadingListener(&tab_); }
  int failures = 0;

 private:
  void OnLoadingStarted(WindowCommander& commander) override { tab_.OnLoadingStarted(commander); }
  void OnLoadingFinished(WindowCommander& commander, LoadResult result) override {
    tab_.OnLoadingFinished(commander, result);
  }
  bool OnLoadingFailed(WindowCommander&, uint32_t, WideView) override {
    if (++failures == 1) on_first_failure_();
    return true;
  }

  WindowCommander& commander_;
  LoadingListener& tab_;
  std::function<void()> on_first_failure_;
};

TEST_F(NavigationTest, ALoadingMessageThatComesWhileOneIsHandledWaitsItsTurnOnce) {
  answers_["/waits"] = [](const Exchange& exchange) { exchange.Write("HTTP/1.1 200 OK\r\n"); };
  DocumentManager& manager = *GetTab().GetDocManager();
  FailureListener listener(Commander(), [&] {
    // The embedder opens another address instead, whose failure then comes twice, as a nested pass of the message
    // loop would bring it.
    Commander().OpenURL(FromUtf8(server_.Address("/waits")));
    for (int i = 0; i < 2; ++i) {
      manager.HandleLoadingMessage(MSG_URL_LOADING_FAILED, manager.GetLoadingUrl().FinalId(),
                                   static_cast<MessageParam>(UrlError::ConnectionRefused));
    }
  });
  Commander().OpenURL(FromUtf8("http://127.0.0.1:" + std::to_string(FreePort()) + "/"));
  EXPECT_TRUE(RunMessagesUntil([&] { return listener.failures == 2; }));
  Settle();
  EXPECT_EQ(listener.failures, 2);
  EXPECT_EQ(Address(), server_.Address("/waits"));
  Commander().Stop();
}

TEST_F(NavigationTest, TheEndOfATransferEndsTheLoadOfItsFrame) {
  answers_["/slow"] = [](const Exchange& exchange) {
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<p id=a>part" + std::string(2000, ' '));
  };
  DocumentManager& manager = *GetTab().GetDocManager();
  Commander().OpenURL(FromUtf8(server_.Address("/slow")));
  ASSERT_TRUE(RunMessagesUntil([&] { return HasElement("a"); }, 8000));
  ASSERT_EQ(manager.GetLoadState(), LoadState::DocumentLoading);
  PostDelayedMessage(manager.GetMessageHandler(), MSG_URL_LOADING_DONE, manager.GetLoadingUrl().FinalId());
  EXPECT_TRUE(RunMessagesUntil([&] { return manager.GetLoadState() == LoadState::Idle; }));
  Commander().Stop();
}

/// A server that pushes the parts of a multipart/x-mixed-replace answer, each once the test lets it.
class PushTest : public NavigationTest {
 protected:
  void Push(std::vector<std::string> parts) {
    answers_["/push"] = [this, parts](const Exchange& exchange) {
      exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=part\r\n\r\n");
      for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 && !WaitInRealTime([&] { return parts_let > static_cast<int>(i - 1); }, std::chrono::seconds(20)))
          return;
        exchange.Write("--part\r\n" + parts[i] + "\r\n");
      }
      exchange.Write("--part--\r\n");
      exchange.Close();
    };
    Commander().OpenURL(FromUtf8(server_.Address("/push")));
  }
  std::atomic<int> parts_let = 0;
};

TEST_F(PushTest, APushedPictureChangesInItsPage) {
  std::string blue(kRedGif);
  blue.replace(13, 3, std::string("\0\0\xFF", 3));
  Push({"Content-Type: image/gif\r\n\r\n" + std::string(kRedGif), "Content-Type: image/gif\r\n\r\n" + blue});
  EXPECT_TRUE(RunMessagesUntil([&] { return CountPixels({0, 0, 800, 600}, 0xFF0000) == 1; }, 8000));
  ++parts_let;
  EXPECT_TRUE(RunMessagesUntil([&] { return CountPixels({0, 0, 800, 600}, 0x0000FF) == 1; }, 8000));
  EXPECT_TRUE(Doc().IsImageDocument());
}

TEST_F(PushTest, WhatFollowsACompletePartStopsWhatThatPartsPageStillLoads) {
  answers_["/hangs.gif"] = [](const Exchange& exchange) {
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\n\r\nGIF89a");
  };
  Push({"Content-Type: text/html\r\n\r\n<p id=first>first<img src=hangs.gif>",
        "Content-Type: application/x-unheard-of\r\n\r\nnot for a page"});
  const Url picture = UrlApi::GetUrlNarrow(server_.Address("/hangs.gif"));
  EXPECT_TRUE(RunMessagesUntil([&] { return HasElement("first") && picture.IsLoading(); }, 8000));
  ++parts_let;
  EXPECT_TRUE(RunMessagesUntil([&] { return !Tab().downloads.empty(); }, 8000));
  EXPECT_TRUE(HasElement("first"));
  EXPECT_FALSE(picture.IsLoading());
}

TEST_F(PushTest, APartThatIsNoPageOfItsOwnIsShownInPlaceAsAReload) {
  Push({"Content-Type: text/html\r\n\r\n<p id=first>first", "Content-Type: text/html\r\n\r\n<p id=second>second"});
  DocumentManager& manager = *GetTab().GetDocManager();
  ASSERT_TRUE(RunMessagesUntil([&] { return HasElement("first"); }, 8000));
  ASSERT_EQ(manager.GetLoadState(), LoadState::DocumentLoading);
  // A next part that does not say that it is a page of its own.
  PostDelayedMessage(manager.GetMessageHandler(), MSG_URL_NEXT_PART, manager.GetLoadingUrl().FinalId(), 0);
  EXPECT_TRUE(RunMessagesUntil([&] { return manager.GetLoadState() == LoadState::BetweenParts; }));
  EXPECT_TRUE(manager.IsReloadStateSet());
  EXPECT_TRUE(manager.GetReloadParameters().reloading);
  ++parts_let;
  // The page of the first part has ended its load already, so the tab may have reported its end.
  EXPECT_TRUE(RunMessagesUntil([&] { return HasElement("second"); }, 8000));
  EXPECT_FALSE(Commander().HasPrevious());
}

// A page that writes into an empty frame of its own, as a banner does, is one step of the history: Back leaves it,
// whether the frame is written while the page is parsed or once it has loaded, and Forward shows what was written.
TEST_F(NavigationTest, WritingIntoAnEmptyFrameAddsNoStepToTheHistory) {
  Serve("/before", "<title>before</title>");
  const std::string write = "var d = frames[0].document; d.open(); d.write('<p id=w>Written'); d.close();";
  Serve("/parsed", "<title>page</title><iframe></iframe><script>" + write + "</script>");
  Serve("/loaded", "<title>page</title><iframe></iframe><script>onload = function() {" + write + "};</script>");
  for (const char* page : {"/parsed", "/loaded"}) {
    Visit("/before");
    Visit(page);
    ASSERT_TRUE(HasElement("w")) << page;
    Back();
    EXPECT_EQ(Title(), "before") << page;
    Forward();
    EXPECT_EQ(Title(), "page") << page;
    EXPECT_TRUE(HasElement("w")) << page;
  }
}

}  // namespace
}  // namespace torvi
