// The API as a user interface uses it, from its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "browsing/documents/document_pages.h"
#include "browsing/frames_document.h"
#include "browsing/stores/global_history.h"
#include "browsing/stores/stores_string_ids.h"
#include "display/paint_device.h"
#include "document/logical_document.h"
#include "embedding/api/core.h"
#include "embedding/api/credentials.h"
#include "embedding/api/network.h"
#include "embedding/api/screens.h"
#include "embedding/api/settings.h"
#include "embedding/api/stores.h"
#include "embedding/api/views.h"
#include "embedding/api/windows.h"
#include "embedding/api/xml_tree.h"
#include "embedding/core/core_thread.h"
#include "embedding/core/platform_state.h"
#include "embedding/core/zupo_instance.h"
#include "embedding/screens/platform_view.h"
#include "embedding/screens/screen_entry.h"
#include "embedding/screens/screen_record.h"
#include "embedding/tabs/window_entry.h"
#include "forms/vasp/vasp_manager.h"
#include "foundation/core/message_loop.h"
#include "foundation/files/file_object.h"
#include "foundation/memory/allocator.h"
#include "foundation/messages/foundation_messages.h"
#include "foundation/messages/message_handler.h"
#include "foundation/time/clock.h"
#include "images/pixel_format.h"
#include "layout/interaction/html_document.h"
#include "network/network_paths.h"
#include "platform/registry/registry.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/input/input_action.h"
#include "prefs/input/input_manager.h"
#include "prefs/language/language_manager.h"
#include "prefs/language/message_dialog.h"
#include "prefs/prefs_manager.h"
#include "support/engine/loopback_server.h"
#include "support/temporary_device.h"
#include "url/url_api.h"
#include "url/url_manager.h"

namespace torvi {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kGreen = 0xFF008000;
constexpr char kHtml[] = "Content-Type: text/html\r\n";

class ApiTest : public testing::Test {
 protected:
  ApiTest() { Start(); }
  ~ApiTest() override { ZupoShutdown(); }

  void Start() {
    EXPECT_EQ(PlatformStartup(), STATUS_OK);
    screen_ = ZupoDibScreenCreate({960, 1600}, ZupoPixelFormat::Argb8888);
    EXPECT_EQ(ZupoCreateInstance([this](const ZupoEvent& event) { return Queue(event); }), STATUS_OK);
    ZupoEnableAsync();
  }

  /// Handles the next event as a user interface would.
  std::optional<ZupoEvent> Step() {
    std::unique_lock lock(lock_);
    if (!arrived_.wait_for(lock, 10s, [this] { return !events_.empty(); })) return std::nullopt;
    const ZupoEvent event = std::move(events_.front());
    events_.pop_front();
    lock.unlock();
    ++counts_[event.code];
    wants_paint_ |= event.code == ZUPO_EVENT_VIEW_NEEDS_PAINT;
    if (const auto* update = event.TryGet<ZupoScreenUpdate>()) {
      painting_ = false;
      ZupoViewSetDocumentState(update->window, update->document);
      wants_paint_ |= ZupoViewIsEngineDriven(update->window);
    }
    return event;
  }
  /// Serves events and paints until `is_done`, which may read the screen.
  bool RunUntil(const std::function<bool()>& is_done) {
    while (painting_ || !is_done()) {
      if (!painting_ && std::exchange(wants_paint_, false)) {
        painting_ = true;
        ZupoViewPaint(screen_.screen);
      }
      const std::optional<ZupoEvent> event = Step();
      if (!event) return false;
      last_[event->code] = *event;
    }
    return true;
  }
  ZupoEvent WaitFor(ZupoEventCode code) {
    EXPECT_TRUE(RunUntil([&] { return last_.contains(code); })) << "event " << code;
    const auto node = last_.extract(code);
    return node ? node.mapped() : ZupoEvent{};
  }
  ZupoWindow Open(const std::string& address) {
    const ZupoWindow window = ZupoWindowCreate(screen_.screen);
    ZupoWindowOpenUrl(window, FromUtf8(address));
    return window;
  }
  bool Shows(uint32_t color, Point at) const {
    return Rect::At({}, screen_.pixels.size).Contains(at) && screen_.pixels.Row<uint32_t>(at.y)[at.x] == color;
  }

  TemporaryDevice device_;
  ZupoDibScreen screen_;
  std::map<ZupoEventCode, int> counts_;
  bool wants_paint_ = false;

 private:
  bool Queue(const ZupoEvent& event) {
    const std::lock_guard lock(lock_);
    events_.push_back(event);
    arrived_.notify_all();
    return true;
  }

  std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<ZupoEvent> events_;
  std::map<ZupoEventCode, ZupoEvent> last_;
  bool painting_ = false;
};

TEST(CoreThreadTest, RefusesCallsUnlessRunningAndStopsWithoutAnInstance) {
  EXPECT_FALSE(ZupoRunOnCoreThreadSync([] {}));
  ASSERT_EQ(PlatformStartup(), STATUS_OK);
  EXPECT_EQ(ZupoWindowCreate(ZupoDibScreenCreate({8, 8}, ZupoPixelFormat::Rgb565).screen), ZupoWindow::None);
  EXPECT_EQ(ZupoDibScreenCreate({8, 8}, ZupoPixelFormat{9}).screen, ZupoScreen::None);
  EXPECT_FALSE(ZupoRunOnCoreThreadSync(RaiseOutOfMemory));
  ZupoShutdown();
}

// Until the engine runs by itself, a paint is done when its call returns, and no event tells of it.
TEST(CoreThreadTest, APaintIsToldOfOnlyOnceTheEngineRunsByItself) {
  const TemporaryDevice device;
  ASSERT_EQ(PlatformStartup(), STATUS_OK);
  const ZupoScreen screen = ZupoDibScreenCreate({64, 64}, ZupoPixelFormat::Argb8888).screen;
  std::atomic<int> updates = 0, painted = 0;
  ASSERT_EQ(ZupoCreateInstance([&](const ZupoEvent& event) {
              updates += event.code == ZUPO_EVENT_SCREEN_UPDATED;
              return true;
            }),
            STATUS_OK);
  ZupoViewCreate(screen, {0, 0, 64, 64}, [&](const Rect&, const ZupoPixels&) { ++painted; });
  ZupoViewInvalidate(screen, {0, 0, 64, 64});
  ZupoViewPaint(screen);
  EXPECT_GT(painted, 0);
  ZupoRunOnCoreThreadSync([] {});
  EXPECT_EQ(updates, 0);

  ZupoEnableAsync();
  ZupoViewPaint(screen);
  for (int wait = 0; wait < 1000 && updates == 0; ++wait) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(updates, 1);
  ZupoShutdown();
}

TEST_F(ApiTest, ASecondInstanceIsRefused) {
  EXPECT_EQ(ZupoCreateInstance([](const ZupoEvent&) { return true; }), STATUS_ERROR);
}

TEST_F(ApiTest, WaitingMovesMergeButNotAcrossPresses) {
  // Moves are lower case, a press P, and a key K is a call of another kind, which a move does not wait behind.
  std::promise<void> go;
  ZupoRunOnCoreThread([started = go.get_future().share()] { started.wait(); });
  std::string order;
  for (const char call : std::string("aKbPcKdK")) {
    const bool move = call >= 'a' && call <= 'z';
    CoreThread::Get().Post(
        call == 'K' ? Posted::ScreenKeyInput : Posted::PointerInput, [&order, call] { order += call; }, move);
  }
  go.set_value();
  ZupoRunOnCoreThreadSync([] {});
  EXPECT_EQ(order, "bKPdKK");
}

TEST_F(ApiTest, CallsThatWakeTheEngineEarlyKeepTheTimeUntilItsSleepWouldHaveEnded) {
  // Just after a memory check the engine sleeps for about a second. A chain of calls, each 15 ms long, wakes it
  // at once; a message due meanwhile waits for the whole chain, though the chain outlasts 50 ms.
  constexpr int kCalls = 8;
  constexpr MessageId kProbe{31001};
  struct Receiver : MessageObject {
    explicit Receiver(std::function<void(MessageId)> action) : action(std::move(action)) {}
    void HandleCallback(MessageId message, MessageParam, MessageParam) override { action(message); }
    std::function<void(MessageId)> action;
  };
  std::promise<int> calls_before_probe;
  std::unique_ptr<Receiver> receiver;
  int calls_done = 0;
  std::function<void(int)> call = [&](int index) {
    if (index == 1) PostDelayedMessage(MainMessageHandler(), kProbe);
    const auto end = std::chrono::steady_clock::now() + 15ms;
    while (std::chrono::steady_clock::now() < end) {
    }
    calls_done = index;
    if (index < kCalls) ZupoRunOnCoreThread([&call, index] { call(index + 1); });
  };
  ZupoRunOnCoreThreadSync([&] {
    receiver = std::make_unique<Receiver>([&, started = false](MessageId message) mutable {
      if (message == kProbe) {
        calls_before_probe.set_value(calls_done);
      } else if (!std::exchange(started, true)) {
        ZupoRunOnCoreThread([&call] { call(1); });
      }
    });
    MainMessageHandler()->SetCallBack(receiver.get(), MSG_MEMORY_CHECK);
    MainMessageHandler()->SetCallBack(receiver.get(), kProbe);
  });
  std::future<int> seen = calls_before_probe.get_future();
  ASSERT_EQ(seen.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(seen.get(), kCalls);
  ZupoRunOnCoreThreadSync([&] { receiver.reset(); });
}

TEST_F(ApiTest, ASlowPageBehindARedirectPaintsAsItArrives) {
  std::promise<void> seen;
  const LoopbackServer server([rest = seen.get_future().share()](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/") return exchange.Respond("", "Location: /page\r\n", "302 Found");
    if (exchange.Path() == "/a.css")
      return exchange.Respond("div { height: 300px; background: green }", "Content-Type: text/css\r\n");
    if (exchange.Path() == "/a.wbmp")
      return exchange.Respond(std::string("\0\0\1\1\0", 5), "Content-Type: image/vnd.wap.wbmp\r\n");
    if (exchange.Path() != "/page") return;  // The icon never comes.
    const auto chunk = [&](const std::string& text) {
      char size[16];
      exchange.Write(std::string(size, std::snprintf(size, sizeof size, "%zx\r\n", text.size())) + text + "\r\n");
    };
    exchange.Write(std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n") + kHtml + "\r\n");
    chunk("<title>Slow</title><link rel=stylesheet href=a.css><link rel=icon href=icon><div></div><img src=a.wbmp><p>" +
          std::string(2000, ' '));
    rest.wait_for(15s);
    chunk("<img src=a.wbmp>");
    chunk("");
  });
  const ZupoWindow window = Open(server.Address());
  EXPECT_TRUE(RunUntil([&] { return Shows(kGreen, {100, 100}); }));
  EXPECT_EQ(counts_[ZUPO_EVENT_LOADING_FINISHED], 0);
  seen.set_value();
  EXPECT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().http_status, 200);
  EXPECT_EQ(ZupoWindowGetTitle(window), u"Slow");
  EXPECT_EQ(counts_[ZUPO_EVENT_LOADING_STARTED], 1);
  EXPECT_EQ(counts_[ZUPO_EVENT_LOADING_FINISHED], 1);
  EXPECT_EQ(std::ranges::count(server.Requests(), "/a.wbmp", &LoopbackServer::Exchange::Path), 1);
}

TEST(ScaleBetweenSurfacesTest, RoundsHalvesUpAndScalesRectanglesByTheirCorners) {
  struct Case {
    Size from, to;
    Point point, scaled;
  };
  for (const Case& each : {Case{{240, 240}, {480, 480}, {3, 5}, {6, 10}}, Case{{480, 480}, {240, 240}, {3, 1}, {2, 1}},
                           Case{{0, 10}, {480, 20}, {7, 4}, {0, 8}}, Case{{3, 3}, {1, 1}, {-2, 2}, {-1, 1}}}) {
    EXPECT_EQ(ZupoScalePoint(each.from, each.to, each.point), each.scaled) << each.point.x << "," << each.point.y;
  }
  EXPECT_EQ(ZupoScaleRect({100, 100}, {150, 150}, Rect::At({1, 1}, {1, 1})), Rect::At({2, 2}, {1, 1}));
}

TEST(NetworkSetupTest, TakesTwoFoldersOnlyBeforeStartUp) {
  EXPECT_EQ(ZupoNetworkSetup(nullptr, "\\Net\\"), STATUS_NULL_POINTER);
  EXPECT_EQ(ZupoNetworkSetup("\\Net\\", nullptr), STATUS_NULL_POINTER);
  // A long path is cut to 259 characters, and not inside a character.
  const std::string long_path = std::string(258, 'a') + "\xF0\x9F\x98\x80";
  ASSERT_EQ(ZupoNetworkSetup(long_path.c_str(), "\\N\xC3\xA9t\\"), STATUS_OK);
  EXPECT_EQ(NetworkGetPaths(), std::pair(WideString(258, u'a'), WideString(u"\\N\u00e9t\\")));

  ASSERT_EQ(PlatformStartup(), STATUS_OK);
  EXPECT_EQ(ZupoNetworkSetup("\\Late\\", "\\Late\\"), STATUS_ERROR);
  EXPECT_EQ(NetworkGetPaths().first, WideString(258, u'a'));
  ZupoShutdown();
  EXPECT_EQ(ZupoNetworkSetup("\\Net\\", "\\Net2\\"), STATUS_OK);
  EXPECT_EQ(NetworkGetPaths(), std::pair(WideString(u"\\Net\\"), WideString(u"\\Net2\\")));
}

TEST_F(ApiTest, ATabClosedInMidLoadLeavesAHandleThatDoesNothing) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond("", "WWW-Authenticate: Basic realm=\"Cellar\"\r\n", "401 Unauthorized");
  });
  const ZupoWindow window = Open(server.Address());
  const ZupoEvent question = WaitFor(ZUPO_EVENT_AUTHENTICATION_REQUEST);
  EXPECT_EQ(question.window, window);
  ZupoWindowDestroy(window);
  ZupoAuthenticationLogin(question.Get<ZupoAuthentication>().request, u"late", u"answer");
  ZupoWindowReload(window);
  EXPECT_EQ(ZupoWindowGetState(window), ZupoWindowState::Missing);
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(ApiTest, AQuestionHoldsTheEngineButNotTheUserInterface) {
  const ZupoWindow window = ZupoWindowCreate(screen_.screen);
  const MessageDialogRequest question{.kind = DialogKind::YesNo, .message = u"Really?"};
  std::promise<DialogAnswer> answer;
  ZupoRunOnCoreThread([&] { answer.set_value(ShowMessageDialog(nullptr, question)); });
  std::optional<ZupoEvent> event;
  while ((event = Step()) && event->code != ZUPO_EVENT_MESSAGE_BOX) continue;
  ASSERT_TRUE(event);
  ZupoWindowDestroy(window);
  EXPECT_EQ(ZupoWindowGetState(window), ZupoWindowState::Normal);
  ZupoUiRequestAnswer(event->Get<ZupoDialog>().request, ZupoAnswer::Ok);
  EXPECT_EQ(answer.get_future().get(), DialogAnswer::Yes);

  // Nobody could answer while this thread waits.
  ZupoRunOnCoreThreadSync([&] { EXPECT_EQ(ShowMessageDialog(nullptr, question), DialogAnswer::No); });
  EXPECT_EQ(ZupoWindowGetState(window), ZupoWindowState::Missing);
}

