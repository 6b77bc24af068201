#include "images/decoders/image_decoder_factory.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "foundation/status.h"
#include "foundation/strings/ascii.h"
#include "images/decoders/bmp_decoder.h"
#include "images/decoders/decoder_input.h"
#include "images/decoders/gif_decoder.h"
#include "images/decoders/ico_decoder.h"
#include "images/decoders/jpeg_decoder.h"
#include "images/decoders/png_decoder.h"
#include "images/decoders/wbmp_decoder.h"

namespace torvi {
namespace {

using namespace std::string_view_literals;
using Bytes = std::span<const uint8_t>;

/// Stops a decoder as soon as it knows the size.
struct ImageSizeProbe final : ImageDecoderListener {
  bool OnInitMainFrame(Size found) override {
    size = found;
    return false;
  }

  std::optional<Size> size;
};

template <class Decoder>
std::unique_ptr<ImageDecoder> Create(ImageDecoderListener& listener) {
  return std::make_unique<Decoder>(listener);
}

bool StartsWith(Bytes data, std::string_view signature) { return DecoderInput(data).Matches(0, signature); }

bool IsGif(Bytes data) {
  return StartsWith(data, "GIF") && IsAsciiDigit(data[3]) && IsAsciiDigit(data[4]) && data[5] >= 'A' && data[5] <= 'z';
}

/// The format has no signature, so the whole header has to make sense.
bool IsWbmp(Bytes data) {
  if (!StartsWith(data, "\0\0"sv)) return false;
  ImageSizeProbe probe;
  WbmpDecoder(probe).DecodeData(data, true);
  return probe.size.has_value();
}

/// The header chunk's width and height; the rest of the header is the decoder's to judge.
SniffResult ReadPngSize(Bytes data, Size& size) {
  constexpr size_t kWidthAt = 16, kHeightAt = 20;
  if (data.size() < kHeightAt + 4) return SniffResult::NeedMoreData;
  const DecoderInput header(data);
  const auto width = static_cast<int32_t>(header.Big32(kWidthAt));
  const auto height = static_cast<int32_t>(header.Big32(kHeightAt));
  if (width <= 0 || height <= 0) return SniffResult::No;
  size = {width, height};
  return SniffResult::Yes;
}

/// The first frame's size as the decoder places it, or, when the bytes so far do not reach a frame or are broken
/// there, the logical screen size from the header: a picture whose frames do not decode still takes its room.
SniffResult ReadGifSize(Bytes data, Size& size) {
  constexpr size_t kScreenWidthAt = 6, kScreenHeightAt = 8;
  if (data.size() < kScreenHeightAt + 2) return SniffResult::NeedMoreData;
  const DecoderInput header(data);
  size = {header.Little16(kScreenWidthAt), header.Little16(kScreenHeightAt)};
  ImageSizeProbe probe;
  const Status status = TrapFrame::Run([&] { return GifDecoder(probe).DecodeData(data, false).status; });
  if (IsError(status)) return SniffResult::Yes;
  if (!probe.size || probe.size->width <= 0 || probe.size->height <= 0) return SniffResult::NeedMoreData;
  size = *probe.size;
  return SniffResult::Yes;
}

/// The size fields of the info header: 16-bit in the short header of 12 bytes, signed 32-bit from 40 bytes on, where
/// a negative height is a picture stored top down.
SniffResult ReadBmpSize(Bytes data, Size& size) {
  constexpr size_t kHeaderSizeAt = 14, kWidthAt = 18, kShortHeightAt = 20, kHeightAt = 22, kLongHeader = 40;
  if (data.size() < kHeightAt + 4) return SniffResult::NeedMoreData;
  const DecoderInput header(data);
  int64_t width = 0, height = 0;
  if (header.Little32(kHeaderSizeAt) < kLongHeader) {
    width = header.Little16(kWidthAt);
    height = header.Little16(kShortHeightAt);
  } else {
    width = static_cast<int32_t>(header.Little32(kWidthAt));
    height = static_cast<int32_t>(header.Little32(kHeightAt));
    if (height < 0) height = -height;
  }
  if (width <= 0 || height <= 0 || height > INT32_MAX) return SniffResult::No;
  size = {static_cast<int>(width), static_cast<int>(height)};
  return SniffResult::Yes;
}

/// In the order of sniffing: the weakest signature comes last.
constexpr ImageDecoderFactory kFactories[] = {
    {ContentType::Gif, 6, IsGif, Create<GifDecoder>, ReadGifSize},
    {ContentType::Jpeg, 2, [](Bytes data) { return StartsWith(data, "\xFF\xD8"); }, Create<JpegDecoder>},
    {ContentType::Png, 8, [](Bytes data) { return StartsWith(data, kPngSignature); }, Create<PngDecoder>, ReadPngSize},
    {ContentType::Icon, 4, [](Bytes data) { return StartsWith(data, "\0\0\1\0"sv); }, Create<IcoDecoder>},
    {ContentType::Bmp, 2, [](Bytes data) { return StartsWith(data, "BM"); }, Create<BmpDecoder>, ReadBmpSize},
    {ContentType::Wbmp, 8, IsWbmp, Create<WbmpDecoder>},
};

}  // namespace

SniffResult ImageDecoderFactory::CheckType(Bytes data) const {
  if (data.size() < signature_length) return SniffResult::NeedMoreData;
  return matches_signature(data.first(signature_length)) ? SniffResult::Yes : SniffResult::No;
}

SniffResult ImageDecoderFactory::GetSize(Bytes data, Size& size) const {
  if (read_size) return read_size(data, size);
  ImageSizeProbe probe;
  const Status status = CreateImageDecoder(probe)->DecodeData(data, true).status;
  if (status == STATUS_NO_MEMORY) RaiseError(status);
  if (!probe.size) return IsError(status) ? SniffResult::No : SniffResult::NeedMoreData;
  size = *probe.size;
  return SniffResult::Yes;
}

const ImageDecoderFactory* FindFactory(ContentType type) {
  const auto* const found = std::ranges::find(kFactories, type, &ImageDecoderFactory::type);
  return found == std::end(kFactories) ? nullptr : found;
}

SniffResult SniffType(Bytes data, ContentType declared, const ImageDecoderFactory*& factory) {
  const auto check = [&](const ImageDecoderFactory* candidate) {
    const SniffResult result = candidate ? candidate->CheckType(data) : SniffResult::No;
    if (result == SniffResult::Yes) factory = candidate;
    return result;
  };
  SniffResult result = check(FindFactory(declared));
  for (const ImageDecoderFactory& candidate : kFactories) {
    if (result == SniffResult::No) result = check(&candidate);
  }
  return result;
}

}  // namespace torvi
