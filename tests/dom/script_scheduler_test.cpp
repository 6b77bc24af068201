/*
 * Drives script schedulers with small fake threads and real compiled scripts, and compares the
 * order in which they wrote to a shared log. A test hands threads to a scheduler by unique_ptr,
 * lets the queued messages run through RunDueMessages or by advancing the fake clock, and then
 * reads log_. StepThread writes its name at each call and once more when it is deleted, so the log
 * shows both turns and lifetimes. A raw pointer or reference to a thread has to be taken before
 * the move, and is good only until the scheduler deletes the thread. Tests with a second scheduler
 * let it play another document.
 */
#include "dom/threads/script_scheduler.h"

#include <gtest/gtest.h>

#include <chrono>

#include "dom/threads/script_threads.h"
#include "dom/threads/terminating_actions.h"
#include "foundation/memory/allocator.h"
#include "support/engine/engine_test.h"
#include "support/fake_clock.h"
#include "support/script_shell.h"

namespace torvi {
namespace {

using Log = std::vector<std::string>;

/// Does its work in Execute: takes `steps` steps and `ms` of time per call, for `calls` calls.
class StepThread final : public EsThread {
 public:
  // `calls` must be at least 1: Execute counts down before it compares with zero, so a count that
  // starts at 0 goes to -1 and the thread does not finish.
  StepThread(Log& log, std::string name, int calls = 1, int steps = 0, FakeClock* clock = nullptr, int ms = 0)
      : log_(log), name_(std::move(name)), calls_(calls), steps_(steps), clock_(clock), ms_(ms) {}
  // Deletion goes into the same log as the work, so a test sees at what point a thread was freed.
  // The log must therefore outlive the thread.
  ~StepThread() override { log_.push_back(name_ + " deleted"); }

  Status Execute(int& budget) override {
    log_.push_back(name_);
    // Takes no more than is left, so the budget never drops below zero: asked for 150 steps with a
    // budget of 100, the thread uses 100.
    budget -= std::min(budget, steps_);
    // Without a clock the call takes no fake time; with one, the time passes inside the call, as
    // it would for a slow script.
    if (clock_) clock_->Skip(ms_);
    if (--calls_ == 0) SetFinished();
    return STATUS_OK;
  }

 private:
  Log& log_;
  std::string name_;
  int calls_;
  int steps_;
  FakeClock* clock_;
  int ms_;
};

// Keeps the signals in the order they arrive, in a vector owned by the test, which must live as
// long as signals can still come.
class SignalRecorder final : public EsThreadListener {
 public:
  explicit SignalRecorder(std::vector<int>& signals) : signals_(signals) {}
  Status OnSignal(EsThread&, int signal) override {
    signals_.push_back(signal);
    return STATUS_OK;
  }

 private:
  std::vector<int>& signals_;
};

class ScriptSchedulerTest : public EngineTest {
 protected:
  // These threads use no steps and no time, so only the queue's own rules decide the order in
  // which they appear.
  std::unique_ptr<StepThread> Step(std::string name, int calls = 1) {
    return std::make_unique<StepThread>(log_, std::move(name), calls);
  }

  /// A thread that runs `source`, which may call log(text).
  std::unique_ptr<EsContext> Context() {
    return std::make_unique<EsContext>(shell_.GetEngineRuntime(), nullptr, &shell_);
  }
  // A failed compilation is reported with EXPECT, because ASSERT returns without a value and
  // cannot be used in a function that returns one. The caller still gets whatever `program` holds.
  std::unique_ptr<EsProgram> Compile(WideView source) {
    std::unique_ptr<EsProgram> program;
    EXPECT_EQ(EsRuntime::CompileProgram({.source_pieces = {source}}, program), STATUS_OK);
    return program;
  }
  std::unique_ptr<EsThread> Script(WideView source) {
    return std::make_unique<EsInlineScriptThread>(Context(), Compile(source));
  }
  // Returns the concrete type instead of EsThread, so that tests can ask for the id and the fire
  // count.
  std::unique_ptr<EsTimeoutThread> Timeout(WideView source, uint32_t delay_ms, bool repeat = false) {
    auto thread = std::make_unique<EsTimeoutThread>(Context(), delay_ms, repeat);
    thread->SetProgram(Compile(source));
    return thread;
  }

