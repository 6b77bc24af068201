#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "display/paint_device/active_element.h"
#include "display/paint_device/border_line.h"
#include "display/paint_device/device_fonts.h"
#include "display/paint_device/device_geometry.h"
#include "display/paint_device/device_views.h"
#include "display/paint_device/drawing_state.h"
#include "display/paint_device/paint_color.h"
#include "display/paint_device/plugin_windows.h"
#include "display/paint_device/repaint_requests.h"
#include "display/paint_device/tiled_image.h"
#include "display/paint_device/view_zoom.h"
#include "display/paint_device/zoom.h"
#include "display/text_format.h"
#include "display/view_scroller.h"
#include "document/document_canvas.h"
#include "text/fonts/font.h"
#include "text/fonts/font_attributes.h"

namespace torvi {

class BackgroundDelayStack;
class Bitmap;
class ContentView;
class ContentViewWindow;
class DisplayWindow;
class DocumentRendering;
class DocumentTab;
class HtmlElement;
class OutlineList;
class PaintDevice;
class PaintDeviceOwner;
class PlatformView;
class Painter;
class PluginViewRegistry;
class PluginWindow;
class SoundPlayer;
class ViewInputListener;
class ViewPaintListener;
struct PaintLayer;

/// How PaintDevice::BeginLayer makes a layer.
struct LayerOptions {
  bool clip_to_painter = false;  ///< Only as far as the painter's clip reaches.
  bool use_background = false;   ///< The bitmap starts as what is there already, else transparent.
};

/// The drawing device of one document view. It runs the view's paint passes, and draws through the pen of its
/// DrawingState at the zoom of its ViewZoom, the two parts that code which only sets up drawing or converts
/// coordinates takes. It owns the parts that the rest of the view's work is done by, and hands them out: its views
/// with the input context that takes the view's actions and focus, their geometry, the scroller with the scroll
/// position and the scrollbars, the plug-in windows, the repaints that wait, its text and the highlight of the active
/// element. The document manager that owns it is
/// reached through a PaintDeviceOwner.
///
/// Coordinates are document units unless they are said to be pixels. Drawing adds the translation and does nothing
/// outside a paint pass; measuring text works at any time.
class PaintDevice final : public WeakTarget, public ViewZoom, public DrawingState, public DocumentCanvas {
 public:
  /// What PushUnscaledState replaced.
  struct UnscaledState {
    Rect screen_rect;  ///< The rectangle that was given, in the coordinates that now apply.
    Zoom zoom;
    Point scroll;
    Point translation;
  };

  /// A device without a document, for measuring text or for drawing between BeginPaint and EndPaint.
  /// It invalidates `view`, which it borrows, if there is one.
  explicit PaintDevice(ContentView* view = nullptr);
  /// A tab's device, which fills `window` and is shown.
  static std::unique_ptr<PaintDevice> CreateForWindow(DisplayWindow& window, PaintDeviceOwner* owner,
                                                      ScrollingMode mode);
  /// A frame's device, hidden until Show. It lies in `parent_view`, by default the view of the parent document.
  static std::unique_ptr<PaintDevice> Create(PaintDeviceOwner& owner, ScrollingMode mode,
                                             ContentView* parent_view = nullptr);
  ~PaintDevice();

  /// The document manager that the device shows documents for; null for a device that shows none.
  PaintDeviceOwner* GetOwner() const { return owner_; }
  /// The document that the view shows now, as layout and painting read it; null between documents.
  DocumentRendering* GetRendering() const;
  DocumentTab* GetTab() const;
  bool IsRightToLeft() const;
  /// The tab lays its documents out for the size of the screen rather than for the zoomed view.
  bool LaysOutAtScreenScale() const;
  /// The zoom at which the text of the boxes being painted was measured when they were laid out: 100 for a tab that
  /// lays out at screen scale, else the device's own, unless SetMeasuringScale gave another.
  int GetMeasuringScale() const;
  /// For a device that paints boxes which another device laid out: `percent` is the zoom at which that one measures.
  void SetMeasuringScale(int percent) { measuring_scale_ = percent; }
  /// Keeps a condition that a step raised for the tab, or for the process without one.
  void RecordCondition(Status status) const;

