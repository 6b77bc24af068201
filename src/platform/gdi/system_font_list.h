#pragma once

#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/device_font.h"

namespace torvi::platform {

enum class FamilyClass { SansSerif, Serif, Other };
enum class StockFace { Serif, SansSerif, Cursive, Fantasy, Monospace };

/// An installed font family. All of this is known without opening a font file.
struct FontFamily {
  static constexpr int kColumnSize = 16;

  /// Whether the family has any character in the range, taken in whole columns.
  bool HasCharactersIn(char16_t first, char16_t last) const;

  std::u16string name;
  FamilyClass family_class = FamilyClass::Other;
  bool fixed_pitch = false;
  bool has_regular = false;
  bool has_bold = false;
  bool has_italic = false;
  std::bitset<0x10000 / kColumnSize> columns;  ///< The columns of the code charts in which it has characters.
};

/// The class of a family by its name; a family of fixed pitch is of neither class, unless it is a Japanese system face.
FamilyClass ClassOfFamily(std::u16string_view name, bool fixed_pitch);

/// The quality that the device's settings ask of text: their "FontQuality" where it is set (a number past the known
/// ones asking for stripes), else grey smoothing where the system's font smoothing is switched on, else stripes.
FontQuality ReadFontQuality();

/// The fonts of the device, listed once per process. Family 0 is the default sans-serif one. Safe on any thread.
class SystemFontList {
 public:
  static SystemFontList& Get();
  ~SystemFontList();

  /// What every face is opened with, read from the settings once, when the list is made.
  FontQuality Quality() const;
  size_t CountFonts() const;
  const FontFamily& GetFontInfo(size_t family) const;
  /// By name, without regard to case. Stock names such as "Tahoma" or "Times New Roman" find their stand-ins.
  std::optional<size_t> FindFamily(std::u16string_view name) const;
  size_t StockFamily(StockFace face) const;

  /// Installs the font file at a device path, unless it lies directly in the device's system folder or in a folder of
  /// the system's fonts, where it is installed already. The engine sees the families that were there when it started.
  bool AddFontFile(std::string_view path);

  /// The family's face that comes nearest to `style`; null when it cannot be read.
  FontFace* OpenFace(size_t family, FontStyle style);
  /// The face of the first family that has `character`.
  FontFace* OpenFaceWith(char32_t character, FontStyle style);

 private:
  SystemFontList();

  struct Catalogue;
  std::unique_ptr<Catalogue> catalogue_;
};

}  // namespace torvi::platform
