/*
 * Drives the engine as a user would, through a tab that paints into memory. TestTab counts the
 * loads that the engine reports as started and finished, and waiting for a page means running
 * messages until the counts meet. PageTest adds the steps of a test: loads, pointer and key input
 * all end in Settle, which runs due messages and paints, so that what is read afterwards reflects
 * the step. Elements are looked up through the tab's documents, and their boxes converted to
 * screen points for the pointer.
 */
#include "support/engine/page_test.h"

#include <stdexcept>

#include "browsing/navigation/document_tree_iterator.h"
#include "browsing/tabs/window_commander_manager.h"
#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "document/logical_document.h"
#include "document/tree/markup_text.h"
#include "foundation/core/message_loop.h"
#include "prefs/input/input_manager.h"
#include "svg/svg_engine.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// A script that never ends always has its next slice due; the messages between it run all the same.
constexpr int kMessageRoundLimitMs = 1000;
/// How long the slices of one drawing's render may take, and how many renders one settling waits for.
constexpr int kSliceWaitMs = 20'000;
constexpr int kMaxSlicedPaints = 10;

bool IsRenderingInSlices() {
  // TryGet may give null, which counts as nothing being rendered.
  const SvgEngine* svg = SvgEngine::TryGet();
  return svg && svg->IsRenderingInSlices();
}

}  // namespace

TestTab::TestTab(Size size, WindowCommander* commander)
    : screen_(size, PixelFormat::Argb8888),
      view_(DisplayWindowType::Child, screen_),
      commander_(commander ? *commander : WindowCommanderManager::Get().CreateWindowCommander()) {
  view_.SetSize(size);
  view_.Show(true);
  RaiseIfError(commander_.OnUiWindowCreated(view_));
  commander_.SetLoadingListener(this);
  commander_.SetWindowListener(this);
  commander_.SetShowScrollbars(false);
  commander_.SetLayoutMode(CommanderLayoutMode::Normal);
  commander_.GetTab()->SetLimitParagraphWidth(false);
  commander_.FocusView();
}

// Releases the commander even when the caller passed it in. The body runs before the members go,
// so the view and the screen still exist while the commander is released.
TestTab::~TestTab() { WindowCommanderManager::Get().ReleaseWindowCommander(&commander_); }

void TestTab::Resize(Size size) {
  screen_.ResizeBuffer(size);
  view_.SetMaximumSize(size);
  view_.SetSize(size);
}

bool TestTab::WaitUntilLoaded(int timeout_ms) {
  // The counts are also equal before a load has begun, so a load just asked for first gets the
  // chance to report its start.
  RunDueMessages(kMessageRoundLimitMs);
  // If a page starts a second load before the first has ended, 2 started against 1 finished keeps
  // the wait going.
  const bool loaded =
      RunMessagesUntil([this] { return loads_finished == loads_started && !commander_.IsLoading(); }, timeout_ms);
  RunDueMessages(kMessageRoundLimitMs);
  // Paints after a time-out too, so the screen shows how far the page came.
  screen_.Update();
  return loaded;
}

void TestTab::OnLoadingFinished(WindowCommander&, LoadResult result) {
  ++loads_finished;
  last_result = result;
}

bool TestTab::OnExternalAddress(WindowCommander&, WideView address) {
  handed_off.push_back(ToUtf8(address));
  // Every address is noted, but only tel: is answered with true.
  return address.starts_with(u"tel:");
}

PageTest::PageTest() { OpenNewTab(); }

// The new tab is complete before the assignment destroys the old one, so for a moment both exist.
// After SetTabAside there is no old one to destroy.
void PageTest::OpenNewTab(Size size) { tab_ = std::make_unique<TestTab>(size); }

std::string PageTest::AddFile(const std::string& name, std::string_view content) {
  const WideString path = u"\\My Documents\\" + FromUtf8(name);
  device_.WriteFile(path, content);
  return UrlApi::GetFileUrl(path).Name();
}

// The counter names the files page1.html, page2.html and so on, so each call loads an address of
// its own.
void PageTest::LoadHtml(std::string_view markup, const std::string& extension) {
  // The byte order mark says that the text is UTF-8.
  LoadUrl(AddFile("page" + std::to_string(++page_count_) + "." + extension, "\xEF\xBB\xBF" + std::string(markup)));
}

void PageTest::LoadUrl(const std::string& address) {
  // A refusal fails the test without ending it; the wait below still runs.
  EXPECT_TRUE(Commander().OpenURL(FromUtf8(address)));
  WaitUntilLoaded();
}

void PageTest::WaitUntilLoaded() {
  EXPECT_TRUE(tab_->WaitUntilLoaded()) << "still loading " << Address();
  Settle();
}

