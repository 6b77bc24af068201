// What is in a tab's page: finding, selecting, saving, and moving through it with keys.
#include "browsing/document_manager.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/tabs/spatial_navigation_handler.h"
#include "browsing/tabs/tab_manager.h"
#include "display/paint_device.h"
#include "document/access_keys.h"
#include "document/document_profile.h"
#include "document/document_selection.h"
#include "document/html_element.h"
#include "document/tree/embedded_objects.h"
#include "embedding/api/windows.h"
#include "embedding/tabs/window_entry.h"
#include "foundation/services/clipboard.h"
#include "foundation/strings/ascii.h"
#include "layout/boxes/vertical_box.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/view_geometry.h"
#include "layout/layout_workplace.h"
#include "layout/paint/box_decorations.h"
#include "network/url_errors.h"
#include "prefs/input/input_manager.h"
#include "style/layout_properties.h"
#include "svg/svg_engine.h"
#include "url/url_api.h"

namespace torvi {
namespace {

TextSearchOptions ToEngine(const ZupoFindOptions& options) {
  return {.forward = options.forward,
          .match_case = options.match_case,
          .whole_words = options.whole_words,
          .wrap = options.wrap};
}

HtmlDocument* ActiveHtmlDocument(const ZupoWindowEntry& tab) {
  const FramesDocument* const document = tab.GetTab().GetActiveFrameDocument();
  return document ? document->GetHtmlDocument() : nullptr;
}

/// The document that the keys go to: the frame in use, or the page.
FramesDocument* KeyedDocument(const ZupoWindowEntry& tab) {
  FramesDocument* const active = tab.GetTab().GetActiveFrameDocument();
  return active ? active : tab.GetTab().GetCurrentDocument();
}

bool HasLinkOfType(const WindowCommander& commander, std::initializer_list<WideView> types) {
  for (int i = 0; i < commander.GetLinkElementCount(); ++i) {
    const auto link = commander.GetLinkElement(i);
    if (link && std::ranges::any_of(types, [&](WideView type) { return EqualsIgnoreCase(link->type, type); }))
      return true;
  }
  return false;
}

/// A new page that holds the source of the tab's document; empty when there is none.
Url WriteSourcePage(const ZupoWindowEntry& tab) {
  FramesDocument* const document = tab.GetTab().GetCurrentDocument();
  const Url page = document ? UrlApi::GetNewUniqueUrl() : Url();
  return document && document->WriteSource(page) ? page : Url();
}

void ShowOwnPage(Tab& window, const Url& page) {
  window.OpenResolvedUrl(page, {}, kTopFrameId, {.entered_by_user = true, .trusted_source = true});
}

Url ContextImageUrl() {
  const ContextMenuTarget& target = TabManager::Get().GetContextMenuTarget();
  return target.document && target.image_element ? target.image_element->GetImageUrl() : Url();
}

WideString ContextLinkAddress() {
  const Url& link = TabManager::Get().GetContextMenuTarget().link;
  return link.IsEmpty() ? u"" : link.UniNameWithRelative();
}

bool Navigate(ZupoWindowEntry& tab, ZupoDirection direction, std::optional<Point> from, bool may_scroll) {
  using enum NavigationDirection;
  constexpr NavigationDirection kDirections[] = {Right, Up, Left, Down};
  if (direction < ZupoDirection::Right || direction > ZupoDirection::Down) return false;
  SpatialNavigationHandler& handler = *tab.Commander().GetTab()->GetSpatialNavigationHandler();
  if (const FramesDocument* active = handler.GetCurrentDocument(); active && from) {
    from = tab.Device().ScalePointToDoc(*from) + tab.Device().GetScroller().GetScrollPosition() -
           GetOffsetInTopDocument(*active);
  }
  return handler.Navigate(
      {.direction = kDirections[static_cast<int>(direction)], .from = from, .may_scroll = may_scroll});
}

}  // namespace

void ZupoWindowFindText(ZupoWindow window, WideView text, const ZupoFindOptions& options) {
  PostToWindow(Posted::WindowFindText, window, [text = WideString(text), options](ZupoWindowEntry& tab) {
    if (!text.empty()) tab.Commander().Search(text, ToEngine(options), std::exchange(tab.find_continues, true));
  });
}

void ZupoWindowFindReset(ZupoWindow window) {
  PostToWindow(Posted::WindowFindReset, window, [](ZupoWindowEntry& tab) { tab.find_continues = false; });
}

void ZupoWindowSubmitSearch(ZupoWindow window, WideView text, const ZupoFindOptions& options,
                            std::function<void(bool)> done) {
  PostToWindow(Posted::WindowSubmitSearch, window, [text = WideString(text), options, done](ZupoWindowEntry& tab) {
    const bool found = tab.GetTab().SearchText(text, ToEngine(options));
    if (done) done(found);
  });
}

void ZupoWindowSelectAll(ZupoWindow window) {
  PostToWindow(Posted::WindowSelectAll, window, [](ZupoWindowEntry& tab) {
    if (FramesDocument* document = tab.GetTab().GetCurrentDocument()) document->GetSelection().SelectAllInWindow(true);
  });
}

void ZupoWindowCopySelection(ZupoWindow window) {
  PostToWindow(Posted::WindowCopySelection, window, [](ZupoWindowEntry& tab) { tab.Commander().CopySelection(); });
}

WideString ZupoWindowGetSelectedText(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetSelectedText, window,
                    [](ZupoWindowEntry& tab) { return tab.Commander().GetSelectedText(); });
}