// A box that the engine asks for later, from its loop, reaches the user interface with the icon its raiser chose.
TEST_F(ApiTest, AnEngineMessageBoxCarriesItsIconToTheUserInterface) {
  for (const auto& [icon, shown] : {std::pair{MessageIcon::Error, ZupoDialogIcon::Error},
                                    std::pair{MessageIcon::Information, ZupoDialogIcon::Information},
                                    std::pair{MessageIcon::None, ZupoDialogIcon::None}}) {
    ZupoRunOnCoreThread([icon] {
      MainMessageHandler()->PostUiRequest(
          {.kind = UiRequestKind::MessageBox, .first_text = u"Torvi", .second_text = u"Told", .icon = icon});
    });
    std::optional<ZupoEvent> event;
    while ((event = Step()) && event->code != ZUPO_EVENT_MESSAGE_BOX) continue;
    ASSERT_TRUE(event);
    const ZupoDialog dialog = event->Get<ZupoDialog>();
    EXPECT_EQ(dialog.message, u"Told");
    EXPECT_FALSE(dialog.has_cancel);
    EXPECT_EQ(dialog.icon, shown) << static_cast<int>(icon);
    ZupoUiRequestAnswer(dialog.request, ZupoAnswer::Ok);
  }
}

// A question that the engine asks later, from its loop, has OK and Cancel over its first text and the language text
// that its data word names; one with a cancel is worded yes or no and shows both texts.
TEST_F(ApiTest, AnEngineQuestionShowsTheButtonsAndTextsOfItsKind) {
  const WideString language_text = GetLanguageString(kStringHistoryFileMalformed);
  ASSERT_FALSE(language_text.empty());
  const struct {
    UiRequestKind kind;
    bool yes_no;
    WideString message;
  } cases[] = {{UiRequestKind::Question, false, language_text},
               {UiRequestKind::QuestionWithCancel, true, u"Second\n\n" + language_text},
               {UiRequestKind::Confirmation, false, u"Second"}};
  for (const auto& [kind, yes_no, message] : cases) {
    ZupoRunOnCoreThread([kind] {
      MainMessageHandler()->PostUiRequest({.kind = kind,
                                           .first_text = u"First",
                                           .second_text = u"Second",
                                           .data = static_cast<MessageParam>(kStringHistoryFileMalformed)});
    });
    std::optional<ZupoEvent> event;
    while ((event = Step()) && event->code != ZUPO_EVENT_MESSAGE_BOX) continue;
    ASSERT_TRUE(event);
    const ZupoDialog dialog = event->Get<ZupoDialog>();
    EXPECT_EQ(dialog.title, u"First") << static_cast<int>(kind);
    EXPECT_EQ(dialog.message, message) << static_cast<int>(kind);
    EXPECT_TRUE(dialog.has_cancel) << static_cast<int>(kind);
    EXPECT_EQ(dialog.yes_no_wording, yes_no) << static_cast<int>(kind);
    ZupoUiRequestAnswer(dialog.request, ZupoAnswer::Ok);
  }
}

// A page's login is listed with the user name that its form filled in, and with none when the form had no user
// field or the page is never to be stored; removing one removes exactly it.
TEST_F(ApiTest, PageLoginsWithoutAUserNameAreListedWithAnEmptyOne) {
  ASSERT_TRUE(ZupoRunOnCoreThreadSync([] {
    ASSERT_TRUE(VaspManager::TryGet());
    VaspManager& manager = VaspManager::Get();
    VaspPageEntry named{.page_url = u"http://site.example/a"};
    named.fields.push_back({.name = u"user", .value = u"anna", .typed = true});
    named.fields.push_back({.name = u"pass", .is_password = true});
    VaspPageEntry unnamed{.page_url = u"http://site.example/b"};
    unnamed.fields.push_back({.name = u"pin", .is_password = true});
    const VaspPageEntry never{.page_url = u"http://site.example/c", .flags = VaspEntryFlag::NeverStore};
    for (const VaspPageEntry& entry : {named, unnamed, never})
      ASSERT_EQ(manager.StoreEntry(entry, {u"secret"}), STATUS_OK);
  }));
  const std::vector<ZupoLogin> logins = ZupoVaspGetLogins();
  ASSERT_EQ(logins.size(), 3u);
  EXPECT_EQ(logins[0].user_name, u"anna");
  EXPECT_EQ(logins[1].user_name, u"");
  EXPECT_EQ(logins[2].user_name, u"");

  ASSERT_TRUE(ZupoVaspAddLogin(u"mail.example", u"bo", u"pw"));
  ASSERT_EQ(ZupoVaspGetEntryCount(), 4);
  std::vector<std::pair<std::optional<WideString>, std::optional<WideString>>> entries;
  for (int number = -1; number <= 4; ++number)
    entries.emplace_back(ZupoVaspGetEntryName(number), ZupoVaspGetEntryUser(number));
  using Entry = std::pair<std::optional<WideString>, std::optional<WideString>>;
  EXPECT_EQ(entries, (std::vector<Entry>{{std::nullopt, std::nullopt},
                                         {u"site.example", u"anna"},
                                         {u"site.example", std::nullopt},
                                         {u"site.example", std::nullopt},
                                         {u"mail.example", u"bo"},
                                         {std::nullopt, std::nullopt}}));
  ZupoVaspForgetLogin(u"mail.example", u"bo");

  ZupoVaspRemoveLogin(logins[1]);
  const std::vector<ZupoLogin> left = ZupoVaspGetLogins();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].address, u"http://site.example/a");
  EXPECT_EQ(left[1].address, u"http://site.example/c");
}

// A change that the user interface waits for has been made when its call returns, also while a question holds
// the engine, so that what it reads next already shows it.
TEST_F(ApiTest, ChangesTheUserInterfaceWaitsForAreMadeWhileAQuestionHoldsTheEngine) {
  const ZupoWindow window = ZupoWindowCreate(screen_.screen);
  ASSERT_TRUE(ZupoVaspAddLogin(u"example.org", u"ann", u"secret"));
  const MessageDialogRequest question{.kind = DialogKind::YesNo, .message = u"Really?"};
  std::promise<DialogAnswer> answer;
  ZupoRunOnCoreThread([&] { answer.set_value(ShowMessageDialog(nullptr, question)); });
  std::optional<ZupoEvent> event;
  while ((event = Step()) && event->code != ZUPO_EVENT_MESSAGE_BOX) continue;
  ASSERT_TRUE(event);

  ZupoWindowSetScriptingDisabled(window, true);
  EXPECT_TRUE(ZupoWindowGetScriptingDisabled(window));
  ZupoVaspForgetLogin(u"example.org", u"ann");
  EXPECT_FALSE(ZupoVaspFindLogin(u"example.org"));

  ZupoUiRequestAnswer(event->Get<ZupoDialog>().request, ZupoAnswer::Ok);
  EXPECT_EQ(answer.get_future().get(), DialogAnswer::Yes);
}

TEST_F(ApiTest, EngineCodeThatWaitsInsideAMessageStillServesTheUserInterfacesCalls) {
  // As a plug-in waits for a page's script: the call that it waits for comes from the user interface.
  std::atomic<bool> answered = false;
  std::promise<bool> served_while_waiting;
  ZupoRunOnCoreThread([&] {
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    Status status = STATUS_OK;
    while (!answered && IsOk(status) && std::chrono::steady_clock::now() < give_up) status = RunNestedMessagePass();
    served_while_waiting.set_value(answered);
  });
  ZupoRunOnCoreThreadSync([&] { answered = true; });
  EXPECT_TRUE(served_while_waiting.get_future().get());
}

