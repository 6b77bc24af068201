#include "svg/render/svg_image_element.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "display/painter/painter.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "document/tree/inline_image_ref.h"
#include "images/bitmap.h"
#include "layout/boxes/vertical_box.h"
#include "layout/paint/paint_document.h"
#include "layout/traversal/hit_test.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_element_context.h"
#include "svg/render/svg_matrix_math.h"
#include "svg/render/svg_paint_visitor.h"
#include "svg/render/svg_render_job.h"
#include "svg/render/svg_traversal.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_status.h"
#include "svg/values/svg_viewport.h"
#include "url/content_type.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {

namespace {

Url ImageUrl(const HtmlElement& element) {
  LogicalDocument* document = element.GetRootDocument();
  const std::optional<WideString> href = element.GetAttrAsText(XLinkAttr::Href);
  if (!document || !href || href->empty()) return {};
  return element.ResolveUrlAttr(*href, XLinkAttr::Href, document);
}

/// Squares this many to a row of the checkerboard, or 2 where these would be below a pixel.
constexpr int kSquaresPerRow = 8;
/// Rows of the checkerboard beyond these are not drawn: a picture far taller than wide would ask for without end.
constexpr int kMaxPlaceholderRows = 1024;

/// The documents being drawn as pictures, innermost last: one never draws itself inside itself.
std::vector<const SvgDocumentContext*>& NestedDocuments() {
  static std::vector<const SvgDocumentContext*> documents;
  return documents;
}

/// Cuts what is drawn to a picture's area for as long as it lives. The clip is a rectangle of the canvas, so an area
/// turned on the screen is not cut.
class AreaClip {
 public:
  AreaClip(SvgCanvas& canvas, const SvgRect& area) : canvas_(canvas), kept_(canvas.clip_rect()) {
    const SvgMatrix& m = canvas.values.transform;
    if (m.b != 0 || m.c != 0 || canvas.IsHitTesting()) return;
    const SvgBounds bounds = SvgTransformBounds(m, area.x, area.y, area.x + area.width, area.y + area.height);
    const auto round = [](float value) { return SvgToPixel(std::floor(value + 0.5f)); };
    const Rect rect =
        Rect::FromEdges(round(bounds.min_x), round(bounds.min_y), round(bounds.max_x), round(bounds.max_y));
    canvas.SetClipRect(kept_ ? kept_->Intersection(rect) : rect);
    cut_ = true;
  }
  AreaClip(const AreaClip&) = delete;
  AreaClip& operator=(const AreaClip&) = delete;
  ~AreaClip() {
    if (cut_) canvas_.RestoreClipRect(kept_);
  }

