#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "display/paint_device/border_line.h"
#include "display/paint_device/drawing_state.h"
#include "display/paint_device/paint_color.h"
#include "display/paint_device/tiled_image.h"
#include "display/paint_device/view_zoom.h"
#include "display/paint_device/zoom.h"
#include "display/text_format.h"
#include "display/view_input_context.h"
#include "display/view_scroller.h"
#include "foundation/messages/timer.h"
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

/// The drawing device of one document view. It owns the view and runs its paint passes, and draws through the pen of
/// its DrawingState at the zoom of its ViewZoom, the two parts that code which only sets up drawing or converts
/// coordinates takes. Its scroller keeps the scroll position and the scrollbars; its input context takes the view's
/// actions and focus; the document manager that owns it is reached through a PaintDeviceOwner.
///
/// Coordinates are document units unless they are said to be pixels. Drawing adds the translation and does nothing
/// outside a paint pass; measuring text works at any time.
class PaintDevice final : public WeakTarget, public ViewZoom, public DrawingState {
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

  // The view.

  /// Makes the views again if they were destroyed.
  void Show(ContentView* parent_view = nullptr);
  void Hide(bool destroy_views = false);
  bool IsShown() const { return shown_; }
  /// The document manager that the device shows documents for; null for a device that shows none.
  PaintDeviceOwner* GetOwner() const { return owner_; }
  /// The document that the view shows now, as layout and painting read it; null between documents.
  DocumentRendering* GetRendering() const;
  DocumentTab* GetTab() const;
  /// Where the document is drawn, and the view that holds that and the scrollbars.
  ContentView* GetView() const { return view_; }
  ContentView* GetContainerView() const { return outer_view_.get(); }
  ContentViewWindow* GetViewWindow() const;
  bool IsRightToLeft() const;
  /// A tab's device fills its window; a frame's lies in its parent's view.
  bool IsMainDevice() const { return display_window_ != nullptr; }
  /// The embedder's view of a tab's device; null for a frame, or when the embedder keeps none.
  PlatformView* GetPlatformView() const;
  /// In between, the view is not painted on the spot. Layout brackets a reflow with these.
  void BeginRootViewUpdate();
  void EndRootViewUpdate();

  /// In pixels of the parent's document; `parent_scroll` is how far that is scrolled, in pixels. With `reflow`, the
  /// document hears of a changed size.
  void SetViewRect(const Rect& rect, Point parent_scroll = {}, bool reflow = true);
  void SetViewPosition(Point position, Point parent_scroll = {});
  void SetViewSize(Size size);
  const Rect& GetViewRect() const { return view_rect_; }
  /// In pixels; the visible size is without the scrollbars.
  int GetViewWidth() const { return view_rect_.width; }
  int GetViewHeight() const { return view_rect_.height; }
  /// What the embedder shows of a tab's view, in pixels; for a frame or without a platform view, the visible size.
  Rect GetPlatformViewRect() const;
  /// The size that the document is laid out for.
  int GetRenderingViewportWidth() const { return rendering_viewport_.width; }
  int GetRenderingViewportHeight() const { return rendering_viewport_.height; }
  void SetRenderingViewport(Size size) { rendering_viewport_ = size; }
  void UpdateRenderingViewport();
  /// Sizes the view after the rendering viewport.
  void UpdateViewSize();
  void SetCurrentDocumentViewSize(bool reflow);

  // Zoom.

  /// The zoom that the user sees.
  void SetLayoutScale(int percent, bool reflow);
  /// Switches to pixels of the view, without zoom, translation or scroll.
  UnscaledState PushUnscaledState(const Rect& rect);
  void PopUnscaledState(const UnscaledState& state);

  /// Applies translation, zoom, scroll and the view's place in the painter.
  Rect ToPainter(const Rect& rect) const { return Mapping().ToPainter(rect.Offset(GetTranslation())); }
  Point ToPainter(Point point) const { return ToPainter(Rect::At(point, {})).Origin(); }

  // Scrolling.

