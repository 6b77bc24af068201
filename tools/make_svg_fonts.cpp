// make_svg_fonts FAMILY WEIGHT OUT: writes the built-in outline font that SVG text falls back on, from the system
// font that fontconfig finds for FAMILY at WEIGHT ("normal" or "bold"). Every character of the Basic Multilingual
// Plane that the font has becomes a glyph record with its advance and outline in font units, y pointing up.
//
// The file, every number big-endian, "fixed" being 16.16:
//   u16 0x4712, u16 version 1, fixed ascent, fixed descent, u32 line height (the em square, which text scales to
//   the font size),
//   u32 length + bytes of the family name, u32 length + bytes of the style name, u16 glyph count, then per glyph:
//   u16 0x0992, u32 size of what follows, u16 code unit, fixed advance, commands (u16 code and s16 coordinates:
//   0 move to x y, 1 line to x y, 2 quadratic x1 y1 x y, 3 cubic x1 y1 x2 y2 x y), u16 0x0991.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

// Under the sanitizers the font library keeps some of what it parses from its configuration out of reach of any
// pointer; that is no leak of this program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

constexpr uint16_t kMagic = 0x4712;
constexpr uint16_t kVersion = 1;
constexpr uint16_t kGlyphTag = 0x0992;
constexpr uint16_t kEndOfGlyph = 0x0991;
enum Command : uint16_t { kMoveTo = 0, kLineTo = 1, kQuadraticTo = 2, kCubicTo = 3 };

class Writer {
 public:
  void U16(uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
  }
  void U32(uint32_t value) {
    U16(value >> 16);
    U16(value & 0xFFFF);
  }
  void Fixed(double value) { U32(static_cast<uint32_t>(static_cast<int32_t>(value * 65536))); }
  void Text(const std::string& text) {
    U32(static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  void Coordinate(FT_Pos value) {
    const long clamped =
        std::max<long>(std::numeric_limits<int16_t>::min(), std::min<long>(std::numeric_limits<int16_t>::max(), value));
    U16(static_cast<uint16_t>(static_cast<int16_t>(clamped)));
  }

  std::vector<uint8_t> bytes;
};

int MoveTo(const FT_Vector* to, void* user) {
  auto& out = *static_cast<Writer*>(user);
  out.U16(kMoveTo);
  out.Coordinate(to->x);
  out.Coordinate(to->y);
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto& out = *static_cast<Writer*>(user);
  out.U16(kLineTo);
  out.Coordinate(to->x);
  out.Coordinate(to->y);
  return 0;
}

int QuadraticTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto& out = *static_cast<Writer*>(user);
  out.U16(kQuadraticTo);
  for (const FT_Vector* point : {control, to}) {
    out.Coordinate(point->x);
    out.Coordinate(point->y);
  }
  return 0;
}

int CubicTo(const FT_Vector* first, const FT_Vector* second, const FT_Vector* to, void* user) {
  auto& out = *static_cast<Writer*>(user);
  out.U16(kCubicTo);
  for (const FT_Vector* point : {first, second, to}) {
    out.Coordinate(point->x);
    out.Coordinate(point->y);
  }
  return 0;
}

std::string FindFontFile(const std::string& family, bool bold) {
  FcInit();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string path;
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  // The program asks once; letting the library go keeps the leak checker of a sanitized build quiet.
  FcFini();
  return path;
}

/// The glyph record after its tag and size: code, advance, commands. False for a character without an outline
/// that the font cannot load.
bool WriteGlyph(FT_Face face, FT_ULong code, Writer& out) {
  if (FT_Load_Char(face, code, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  out.U16(static_cast<uint16_t>(code));
  out.Fixed(static_cast<double>(face->glyph->advance.x));
  static const FT_Outline_Funcs kCommands{MoveTo, LineTo, QuadraticTo, CubicTo, 0, 0};
  if (FT_Outline_Decompose(&face->glyph->outline, &kCommands, &out) != 0) return false;
  out.U16(kEndOfGlyph);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_svg_fonts FAMILY normal|bold OUT\n");
    return 2;
  }
  const std::string path = FindFontFile(argv[1], std::strcmp(argv[2], "bold") == 0);
  FT_Library library;
  FT_Face face;
  if (path.empty() || FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "make_svg_fonts: no font for %s %s\n", argv[1], argv[2]);
    return 1;
  }

  Writer glyphs;
  uint32_t count = 0;
  FT_UInt index;
  for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0 && count < 0xFFFF;
       code = FT_Get_Next_Char(face, code, &index)) {
    if (code > 0xFFFF) break;
    if (code >= 0xD800 && code < 0xE000) continue;
    Writer record;
    if (!WriteGlyph(face, code, record)) continue;
    glyphs.U16(kGlyphTag);
    glyphs.U32(static_cast<uint32_t>(record.bytes.size()));
    glyphs.bytes.insert(glyphs.bytes.end(), record.bytes.begin(), record.bytes.end());
    ++count;
  }

  Writer file;
  file.U16(kMagic);
  file.U16(kVersion);
  file.Fixed(face->ascender);
  file.Fixed(-face->descender);
  file.U32(static_cast<uint32_t>(face->units_per_EM));
  file.Text(face->family_name ? face->family_name : "");
  file.Text(face->style_name ? face->style_name : "");
  file.U16(count);
  file.bytes.insert(file.bytes.end(), glyphs.bytes.begin(), glyphs.bytes.end());

  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return out ? 0 : 1;
}