// The engine asks about two texts at once; the user interface sees them joined and its answer goes back.
TEST_F(ApiTest, TwoTextQuestionsReachTheUserAndCarryTheAnswerBack) {
  const ZupoWindow window = ZupoWindowCreate(screen_.screen);
  std::promise<bool> place_answer;
  std::promise<bool> target_answer;
  ZupoRunOnCoreThread([&] {
    WindowCommander& commander = ZupoInstance::Get().Windows().Find(window)->Commander();
    WindowCommanderListener& listener = commander.GetWindowListener();
    listener.OnQuestionWithPlace(commander, u"http://origin.test/", u"first", u"second",
                                 [&](bool yes) { place_answer.set_value(yes); });
    listener.OnQuestionWithTarget(commander, u"from", u"to", [&](bool yes) { target_answer.set_value(yes); });
  });
  std::vector<ZupoDialog> dialogs;
  while (dialogs.size() < 2) {
    const std::optional<ZupoEvent> event = Step();
    ASSERT_TRUE(event);
    if (event->code == ZUPO_EVENT_DIALOG_REQUEST) dialogs.push_back(event->Get<ZupoDialog>());
  }
  EXPECT_EQ(dialogs[0].kind, ZupoDialogKind::QuestionWithPlace);
  EXPECT_EQ(dialogs[0].message, u"first @ second");
  EXPECT_EQ(dialogs[0].origin, u"http://origin.test/");
  EXPECT_TRUE(dialogs[0].has_ok && dialogs[0].has_cancel);
  EXPECT_FALSE(dialogs[0].yes_no_wording);
  EXPECT_EQ(dialogs[1].kind, ZupoDialogKind::QuestionWithTarget);
  EXPECT_EQ(dialogs[1].message, u"from -> to");
  EXPECT_TRUE(dialogs[1].yes_no_wording);

  ZupoUiRequestAnswer(dialogs[0].request, ZupoAnswer::Ok);
  ZupoUiRequestAnswer(dialogs[1].request, ZupoAnswer::Cancel);
  EXPECT_TRUE(place_answer.get_future().get());
  EXPECT_FALSE(target_answer.get_future().get());
}

/// Each property of a field's input mode comes alone, as the engine's value plus one, and only within its range.
TEST_F(ApiTest, AnInputModePropertyComesAloneAndOnlyWithinItsRange) {
  struct Case {
    int property;
    int value;
    std::optional<int> reported;
  };
  const Case cases[] = {{1, 5, 6},   {1, 6, {}}, {2, 1, 2},   {3, 0, 1},   {3, 36, 37}, {3, 37, {}},
                        {3, -1, {}}, {4, 2, {}}, {5, 21, 22}, {5, 22, {}}, {6, 4, 5},   {6, 5, {}},
                        {7, 1, 2},   {7, 2, {}}, {8, 99, 1},  {0, 0, {}},  {9, 0, {}}};
  const ZupoWindow window = ZupoWindowCreate(screen_.screen);
  std::vector<bool> answers;
  ZupoRunOnCoreThreadSync([&] {
    WindowCommander& commander = ZupoInstance::Get().Windows().Find(window)->Commander();
    InputModeListener& listener = commander.GetInputModeListener();
    for (const Case& test : cases)
      answers.push_back(listener.OnInputModeProperty(commander, test.property, test.value));
    listener.OnInputModeBegin(commander);
    listener.OnInputModeEnd(commander);
  });
  std::vector<ZupoEvent> reports;
  std::optional<ZupoEvent> event;
  while ((event = Step()) && event->code != ZUPO_EVENT_INPUT_MODE_END) {
    if (event->code == ZUPO_EVENT_INPUT_MODE || event->code == ZUPO_EVENT_INPUT_MODE_BEGIN) reports.push_back(*event);
  }
  ASSERT_TRUE(event);
  EXPECT_EQ(event->window, ZupoWindow{});

  size_t next = 0;
  for (size_t index = 0; index < std::size(cases); ++index) {
    const Case& test = cases[index];
    SCOPED_TRACE(testing::Message() << "property " << test.property << " value " << test.value);
    EXPECT_EQ(answers[index], test.reported.has_value());
    if (!test.reported) continue;
    ASSERT_LT(next, reports.size());
    EXPECT_EQ(reports[next].window, window);
    UiInputModeRecord expected;
    expected.properties[test.property - 1] = *test.reported;
    EXPECT_EQ(reports[next++].Get<UiInputModeRecord>().properties, expected.properties);
  }
  ASSERT_EQ(reports.size(), next + 1);
  EXPECT_EQ(reports[next].code, ZUPO_EVENT_INPUT_MODE_BEGIN);
  EXPECT_EQ(reports[next].window, ZupoWindow{});
}

TEST_F(ApiTest, TheViewFollowsFragmentsTapsAndNewPages) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(
        "<body style='margin: 0'><div style='height: 5000px'></div>"
        "<a id=far href=/next style='display: block; height: 3000px; background: green'></a>",
        kHtml);
  });
  ASSERT_TRUE(ZupoScreenAttach(screen_.screen, {480, 700}, 800));
  const ZupoWindow window = Open(server.Address("/#far"));
  // The target is kept a sixteenth of the view's width, 800 units, below the top of the screen.
  constexpr int kFragmentTop = 5000 - 800 / 16;
  const auto tapped = [&] { return ZupoViewScreenToBuffer(window, {470, 40}); };
  EXPECT_TRUE(RunUntil([&] { return ZupoViewGetViewRect(window).y == kFragmentTop && Shows(kGreen, tapped()); }))
      << ZupoViewGetViewRect(window).y;
  EXPECT_FALSE(Shows(kGreen, ZupoViewScreenToBuffer(window, {470, 20})));
  EXPECT_EQ(ZupoWindowGetDocumentSize(window).width, 800);
  EXPECT_EQ(ZupoWindowGetScale(window), 60);

  ZupoPointerInput(screen_.screen, ZupoPointerKind::Press, tapped());
  ZupoPointerInput(screen_.screen, ZupoPointerKind::Release, tapped());
  EXPECT_TRUE(
      RunUntil([&] { return counts_[ZUPO_EVENT_LOADING_FINISHED] == 2 && ZupoViewGetViewRect(window).y == 0; }));
  ZupoWindowBack(window);
  EXPECT_TRUE(RunUntil([&] { return ZupoViewGetViewRect(window).y == kFragmentTop; })) << ZupoViewGetViewRect(window).y;
  const std::optional<ZupoHistoryInfo> history = ZupoWindowGetHistoryInfo(window);
  ASSERT_TRUE(history);
  EXPECT_EQ(history->after, 1);
  // A window that the engine does not know has no answer, which is not the same as having nothing ahead.
  EXPECT_FALSE(ZupoWindowGetHistoryInfo(ZupoWindow::None));

  // A new layout leaves the view where the user has taken it.
  ZupoViewPanBy(window, {0, -60});
  ZupoViewEndPan(window);
  const Rect panned = ZupoViewGetViewRect(window);
  ZupoWindowReformat(window);
  WaitFor(ZUPO_EVENT_SCREEN_UPDATED);
  wants_paint_ = true;
  WaitFor(ZUPO_EVENT_SCREEN_UPDATED);
  EXPECT_EQ(ZupoViewGetViewRect(window).y, panned.y);

  // The narrow modes ask for a page as wide as the viewport.
  ZupoViewSetMinZoom(window, 1000);
  ZupoPlatformWindowCall(window);
  wants_paint_ = true;
  EXPECT_TRUE(RunUntil([&] { return ZupoWindowGetDocumentSize(window).width == 480; }));
}

/// On the device's screen an element brought into view keeps a margin of a sixteenth of the view's width from every
/// edge, even where it was already in sight.
TEST_F(ApiTest, AnElementBroughtIntoViewKeepsClearOfTheScreensEdges) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(
        "<body style='margin: 0; width: 3000px; height: 5000px'>"
        "<input id=near style='position: absolute; left: 10px; top: 1120px; height: 20px; width: 100px'>"
        "<div id=right style='position: absolute; left: 2000px; top: 3000px; width: 100px; height: 40px'></div>",
        kHtml);
  });
  ASSERT_TRUE(ZupoScreenAttach(screen_.screen, {480, 700}, 800));
  const ZupoWindow window = Open(server.Address());
  EXPECT_TRUE(RunUntil([&] { return counts_[ZUPO_EVENT_LOADING_FINISHED] > 0; }));
  const auto run = [&](const char16_t* script) {
    const Rect before = ZupoViewGetViewRect(window);
    ZupoWindowOpenUrl(window, std::u16string(u"javascript:") + script);
    // A focused field keeps the events coming, so the wait has its own end.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    RunUntil([&] { return ZupoViewGetViewRect(window) != before || std::chrono::steady_clock::now() > deadline; });
    EXPECT_NE(ZupoViewGetViewRect(window), before) << ToUtf8(script);
    return ZupoViewGetViewRect(window);
  };
  const int margin = ZupoViewGetViewRect(window).width / 16;
  // The engine rounds the view's height in document units up, the view itself down.
  constexpr int kRounding = 1;
  // In sight, but nearer the bottom than the margin.
  Rect view = run(u"document.getElementById('near').focus()");
  EXPECT_NEAR(view.Bottom(), 1140 + margin, kRounding);
  EXPECT_EQ(view.x, 0);
  // Aligned to its bottom, right of the view: the view moves right to it, never past its left edge.
  view = run(u"document.getElementById('right').scrollIntoView(false)");
  EXPECT_NEAR(view.Bottom(), 3040 + margin, kRounding);
  EXPECT_EQ(view.Right(), 2100 + margin);
  // And back left to one that lies left of it.
  view = run(u"document.getElementById('near').scrollIntoView(true)");
  EXPECT_EQ(view.y, 1120 - margin);
  EXPECT_EQ(view.x, 0);
}

/// The end of a text input says whether the field keeps what was typed, as it does when the user leaves the field.
TEST_F(ApiTest, TheEndOfATextInputSaysWhetherTheFieldKeepsTheText) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond("<body style='margin: 0'><input style='width: 300px; height: 40px'><div style='height: 300px'>",
                     kHtml);
  });
  ASSERT_TRUE(ZupoScreenAttach(screen_.screen, {480, 700}, 480));
  const ZupoWindow window = Open(server.Address("/"));
  EXPECT_TRUE(RunUntil([&] { return counts_[ZUPO_EVENT_LOADING_FINISHED] > 0; }));
  const auto tap = [&](Point at) {
    ZupoPointerInput(screen_.screen, ZupoPointerKind::Press, ZupoViewScreenToBuffer(window, at));
    ZupoPointerInput(screen_.screen, ZupoPointerKind::Release, ZupoViewScreenToBuffer(window, at));
  };
  tap({20, 20});
  WaitFor(ZUPO_EVENT_TEXT_INPUT_BEGIN);
  tap({20, 200});
  EXPECT_TRUE(WaitFor(ZUPO_EVENT_TEXT_INPUT_END).Get<ZupoTextInput>().commit);
}

TEST_F(ApiTest, NavigationSaysWhetherItMovedAndScrollsOnlyWhenAllowed) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond("<body style='margin: 0'><div style='height: 5000px'></div><a href=/far>far</a>", kHtml);
  });
  const ZupoWindow window = Open(server.Address());
  WaitFor(ZUPO_EVENT_LOADING_FINISHED);
  ZupoWindowEnableSpatialNavigation(window);
  const auto navigate = [&](ZupoDirection direction, bool may_scroll) {
    std::promise<bool> moved;
    ZupoWindowNavigate(window, direction, {}, may_scroll, [&moved](bool answer) { moved.set_value(answer); });
    std::future<bool> answer = moved.get_future();
    EXPECT_EQ(answer.wait_for(10s), std::future_status::ready);
    return answer.get();
  };
  // Nothing to move to is in view: only a scroll can answer.
  EXPECT_FALSE(navigate(ZupoDirection::Down, false));
  EXPECT_TRUE(navigate(ZupoDirection::Down, true));
  EXPECT_FALSE(navigate(ZupoDirection{7}, true));
}

