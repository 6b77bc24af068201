/*
 * Feeds pointer, wheel and key events, repaint requests and input method sessions to a small tree
 * of views and checks who hears of them and in what order. The Route calls start at the screen,
 * which picks the view, and recorders such as InputLog and KeyTaker turn what arrives into a
 * string. The painting tests mark areas with Invalidate and paint them with Settle, which has to
 * run before counting starts so that earlier changes are not counted.
 */
#include "display/test_screen.h"
#include "display/views/content_view_container.h"
#include "display/views/display_window.h"
#include "display/views/input_method_bridge.h"
#include "support/engine/engine_test.h"

namespace torvi {
namespace {

/// Writes down the input of a view.
struct InputLog final : ContentInputHandler {
  void Note(const char* what, Point p) { text += what + std::to_string(p.x) + "," + std::to_string(p.y) + " "; }
  void OnPointerMove(Point point, ContentView&) override { Note("move", point); }
  void OnPointerDown(Point point, PointerButton, int, ContentView&) override { Note("down", point); }
  void OnPointerUp(Point point, PointerButton, ContentView&) override { Note("up", point); }
  void OnPointerLeave() override { text += "leave "; }
  bool OnWheel(int, bool, ContentView&) override { return takes_wheel; }

  std::string text;
  bool takes_wheel = false;
};

class ViewsTest : public EngineTest {
 protected:
  // The offsets add up: the frame starts at 10 + 20 = 30 on the screen in both directions, so the
  // screen point 35,35 is 5,5 in the frame and 25,25 in the page.
  ViewsTest() {
    window_.SetSize({100, 100});
    window_.SetPosition({10, 10});
    Place(page_, {0, 0, 100, 100}, page_log_);
    Place(*frame_, {20, 20, 30, 30}, frame_log_);
  }

  static void Place(ContentView& view, const Rect& rect, InputLog& log) {
    view.SetPosition(rect.Origin());
    view.SetSize(rect.GetSize());
    view.SetVisible(true);
    view.SetInputHandler(&log);
  }

  // Members are destroyed in reverse order, so the logs outlast the views that were given pointers
  // to them, and the screen outlasts the window.
  InputLog page_log_;
  InputLog frame_log_;
  DibDisplayScreen screen_{{200, 200}, PixelFormat::Rgb565};
  DisplayWindow window_{DisplayWindowType::Child, screen_};
  ContentViewContainer page_{window_};
  std::unique_ptr<ContentView> frame_ = std::make_unique<ContentView>(&page_);
};

TEST_F(ViewsTest, APressCapturesThePointerUntilThatButtonIsReleased) {
  screen_.RoutePointerDown({35, 35}, PointerButton::Left, 1);
  // The release of another button does not end the capture, so the move after it still reaches the
  // frame: 150 - 30 gives 120,5, far outside its width of 30.
  screen_.RoutePointerUp({150, 35}, PointerButton::Right);
  screen_.RoutePointerMove({150, 35});
  screen_.RoutePointerUp({150, 35}, PointerButton::Left);
  screen_.RoutePointerMove({11, 12});
  EXPECT_EQ(frame_log_.text, "move5,5 down5,5 up120,5 move120,5 up120,5 leave ");
  EXPECT_EQ(page_log_.text, "move1,2 ");
}

TEST_F(ViewsTest, CaptureEndsWithTheViewOrItsWindow) {
  screen_.RoutePointerDown({35, 35}, PointerButton::Left, 1);
  frame_.reset();
  // With the capturing view gone, the move goes to the page below, at 36 - 10 = 26.
  screen_.RoutePointerMove({36, 36});
  screen_.RootView().RemoveChild(window_.View());
  // The window's view is out of the tree, so this release does not reach the page, whose log gains
  // no up.
  screen_.RoutePointerUp({36, 36}, PointerButton::Left);
  EXPECT_EQ(page_log_.text, "move26,26 ");
}

TEST_F(ViewsTest, TheWheelGoesOutwards) {
  screen_.RoutePointerMove({35, 35});
  EXPECT_FALSE(screen_.RouteWheel({35, 35}, 1, true));
  page_log_.takes_wheel = true;
  EXPECT_TRUE(screen_.RouteWheel({35, 35}, 1, true));
}

TEST_F(ViewsTest, PaintingIsRequestedOnceACycleAndAgainForALockedViewOnceItIsUnlocked) {
  int requests = 0;
  ASSERT_TRUE(Settle(screen_));
  screen_.SetPaintRequestCallback([&](DisplayScreen&) { ++requests; });
  // The screen hears of a change under a locked view, and its paint passes that view by.
  page_.LockUpdates(true);
  frame_->Invalidate({0, 0, 5, 5});
  frame_->Invalidate({5, 5, 5, 5});
  EXPECT_EQ(requests, 1);
  ASSERT_TRUE(Settle(screen_));
  EXPECT_EQ(requests, 1);
  // The paint skipped the locked view, so unlocking has to ask for another, the second request.
  // The change after it falls in the same cycle and adds none.
  page_.LockUpdates(false);
  EXPECT_EQ(requests, 2);
  page_.Invalidate({70, 70, 5, 5});
  EXPECT_EQ(requests, 2);
  // Hiding the window while that request is still open adds none, and after settling a change
  // inside the hidden window asks for none either.
  window_.Show(false);
  ASSERT_TRUE(Settle(screen_));
  page_.Invalidate({70, 70, 5, 5});
  EXPECT_EQ(requests, 2);
}

/// A view of one colour, or a tint when it is transparent, that counts its paints.
class Swatch final : public DisplayView {
 public:
  explicit Swatch(Pixel color) : color(color) {}
  int paints = 0;
  Pixel color;

