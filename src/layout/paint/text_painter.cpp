/*
 * Draws text word by word and keeps the state that one word leaves for the next. EnterLine decides
 * whether a line is cut off with dots, BeginRun sets the run's colour and highlights and forgets
 * joined words, PaintWord draws shadows, text and highlights in that order, and EndRun adds the
 * decorations, whose end depends on the last word. PaintWord and EndRun read the top entry of the
 * line stack, so they need an entered line, and PaintWord needs a begun run.
 */
#include "layout/paint/text_painter.h"

#include <algorithm>
#include <cmath>

#include "display/paint_device.h"
#include "document/document_rendering.h"
#include "document/layout_mode.h"
#include "foundation/time/clock.h"
#include "layout/content/container.h"
#include "layout/text/style_font.h"
#include "layout/text/text_box.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/font_color_prefs.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

constexpr WideView kEllipsis = u"...";
constexpr int kDarkLuminance = 125;
constexpr int kMatchContrast = 70;
constexpr double kBlinkIntervalMs = 1000;

/// The luma weights of ITU-R BT.601, in thousandths.
int Luminance(CssColor color) { return (299 * color.red + 587 * color.green + 114 * color.blue) / 1000; }

bool IsBlinkedOut(const LayoutProperties& style) {
  // The first second of every two shows the text: at 3500 ms the remainder is 1500, so it is
  // hidden.
  return style.blinks && std::fmod(GetRuntimeMS(), 2 * kBlinkIntervalMs) >= kBlinkIntervalMs;
}

/// The height that text decorations are placed and sized by.
int DecorationFontHeight(const LayoutProperties& style) {
  return style.ascent + style.descent - style.internal_leading;
}

CssColor GetColorPref(const DocumentRendering& document, ColorPref pref) {
  return CssColor::FromRgb(FontColorPrefs::Get().GetColor(pref, document.GetHostName()));
}

}  // namespace

ContrastRule ContrastRule::ForDocument(const DocumentRendering& document) {
  if (document.GetDisplayMode().GetMode().layout == LayoutMode::Normal) return {};
  return {document.GetDisplayMode().GetRenderingSetting(RenderingSetting::Tcc),
          CssColor::FromRgb(document.GetDisplayMode().GetRenderingSetting(RenderingSetting::Tcl)),
          CssColor::FromRgb(document.GetDisplayMode().GetRenderingSetting(RenderingSetting::Tcd))};
}

CssColor ContrastRule::Apply(CssColor text, CssColor background) const {
  // A threshold of 0 is always met. With a threshold of 100, text of luminance 100 on a background
  // of 60 differs by 40 and becomes light, as 60 is below 125.
  if (text.IsTransparent() || std::abs(Luminance(text) - Luminance(background)) >= threshold) return text;
  return Luminance(background) < kDarkLuminance ? light : dark;
}

TextPainter::TextPainter(DocumentRendering& document, PaintDevice& device, const PaintHighlights* highlights)
    : document_(document),
      device_(device),
      highlights_(highlights),
      contrast_(ContrastRule::ForDocument(document)),
      page_color_(GetColorPref(document, ColorPref::Background)) {
  if (document.GetDisplayMode().GetMode().layout != LayoutMode::Normal &&
      document.GetDisplayMode().GetRenderingSetting(RenderingSetting::Aif) != 0) {
    least_decoration_thickness_ = 2;
  }
}

CssColor TextPainter::GetTextColor(const LayoutProperties& style) const {
  // A backdrop that is partly transparent is judged as it looks over the page colour.
  return contrast_.Apply(style.color, style.backdrop_color.Over(page_color_));
}