 private:
  SvgCanvas& canvas_;
  const std::optional<Rect> kept_;
  bool cut_ = false;
};

/// Whether a picture may show what its drawing puts outside its area.
bool OverflowsArea(const HtmlElement& image) {
  const std::optional<WideString> overflow = image.GetAttrAsText(SvgAttr::Overflow);
  return overflow == u"visible" || overflow == u"auto";
}

/// Whether what an image element names has come to no picture: its load failed, or what arrived does not decode as
/// one. A picture still on its way is not broken yet, and a drawing that did not come draws nothing.
bool IsBrokenPicture(const InlineImageRef& reference, const Image& image) {
  const Url url = reference.GetUrl();
  const bool failed = url.GetLoadStatus() == LoadStatus::Failed;
  if (!failed && !url.IsLoaded()) return false;
  if (url.IsImage() && !failed) return image.IsFailed();
  // Nothing came, or a page about the failure: the name tells whether a picture or a drawing was meant.
  ContentType meant = url.GetContentType();
  if (ViewerManager::TryGet())
    if (const Viewer* viewer = ViewerManager::Get().FindByExtension(url.FileNameExtension()))
      meant = viewer->content_type;
  return meant != ContentType::Svg && meant != ContentType::Xml;
}

Status DrawNestedDocument(SvgVisitInfo& visit, SvgCanvas& canvas, const SvgRect& viewport, const Url& url,
                          SvgDocumentFlag shown_as) {
  // A press on the picture is a press on the image element; nothing inside is looked for.
  if (canvas.IsHitTesting()) return canvas.NoteImageArea(viewport);
  if (!visit.document) return STATUS_OK;
  HtmlElement& image = *visit.element;
  HtmlElement* root = visit.document->ResolveExternalDocument(image, url);
  SvgDocumentContext* nested =
      root && root->IsMatchingType(SvgElementType::Svg) ? SvgDocumentContext::Find(*root) : nullptr;
  if (!nested || nested == visit.document || std::ranges::count(NestedDocuments(), nested) > 0) return STATUS_OK;
  std::optional<AreaClip> clip;
  if (!OverflowsArea(image)) clip.emplace(canvas, viewport);
  RETURN_IF_ERROR(canvas.Push());
  canvas.Reset(nested->tolerance());
  canvas.values.transform = SvgMultiply(canvas.values.transform, SvgMatrix::Translation(viewport.x, viewport.y));
  const SvgBounds device = SvgTransformBounds(canvas.values.transform, 0, 0, viewport.width, viewport.height);
  const SvgViewportSize size{viewport.width, viewport.height};
  nested->SetFlag(shown_as);
  HtmlElement* const drawn_before = nested->drawn_by();
  nested->SetDrawnBy(&image);
  Status status = STATUS_OK;
  try {
    NestedDocuments().push_back(nested);
    SvgTraversal walk;
    status = walk.SetUpPaint(*root, nested, &canvas, &size, nullptr, {}, nullptr);
    if (IsOk(status)) status = walk.Run(false);
    NestedDocuments().pop_back();
  } catch (const std::bad_alloc&) {
    status = STATUS_NO_MEMORY;
  }
  nested->SetDrawnBy(drawn_before);
  IgnoreStatus(canvas.Pop());
  // What the document drew counts as the image element's own drawing.
  const auto whole = [](float value) { return static_cast<int>(std::clamp(value, -1e9f, 1e9f)); };
  canvas.AddDirtyRect(Rect::FromEdges(whole(std::floor(device.min_x)), whole(std::floor(device.min_y)),
                                      whole(std::ceil(device.max_x)), whole(std::ceil(device.max_y))));
  if (RanOutOfMemory(status)) return status;
  return STATUS_OK;
}

/// The most CSS pixels that a side of a foreignObject's HTML is laid out in, and the most pixels that a side of its
/// picture takes: what lies further is cut off, which bounds the picture's memory.
constexpr int kMaxForeignSide = 4096;
/// The most pixels of the picture of a foreignObject's HTML, which is painted at the scale at which the drawing shows
/// it, within the two scales below.
constexpr float kMaxForeignPixels = 4 * 1024 * 1024;
constexpr float kMinForeignScale = 0.25f;
constexpr float kMaxForeignScale = 4;

Size ForeignContentSize(float width, float height) {
  const auto side = [](float length) {
    return static_cast<int>(std::ceil(std::clamp(length, 0.0f, static_cast<float>(kMaxForeignSide))));
  };
  return {side(width), side(height)};
}

/// Paints `size` CSS pixels with `paint` into a picture at the scale at which the canvas shows them, and draws the
/// picture into `area` through the canvas's transform. `laid_out_by` is the device that laid out what is painted:
/// text goes where its measure placed the words.
template <typename PaintFunction>
Status DrawPainted(SvgCanvas& canvas, const SvgRect& area, Size size, const PaintDevice* laid_out_by,
                   const PaintFunction& paint) {
  if (size.IsEmpty()) return STATUS_OK;
  float scale = std::clamp(canvas.values.transform.ExpansionFactor(), kMinForeignScale, kMaxForeignScale);
  // A large area is painted coarser rather than taking more memory.
  const float area_at_scale = static_cast<float>(size.width) * static_cast<float>(size.height) * scale * scale;
  if (area_at_scale > kMaxForeignPixels) scale *= std::sqrt(kMaxForeignPixels / area_at_scale);
  const int percent = std::max(static_cast<int>(std::lround(scale * 100)), 1);
  const auto pixels = [&](int length) {
    return std::clamp(static_cast<int>(std::ceil(static_cast<float>(length) * static_cast<float>(percent) / 100)), 1,
                      kMaxForeignSide);
  };
  const Size picture_size{pixels(size.width), pixels(size.height)};
  const std::unique_ptr<Bitmap> picture = Bitmap::Create(picture_size);
  // A picture that memory cannot hold shows as content that cannot be shown.
  if (!picture) return SvgDrawPlaceholder(canvas, area);
  Painter painter(picture->Surface());
  PaintDevice device;
  device.SetScale(percent);
  device.SetMeasuringScale(laid_out_by ? laid_out_by->GetMeasuringScale() : 100);
  const Rect painted = device.BeginPaint(Rect::At({}, picture_size), painter, {});
  const Status status = paint(device, painted);
  device.EndPaint();
  if (RanOutOfMemory(status)) return status;
  const float units = 100.0f / static_cast<float>(percent);
  return canvas.DrawImage(
      *picture, Rect::At({}, picture_size),
      {area.x, area.y, static_cast<float>(picture_size.width) * units, static_cast<float>(picture_size.height) * units},
      1.0f);
}

/// What the foreignObject's HTML shows at a point in view space, when the point lies on it.
void HitTestForeignContent(HtmlElement& element, FramesDocument& frames, SvgCanvas& canvas, const SvgRect& area) {
  SvgMatrix to_user = canvas.values.transform;
  if (!to_user.Invert()) return;
  const SvgPoint point = to_user.TransformPoint(canvas.hit_point());
  const Point local{static_cast<int>(std::floor(point.x - area.x)), static_cast<int>(std::floor(point.y - area.y))};
  if (local.x < 0 || local.y < 0 || static_cast<float>(local.x) >= area.width ||
      static_cast<float>(local.y) >= area.height)
    return;
  HtmlElement* found = HitTestElementBoxes(frames, element, local).GetElement();
  if (found && found != &element) canvas.SetHitElement(found);
}

/// Draws the HTML that a foreignObject holds: its boxes, laid out in the element's size, are painted into a picture
/// at the scale at which the drawing shows them, and the picture goes through the element's transform into `area`.
Status DrawForeignContent(const SvgVisitInfo& visit, SvgCanvas& canvas, const SvgRect& area) {
  HtmlElement& element = *visit.element;
  LogicalDocument* document = element.GetRootDocument();
  FramesDocument* frames = document ? document->frames_document() : nullptr;
  if (!frames) return STATUS_OK;
  const Size size = ForeignContentSize(area.width, area.height);
  SvgElementContext* context = SvgElementContext::GetOrCreate(element);
  // The copy of a use shows the one layout of the HTML through its own transform; the drawing that places the HTML
  // (where its fields and the rectangles of its elements are) is the element's own unless it never draws itself.
  const bool drawn_itself = visit.node == visit.element;
  if (context && drawn_itself && canvas.hit_mode() == SvgHitMode::Paint) context->SetForeignContentDrawnItself();
  const bool places = context && (drawn_itself || !context->foreign_content_drawn_itself());
  // The HTML is laid out again in a new size before the next drawing.
  if (places && context->foreign_content_size() != size && (drawn_itself || !context->foreign_content_size())) {
    context->SetForeignContentSize(size);
    const VerticalBox* laid_out = element.layout_box() ? element.layout_box()->AsVerticalBox() : nullptr;
    if (!laid_out || laid_out->rect().GetSize() != size) element.MarkDirty(document->rendering());
  }
  if (places && canvas.hit_mode() == SvgHitMode::Paint)
    context->SetForeignContentTransform(SvgMultiply(canvas.values.transform, SvgMatrix::Translation(area.x, area.y)));
  if (canvas.hit_mode() != SvgHitMode::Paint) {
    const HtmlElement* before = canvas.hit_element();
    RETURN_IF_ERROR(canvas.NoteImageArea(area));
    if (canvas.hit_mode() == SvgHitMode::Point && canvas.hit_element() != before)
      HitTestForeignContent(element, *frames, canvas, area);
    return STATUS_OK;
  }
  if (!element.layout_box()) return STATUS_OK;
  return DrawPainted(canvas, area, size, frames->GetVisualDevice(), [&](PaintDevice& device, const Rect& painted) {
    return PaintElementBoxes(*frames, device, element, painted);
  });
}

/// Where the drawing last showed the HTML of a foreignObject: from the CSS pixels of its layout through the element's
/// transform into the view space of the drawing, whose pixels are those of its render job, and so into the document
/// where the root's box stands.
struct ForeignContentPlacement {
  SvgMatrix transform;
  Point root;
  float scale = 1;

