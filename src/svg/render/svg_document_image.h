#pragma once

#include <memory>

#include "document/svg_image.h"
#include "prefs/input/input_context.h"
#include "svg/render/svg_render_job.h"

namespace torvi {

class Bitmap;
class FramesDocument;
class LayoutProperties;
class SvgDocumentContext;
class SvgDocumentManager;

/// What an SVG document shows inside a paint device, whether it stands alone, is a picture of an HTML document or
/// lies inline: its size for layout, and its pixels, from the render job that the engine keeps for it, drawn again
/// only where something changed. Once the user has pressed in it, it holds the keyboard focus, and its key bindings
/// zoom and pan it and control its animations.
class SvgDocumentImage final : public SvgImage, public InputContext, private SvgRenderJobListener {
 public:
  explicit SvgDocumentImage(SvgDocumentContext& document);
  ~SvgDocumentImage() override;

  HtmlElement& GetRootElement() override;
  Dimensions GetDimensions() override;
  void OnViewportChanged() override;
  void OnZoomChanged() override;
  void Paint(PaintDevice& device, const Rect& viewport, const Rect& area) override;
  void Repaint() override;
  /// The document's manager of pictures is going away before this picture: it is no longer told of it.
  void ForgetManager() { manager_ = nullptr; }
  /// Its svg has moved to another document: the manager of that document's pictures tells it from now on.
  void MoveToManager();

  /// The whole picture at `size` in a new bitmap, or null. A side below 0 is taken from the picture's own size and
  /// proportions; at least one side must be given or the picture's size is used.
  std::unique_ptr<Bitmap> RenderToBitmap(Size size) override;
  bool IsOriginClean() override;

  WideView GetInputContextName() const override { return u"SVG Image"; }
  bool OnInputAction(InputAction& action) override;
  /// Losing the focus ends the text selection of the drawing, unless the view that shows it takes the focus for a
  /// press, which deals with the selection itself.
  void OnFocusLost(InputContext* new_context, InputContext* old_context, FocusReason reason) override;
  /// Takes the keyboard focus, as a child of the view that shows the drawing.
  void Focus();

 private:
  void OnAreaRendered(SvgCanvas& canvas, const Rect& area) override;
  void OnInvalidate(SvgCanvas& canvas, const Rect& area) override;
  void OnFinished() override;
  void OnAborted(Status status) override;

  FramesDocument* ShownIn() const;
  /// Null when the root has no document to be computed in.
  const LayoutProperties* ComputeRootStyle();
  SvgDocumentManager* FindManager() const;
  /// The view box of the root, when it has one that is not empty.
  std::optional<Size> GetViewBoxSize() const;

  /// Where the render job stands for this picture.
  enum class RenderState : uint8_t {
    Idle,
    /// A run goes on in slices; paints show the last complete picture meanwhile.
    Rendering,
    /// A run finished between paints; the next paint shows it.
    AreaReady,
  };
  /// A paint call under way: the device, the box that the whole picture fills, and the part being painted, in the
  /// job's pixels.
  struct PaintCall {
    PaintDevice& device;
    Rect viewport;
    Rect area;
  };
  /// Copies what the job shows of `area` onto the device.
  void Blit(const PaintCall& call, SvgRenderJob& job, const Rect& area);
  void BlitPiece(const PaintCall& call, SvgRenderJob& job, const Rect& area, Bitmap& bitmap);
  /// Shows again what paints asked for while the job was busy.
  void Flush();

  SvgDocumentContext& document_;
  SvgDocumentManager* manager_;
  std::unique_ptr<LayoutProperties> root_style_;
  RenderState render_state_ = RenderState::Idle;
  /// What paints asked for that the job did not draw, in the job's pixels.
  Rect pending_;
  const PaintCall* painting_ = nullptr;
};

}  // namespace torvi