void TextPainter::EnterLine(const LineInfo& line) {
  // Added before the early returns, so that LeaveLine always has an entry to remove.
  std::optional<Ellipsis>& ellipsis = lines_.emplace_back();
  const VerticalBox& box = line.container.box();
  const LayoutProperties& style = box.style();
  if (style.text_overflow != TextOverflow::Ellipsis || !box.ClipsOverflow() || style.IsRtl()) return;
  // The visible right edge moves along with the scrolling: 200 scrolled by 30 is 230 in the line's
  // coordinates. Dots 12 wide then have to start by 218.
  const int right = box.GetContentRect().Right() + line.container.GetScrollOffset().x;
  if (line.rect.Right() <= right) return;
  ApplyFontToDevice(style, device_);
  ellipsis = {&style, right - device_.GetFonts().GetTextWidth(kEllipsis), std::nullopt};
}

void TextPainter::LeaveLine() { lines_.pop_back(); }

void TextPainter::BeginRun(const TraversalTextRun& run) {
  color_ = GetTextColor(run.style);
  // Words that an earlier run drew jointly must not be left out of this one.
  joined_box_ = nullptr;
  last_word_shortfall_ = 0;
  ranges_.clear();
  if (highlights_) highlights_->GetTextHighlights(*run.box.GetElement(), ranges_);
  if (run.style.blinks) document_.SetHasBlinkingText(true);
}

void TextPainter::PaintWord(const TraversalTextRun& run, const WordInfo& word) {
  if (IsBlinkedOut(run.style)) return;
  const std::optional<Ellipsis>& ellipsis = lines_.back();
  // The space counts as part of the word, and a word handled here gets no highlight.
  if (ellipsis && word.x + word.width + word.space > ellipsis->limit) return DrawWithEllipsis(run, word);
  DrawShadows(run, word);
  // Decorations end where the run's last word does, which may have been drawn with the words before it.
  const bool is_last = !run.right_to_left && word.x + word.width == run.rect.Right();
  int shortfall = 0;
  // The shortfall costs another font call, so it is asked for only where decorations end or where
  // joined words may need it later.
  DrawWord(run, word, color_, true, is_last || word.abutting > 0 ? &shortfall : nullptr);
  if (is_last) last_word_shortfall_ = shortfall;
  for (const TextHighlight& range : ranges_) DrawHighlight(run, word, range);
}

void TextPainter::DrawWord(const TraversalTextRun& run, const WordInfo& word, CssColor color, bool joins,
                           int* shortfall) {
  if (word.text.empty() || word.word.IsBlank()) return;
  // Works only if the word refers to the box's own list and not to a copy.
  const size_t index = &word.word - run.box.words().data();
  // If word 4 was drawn with 5 and 6, those two return here, while 4 itself still draws, once for
  // each shadow and once for the text. Word 6 reports the shortfall of the whole, 5 reports 0.
  if (joins && &run.box == joined_box_ && index > joined_from_ && index <= joined_through_) {
    if (shortfall) *shortfall = index == joined_through_ ? joined_shortfall_ : 0;
    return;
  }
  const WideView text = word.word.IsSoftHyphen() ? u"-" : joins ? JoinAbutting(run, word, word.text) : word.text;
  TextBox::SelectFont(device_, run.style, word.word);
  // A fallback font brings its own ascent; subtracting the right one from the baseline keeps mixed
  // fonts aligned.
  const int ascent =
      word.word.fallback_font == TextWord::kOwnFont ? run.style.ascent : device_.GetFonts().GetFontAscent();
  Flags<TextFormat> format = run.box.GetTextFormatFlags(run.style, word.word, word.offset);
  format.Set(TextFormat::RightToLeft, run.right_to_left);
  device_.SetColor(color);
  const Point at{word.x, run.baseline - ascent};
  device_.GetFonts().DrawTextTransformed(at, text, format);
  if (!shortfall) return;
  *shortfall = device_.GetFonts().GetDrawnShortfall(at, text, format);
  if (&run.box == joined_box_ && index == joined_from_) joined_shortfall_ = *shortfall;
}