  /// The views, where they lie, and how far what they show is scrolled.
  DeviceViews& GetViews() { return views_; }
  const DeviceViews& GetViews() const { return views_; }
  DeviceGeometry& GetGeometry() { return geometry_; }
  const DeviceGeometry& GetGeometry() const { return geometry_; }
  ViewScroller& GetScroller() { return scroller_; }
  const ViewScroller& GetScroller() const { return scroller_; }
  Point GetViewScrollPosition() const override { return scroller_.GetScrollPosition(); }
  InputContext& GetViewInputContext() override { return views_.GetInputContext(); }
  PluginWindows& GetPluginWindows() { return plugin_windows_; }
  RepaintRequests& GetRepaints() { return repaints_; }
  /// Fonts, measuring and drawing text, in the pen's font.
  DeviceFonts& GetFonts() { return fonts_; }
  /// The highlight around the element that the keys have reached.
  ActiveElementHighlight& GetHighlight() { return highlight_; }

  // Zoom.

  /// The zoom that the user sees.
  void SetLayoutScale(int percent, bool reflow);
  /// Switches to pixels of the view, without zoom, translation or scroll.
  UnscaledState PushUnscaledState(const Rect& rect);
  void PopUnscaledState(const UnscaledState& state);

  /// Applies translation, zoom, scroll and the view's place in the painter.
  Rect ToPainter(const Rect& rect) const { return Mapping().ToPainter(rect.Offset(GetTranslation())); }
  Point ToPainter(Point point) const { return ToPainter(Rect::At(point, {})).Origin(); }

  /// Moves the content of a rectangle, for boxes and widgets that scroll by themselves.
  void ScrollRect(const Rect& rect, Point delta);

  // Repainting. Nothing is asked for while the view is hidden; what the running pass paints anyway is dropped.

  void Invalidate(const Rect& rect, bool from_content = false) override;
  void InvalidateAll();

  /// Paints the document. `rect` is in pixels of the view, whose corner lies at `origin` in the painter.
  void Paint(const Rect& rect, Painter& painter, Point origin);
  /// A paint pass for other content than a document; the arguments are as for Paint. Returns the area to draw.
  Rect BeginPaint(const Rect& rect, Painter& painter, Point origin);
  void EndPaint();
  Painter* GetPainter() const { return painter_; }
  /// Paints this frame, with its scrollbars, in the running pass of the device that embeds it.
  void PaintWidgetsIntoDevice(PaintDevice& target);

  // Clipping.

  /// Negative sizes extend to the left and upwards.
  void BeginClipping(const Rect& rect);
  void EndClipping();
  /// What can be drawn into now, in the coordinates that drawing takes.
  Rect GetClipRect() const;

  // Shapes, in the current colour.

  void ClearRect(const Rect& rect) { FillRectWithColor(rect, GetBackgroundColor()); }
  void FillRect(const Rect& rect) { FillRectWithColor(rect, GetColor()); }
  void FillRectWithColor(const Rect& rect, PaintColor color);
  void DrawRect(const Rect& rect) override;
  void DrawRectBorder(const Rect& rect, BorderStyle style, PaintColor color = PaintColor::Current());
  void FillEllipse(const Rect& rect);
  void DrawEllipse(const Rect& rect) override;
  void DrawLine(Point from, int length, bool horizontal, int width = 1);
  void DrawLineBetween(Point from, Point to, int width = 1) override;
  /// An underline or the like, which is equally thick wherever it lies.
  void DrawDecorationLine(Point from, int length, int thickness, PaintColor color = PaintColor::Current());
  void DrawBorderLine(const BorderLine& line);
  void InvertRect(const Rect& rect) { FillRectWithColor(rect, PaintColor::Invert()); }
  /// `width` is in pixels.
  void InvertBorder(const Rect& rect, int width);
  /// Marks the active frame.
  void InvertFrameBorder();

  // Images. Nothing is drawn of one that is not decoded yet.