  static std::optional<ForeignContentPlacement> Find(const HtmlElement& element);
  SvgPoint ToDocument(float x, float y) const;
  /// Nothing where the transform flattens the HTML to a line.
  std::optional<SvgPoint> FromDocument(Point point) const;
};

int WholeUnits(float value) { return static_cast<int>(std::clamp(value, -1e9f, 1e9f)); }

/// The frame that loads the HTML document a foreignObject names takes the element's size and shows that document at
/// the place of the element's box in the drawing.
void SvgUpdateInlineFrameView(FrameElement& frame, Size size) {
  if (frame.GetRect().GetSize() != size) frame.SetSize(size.width, size.height, true);
  frame.SetDocumentSize(size);
}

/// Draws the HTML document that a foreignObject names, laid out in the element's size as an inline frame would lay it
/// out. A press on it is a press on the element. While no document is there to show, or none can be loaded, the
/// element shows the placeholder.
Status DrawFramedDocument(SvgVisitInfo& visit, SvgCanvas& canvas, const SvgRect& area) {
  if (canvas.hit_mode() != SvgHitMode::Paint) return canvas.NoteImageArea(area);
  HtmlElement& element = *visit.element;
  LogicalDocument* document = element.GetRootDocument();
  FramesDocument* frames = document ? document->frames_document() : nullptr;
  FrameElement* frame = frames ? frames->GetFrameTree().FindByElement(element) : nullptr;
  FramesDocument* shown = frame ? frame->GetCurrentDocument() : nullptr;
  if (!shown || !shown->GetLogicalDocument()) return SvgDrawPlaceholder(canvas, area);
  const Size size = ForeignContentSize(area.width, area.height);
  if (size.IsEmpty()) return STATUS_OK;
  SvgUpdateInlineFrameView(*frame, size);
  return DrawPainted(canvas, area, size, shown->GetVisualDevice(), [&](PaintDevice& device, const Rect& painted) {
    PaintResult result;
    return PaintDocument(*shown, device, painted, nullptr, result);
  });
}

}  // namespace