std::optional<ZupoPageIcon> ZupoWindowGetPageIcon(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetPageIcon, window, [](ZupoWindowEntry& tab) {
    auto icon = tab.Commander().GetFaviconBitmap();
    return icon ? std::optional(ZupoPageIcon{icon->size, std::move(icon->pixels)}) : std::nullopt;
  });
}

WideString ZupoWindowGetPageIconUrl(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetPageIconUrl, window,
                    [](ZupoWindowEntry& tab) { return tab.Commander().GetFaviconUrl().value_or(u""); });
}

WideString ZupoWindowGetTitle(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetTitle, window, [](ZupoWindowEntry& tab) { return tab.Commander().GetTitle(); });
}

Size ZupoWindowGetDocumentSize(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetDocumentSize, window, [](ZupoWindowEntry& tab) {
    const FramesDocument* const document = tab.GetTab().GetCurrentDocument();
    return document ? Size{document->GetViewPosition().GetDocWidth(), document->GetViewPosition().GetDocHeight()}
                    : Size{};
  });
}

std::optional<ZupoColor> ZupoWindowGetBackgroundColor(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetBackgroundColor, window, [](ZupoWindowEntry& tab) -> std::optional<ZupoColor> {
    const FramesDocument* const document = KeyedDocument(tab);
    if (!document) return std::nullopt;
    const LayoutWorkplace* const workplace = document->GetLayoutWorkplace();
    const VerticalBox* const box =
        workplace && !workplace->AreBoxesStale() ? FindCanvasBackgroundBox(*document) : nullptr;
    // A page that paints no background of its own is still a page: it answers with every byte set.
    if (!box || box->style().background.color.IsTransparent()) return kNoBackgroundColor;
    const CssColor color = box->style().background.color;
    return std::rotl(PackPixel(color.red, color.green, color.blue), 8);
  });
}

bool ZupoWindowHasFeed(ZupoWindow window) {
  return CallWindow(Awaited::WindowHasFeed, window, [](ZupoWindowEntry& tab) {
    return HasLinkOfType(tab.Commander(), {u"application/rss+xml", u"application/atom+xml"});
  });
}

bool ZupoWindowHasWidgetLink(ZupoWindow window) {
  return CallWindow(Awaited::WindowHasWidgetLink, window, [](ZupoWindowEntry& tab) {
    return HasLinkOfType(tab.Commander(), {u"application/x-torvi-widgets"});
  });
}

bool ZupoWindowGetDocumentMark(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetDocumentMark, window, [](ZupoWindowEntry& tab) {
    const FramesDocument* const document = tab.GetTab().GetCurrentDocument();
    return document && document->IsPluginWrapper();
  });
}

void ZupoWindowViewSource(ZupoWindow window) {
  PostToWindow(Posted::WindowViewSource, window, [](ZupoWindowEntry& tab) {
    const Url page = WriteSourcePage(tab);
    if (page.IsEmpty()) return;
    if (Tab* target = TabManager::Get().OpenUrlInNewWindow(&tab.GetTab(), false, tab.GetRect().GetSize()))
      ShowOwnPage(*target, page);
  });
}

bool ZupoWindowViewSourceIn(ZupoWindow window, ZupoWindow target) {
  return CallWindow(Awaited::WindowViewSourceIn, window, [&](ZupoWindowEntry& tab) {
    const ZupoWindowEntry* const other = ZupoInstance::Get().Windows().Find(target);
    const Url page = other ? WriteSourcePage(tab) : Url();
    if (!page.IsEmpty()) ShowOwnPage(other->GetTab(), page);
    return !page.IsEmpty();
  });
}

WideString ZupoWindowGetSaveFileName(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetSaveFileName, window, [](ZupoWindowEntry& tab) {
    constexpr size_t kLongestSaveFileName = 512;
    Tab& shown = tab.GetTab();
    if (!shown.GetCurrentDocument()) return WideString();
    return shown.GetSuggestedFileName(shown.GetCurrentUrl()).substr(0, kLongestSaveFileName);
  });
}

bool ZupoWindowSavePage(ZupoWindow window, bool with_files, WideView path) {
  return CallWindow(Awaited::WindowSavePage, window, [&](ZupoWindowEntry& tab) {
    return IsOk(tab.Commander().SaveDocument(path, with_files ? SaveFormat::WithFiles : SaveFormat::AsItIs,
                                             /*active_frame=*/false));
  });
}

bool ZupoWindowHighlightImagePending(ZupoWindow window) {
  return CallWindow(Awaited::WindowHighlightImagePending, window, [](ZupoWindowEntry& tab) {
    const FramesDocument* const document = KeyedDocument(tab);
    const HtmlDocument* const page = document ? document->GetHtmlDocument() : nullptr;
    const HtmlElement* const element = page ? page->GetHighlightedElement() : nullptr;
    return element && element->IsMatchingType(ElementType::Img) && ImageLoadPending(*element);
  });
}

