// The highlight that a paint device draws around the element that the keys have reached.

#include "display/paint_device/active_element.h"

#include "display/paint_device.h"
#include "display/painter/rect_list.h"
#include "display/skin/skin_manager.h"
#include "display/views/content_view.h"
#include "document/document_rendering.h"
#include "document/page_interaction.h"
#include "prefs/collections/display_prefs.h"

namespace torvi {
namespace {

// Given in screen pixels, so it is scaled before use; at high zoom it can round to 0 document
// units, which is why at least 1 is taken.
constexpr int kGapPixels = 3;
// Added to each side of both rectangles, so edges less than 8 units apart count as too close: one
// ending at 10 and one starting at 17 grow to 14 and 13 and meet.
constexpr int kMinDistance = 4;
constexpr int kInvertedWidth = 2;

/// The inside element frames the element; the outside one closes the frame where the view's edge cuts it.
struct HighlightSkin {
  SkinElement* inside = nullptr;
  SkinElement* outside = nullptr;
};

HighlightSkin FindHighlightSkin(bool is_image) {
  SkinManager* const skins = SkinManager::TryGet();
  if (!skins) return {};
  if (is_image) {
    const HighlightSkin skin{skins->GetSkinElement("Active Element Inside Image"),
                             skins->GetSkinElement("Active Element Outside Image")};
    // The image pair counts only when it is complete, so that the two elements never come from
    // different pairs. The general pair may come back with either half null.
    if (skin.inside && skin.outside) return skin;
  }
  return {skins->GetSkinElement("Active Element Inside"), skins->GetSkinElement("Active Element Outside")};
}

/// A positive `sign` grows the rectangle by the element's margins, a negative one shrinks it.
Rect WithMargins(const Rect& rect, const SkinElement* element, int sign) {
  if (!element) return rect;
  const WidgetEdges margin = element->GetMargin();
  return Rect::FromEdges(rect.x - sign * margin.left, rect.y - sign * margin.top, rect.Right() + sign * margin.right,
                         rect.Bottom() + sign * margin.bottom);
}

}  // namespace

void ActiveElementHighlight::DrawActiveElement(const Rect& rect, bool is_image) {
  if (!device_.GetPainter()) return;
  const Rect framed = rect.Inset(-std::max(device_.ScaleToDoc(kGapPixels), 1));
  const HighlightSkin skin = FindHighlightSkin(is_image);
  if (!skin.inside) return device_.InvertBorder(framed, kInvertedWidth);

  // The rectangles to draw are in coordinates before the device's translation, so the visible area
  // is shifted back to match them.
  const Rect visible = device_.GetScroller().GetVisibleDocumentRect().Offset(-device_.GetTranslation());
  const Rect frame = WithMargins(framed, skin.inside, 1);
  // An element wholly in view leaves the interior equal to the visible area, and so does a skin
  // without an outside element. The return further down then keeps a null `skin.outside` from
  // being dereferenced.
  const Rect interior = WithMargins(visible, visible.Contains(framed) ? nullptr : skin.outside, -1);
  const auto draw = [&](SkinElement& element, const Rect& area, const Rect& clip) {
    if (!area.SharesPixel(clip)) return;
    const ScopedClip scope(device_, clip);
    element.Draw(device_, area);
  };
  draw(*skin.inside, frame, interior);
  if (interior == visible || interior.IsEmpty()) return;
  for (const Rect& strip : BandsAround(visible, interior)) draw(*skin.outside, frame.Intersection(visible), strip);
}

// All pairs are compared before the first drawing, so a refusal leaves no partial highlight. An
// empty span also gives false.
bool ActiveElementHighlight::DrawActiveElementRects(std::span<const Rect> rects) {
  for (size_t i = 0; i < rects.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (rects[i].Inset(-kMinDistance).SharesPixel(rects[j].Inset(-kMinDistance))) return false;
    }
  }
  for (const Rect& rect : rects) DrawActiveElement(rect);
  return !rects.empty();
}

// The caller does not say whether the highlight was an image's, so the union covers the frames of
// both kinds.
void ActiveElementHighlight::InvalidateActiveElement(const Rect& rect) {
  const Rect framed = rect.Inset(-std::max(device_.ScaleToDoc(kGapPixels), 1));
  device_.Invalidate(WithMargins(framed, FindHighlightSkin(false).inside, 1)
                         .Union(WithMargins(framed, FindHighlightSkin(true).inside, 1)));
}

void ActiveElementHighlight::InvalidateActiveElementEdges() {
  const DocumentRendering* const document = device_.GetRendering();
  if (!document) return;
  int width = !device_.GetViews().IsMainDevice() && DisplayPrefs::Get().Boolean(DisplayPref::FramesShowActive) ? 1 : 0;
  const PageInteraction* const page = document->GetInteraction();
  if (const SkinElement* outside =
          page && page->GetHighlightBoxElement() ? FindHighlightSkin(false).outside : nullptr) {
    const WidgetEdges margin = outside->GetMargin();
    width = device_.ScaleToScreen(std::max({margin.left, margin.top, margin.right, margin.bottom})) + 2;
  }
  ContentView& view = *device_.GetViews().GetView();
  const Rect bounds = view.Bounds();
  // The strips would leave no interior between them, so the whole view is repainted.
  if (bounds.Inset(width).IsEmpty()) return view.Invalidate(bounds);
  for (const Rect& strip : BandsAround(bounds, bounds.Inset(width))) view.Invalidate(strip);
}

}  // namespace torvi