Status SvgDrawPlaceholder(SvgCanvas& canvas, const SvgRect& area) {
  if (area.width <= 0 || area.height <= 0) return STATUS_OK;
  RETURN_IF_ERROR(canvas.Push());
  SvgPaintValues& values = canvas.values;
  values.fill_kind = SvgPaintKind::Color;
  values.fill_color = 0x80000000;
  values.fill_server.reset();
  values.fill_tile.reset();
  values.stroke_kind = SvgPaintKind::None;
  const float scale = values.transform.ExpansionFactor();
  int per_row = kSquaresPerRow;
  float side = area.width / static_cast<float>(per_row);
  if (side * scale < 1) {
    per_row = 2;
    side = area.width / 2;
  }
  Status status = STATUS_OK;
  // Squares of less than a pixel would only grey the area over many rows.
  if (side * scale >= 1) {
    const float wanted_rows = area.height / side + 1.5f;
    const int rows =
        wanted_rows >= 0 ? static_cast<int>(std::min(wanted_rows, static_cast<float>(kMaxPlaceholderRows))) : 0;
    float top = area.y;
    for (int row = 0; row < rows && IsOk(status); ++row) {
      const float height = row == 0 ? side / 2 : side;
      const float start = area.x + (row % 2 == 0 ? -side / 2 : side / 2);
      for (int i = 0; i < per_row / 2 + 1 && IsOk(status); ++i) {
        const float x0 = std::max(start + static_cast<float>(i) * 2 * side, area.x);
        const float x1 = std::min(start + static_cast<float>(i) * 2 * side + side, area.x + area.width);
        const float y1 = std::min(top + height, area.y + area.height);
        if (x1 > x0 && y1 > top) status = canvas.DrawRect(x0, top, x1 - x0, y1 - top, 0, 0);
      }
      top += height;
    }
  }
  if (IsOk(status)) {
    values.fill_kind = SvgPaintKind::None;
    values.stroke_kind = SvgPaintKind::Color;
    // The placeholder's frame is red.
    constexpr CssColor kFrame{255, 0, 0, kSvgOpaque};
    values.stroke_color = SvgWithAlpha(kFrame.Rgb(), static_cast<uint8_t>(values.stroke_color >> kSvgColorAlphaShift));
    values.stroke_width = 1 / std::max(scale, 0.001f);
    values.dashes.reset();
    const float right = area.x + area.width, bottom = area.y + area.height;
    status = canvas.DrawLine(area.x, area.y, right, bottom);
    if (IsOk(status)) status = canvas.DrawLine(right, area.y, area.x, bottom);
    if (IsOk(status)) status = canvas.DrawRect(area.x, area.y, area.width, area.height, 0, 0);
  }
  IgnoreStatus(canvas.Pop());
  return status;
}