void ZupoWindowEnableSpatialNavigation(ZupoWindow window) {
  PostToWindow(Posted::WindowEnableSpatialNavigation, window,
               [](ZupoWindowEntry& tab) { tab.Commander().SetSpatialNavigationEnabled(true); });
}

void ZupoWindowDisableSpatialNavigation(ZupoWindow window) {
  PostToWindow(Posted::WindowDisableSpatialNavigation, window,
               [](ZupoWindowEntry& tab) { tab.Commander().SetSpatialNavigationEnabled(false); });
}

void ZupoWindowNavigate(ZupoWindow window, ZupoDirection direction, std::optional<Point> from, bool may_scroll,
                        std::function<void(bool)> done) {
  PostToWindow(Posted::WindowNavigate, window, [=](ZupoWindowEntry& tab) {
    const bool moved = Navigate(tab, direction, from, may_scroll);
    if (done) done(moved);
  });
}

void ZupoWindowActivateHighlight(ZupoWindow window) {
  PostToWindow(Posted::WindowActivateHighlight, window, [](ZupoWindowEntry& tab) {
    if (HtmlDocument* document = ActiveHtmlDocument(tab)) document->ActivateElement(nullptr);
  });
}

void ZupoWindowClearHighlight(ZupoWindow window) {
  PostToWindow(Posted::WindowClearHighlight, window, [](ZupoWindowEntry& tab) {
    if (HtmlDocument* document = ActiveHtmlDocument(tab)) document->ClearHighlight({.clear_selection = false});
  });
}

uint32_t ZupoWindowGetElementFlags(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetElementFlags, window, [](ZupoWindowEntry& tab) {
    return tab.GetTab().GetSpatialNavigationHandler()->GetCurrentElementKind().ToBits();
  });
}

void ZupoWindowSelectFrame(ZupoWindow window, WideView name) {
  PostToWindow(Posted::WindowSelectFrame, window, [name = WideString(name)](ZupoWindowEntry& tab) {
    FramesDocument* const document = tab.GetTab().GetCurrentDocument();
    if (const auto id = document ? document->GetFrameTree().FindIdByName(name) : std::nullopt)
      document->GetActiveFrames().SetActiveFrame(document->GetFrameTree().FindById(*id), FrameFocus::Take);
  });
}

std::vector<ZupoAccessKey> ZupoWindowGetAccessKeys(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetAccessKeys, window, [](ZupoWindowEntry& tab) {
    std::vector<ZupoAccessKey> keys;
    const FramesDocument* const document = KeyedDocument(tab);
    DocumentProfile* const profile = document ? document->GetProfile() : nullptr;
    if (!profile) return keys;
    for (const AccessKeyEntry& entry : profile->access_keys().entries()) {
      // A key of a drawing begins or ends an animation, which the drawing names in its own elements.
      WideString description = entry.element->IsSvg() ? SvgEngine::DescribeAccessKeyTarget(*entry.element) : u"";
      if (description.empty()) description = entry.GetDescription();
      keys.push_back({.key = entry.key, .description = std::move(description), .address = entry.GetLinkAddress()});
    }
    return keys;
  });
}

void ZupoWindowSetAccessKeyMode(ZupoWindow window, bool on) {
  PostToWindow(Posted::WindowSetAccessKeyMode, window,
               [on](ZupoWindowEntry& tab) { tab.GetTab().SetAccessKeyMode(on); });
}

bool ZupoWindowIsInAccessKeyMode(ZupoWindow window) {
  return CallWindow(Awaited::WindowIsInAccessKeyMode, window,
                    [](ZupoWindowEntry& tab) { return tab.GetTab().IsInAccessKeyMode(); });
}

void ZupoWindowEnableDialogs(ZupoWindow window) {
  PostToWindow(Posted::WindowEnableDialogs, window,
               [](ZupoWindowEntry& tab) { tab.Commander().SetNavigationEdgeListener(&tab.Listener()); });
}

void ZupoWindowDisableDialogs(ZupoWindow window) {
  PostToWindow(Posted::WindowDisableDialogs, window,
               [](ZupoWindowEntry& tab) { tab.Commander().SetNavigationEdgeListener(nullptr); });
}

WideString ZupoGetLinkUrl() { return CallEngine(Awaited::GetLinkUrl, ContextLinkAddress); }

bool ZupoCopyLinkUrl() {
  return CallEngine(Awaited::CopyLinkUrl, [] {
    const WideString address = ContextLinkAddress();
    return !address.empty() && IsOk(Clipboard::Get().SetText(address));
  });
}

bool ZupoSaveLinkedImage(WideView path) {
  return CallEngine(Awaited::SaveLinkedImage, [&] {
    const Url image = ContextImageUrl();
    if (image.IsEmpty() || path.empty()) return false;
    // Only answered: the menu that asks tells the user of a failure where it must, after a send and not a save.
    return image.SaveCachedDataAs(path) == UrlError::None;
  });
}

}  // namespace torvi
