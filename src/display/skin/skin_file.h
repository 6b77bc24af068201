#pragma once

#include <bitset>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "display/skin/skin_element.h"
#include "foundation/files/zip_archive.h"
#include "images/image_data_source.h"
#include "prefs/files/prefs_section.h"

namespace torvi {

class Bitmap;

/// `source` scaled to `size` by bilinear interpolation of each channel, transparent pixels taking the colour of their
/// visible neighbours. Null without memory.
std::unique_ptr<Bitmap> ScaleBitmapBilinear(const Bitmap& source, Size size);

/// One skin: an archive with "skin.ini" and the images that this names, or an ini file alone. Elements are read, and
/// images decoded, when they are first asked for.
class SkinFile {
 public:
  /// Null for a file that cannot be read, and for a skin that needs another system's controls.
  static std::unique_ptr<SkinFile> Load(WideView path, int scale_percent);

  SkinElement* FindElement(std::string_view name, SkinVariant variant);
  /// Forgets every element and image; the elements tell their listeners, which look them up again when they need them.
  void Flush();
  std::optional<int> ReadInt(WideView section, WideView key) const;
  /// None unless the value is all decimal digits.
  std::optional<int> ReadDecimal(WideView section, WideView key) const;
  std::optional<CssColor> ReadColor(WideView section, WideView key) const;

 private:
  /// An image, which stays decoded.
  struct CachedImage : ImageListener {
    ~CachedImage() override { image.DecVisible(*this); }

    ByteVector bytes;
    std::optional<MemoryImageSource> source;
    Image image;
  };

  std::optional<WideView> Read(WideView section, WideView key) const;
  static constexpr size_t kStateCombinations = 256;

  /// The combinations of states for which the file has a section, an image or a box of `name`.
  std::bitset<kStateCombinations> DescribedStates(WideView name) const;
  std::unique_ptr<SkinElement> LoadElement(WideView name);
  /// False when the skin does not describe `name`. `ancestors` are the sections that led here.
  bool LoadEntry(SkinStateEntry& entry, WideView name, std::vector<WideView>& ancestors);
  void LoadSection(SkinStateEntry& entry, WideView section, std::vector<WideView>& ancestors);
  void LoadMetrics(SkinStateEntry& entry, WideView section) const;
  void LoadImageLine(SkinStateEntry& entry, WideView line);
  Image GetImage(WideView path, bool scalable, SkinStates state);

  ZipArchive archive_;
  PrefsSectionMap ini_;
  int scale_percent_ = 100;
  int sections_left_ = 0;  ///< Bounds the work for one element, whose clones and children may multiply.
  std::unordered_map<WideString, CachedImage> images_;
  std::unordered_map<std::string, std::unique_ptr<SkinElement>> elements_;  ///< Null for a known miss.
};

}  // namespace torvi
