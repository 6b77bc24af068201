/*
 * Drives a host window sink against a real message window and compares what arrives there, as
 * short text, with what is expected. RecordingHost turns each message into a name and its two
 * parameters, and Take hands over what came since the last call, so each expectation covers only
 * the steps just before it. The test leads the sink from having no host through moves, clips,
 * focus and zoom to another window.
 */
#include "display/views/host_window_sink.h"

#include <gmock/gmock.h>

#include "display/views/display_screen.h"
#include "display/views/display_window.h"
#include "platform/kernel/message_window.h"

namespace torvi {
namespace {

using platform::WindowMessage;

/// A host window that writes down what it is posted, by the registered names.
class RecordingHost {
 public:
  // The numbers of these messages are given out at run time, so they must be registered before
  // NameOf can compare with them.
  RecordingHost() { HostWindowMessages::Register(); }

  uintptr_t Handle() const { return static_cast<uintptr_t>(window_.Handle()); }
  std::vector<std::string> Take() {
    // Posted messages wait in a queue; without pumping it first, the list would lack what the sink
    // has just sent.
    platform::PumpWindowMessages();
    return std::exchange(heard_, {});
  }

 private:
  std::string NameOf(uint32_t id) const {
    const HostWindowMessages& m = HostWindowMessages::Get();
    const std::pair<uint32_t, const char*> names[] = {
        {m.move_position, "position"}, {m.move_size, "size"},    {m.move_trigger, "move"},   {m.clip_offset, "offset"},
        {m.clip_size, "clip size"},    {m.clip_trigger, "clip"}, {m.focus_changed, "focus"}, {m.adaptive_zoom, "zoom"}};
    for (const auto& [number, name] : names)
      if (number == id) return name;
    // A number that is not in the table still leaves an entry, so an unexpected message fails the
    // comparison instead of vanishing.
    return "?";
  }

  platform::MessageWindow window_{"Host", [this](const WindowMessage& message) {
                                    heard_.push_back(NameOf(message.id) + " " + std::to_string(message.wparam) + "," +
                                                     std::to_string(message.lparam));
                                    return 0;
                                  }};
  std::vector<std::string> heard_;
};

/// The messages go to the host window under the names that host and engine agree on, each report in its order:
/// the window's place on the screen, then what the control was last given, then the trigger that applies them.
TEST(HostWindowSinkTest, ReportsPlaceClipFocusAndZoomToTheHostWindow) {
  RecordingHost host;
  EXPECT_EQ(HostWindowMessages::Get().move_position,
            platform::RegisterWindowMessage(u"WM_AXHW_MOVE_POSITION-{3F6C1B7E-92A4-4d58-B0E3-6A17C5D84F29}"));
  EXPECT_EQ(HostWindowMessages::Get().adaptive_zoom,
            platform::RegisterWindowMessage(u"WM_AX_ADAPTIVEZOOM-{3F6C1B7E-92A4-4d58-B0E3-6A17C5D84F29}"));

  DibDisplayScreen screen{{200, 150}, PixelFormat::Rgb565};
  DisplayWindow parent(DisplayWindowType::Child, screen);
  parent.SetSize({200, 150});
  parent.SetPosition({0, 10});
  DisplayWindow window(DisplayWindowType::Child, parent);
  window.SetSize({120, 100});
  window.SetPosition({30, 20});

  const auto sink = ZupoHostWindowSink::Create();
  ASSERT_TRUE(sink);
  sink->Init(&window, nullptr);
  sink->ReportSize({10, 10});
  EXPECT_THAT(host.Take(), testing::IsEmpty()) << "nothing is posted before the host window is known";

  sink->SetHostWindow(host.Handle());
  window.AddPluginWindow(*sink);
  // The parent at 0,10 and the window at 30,20 in it add up to 30,30 on the screen. The size is
  // the one reported before there was a host, so it was kept until now.
  EXPECT_THAT(host.Take(), testing::ElementsAre("position 30,30", "size 10,10", "move 0,0"));
  sink->ReportSize({200, 100});
  EXPECT_THAT(host.Take(), testing::ElementsAre("position 30,30", "size 200,100", "move 0,0"));

  window.SetPosition({100, 90});
  sink->ReportClip({-5, 7});
  // From 100,100 on the screen, 200 - 100 = 100 columns and 150 - 100 = 50 rows are left of the
  // window's 120 by 100. The screen's bottom edge decides here, as the parent alone would leave 60
  // rows.
  EXPECT_THAT(host.Take(), testing::ElementsAre("position 100,100", "size 200,100", "move 0,0", "offset -5,7",
                                                "clip size 100,50", "clip 0,0"));

  window.Activate(true);
  window.NotifyAdaptiveZoom(true);
  window.NotifyAdaptiveZoom(false);
  window.Show(false);
  // The last entry comes from hiding the window, which takes the focus from it without a call to
  // Activate.
  EXPECT_THAT(host.Take(), testing::ElementsAre("focus 1,0", "zoom 1,0", "zoom 0,0", "focus 0,0"));

  // Gone from the window, it hears nothing more of it.
  DisplayWindow other(DisplayWindowType::Child, screen);
  other.AddPluginWindow(*sink);
  // Throws away what joining the other window may have posted, so that the next check hears only
  // of the old window's move.
  host.Take();
  window.SetPosition({0, 0});
  EXPECT_THAT(host.Take(), testing::IsEmpty());
  EXPECT_TRUE(window.PluginWindows().IsEmpty());
}

}  // namespace
}  // namespace torvi
