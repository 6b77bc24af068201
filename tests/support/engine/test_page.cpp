/*
 * Makes a page by hand: the constructor joins a screen, a window and a commander's tab to a
 * document of its own, then parses the markup into it. Feed parses and lays out in one step, so
 * boxes can be measured once it returns. SetStyle changes the attribute without laying out, which
 * is left to Reflow. Paint makes a bitmap and draws through PaintInto. All of them work on the one
 * Parts object that the page owns.
 */
#include "support/engine/test_page.h"

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "browsing/tabs/window_commander_manager.h"
#include "display/paint_device.h"
#include "display/painter/painter.h"
#include "display/views/display_screen.h"
#include "display/views/display_window.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/attribute_access.h"
#include "images/bitmap.h"
#include "layout/boxes/inline_content_box.h"
#include "layout/boxes/vertical_box.h"
#include "layout/layout_workplace.h"
#include "layout/paint/paint_document.h"
#include "url/url_api.h"

namespace torvi {

// Members are made from the top down, and the window needs its screen. The commander belongs to
// the manager, so the destructor hands it back; the document stays null until the tab exists.
struct TestPage::Parts {
  DibDisplayScreen screen{kViewSize, PixelFormat::Rgb565};
  DisplayWindow window{DisplayWindowType::Child, screen};
  WindowCommander& commander = WindowCommanderManager::Get().CreateWindowCommander();
  Url url = UrlApi::GetUrl(u"http://example.test/page.html");
  std::unique_ptr<FramesDocument> document;
};

TestPage::TestPage(std::string_view markup, bool more) : parts_(std::make_unique<Parts>()) {
  parts_->window.SetSize(kViewSize);
  RaiseIfError(parts_->commander.OnUiWindowCreated(parts_->window));
  Tab& window = *parts_->commander.GetTab();
  window.GetVisualDevice()->GetScroller().SetScrollingMode(ScrollingMode::Never);
  parts_->document = std::make_unique<FramesDocument>(*window.GetDocManager(), parts_->url, kViewSize, -1);
  document().CreateLogicalDocument();
  document().GetLogicalDocument()->ForceSyntax(DocumentSyntax::Html);
  Feed(markup, more);
}

TestPage::~TestPage() {
  // The document was made over the tab's document manager, so it goes before the commander that
  // holds the tab.
  parts_->document.reset();
  WindowCommanderManager::Get().ReleaseWindowCommander(&parts_->commander);
}

void TestPage::Feed(std::string_view markup, bool more) {
  document().GetLogicalDocument()->LoadData(parts_->url, FromUtf8(markup), more);
  Reflow();
}

void TestPage::Reflow() {
  bool completed = false;
  RaiseIfError(document().GetLayoutWorkplace()->Reflow(completed, false, true));
}

std::vector<uint32_t> TestPage::Paint(int y) {
  const std::unique_ptr<Bitmap> bitmap = Bitmap::Create(kViewSize);
  PaintInto(*bitmap, y);
  const auto* pixels = reinterpret_cast<const uint32_t*>(bitmap->GetPointer());
  return {pixels, pixels + kViewSize.width * kViewSize.height};
}

void TestPage::PaintInto(Bitmap& bitmap, int y) {
  Painter painter(bitmap.Surface());
  PaintDevice& device = *document().GetVisualDevice();
  // The scroll position is set before painting begins: with `y` at 300, the document's rows 300 to
  // 599 land on the bitmap.
  device.GetScroller().SetScrollPosition({0, y});
  const Rect area = device.BeginPaint(bitmap.Bounds(), painter, {});
  PaintResult result;
  EXPECT_FALSE(IsError(PaintDocument(document(), device, area, nullptr, result)));
  device.EndPaint();
}

FramesDocument& TestPage::document() { return *parts_->document; }

HtmlElement& TestPage::Element(std::string_view id) { return *document().GetDocRoot()->FindById(FromUtf8(id)); }

Rect TestPage::RectOf(std::string_view id) {
  LayoutBox* box = Element(id).layout_box();
  if (!box) return {};
  if (const VerticalBox* vertical = box->AsVerticalBox()) {
    return Rect::At(vertical->GetDocumentPosition(), vertical->rect().GetSize());
  }
  // An inline box's rectangle is moved by its parent's place in the document, to be comparable
  // with a block's.
  return box->AsInlineContentBox()->GetEnclosingRect().Offset(box->LayoutParent()->GetDocumentPosition());
}

void TestPage::SetStyle(HtmlElement& element, std::string_view style) {
  DomSetAttribute(element, &document(), u"style", NamespaceIndex::None, FromUtf8(style));
}

void TestPageTest::SetUp() {
  if (!WindowCommanderManager::TryGet()) GTEST_SKIP() << "The engine has no tabs.";
}

}  // namespace torvi
