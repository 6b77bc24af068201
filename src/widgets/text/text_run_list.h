#pragma once

#include <optional>
#include <vector>

#include "foundation/strings/wide_string.h"
#include "style/css_color.h"
#include "widgets/widget_types.h"

namespace torvi {

class PaintDevice;

/// A piece of a line with one font and one direction, and no place to break inside.
struct TextRun {
  int start = 0;
  int length = 0;
  int width = 0;
  int font_number = 0;
  int level = 0;
  bool can_break_before = false;
  bool is_tab = false;
  bool is_soft_hyphen = false;
  bool is_blank = false;
  /// In mnemonic mode, an "&" on its own: it marks the next character and is neither drawn nor measured.
  bool is_mnemonic_mark = false;

  int End() const { return start + length; }
  bool IsRightToLeft() const { return level % 2 != 0; }
};

/// A place between two characters. Where two runs or lines meet, it belongs to the one that starts or ends there.
struct TextCaret {
  int offset = 0;
  bool at_run_start = true;

  bool operator==(const TextCaret&) const = default;
};

/// The colours of a text and the marks on it.
struct TextPaint {
  CssColor color;
  CharacterRange selection;
  CssColor selection_text;
  CssColor selection_background;
  CharacterRange composition;
};

/// Splits a paragraph into measured runs, breaks them into lines, and maps between offsets and positions. The device
/// that its functions take must have the widget's font.
class TextRunList {
 public:
  /// Some runs that are shown side by side.
  struct Line {
    int first_run = 0;
    int run_count = 0;
    int width = 0;
  };

  /// Makes one line of `text`, which has no line breaks. In mnemonic mode every "&" is a run of its own.
  void Build(WideString text, bool right_to_left, PaintDevice& device, bool mnemonic = false);
  /// A word that is wider than `width` gets a line of its own.
  void BreakLines(std::optional<int> width, PaintDevice& device);

  const WideString& Text() const { return text_; }
  const std::vector<TextRun>& Runs() const { return runs_; }
  /// At least one.
  const std::vector<Line>& Lines() const { return lines_; }
  const TextRun& GetRunInVisualOrder(int position) const { return runs_[visual_order_[position]]; }
  CharacterRange RangeOf(const Line& line) const;
  int LineOf(TextCaret caret) const;

  int XOfCaret(const Line& line, TextCaret caret, PaintDevice& device) const;
  TextCaret CaretAtX(const Line& line, int x, PaintDevice& device) const;
  /// One character to the right or left; none at the line's edge.
  std::optional<TextCaret> MoveVisually(const Line& line, TextCaret caret, bool right) const;
  /// `origin` is the top left of the line, which is `height` tall.
  void Draw(const Line& line, Point origin, int height, const TextPaint& paint, PaintDevice& device) const;

 private:
  void ScanRuns(PaintDevice& device, bool mnemonic);
  void ResolveLevels(bool right_to_left);
  void AddLine(int first, int end, PaintDevice& device);
  int Advance(const TextRun& run, int x, PaintDevice& device) const;
  int Measure(const TextRun& run, int length, PaintDevice& device) const;
  int XInRun(const TextRun& run, int offset, PaintDevice& device) const;
  int VisualPositionOf(const Line& line, TextCaret caret) const;
  void DrawRun(const TextRun& run, const Rect& cell, int baseline, const TextPaint& paint, PaintDevice& device) const;

  WideString text_;
  std::vector<TextRun> runs_;
  std::vector<int> visual_order_;
  std::vector<Line> lines_{Line{}};
};

}  // namespace torvi
