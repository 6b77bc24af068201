// Fonts that an SVG document defines with font, glyph, missing-glyph, hkern and vkern.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/containers/ref.h"
#include "foundation/strings/wide_string.h"
#include "platform/status_codes.h"
#include "svg/values/svg_path.h"

namespace torvi {

class HtmlElement;

/// The positional forms of Arabic glyphs, numbered as the arabic-form attribute's keywords.
enum class SvgArabicForm : uint8_t { None = 0, Initial = 1, Medial = 2, Terminal = 3, Isolated = 4 };

/// The metrics that a font-face element can give, in the order of their slots.
enum class SvgFontMetric : uint8_t {
  Ascent,
  Descent,
  HorizontalAdvance,
  VerticalAdvance,
  UnderlinePosition,
  OverlinePosition,
  StrikethroughPosition,
  UnderlineThickness,
  OverlineThickness,
  StrikethroughThickness,
  Alphabetic,
  Hanging,
  Ideographic,
  Mathematical,
  VAlphabetic,
  VHanging,
  VIdeographic,
  VMathematical,
};
inline constexpr size_t kSvgFontMetricCount = 18;

/// A font whose glyphs a text run asks for one after the other: the built-in files and the document fonts.
class SvgGlyphFont {
 public:
  virtual ~SvgGlyphFont() = default;
  /// The glyph at `index` of `text`: its advance, a copy of its outline (left as it is for a glyph without one) and
  /// `index` moved past the characters that it stands for. STATUS_BAD_ARGUMENT at or past the end.
  [[nodiscard]] virtual Status NextGlyph(WideView text, size_t& index, bool horizontal, float& advance,
                                         Ref<SvgPathValue>& outline) = 0;
  /// Whether the glyphs of the text depend on their neighbours, so that it must be laid out whole.
  virtual bool NeedsWholeText(WideView /*text*/) const { return false; }
};

/// One glyph of a document font; outline and advances are already scaled.
struct SvgGlyphEntry {
  Ref<SvgPathValue> outline;
  WideString unicode;
  WideString name;
  std::optional<float> horizontal_advance;
  std::optional<float> vertical_advance;
  SvgArabicForm arabic_form = SvgArabicForm::Isolated;
  /// The presentation form of a one-letter Arabic glyph, which text already shaped matches; 0 for none.
  char16_t presentation_form = 0;
};

/// A pair of glyph sets whose spacing an hkern or vkern element adjusts. Each side names glyphs by name (g) or by the
/// characters they stand for (u); empty lists match nothing.
struct SvgKernPair {
  std::vector<WideString> g1, g2, u1, u2;
  float amount = 0;  ///< In font units.
};

/// A font defined inside an SVG document. Every metric, advance and outline is stored multiplied by
/// scale reference / units per em, so that a font made for size 1 measures in ems.
class SvgDocumentFont final : public SvgGlyphFont {
 public:
  explicit SvgDocumentFont(float scale_reference);
  ~SvgDocumentFont() override;

  float scale_reference() const { return scale_reference_; }
  /// Stores the value and puts the default metrics back, overwriting any set before. Values of 0 or less are refused.
  void SetUnitsPerEm(float value);
  /// The value in font units, scaled.
  void SetMetric(SvgFontMetric metric, float font_units);
  float metric(SvgFontMetric metric) const { return metrics_[static_cast<size_t>(metric)]; }

  /// A glyph, with its unicode text or its name (or both). The outline and advances are in font units.
  [[nodiscard]] Status AddGlyph(WideView unicode, WideView name, const SvgPathValue* outline,
                                std::optional<float> horizontal_advance, std::optional<float> vertical_advance,
                                SvgArabicForm form);
  void SetMissingGlyph(const SvgPathValue* outline, std::optional<float> horizontal_advance,
                       std::optional<float> vertical_advance);
  [[nodiscard]] Status AddKernPair(bool horizontal, SvgKernPair pair);

  /// The first glyph, in the order they were added, that matches the text at `index`, with `index` moved past it;
  /// null when none does. An Arabic letter takes only the glyph of its position in the text.
  const SvgGlyphEntry* FindGlyph(WideView text, size_t& index) const;
  /// The scaled amount of the first pair that applies between the two glyphs.
  std::optional<float> FindKern(bool horizontal, const SvgGlyphEntry& first, const SvgGlyphEntry& second) const;
  bool HasKerning() const { return !horizontal_kerning_.empty() || !vertical_kerning_.empty(); }
  size_t glyph_count() const { return glyphs_.size(); }

  int Ascent() const { return static_cast<int>(metric(SvgFontMetric::Ascent)); }
  int Descent() const;
  /// How far the ascent and descent reach beyond the em square; never negative.
  int ExcessHeight() const;
  int Height() const { return Ascent() + Descent(); }
  /// The furthest any glyph reaches, with `spacing` after each glyph and the pen never going back before the start;
  /// without kerning.
  int TextWidth(WideView text, float spacing) const;
  [[nodiscard]] Status NextGlyph(WideView text, size_t& index, bool horizontal, float& advance,
                                 Ref<SvgPathValue>& outline) override;
  /// Arabic text, and any text in a font with ligatures or kerning.
  bool NeedsWholeText(WideView text) const override;

 private:
  void ComputeDefaultMetrics();
  [[nodiscard]] Status SetGlyphShape(SvgGlyphEntry& entry, const SvgPathValue* outline,
                                     std::optional<float> horizontal_advance, std::optional<float> vertical_advance);
  float Scale() const { return scale_reference_ / units_per_em_; }
  float AdvanceOf(const SvgGlyphEntry& glyph, bool horizontal) const;
  /// The glyph at `index`, else the missing glyph with `index` moved by one.
  const SvgGlyphEntry& GlyphAt(WideView text, size_t& index) const;

  float scale_reference_;
  float units_per_em_ = 1000;
  std::vector<std::unique_ptr<SvgGlyphEntry>> glyphs_;
  SvgGlyphEntry missing_glyph_;
  std::vector<SvgKernPair> horizontal_kerning_;
  std::vector<SvgKernPair> vertical_kerning_;
  bool has_ligatures_ = false;
  std::array<float, kSvgFontMetricCount> metrics_{};
};

/// The path with each elliptical arc replaced by cubic curves and every point multiplied by `scale`.
[[nodiscard]] Status SvgScaledGlyphPath(const SvgPathValue& source, float scale, Ref<SvgPathValue>& out);

}  // namespace torvi
