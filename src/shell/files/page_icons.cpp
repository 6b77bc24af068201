#include "shell/files/page_icons.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/files/device.h"
#include "platform/files/file_system.h"
#include "shell/files/address_parts.h"
#include "shell/files/paths.h"

namespace torvi {
namespace {

constexpr size_t kWordSize = 4;
constexpr size_t kHeaderWords = 2;
constexpr uint64_t kMaxFileSize = (kHeaderWords + 512 * 512) * kWordSize;
constexpr size_t kMaxPathLength = 260;

WideString IconFolder() { return CombinePath(kProgramDataFolder, u"images"); }

/// The file as little-endian words; none when it cannot be read.
std::vector<uint32_t> ReadWords(WideView path) {
  platform::File file;
  if (IsError(file.Open(platform::ToHostPath(ToUtf8(path)), {.read = true})) || file.Length() > kMaxFileSize) return {};
  std::vector<uint8_t> bytes(file.Length());
  size_t count = 0;
  if (IsError(file.Read(bytes, count))) return {};
  std::vector<uint32_t> words(count / kWordSize);
  for (size_t i = 0; i < words.size() * kWordSize; ++i) words[i / kWordSize] |= uint32_t{bytes[i]} << i % kWordSize * 8;
  return words;
}

struct IconPixels {
  Size size;
  std::vector<uint32_t> words;
};

/// The icon file of the page; none when it is missing or its pixels are not all there.
std::optional<IconPixels> ReadIcon(WideView address) {
  std::vector<uint32_t> words = ReadWords(PageIconPath(address));
  if (words.size() <= kHeaderWords || uint64_t{words[0]} * words[1] != words.size() - kHeaderWords) return {};
  const Size size{static_cast<int>(words[0]), static_cast<int>(words[1])};
  words.erase(words.begin(), words.begin() + kHeaderWords);
  return IconPixels{size, std::move(words)};
}

}  // namespace

WideString PageIconPath(WideView address) {
  WideString name(SplitAddress(address).host);
  std::ranges::replace(name, u'\\', u'_');
  if (IconFolder().size() + 1 + name.size() + WideView(u".ico").size() > kMaxPathLength) return {};
  name = SafeFileName(name, u"");
  return name.empty() ? WideString() : CombinePath(IconFolder(), name + u".ico");
}

void SavePageIcon(WideView address, const ZupoPageIcon& icon) {
  const WideString path = PageIconPath(address);
  if (path.empty()) return;
  std::vector<uint8_t> bytes;
  const auto append = [&bytes](uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
  };
  append(icon.size.width);
  append(icon.size.height);
  std::ranges::for_each(icon.pixels, append);

  IgnoreStatus(platform::MakeHostFolders(platform::ToHostPath(ToUtf8(IconFolder()))));
  platform::File file;
  if (IsOk(file.Open(platform::ToHostPath(ToUtf8(path)), {.write = true, .create = true, .truncate = true})))
    IgnoreStatus(file.Write(bytes));
}

platform::Picture LoadPageIcon(WideView address, Size size) {
  const std::optional<IconPixels> pixels = ReadIcon(address);
  if (!pixels) return {};
  const platform::Picture icon(pixels->size, pixels->words);
  return size.IsEmpty() || size == icon.GetSize() ? icon : icon.Scaled(size);
}

platform::Picture LoadPageIconFramed(WideView address, Size frame) {
  constexpr int kMargin = 8;
  constexpr int kWidestMarginedFrame = 40;
  constexpr int kLargestIcon = 32;
  if (frame.width <= kMargin || frame.height <= 0) return {};
  const int inner = frame.width <= kWidestMarginedFrame ? frame.width - kMargin : kLargestIcon;
  std::optional<IconPixels> icon = ReadIcon(address);
  if (!icon) return {};
  const Size inner_size{inner, inner};
  if (icon->size != inner_size) {
    std::vector<uint32_t> scaled(static_cast<size_t>(inner) * inner);
    BoxFilterScale(scaled, inner_size, icon->words, icon->size);
    icon = IconPixels{inner_size, std::move(scaled)};
  }
  std::vector<uint32_t> framed(static_cast<size_t>(frame.width) * frame.height);
  const Point corner{(frame.width - inner) / 2, (frame.height - inner) / 2};
  for (int y = std::max(0, -corner.y); y < inner && corner.y + y < frame.height; ++y)
    for (int x = 0; x < inner; ++x)
      framed[static_cast<size_t>(corner.y + y) * frame.width + corner.x + x] = icon->words[size_t(y) * inner + x];
  return platform::Picture(frame, framed);
}

void BoxFilterScale(std::span<uint32_t> destination, Size destination_size, std::span<const uint32_t> source,
                    Size source_size) {
  if (destination_size.IsEmpty() || source_size.IsEmpty()) return;
  // The step as 16.16 fixed point.
  const auto step = static_cast<int64_t>(static_cast<double>(source_size.width) / destination_size.width * 65536.0);
  const auto source_at = [&](int column, int row) -> std::optional<uint32_t> {
    const int64_t x = step * column >> 16, y = step * row >> 16;
    if (column < 0 || row < 0 || x >= source_size.width || y >= source_size.height) return std::nullopt;
    return source[static_cast<size_t>(y) * source_size.width + static_cast<size_t>(x)];
  };
  for (int row = 0; row < destination_size.height; ++row) {
    for (int column = 0; column < destination_size.width; ++column) {
      uint32_t sums[4] = {};
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (const std::optional<uint32_t> pixel = source_at(column + dx, row + dy))
            for (int channel = 0; channel < 4; ++channel) sums[channel] += *pixel >> (8 * channel) & 0xFF;
      uint32_t averaged = 0;
      for (int channel = 0; channel < 4; ++channel) averaged |= sums[channel] / 9 << (8 * channel);
      destination[static_cast<size_t>(row) * destination_size.width + static_cast<size_t>(column)] = averaged;
    }
  }
}

}  // namespace torvi