HtmlElement* SvgFindShownDocument(HtmlElement& animation) {
  if (!animation.IsMatchingType(SvgElementType::Animation)) return nullptr;
  SvgDocumentContext* host = SvgDocumentContext::Find(animation);
  const Url url = ImageUrl(animation);
  LogicalDocument* document = animation.GetRootDocument();
  // A drawing that shows itself would do so without end.
  if (!host || url.IsEmpty() || !document || url == document->url()) return nullptr;
  HtmlElement* root = host->ResolveExternalDocument(animation, url);
  return root && root->IsMatchingType(SvgElementType::Svg) && SvgDocumentContext::Find(*root) ? root : nullptr;
}

bool SvgIsShownByAnimationElement(const HtmlElement& root) {
  const LogicalDocument* document = root.GetRootDocument();
  const FramesDocument* frames = document ? document->frames_document() : nullptr;
  const FrameElement* frame = frames ? frames->GetFrameElement() : nullptr;
  const HtmlElement* host = frame ? frame->GetElement() : nullptr;
  return host && host->IsSvg() && host->IsMatchingType(SvgElementType::Animation);
}

Status SvgDrawAnimationElement(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box) {
  HtmlElement& element = *visit.element;
  const SvgLengthContext lengths = SvgVisitLengthContext(visit);
  const auto length = [&](SvgAttr attr, SvgDirection direction) {
    return SvgGetLengthAttribute(element, attr, direction, SvgUnitsMode::UserSpaceOnUse, lengths).value_or(0);
  };
  // Without a size of its own the element shows nothing: the drawing it shows gives it none.
  const SvgRect viewport{length(SvgAttr::X, SvgDirection::Horizontal), length(SvgAttr::Y, SvgDirection::Vertical),
                         length(SvgAttr::Width, SvgDirection::Horizontal),
                         length(SvgAttr::Height, SvgDirection::Vertical)};
  if (viewport.width <= 0 || viewport.height <= 0) return STATUS_OK;
  box.Include(viewport.x, viewport.y);
  box.Include(viewport.x + viewport.width, viewport.y + viewport.height);
  const SvgElementContext* context = SvgElementContext::Get(element);
  if (!canvas || !context || !context->nested_time()) return STATUS_OK;
  const Url url = ImageUrl(element);
  LogicalDocument* document = element.GetRootDocument();
  if (url.IsEmpty() || !document || url == document->url()) return STATUS_OK;
  return DrawNestedDocument(visit, *canvas, viewport, url, SvgDocumentFlag::DrawnAsAnimation);
}