TEST_F(ApiTest, AFragmentThatArrivesLateIsScrolledTo) {
  // The anchor is sent only once the start of the page has been laid out, as on a slow network.
  std::promise<void> first_part_shown;
  const std::shared_future<void> shown = first_part_shown.get_future().share();
  const LoopbackServer server([&](const LoopbackServer::Exchange& exchange) {
    exchange.Write(
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"
        "<body style='margin: 0'><div style='height: 5000px'></div>");
    shown.wait_for(10s);
    exchange.Write("<a id=far style='display: block; height: 3000px; background: green'></a>");
    exchange.Close();
  });
  ASSERT_TRUE(ZupoScreenAttach(screen_.screen, {480, 700}, 800));
  const ZupoWindow window = Open(server.Address("/#far"));
  EXPECT_TRUE(RunUntil([&] { return ZupoWindowGetDocumentSize(window).height >= 5000; }));
  first_part_shown.set_value();
  EXPECT_TRUE(RunUntil([&] { return ZupoViewGetViewRect(window).y == 5000 - 800 / 16; }))
      << ZupoViewGetViewRect(window).y;
}

TEST_F(ApiTest, AScrollbarThatStuckToAPageIsLetGoBeforeTheNextPageOpens) {
  // The tall page shrinks to fit the view once it has been shown; its bar stays, lest the layout go back and forth.
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(exchange.Path() != "/shrinking"
                         ? "<p>short"
                         : "<title></title><body><div id=d style='height: 5000px'></div><script>"
                           "onload = function() { setTimeout(function() {"
                           "d.style.height = '0'; document.title = 'shrunk' }, 0) }"
                           "</script>",
                     kHtml);
  });
  const ZupoWindow window = Open(server.Address("/shrinking"));
  ZupoWindowSetShowScrollbars(window, true);
  const auto scroller = [&](const std::function<bool(ViewScroller&)>& ask) {
    bool answer = false;
    ZupoRunOnCoreThreadSync([&] { answer = ask(ZupoInstance::Get().Windows().Find(window)->Device().GetScroller()); });
    return answer;
  };
  const auto has_bar = [&] { return scroller([](ViewScroller& it) { return it.ShowsVerticalScrollbar(); }); };
  EXPECT_TRUE(RunUntil([&] {
    return ZupoWindowGetTitle(window) == u"shrunk" &&
           scroller([](ViewScroller& it) { return it.GetDocumentSize().height < 100; });
  }));
  ASSERT_TRUE(has_bar());

  ZupoWindowOpenUrl(window, FromUtf8(server.Address("/short")));
  EXPECT_TRUE(RunUntil([&] { return counts_[ZUPO_EVENT_LOADING_FINISHED] == 2; }));
  EXPECT_FALSE(has_bar());
}

/// A page is saved under a name that says what it is: a site's front page by its host, and a page as HTML.
TEST_F(ApiTest, ATabWithAPaintTargetPaintsFromItsOwnViewUntilTheTargetIsTakenAway) {
  const ZupoWindow window = ZupoWindowCreate(screen_.screen);
  const auto target_and_mark = [&] {
    std::pair<uintptr_t, bool> seen;
    EXPECT_TRUE(ZupoRunOnCoreThreadSync([&] {
      ZupoWindowEntry& tab = *ZupoInstance::Get().Windows().Find(window);
      seen = {tab.GetTab().GetPaintTarget(), tab.PlatformWindow().View().IsPaintRoot()};
    }));
    return seen;
  };
  ZupoWindowSetPaintTarget(window, ZupoPaintTarget{42});
  EXPECT_EQ(target_and_mark(), std::pair(uintptr_t{42}, true));
  ZupoWindowSetPaintTarget(window, ZupoPaintTarget::None);
  EXPECT_EQ(target_and_mark(), std::pair(uintptr_t{0}, false));
}

// The tab's own input context takes a zoom to no scale as handled, so that nothing behind it acts on it, and what
// cannot be done on a tab with nothing loaded is not handled.
TEST_F(ApiTest, TheTabsInputContextAnswersWhatItDid) {
  const ZupoWindow window = ZupoWindowCreate(screen_.screen);
  const struct {
    Action action;
    int data;
    bool handled;
  } kCases[] = {
      {Action::ZoomTo, 0, true}, {Action::Back, 0, false}, {Action::Forward, 0, false},
      {Action::Stop, 0, false},  {Action::None, 0, false},
  };
  for (const auto& each : kCases) {
    ASSERT_TRUE(ZupoRunOnCoreThreadSync([&] {
      InputAction action(each.action, each.data);
      EXPECT_EQ(ZupoInstance::Get().Windows().Find(window)->Context().OnInputAction(action), each.handled)
          << static_cast<int>(each.action);
    }));
  }

  // One that the tab leaves to the user interface goes there with its texts, a missing one given by the number.
  ASSERT_TRUE(ZupoRunOnCoreThreadSync([&] {
    InputAction action(Action::ExternalAction, 7, u"dial");
    ZupoInstance::Get().Windows().Find(window)->Context().OnInputAction(action);
  }));
  const ZupoInputAction raised = WaitFor(ZUPO_EVENT_INPUT_ACTION).Get<ZupoInputAction>();
  EXPECT_EQ(raised.text, u"dial");
  EXPECT_EQ(raised.second_text, u"7");
  EXPECT_EQ(raised.value, 7);

  // Handheld mode is switched only when it changes, and the two actions show which of them is in force.
  ASSERT_TRUE(ZupoRunOnCoreThreadSync([&] {
    InputContext& context = ZupoInstance::Get().Windows().Find(window)->Context();
    const auto act = [&](Action id) {
      InputAction action(id);
      return context.OnInputAction(action);
    };
    const auto selected = [&](Action id) {
      InputAction asked(id);
      InputAction query = InputAction::Wrapping(Action::GetState, asked);
      EXPECT_TRUE(context.OnInputAction(query));
      EXPECT_FALSE(asked.state.Has(ActionState::Disabled));
      return asked.state.Has(ActionState::Selected);
    };
    const bool on = selected(Action::EnableHandheldMode);
    EXPECT_NE(selected(Action::DisableHandheldMode), on);
    EXPECT_EQ(act(on ? Action::EnableHandheldMode : Action::DisableHandheldMode), false);
    EXPECT_TRUE(act(on ? Action::DisableHandheldMode : Action::EnableHandheldMode));
    EXPECT_NE(selected(Action::EnableHandheldMode), on);
    EXPECT_EQ(selected(Action::DisableHandheldMode), on);
  }));
}

TEST_F(ApiTest, EveryNewAddressOfTheShownTabWhitensTheWholeScreenUntilThePagePaints) {
  const ZupoWindow shown = ZupoWindowCreate(screen_.screen);
  const ZupoWindow behind = ZupoWindowCreate(screen_.screen);
  ZupoViewRedrawOff(behind);
  ASSERT_TRUE(ZupoWindowSetRect(shown, {0, 0, 100, 100}));
  // Which addresses left the engine's buffer white, from a dark one.
  std::string whitened;
  EXPECT_TRUE(ZupoRunOnCoreThreadSync([&] {
    ZupoWindowEntry& tab = *ZupoInstance::Get().Windows().Find(shown);
    ZupoWindowEntry& other = *ZupoInstance::Get().Windows().Find(behind);
    DisplayScreen& display = tab.Screen().Display();
    // Outside the tab, as white as in it.
    const Point corner{display.Bounds().Right() - 1, display.Bounds().Bottom() - 1};
    for (const auto& [entry, address] : {std::pair{&tab, u"http://a.test/"}, std::pair{&tab, u"http://a.test/#part"},
                                         std::pair{&other, u"http://b.test/"}}) {
      display.Surface().FillRect(display.Bounds(), 0xFF000000);
      entry->Commander().GetLoadingListener().OnAddressChanged(entry->Commander(), address);
      whitened += display.Surface().GetPixel(corner) == kOpaqueWhite ? "w" : "-";
    }
  }));
  EXPECT_EQ(whitened, "ww-");
}

TEST_F(ApiTest, ALayoutModeNumberThatNamesNoModeChangesNothing) {
  const ZupoWindow window = ZupoWindowCreate(screen_.screen);
  for (const auto& [mode, kept] : {std::pair{ZupoLayoutMode::SingleColumn, ZupoLayoutMode::SingleColumn},
                                   std::pair{ZupoLayoutMode{5}, ZupoLayoutMode::SingleColumn},
                                   std::pair{ZupoLayoutMode{-1}, ZupoLayoutMode::SingleColumn},
                                   std::pair{ZupoLayoutMode::Desktop, ZupoLayoutMode::Desktop},
                                   std::pair{ZupoLayoutMode::Automatic, ZupoLayoutMode::Automatic}}) {
    ZupoWindowSetLayoutMode(window, mode);
    EXPECT_EQ(ZupoWindowGetLayoutMode(window), kept) << static_cast<int>(mode);
  }
}

// The low two bits of an image mode choose it; any number but those of no images and loaded images shows all.
TEST_F(ApiTest, AnImageModeIsChosenByItsLowTwoBits) {
  const ZupoWindow window = ZupoWindowCreate(screen_.screen);
  using enum ZupoImageMode;
  for (const auto& [mode, kept] :
       {std::pair{ZupoImageMode{5}, None}, std::pair{ZupoImageMode{6}, Cached}, std::pair{ZupoImageMode{0}, All},
        std::pair{ZupoImageMode{9}, None}, std::pair{ZupoImageMode{4}, All}, std::pair{Cached, Cached}}) {
    ZupoWindowSetImageMode(window, mode);
    EXPECT_EQ(ZupoWindowGetImageMode(window), kept) << static_cast<int>(mode);
  }
}

TEST_F(ApiTest, AScreenKeyReachesTheEngineViewUnderThePoint) {
  struct : DisplayView {
    int OnKey(int key, bool down) override {
      keys += {static_cast<char>(key), down ? '+' : '-'};
      return 1;
    }
    std::string keys;
  } view;
  ASSERT_TRUE(ZupoRunOnCoreThreadSync([&] {
    PlatformState::Get().screens.Find(screen_.screen)->Display().RootView().AddChild(view, Stacking::Top);
    view.SetRect({10, 10, 20, 20});
  }));
  ZupoScreenKeyInput(screen_.screen, ZupoScreenKeyKind::Down, {15, 15}, 'k');
  ZupoScreenKeyInput(screen_.screen, ZupoScreenKeyKind{0}, {15, 15}, 'n');
  ZupoScreenKeyInput(screen_.screen, ZupoScreenKeyKind::Up, {15, 15}, 'k');
  ZupoScreenKeyInput(screen_.screen, ZupoScreenKeyKind::Down, {50, 50}, 'o');
  std::string keys;
  ASSERT_TRUE(ZupoRunOnCoreThreadSync([&] {
    keys = view.keys;
    view.Parent()->RemoveChild(view);
  }));
  EXPECT_EQ(keys, "k+k-");
}

