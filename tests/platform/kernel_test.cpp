/*
 * Exercises events, threads, the thread registry, error texts, window messages, named objects,
 * libraries and version resources. Most tests pair the test's own thread with a second one and use
 * events to fix the order between them, so that a check never depends on timing. Window messages
 * are handled on the thread that made the window, which is why the tests pump or run the loop
 * themselves. Named objects are tried across a fork, and version data is read from library files
 * written to a temporary device.
 */
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "platform/kernel/dynamic_library.h"
#include "platform/kernel/message_window.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/system_error.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/version_resource.h"
#include "support/temporary_device.h"
#include "support/versioned_library.h"

namespace torvi::platform {
namespace {

TEST(Event, AutomaticOneEndsOneWaitAndManualOneAll) {
  Event automatic;
  Event manual(Event::ResetMode::Manual);
  Thread thread;
  // The manual event is set first: once the wait for the automatic one returns, both have been
  // set, and the checks with a timeout of 0 cannot come too early.
  ASSERT_EQ(thread.Start([&] { manual.Set(), automatic.Set(); }), STATUS_OK);
  EXPECT_TRUE(automatic.Wait());
  // The wait above used up the signal, as an automatic event lets one waiter through and resets
  // itself.
  EXPECT_FALSE(automatic.Wait(1));
  EXPECT_TRUE(manual.Wait(0) && manual.Wait(0));
  thread.WaitForExit();
  EXPECT_FALSE(thread.IsRunning());
}

// A suspended start holds the body until every suspension is resumed; a body that runs can no longer be held.
TEST(Thread, ASuspendedStartRunsTheBodyOnlyOnceResumed) {
  std::atomic<bool> ran = false;
  Thread thread;
  // Before a start there is nothing to hold or to let go, so both calls answer -1.
  EXPECT_EQ(std::tuple(thread.Resume(), thread.Suspend(), thread.IsRunning()), std::tuple(-1, -1, false));
  ASSERT_EQ(thread.Start([&] { ran = true; }, {.start_suspended = true}), STATUS_OK);
  EXPECT_TRUE(thread.IsRunning());
  // Suspend and Resume return the count from before the call. It goes 1 to 2 here, 2 to 1 and then
  // 1 to 0 below, and only at 0 does the body run.
  EXPECT_EQ(thread.Suspend(), 1);
  EXPECT_EQ(thread.Resume(), 2);
  EXPECT_FALSE(ran) << "one suspension is left";
  EXPECT_EQ(thread.Resume(), 1);
  thread.WaitForExit();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(std::pair(thread.Resume(), thread.Suspend()), std::pair(0, -1)) << "an ended thread";

  Event started, release;
  ASSERT_EQ(thread.Start([&] { started.Set(), release.Wait(); }), STATUS_OK);
  // Without this wait the thread might not have begun yet, and Suspend could still hold it.
  ASSERT_TRUE(started.Wait());
  EXPECT_EQ(thread.Suspend(), -1) << "a running body cannot be stopped safely";
  release.Set();
}

TEST(Thread, ClosingAHeldThreadLetsItGoWithoutItsBody) {
  std::atomic<bool> ran = false;
  {
    Thread thread;
    // The object goes out of scope while its thread is still held, so its end has to release the
    // thread and drop the body, or it would wait for ever.
    ASSERT_EQ(thread.Start([&] { ran = true; }, {.start_suspended = true}), STATUS_OK);
  }
  EXPECT_FALSE(ran);
  Thread thread;
  ASSERT_EQ(thread.Start([&] { ran = true; }), STATUS_OK);
  // Close returns only after the body has ended, so the flag can be read at once.
  thread.Close();
  EXPECT_TRUE(ran) << "a thread that nothing holds runs, however soon it is closed";
}

// A detached thread runs on after its object has gone; a listed one stays with its object.
TEST(Thread, OnlyAnUnlistedThreadIsDetached) {
  // Shared and captured by value, because the detached body may still use both events when the
  // Thread object is gone.
  auto release = std::make_shared<Event>(), done = std::make_shared<Event>();
  {
    Thread thread;
    ASSERT_EQ(thread.Start([release, done] { release->Wait(), done->Set(); }), STATUS_OK);
    thread.Detach();
    // The object has let go of its thread, although the body is still waiting for release.
    EXPECT_FALSE(thread.IsRunning());
  }
  release->Set();
  EXPECT_TRUE(done->Wait());

  // Made before the thread, so it is destroyed after it and outlives the listing.
  ThreadRegistry registry;
  Thread thread;
  ASSERT_EQ(thread.Start([] {}, {.registry = &registry}), STATUS_OK);
  thread.Detach();
  // Detach left a listed thread alone: the object still has its handle and can be waited for.
  EXPECT_NE(thread.Handle(), nullptr);
  thread.WaitForExit();
}

// A thread object is listed from the moment its body begins until it is closed; a handle listed while its thread is
// held is held once more by SuspendAll and let go by ResumeAll.
TEST(ThreadRegistry, ListsRunningThreadsAndHoldsHandlesThatHaveNotBegun) {
  ThreadRegistry registry;
  EXPECT_FALSE(registry.Register(nullptr));
  EXPECT_FALSE(registry.RegisterHandle(nullptr));
  Thread thread;
  EXPECT_FALSE(registry.Unregister(&thread)) << "not listed";

  Event started, release;
  ASSERT_EQ(thread.Start([&] { started.Set(), release.Wait(); }, {.registry = &registry}), STATUS_OK);
  // The listing is done before the body's first statement, so after this event the count is
  // certain.
  ASSERT_TRUE(started.Wait());
  EXPECT_EQ(registry.ThreadCount(), 1u);
  release.Set();
  // Takes the object off the list after waiting for its body, which is why release has to be set
  // first.
  thread.Close();
  EXPECT_EQ(registry.ThreadCount(), 0u);

  std::atomic<bool> ran = false;
  ASSERT_EQ(thread.Start([&] { ran = true; }, {.start_suspended = true}), STATUS_OK);
  // This thread was started without a registry; its handle is listed by hand while one suspension
  // holds it.
  ASSERT_TRUE(registry.RegisterHandle(thread.Handle()));
  registry.SuspendAll();
  // SuspendAll raised the count from 1 to 2. This call brings it back to 1, which leaves the last
  // step to ResumeAll.
  EXPECT_EQ(thread.Resume(), 2);
  EXPECT_FALSE(ran);
  registry.ResumeAll();
  thread.WaitForExit();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(registry.UnregisterHandle(thread.Handle()));
  EXPECT_FALSE(registry.UnregisterHandle(thread.Handle()));
}

// After Clear the listed threads no longer know the registry, which may then go before them.
TEST(ThreadRegistry, ClearedRegistryIsForgottenByItsThreads) {
  // Held by pointer so that it can be destroyed before the thread it has listed.
  auto registry = std::make_unique<ThreadRegistry>();
  Event started, release;
  Thread thread;
  ASSERT_EQ(thread.Start([&] { started.Set(), release.Wait(); }, {.registry = registry.get()}), STATUS_OK);
  ASSERT_TRUE(started.Wait());
  // Listed twice, as an object by its start and as a handle here, so that Clear has both lists to
  // empty.
  ASSERT_TRUE(registry->RegisterHandle(thread.Handle()));
  registry->Clear();
  EXPECT_EQ(std::pair(registry->ThreadCount(), registry->HandleCount()), std::pair(size_t{0}, size_t{0}));
  registry.reset();
  release.Set();
  // The body ends only after the registry is gone, so ending and closing must not reach back to
  // it.
  thread.Close();
}

// The last error is each thread's own, and the system words only the errors it knows.
TEST(SystemError, TheLastErrorIsTheThreadsOwnAndOnlyKnownOnesHaveText) {
  platform::SetLastError(ENOENT);
  // The other thread is joined before the error is read again, so its EACCES had every chance to
  // overwrite ENOENT.
  std::thread([] {
    platform::SetLastError(EACCES);
    EXPECT_EQ(platform::GetLastError(), EACCES);
  }).join();
  EXPECT_EQ(platform::GetLastError(), ENOENT);
  EXPECT_EQ(platform::FormatSystemMessage(ENOENT), std::optional<std::string>(strerror(ENOENT)));
  // For an unknown number strerror would still make up a text; here the answer has to be empty.
  EXPECT_EQ(platform::FormatSystemMessage(0x7FFF), std::nullopt);
  EXPECT_EQ(platform::FormatSystemMessage(-1), std::nullopt);
}

TEST(MessageWindow, DeliversOnItsOwnThreadInOrder) {
  std::vector<intptr_t> received;
  // The handler runs on this thread only, so the vector needs no lock. Its return value becomes
  // the sender's answer.
  MessageWindow window("Test", [&](const WindowMessage& message) {
    received.push_back(message.wparam);
    if (message.id == WM_APP) PostQuitMessage(7);
    return message.wparam * 2;
  });
  intptr_t answer = 0;
  Thread thread;
  ASSERT_EQ(thread.Start([&] {
    // Sending blocks until the handler has returned, so 1 is received before 2 and 3 are even
    // posted, and the answer is 1 * 2 = 2.
    answer = SendWindowMessage(FindWindow("Test"), {WM_USER, 1});
    PostWindowMessage(window.Handle(), {WM_USER, 2});
    PostWindowMessage(window.Handle(), {WM_APP, 3});
  }),
            STATUS_OK);
  // Runs on the thread that made the window. It ends with the code given to PostQuitMessage, after
  // message 3 and so after the answer has been stored.
  EXPECT_EQ(RunWindowMessageLoop(), 7);
  EXPECT_THAT(received, testing::ElementsAre(1, 2, 3));
  EXPECT_EQ(answer, 2);
}

TEST(MessageWindow, ARegisteredNameKeepsItsNumberWhoeverAsks) {
  const uint32_t first = RegisterWindowMessage(u"Torvi test: one");
  const uint32_t second = RegisterWindowMessage(u"Torvi test: two");
  EXPECT_GE(first, kFirstRegisteredMessage);
  EXPECT_NE(first, second);
  uint32_t from_thread = 0;
  Thread thread;
  // Asking from a second thread shows that the number belongs to the name, not to the thread that
  // registered it.
  ASSERT_EQ(thread.Start([&] { from_thread = RegisterWindowMessage(u"Torvi test: one"); }), STATUS_OK);
  thread.WaitForExit();
  EXPECT_EQ(from_thread, first);
  // Unlike window classes or paths may suggest, the letter case counts: another spelling is
  // another message.
  EXPECT_NE(RegisterWindowMessage(u"torvi test: one"), first);
  EXPECT_EQ(RegisterWindowMessage(u""), 0u);

  std::vector<uint32_t> received;
  MessageWindow window("Registered", [&](const WindowMessage& message) {
    received.push_back(message.id);
    return 0;
  });
  EXPECT_TRUE(PostWindowMessage(window.Handle(), {second, 1, 2}));
  EXPECT_TRUE(PumpWindowMessages());
  EXPECT_THAT(received, testing::ElementsAre(second));
}

TEST(MessageWindow, TakesItsMessagesWithItAndReleasesASender) {
  auto window = std::make_unique<MessageWindow>("Test", [](const WindowMessage&) { return 1; });
  const WindowHandle handle = window->Handle();
  intptr_t answer = -1;
  Thread thread;
  ASSERT_EQ(thread.Start([&] { answer = SendWindowMessage(handle, {WM_USER}); }), STATUS_OK);
  Event event;
  // Returns once the sender's message is waiting, without handling it, so the window below is
  // destroyed with a sender still blocked on it.
  EXPECT_EQ(WaitForEventOrMessage(&event, kWaitForever), WaitResult::Message);
  window.reset();
  thread.WaitForExit();
  // The handler would have answered 1; 0 shows that the sender was released without it.
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(PostWindowMessage(handle, {WM_USER}));
  // The pending message went with its window. Had it stayed in the queue, this would answer
  // Message again.
  EXPECT_EQ(WaitForEventOrMessage(&event, 0), WaitResult::TimeOut);
  event.Set();
  EXPECT_EQ(WaitForEventOrMessage(&event, 0), WaitResult::Event);
}

// A child is found in its parent by its number, and lies within every window above it; a loop of parents ends.
TEST(MessageWindow, AChildIsFoundByItsNumberWithinItsParents) {
  const auto nothing = [](const WindowMessage&) { return intptr_t{0}; };
  MessageWindow top("Top", nothing), middle("Middle", nothing), child("Child", nothing);
  SetParentWindow(middle.Handle(), top.Handle(), 1);
  SetParentWindow(child.Handle(), middle.Handle(), 7);
  EXPECT_EQ(GetChildWindow(middle.Handle(), 7), child.Handle());
  EXPECT_EQ(GetFirstChildWindow(middle.Handle()), child.Handle());
  EXPECT_EQ(GetFirstChildWindow(child.Handle()), WindowHandle::None);
  EXPECT_EQ(GetChildWindow(top.Handle(), 7), WindowHandle::None) << "only its own children";
  EXPECT_EQ(GetParentWindow(child.Handle()), middle.Handle());
  EXPECT_TRUE(IsChildWindow(top.Handle(), child.Handle()));
  EXPECT_FALSE(IsChildWindow(child.Handle(), top.Handle()));
  // Closes the loop top, child, middle, top, so that a walk up the parents has no natural end.
  SetParentWindow(top.Handle(), child.Handle(), 2);
  EXPECT_TRUE(IsChildWindow(child.Handle(), middle.Handle()));
  MessageWindow stranger("Stranger", nothing);
  // The stranger is nowhere in the loop, so the search can succeed at no step and has to stop by
  // itself.
  EXPECT_FALSE(IsChildWindow(stranger.Handle(), child.Handle()));
}

// A child that paints fills its pixels; its parent, placed in a root, shows only what of it lies in the root.
TEST(MessageWindow, AWindowPaintsWhenPlacedOrAskedOnceAndShowsWithinItsParents) {
  std::vector<std::string> heard;
  // Takes the handle by reference because the handler is made before its window; the variable is
  // filled in once the window exists.
  const auto painter = [&](const char* name, uint32_t color, WindowHandle& self) {
    return [&heard, name, color, &self](const WindowMessage& message) {
      // The size is packed into lparam, width in the low 16 bits and height above: 20x30 arrives
      // as 30 << 16 | 20.
      if (message.id == WM_SIZE)
        heard.push_back(std::string(name) + " size " + std::to_string(message.lparam & 0xFFFF) + "x" +
                        std::to_string(message.lparam >> 16));
      if (message.id != WM_PAINT) return intptr_t{0};
      heard.push_back(std::string(name) + " paint");
      const WindowPixels pixels = BeginPaint(self);
      // Rows are stride pixels apart, which need not equal the width, so each row is filled on its
      // own.
      for (int y = 0; y < pixels.size.height; ++y)
        std::fill_n(pixels.pixels + y * pixels.stride, pixels.size.width, color);
      EndPaint(self);
      return intptr_t{0};
    };
  };
  WindowHandle root_handle{}, host_handle{}, child_handle{};
  MessageWindow root("Root", [](const WindowMessage&) { return intptr_t{0}; });
  MessageWindow host("Host", [](const WindowMessage&) { return intptr_t{0}; });
  MessageWindow child("Child", painter("child", 0xFFFF0000, child_handle));
  root_handle = root.Handle(), host_handle = host.Handle(), child_handle = child.Handle();
  SetParentWindow(host_handle, root_handle, 0);
  SetParentWindow(child_handle, host_handle, 1);
  int painted = 0;
  // Set on the root, it hears of painting done by windows further down.
  SetPaintListener(root_handle, [&] { ++painted; });

  SetWindowRect(root_handle, {100, 100, 30, 20});
  SetWindowRect(host_handle, {-10, 5, 40, 40});
  SetWindowRect(child_handle, {5, 0, 20, 30});
  // The size is told during the call, while painting waits for the messages to be pumped.
  EXPECT_THAT(heard, testing::ElementsAre("child size 20x30"));
  EXPECT_TRUE(IsWindowInvalid(child_handle));
  // Asked again before it painted, it still paints once.
  InvalidateWindow(child_handle);
  UpdateWindow(root_handle);
  PumpWindowMessages();
  EXPECT_THAT(heard, testing::ElementsAre("child size 20x30", "child paint"));
  EXPECT_EQ(painted, 1);
  EXPECT_FALSE(IsWindowInvalid(child_handle));

  std::vector<std::pair<Rect, Rect>> shown;
  // Only the child is visited, since the root and the host never painted and have no pixels to
  // show.
  ForEachPaintedWindow(root_handle, [&](const WindowPixels& pixels, const Rect& place, const Rect& visible) {
    EXPECT_EQ(pixels.size, place.GetSize());
    EXPECT_EQ(pixels.pixels[0], 0xFFFF0000u);
    shown.emplace_back(place, visible);
  });
  // The host at (-10, 5) puts the child at (-5, 5). Of its columns -5 to 14 the root shows 0 to
  // 14, and of its rows 5 to 34, with a root 20 high, 5 to 19: 15 by 15.
  EXPECT_THAT(shown, testing::ElementsAre(std::pair{Rect{-5, 5, 20, 30}, Rect{0, 5, 15, 15}}));

  // Moved without a new size it keeps its pixels; asked to paint, it paints when its messages come.
  SetWindowRect(child_handle, {0, 0, 20, 30});
  EXPECT_FALSE(IsWindowInvalid(child_handle));
  InvalidateWindow(child_handle);
  PumpWindowMessages();
  EXPECT_THAT(heard, testing::ElementsAre("child size 20x30", "child paint", "child paint"));
  EXPECT_EQ(painted, 2);
}

TEST(NamedObjects, AreSharedWithOtherProcessesAndDieWithTheLastHolder) {
  const TemporaryDevice device;
  {
    // Exists before the fork, so the parent holds the name whichever process runs first.
    NamedEvent ready("ready");
    const pid_t child = fork();
    if (child == 0) {
      // The mutex is taken before the event is set, so when the parent wakes, it is surely held by
      // the other process.
      NamedMutex mutex("running");
      if (mutex.Acquire()) NamedEvent("ready").Set();
      // Keeps the child alive with the mutex and out of the rest of the test, until it is killed.
      for (;;) pause();
    }
    EXPECT_TRUE(ready.Wait(10'000));
    NamedMutex mutex("running");
    EXPECT_TRUE(mutex.AlreadyExisted());
    EXPECT_FALSE(mutex.Acquire(0));
    kill(child, SIGKILL);
    // The kill only asks; the child has to be gone before the mutex can be expected to be free. No
    // destructor ran in it, so the release comes from its death alone.
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(mutex.Acquire(0));
  }
  // Both processes have let go, so the names start afresh: no earlier mutex and an event that is
  // not set.
  EXPECT_FALSE(NamedMutex("running").AlreadyExisted());
  EXPECT_FALSE(NamedEvent("ready").Wait(0));
}

TEST(DynamicLibrary, LooksForBareNamesOnTheDeviceOnly) {
  const TemporaryDevice device;
  DynamicLibrary library;
  // The host's own loader would find this name at once, so an error shows that it was never asked.
  EXPECT_EQ(library.Load("libc.so.6"), STATUS_ERROR);
  EXPECT_EQ(library.GetSymbol("malloc"), nullptr);
}

// The resource is read from the file alone; a file cut short or with offsets past its end has none.
TEST(VersionInfo, IsReadFromTheLibraryFileAndNeverPastItsEnd) {
  const TemporaryDevice device;
  // The zero character ends the name "Other" and the value "x" follows it.
  const std::string file = VersionedLibraryFile(TORVI_VERSION_STRING("MIMEType", "a/b") "\\Other\0x");
  device.WriteFile(u"\\lib.dll", file);
  const std::optional<VersionInfo> version = VersionInfo::Read("\\lib.dll");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->Query("\\stringfileinfo\\040904e4\\mimetype"), "a/b");
  EXPECT_EQ(version->Query("\\Other"), "x");
  EXPECT_EQ(version->Query("\\StringFileInfo\\040904E4\\ProductName"), std::nullopt);

  // Tries every length from 0 to one byte short of the whole, so each field of the file is cut
  // through once.
  for (size_t length = 0; length < file.size(); ++length) {
    device.WriteFile(u"\\cut.dll", file.substr(0, length));
    EXPECT_FALSE(VersionInfo::Read("\\cut.dll")) << length;
  }
  std::string far = file;
  // The highest byte of the 8-byte section table offset in little-endian order. The offset lands
  // near the top of the signed range, where adding a size to it may overflow.
  far[offsetof(Elf64_Ehdr, e_shoff) + 7] = '\x7F';
  device.WriteFile(u"\\far.dll", far);
  EXPECT_FALSE(VersionInfo::Read("\\far.dll"));
  EXPECT_FALSE(VersionInfo::Read("\\missing.dll"));
}

}  // namespace
}  // namespace torvi::platform