Status SvgDrawForeignObject(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box) {
  HtmlElement& element = *visit.element;
  const SvgLengthContext lengths = SvgVisitLengthContext(visit);
  const auto length = [&](SvgAttr attr, SvgDirection direction) {
    return SvgGetLengthAttribute(element, attr, direction, SvgUnitsMode::UserSpaceOnUse, lengths).value_or(0);
  };
  const SvgRect viewport{length(SvgAttr::X, SvgDirection::Horizontal), length(SvgAttr::Y, SvgDirection::Vertical),
                         length(SvgAttr::Width, SvgDirection::Horizontal),
                         length(SvgAttr::Height, SvgDirection::Vertical)};
  if (viewport.width <= 0 || viewport.height <= 0) return STATUS_OK;
  box.Include(viewport.x, viewport.y);
  box.Include(viewport.x + viewport.width, viewport.y + viewport.height);
  if (!canvas) return STATUS_OK;
  const Url url = ImageUrl(element);
  LogicalDocument* document = element.GetRootDocument();
  if (!url.IsEmpty()) {
    if (!document || url == document->url() || !visit.document) return STATUS_OK;
    // The reference makes the frame that loads the document, which is an SVG drawing or an HTML page.
    if (visit.document->ResolveExternalDocument(element, url))
      return DrawNestedDocument(visit, *canvas, viewport, url, SvgDocumentFlag::DrawnAsImage);
    return DrawFramedDocument(visit, *canvas, viewport);
  }
  return DrawForeignContent(visit, *canvas, viewport);
}

std::optional<ForeignContentPlacement> ForeignContentPlacement::Find(const HtmlElement& element) {
  const SvgElementContext* context = SvgElementContext::Get(element);
  const SvgDocumentContext* document = SvgDocumentContext::Find(element);
  if (!context || !context->foreign_content_transform() || !document) return std::nullopt;
  LogicalDocument* tree = document->root().GetRootDocument();
  const std::optional<Rect> root = tree ? tree->GetElementRect(document->root()) : std::nullopt;
  if (!root) return std::nullopt;
  // The view space is in the pixels of the document's render job, which draws the root's box at its scale.
  const SvgRenderJob* job = document->GetRenderJob();
  const float scale = job && job->scale() > 0 ? job->scale() : 1.0f;
  return ForeignContentPlacement{*context->foreign_content_transform(), root->Origin(), scale};
}

SvgPoint ForeignContentPlacement::ToDocument(float x, float y) const {
  const SvgPoint view = transform.TransformPoint(x, y);
  return {static_cast<float>(root.x) + view.x / scale, static_cast<float>(root.y) + view.y / scale};
}

std::optional<SvgPoint> ForeignContentPlacement::FromDocument(Point point) const {
  SvgMatrix inverse = transform;
  if (!inverse.Invert()) return std::nullopt;
  return inverse.TransformPoint(static_cast<float>(point.x - root.x) * scale,
                                static_cast<float>(point.y - root.y) * scale);
}

std::optional<Point> SvgMapForeignContentPoint(const HtmlElement& element, Point point) {
  const std::optional<ForeignContentPlacement> placement = ForeignContentPlacement::Find(element);
  if (!placement) return std::nullopt;
  const SvgPoint at = placement->ToDocument(static_cast<float>(point.x), static_cast<float>(point.y));
  return Point{WholeUnits(std::floor(at.x + 0.5f)), WholeUnits(std::floor(at.y + 0.5f))};
}

