// Plain RGBA pixel data for scripts: ImageData and its byte array, getImageData and putImageData.
#pragma once

#include <cstdint>
#include <memory>

#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"
#include "dom/threads/es_async_interface.h"

namespace torvi {

/// width × height × 4 bytes, red first, rows top to bottom, not premultiplied.
class DomCanvasPixelArray final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::CanvasPixelArray;

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess& access) override;

  uint8_t* bytes() { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  friend class DomImageData;
  DomCanvasPixelArray(std::unique_ptr<uint8_t[]> bytes, size_t size) : bytes_(std::move(bytes)), size_(size) {}

  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_;
};

class DomImageData final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::ImageData;

  /// The bytes are not cleared. Null when memory runs out, and for a byte count beyond 32 bits.
  static DomImageData* Make(DomRuntime& runtime, uint32_t width, uint32_t height);
  /// The window's ImageData (width, height), called or constructed.
  static void InstallConstructor(DomObject& window);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  DomCanvasPixelArray& data() const { return *data_; }

 private:
  DomImageData(uint32_t width, uint32_t height, DomCanvasPixelArray& data)
      : width_(width), height_(height), data_(&data) {}

  uint32_t width_;
  uint32_t height_;
  DomCanvasPixelArray* data_;  ///< Kept alive by the trace.
};

// The 2D context's pixel methods.

/// Turns an object that only looks like pixel data into an ImageData, by a script in a thread of its own that
/// runs before the calling script goes on; putImageData is then made again with this as its restart state.
class DomImageDataConverter final : public DomObject, public EsAsyncResultCallback {
 public:
  DomImageDataConverter(int dx, int dy) : dx_(dx), dy_(dy) {}

  Status HandleResult(Source, Outcome outcome, const EsExportedValue& value) override;
  void GCTrace(EsHeap& heap) override;

  int dx() const { return dx_; }
  int dy() const { return dy_; }
  bool failed() const { return failed_; }
  DomImageData* result() const;

 private:
  int dx_, dy_;
  bool failed_ = false;
  EsObject* result_ = nullptr;
};

}  // namespace torvi