  // Scripts and StepThreads write to the same log_, so the two kinds can be compared in a single
  // sequence.
  ScriptSchedulerTest() {
    shell_.AddFunction(u"log", "s", [this](const EsHostCall& call, EsExportedValue&) {
      log_.push_back(ToUtf8(std::get<WideString>(call.arguments[0])));
      return EsCallResult::Value;
    });
  }

  FakeClock clock_;
  ScriptShell shell_;
  // Declared before scheduler_, so it is destroyed after it: a thread that is still queued when
  // the test ends writes its deletion into a log that still exists.
  Log log_;
  ScriptScheduler scheduler_{nullptr, nullptr};
};

// The handler is added last but goes to the front, because it interrupts `first`. The thread that
// needs two calls gets both before `second` has its turn: an unfinished thread keeps its place.
TEST_F(ScriptSchedulerTest, RunsAnInterruptingThreadBeforeTheOneItInterrupts) {
  auto first = Step("first", 2);
  // Taken before the move, which leaves `first` empty.
  EsThread* interrupted = first.get();
  ASSERT_EQ(scheduler_.AddRunnable(std::move(first)), STATUS_SCRIPT_QUEUED);
  ASSERT_EQ(scheduler_.AddRunnable(Step("second")), STATUS_SCRIPT_QUEUED);
  ASSERT_EQ(scheduler_.AddRunnable(Step("handler"), interrupted), STATUS_SCRIPT_QUEUED);
  EXPECT_EQ(interrupted->GetInterrupterCount(), 1);
  RunDueMessages();
  EXPECT_EQ(log_, (Log{"handler", "handler deleted", "first", "first", "first deleted", "second", "second deleted"}));
  EXPECT_FALSE(scheduler_.HasRunnable());
}

// The expected budget is the measured speed times 20 ms, but not less than 100. Forty calls of 100
// steps in 1 ms each make 4000 steps in 40 ms, or 100 a millisecond, hence 2000. In the last case
// 100 steps in 40 ms would give 50, and the lower limit holds it at 100.
TEST_F(ScriptSchedulerTest, TunesTheStepBudgetToTwentyMillisecondsACall) {
  struct Case {
    int calls, steps, ms;
    int budget;
  };
  // The time is read before each call: a thread of no steps after the busy one lets the slice see all of its time.
  for (const Case& test :
       {Case{40, 100, 1, 2000}, Case{1, 150, 500, 100}, Case{1, 2000, 20, 100}, Case{1, 100, 40, 100}}) {
    // Each case needs its own scheduler, since the budget that one case has tuned would be the
    // starting point of the next.
    ScriptScheduler scheduler(nullptr, nullptr);
    ASSERT_EQ(
        scheduler.AddRunnable(std::make_unique<StepThread>(log_, "busy", test.calls, test.steps, &clock_, test.ms)),
        STATUS_SCRIPT_QUEUED);
    ASSERT_EQ(scheduler.AddRunnable(Step("idle")), STATUS_SCRIPT_QUEUED);
    EXPECT_EQ(scheduler.GetStepBudget(), 100);
    RunDueMessages();
    EXPECT_EQ(scheduler.GetStepBudget(), test.budget) << test.steps << " steps in " << test.calls * test.ms << " ms";
  }
}

// Each call takes 30 ms. After three calls 90 ms have passed and a fourth still starts; after it,
// at 120 ms, the slice is over. So each scheduler gets four calls, and the remaining two of its
// six in a second slice.
TEST_F(ScriptSchedulerTest, EndsASliceAfterOneHundredMillisecondsForTheOtherDocuments) {
  ScriptScheduler other(nullptr, nullptr);
  ASSERT_EQ(scheduler_.AddRunnable(std::make_unique<StepThread>(log_, "a", 6, 1, &clock_, 30)), STATUS_SCRIPT_QUEUED);
  ASSERT_EQ(other.AddRunnable(std::make_unique<StepThread>(log_, "b", 6, 1, &clock_, 30)), STATUS_SCRIPT_QUEUED);
  RunDueMessages();
  EXPECT_EQ(log_, (Log{"a", "a", "a", "a", "b", "b", "b", "b", "a", "a", "a deleted", "b", "b", "b deleted"}));
}

TEST_F(ScriptSchedulerTest, AnEndlessScriptLeavesOtherDocumentsTheirTurn) {
  // Real time here: each slice of the endless loop ends after 100 ms, and the other scheduler's slices come between.
  // A pattern that backtracks without end and a comparator that never returns are work inside one call, and must
  // give way just the same.
  platform::SetClock(nullptr);
  for (const WideView endless :
       {u"while (true) {}", u"/(a+)+b/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa')",
        u"[5, 4, 3, 2, 1].sort(function (a, b) { for (;;); })"}) {
    // Each endless script is checked against a log of just one "done", so the entry of the
    // previous round has to go.
    log_.clear();
    ScriptScheduler busy(nullptr, nullptr);
    ScriptScheduler other(nullptr, nullptr);
    ASSERT_EQ(busy.AddRunnable(Script(endless)), STATUS_SCRIPT_QUEUED);
    ASSERT_EQ(other.AddRunnable(Script(u"for (var i = 0; i < 200000; ++i) {} log('done')")), STATUS_SCRIPT_QUEUED);
    // The 10'000 limit makes the test fail instead of hang if the endless script does not give
    // way.
    EXPECT_TRUE(RunMessagesUntil([&] { return !other.HasRunnable(); }, 10'000)) << ToUtf8(endless);
    EXPECT_EQ(log_, Log{"done"});
    // The endless script must only be set aside, not ended: its thread is still in the queue.
    EXPECT_TRUE(busy.HasRunnable()) << ToUtf8(endless);
    // This thread never finishes by itself, so it is taken out before its scheduler goes out of
    // scope.
    busy.RemoveThreads(ThreadRemoval::RunnableAndWaiting);
  }
}

// The timer for 10 ms is added last and runs first; the two for 20 ms keep the order in which they
// were added.
TEST_F(ScriptSchedulerTest, RunsTimeoutsByDueTimeAndInTheOrderAdded) {
  for (const auto& [source, delay] :
       {std::pair(u"log('b')", 20u), std::pair(u"log('c')", 20u), std::pair(u"log('a')", 10u)}) {
    ASSERT_EQ(scheduler_.AddTimeout(Timeout(source, delay)), STATUS_SCRIPT_QUEUED);
  }
  // One millisecond short of the earliest timer. The next step brings the total to 20 ms, when all
  // three are due.
  clock_.Advance(9);
  EXPECT_TRUE(log_.empty());
  clock_.Advance(11);
  EXPECT_EQ(log_, (Log{"a", "b", "c"}));
}

TEST_F(ScriptSchedulerTest, AScriptThatRunsOutOfMemoryEndsEveryThreadOfItsPageButNotLaterOnes) {
  // Each piece is a different string and the array keeps them all, so memory runs out however
  // often garbage is collected.
  ASSERT_EQ(scheduler_.AddTimeout(Timeout(u"var parts = []; for (var i = 0; ; i++) parts.push('piece ' + i)", 10)),
            STATUS_SCRIPT_QUEUED);
  ASSERT_EQ(scheduler_.AddTimeout(Timeout(u"log('later')", 3000)), STATUS_SCRIPT_QUEUED);
  // The limit is set relative to what is live now, 8 MB above it, so what the fixture has already
  // allocated does not count against the script.
  AllocatorSetHeapLimit(AllocatorGetLiveBytes() + (8 << 20));
  clock_.Advance(10);
  // Lifted before the checks, which allocate memory themselves.
  AllocatorSetHeapLimit(kUnlimitedMemory);
  // The page's other timer went with the script.
  EXPECT_EQ(scheduler_.GetLastError(), STATUS_NO_MEMORY);
  EXPECT_FALSE(scheduler_.HasWaiting());
  // What the page sets afterwards runs as before.
  ASSERT_EQ(scheduler_.AddTimeout(Timeout(u"log('set afterwards')", 100)), STATUS_SCRIPT_QUEUED);
  // Goes past the time at which the removed timer would have fired, so a "later" in the log would
  // show that it had survived.
  clock_.Advance(3000);
  EXPECT_EQ(log_, Log{"set afterwards"});
}

// Ids are counted per scheduler, and a timer for 0 ms uses one up as well: it gets 1, and the
// interval after it 2.
TEST_F(ScriptSchedulerTest, GivesTimeoutsIdsFromOneAndKeepsAnIntervalsIdAcrossRuns) {
  auto once = Timeout(u"log('now')", 0);
  EsTimeoutThread* first = once.get();
  ASSERT_EQ(scheduler_.AddTimeout(std::move(once)), STATUS_SCRIPT_QUEUED);
  EXPECT_EQ(first->GetId(), 1u);
  // Due at once: already moved to the runnable queue, without waiting for a message.
  EXPECT_TRUE(scheduler_.HasRunnable());
  EXPECT_FALSE(scheduler_.HasWaiting());

  auto interval = Timeout(u"log('tick')", 10, true);
  EsTimeoutThread* repeating = interval.get();
  ASSERT_EQ(scheduler_.AddTimeout(std::move(interval)), STATUS_SCRIPT_QUEUED);
  EXPECT_EQ(repeating->GetId(), 2u);
  // In 35 ms an interval of 10 ms fires at 10, 20 and 30. The "now" thread, runnable since it was
  // added, comes before them.
  clock_.Advance(35);
  EXPECT_EQ(log_, (Log{"now", "tick", "tick", "tick"}));
  EXPECT_EQ(repeating->GetId(), 2u);
  EXPECT_EQ(repeating->GetFireCount(), 3u);

  // An unknown id is no error and leaves the other timers alone.
  EXPECT_EQ(scheduler_.CancelTimeout(99), STATUS_OK);
  EXPECT_TRUE(scheduler_.HasWaiting());
  EXPECT_EQ(scheduler_.CancelTimeout(2), STATUS_OK);
  EXPECT_FALSE(scheduler_.HasWaiting());
  // Long enough for five more ticks; the log stays at four entries.
  clock_.Advance(50);
  EXPECT_EQ(log_.size(), 4u);
}

TEST_F(ScriptSchedulerTest, AnIntervalCancelledWhileItRunsFinishesThatRun) {
  shell_.AddFunction(u"cancel", "", [this](const EsHostCall&, EsExportedValue&) {
    // The scheduler is new, so the interval under test has id 1.
    IgnoreStatus(scheduler_.CancelTimeout(1));
    return EsCallResult::Value;
  });
  ASSERT_EQ(scheduler_.AddTimeout(Timeout(u"log('tick'); cancel(); log('after')", 10, true)), STATUS_SCRIPT_QUEUED);
  clock_.Advance(100);
  // One run only, although 100 ms would hold ten: the cancelled interval completes its script but
  // is not queued again.
  EXPECT_EQ(log_, (Log{"tick", "after"}));
  EXPECT_FALSE(scheduler_.HasWaiting());
}

// No messages run here, so neither thread gets a turn: cancelling deletes both at once, the
// interrupting one first, and each listener hears a single Cancelled.
TEST_F(ScriptSchedulerTest, CancellingAThreadCancelsThoseThatInterruptIt) {
  auto target = Step("target", 5);
  EsThread* interrupted = target.get();
  std::vector<int> signals;
  interrupted->AddListener(*new SignalRecorder(signals));
  ASSERT_EQ(scheduler_.AddRunnable(std::move(target)), STATUS_SCRIPT_QUEUED);
  auto handler = Step("handler", 5);
  std::vector<int> handler_signals;
  handler->AddListener(*new SignalRecorder(handler_signals));
  ASSERT_EQ(scheduler_.AddRunnable(std::move(handler), interrupted), STATUS_SCRIPT_QUEUED);
  ASSERT_EQ(scheduler_.CancelThread(*interrupted), STATUS_OK);
  EXPECT_EQ(log_, (Log{"handler deleted", "target deleted"}));
  EXPECT_EQ(signals, std::vector{int(EsThread::Signal::Cancelled)});
  EXPECT_EQ(handler_signals, std::vector{int(EsThread::Signal::Cancelled)});
  EXPECT_FALSE(scheduler_.HasRunnable());
}

// The call to remove() comes from a script of the same scheduler, whose thread is still in use at
// that moment. The script gets no further than that call, so "after" is missing, and the thread
// queued behind it never starts. From then on the scheduler turns new threads away until Reopen.
TEST_F(ScriptSchedulerTest, RemovingThreadsDuringASliceWaitsForItsEndAndClosesTheScheduler) {
  shell_.AddFunction(u"remove", "", [this](const EsHostCall&, EsExportedValue&) {
    scheduler_.RemoveThreads(ThreadRemoval::Runnable);
    return EsCallResult::Value;
  });
  ASSERT_EQ(scheduler_.AddRunnable(Script(u"log('before'); remove(); log('after')")), STATUS_SCRIPT_QUEUED);
  ASSERT_EQ(scheduler_.AddRunnable(Script(u"log('never')")), STATUS_SCRIPT_QUEUED);
  RunDueMessages();
  EXPECT_EQ(log_, (Log{"before"}));
  EXPECT_FALSE(scheduler_.HasRunnable());
  EXPECT_EQ(scheduler_.AddRunnable(Step("late")), STATUS_SCRIPT_NOT_STARTED);
  ASSERT_EQ(scheduler_.Reopen(), STATUS_OK);
  EXPECT_EQ(scheduler_.AddRunnable(Step("late")), STATUS_SCRIPT_QUEUED);
}

TEST_F(ScriptSchedulerTest, BlockedThreadsWaitUntilUnblocked) {
  auto thread = Step("blocked", 1);
  EsThread& blocked = *thread;
  ASSERT_EQ(scheduler_.AddRunnable(std::move(thread)), STATUS_SCRIPT_QUEUED);
  // Blocking comes after queueing: the thread stays in the queue but is passed over until the
  // matching Unblock.
  blocked.Block(EsThread::BlockType::UserInteraction);
  RunDueMessages();
  EXPECT_TRUE(log_.empty());
  ASSERT_EQ(blocked.Unblock(EsThread::BlockType::UserInteraction), STATUS_OK);
  RunDueMessages();
  EXPECT_EQ(log_, (Log{"blocked", "blocked deleted"}));
}

// The page thread is held for two reasons: the dialog, and the frame's thread in the other
// scheduler. Ending the first must not end the second.
TEST_F(ScriptSchedulerTest, AThreadOfAnotherDocumentInFrontHoldsTheThreadWhateverElseLetsItGo) {
  ScriptScheduler other{nullptr, nullptr};
  auto thread = Step("page");
  EsThread& page = *thread;
  ASSERT_EQ(scheduler_.AddRunnable(std::move(thread)), STATUS_SCRIPT_QUEUED);
  page.Block(EsThread::BlockType::UserInteraction);
  auto frame_thread = Step("frame");
  EsThread& frame = *frame_thread;
  ASSERT_EQ(other.AddRunnable(std::move(frame_thread), &page), STATUS_SCRIPT_QUEUED);
  // Keeps the frame's thread from finishing, so that the dialog can be answered while it is still
  // in front.
  frame.Block(EsThread::BlockType::ExternalOperation);

  // The dialog is answered while the frame's thread has still to run.
  ASSERT_EQ(page.Unblock(EsThread::BlockType::UserInteraction), STATUS_OK);
  RunDueMessages();
  EXPECT_TRUE(log_.empty());
  // The block for the dialog has given way to the hold for the frame, which lasts until the
  // frame's thread has ended.
  EXPECT_EQ(page.GetBlockType(), EsThread::BlockType::KeepAlive);
  ASSERT_EQ(frame.Unblock(EsThread::BlockType::ExternalOperation), STATUS_OK);
  RunDueMessages();
  EXPECT_EQ(log_, (Log{"frame", "frame deleted", "page", "page deleted"}));
}

// Two threads stand in front of `page`, one in each scheduler. When the frame's ends, `page` must
// still wait for the handler; once the handler ends too, no hold from the other scheduler may be
// left, or `page` would never run.
TEST_F(ScriptSchedulerTest, AThreadHeldByAnotherDocumentGoesOnWhenAThreadOfItsOwnAlsoInterruptsIt) {
  ScriptScheduler other{nullptr, nullptr};
  auto thread = Step("page");
  EsThread* page = thread.get();
  ASSERT_EQ(scheduler_.AddRunnable(std::move(thread)), STATUS_SCRIPT_QUEUED);
  ASSERT_EQ(other.AddRunnable(Step("frame"), page), STATUS_SCRIPT_QUEUED);
  auto handler_thread = Step("handler");
  EsThread& handler = *handler_thread;
  ASSERT_EQ(scheduler_.AddRunnable(std::move(handler_thread), page), STATUS_SCRIPT_QUEUED);
  handler.Block(EsThread::BlockType::ExternalOperation);
  RunDueMessages();
  EXPECT_EQ(log_, (Log{"frame", "frame deleted"}));
  ASSERT_EQ(handler.Unblock(EsThread::BlockType::ExternalOperation), STATUS_OK);
  RunDueMessages();
  EXPECT_EQ(log_, (Log{"frame", "frame deleted", "handler", "handler deleted", "page", "page deleted"}));
  EXPECT_FALSE(scheduler_.HasRunnable());
}

// A Notice does not count as an end, so it gets through before the thread is even queued. The
// uncaught throw then yields one Failed, with no second end signal when the thread is deleted.
TEST_F(ScriptSchedulerTest, ThreadsTellTheirEndToListenersOnce) {
  std::vector<int> signals;
  auto thread = Script(u"throw 1");
  thread->AddListener(*new SignalRecorder(signals));
  ASSERT_EQ(thread->Signal(EsThread::Signal::Notice), STATUS_OK);
  ASSERT_EQ(scheduler_.AddRunnable(std::move(thread)), STATUS_SCRIPT_QUEUED);
  RunDueMessages();
  EXPECT_EQ(signals, (std::vector{int(EsThread::Signal::Notice), int(EsThread::Signal::Failed)}));
}

// A listener nested in a listener asks for the origin of its chain at each property that it reads: the answer comes
// without a walk down the whole chain, and follows a link that changes in the middle.
TEST_F(ScriptSchedulerTest, AnInterruptionChainAnswersForItsOriginAtEachLinkInLinearTime) {
  // Walking down the whole chain at each link would take about 5 billion steps for this length,
  // far beyond the two seconds allowed below.
  constexpr size_t kLength = 100'000, kMiddle = kLength / 2;
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<EsThread>> chain;
  chain.push_back(std::make_unique<EsThread>());
  chain.front()->SetUserRequested();
  for (size_t i = 1; i < kLength; ++i) {
    chain.push_back(std::make_unique<EsThread>());
    chain[i]->SetInterruptedThread(chain[i - 1].get());
    ASSERT_TRUE(chain[i]->GetOriginInfo().user_acted) << i;
    ASSERT_EQ(chain[i]->GetInterruptionDepth(), i);
  }
  // A timer answers for the threads in front of it with what it recorded when it was set.
  auto timer = std::make_unique<EsTimeoutThread>(nullptr, 0, false);
  // Puts the timer between the two halves. The upper half now gets its answer from the timer, for
  // which no user action was recorded, while the lower half still reaches the front thread.
  timer->SetInterruptedThread(chain[kMiddle - 1].get());
  chain[kMiddle]->SetInterruptedThread(timer.get());
  EXPECT_FALSE(chain.back()->GetOriginInfo().user_acted);
  EXPECT_TRUE(chain[kMiddle - 1]->GetOriginInfo().user_acted);
  EXPECT_EQ(chain.back()->GetInterruptionDepth(), kLength);
  // Cuts the chain, so this thread becomes the start of the upper half. The last thread is then
  // 99,999 - 50,000 = 49,999 links away from it.
  chain[kMiddle]->SetInterruptedThread(nullptr);
  chain[kMiddle]->SetUserRequested();
  EXPECT_TRUE(chain.back()->GetOriginInfo().user_acted);
  EXPECT_EQ(chain.back()->GetInterruptionDepth(), kLength - 1 - kMiddle);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  // Threads go before the ones they interrupt: first the timer, then the chain from its end, so
  // that no link points to a deleted thread.
  timer.reset();
  while (!chain.empty()) chain.pop_back();
}

/// Stands in for a change of location: replaceable, and not final.
class LocationChange final : public EsTerminatingAction {
 public:
  explicit LocationChange(std::function<void()> run)
      : EsTerminatingAction({.final = false, .replaceable = true, .unloads = true}), run_(std::move(run)) {}
  Status Run(EsTerminatingActionThread&) override {
    run_();
    return STATUS_OK;
  }

 private:
  std::function<void()> run_;
};

// Only one action of each pair runs. A location change gives way to whatever follows it, another
// location change included; a history step gives way to a close but not to a location change; a
// close gives way to neither.
TEST_F(ScriptSchedulerTest, LaterTerminatingActionsSupersedeOrGiveWay) {
  struct Case {
    const char* name;
    std::vector<std::string> actions;
    Log ran;
  };
  const Case cases[] = {
      {"two locations", {"open 1", "open 2"}, {"open 2"}},
      {"close, then location", {"close", "open"}, {"close"}},
      {"history, then close", {"history", "close"}, {"close"}},
      {"history, then location", {"history", "open"}, {"history"}},
      {"location, then history", {"open", "history"}, {"history"}},
  };
  for (const Case& test : cases) {
    Log ran;
    ScriptScheduler scheduler(nullptr, nullptr);
    for (const std::string& name : test.actions) {
      // Copies the name but refers to `ran`: the action runs later, from the scheduler's queue,
      // and has to write into the log of this case.
      const auto record = [&ran, name] { ran.push_back(name); };
      std::unique_ptr<EsTerminatingAction> action;
      if (name.starts_with("open")) action = std::make_unique<LocationChange>(record);
      if (name == "history") action = std::make_unique<EsHistoryStepAction>(record);
      // A close posts a message; a switch of documents, also final and not to be superseded, stands in for it.
      if (name == "close") action = std::make_unique<EsSwitchDocumentAction>(record, nullptr);
      // Succeeds for an action that gives way too, such as "open" after "close"; only `ran` tells
      // which one took effect.
      ASSERT_EQ(scheduler.AddTerminatingAction(std::move(action)), STATUS_OK);
    }
    EXPECT_TRUE(scheduler.HasTerminatingThread());
    RunDueMessages();
    EXPECT_EQ(ran, test.ran) << test.name;
    EXPECT_FALSE(scheduler.HasTerminatingThread()) << test.name;
  }
}

TEST_F(ScriptSchedulerTest, TerminatingActionsRunAfterTheThreadsBeforeThemAndRefuseLaterOnes) {
  Log ran;
  ASSERT_EQ(scheduler_.AddRunnable(Step("script")), STATUS_SCRIPT_QUEUED);
  ASSERT_EQ(scheduler_.AddTerminatingAction(std::make_unique<LocationChange>([&] { log_.push_back("navigate"); })),
            STATUS_OK);
  // The refused thread is deleted within this call, so "late deleted" comes first in the log,
  // ahead of the script that was queued earlier.
  EXPECT_EQ(scheduler_.AddRunnable(Step("late")), STATUS_SCRIPT_NOT_STARTED);
  // Threads are refused now, but another terminating action is not, since the waiting one can be
  // replaced.
  EXPECT_TRUE(scheduler_.CanAddTerminatingAction());
  RunDueMessages();
  EXPECT_EQ(log_, (Log{"late deleted", "script", "script deleted", "navigate"}));
}

}  // namespace
}  // namespace torvi