std::optional<Point> SvgMapDocumentPointToForeignContent(const HtmlElement& element, Point point) {
  const std::optional<ForeignContentPlacement> placement = ForeignContentPlacement::Find(element);
  const std::optional<SvgPoint> local = placement ? placement->FromDocument(point) : std::nullopt;
  if (!local) return std::nullopt;
  return Point{WholeUnits(std::floor(local->x)), WholeUnits(std::floor(local->y))};
}

std::optional<Rect> SvgMapForeignContentRect(const HtmlElement& element, const Rect& rect) {
  const std::optional<ForeignContentPlacement> placement = ForeignContentPlacement::Find(element);
  if (!placement) return std::nullopt;
  SvgBounds bounds;
  for (const Point corner :
       {rect.Origin(), Point{rect.Right(), rect.y}, Point{rect.x, rect.Bottom()}, Point{rect.Right(), rect.Bottom()}}) {
    const SvgPoint at = placement->ToDocument(static_cast<float>(corner.x), static_cast<float>(corner.y));
    bounds.Include(at.x, at.y);
  }
  // An upright rectangle keeps its size; a turned one is covered by the whole units round it.
  const bool upright = placement->transform.b == 0 && placement->transform.c == 0;
  const auto low = [&](float value) { return WholeUnits(upright ? std::floor(value + 0.5f) : std::floor(value)); };
  const auto high = [&](float value) { return WholeUnits(upright ? std::floor(value + 0.5f) : std::ceil(value)); };
  return Rect::FromEdges(low(bounds.min_x), low(bounds.min_y), high(bounds.max_x), high(bounds.max_y));
}

Size SvgForeignObjectLayoutSize(HtmlElement& element) {
  if (const SvgElementContext* context = SvgElementContext::Get(element); context && context->foreign_content_size())
    return *context->foreign_content_size();
  // Before the first drawing, percentages are of the outermost viewport, which is the root's box.
  SvgLengthContext lengths;
  if (const SvgDocumentContext* document = SvgDocumentContext::Find(element)) {
    if (const LayoutBox* root = document->root().layout_box(); root && root->IsVerticalBox()) {
      const Size size = root->AsVerticalBox()->GetContentRect().GetSize();
      lengths.viewport_width = static_cast<float>(size.width);
      lengths.viewport_height = static_cast<float>(size.height);
    }
  }
  lengths.dpi_x = SvgGetScreenDpi(SvgDirection::Horizontal);
  lengths.dpi_y = SvgGetScreenDpi(SvgDirection::Vertical);
  const auto length = [&](SvgAttr attr, SvgDirection direction) {
    return SvgGetLengthAttribute(element, attr, direction, SvgUnitsMode::UserSpaceOnUse, lengths).value_or(0);
  };
  return ForeignContentSize(length(SvgAttr::Width, SvgDirection::Horizontal),
                            length(SvgAttr::Height, SvgDirection::Vertical));
}

bool SvgLoadsOnlyOwnImages(const HtmlElement& root) {
  const LogicalDocument* document = root.GetRootDocument();
  if (!document) return true;
  const Url own = document->url().Final();
  for (const HtmlElement& element : ActualSubtree(root)) {
    Url url;
    if (element.IsAnyOf(SvgElementType::Image, SvgElementType::FeImage)) {
      url = ImageUrl(element);
    } else if (element.IsMatchingType(ElementType::Img)) {
      url = element.GetImageUrl();
    }
    if (url.IsEmpty() || url.GetScheme() == SchemeType::Data) continue;
    const Url source = url.Final();
    const bool both_local = source.GetScheme() == SchemeType::File && own.GetScheme() == SchemeType::File;
    if (!both_local && !source.IsSameOrigin(own)) return false;
  }
  return true;
}

