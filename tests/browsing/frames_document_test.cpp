#include "browsing/frames_document.h"

#include <gmock/gmock.h>

#include "browsing/documents/active_frames.h"
#include "browsing/frames/frame_element.h"
#include "browsing/tab.h"
#include "document/layout_mode.h"
#include "prefs/collections/doc_prefs.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"
#include "widgets/widget_manager.h"

namespace torvi {
namespace {

using FramesDocumentTest = PageTest;

/// A tab that picks the layout mode itself takes the narrowest mode whose upper width the view stays below.
TEST_F(FramesDocumentTest, TheLayoutModeFollowsTheViewWidth) {
  LoadHtml("<p>text");
  GetTab().SetAutomaticLayoutMode(true);
  const struct {
    int width;
    LayoutMode mode;
  } cases[] = {{199, LayoutMode::SmallScreen},
               {200, LayoutMode::SingleColumn},
               {499, LayoutMode::Compact},
               {799, LayoutMode::FitToWidth},
               {800, LayoutMode::Normal}};
  for (const auto& each : cases) {
    Tab().Resize({each.width, 300});
    Settle();
    EXPECT_EQ(Doc().GetDisplayMode().GetMode().layout, each.mode) << each.width;
  }
  GetTab().SetAutomaticLayoutMode(false);
}

/// Blinking text is shown and hidden each second for as long as any shown document has some, and starts again in the
/// next one that has it after the last went away.
TEST_F(FramesDocumentTest, BlinkingTextTogglesWhileAnyFrameHasSome) {
  FakeClock clock;
  const std::string blinking =
      "<body style='margin: 0'><span style='text-decoration: blink; color: #f00; font-size: 40px'>MMMM</span>";
  AddFile("blink.html", blinking);
  LoadHtml(
      "<body style='margin: 0'>"
      "<iframe id=a src=blink.html style='display: block; border: 0; width: 200px; height: 60px'></iframe>"
      "<iframe id=b src=blink.html style='display: block; border: 0; width: 200px; height: 60px'></iframe>"
      "<button id=drop "
      "onclick=\"document.body.removeChild(document.getElementsByTagName('iframe')[0])\">drop</button>");
  const Rect second{0, 60, 200, 60};
  const auto shown = [&](const Rect& rect) { return CountPixels(rect, 0xFF0000) > 0; };
  const auto toggles = [&](const Rect& rect) {
    const bool before = shown(rect);
    clock.Advance(1000);
    Settle();
    return shown(rect) != before;
  };
  EXPECT_TRUE(toggles(second));
  EXPECT_TRUE(toggles(second));
  Click("drop");
  Settle();
  ASSERT_FALSE(HasElement("a"));
  EXPECT_TRUE(toggles({0, 0, 200, 60})) << "the other frame still blinks";
  Click("drop");
  Settle();
  ASSERT_FALSE(HasElement("b"));
  LoadHtml(blinking);
  EXPECT_TRUE(toggles({0, 0, 200, 60}));
  EXPECT_TRUE(toggles({0, 0, 200, 60}));
}

/// The reserved target names, in any case, name the frame itself, its parent, the whole tab or a new one. Other names
/// are those of frames, exactly; one that no frame has is left for a window of that name.
TEST_F(FramesDocumentTest, TargetNamesResolveToAFrameOrAWindow) {
  LoadHtml("<iframe id=inner name=inner></iframe>");
  const int inner = Doc().FindFrameByElement(ById("inner"))->GetFrameId();
  const struct {
    const char16_t* target;
    bool ignore_target;
    int frame_id;
    const char16_t* name_left;
  } cases[] = {
      {u"", false, Doc().GetFrameId(), u""},
      {u"_Self", false, Doc().GetFrameId(), u""},
      {u"_PARENT", false, kTopFrameId, u""},
      {u"_top", false, kTopFrameId, u""},
      {u"_blank", false, kNewWindowFrameId, u""},
      {u"_BLANK", true, kTopFrameId, u""},
      {u"inner", false, inner, u""},
      {u"Inner", false, kTopFrameId, u"Inner"},
  };
  for (const auto& each : cases) {
    ASSERT_EQ(DocPrefs::Get().Write(DocPref::IgnoreTarget, each.ignore_target), STATUS_OK);
    WideString name = each.target;
    EXPECT_EQ(Doc().GetLinks().ResolveFrameTarget(name), each.frame_id) << ToUtf8(each.target);
    EXPECT_EQ(name, each.name_left) << ToUtf8(each.target);
  }
  ASSERT_EQ(DocPrefs::Get().Write(DocPref::IgnoreTarget, false), STATUS_OK);
}

/// Enter closes a list that is open over the page, and goes no further; Escape is left to the page.
TEST_F(FramesDocumentTest, EnterClosesAnOpenList) {
  LoadHtml("<select id=s style='width: 100px; height: 20px'><option>a<option>b</select>");
  Click("s");
  ASSERT_TRUE(WidgetManager::Get().HasOpenPopup());
  Doc().HandleKeyCommand(Key::Esc, {}, DomEventType::KeyDown);
  EXPECT_TRUE(WidgetManager::Get().HasOpenPopup());
  EXPECT_TRUE(Doc().HandleKeyCommand(Key::Enter, {}, DomEventType::KeyDown));
  EXPECT_FALSE(WidgetManager::Get().HasOpenPopup());
}

/// A frame reads its document in the charset that its owner names, where it names none itself; a charset that the
/// owner was read in only for want of one is no such name, and the frame's own bytes decide.
TEST_F(FramesDocumentTest, AFrameTakesTheCharsetThatItsOwnerNames) {
  // Enough letters of more than one byte for the bytes to read as UTF-8.
  std::string cafes;
  for (int i = 0; i < 12; ++i) cafes += "caf\xC3\xA9 ";
  AddFile("utf8.html", "<p id=utf8>" + cafes);
  AddFile("koi8.html", "<p id=koi8>\xF0\xD2\xC9\xD7\xC5\xD4");
  const struct {
    std::string owner;
    std::string_view id;
    std::string text;
  } cases[] = {{"<frameset><frame src=utf8.html></frameset>", "utf8", cafes},
               {"<meta charset=koi8-r><frameset><frame src=koi8.html></frameset>", "koi8",
                "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"}};
  int count = 0;
  for (const auto& each : cases) {
    LoadUrl(AddFile("owner" + std::to_string(++count) + ".html", each.owner));
    WaitUntilLoaded();
    EXPECT_EQ(ToUtf8(ById(each.id).GetTextContent()), each.text) << each.owner;
  }
}

/// The frame keys go through the frames in document order: a frame, then the inline frames of its page, then the
/// frames that follow; a frame that shows a frameset is looked through into its frames. At either end they go round.
TEST_F(FramesDocumentTest, TheFrameKeysVisitFramesInOrderLookingThroughInnerFramesets) {
  for (const char* name : {"i", "b", "c"}) AddFile(std::string(name) + ".html", std::string("<p id=") + name + ">");
  AddFile("a.html", "<p id=a><iframe src=i.html></iframe>");
  AddFile("inner.html", "<frameset rows='50%,*'><frame src=b.html><frame src=c.html></frameset>");
  LoadHtml("<frameset cols='50%,*'><frame src=a.html><frame src=inner.html></frameset>");
  WaitUntilLoaded();
  const auto step = [&](KeyModifiers modifiers) {
    PressKey(Key::F3, modifiers);
    Settle();
    const FrameElement* active = Doc().GetActiveFrames().GetActiveFrame();
    for (const char* name : {"a", "i", "b", "c"}) {
      if (active && active->GetCurrentDocument() == &DocOf(name)) return std::string(name);
    }
    return std::string("-");
  };
  std::string forward, backward;
  for (int i = 0; i < 5; ++i) forward += step({});
  for (int i = 0; i < 5; ++i) backward += step(KeyModifier::Shift);
  EXPECT_EQ(forward, "aibca");
  EXPECT_EQ(backward, "cbiac");
}

/// A frame that shows a frameset with no frame in it has nothing inside to visit: going forward passes it by, and
/// going backward takes the frame itself.
TEST_F(FramesDocumentTest, TheFrameKeysTakeAFrameShowingAnEmptyFramesetOnlyGoingBackward) {
  for (const char* name : {"a", "c"}) AddFile(std::string(name) + ".html", std::string("<p id=") + name + ">");
  AddFile("empty.html", "<frameset rows='*'></frameset>");
  LoadHtml(
      "<frameset cols='30%,30%,*'><frame name=a src=a.html><frame name=e src=empty.html>"
      "<frame name=c src=c.html></frameset>");
  WaitUntilLoaded();
  const auto step = [&](KeyModifiers modifiers) {
    PressKey(Key::F3, modifiers);
    Settle();
    const FrameElement* active = Doc().GetActiveFrames().GetActiveFrame();
    return active ? ToUtf8(active->GetName()) : std::string("-");
  };
  std::string forward, backward;
  for (int i = 0; i < 3; ++i) forward += step({});
  for (int i = 0; i < 4; ++i) backward += step(KeyModifier::Shift);
  EXPECT_EQ(forward, "aca");
  EXPECT_EQ(backward, "ceac");
}

}  // namespace
}  // namespace torvi
