#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/containers/ref.h"
#include "foundation/files/file_object.h"
#include "foundation/strings/wide_string.h"
#include "svg/text/svg_document_font.h"
#include "svg/values/svg_path.h"

namespace torvi {

struct FontAttributes;

/// One glyph of a built-in font, in font units with y pointing up.
struct SvgGlyph {
  Ref<SvgPathValue> outline;
  char16_t code = 0;
  float advance = 0;
};

/// Finds the glyphs of one font file: an index of where each glyph's data lies, read once, and the last 40 glyphs
/// read, replaced in turn.
class SvgGlyphIndex {
 public:
  static constexpr size_t kCacheSize = 40;

  /// Reads the glyph records' index from the file's current position.
  [[nodiscard]] Status ReadIndex(FileObject& file);
  /// Null when the font has no glyph for the code, or when its data cannot be read now.
  const SvgGlyph* Lookup(FileObject& file, char16_t code);
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    uint64_t position = 0;  ///< Of the glyph's data after its code.
    char16_t code = 0;
  };
  struct CachedGlyph {
    char16_t code = 0;
    std::unique_ptr<SvgGlyph> glyph;
  };

  static std::unique_ptr<SvgGlyph> ReadGlyph(FileObject& file, const Entry& entry, Status& status);

  std::vector<Entry> entries_;
  std::array<CachedGlyph, kCacheSize> cache_;
  size_t next_slot_ = 0;
};

/// One of the six built-in outline fonts that SVG text is drawn with when no font of the document applies. The file
/// stays open while the font lives, and glyphs are read when first asked for.
class SvgFontFile final : public SvgGlyphFont {
 public:
  /// `name` is in the program's resources. STATUS_ERROR for a file of another format or version, or cut short.
  [[nodiscard]] static Status Open(WideView name, std::unique_ptr<SvgFontFile>& font);

  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  uint32_t line_height() const { return line_height_; }
  const WideString& first_name() const { return first_name_; }
  size_t glyph_count() const { return index_.size(); }

  /// The glyph of the code, or the missing glyph.
  const SvgGlyph& GetGlyph(char16_t code);
  float Advance(char16_t code) { return GetGlyph(code).advance; }
  /// The width of a run in font units: the furthest that any glyph reaches, with `spacing` added after each glyph
  /// and the pen never going back before the start.
  int GetTextWidth(WideView text, float spacing);
  /// A copy of the outline of the glyph at `index`, its advance, and the index moved on by one. STATUS_BAD_ARGUMENT
  /// past the end.
  [[nodiscard]] Status NextGlyph(WideView text, size_t& index, float& advance, Ref<SvgPathValue>& outline);
  /// The same in either direction: the built-in glyphs have no vertical advances of their own.
  [[nodiscard]] Status NextGlyph(WideView text, size_t& index, bool, float& advance,
                                 Ref<SvgPathValue>& outline) override {
    return NextGlyph(text, index, advance, outline);
  }

 private:
  SvgFontFile() = default;
  [[nodiscard]] Status Read();
  void MakeMissingGlyph();

  FileObject file_;
  uint32_t line_height_ = 0;
  float ascent_ = 0;
  float descent_ = 0;
  WideString first_name_;
  WideString second_name_;
  SvgGlyph missing_glyph_;
  SvgGlyphIndex index_;
};

/// The six built-in fonts: monospace, serif and sans-serif, each normal and bold. They are loaded once, on first use.
class SvgFontSet {
 public:
  enum class Face : uint8_t { Monospace, Serif, SansSerif };

  /// Opens the files in turn and stops at the first that fails, keeping those opened before it. Runs once; later
  /// calls answer the first outcome.
  [[nodiscard]] Status Load();
  /// Null unless every file loaded.
  SvgFontFile* Choose(Face face, bool bold) const;
  /// The file for a font request: the face by the kind of the platform font it names, bold from weight 6 up.
  SvgFontFile* Choose(const FontAttributes& request) const;
  void Free();

 private:
  /// Normal faces first, in the order of Face, then the bold ones.
  std::array<std::unique_ptr<SvgFontFile>, 6> files_;
  bool load_attempted_ = false;
  bool loaded_ = false;
  Status load_status_ = STATUS_OK;
};

}  // namespace torvi
