#include "shell/files/page_icons.h"

#include <algorithm>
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

}  // namespace

// Each page has its own icon: a site may give its pages different ones, and a page that declares none has none.
WideString PageIconPath(WideView address) {
  const AddressParts parts = SplitAddress(address.substr(0, address.find(u'#')));
  WideString name(parts.host);
  if (!name.empty()) name += u'.';
  name += parts.path;
  std::ranges::replace_if(
      name, [](char16_t c) { return c == u'\\' || c == u'/'; }, u'_');
  const WideString folder = IconFolder();
  // A longer name is not cut, since two pages would then share a file.
  if (folder.size() + 1 + name.size() + WideView(u".ico").size() > kMaxPathLength) return {};
  name = SafeFileName(name, u"");
  return name.empty() ? WideString() : CombinePath(folder, name + u".ico");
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
  const std::vector<uint32_t> words = ReadWords(PageIconPath(address));
  if (words.size() <= kHeaderWords || uint64_t{words[0]} * words[1] != words.size() - kHeaderWords) return {};
  const platform::Picture icon({static_cast<int>(words[0]), static_cast<int>(words[1])},
                               std::span(words).subspan(kHeaderWords));
  return size.IsEmpty() || size == icon.GetSize() ? icon : icon.Scaled(size);
}

}  // namespace torvi
