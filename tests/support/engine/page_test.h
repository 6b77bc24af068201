#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "display/views/display_screen.h"
#include "display/views/display_window.h"
#include "document/html_element.h"
#include "foundation/core/message_loop.h"
#include "prefs/input/keys.h"
#include "support/engine/engine_test.h"

namespace torvi {

/// A tab on a screen in memory: 100 %, desktop layout, no scrollbars. It notes what the tab reports.
class TestTab final : public LoadingListener, public WindowCommanderListener {
 public:
  explicit TestTab(Size size = {800, 600}, WindowCommander* commander = nullptr);
  ~TestTab() override;

  WindowCommander& Commander() const { return commander_; }
  DibDisplayScreen& Screen() { return screen_; }
  void Resize(Size size);
  /// The window that the tab draws in, where an embedder's view may be set.
  DisplayWindow& View() { return view_; }
  /// Runs the engine until the tab has reported the end of every load, then paints. False on a time-out.
  bool WaitUntilLoaded(int timeout_ms = 10'000);

  int loads_started = 0;
  int loads_finished = 0;
  int uploads_started = 0;
  int uploads_finished = 0;
  LoadResult last_result = LoadResult::Unknown;
  std::vector<DownloadRequest> downloads;
  int content_handoffs = 0;             ///< Announcements that the download agent is about to take content.
  std::vector<std::string> handed_off;  ///< mailto:, tel: and the like.
  /// The addresses of the failures that the tab heard of; it leaves it to the engine to show them.
  std::vector<std::string> failures_told;
  /// The answer to the question whether user scripts may run on secure pages, and how often it was asked.
  bool user_js_on_https_answer = false;
  int user_js_on_https_questions = 0;
  /// What the status line shows for what lies under the pointer; empty when it shows nothing of it.
  std::string hover_status;
  /// The status text of the last progress report of a load.
  std::string progress_status;
  /// Runs on every progress report, after it is noted: a test may make the report fail.
  std::function<void()> on_progress;
  /// What the tab said of each page: made for handhelds or not.
  std::vector<bool> handheld_reports;
  /// The window's size as the tab is told it; empty tells none. The sizes that the tab asked the window for.
  Size outer_size;
  std::vector<Size> window_resizes;

 private:
  void OnLoadingStarted(WindowCommander&) override { ++loads_started; }
  void OnLoadingFinished(WindowCommander&, LoadResult result) override;
  void OnLoadingProgress(WindowCommander&, const LoadingInformation& information) override {
    progress_status = ToUtf8(information.status_text);
    if (on_progress) on_progress();
  }
  void OnUploadStarted(WindowCommander&) override { ++uploads_started; }
  void OnUploadFinished(WindowCommander&) override { ++uploads_finished; }
  void OnDownloadRequest(WindowCommander&, const DownloadRequest& request) override { downloads.push_back(request); }
  void OnContentHandoff(WindowCommander&) override { ++content_handoffs; }
  void OnHoverLink(WindowCommander&, WideView address, WideView) override { hover_status = ToUtf8(address); }
  void OnHoverLinkNone(WindowCommander&) override { hover_status.clear(); }
  void OnHandheldDocument(WindowCommander&, bool handheld) override { handheld_reports.push_back(handheld); }
  Size GetOuterSize(WindowCommander&) override { return outer_size; }
  void OnResizeWindow(WindowCommander&, Size size) override { window_resizes.push_back(size); }
  void OnMailAddress(WindowCommander&, WideView address) override { handed_off.push_back(ToUtf8(address)); }
  bool OnExternalAddress(WindowCommander&, WideView address) override;
  bool OnLoadingFailed(WindowCommander&, uint32_t, WideView address) override {
    failures_told.push_back(ToUtf8(address));
    return false;
  }
  void OnUserJsHttpsQuestion(WindowCommander&, YesNoReply reply) override {
    ++user_js_on_https_questions;
    reply(user_js_on_https_answer);
  }

  DibDisplayScreen screen_;
  DisplayWindow view_;
  WindowCommander& commander_;
};

/// The whole engine with one TestTab. Texts are UTF-8. Every step runs the due messages and paints.
///
///   LoadHtml("<body style='margin: 0'><div id=a style='height: 10px; background: red'></div>");
///   EXPECT_EQ(RectOf("a"), (Rect{0, 0, 800, 10}));
///   EXPECT_EQ(PixelAt({5, 5}), 0xFF0000u);
class PageTest : public EngineTest {
 protected:
  PageTest();

  TestTab& Tab() const { return *tab_; }
  WindowCommander& Commander() const { return tab_->Commander(); }
  torvi::Tab& GetTab() const { return *Commander().GetTab(); }
  void CloseTab() { tab_.reset(); }
  /// Keeps the tab open while the helpers work on another one.
  std::unique_ptr<TestTab> SetTabAside() { return std::move(tab_); }
  void OpenNewTab(Size size = {800, 600});

  /// Writes a file beside those of LoadHtml, which can name it relatively, and gives its address.
  std::string AddFile(const std::string& name, std::string_view content);
  /// The extension chooses the type: "xhtml", "xml", "wml", "txt".
  void LoadHtml(std::string_view markup, const std::string& extension = "html");
  /// As if the user had typed it.
  void LoadUrl(const std::string& address);
  void WaitUntilLoaded();
  /// Runs what is due, lays out and paints.
  void Settle();

  // These throw, which fails the test, when there is no such thing. Ids are searched in the frames too.
  FramesDocument& Doc() const;
  HtmlElement& ById(std::string_view id) const;
  FramesDocument& DocOf(std::string_view id) const;
  /// The element's bounding box, in the coordinates of its own document.
  Rect RectOf(std::string_view id);
  bool HasElement(std::string_view id) const { return FindElementById(id) != nullptr; }
  std::string Title() const { return ToUtf8(Commander().GetTitle()); }
  std::string Address() const { return ToUtf8(Commander().GetCurrentUrlName()); }
  /// The text nodes of the top document, white space collapsed.
  std::string Text() const;
  /// What the page's scripts last put in `status`, or "-" while they have put nothing there.
  std::string ScriptStatus() const { return ToUtf8(GetTab().GetScriptStatus().value_or(u"-")); }

  // Points are those of the screen.
  /// As 0xRRGGBB.
  uint32_t PixelAt(Point point);
  int CountPixels(const Rect& rect, uint32_t color);
  Point CenterOf(std::string_view id);
  void MovePointer(Point point);
  void PressPointer(Point point, int clicks = 1, PointerButton button = PointerButton::Left);
  void ReleasePointer(Point point, PointerButton button = PointerButton::Left);
  void Click(Point point);
  void Click(std::string_view id) { Click(CenterOf(id)); }
  void PressKey(Key key, KeyModifiers modifiers = {});
  void Type(std::string_view text);

 private:
  HtmlElement* FindElementById(std::string_view id) const;

  std::unique_ptr<TestTab> tab_;
  int page_count_ = 0;
};

}  // namespace torvi