 private:
  void Paint(const Rect& rect, const SoftwareBitmapData& surface) override {
    ++paints;
    // An opaque colour replaces what is there, but a tint of alpha 0x80 mixes with it, so painting
    // the tint again without first repainting what lies below would shift the colour.
    surface.BlendRect(rect, color);
  }
};

TEST(PaintRootTest, WhatATransparentViewShowsIsPaintedFromTheNearestOpaqueRoot) {
  DibDisplayScreen screen({100, 100}, PixelFormat::Argb8888);
  Swatch below(0xFFFF0000);
  Swatch tab(0xFF00FF00);
  Swatch tint(0x800000FF);
  screen.RootView().AddChild(below);
  below.SetRect({0, 0, 100, 100});
  screen.RootView().AddChild(tab, Stacking::Top);
  tab.SetRect({10, 10, 50, 50});
  tab.AddChild(tint);
  tint.SetRect({5, 5, 20, 20});
  tint.SetTransparent(true);

  for (const bool root : {false, true, false}) {
    tab.SetPaintRoot(root);
    ASSERT_TRUE(Settle(screen));
    tab.paints = tint.paints = 0;
    // Red and green are flipped and alpha is kept: 0x800000FF becomes 0x80FFFFFF and the next
    // round turns it back, so each round has a visible change.
    tint.color ^= 0x00FFFF00;
    tint.Invalidate(tint.Bounds());
    EXPECT_EQ(below.IsUpdatePending(), !root) << root;
    ASSERT_TRUE(Settle(screen));
    EXPECT_EQ(tab.paints, 1) << root;
    EXPECT_EQ(tint.paints, 1) << root;
    const std::vector<Pixel> seen = Snapshot(screen.Surface());
    screen.Invalidate(screen.Bounds());
    ASSERT_TRUE(Settle(screen));
    EXPECT_TRUE(seen == Snapshot(screen.Surface())) << root;
  }
  // The mark itself repaints the view.
  tab.paints = 0;
  tab.SetPaintRoot(true);
  ASSERT_TRUE(Settle(screen));
  EXPECT_EQ(tab.paints, 1);
}

/// Writes down the keys it is offered, and takes them when it has an answer.
class KeyTaker final : public DisplayView {
 public:
  KeyTaker(std::string& log, char name, int answer) : log_(log), name_(name), answer_(answer) {}