// The pointer can be drawn from a picture file, whose transparent pixels let the screen show through.
TEST_F(ApiTest, APointerPictureIsReadFromItsFileWithItsTransparency) {
  const std::string red("GIF89a\1\0\1\0\x80\0\0\xFF\0\0\0\0\0,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 35);
  std::string clear = red;
  clear.insert(19, std::string("!\xF9\4\1\0\0\0\0", 8));  // the first colour is transparent
  device_.WriteFile(u"\\red.gif", red);
  device_.WriteFile(u"\\clear.gif", clear);
  const Point at{100, 100};
  const auto paint = [&] {
    ZupoViewInvalidate(screen_.screen, Rect::At({}, screen_.pixels.size));
    wants_paint_ = true;
    counts_.clear();
    return RunUntil([&] { return counts_[ZUPO_EVENT_SCREEN_UPDATED] > 0; });
  };
  ZupoPointerInput(screen_.screen, ZupoPointerKind::Move, at);
  ZupoScreenSetPointerImage(screen_.screen, {}, u"\\red.gif", true);
  ZupoScreenShowPointer(screen_.screen);
  ASSERT_TRUE(paint());
  EXPECT_TRUE(Shows(0xFFFF0000, at)) << std::hex << screen_.pixels.Row<uint32_t>(at.y)[at.x];
  ZupoScreenSetPointerImage(screen_.screen, {}, u"\\clear.gif", true);
  ASSERT_TRUE(paint());
  EXPECT_TRUE(Shows(0xFFFFFFFF, at)) << std::hex << screen_.pixels.Row<uint32_t>(at.y)[at.x];
}

// A modifier key is held from its press to its release even when the mask sent with it leaves it out, and the keys
// that follow carry their own masks.
TEST_F(ApiTest, AModifierKeyIsHeldFromItsPressToItsRelease) {
  const auto held_after = [](ZupoKeyDirection direction, ZupoKey key, Flags<ZupoModifier> sent) {
    ZupoHandleKeyInput(direction, key, sent);
    uint32_t bits = ~0u;
    EXPECT_TRUE(ZupoRunOnCoreThreadSync([&] { bits = InputManager::Get().GetModifiers().ToBits(); }));
    return bits;
  };
  using enum ZupoKeyDirection;
  EXPECT_EQ(held_after(Down, ZupoKey::Control, {}), 1u);
  EXPECT_EQ(held_after(Down, ZupoKey::Shift, ZupoModifier::Ctrl), 3u);
  EXPECT_EQ(held_after(Up, ZupoKey::Shift, {ZupoModifier::Ctrl, ZupoModifier::Shift}), 1u);
  EXPECT_EQ(held_after(Down, ZupoKey::Alt, ZupoModifier::Ctrl), 5u);
  EXPECT_EQ(held_after(Up, ZupoKey::Alt, {ZupoModifier::Ctrl, ZupoModifier::Alt}), 1u);
  EXPECT_EQ(held_after(Up, ZupoKey::Control, ZupoModifier::Ctrl), 0u);
  EXPECT_EQ(held_after(Down, static_cast<ZupoKey>(u'a'), ZupoModifier::Shift), 2u);
  EXPECT_EQ(held_after(Up, static_cast<ZupoKey>(u'a'), {}), 0u);
}

// The zoom limits of the preferences are read when a screen is attached, and again whenever the viewport goes away.
TEST_F(ApiTest, AScreenWithoutAViewportReadsTheZoomLimitsAgain) {
  ASSERT_TRUE(ZupoScreenAttach(screen_.screen, {480, 700}, 800));
  ASSERT_TRUE(ZupoRunOnCoreThreadSync([] {
    ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::MaximumZoom, 200), STATUS_OK);
    ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::MinimumOverviewZoom, 80), STATUS_OK);
  }));
  const auto limits = [] {
    const ZupoScreenRecord::Locked record;
    return std::pair{ZoomPercent(record->metrics.maximum_zoom), ZoomPercent(record->metrics.overview_zoom)};
  };
  EXPECT_EQ(limits(), std::pair(100, 60));
  ASSERT_EQ(ZupoScreenSetViewport({0, 5000}), 0);
  EXPECT_EQ(limits(), std::pair(200, 30));
  ASSERT_EQ(ZupoScreenSetViewport({480, 700}), 0);
  EXPECT_EQ(limits(), std::pair(200, 80));
}

// The viewport's own answer tells a viewport larger than the buffer from one that was taken, and the presence
// calls agree on a null handle, a tab on a screen without views and a tab with a view.
TEST_F(ApiTest, TheViewportAndPresenceCallsAnswerWithTheirOwnCodes) {
  const ZupoWindow bare = ZupoWindowCreate(screen_.screen);
  ASSERT_TRUE(ZupoScreenAttach(screen_.screen, {480, 700}, 800));
  const ZupoWindow shown = ZupoWindowCreate(screen_.screen);
  for (const auto& [window, present] : {std::pair{ZupoWindow{}, false}, std::pair{bare, false}, {shown, true}}) {
    EXPECT_EQ(ZupoViewIsPresent(window), present);
    EXPECT_EQ(ZupoViewMissing(window, 7), !present);
  }
  EXPECT_EQ(ZupoScreenSetViewportRaw({961, 700}), -1);
  EXPECT_EQ(ZupoScreenSetViewport({480, 1601}), -3);
  EXPECT_EQ(ZupoScreenSetViewport({480, 600}), 0);
  EXPECT_EQ(ZupoScreenSetViewportRaw({400, 600}), 0);
  EXPECT_EQ(ZupoScreenSetViewportRaw({0, 600}), 0);
  EXPECT_EQ(std::tuple(ZupoScreenReserved(), ZupoViewReserved(), ZupoViewReserved2()), std::tuple(1, 0, 1));
}

// A new document, even one opened at a fragment, must not keep the zoom limits that the last one set, while a move
// within a document, even back to its address without a fragment, keeps its own.
TEST_F(ApiTest, ANewDocumentDropsTheZoomLimitsOfTheLastOneAndAMoveWithinOneKeepsItsOwn) {
  ASSERT_TRUE(ZupoScreenAttach(screen_.screen, {480, 700}, 800));
  const ZupoWindow window = ZupoWindowCreate(screen_.screen);
  std::string zoomable;
  ASSERT_TRUE(ZupoRunOnCoreThreadSync([&] {
    WindowCommander& commander = ZupoInstance::Get().Windows().Find(window)->Commander();
    for (const WideView address :
         {u"http://a.test/", u"http://b.test/#part", u"http://b.test/#other", u"http://b.test/"}) {
      WithView(window, [](ZupoPlatformView& view) { view.SetZoomable(false, ZoomAuthority::Page); });
      commander.GetLoadingListener().OnAddressChanged(commander, address);
      WithView(window, [&](ZupoPlatformView& view) { zoomable += view.CanZoom().in ? "y" : "n"; });
    }
  }));
  EXPECT_EQ(zoomable, "yynn");
}

// A cookie's path is listed as its components, each followed by "/", and the root's as nothing; a listed cookie,
// given back, deletes that cookie and those below its path.
TEST_F(ApiTest, CookiesAreListedWithTheirPathsComponentsAndDeletedByThem) {
  ASSERT_TRUE(ZupoRunOnCoreThreadSync([] {
    for (const char* text : {"root=1; Path=/", "deep=2; Path=/a/b", "deep=3; Path=/a/b/c", "deep=4; Path=/a/bc"})
      UrlManager::Get().Cookies().SetCookie(UrlApi::GetUrlNarrow("http://c.test/a/b/c/d"), text, {}, false);
  }));
  std::map<NarrowString, NarrowString> paths;
  for (const ZupoCookie& cookie : ZupoCookieListGet()) paths[cookie.value] = cookie.path;
  EXPECT_EQ(paths, (std::map<NarrowString, NarrowString>{{"1", ""}, {"2", "a/b/"}, {"3", "a/b/c/"}, {"4", "a/bc/"}}));

  for (const ZupoCookie& cookie : ZupoCookieListGet())
    if (cookie.value == "2") ZupoCookieDelete(cookie);
  std::set<NarrowString> left;
  for (const ZupoCookie& cookie : ZupoCookieListGet()) left.insert(cookie.value);
  EXPECT_EQ(left, (std::set<NarrowString>{"1", "4"}));
}

TEST_F(ApiTest, APageIsSavedUnderANameThatTheDeviceOpensAsAPage) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) { exchange.Respond("<p>page", kHtml); });
  for (const auto& [path, name] : {std::pair{"/", u"127.0.0.1.html"}, std::pair{"/notes", u"notes.html"}}) {
    const ZupoWindow window = Open(server.Address(path));
    EXPECT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().result, ZupoLoadResult::Loaded);
    EXPECT_EQ(ZupoWindowGetSaveFileName(window), name) << path;
  }
}

// A page's source is shown as text in the tab that it is opened in.
TEST_F(ApiTest, TheSourceOfAPageOpensInAnotherTab) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond("<p>caf\xC3\xA9 &amp; <b>tea</b>", "Content-Type: text/html; charset=utf-8\r\n");
  });
  const ZupoWindow window = Open(server.Address());
  ASSERT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().result, ZupoLoadResult::Loaded);
  const ZupoWindow target = ZupoWindowCreate(screen_.screen);
  ASSERT_TRUE(ZupoWindowViewSourceIn(window, target));
  ASSERT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().result, ZupoLoadResult::Loaded);
  ZupoWindowSelectAll(target);
  EXPECT_EQ(ZupoWindowGetSelectedText(target), u"<p>caf\u00E9 &amp; <b>tea</b>");
  // A tab without a page has no source to show.
  EXPECT_FALSE(ZupoWindowViewSourceIn(ZupoWindowCreate(screen_.screen), target));
}

// A menu asked for over selected text says so, so that the text can be copied or sent from it.
TEST_F(ApiTest, AMenuOverSelectedTextSaysThatThereIsASelection) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond("<body style='margin: 0'><p style='margin: 0; font-size: 40px'>tea and cake</p>", kHtml);
  });
  ASSERT_TRUE(ZupoScreenAttach(screen_.screen, {480, 700}, 480));
  const ZupoWindow window = Open(server.Address());
  ASSERT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().result, ZupoLoadResult::Loaded);
  const auto menu_at = [&](Point point) {
    const Point at = ZupoViewScreenToBuffer(window, point);
    ZupoPointerInput(screen_.screen, ZupoPointerKind::Press, at, ZupoButton::Right);
    ZupoPointerInput(screen_.screen, ZupoPointerKind::Release, at, ZupoButton::Right);
    return WaitFor(ZUPO_EVENT_CONTEXT_MENU).Get<ZupoContextMenu>();
  };
  EXPECT_FALSE(menu_at({20, 20}).has_selection);
  ZupoWindowSelectAll(window);
  EXPECT_TRUE(menu_at({20, 20}).has_selection);
  // Away from the text the menu is the page's.
  EXPECT_FALSE(menu_at({20, 600}).has_selection);
}

