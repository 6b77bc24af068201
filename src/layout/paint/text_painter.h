#pragma once

#include <optional>
#include <vector>

#include "layout/paint/paint_document.h"
#include "layout/traversal/traversal_object.h"
#include "style/css_color.h"

namespace torvi {

/// Keeps text readable against its background in the narrow-screen modes.
struct ContrastRule {
  /// The least difference in luminance; 0 leaves all colours alone.
  int threshold = 0;
  CssColor light = kCssWhite;
  CssColor dark = kCssBlack;

  static ContrastRule ForDocument(const DocumentRendering& document);
  CssColor Apply(CssColor text, CssColor background) const;
};

/// Draws the text of a document's lines, with shadows, decorations, highlights and the ellipsis.
class TextPainter {
 public:
  /// `highlights` may be null.
  TextPainter(DocumentRendering& document, PaintDevice& device, const PaintHighlights* highlights);

  CssColor GetTextColor(const LayoutProperties& style) const;

  void EnterLine(const LineInfo& line);
  void LeaveLine();
  void BeginRun(const TraversalTextRun& run);
  void PaintWord(const TraversalTextRun& run, const WordInfo& word);
  void EndRun(const TraversalTextRun& run);

 private:
  /// A line that is cut off with three dots, which start at `limit` at the latest.
  struct Ellipsis {
    const LayoutProperties* style;
    int limit;
    /// Where the dots were drawn, once they have been.
    std::optional<int> drawn_at;
  };

  /// With `joins`, a word that the next ones of its text follow with no space is drawn together with them while the
  /// text is measured at another size than it is drawn, and those are then left out.
  /// `shortfall`, when given, is set to how much short of its measure the word ends as drawn.
  void DrawWord(const TraversalTextRun& run, const WordInfo& word, CssColor color, bool joins = true,
                int* shortfall = nullptr);
  WideView JoinAbutting(const TraversalTextRun& run, const WordInfo& word, WideView text);
  void DrawShadows(const TraversalTextRun& run, const WordInfo& word);
  void DrawHighlight(const TraversalTextRun& run, const WordInfo& word, const TextHighlight& range);
  void DrawWithEllipsis(const TraversalTextRun& run, WordInfo word);
  void DrawDecoration(const TraversalTextRun& run, CssColor color, int y);
  int OffsetInWord(const TraversalTextRun& run, const WordInfo& word, int characters, bool is_end);

  DocumentRendering& document_;
  PaintDevice& device_;
  const PaintHighlights* highlights_;
  ContrastRule contrast_;
  CssColor page_color_;
  int least_decoration_thickness_ = 1;
  /// One entry for each line entered, since inline-blocks have lines of their own.
  std::vector<std::optional<Ellipsis>> lines_;
  /// The words after the first that were drawn with it, by their place in the text box's words.
  const TextBox* joined_box_ = nullptr;
  size_t joined_from_ = 0;
  size_t joined_through_ = 0;
  int joined_shortfall_ = 0;
  /// How much short of the run's end its last word ends as drawn; decorations end there too.
  int last_word_shortfall_ = 0;
  std::vector<TextHighlight> ranges_;
  CssColor color_;
};

}  // namespace torvi
