/*
 * Checks how posted messages reach their receivers, through handlers, timers, other threads,
 * dialogs and the message console. Posting only queues a message; it is delivered when the test
 * runs messages or moves the fake clock. Several tests register receivers with Listen, which add
 * their letters to a shared log. Deliver posts one message, runs what is due and returns the log,
 * so a string such as "baz" shows who was called and in what order.
 */
#include <gmock/gmock.h>

#include <random>
#include <semaphore>
#include <thread>

#include "foundation/console/console_filter.h"
#include "foundation/console/filtered_console_listener.h"
#include "foundation/memory/allocator.h"
#include "foundation/messages/handler_ref_list.h"
#include "foundation/messages/main_thread_poster.h"
#include "platform/kernel/message_window.h"
#include "support/allocation_failure.h"
#include "support/foundation_test.h"

namespace torvi {
namespace {

using testing::ElementsAre;

constexpr MessageId kPing{1000};
constexpr MessageId kPong{1001};

struct Receiver : MessageObject {
  explicit Receiver(std::function<void(MessageParam, MessageParam)> action) : action(std::move(action)) {}
  void HandleCallback(MessageId, MessageParam par1, MessageParam par2) override { action(par1, par2); }
  std::function<void(MessageParam, MessageParam)> action;
};

class MessagesTest : public FoundationTest {
 protected:
  Receiver& Listen(
      char name, MessageParam id, std::function<void()> then = [] {}) {
    Receiver& receiver = receivers_.emplace_back([this, name, then](auto, auto) { calls_ += name, then(); });
    handler_->SetCallBack(&receiver, kPing, id);
    return receiver;
  }
  std::string Deliver(MessageParam id) {
    PostDelayedMessage(handler_.get(), kPing, id);
    RunDueMessages();
    return std::exchange(calls_, "");
  }