// A picture held for its menu is saved where the user says; a save that fails is only answered, since the menu that
// asked for it tells the user of a failure where it has to.
TEST_F(ApiTest, AHeldPictureIsSavedWithoutANoticeWhenItCannotBe) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/dot.gif")
      return exchange.Respond(
          std::string_view("GIF89a\1\0\1\0\x80\0\0\0\0\0\xFF\xFF\xFF,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 35),
          "Content-Type: image/gif\r\n");
    exchange.Respond("<body style='margin: 0'><img src='/dot.gif' width=200 height=100><p>after", kHtml);
  });
  ASSERT_TRUE(ZupoScreenAttach(screen_.screen, {480, 700}, 480));
  const ZupoWindow window = Open(server.Address("/"));
  ASSERT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().result, ZupoLoadResult::Loaded);
  const Point at = ZupoViewScreenToBuffer(window, {50, 50});
  ZupoPointerInput(screen_.screen, ZupoPointerKind::Press, at, ZupoButton::Right);
  ZupoPointerInput(screen_.screen, ZupoPointerKind::Release, at, ZupoButton::Right);
  ASSERT_FALSE(WaitFor(ZUPO_EVENT_CONTEXT_MENU).Get<ZupoContextMenu>().image.empty());

  ASSERT_TRUE(ZupoSaveLinkedImage(u"\\My Documents\\dot.gif"));
  EXPECT_TRUE(std::filesystem::is_regular_file(device_.HostPath(u"\\My Documents\\dot.gif")));
  // A file stands where the folder would have to be.
  EXPECT_FALSE(ZupoSaveLinkedImage(u"\\My Documents\\dot.gif\\inside.gif"));
  ZupoWindowOpenUrl(window, FromUtf8(server.Address("/again")));
  ASSERT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().result, ZupoLoadResult::Loaded);
  EXPECT_EQ(counts_[ZUPO_EVENT_MESSAGE_BOX], 0);
}

// The page's own background colour, and whether the image under the highlight has still to be shown.
TEST_F(ApiTest, ThePageTellsItsBackgroundAndTheHighlightedImagesState) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/broken.png") return exchange.Respond("", {}, "404 Not Found");
    exchange.Respond(
        exchange.Path() == "/plain" ? "<p>text" : "<body style='background: #008000'><img id=broken src=broken.png>",
        kHtml);
  });
  const ZupoWindow window = Open(server.Address("/plain"));
  ASSERT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().result, ZupoLoadResult::Loaded);
  // A page without a background of its own is still a page, which the menu offers information about.
  EXPECT_EQ(ZupoWindowGetBackgroundColor(window), kNoBackgroundColor);
  EXPECT_EQ(ZupoWindowGetBackgroundColor(ZupoWindowCreate(screen_.screen)), std::nullopt);
  EXPECT_FALSE(ZupoWindowHighlightImagePending(window));

  ZupoWindowOpenUrl(window, FromUtf8(server.Address("/green")));
  ASSERT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().result, ZupoLoadResult::Loaded);
  EXPECT_EQ(ZupoWindowGetBackgroundColor(window), std::rotl(PackPixel(0, 0x80, 0), 8));
  EXPECT_FALSE(ZupoWindowHighlightImagePending(window));
  ASSERT_TRUE(ZupoRunOnCoreThreadSync([window] {
    FramesDocument& document = *ZupoInstance::Get().Windows().Find(window)->GetTab().GetCurrentDocument();
    document.GetHtmlDocument()->SetHighlightedElement(document.GetLogicalDocument()->GetElementById(u"broken"));
  }));
  EXPECT_TRUE(ZupoWindowHighlightImagePending(window));
}

TEST_F(ApiTest, APageShownAtAReferenceWidthMeasuresItsViewportByThatWidth) {
  // Without a doctype the body stands for the view, so its client box is the viewport the page was laid out for,
  // not the screen buffer that the shell pans over.
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(
        "<title></title><body><script>var b = document.body;"
        "document.title = [b.clientWidth, b.offsetWidth, innerWidth, b.clientHeight == innerHeight].join(' ');"
        "</script>",
        kHtml);
  });
  ASSERT_TRUE(ZupoScreenAttach(screen_.screen, {480, 700}, 800));
  const ZupoWindow window = Open(server.Address("/"));
  EXPECT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().result, ZupoLoadResult::Loaded);
  EXPECT_EQ(ZupoWindowGetTitle(window), u"800 800 800 true");
}

// A paged document is cut into pages as high as the view, and the view grows when the bars make way for the page.
TEST_F(ApiTest, APagedDocumentIsPagedAnewWhenTheViewportChangesHeight) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    std::string body =
        "<style>@media projection { body { margin: 0 } p { margin: 0; line-height: 20px }"
        " span { display: inline-block; vertical-align: top; width: 30px; height: 20px } }</style><p>";
    for (int line = 0; line < 100; ++line) body += "<span>line</span><br>";
    exchange.Respond(body, kHtml);
  });
  ASSERT_TRUE(ZupoScreenAttach(screen_.screen, {480, 700}, 480));
  ASSERT_TRUE(ZupoRunOnCoreThreadSync(
      [] { ASSERT_EQ(PrefsManager::Get().WritePreferenceByName("RM1", "mrm", u"4"), STATUS_OK); }));
  const ZupoWindow window = ZupoWindowCreate(screen_.screen);
  ZupoWindowSetLayoutMode(window, ZupoLayoutMode::SmallScreen);
  ZupoWindowOpenUrl(window, FromUtf8(server.Address("/")));
  EXPECT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().result, ZupoLoadResult::Loaded);
  // The view height that the document has, and where its second page starts once it is laid out.
  const auto pages = [window] {
    std::pair<int, int> result{-1, -1};
    EXPECT_TRUE(ZupoRunOnCoreThreadSync([&] {
      FramesDocument& document = *ZupoInstance::Get().Windows().Find(window)->GetTab().GetCurrentDocument();
      ASSERT_TRUE(document.GetDisplayMode().GetMode().IsPagedMedia());
      EXPECT_EQ(document.Reflow({.until_done = true}), STATUS_OK);
      const LayoutPage* second = document.GetPages().GetByNumber(2);
      result = {document.GetViewHeight(), second ? second->top : -1};
    }));
    return result;
  };
  EXPECT_EQ(pages(), std::pair(700, 700));
  for (const int height : {800, 640}) {
    ASSERT_EQ(ZupoScreenSetViewport({480, height}), 0);
    EXPECT_EQ(pages(), std::pair(height, height));
  }
}

TEST_F(ApiTest, AnOfferedDownloadIsTakenOverAndOneThatCannotStartFails) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(std::string(5000, '\1'), "Content-Type: application/x-unheard-of\r\n");
  });
  Open(server.Address("/a.bin"));
  const auto request = WaitFor(ZUPO_EVENT_DOWNLOAD_REQUEST).Get<ZupoDownloadRequest>();
  const ZupoTransfer transfer = ZupoTransferCreate(request.address, u"\\Temp\\a.bin");
  ASSERT_NE(transfer, ZupoTransfer::None);
  while (WaitFor(ZUPO_EVENT_TRANSFER_STATE).Get<ZupoTransferUpdate>().state != ZupoTransferState::Done) continue;
  EXPECT_EQ(device_.ReadFile(u"\\Temp\\a.bin").size(), 5000u);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(ZupoTransferCreate(FromUtf8(server.Address("/b.bin")), u""), ZupoTransfer::None);
}

TEST_F(ApiTest, TheUserInterfaceServesItsOwnScheme) {
  ZupoRegisterScheme("notes");
  const ZupoWindow window = Open("notes://today");
  const ZupoStream stream = WaitFor(ZUPO_EVENT_SCHEME_REQUEST).Get<ZupoSchemeRequest>().stream;
  ZupoStreamWrite(stream, u"<title>Blåbær");
  ZupoStreamWrite(stream, u"syltetøy</title>");
  ZupoStreamFinish(stream);
  ZupoStreamAbort(stream);
  EXPECT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().result, ZupoLoadResult::Loaded);
  EXPECT_EQ(ZupoWindowGetTitle(window), u"Blåbærsyltetøy");
}

TEST_F(ApiTest, SettingsAreConvertedAndSurviveARestart) {
  using enum ZupoSetting;
  ZupoSetSetting(EnableCookies, 5);
  ZupoSetSetting(LoadAllImages, 0);
  ZupoSetSetting(MinimumFontSize, 18 | kZupoWithoutReformat);
  ZupoSetSetting(LinkColor, 0x112233);
  ZupoSetSetting(MaximumAllowedTabs, 9);
  ZupoSetStringSetting(ZupoStringSetting::HttpProxy, u"proxy:8080");
  EXPECT_EQ(ZupoGetStringSetting(ZupoStringSetting::DownloadDirectory), u"") << "until the user picks one";
  ZupoSetStringSetting(ZupoStringSetting::DownloadDirectory, u"\\My Documents\\in");
  ZupoShutdown();
  Start();
  EXPECT_EQ(ZupoGetPreferenceByName("User Prefs", "Enable Cookies"), u"3");
  EXPECT_EQ(ZupoGetPreferenceByName("User Prefs", "Show Images"), u"2");
  EXPECT_EQ(ZupoGetSetting(ShowImages), 1);
  EXPECT_EQ(ZupoGetSetting(MinimumFontSize), 18);
  EXPECT_EQ(ZupoGetSetting(LinkColor), 0x112233);
  EXPECT_EQ(ZupoGetSetting(MaximumAllowedTabs), 5);
  EXPECT_EQ(ZupoGetStringSetting(ZupoStringSetting::HttpProxy), u"proxy:8080");
  EXPECT_EQ(ZupoGetStringSetting(ZupoStringSetting::DownloadDirectory), u"\\My Documents\\in\\");
}

// With "Warn Insecure Form" on, the user is asked before any form is sent, even one that goes out encrypted.
TEST_F(ApiTest, WarningAboutEveryFormAsksAlsoForAnEncryptedTarget) {
  ZupoSetSetting(ZupoSetting::WarnInsecureForm, 1);
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(
        "<form method=post action='https://127.0.0.1:9/sent'><input name=a value=b></form>"
        "<script>document.forms[0].submit()</script>",
        kHtml);
  });
  Open(server.Address());
  const ZupoEvent warning = WaitFor(ZUPO_EVENT_INSECURE_FORM_WARNING);
  const ZupoFormWarning* question = warning.TryGet<ZupoFormWarning>();
  ASSERT_TRUE(question);
  EXPECT_NE(ToUtf8(question->subject).find("127.0.0.1:9/sent"), std::string::npos) << ToUtf8(question->subject);
  ZupoUiRequestAnswer(question->request, ZupoAnswer::Cancel);
}

/// The searches of a history text that start with `text`.
std::vector<WideString> MatchesIn(WideView history, WideView text) {
  const std::unique_ptr<ZupoXmlTree> tree = ZupoXmlTreeCreate(history);
  return tree ? ZupoSearchHistoryMatch(*tree, text) : std::vector<WideString>{u"(not well-formed)"};
}