  ViewScroller& GetScroller() { return scroller_; }
  const ViewScroller& GetScroller() const { return scroller_; }
  /// Moves what the view shows by `delta` pixels, as a scroll of the whole document does.
  void MoveViewContent(Point delta);
  /// Moves the content of a rectangle, for boxes and widgets that scroll by themselves.
  void ScrollRect(const Rect& rect, Point delta);
  /// Lays the views out for the scrollbars that were just chosen.
  void OnScrollbarsChosen(bool vertical_changed);
  /// Tells the embedder of a tab's view how large its document now is.
  void OnDocumentSizeChanged(Size size);
  /// Keeps a frame where it is when its parent scrolls.
  void SetContainerViewFixed();

  // Repainting.

  /// While the document loads, requests `from_content` are gathered for a while.
  void Invalidate(const Rect& rect, bool from_content = false);
  void InvalidateAll();
  void FlushInvalidation();
  /// Locks nest; invalidations wait for the last to end.
  void LockUpdate(bool lock);
  /// Keeps the old page on the screen for the "First Update Delay", or until ReleaseUpdateLock.
  void HoldFirstUpdate();
  void ReleaseUpdateLock();
  /// Has an area that the running pass cannot paint come back in the next one.
  void AddDeferredArea(const Rect& rect);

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

  // Text.

  /// Selects the font of normal text, black, no extra spacing and no translation.
  void ResetFont();
  /// The font that text is measured with; null when its size is 0 or it cannot be opened.
  Font* GetFont();
  int GetFontAscent();
  int GetFontDescent();
  int GetFontInternalLeading();
  int GetFontHeight();
  int GetFontAveCharWidth();
  int GetFontXHeight();

  int GetTextWidth(WideView text);
  int GetTextWidthTransformed(WideView text, Flags<TextFormat> format);
  /// `position` is the top left of the text's cell.
  void DrawText(Point position, WideView text);
  void DrawTextTransformed(Point position, WideView text, Flags<TextFormat> format);
  void DrawTextWithFontFallback(Point position, WideView text);
  /// The placeholder of an image or plug-in: its text in a thin frame.
  void DrawAltTextBox(const Rect& rect, WideView text);

  // Shapes, in the current colour.

  void ClearRect(const Rect& rect) { FillRectWithColor(rect, GetBackgroundColor()); }
  void FillRect(const Rect& rect) { FillRectWithColor(rect, GetColor()); }
  void FillRectWithColor(const Rect& rect, PaintColor color);
  void DrawRect(const Rect& rect);
  void DrawRectBorder(const Rect& rect, BorderStyle style, PaintColor color = PaintColor::Current());
  void FillEllipse(const Rect& rect);
  void DrawEllipse(const Rect& rect);
  void DrawLine(Point from, int length, bool horizontal, int width = 1);
  void DrawLineBetween(Point from, Point to, int width = 1);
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
  void FlushBackgroundsForElement(const HtmlElement& element);

  // Outlines go around all the rectangles of an element, and are drawn at the end of the pass. They nest.

  void BeginOutline(int width, PaintColor color, BorderStyle style, const HtmlElement* owner, int offset = 0);
  /// Ignored when no outline is open.
  void AddOutlineRect(const Rect& rect);
  void EndOutline();
  bool HasOpenOutline() const;

  // The highlight around the element that the keys have reached.

  void DrawActiveElement(const Rect& rect, bool is_image = false);
  /// False, and nothing drawn, when two of the rectangles lie too close to each other.
  bool DrawActiveElementRects(std::span<const Rect> rects);
  void InvalidateActiveElement(const Rect& rect);

  // Layers take the drawing until they end. When one cannot begin, draw without it and do not end it.

  /// Returns the layer's bitmap: what is there already with `use_background`, else transparent.
  Bitmap* BeginLayer(const Rect& rect, uint8_t opacity, bool clip_to_painter, bool use_background);
  void EndLayer(bool composite = true);
  bool BeginOpacityLayer(const Rect& rect, uint8_t opacity) { return BeginLayer(rect, opacity, true, true); }
  void EndOpacityLayer() { EndLayer(); }
  bool BeginShadowLayer(const Rect& rect, int blur_radius);
  void EndShadowLayer();

