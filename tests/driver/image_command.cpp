/*
 * Decodes an image file and writes its first frame as a PAM picture with alpha. DecodeImage picks
 * a decoder by the file's leading content and gives it a FirstFrame as its listener. The decoder
 * reports the size, then frames and their lines, which FirstFrame gathers in one pixel buffer for
 * WritePam.
 */
#include <fstream>
#include <iterator>
#include <vector>

#include "driver/command.h"
#include "driver/running_engine.h"
#include "images/decoders/image_decoder_factory.h"
#include "images/pixel_format.h"

namespace torvi::driver {
namespace {

/// Keeps the first frame at the depth that the decoder delivers.
class FirstFrame final : public ImageDecoderListener {
 public:
  bool OnInitMainFrame(Size size) override {
    size_ = size;
    pixels_.resize(static_cast<size_t>(size.width) * size.height);
    return true;
  }

  void OnNewFrame(const ImageFrameData& frame) override {
    ++frames_;
    origin_ = frame.rect.Origin();
    palette_.assign(frame.palette.begin(), frame.palette.end());
    // Filled up to 256 entries, so that any 8-bit index finds a colour even when the frame brings
    // a shorter palette.
    palette_.resize(256, kOpaqueBlack);
  }

  void OnLineReady(std::span<const uint32_t> pixels, int line) override {
    // A frame may reach past the picture, so the row is clipped to it: 10 pixels from x=5 in a
    // picture 12 wide keep 7.
    const Rect row =
        Rect{origin_.x, origin_.y + line, static_cast<int>(pixels.size()), 1}.Intersection(Rect::At({}, size_));
    // Lines of later frames are dropped here. The size_t factor comes first so that the offset is
    // not computed in int, which a large picture could overflow.
    if (frames_ == 1) std::copy_n(pixels.begin(), row.width, pixels_.begin() + size_t{1} * row.y * size_.width + row.x);
  }

  void OnIndexedLineReady(std::span<const uint8_t> indices, int line, int) override {
    std::vector<Pixel> pixels;
    for (const uint8_t index : indices) pixels.push_back(palette_[index]);
    OnLineReady(pixels, line);
  }

  /// A row at a time, so that the picture is not held twice.
  bool WritePam(const std::string& path) const {
    std::ofstream file(path, std::ios::binary);
    file << "P7\nWIDTH " << size_.width << "\nHEIGHT " << size_.height
         << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::string row;
    // An image of zero width has no pixels, so the loop does not start, and the step of 0 cannot
    // make it endless.
    for (size_t at = 0; at < pixels_.size(); at += static_cast<size_t>(size_.width)) {
      row.clear();
      for (const Pixel p : std::span(pixels_).subspan(at, static_cast<size_t>(size_.width)))
        row += {char(RedOf(p)), char(GreenOf(p)), char(BlueOf(p)), char(AlphaOf(p))};
      file << row;
    }
    // Flushing first brings out write errors that buffering would otherwise hide until the file
    // closes.
    return file.flush().good();
  }

 private:
  Size size_;
  Point origin_;
  int frames_ = 0;
  std::vector<Pixel> palette_;
  std::vector<Pixel> pixels_;
};

ExitCode DecodeImage(Arguments arguments) {
  if (arguments.size() != 2) return ExitCode::BadUsage;
  std::ifstream file(arguments[0], std::ios::binary);
  if (!file) return Refuse("the file cannot be read");
  const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(file), {});
  // The device's memory limits, which also bound a picture in a page.
  const RunningEngine engine(EngineScope::Documents);

  const ImageDecoderFactory* factory = nullptr;
  if (SniffType(bytes, ContentType::Undetermined, factory) != SniffResult::Yes)
    return Refuse("not a known image format");
  FirstFrame frame;
  const Status status = factory->CreateImageDecoder(frame)->DecodeData(bytes, false).status;
  if (IsError(status)) return Refuse(status == STATUS_NO_MEMORY ? "the image is too large" : "the image is damaged");
  return frame.WritePam(arguments[1]) ? ExitCode::Success : Refuse("the picture cannot be written");
}

const Command kImage("image", "FILE OUT.pam", DecodeImage);

}  // namespace
}  // namespace torvi::driver
