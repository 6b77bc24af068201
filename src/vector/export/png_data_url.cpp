/*
 * Builds a data URL by pulling PNG blocks from the stream encoder and appending their base64
 * letters at once, so the binary PNG is never held whole. The loop in Encode supplies a new bitmap
 * row whenever the encoder asks for one. The text grows in a local string that reaches the caller
 * only on success.
 */
#include "vector/export/png_data_url.h"

#include <memory>
#include <new>
#include <span>

#include "images/bitmap.h"
#include "text/encodings/base64.h"
#include "vector/export/png_stream_encoder.h"

namespace torvi {
namespace {

/// Base64 of a stream that arrives in blocks (RFC 4648 §4): groups of three bytes, the one or two left over carried
/// into the next block, padding only at the end.
class Base64Writer {
 public:
  explicit Base64Writer(WideString& text) : text_(text) {}

  void Write(std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) {
      // Earlier bytes end up higher: 1, 2, 3 gather as 0x010203.
      group_ = group_ << 8 | byte;
      if (++count_ < 3) continue;
      Emit(4);
      group_ = 0;
      count_ = 0;
    }
  }
  void Finish() {
    if (count_ == 0) return;
    const int letters = count_ + 1;
    // Moves the leftover bytes to the top of the 24 bits. A single 0xFF becomes 0xFF0000 and gives
    // two letters and two padding signs.
    group_ <<= 8 * (3 - count_);
    Emit(letters);
    text_.append(static_cast<size_t>(4 - letters), u'=');
  }

 private:
  void Emit(int letters) {
    // The shifts are 18, 12, 6 and 0, so the highest six bits come out first.
    for (int i = 0; i < letters; ++i) text_.push_back(static_cast<char16_t>(Base64Letter(group_ >> (18 - 6 * i))));
  }

  WideString& text_;
  uint32_t group_ = 0;
  int count_ = 0;
};

Status Encode(const Bitmap& bitmap, WideString& text) {
  const int width = bitmap.Width(), height = bitmap.Height();
  std::unique_ptr<Pixel[]> row(new (std::nothrow) Pixel[static_cast<size_t>(width)]);
  if (!row) return STATUS_NO_MEMORY;
  PngEncoderInput input;
  input.Init();
  input.with_alpha = true;
  input.width = width;
  input.height = height;
  input.row_pixels = row.get();
  const std::span<Pixel> pixels(row.get(), static_cast<size_t>(width));
  bitmap.GetLine(pixels, 0);
  Base64Writer writer(text);
  for (;;) {
    PngOutput output;
    const PngStep step = PngStreamEncoder::Step(input, &output);
    // Output is taken before the step is looked at, because the Finished step carries the closing
    // chunk too.
    if (output.length) writer.Write({output.data, output.length});
    switch (step) {
      case PngStep::Finished: writer.Finish(); return STATUS_OK;
      case PngStep::CallAgain: break;
      case PngStep::NextRow:
        if (++input.row_index >= height) return STATUS_ERROR;
        bitmap.GetLine(pixels, input.row_index);
        break;
      case PngStep::OutOfMemory: return STATUS_NO_MEMORY;
      case PngStep::Error: return STATUS_ERROR;
    }
  }
}

}  // namespace

Status EncodePngDataUrl(const Bitmap& bitmap, WideString* text) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return STATUS_ERROR;
  // Growing the string can throw, unlike the encoder, which reports its failures as steps.
  try {
    WideString built = u"data:image/png;base64,";
    RETURN_IF_ERROR(Encode(bitmap, built));
    *text = std::move(built);
    return STATUS_OK;
  } catch (const std::bad_alloc&) {
    return STATUS_NO_MEMORY;
  }
}

}  // namespace torvi
