#include "images/decoders/image_decoder_factory.h"

#include <algorithm>
#include <optional>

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

/// In the order of sniffing: the weakest signature comes last.
constexpr ImageDecoderFactory kFactories[] = {
    {ContentType::Gif, 6, IsGif, Create<GifDecoder>},
    {ContentType::Jpeg, 2, [](Bytes data) { return StartsWith(data, "\xFF\xD8"); }, Create<JpegDecoder>},
    {ContentType::Png, 8, [](Bytes data) { return StartsWith(data, kPngSignature); }, Create<PngDecoder>, ReadPngSize},
    {ContentType::Icon, 4, [](Bytes data) { return StartsWith(data, "\0\0\1\0"sv); }, Create<IcoDecoder>},
    {ContentType::Bmp, 2, [](Bytes data) { return StartsWith(data, "BM"); }, Create<BmpDecoder>},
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