void SvgLoadImageElement(HtmlElement& element) {
  if (!element.IsMatchingType(SvgElementType::Image)) return;
  LogicalDocument* document = element.GetRootDocument();
  FramesDocument* frames = document ? document->profile().frames_document() : nullptr;
  const Url url = ImageUrl(element);
  if (!frames || url.IsEmpty() || !frames->GetDisplayMode().LoadsImages()) return;
  // A picture of the document itself would draw itself without end.
  if (url == document->url()) return;
  IgnoreStatus(frames->LoadInline(url, InlineKind::Image, element) == InlineLoadResult::Refused ? STATUS_ERROR
                                                                                                : STATUS_OK);
}

Status SvgDrawImageElement(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box) {
  const HtmlElement& element = *visit.element;
  const SvgLengthContext lengths = SvgVisitLengthContext(visit);
  const auto length = [&](SvgAttr attr, SvgDirection direction) {
    return SvgGetLengthAttribute(element, attr, direction, SvgUnitsMode::UserSpaceOnUse, lengths);
  };
  InlineImageRef* reference = element.GetLoadRecord(InternalAttr::ImageLoad);
  const Image image = reference ? reference->GetImage() : Image();
  const Size natural = image.IsEmpty() ? Size{} : image.GetSize();
  SvgRect viewport{length(SvgAttr::X, SvgDirection::Horizontal).value_or(0),
                   length(SvgAttr::Y, SvgDirection::Vertical).value_or(0), 0, 0};
  const std::optional<float> width = length(SvgAttr::Width, SvgDirection::Horizontal);
  const std::optional<float> height = length(SvgAttr::Height, SvgDirection::Vertical);
  // A side left out follows the picture: its own size, or the other side in the picture's proportions.
  if (width && height) {
    viewport.width = *width, viewport.height = *height;
  } else if (!natural.IsEmpty()) {
    const float ratio = static_cast<float>(natural.width) / static_cast<float>(natural.height);
    viewport.width = width ? *width : height ? *height * ratio : static_cast<float>(natural.width);
    viewport.height = height ? *height : width ? *width / ratio : static_cast<float>(natural.height);
  }
  if (viewport.width <= 0 || viewport.height <= 0) return STATUS_OK;
  box.Include(viewport.x, viewport.y);
  box.Include(viewport.x + viewport.width, viewport.y + viewport.height);
  // An SVG document is drawn into the area as the picture it is.
  if (canvas && reference && reference->GetUrl().IsLoaded()) {
    const ContentType type = reference->GetUrl().GetContentType();
    if (type == ContentType::Svg || type == ContentType::Xml)
      return DrawNestedDocument(visit, *canvas, viewport, reference->GetUrl(), SvgDocumentFlag::DrawnAsImage);
  }
  if (canvas && reference && !canvas->IsHitTesting() && IsBrokenPicture(*reference, image))
    return SvgDrawPlaceholder(*canvas, viewport);
  if (!canvas || natural.IsEmpty() || !reference) return STATUS_OK;
  // Shown pictures are kept decoded.
  if (!reference->IsDisplayed()) reference->SetDisplayed(canvas->target_rect());
  image.OnLoadAll();
  const Image::BitmapLock bitmap = image.GetBitmap(reference);
  if (!bitmap) return SVG_STATUS_NOT_READY;
  const SvgRect picture{0, 0, static_cast<float>(natural.width), static_cast<float>(natural.height)};
  SvgMatrix placement;
  SvgRect clip;
  RETURN_IF_ERROR(SvgViewBoxTransform(viewport, &picture, SvgGetAspectRatio(element), placement, clip));
  const SvgPoint from = SvgApply(placement, 0, 0);
  const SvgPoint to = SvgApply(placement, picture.width, picture.height);
  // What a slice pushes out of the viewport is cut off, unless the element lets it show.
  std::optional<AreaClip> cut;
  if (!OverflowsArea(element)) cut.emplace(*canvas, viewport);
  const Status status = canvas->DrawImage(*bitmap, {0, 0, natural.width, natural.height},
                                          {from.x, from.y, to.x - from.x, to.y - from.y}, 1.0f);
  return status;
}

}  // namespace torvi