void PageTest::Settle() {
  // Painting may ask for more layout, and layout for more painting.
  for (int round = 0; round < 2; ++round) {
    RunDueMessages(kMessageRoundLimitMs);
    tab_->Screen().Update();
    // A drawing rendered in slices shows its older picture until its last slice has run, however long the machine
    // takes over them; an animation may start a new render at each paint, so the paints are counted.
    for (int paint = 0; paint < kMaxSlicedPaints && IsRenderingInSlices(); ++paint) {
      // A time-out fails the test but does not leave the loop; the count of paints does that.
      EXPECT_TRUE(RunMessagesUntil([] { return !IsRenderingInSlices(); }, kSliceWaitMs)) << "a drawing never ended";
      RunDueMessages(kMessageRoundLimitMs);
      tab_->Screen().Update();
    }
  }
}

FramesDocument& PageTest::Doc() const {
  if (!GetTab().GetCurrentDocument()) throw std::runtime_error("the tab shows no document");
  return *GetTab().GetCurrentDocument();
}

HtmlElement* PageTest::FindElementById(std::string_view id) const {
  // The first match ends the search, so an id used in several documents gives the element of the
  // one reached first.
  for (DocumentTreeIterator each = DocumentTreeIterator(GetTab()).IncludeStart(); each.Next();) {
    // A document without a logical tree is passed over.
    const LogicalDocument* tree = each.GetDocument()->GetLogicalDocument();
    if (HtmlElement* element = tree ? tree->GetElementById(FromUtf8(id)) : nullptr) return element;
  }
  return nullptr;
}

HtmlElement& PageTest::ById(std::string_view id) const {
  if (!HasElement(id)) throw std::runtime_error("no element has the id " + std::string(id));
  return *FindElementById(id);
}

FramesDocument& PageTest::DocOf(std::string_view id) const { return *ById(id).GetRootDocument()->frames_document(); }

Rect PageTest::RectOf(std::string_view id) {
  const std::optional<Rect> rect = ById(id).GetRootDocument()->GetElementRect(ById(id));
  if (!rect) throw std::runtime_error("the element " + std::string(id) + " has no box");
  return *rect;
}

std::string PageTest::Text() const { return ToUtf8(CollapseWhitespace(Doc().GetDocRoot()->GetTextContent())); }

uint32_t PageTest::PixelAt(Point point) {
  Settle();
  // The mask drops the alpha byte: an opaque red 0xFFFF0000 is returned as 0xFF0000.
  return tab_->Screen().Surface().GetPixel(point) & 0xFFFFFF;
}

int PageTest::CountPixels(const Rect& rect, uint32_t color) {
  Settle();
  // Parts outside the screen are not read: on a screen 800 wide, a rectangle from x 790 with width
  // 20 is counted from 790 to 799. Only exact matches count, so blended edge pixels are left out.
  const Rect area = rect.Intersection(tab_->Screen().Bounds());
  int count = 0;
  for (int y = area.y; y < area.Bottom(); ++y) {
    for (int x = area.x; x < area.Right(); ++x)
      count += (tab_->Screen().Surface().GetPixel({x, y}) & 0xFFFFFF) == color;
  }
  return count;
}

// Goes from the document to the screen: scale the centre, take off the scroll position, then add
// the place of the view. At 100 %, a centre at y 500 in a frame scrolled by 300 and placed at y 50
// gives 250. Nothing is scrolled into view, so the point may lie off the screen.
Point PageTest::CenterOf(std::string_view id) {
  const PaintDevice& device = *DocOf(id).GetVisualDevice();
  return device.GetViews().GetView()->ToScreen(device.ScalePointToScreen(RectOf(id).Center()) -
                                               device.GetScroller().GetScreenScrollPosition());
}

void PageTest::MovePointer(Point point) {
  tab_->Screen().RoutePointerMove(point);
  Settle();
}

void PageTest::PressPointer(Point point, int clicks, PointerButton button) {
  // Moves first, so that the press arrives with the pointer already at `point`.
  tab_->Screen().RoutePointerMove(point);
  tab_->Screen().RoutePointerDown(point, button, clicks);
  Settle();
}

void PageTest::ReleasePointer(Point point, PointerButton button) {
  tab_->Screen().RoutePointerUp(point, button);
  Settle();
}

void PageTest::Click(Point point) {
  // Settles before the release, so what the page does on the press has had its turn. The release
  // goes to the same point even if the layout has moved.
  PressPointer(point);
  ReleasePointer(point);
}

void PageTest::PressKey(Key key, KeyModifiers modifiers) {
  InputManager& input = InputManager::Get();
  // No messages are run between these three calls; what they set off is handled in Settle.
  input.OnKeyDown(key, modifiers);
  input.ProcessKeyShortcut(key, modifiers);
  input.OnKeyUp(key, modifiers);
  Settle();
}

void PageTest::Type(std::string_view text) {
  // Each UTF-16 unit serves as its own key code, and no modifiers are sent: "A" goes as the code
  // of the capital, without Shift. The page settles after each key.
  for (const char16_t c : FromUtf8(text)) PressKey(c == u' ' ? Key::Space : static_cast<Key>(c));
}

}  // namespace torvi
