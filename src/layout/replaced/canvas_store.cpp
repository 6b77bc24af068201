#include "layout/replaced/canvas_store.h"

#include "display/paint_device.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "images/bitmap.h"
#include "vector/canvas/canvas_context_2d.h"
#include "vector/export/png_data_url.h"
#include "vector/vector_renderer.h"

namespace torvi {
namespace {

constexpr int kCanvasQuality = 4;
constexpr int64_t kMaxCanvasBytes = int64_t{1} << 30;

/// The pixels that drawing changes live in the render target; the bitmap that is painted is refreshed from them
/// lazily, once per paint.
class CanvasStore final : public CanvasBackend {
 public:
  explicit CanvasStore(HtmlElement& element) : element_(&element) {}
  ~CanvasStore() override {
    // Scripts may hold the context longer: it then draws nothing.
    if (!context_) return;
    context_->Detach();
    context_->Release();
  }
  CanvasStore(const CanvasStore&) = delete;
  CanvasStore& operator=(const CanvasStore&) = delete;

  Size GetSize() const override {
    if (bitmap_) return bitmap_->GetSize();
    const auto side = [&](HtmlAttr attr, int fallback) {
      const int value = element_->GetNumberAttr(attr);
      return value > 0 ? value : fallback;
    };
    return {side(HtmlAttr::Width, kDefaultCanvasSize.width), side(HtmlAttr::Height, kDefaultCanvasSize.height)};
  }

  Status Resize(Size size) override { return ResizeTo(size); }

  CanvasContext2D* GetContext2D() override {
    if (context_) return context_;
    auto* context = new (std::nothrow) CanvasContext2D(this, &renderer_);
    if (!context) return nullptr;
    if (target_ && IsError(context->SetTarget(target_.get()))) {
      context->Release();
      return nullptr;
    }
    context_ = context;
    return context_;
  }

  void BindTo(HtmlElement& element) override { element_ = &element; }

  void Invalidate(LogicalDocument* document, PaintDevice* device) override {
    if (bitmap_) bitmap_current_ = IsOk(target_->CopyToBitmap(*bitmap_, 0, 0, 0, 0, 0, 0));
    if (GetUpdatesLocked() || !document || !device || !document->root()) return;
    if (document->root() != element_ && !document->root()->IsAncestorOf(element_)) return;
    if (const auto rect = document->GetElementRect(*element_)) device->Invalidate(*rect, true);
  }

  Status ExportDataUrl(WideString* text) override {
    if (!bitmap_) RETURN_IF_ERROR(ResizeTo(GetSize()));
    // Drawing since the last paint has not reached the bitmap yet.
    bitmap_current_ = false;
    const Bitmap* bitmap = GetBitmap();
    if (!bitmap) return STATUS_ERROR;
    return EncodePngDataUrl(*bitmap, text);
  }

  void Paint(PaintDevice& device, const Rect& rect) override {
    if (const Bitmap* bitmap = GetBitmap()) device.BlitImage(*bitmap, bitmap->Bounds(), rect);
  }

  std::unique_ptr<AttrObject> Clone() const override {
    auto copy = std::make_unique<CanvasStore>(*element_);
    // A copy has the size but none of the drawing.
    if (bitmap_ && IsError(copy->ResizeTo(bitmap_->GetSize()))) return nullptr;
    return copy;
  }

 private:
  /// Out of memory keeps the old bitmap and target in use.
  Status ResizeTo(Size size) {
    if (size.width < 0 || size.height < 0) return STATUS_BAD_ARGUMENT;
    if (context_) {
      context_->ResetState();
      context_->BeginPath();
    }
    if (bitmap_ && bitmap_->GetSize() == size) {
      ClearTarget();
      return STATUS_OK;
    }
    // The target's pixels stay within 30 bits of bytes; a bitmap for a larger store is not even tried.
    if (int64_t{size.width} * size.height * 4 >= kMaxCanvasBytes) return STATUS_NO_MEMORY;
    std::unique_ptr<Bitmap> bitmap = Bitmap::Create(size);
    if (!bitmap) return STATUS_NO_MEMORY;
    VectorRenderer renderer;
    RETURN_IF_ERROR(renderer.Init(size.width, size.height, kCanvasQuality));
    std::unique_ptr<VectorBufferTarget> target;
    RETURN_IF_ERROR(renderer.CreateTarget(size.width, size.height, &target));
    // Only now that nothing can fail does the store let go of its old pixels.
    renderer_ = std::move(renderer);
    bitmap_ = std::move(bitmap);
    target_ = std::move(target);
    ClearTarget();
    return context_ ? context_->SetTarget(target_.get()) : STATUS_OK;
  }

  void ClearTarget() {
    renderer_.SetRenderTarget(target_.get());
    renderer_.ClearRect(0, 0, target_->GetWidth(), target_->GetHeight(), 0);
    bitmap_current_ = false;
  }

  const Bitmap* GetBitmap() override {
    if (!bitmap_) return nullptr;
    if (!bitmap_current_) bitmap_current_ = IsOk(target_->CopyToBitmap(*bitmap_, 0, 0, 0, 0, 0, 0));
    return bitmap_.get();
  }

  HtmlElement* element_;  ///< Owns this store through its attribute.
  VectorRenderer renderer_;
  std::unique_ptr<Bitmap> bitmap_;
  std::unique_ptr<VectorBufferTarget> target_;
  bool bitmap_current_ = false;
  CanvasContext2D* context_ = nullptr;  ///< Holds one reference.
};

}  // namespace

std::unique_ptr<CanvasBackend> CreateCanvasStore(HtmlElement& canvas) { return std::make_unique<CanvasStore>(canvas); }

}  // namespace torvi