  // Plug-in windows, which the device owns, and sounds.

  /// `rect` is in pixels of the view. Null when there is no view, or the platform cannot host the window.
  PluginWindow* AddPluginWindow(const Rect& rect, bool windowless);
  void ShowPluginWindow(PluginWindow& window, bool show);
  void MovePluginWindow(PluginWindow& window, const Rect& rect);
  void SetPluginWindowFixed(PluginWindow& window);
  void RemovePluginWindow(PluginWindow& window);
  /// Whether the platform plays the file.
  bool PlayWaveSound(WideView path);
  bool PlayMidiSound(WideView path);
  void StopSound();

  /// What the widgets, plug-ins and frames inside the view hang their own input contexts from.
  ViewInputContext& GetInputContext() { return input_; }
  const ViewInputContext& GetInputContext() const { return input_; }
  /// Finds the element under the pointer again, as after a scroll.
  void CheckHover();
  /// Keeps a condition that a step raised for the tab, or for the process without one.
  void RecordCondition(Status status) const;

 private:
  /// A font with what it was opened for.
  struct OpenFont {
    FontAttributes attributes;
    int percent = 0;
    Ref<Font> font;
  };

  void CreateViews(ContentView* parent_view);
  void CreateFrameViews(ContentView* parent_view);
  void ConnectToDocument();
  void DestroyViews();
  bool LaysOutAtScreenScale() const;
  void UpdateViewGeometry(bool reflow);
  bool MustRepaintToScroll() const;

  void InvalidateNow(const Rect& rect);
  PainterMapping Mapping() const {
    return {GetZoom(), view_offset_ - GetZoom().ToScreen(scroller_.GetScrollPosition())};
  }
  /// Flushes the backgrounds under `rect` and returns the painter in the current colour; null outside a pass.
  Painter* PrepareToDraw(const Rect& rect);
  void InvalidateActiveElementEdges();
  void DrawOutlines();

  Font* OpenFontAt(OpenFont& slot, int percent);
  void DrawGlyphsWhereMeasured(Font& measuring, Point position, WideView text);
  int FontPixelsToDoc(int pixels) const;
  template <class RunVisitor>
  void ForEachSmallCapsRun(WideView text, RunVisitor visit);

  ViewInputContext input_{*this};  ///< First, so that it outlives the views whose contexts hang from it.
  PaintDeviceOwner* owner_ = nullptr;
  DisplayWindow* display_window_ = nullptr;  ///< For a tab's device.
  std::unique_ptr<ContentView> outer_view_;
  std::unique_ptr<ContentView> owned_view_;
  ContentView* view_ = nullptr;
  std::unique_ptr<ViewPaintListener> paint_listener_;
  std::unique_ptr<ViewInputListener> input_listener_;
  ViewScroller scroller_{*this};  ///< After the views, so that its scrollbars go before them.
  std::unique_ptr<PluginViewRegistry> plugins_;
  std::unique_ptr<SoundPlayer> sound_player_;
  bool shown_ = false;

  Rect view_rect_;
  Point parent_scroll_;
  Size rendering_viewport_;

  Rect pending_invalidation_;
  bool invalidate_all_ = false;
  int update_locks_ = 0;
  bool holds_first_update_ = false;
  Timer repaint_timer_;

  bool has_painted_ = false;
  std::unique_ptr<Painter> pass_painter_;
  Painter* painter_ = nullptr;  ///< That of the pass, or of the innermost layer.
  Point view_offset_;           ///< Where the view's corner lies in the painter.
  Rect paint_rect_;
  std::vector<Rect> clips_;  ///< Translated, and each within the one before.
  std::unique_ptr<BackgroundDelayStack> backgrounds_;
  std::unique_ptr<OutlineList> outlines_;
  std::vector<std::unique_ptr<PaintLayer>> layers_;

  OpenFont measuring_font_;
  OpenFont drawing_font_;
  WideString text_buffer_;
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