  void BlitImage(const Bitmap& bitmap, const Rect& source, const Rect& destination);
  void DrawImage(const Image& image, const Rect& source, const Rect& destination, ImageListener* listener);
  void DrawImageScaled(const Image& image, const Rect& source, const Rect& destination, ImageEffect effect,
                       ImageListener* listener = nullptr);
  void DrawBackgroundTiled(const TiledImage& tiles);
  void DrawImageRepeated(const TiledImage& tiles, ImageEffect effect);

  // Backgrounds are held back until something is drawn over them, so that what another one covers is never painted.
  // Drawing flushes them by itself. `borders`, which may be null, are painted afterwards over the edges of `box`.

  void DrawBackgroundColor(const HtmlElement* owner, const Rect& box, CssColor color,
                           const BoxBorders* borders = nullptr);
  void DrawBackgroundImageDelayed(const HtmlElement* owner, const TiledImage& tiles);
  /// For callers that go to the painter directly.
  void FlushBackgrounds(const Rect& rect);
  /// The same for an area in pixels of the painter.
  void FlushBackgroundsInPixels(const Rect& pixels);
  void FlushBackgroundsForElement(const HtmlElement& element);

  // Outlines go around all the rectangles of an element, and are drawn at the end of the pass. They nest.

  void BeginOutline(int width, PaintColor color, BorderStyle style, const HtmlElement* owner, int offset = 0);
  /// Ignored when no outline is open.
  void AddOutlineRect(const Rect& rect);
  void EndOutline();

  // Layers take the drawing until they end. When one cannot begin, draw without it and do not end it.

  /// Returns the layer's bitmap.
  Bitmap* BeginLayer(const Rect& rect, uint8_t opacity, LayerOptions options = {});
  void EndLayer(bool composite = true);
  bool BeginOpacityLayer(const Rect& rect, uint8_t opacity) {
    return BeginLayer(rect, opacity, {.clip_to_painter = true, .use_background = true});
  }
  void EndOpacityLayer() { EndLayer(); }
  bool BeginShadowLayer(const Rect& rect, int blur_radius);
  void EndShadowLayer();

  // Sounds.

  /// Whether the platform plays the file.
  bool PlayWaveSound(WideView path);
  bool PlayMidiSound(WideView path);
  void StopSound();

 private:
  bool TakesColors() const override { return painter_ != nullptr; }
  PainterMapping Mapping() const {
    return {GetZoom(), view_offset_ - GetZoom().ToScreen(scroller_.GetScrollPosition())};
  }
  /// The side in pixels at or below which a background is painted at once.
  int MaxUndelayedSide() const;
  /// Flushes the backgrounds under `rect` and returns the painter in the current colour; null outside a pass.
  Painter* PrepareToDraw(const Rect& rect);
  void DrawOutlines();

  PaintDeviceOwner* owner_ = nullptr;
  int measuring_scale_ = 0;  ///< 0 while the device measures for itself.
  DeviceViews views_;        ///< First, so that the input context outlives the contexts that hang from it.
  DeviceGeometry geometry_{*this};
  ViewScroller scroller_{*this};  ///< After the views, so that its scrollbars go before them.
  PluginWindows plugin_windows_{*this};
  std::unique_ptr<SoundPlayer> sound_player_;
  RepaintRequests repaints_{*this};
  DeviceFonts fonts_{*this};
  ActiveElementHighlight highlight_{*this};

  std::unique_ptr<Painter> pass_painter_;
  Painter* painter_ = nullptr;  ///< That of the pass, or of the innermost layer.
  Point view_offset_;           ///< Where the view's corner lies in the painter.
  Rect paint_rect_;
  std::vector<Rect> clips_;  ///< Translated, and each within the one before.
  std::unique_ptr<BackgroundDelayStack> backgrounds_;
  std::unique_ptr<OutlineList> outlines_;
  std::vector<std::unique_ptr<PaintLayer>> layers_;
};

/// Clips a device for a scope.
class ScopedClip {
 public:
  ScopedClip(PaintDevice& device, const Rect& rect) : device_(device) { device_.BeginClipping(rect); }
  ScopedClip(const ScopedClip&) = delete;
  ScopedClip& operator=(const ScopedClip&) = delete;
  ~ScopedClip() { device_.EndClipping(); }

 private:
  PaintDevice& device_;
};

}  // namespace torvi