  // Held by pointer so that a callback can destroy it, and declared before the receivers so that
  // it outlives them otherwise.
  std::unique_ptr<MessageHandler> handler_ = std::make_unique<MessageHandler>();
  std::list<Receiver> receivers_;
  std::string calls_;
};

TEST_F(MessagesTest, GoToTheNewestOfTheirIdAndThenToIdZero) {
  Listen('a', 5);
  Listen('z', 0);
  // Registers b a second time under the same id, yet it is called once. Its error does not keep
  // the message from a and z.
  handler_->SetCallBack(&Listen('b', 5, [] { RaiseError(STATUS_ERROR); }), kPing, 5);
  Listen('c', 6);
  EXPECT_EQ(Deliver(5), "baz");
  EXPECT_EQ(Deliver(0), "z");
}

TEST_F(MessagesTest, ReceiversMayComeAndGoDuringDelivery) {
  Listen('a', 0);
  Receiver& b = Listen('b', 0);
  // The newest is called first, so c runs before b and removes it in time. The added d waits for
  // the next message. The pointer is captured by reference because it gets its value only after
  // Listen returns.
  Receiver* c = &Listen('c', 0, [&] {
    handler_->UnsetCallBacks(&b);
    handler_->UnsetCallBack(c, kPing, 0);
    Listen('d', 0);
  });
  EXPECT_EQ(Deliver(0), "ca");
  receivers_.pop_front();
  EXPECT_EQ(Deliver(0), "d");
}

TEST_F(MessagesTest, AHandlerMayDieInItsCallback) {
  HandlerRefList list;
  list.Add(handler_.get());
  Listen('a', 0);
  Listen('b', 1, [this] { handler_.reset(); });
  // Two messages with id 1 will be pending, this one and the one from Deliver. The first destroys
  // the handler, so neither a, next in line, nor the second message is served.
  list.Post(kPing, 1, 0);
  EXPECT_EQ(Deliver(1), "b");
  EXPECT_TRUE(list.IsEmpty());
}

TEST_F(MessagesTest, AFailedListRegistersNothingNew) {
  Receiver& receiver = Listen('a', 0);
  for (size_t nth = 1; nth <= 4; ++nth) {
    const AllocationFailure failure(nth);
    EXPECT_EQ(TrapFrame::Run([&] {
                // kPing with id 0 is registered already, kPong is not. Whichever of the first four
                // allocations fails, kPong has to go again and the old registration has to stay,
                // once.
                handler_->SetCallBackList(&receiver, 0, {kPong, kPing, MessageId{1002}});
              }),
              STATUS_NO_MEMORY);
    EXPECT_FALSE(handler_->HasCallBack(&receiver, kPong));
  }
  EXPECT_EQ(Deliver(0), "a");
}

TEST_F(MessagesTest, RegistrationsThatGoGiveTheirTableBack) {
  Listen('a', 0);
  const size_t with_one = AllocatorGetLiveBytes();
  Receiver many([](auto, auto) {});
  for (MessageParam id = 1; id <= 60; ++id) handler_->SetCallBack(&many, kPing, id);
  size_t live = 0;
  bool refused = false;
  {
    // Removing cannot fail: without memory for a smaller table, the table stays as it is until the next removal.
    const AllocationFailure failure(1);
    for (MessageParam id = 60; id > 1; --id) handler_->UnsetCallBack(&many, kPing, id);
    handler_->UnsetCallBacks(&many);
    // Both results are read while the failure is armed and checked after it, since a check may
    // allocate. The flag proves that a smaller table was tried and denied; a later removal shrank
    // it after all.
    live = AllocatorGetLiveBytes();
    refused = failure.HasFailed();
  }
  EXPECT_FALSE(handler_->HasCallBack(&many, kPing, 1));
  EXPECT_LE(live, with_one + 64);
  EXPECT_TRUE(refused);
  EXPECT_EQ(Deliver(1), "a");
}

TEST_F(MessagesTest, ArriveByDueTimeAndThenInPostingOrder) {
  std::vector<std::pair<MessageParam, MessageParam>> posted, arrived;
  Receiver receiver([&](MessageParam due, MessageParam serial) { arrived.emplace_back(due, serial); });
  handler_->SetCallBack(&receiver, kPing);
  std::mt19937 random(1);
  for (int serial = 0; serial < 2000; ++serial) {
    const uint32_t delay = random() % 3 ? random() % 30 : 0;
    PostDelayedMessage(handler_.get(), kPing, clock_.TickMs() + delay, serial, delay);
    if (random() % 5)
      posted.emplace_back(clock_.TickMs() + delay, serial);
    else
      RemoveDelayedMessage(handler_.get(), kPing, clock_.TickMs() + delay, serial);
    clock_.Skip(random() % 2);
    // Messages are run in about half the rounds, so several due times pile up in between. Pairs
    // sort by due time and then serial, which is the order expected.
    if (random() % 2) globals_.RunMessages();
  }
  clock_.Advance(30);
  std::ranges::sort(posted);
  EXPECT_EQ(arrived, posted);
}

TEST_F(MessagesTest, PostingAndDeliveringAllocateNothing) {
  Listen('a', 0);
  const AllocationFailure counter(AllocationFailure::kNever);
  for (int i = 0; i < 200; ++i) Deliver(i);
  EXPECT_EQ(counter.AllocationCount(), 0u);
}

TEST_F(MessagesTest, TimerFiresOnceForItsLastStart) {
  int fired = 0;
  // The callback destroys its own timer and then still uses its captures, so the timer has to keep
  // the action alive until it returns.
  std::unique_ptr<Timer> timer = std::make_unique<Timer>([&] {
    timer.reset();
    ++fired;
  });
  timer->Start(100);
  clock_.Advance(40);
  EXPECT_EQ(timer->Stop(), 60u);
  timer->Start(10);
  timer->Start(250);
  EXPECT_EQ(globals_.RunMessages(), 250);
  clock_.Advance(249);
  EXPECT_EQ(fired, 0);
  clock_.Advance(1000);
  EXPECT_EQ(fired, 1);
}

TEST_F(MessagesTest, OtherThreadsReachTheMainHandler) {
  MessageParam received = 0;
  Receiver receiver([&](auto, MessageParam par2) { received = par2; });
  MainMessageHandler()->SetCallBack(&receiver, kPing);
  const std::jthread thread([] { MainThreadPoster::Post(kPing, 1, 42); });
  EXPECT_TRUE(RunMessagesUntil([&] { return received == 42; }));
}

// What another thread posts reaches the engine also when memory has run out and the engine's queue holds more
// messages than it keeps records for.
TEST_F(MessagesTest, OtherThreadsReachTheMainHandlerAlsoWhenMemoryIsOut) {
  MessageParam received = 0;
  Receiver receiver([&](auto, MessageParam par2) { received = par2; });
  MainMessageHandler()->SetCallBack(&receiver, kPing);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(PostDelayedMessage(handler_.get(), kPong, 0, 0, 1000));
  std::binary_semaphore go(0);
  // The thread is started while memory is there and waits until the limit is zero. It is joined
  // and the window messages pumped before the limit returns, so the whole handover happens without
  // memory.
  std::jthread thread([&] {
    go.acquire();
    EXPECT_TRUE(MainThreadPoster::Post(kPing, 1, 42));
  });
  const size_t limit = AllocatorGetLimit();
  AllocatorSetLimit(0);
  go.release();
  thread.join();
  platform::PumpWindowMessages();
  AllocatorSetLimit(limit);
  EXPECT_TRUE(RunMessagesUntil([&] { return received == 42; }));
}

TEST_F(MessagesTest, ADialogWaitsForTheOneThatIsOpen) {
  struct Runner : UiRequestRunner {
    int RunUiRequest(Tab*, const UiRequest& request) override {
      shown += u'(' + request.first_text;
      // The second request falls due while the first is open. Shown at once, it would give (a(b))
      // instead of (a)(b).
      RunDueMessages();
      shown += u')';
      return 6;
    }
    MessageHandler* GetReplyHandler(Tab&) override { return nullptr; }
    WideString shown;
  } runner;
  globals_.SetUiRequestRunner(&runner);
  MessageParam answer = 0;
  Receiver receiver([&](auto, MessageParam par2) { answer = par2; });
  handler_->PostUiRequest({.first_text = u"a"});
  MainMessageHandler()->SetCallBack(&receiver, kPong,
                                    handler_->PostUiRequest({.first_text = u"b", .reply_message = kPong}));
  RunDueMessages();
  EXPECT_EQ(runner.shown, u"(a)(b)");
  EXPECT_EQ(answer, 6);
}

TEST_F(MessagesTest, ConsoleAnnouncesWhatIsLeftOfABatch) {
  struct Listener : MessageConsoleListener {
    Status NewMessage(uint32_t id, const ConsoleMessage&) override { return ids.push_back(id), STATUS_OK; }
    std::vector<uint32_t> ids;
  } listener;
  MessageConsole console(3);
  console.AddListener(&listener);
  for (int i = 0; i < 5; ++i) PostConsoleMessage({.message = u"m"});
  RunDueMessages();
  // The console keeps three messages, so of ids 1 to 5 the first two are gone before the batch is
  // announced. Clearing does not restart the ids.
  EXPECT_EQ(console.GetMessage(2), nullptr);
  EXPECT_EQ(console.GetMessage(3)->time, FakeClock::kStartWallMs / 1000);
  console.Clear();
  EXPECT_EQ(console.PostMessage({}), 6u);
  RunDueMessages();
  EXPECT_THAT(listener.ids, ElementsAre(3, 4, 5, 6));
}

TEST_F(MessagesTest, ClearingTheConsoleFirstTellsTheListenersWhatTheyHaveNotHeard) {
  struct Listener : MessageConsoleListener {
    Status NewMessage(uint32_t id, const ConsoleMessage& message) override {
      return texts.push_back(message.message), ids.push_back(id), STATUS_OK;
    }
    std::vector<uint32_t> ids;
    std::vector<WideString> texts;
  } listener;
  MessageConsole console(4);
  console.AddListener(&listener);
  PostConsoleMessage({.message = u"heard"});
  RunDueMessages();
  PostConsoleMessage({.message = u"why memory ran out"});
  // Message 2 has not been announced yet, so its text must be handed over before it is dropped,
  // and the run below must not announce it twice.
  console.Clear();
  EXPECT_EQ(console.GetMessage(2), nullptr);
  RunDueMessages();
  EXPECT_THAT(listener.ids, ElementsAre(1, 2));
  EXPECT_THAT(listener.texts, ElementsAre(u"heard", u"why memory ran out"));
}

TEST_F(MessagesTest, AFilteredListenerHearsOnlyWhatItsFilterPassesAndItsErrorsEndTheBatch) {
  MessageConsole console(8);
  struct Listener : FilteredConsoleListener {
    explicit Listener(ConsoleFilter filter) : FilteredConsoleListener(std::move(filter)) {}
    Status HandleConsoleMessage(uint32_t id, const ConsoleMessage& message) override {
      ids.push_back(id);
      return message.message == u"stop" ? STATUS_ERROR : STATUS_OK;
    }
    std::vector<uint32_t> ids;
  };
  ConsoleFilter filter(ConsoleSeverity::Error);
  filter.SetStartId(1);
  Listener listener(filter);
  ASSERT_EQ(console.PostMessage({.severity = ConsoleSeverity::Critical}), 1u);  // at the start id: refused
  RunDueMessages();
  console.PostMessage({.severity = ConsoleSeverity::Information});
  console.PostMessage({.severity = ConsoleSeverity::Error});
  RunDueMessages();
  const ConsoleMessage refused{.severity = ConsoleSeverity::Verbose, .message = u"stop"};
  // The handler would answer this text with STATUS_ERROR, so STATUS_OK shows that the filter kept
  // it away.
  EXPECT_EQ(listener.NewMessage(9, refused), STATUS_OK);
  console.PostMessage({.severity = ConsoleSeverity::Critical, .message = u"stop"});
  console.PostMessage({.severity = ConsoleSeverity::Critical});
  RunDueMessages();
  EXPECT_THAT(listener.ids, ElementsAre(3, 4));
}

TEST(ConsoleFilter, PutsAHostsLevelBeforeTheSources) {
  ConsoleFilter filter(ConsoleSeverity::DoNotLog);
  // A bare name takes the default level 2, and so does svg, whose 9 is out of range. The unknown
  // name is dropped.
  filter.Parse(u"javascript, css=4,svg=9,@h.org=1,other", ConsoleSeverity::Information);
  EXPECT_EQ(filter.Format(true), u"javascript=2,css=4,svg=2,@h.org=1");
  EXPECT_TRUE(filter.Accepts(1, {.source = ConsoleSource::Css, .url = u"http://www.h.org:81/a"}));
  // The host must match at a dot: ah.org merely ends in h.org, so css=4 decides and refuses what
  // the host's level 1 let through.
  EXPECT_FALSE(filter.Accepts(1, {.source = ConsoleSource::Css, .url = u"http://ah.org/"}));
  EXPECT_FALSE(filter.Accepts(1, {.source = ConsoleSource::Xml}));
}

}  // namespace
}  // namespace torvi