/// Zoomed, a text is drawn in a font of a whole number of pixels, smaller than the zoom makes its measure, and ends
/// short of where the measure ends it. Drawn as one, "Foundation." keeps its dot, which as a word of its own would
/// stand where the measure put it, apart from the word.
WideView TextPainter::JoinAbutting(const TraversalTextRun& run, const WordInfo& word, WideView text) {
  // On a line that may be cut, words stay single so that each can be held against the limit.
  if (device_.GetMeasuringScale() == device_.GetScale() || run.right_to_left || lines_.back()) return text;
  // Only a whole word qualifies, because the joined text runs from its first character through all
  // of it.
  if (word.abutting == 0 || word.offset != word.word.start || text.size() != word.word.length) return text;
  const std::span<const TextWord> words = run.box.words();
  const size_t first = &word.word - words.data();
  const size_t last = std::min(first + word.abutting, words.size() - 1);
  joined_box_ = &run.box;
  joined_from_ = first;
  joined_through_ = last;
  // For a word at 10 with 10 characters and a dot at 20, this takes 11 characters from 10.
  return run.box.GetText().substr(word.word.start, words[last].start + words[last].length - word.word.start);
}

void TextPainter::DrawShadows(const TraversalTextRun& run, const WordInfo& word) {
  // Each shadow is drawn over the ones listed before it.
  for (size_t index = 0; index < run.style.GetTextShadowCount(); ++index) {
    const TextShadow shadow = run.style.GetTextShadow(index);
    TraversalTextRun moved_run = run;
    moved_run.baseline += shadow.y;
    WordInfo moved = word;
    moved.x += shadow.x;
    const Rect rect{moved.x, run.rect.y + shadow.y, word.width, run.rect.height};
    const bool is_blurred = shadow.blur > 0 && device_.BeginShadowLayer(rect, shadow.blur);
    DrawWord(moved_run, moved, shadow.color);
    if (is_blurred) device_.EndShadowLayer();
  }
}

/// How far the first `characters` of a word reach; one more than it has takes in the space after it. A range that
/// ends with the word takes in the space too, unless white space is kept as it stands.
int TextPainter::OffsetInWord(const TraversalTextRun& run, const WordInfo& word, int characters, bool is_end) {
  const int length = word.word.IsTab() ? 1 : static_cast<int>(word.text.size());
  // For a word 30 wide with 3 characters and a space of 5, a start at 3 gives 30 and a start at 4
  // gives 35. An end at 3 gives 35, or 30 with PreWrap.
  const bool takes_space =
      characters > length || (is_end && characters == length && run.style.white_space != WhiteSpace::PreWrap);
  if (characters >= length) return takes_space ? word.width + word.space : word.width;
  if (characters <= 0) return 0;
  return run.box.MeasureCharacters(device_, run.style, &word.word - run.box.words().data(), word.offset, characters);
}

void TextPainter::DrawHighlight(const TraversalTextRun& run, const WordInfo& word, const TextHighlight& range) {
  const int from = OffsetInWord(run, word, range.start - word.offset, false);
  const int to = OffsetInWord(run, word, range.end - word.offset, true);
  // A range before the word gives 0 twice, one behind it the full width twice; both stop here.
  if (from >= to) return;

  CssColor background = GetColorPref(document_, ColorPref::SelectedBackground);
  CssColor color = GetColorPref(document_, ColorPref::SelectedText);
  if (range.kind == TextHighlight::Kind::CurrentMatch) {
    background = GetColorPref(document_, ColorPref::HighlightedBackground);
    color = GetColorPref(document_, ColorPref::HighlightedText);
  } else if (range.kind == TextHighlight::Kind::OtherMatch) {
    background = GetColorPref(document_, ColorPref::HighlightedBackgroundUnfocused);
    // The run's own colour stays where it differs enough from the match background.
    const bool is_readable = std::abs(Luminance(color_) - Luminance(background)) >= kMatchContrast;
    color = is_readable ? color_ : GetColorPref(document_, ColorPref::HighlightedTextUnfocused);
  }
  // Right to left, offsets count from the right end: 0 to 10 in a word at 100, 40 wide, starts at
  // 130.
  const Rect rect{run.right_to_left ? word.x + word.width - to : word.x + from, run.rect.y, to - from, run.rect.height};
  // The whole word is drawn again below; the clip keeps it to the highlighted part.
  const ScopedClip clip(device_, rect);
  device_.FillRectWithColor(rect, background);
  // Alone: the fill covers the joined text's drawing of this part.
  DrawWord(run, word, color, false);
}