 private:
  int OnKey(int key, bool down) override {
    log_ += {name_, static_cast<char>(key), down ? '+' : '-', ' '};
    // An answer of 0 passes the key on to the parent; the 7 of the outer view ends the route and
    // is what RouteKey returns.
    return answer_;
  }
  std::string& log_;
  char name_;
  int answer_;
};

TEST(KeyRoutingTest, AKeyGoesToTheViewWithThePointerElseToTheOneUnderThePointAndThenOutwards) {
  DibDisplayScreen screen({100, 100}, PixelFormat::Argb8888);
  std::string log;
  KeyTaker outer(log, 'o', 7), inner(log, 'i', 0), apart(log, 'x', 0);
  screen.RootView().AddChild(outer);
  outer.SetRect({0, 0, 50, 50});
  outer.AddChild(inner);
  inner.SetRect({10, 10, 20, 20});
  screen.RootView().AddChild(apart, Stacking::Top);
  apart.SetRect({60, 60, 20, 20});

  EXPECT_EQ(screen.RouteKey({15, 15}, 'a', true), 7);
  EXPECT_EQ(screen.RouteKey({70, 70}, 'b', false), 0);
  screen.RoutePointerDown({70, 70}, PointerButton::Left, 1);
  // The press has given the pointer to apart, so the key goes there although 15,15 lies over
  // inner; after the release the point decides again.
  EXPECT_EQ(screen.RouteKey({15, 15}, 'c', true), 0);
  screen.RoutePointerUp({70, 70}, PointerButton::Left);
  EXPECT_EQ(screen.RouteKey({15, 15}, 'd', false), 7);
  EXPECT_EQ(log, "ia+ oa+ xb- xc+ id- od- ");
}

/// A window's size keeps within its limits, the largest being its parent's size, and its listener hears the size it
/// took. A popup lies at the top of the screen's root, over every window, and takes no other parent; the pointer's
/// shape is reported when it changes.
TEST(DisplayWindowTest, KeepsItsLimitsAndPopupsLieOnTop) {
  struct : DisplayWindowListener {
    void OnResized(Size size) override { heard.push_back(size); }
    std::vector<Size> heard;
  } listener;
  DibDisplayScreen screen{{200, 150}, PixelFormat::Rgb565};
  DisplayWindow tab(DisplayWindowType::Child, screen);
  DisplayWindow other(DisplayWindowType::Child, screen);
  tab.SetListener(&listener);
  tab.SetMinimumSize({50, 40});
  // The width rises to the minimum of 50 and the height falls to the screen's 150, so the listener
  // hears 50 by 150.
  tab.SetSize({10, 500});
  tab.SetSize({120, 100});
  EXPECT_EQ(listener.heard, (std::vector<Size>{{50, 150}, {120, 100}}));
  EXPECT_EQ(tab.GetSize(), (Size{120, 100}));

  DisplayWindow popup(DisplayWindowType::Popup, tab);
  popup.SetParent(other);
  EXPECT_EQ(popup.View().Parent(), &screen.RootView());
  EXPECT_EQ(screen.RootView().Children().Last(), &popup.View());
  other.SetParent(tab);
  EXPECT_EQ(other.View().Parent(), &tab.View());

  std::vector<CursorShape> shapes;
  tab.SetPointerShapeCallback([&](CursorShape shape, DisplayScreen* on) {
    EXPECT_EQ(on, &screen);
    shapes.push_back(shape);
  });
  for (const CursorShape shape : {CursorShape::Arrow, CursorShape::Link, CursorShape::Link, CursorShape::Arrow})
    tab.SetPointerShape(shape);
  // Four calls give two reports: the first Arrow is the shape already in force, and the second
  // Link repeats the first.
  EXPECT_EQ(shapes, (std::vector<CursorShape>{CursorShape::Link, CursorShape::Arrow}));
}

TEST_F(ViewsTest, TheInputMethodEditsTheFocusedField) {
  struct : InputMethodBridge {
    bool OpenInputWindow(DisplayWindow&, const InputMethodSession& session) override { return session.text == u"old"; }
    void MoveInputWindow(DisplayWindow&, const Rect&) override {}
    void CloseInputWindow(DisplayWindow&, bool commit) override {
      if (commit) DeliverText(u"new");
    }
  } bridge;
  struct : InputContext {
    // The field keeps the address of the session's text, because InputMethodCommitted reads the
    // result from there.
    InputMethodRequest BeginInputMethod(ImeString& text, ImeComposition) override {
      (composition = &text)->text = value;
      return {};
    }
    void InputMethodCommitted() override { value = composition->text; }
    void StopInputMethod(bool cancelled) override { stops += cancelled ? "cancelled " : "done "; }
    ImeString* composition = nullptr;
    WideString value = u"old";
    std::string stops;
  } field;
  field.SetFocus(FocusReason::Other);

  for (const bool commit : {false, true, true}) {
    page_.Window().StartInputMethod(false);
    page_.Window().EndInputMethod(commit);
  }
  bridge.DeliverText(u"late");
  EXPECT_TRUE(field.value == u"new");
  // Round one is cancelled and keeps old, round two commits new, and round three starts from new,
  // which the bridge refuses, so it ends as cancelled and its EndInputMethod adds no further stop.
  EXPECT_EQ(field.stops, "cancelled done cancelled ");
}

TEST_F(ViewsTest, TheInputMethodReportsOnlyChangedText) {
  struct : InputMethodBridge {
    bool OpenInputWindow(DisplayWindow&, const InputMethodSession&) override { return true; }
    void MoveInputWindow(DisplayWindow&, const Rect&) override {}
    void CloseInputWindow(DisplayWindow&, bool) override {}
  } bridge;
  struct : InputContext {
    InputMethodRequest BeginInputMethod(ImeString&, ImeComposition) override { return {}; }
    InputMethodRequest InputMethodTextChanged() override {
      ++changes;
      return {};
    }
    int changes = 0;
  } field;
  field.SetFocus(FocusReason::Other);

  page_.Window().StartInputMethod(false);
  for (const WideView text : {u"", u"", u"ab", u"ab", u"", u""}) bridge.SetText(text, 0);
  page_.Window().EndInputMethod(true);
  // The session starts with empty text, so of the six calls only the step to ab and the step back
  // to empty count.
  EXPECT_EQ(field.changes, 2);
}

}  // namespace
}  // namespace torvi