// A walk for matches uses up the tree's cursor, so that a second one finds nothing until the tree is read again.
TEST_F(ApiTest, SearchesAreRememberedNewestFirst) {
  ZupoXmlTree history;
  WideString text;
  for (const WideView search : {u"seattle", u"", u"sun", u"Sea & <sky>"})
    text = ZupoSearchHistoryAdd(history, search).value();
  EXPECT_TRUE(text.starts_with(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << ToUtf8(text);
  ASSERT_EQ(ZupoXmlTreeReload(history, text), STATUS_OK);
  EXPECT_TRUE(ZupoSearchHistoryMatch(history, u"").empty());
  EXPECT_EQ(ZupoSearchHistoryMatch(history, u"sea"), (std::vector<WideString>{u"Sea & <sky>", u"seattle"}));
  EXPECT_TRUE(ZupoSearchHistoryMatch(history, u"sea").empty());
  ASSERT_EQ(ZupoXmlTreeReload(history, text), STATUS_OK);
  EXPECT_EQ(ZupoSearchHistoryMatch(history, u"S").size(), 3u);

  EXPECT_EQ(ZupoXmlTreeCreate(u"<searchhistory"), nullptr);
  EXPECT_NE(ZupoXmlTreeReload(history, u"<searchhistory"), STATUS_OK);
  EXPECT_FALSE(history.HasDocument());
  // Anything but a search ends the walk.
  EXPECT_EQ(MatchesIn(u"<searchhistory><search><keywords>sea</keywords></search><note/>"
                      u"<search><keywords>seal</keywords></search></searchhistory>",
                      u"sea"),
            std::vector<WideString>{u"sea"});
}

// White space in a remembered search is collapsed, as in any XML text whose white space is not kept.
TEST_F(ApiTest, SearchesAreRememberedWithTheirWhiteSpaceCollapsed) {
  ZupoXmlTree empty;
  EXPECT_EQ(MatchesIn(ZupoSearchHistoryAdd(empty, u"  sea \t\n sky  ").value(), u"sea"),
            std::vector<WideString>{u"sea sky"});
  // A character that XML cannot write becomes a space, and spoils neither this search nor the next.
  ASSERT_TRUE(ZupoSearchHistoryAdd(empty, u"sea\u0001\uFFFFsun"));
  EXPECT_EQ(MatchesIn(ZupoSearchHistoryAdd(empty, u"sea").value(), u"sea"),
            (std::vector<WideString>{u"sea", u"sea sun", u"sea sky"}));
  const WideView history =
      u"<searchhistory><search><keywords> sea  &#10;sky </keywords></search>"
      u"<search><keywords xml:space='preserve'> sea  sky </keywords></search>"
      u"<search><keywords>sea<!-- a note -->  sky</keywords></search></searchhistory>";
  EXPECT_EQ(MatchesIn(history, u"sea"), (std::vector<WideString>{u"sea sky", u"sea sky"}));
  EXPECT_EQ(MatchesIn(history, u" sea"), std::vector<WideString>{u" sea  sky "});
}

// Comments and processing instructions leave nothing, and the cursor enters only the element that comes next.
TEST_F(ApiTest, AnXmlTreesCursorEntersOnlyTheNextElement) {
  const std::unique_ptr<ZupoXmlTree> tree =
      ZupoXmlTreeCreate(u"<?xml version='1.0'?><!-- c --><a><?pi x?>t<b/><c/></a>");
  ASSERT_TRUE(tree);
  tree->LeaveElement();
  ASSERT_TRUE(tree->EnterElement(u"a"));
  EXPECT_EQ(tree->GetText(), u"t");
  EXPECT_FALSE(tree->EnterElement(u"c"));
  ASSERT_TRUE(tree->EnterElement(u"b"));
  tree->LeaveElement();
  ASSERT_TRUE(tree->EnterNextElement());
  tree->LeaveElement();
  EXPECT_FALSE(tree->HasMoreElements());
  tree->LeaveElement();
  EXPECT_FALSE(tree->EnterNextElement());
}

// Bytes are read in the charset given, else in the one that they name, else as UTF-8.
TEST_F(ApiTest, AnXmlTreeReadsBytesInTheirCharset) {
  const std::tuple<std::string_view, std::string_view, WideView> kCases[] = {
      {"<a>caf\xC3\xA9</a>", "", u"caf\u00E9"},
      {"<?xml version='1.0' encoding='iso-8859-1'?><a>caf\xE9</a>", "", u"caf\u00E9"},
      {"<a>caf\xE9</a>", "windows-1252", u"caf\u00E9"},
  };
  for (const auto& [bytes, charset, text] : kCases) {
    ZupoXmlTree tree;
    ASSERT_EQ(tree.ParseBytes(bytes, charset), STATUS_OK) << bytes;
    ASSERT_TRUE(tree.EnterElement(u"a"));
    EXPECT_EQ(tree.GetText(), text) << bytes;
  }
  ZupoXmlTree tree;
  EXPECT_EQ(tree.ParseBytes("<a/>", "no-such-charset"), STATUS_NOT_SUPPORTED);
  EXPECT_FALSE(tree.HasDocument());
}

// Text joins the text beside the cursor; collapsed, white space in front of it counts only after other text.
TEST(ZupoXmlTree, AddsTextBesideTheCursor) {
  const std::tuple<WideView, WideView, ZupoXmlTree::TextMode, WideView> kCases[] = {
      {u"a ", u"b", ZupoXmlTree::TextMode::Collapse, u"<e>ab</e>"},
      {u"a", u" b", ZupoXmlTree::TextMode::Collapse, u"<e>a b</e>"},
      {u"a", u"  ", ZupoXmlTree::TextMode::Collapse, u"<e>a</e>"},
      {u"a", u"  ", ZupoXmlTree::TextMode::Keep, u"<e xml:space=\"preserve\">a  </e>"},
  };
  for (const auto& [first, second, mode, written] : kCases) {
    ZupoXmlTree tree;
    tree.OpenElement(u"e");
    tree.AddText(first);
    tree.AddText(second, mode);
    WideString text;
    ASSERT_EQ(tree.Serialize(text, false, {}), STATUS_OK);
    EXPECT_EQ(text, written) << ToUtf8(second);
  }
}

// Text kept as it stood reads back as it stood, and the writer indents when asked to.
TEST(ZupoXmlTree, KeptTextSurvivesAWriteAndARead) {
  ZupoXmlTree tree;
  tree.OpenElement(u"list");
  tree.AddElementWithText(u"item", u" two  spaces ", ZupoXmlTree::TextMode::Keep);
  tree.AddElementWithText(u"item", u"plain");
  WideString text;
  ASSERT_EQ(tree.Serialize(text, false, u"utf-8"), STATUS_OK);
  ZupoXmlTree again;
  ASSERT_EQ(again.ParseText(text), STATUS_OK);
  ASSERT_TRUE(again.EnterElement(u"list"));
  EXPECT_EQ(again.GetElementText(u"item"), u" two  spaces ");
  EXPECT_EQ(again.GetElementText(u"item"), u"plain");

  WideString indented;
  ASSERT_EQ(tree.Serialize(indented, false, u"utf-8", true), STATUS_OK);
  EXPECT_EQ(indented,
            u"<list>\n  <item xml:space=\"preserve\"> two  spaces </item>\n  <item>\n    plain\n  </item>\n</list>\n");
}

// A file is read in blocks, and a character that a block boundary cuts in two still arrives whole; a loaded URL is
// read as it is stored.
TEST_F(ApiTest, AnXmlTreeReadsAFileInBlocksAndALoadedUrl) {
  const std::string text = "<a>" + std::string(4095 - 3, 'x') + "\xC3\xA9</a>";
  device_.WriteFile(u"tree.xml", text, Folder::Temp);
  FileObject file(u"tree.xml", Folder::Temp);
  ZupoXmlTree tree;
  ASSERT_EQ(tree.ParseFile(&file), STATUS_OK);
  ASSERT_TRUE(tree.EnterElement(u"a"));
  EXPECT_TRUE(tree.GetText().ends_with(u"x\u00E9")) << tree.GetText().size();
  EXPECT_FALSE(file.IsOpen());

  FileObject missing(u"none.xml", Folder::Temp);
  EXPECT_EQ(tree.ParseFile(&missing), STATUS_ERROR);
  EXPECT_FALSE(tree.HasDocument());
  EXPECT_EQ(tree.ParseFile(nullptr), STATUS_ERROR);

  ASSERT_TRUE(ZupoRunOnCoreThreadSync([&] {
    const Url url = UrlApi::GetNewUniqueUrl();
    url.WriteDocumentData(u"<list><item>one</item>");
    url.WriteDocumentData(u"<item>two</item></list>");
    url.WriteDocumentDataFinished();
    ASSERT_EQ(tree.ParseUrl(url), STATUS_OK);
    ASSERT_TRUE(tree.EnterElement(u"list"));
    EXPECT_EQ(tree.GetAllText(), u"onetwo");
    const Url unfinished = UrlApi::GetNewUniqueUrl();
    unfinished.WriteDocumentData(u"<list><item>");
    EXPECT_NE(tree.ParseUrl(unfinished), STATUS_OK);
    EXPECT_FALSE(tree.HasDocument());
  }));
}

// Written as bytes, the tree is in the charset that its declaration names; without a charset nothing is written.
TEST(ZupoXmlTree, IsWrittenAsBytesInTheCharsetNamed) {
  ZupoXmlTree tree;
  tree.AddElementWithText(u"a", u"caf\u00E9 \u20AC");
  NarrowString bytes;
  ASSERT_EQ(tree.SerializeBytes(bytes, true, "iso-8859-1"), STATUS_OK);
  EXPECT_EQ(bytes, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a>caf\xE9 &#x20ac;</a>");
  ZupoXmlTree again;
  ASSERT_EQ(again.ParseBytes(bytes), STATUS_OK);
  EXPECT_EQ(again.GetElementText(u"a"), u"caf\u00E9 \u20AC");
  NarrowString none;
  EXPECT_EQ(tree.SerializeBytes(none, true, {}), STATUS_ERROR);
  EXPECT_EQ(tree.SerializeBytes(none, true, "no-such-charset"), STATUS_ERROR);
  EXPECT_TRUE(none.empty());
}

// The cursor tells what follows it, and reads the current element's name, attributes and whole text.
TEST(ZupoXmlTree, ReadsWhatFollowsTheCursorAndTheCurrentElement) {
  using Kind = ZupoXmlTree::ContentKind;
  ZupoXmlTree tree;
  ASSERT_EQ(tree.ParseText(u"<p:a xmlns:p='urn:p' xml:id='k' b='' c='1'>t<d>u<e>v</e></d></p:a>"), STATUS_OK);
  EXPECT_EQ(tree.NextContentKind(), Kind::Element);
  EXPECT_FALSE(tree.IsInElement());
  ASSERT_TRUE(tree.EnterNextElement());
  EXPECT_TRUE(tree.IsInElement());
  EXPECT_EQ(tree.GetName().local_part, u"a");
  EXPECT_EQ(tree.GetName().uri, u"urn:p");
  EXPECT_EQ(tree.GetNamespaces().UriForPrefix(u"p"), u"urn:p");
  ASSERT_TRUE(tree.GetAttribute(u"b"));
  EXPECT_EQ(*tree.GetAttribute(u"b"), u"");
  EXPECT_EQ(tree.GetAttribute(u"z"), nullptr);
  EXPECT_EQ(tree.GetAttribute(u"z", {}, u"none"), u"none");
  ASSERT_TRUE(tree.GetIdAttribute());
  EXPECT_EQ(*tree.GetIdAttribute(), u"k");
  EXPECT_EQ(tree.GetAllText(), u"tuv");
  EXPECT_EQ(tree.NextContentKind(), Kind::Text);
  ASSERT_TRUE(tree.GetElementText(u"d"));
  EXPECT_EQ(tree.NextContentKind(), Kind::EndOfElement);
  EXPECT_FALSE(tree.HasMoreContent());

  std::vector<WideString> attributes;
  XmlCompleteName name;
  WideString value;
  while (tree.NextAttribute(name, value)) attributes.push_back(name.local_part + u"=" + value);
  EXPECT_EQ(attributes.size(), 4u);
  EXPECT_EQ(attributes.back(), u"c=1");
  tree.RestartElement();
  ASSERT_TRUE(tree.NextAttribute(name, value));
  EXPECT_EQ(name.prefix, u"xmlns");
  EXPECT_EQ(tree.NextContentKind(), Kind::Text);
  tree.LeaveElement();
  EXPECT_EQ(tree.NextContentKind(), Kind::EndOfDocument);
}

// Bytes go in as base64 text and come out again; text that is not base64 fails, and another element is not read.
TEST(ZupoXmlTree, KeepsBytesAsBase64) {
  using Result = ZupoXmlTree::BinaryResult;
  const std::string bytes("\x00\xFF\x10 data", 8);
  ZupoXmlTree tree;
  ASSERT_EQ(tree.AddElementWithBinary(u"blob", bytes), STATUS_OK);
  tree.AddElementWithText(u"bad", u"ab$d");
  tree.AddElementWithText(u"cut", u"abc");
  ASSERT_EQ(tree.ParseText(u"<r><blob> AP8Q\n IGRh dGE= </blob><bad>ab$d</bad><cut>abc</cut></r>"), STATUS_OK);
  ASSERT_TRUE(tree.EnterElement(u"r"));
  NarrowString decoded;
  EXPECT_EQ(tree.GetElementBinary(u"bad", {}, decoded), Result::OtherElement);
  EXPECT_EQ(tree.GetElementBinary(u"blob", {}, decoded), Result::Decoded);
  EXPECT_EQ(decoded, bytes);
  EXPECT_EQ(tree.GetElementBinary(u"bad", {}, decoded), Result::Malformed);
  EXPECT_EQ(tree.GetElementBinary(u"cut", {}, decoded), Result::Malformed);
  EXPECT_EQ(decoded, bytes);

  ZupoXmlTree written;
  ASSERT_EQ(written.AddElementWithBinary(u"blob", bytes), STATUS_OK);
  written.Restart();
  NarrowString back;
  EXPECT_EQ(written.GetElementBinary(u"blob", {}, back), Result::Decoded);
  EXPECT_EQ(back, bytes);
}

// Attributes are set on the current element, and another tree's top level moves in at the cursor, its text joining
// the text on either side.
TEST(ZupoXmlTree, SetsAttributesAndTakesInAnotherTree) {
  ZupoXmlTree tree;
  ASSERT_EQ(tree.ParseText(u"<e>left<m/>right</e>"), STATUS_OK);
  ASSERT_TRUE(tree.EnterElement(u"e"));
  tree.SetAttribute(u"a", u"  one   two ");
  tree.SetAttribute(u"b", u" kept  ", ZupoXmlTree::TextMode::Keep);
  tree.SetAttributeFormatted(u"a", u"%d-%s", 7, u"x");
  const auto top_level = [](WideView first_text, WideView element, WideView last_text) {
    auto other = std::make_unique<ZupoXmlTree>();
    other->AddText(first_text);
    other->OpenElement(element);
    other->LeaveElement();
    other->AddText(last_text);
    return other;
  };
  tree.RestartElement();
  tree.AddText(u"");  // Nothing: the cursor stays in front of "left".
  ASSERT_EQ(tree.GetText(), u"left");
  ASSERT_TRUE(tree.EnterNextElement());
  tree.LeaveElement();
  ASSERT_EQ(tree.GetText(), u"right");
  const std::unique_ptr<ZupoXmlTree> before_right = top_level(u"", u"w", u"+");
  tree.InsertTree(*before_right);
  EXPECT_FALSE(before_right->HasMoreContent());
  // As with text added in front of text, the cursor moves past the joined text.
  EXPECT_EQ(tree.NextContentKind(), ZupoXmlTree::ContentKind::EndOfElement);
  tree.RestartElement();
  tree.AddText(u"left");  // Joins the text at the cursor and moves past it.
  const std::unique_ptr<ZupoXmlTree> after_left = top_level(u"-a", u"x", u"b-");
  tree.InsertTree(*after_left);
  EXPECT_EQ(tree.NextContentKind(), ZupoXmlTree::ContentKind::Element);
  EXPECT_EQ(tree.GetAllText(), u"leftleft-ab-+right");
  WideString text;
  ASSERT_EQ(tree.Serialize(text, false, {}), STATUS_OK);
  EXPECT_EQ(text, u"<e a=\"7-x\" b=\" kept  \">leftleft-a<x/>b-<m/><w/>+right</e>");
}

/// A saved page that moves is made again in its folder, while a bookmark keeps its id.
TEST_F(ApiTest, AMovedSavedPageIsANewEntryOfItsFolder) {
  for (const ZupoHotlist list : {ZupoHotlist::Bookmarks, ZupoHotlist::SavedPages}) {
    const ZupoNodeId root = ZupoHotlistGetRoot(list);
    const ZupoNodeId folder = ZupoHotlistAdd(list, root, {.title = u"Kept", .is_folder = true});
    const ZupoNodeId page =
        ZupoHotlistAdd(list, root, {.title = u"Page", .address = u"http://a.test/", .short_name = u"\\x.html"});
    ASSERT_TRUE(ZupoHotlistMove(list, page, folder));
    const std::vector<ZupoNodeId> moved = ZupoHotlistGetChildren(list, folder);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0] == page, list == ZupoHotlist::Bookmarks);
    EXPECT_EQ(ZupoHotlistGetNode(list, page).has_value(), list == ZupoHotlist::Bookmarks);
    EXPECT_EQ(ZupoHotlistGetNode(list, moved[0])->short_name, u"\\x.html");
    // A folder needs a title as much as an entry does.
    EXPECT_EQ(ZupoHotlistAdd(list, root, {.is_folder = true}), 0);
    EXPECT_EQ(ZupoHotlistGetChildren(list, root), std::vector<ZupoNodeId>{folder});
  }
}

TEST_F(ApiTest, AtTheBuiltInMemoryLimitATooLargePageEndsInTheNoticeAndBrowsingGoesOn) {
  ZupoShutdown();
  const platform::RegistryKey limits(platform::RegistryHive::LocalMachine, "Software\\Torvi\\MemoryLimits");
  ASSERT_EQ(limits.DeleteValue("AllocLimit"), STATUS_OK);
  Start();
  // The device's own screen: a larger one takes memory that the limit leaves to pages.
  screen_.pixels = ZupoDibScreenResize(screen_.screen, {480, 800}).value();
  const std::string huge = "file://" + device_.Root() + "/huge.html";
  const std::string small = "file://" + device_.Root() + "/small.html";
  {
    // The page is made on this thread, which the engine's limit would refuse too.
    const UnlimitedAllocationScope unlimited;
    std::ofstream file(device_.Root() + "/huge.html");
    file << "<title>Huge</title>";
    for (int row = 0; row < 400'000; ++row) file << "<p>A paragraph of <b>its own</b>";
    std::ofstream(device_.Root() + "/small.html") << "<title>Small</title><body style='background: green'>";
  }
  const ZupoWindow window = Open("file:///usr/share/doc/bash-doc/bashref.html");
  EXPECT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().result, ZupoLoadResult::Loaded);
  EXPECT_EQ(ZupoWindowGetTitle(window), u"Bash Reference Manual");
  EXPECT_EQ(counts_[ZUPO_EVENT_LOW_MEMORY], 0);

  ZupoWindowOpenUrl(window, FromUtf8(huge));
  WaitFor(ZUPO_EVENT_LOW_MEMORY);
  WaitFor(ZUPO_EVENT_LOADING_FINISHED);

  ZupoWindowOpenUrl(window, FromUtf8(small));
  EXPECT_EQ(WaitFor(ZUPO_EVENT_LOADING_FINISHED).Get<ZupoLoading>().result, ZupoLoadResult::Loaded);
  EXPECT_TRUE(RunUntil([&] { return Shows(kGreen, {100, 100}); }));
  EXPECT_EQ(ZupoWindowGetTitle(window), u"Small");
}

TEST_F(ApiTest, ASubscribedFeedTellsOfEachNewEntryWithItsTitleAndAuthor) {
  LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(
        "<?xml version='1.0'?><feed xmlns='http://www.w3.org/2005/Atom'><title>News</title>"
        "<entry><title>First</title><author><name>Ann</name></author><id>urn:a</id></entry></feed>",
        "Content-Type: application/atom+xml\r\n");
  });
  const WideString address = FromUtf8(server.Address("/feed"));
  ZupoFeedOpen(address);
  const ZupoFeedEntry entry = WaitFor(ZUPO_EVENT_FEED_ENTRY).Get<ZupoFeedEntry>();
  EXPECT_EQ(entry.feed_address, address);
  EXPECT_EQ(entry.entry_title, u"First");
  EXPECT_EQ(entry.entry_author, u"Ann");
  WaitFor(ZUPO_EVENT_FEED_LOADED);
}