void TextPainter::DrawWithEllipsis(const TraversalTextRun& run, WordInfo word) {
  Ellipsis& ellipsis = *lines_.back();
  // The first word past the limit draws the dots; later ones that come here are dropped.
  if (ellipsis.drawn_at) return;
  const size_t index = &word.word - run.box.words().data();
  const int length =
      run.box.FitCharacters(device_, run.style, index, word.offset, word.text.size(), ellipsis.limit - word.x, false);
  word.text = word.text.substr(0, length);
  word.width = run.box.MeasureCharacters(device_, run.style, index, word.offset, length);
  DrawShadows(run, word);
  DrawWord(run, word, color_);

  // A shortened word ending at 210 puts the dots there; a word starting past a limit of 218 puts
  // them at 218.
  ellipsis.drawn_at = std::min(word.x + word.width, ellipsis.limit);
  // Drawing the word may have selected the run's font, so the dots need theirs again.
  ApplyFontToDevice(*ellipsis.style, device_);
  const Point at{*ellipsis.drawn_at, run.baseline - ellipsis.style->ascent};
  // The dots are in the font and colour of the line's box, with the shadows of the text that they end.
  const int width = device_.GetFonts().GetTextWidth(kEllipsis);
  for (size_t index = 0; index < run.style.GetTextShadowCount(); ++index) {
    const TextShadow shadow = run.style.GetTextShadow(index);
    const Rect rect{at.x + shadow.x, run.rect.y + shadow.y, width, run.rect.height};
    const bool is_blurred = shadow.blur > 0 && device_.BeginShadowLayer(rect, shadow.blur);
    device_.SetColor(shadow.color);
    device_.GetFonts().DrawText({at.x + shadow.x, at.y + shadow.y}, kEllipsis);
    if (is_blurred) device_.EndShadowLayer();
  }
  device_.SetColor(GetTextColor(*ellipsis.style));
  device_.GetFonts().DrawText(at, kEllipsis);
}

void TextPainter::EndRun(const TraversalTextRun& run) {
  const DecorationColors& colors = run.style.decoration_colors;
  if (colors.IsEmpty() || IsBlinkedOut(run.style)) return;
  const int height = DecorationFontHeight(run.style);
  // With a baseline at 40 and a height of 14, the lines go to 28, 36 and 41. The overline is kept
  // from rising above the run's rectangle.
  DrawDecoration(run, colors.overline, std::max(run.baseline - height * 9 / 10, run.rect.y));
  DrawDecoration(run, colors.line_through, run.baseline - height / 3);
  DrawDecoration(run, colors.underline, run.baseline + height / 9);
}

void TextPainter::DrawDecoration(const TraversalTextRun& run, CssColor color, int y) {
  if (color.IsTransparent()) return;
  const std::optional<Ellipsis>& ellipsis = lines_.back();
  // On a cut line decorations stop where the dots begin, so a run behind the dots gets none.
  const int right = ellipsis ? std::min(run.rect.Right(), ellipsis->drawn_at.value_or(run.rect.Right()))
                             : run.rect.Right() - last_word_shortfall_;
  if (right <= run.rect.x) return;
  const int height = DecorationFontHeight(run.style);
  // A height of 14 gives a thickness of 1, or 2 where the constructor raised the least thickness.
  device_.DrawDecorationLine({run.rect.x, y}, right - run.rect.x,
                             std::max(height / 24 + 1, least_decoration_thickness_),
                             contrast_.Apply(color, run.style.backdrop_color.Over(page_color_)));
}

}  // namespace torvi
