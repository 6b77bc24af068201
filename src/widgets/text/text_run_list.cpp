#include "widgets/text/text_run_list.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "display/paint_device.h"
#include "display/text/font_fallback.h"
#include "display/text/word_scanner.h"
#include "foundation/arithmetic.h"
#include "text/bidi/bidi_calculation.h"
#include "text/unicode/text_boundaries.h"

namespace torvi {
namespace {

constexpr int kMaxRunLength = 63;
constexpr size_t kScanLimit = 0x7FFE;
constexpr int kCharactersPerTab = 8;
constexpr CssColor kCompositionColor{255, 0, 0, 255};

Flags<TextFormat> FormatOf(const TextRun& run) {
  return run.IsRightToLeft() ? TextFormat::RightToLeft : Flags<TextFormat>();
}

/// Ends `run` before the first "&" in it, or right after one that starts it.
void CutAtMnemonicMark(TextRun& run, WideView text) {
  const size_t mark = text.substr(run.start, run.length).find(u'&');
  run.is_mnemonic_mark = mark == 0;
  if (mark != WideView::npos) run.length = mark == 0 ? 1 : static_cast<int>(mark);
}

bool IsCharacterBoundary(WideView text, size_t offset) {
  if (offset == 0 || offset >= text.size()) return true;
  return !IsLowSurrogate(text[offset]) && IsGraphemeBoundary(text[offset - 1], text[offset]);
}

}  // namespace

void TextRunList::Build(WideString text, bool right_to_left, PaintDevice& device, bool mnemonic) {
  *this = {};
  text_ = std::move(text);
  const int font_number = device.GetFontAttributes().font_number;
  ScanRuns(device, mnemonic);
  ResolveLevels(right_to_left);
  for (TextRun& run : runs_) run.width = Measure(run, run.length, device);
  device.SetFont(font_number);
  BreakLines(std::nullopt, device);
}

void TextRunList::ScanRuns(PaintDevice& device, bool mnemonic) {
  const WordScanner::Options options{.white_space = WhiteSpace::PreWrap,
                                     .font_number = device.GetFontAttributes().font_number,
                                     .script = GetFontScript(device.GetRendering())};
  for (size_t base = 0; base < text_.size(); base += kScanLimit) {
    WordScanner scanner(WideView(text_).substr(base, kScanLimit), 0, options);
    while (const std::optional<TextWord> word = scanner.Next()) {
      TextRun run{.start = static_cast<int>(base + word->start),
                  .font_number = word->fallback_font == TextWord::kOwnFont ? options.font_number : word->fallback_font,
                  .can_break_before = word->can_break_before || word->follows_space,
                  .is_tab = word->IsTab(),
                  .is_soft_hyphen = word->IsSoftHyphen(),
                  .is_blank = word->IsBlank()};
      if (!runs_.empty() && (runs_.back().is_blank || runs_.back().is_tab || runs_.back().is_soft_hyphen))
        run.can_break_before = true;
      // Short runs bound the cost of finding a place inside one.
      const int end = run.start + (run.is_tab || run.is_soft_hyphen ? 1 : word->length);
      for (; run.start < end; run.start = run.End(), run.can_break_before = false) {
        run.length = std::min(end - run.start, kMaxRunLength);
        if (run.End() < end && IsLowSurrogate(text_[run.End()])) --run.length;
        if (mnemonic) CutAtMnemonicMark(run, text_);
        runs_.push_back(run);
      }
    }
  }
}

void TextRunList::ResolveLevels(bool right_to_left) {
  BidiCalculation bidi(right_to_left ? BidiDirection::RightToLeft : BidiDirection::LeftToRight);
  for (const TextRun& run : runs_) {
    size_t index = run.start;
    bidi.BidiResolve(UnicodeBidiCategory(NextCodePoint(text_, index)), run.length, nullptr, run.start);
  }
  bidi.FlushPending();
  const std::vector<BidiRun>& levels = bidi.Runs();
  size_t level = 0;
  for (TextRun& run : runs_) {
    while (level + 1 < levels.size() && levels[level + 1].start <= run.start) ++level;
    run.level = levels.empty() ? right_to_left : levels[level].level;
  }
}

int TextRunList::Measure(const TextRun& run, int length, PaintDevice& device) const {
  if (run.is_mnemonic_mark) return 0;
  if (run.is_tab || run.is_soft_hyphen) return length > 0 ? run.width : 0;
  device.SetFont(run.font_number);
  return device.GetFonts().GetTextWidthTransformed(WideView(text_).substr(run.start, length), FormatOf(run));
}

int TextRunList::Advance(const TextRun& run, int x, PaintDevice& device) const {
  if (!run.is_tab) return run.is_soft_hyphen ? 0 : run.width;
  const int tab = std::max(kCharactersPerTab * device.GetFonts().GetFontAveCharWidth(), 1);
  return tab - x % tab;
}

void TextRunList::BreakLines(std::optional<int> width, PaintDevice& device) {
  const int count = static_cast<int>(runs_.size());
  visual_order_.resize(count);
  std::iota(visual_order_.begin(), visual_order_.end(), 0);
  lines_.clear();
  int first = 0;
  int last_break = 0;
  for (int index = 0, x = 0; width && index < count; ++index) {
    const TextRun& run = runs_[index];
    if (run.can_break_before && !run.is_blank) last_break = index;
    x = SaturatingAdd(x, Advance(run, x, device));
    // A word and the blank after it fit together or go to the next line together; a line holds at least one word.
    if (x <= *width || last_break <= first) continue;
    AddLine(first, last_break, device);
    first = last_break;
    index = first - 1;
    x = 0;
  }
  AddLine(first, count, device);
}

void TextRunList::AddLine(int first, int end, PaintDevice& device) {
  Line line{first, end - first};
  for (int index = first; index < end; ++index) {
    TextRun& run = runs_[index];
    const bool shows_hyphen = run.is_soft_hyphen && index == end - 1 && end < std::ssize(runs_);
    run.width = shows_hyphen ? device.GetFonts().GetTextWidth(u"-") : Advance(run, line.width, device);
    line.width = SaturatingAdd(line.width, run.width);
  }
  ReorderByLevels(std::span(visual_order_).subspan(line.first_run, line.run_count),
                  [this](int index) { return runs_[index].level; });
  lines_.push_back(line);
}

CharacterRange TextRunList::RangeOf(const Line& line) const {
  if (line.run_count == 0) return {};
  return {runs_[line.first_run].start, runs_[line.first_run + line.run_count - 1].End()};
}

int TextRunList::LineOf(TextCaret caret) const {
  const auto after = std::partition_point(lines_.begin() + 1, lines_.end(), [&](const Line& line) {
    return RangeOf(line).start < caret.offset + caret.at_run_start;
  });
  return static_cast<int>(after - lines_.begin()) - 1;
}

int TextRunList::VisualPositionOf(const Line& line, TextCaret caret) const {
  const auto first = runs_.begin() + line.first_run;
  const auto after = std::partition_point(first + 1, first + line.run_count, [caret](const TextRun& run) {
    return run.start < caret.offset + caret.at_run_start;
  });
  const auto found = std::find(visual_order_.begin() + line.first_run, visual_order_.end(), after - runs_.begin() - 1);
  return static_cast<int>(found - visual_order_.begin());
}

int TextRunList::XInRun(const TextRun& run, int offset, PaintDevice& device) const {
  const int before = offset >= run.End() ? run.width : Measure(run, std::max(offset - run.start, 0), device);
  return run.IsRightToLeft() ? run.width - before : before;
}

int TextRunList::XOfCaret(const Line& line, TextCaret caret, PaintDevice& device) const {
  if (line.run_count == 0) return 0;
  const int position = VisualPositionOf(line, caret);
  int x = XInRun(GetRunInVisualOrder(position), caret.offset, device);
  for (int i = line.first_run; i < position; ++i) x = SaturatingAdd(x, GetRunInVisualOrder(i).width);
  return x;
}

TextCaret TextRunList::CaretAtX(const Line& line, int x, PaintDevice& device) const {
  if (line.run_count == 0) return {};
  int position = line.first_run;
  for (; position + 1 < line.first_run + line.run_count && x >= GetRunInVisualOrder(position).width; ++position)
    x -= GetRunInVisualOrder(position).width;
  const TextRun& run = GetRunInVisualOrder(position);
  x = std::clamp(x, 0, run.width);
  int nearest = run.start;
  int distance = std::numeric_limits<int>::max();
  for (int offset = run.start; offset <= run.End(); ++offset) {
    const int away = std::abs(XInRun(run, offset, device) - x);
    if (away >= distance || !IsCharacterBoundary(text_, offset)) continue;
    nearest = offset;
    distance = away;
  }
  return {nearest, nearest != run.End()};
}

std::optional<TextCaret> TextRunList::MoveVisually(const Line& line, TextCaret caret, bool right) const {
  if (line.run_count == 0) return std::nullopt;
  const int start = VisualPositionOf(line, caret);
  for (int position = start; position >= line.first_run && position < line.first_run + line.run_count;
       position += right ? 1 : -1) {
    const TextRun& run = GetRunInVisualOrder(position);
    const int step = right != run.IsRightToLeft() ? 1 : -1;
    int offset = position == start ? caret.offset : step > 0 ? run.start : run.End();
    while ((offset += step) >= run.start && offset <= run.End()) {
      if (IsCharacterBoundary(text_, offset)) return TextCaret{offset, offset != run.End()};
    }
  }
  return std::nullopt;
}

void TextRunList::Draw(const Line& line, Point origin, int height, const TextPaint& paint, PaintDevice& device) const {
  const int font_number = device.GetFontAttributes().font_number;
  DeviceFonts& fonts = device.GetFonts();
  const int baseline = origin.y + (height - fonts.GetFontHeight()) / 2 + fonts.GetFontAscent();
  const Rect clip = device.GetClipRect();
  for (int i = 0, x = origin.x; i < line.run_count && x < clip.Right(); ++i) {
    const TextRun& run = GetRunInVisualOrder(line.first_run + i);
    if (run.width > 0 && x + run.width > clip.x)
      DrawRun(run, {x, origin.y, run.width, height}, baseline, paint, device);
    x = SaturatingAdd(x, run.width);
  }
  device.SetFont(font_number);
}

void TextRunList::DrawRun(const TextRun& run, const Rect& cell, int baseline, const TextPaint& paint,
                          PaintDevice& device) const {
  const auto draw = [&](CssColor color) {
    if (run.is_tab || run.is_blank) return;
    device.SetFont(run.font_number);
    device.SetColor(color);
    DeviceFonts& fonts = device.GetFonts();
    fonts.DrawTextTransformed({cell.x, baseline - fonts.GetFontAscent()},
                              run.is_soft_hyphen ? u"-" : WideView(text_).substr(run.start, run.length), FormatOf(run));
  };
  const auto extent = [&](CharacterRange range) {
    if (range.IsEmpty() || range.end <= run.start || range.start >= run.End()) return Rect();
    const int from = XInRun(run, range.start, device);
    const int to = XInRun(run, range.end, device);
    return Rect{cell.x + std::min(from, to), cell.y, std::abs(to - from), cell.height};
  };
  draw(paint.color);
  if (const Rect selected = extent(paint.selection); !selected.IsEmpty()) {
    device.FillRectWithColor(selected, paint.selection_background);
    const ScopedClip clip(device, selected);
    draw(paint.selection_text);
  }
  if (const Rect composed = extent(paint.composition); !composed.IsEmpty())
    device.FillRectWithColor({composed.x, composed.Bottom() - 2, composed.width, 1}, kCompositionColor);
}

}  // namespace torvi