// The address field's completions come by prefix row and then address, not by how often each page is visited.
TEST_F(ApiTest, TheHistorySearchListsItsFirstTenFindsInTheOrderFound) {
  ZupoRunOnCoreThreadSync([] {
    GlobalHistory& history = GlobalHistory::Get();
    const int64_t now = CurrentTimeSeconds();
    for (int n = 0; n < 12; ++n) {
      const WideString address = u"http://find-" + ToWideString(n + 10) + u".test/";
      // The later an address comes, the more often it was visited.
      EXPECT_EQ(history.AddVisit(address, u"", now, false, 100 - n), STATUS_OK);
    }
  });
  std::vector<WideString> found;
  for (const ZupoHistoryEntry& entry : ZupoHistorySearch(u"find-")) found.push_back(entry.address);
  ASSERT_EQ(found.size(), 10u);
  EXPECT_EQ(found.front(), u"http://find-10.test/");
  EXPECT_EQ(found.back(), u"http://find-19.test/");
}

TEST_F(ApiTest, UpdatingTheFeedsLoadsAKnownFeedAgainAndTellsOfItsNewEntries) {
  std::atomic<int> entries = 1;
  LoopbackServer server([&](const LoopbackServer::Exchange& exchange) {
    std::string body = "<?xml version='1.0'?><feed xmlns='http://www.w3.org/2005/Atom'><title>News</title>";
    for (int entry = entries; entry > 0; --entry) {
      const std::string n = std::to_string(entry);
      body += "<entry><title>Entry " + n + "</title><id>urn:" + n + "</id></entry>";
    }
    exchange.Respond(body + "</feed>", "Content-Type: application/atom+xml\r\n");
  });
  ZupoFeedOpen(FromUtf8(server.Address("/feed")));
  EXPECT_EQ(WaitFor(ZUPO_EVENT_FEED_ENTRY).Get<ZupoFeedEntry>().entry_title, u"Entry 1");
  WaitFor(ZUPO_EVENT_FEED_LOADED);
  // Just loaded, the feed is not due; the update loads it all the same.
  entries = 2;
  ZupoFeedCancel();
  EXPECT_EQ(WaitFor(ZUPO_EVENT_FEED_ENTRY).Get<ZupoFeedEntry>().entry_title, u"Entry 2");
}

// An index past the list changes nothing and says so; -1 hands the choice back to the device and succeeds.
TEST_F(ApiTest, ChoosingAConnectionRefusesAnIndexPastTheListAndTakesMinusOneForAutomatic) {
  const int count = static_cast<int>(ZupoConnectionGetNames().size());
  ASSERT_GT(count, 1);
  const auto is_automatic = [] {
    bool automatic = false;
    ZupoRunOnCoreThreadSync([&] { automatic = NetworkPrefs::Get().Integer(NetworkPref::ConnMgrAutoDetectNetwork); });
    return automatic;
  };
  EXPECT_TRUE(ZupoConnectionSelect(1));
  EXPECT_EQ(ZupoConnectionGetCurrent(), 1);
  EXPECT_FALSE(is_automatic());
  EXPECT_FALSE(ZupoConnectionSelect(count));
  EXPECT_EQ(ZupoConnectionGetCurrent(), 1);
  EXPECT_FALSE(is_automatic());
  EXPECT_TRUE(ZupoConnectionSelect(-1));
  EXPECT_TRUE(is_automatic());
  EXPECT_EQ(ZupoConnectionGetCurrent(), 1) << "the last choice is kept for when it is made again";
}

}  // namespace
}  // namespace torvi
