/*
 * Measures how narrow and how wide a container's content can be, in one walk over its inline atoms
 * and blocks. Each width goes into an unbreakable piece and into the current line at once: a place
 * to break folds the piece into the minimums, and the end of a line folds the line and the floats
 * beside it into the maximum. Blocks and floats bring their own widths. Lines are counted as
 * numeric or text along the way, which decides the content kind.
 */
#include "layout/content/content_widths.h"

#include <algorithm>
#include <cmath>

#include "display/text/word_scanner.h"
#include "layout/boxes/list_item_marker.h"
#include "layout/inline/first_line_styles.h"
#include "layout/inline/paragraph.h"
#include "layout/layout_context.h"
#include "layout/text/text_box.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

using Kind = InlineAtom::Kind;

/// Adds up what a container's lines, floats and blocks ask for.
class WidthMeasurer {
 public:
  WidthMeasurer(LayoutContext& context, Container& container)
      : context_(context),
        container_(container),
        // Pages that build a picture from slices in a table cell expect them to stay on one line.
        images_stick_(!context.standards_mode && container.box().IsTableCellBox() && container.style().width.IsAuto()) {
  }

  ContentWidths Run() {
    if (ListItemMarker* marker = container_.box().GetListItemMarker()) marker->Measure(context_, container_.box());
    Paragraph paragraph(context_, container_, 0);
    for (bool is_first = true;; is_first = false) {
      VerticalBox* block = paragraph.CollectNext();
      on_first_line_ = is_first;
      if (is_first && paragraph.content_end() > 0) {
        // An indent takes room from the first line, but a negative one makes none of its words narrower.
        const int indent = container_.style().text_indent.pixels();
        Add({std::max(indent, 0), std::max(indent, 0), indent});
      }
      for (const InlineAtom& atom : paragraph.atoms()) AddAtom(atom);
      if (paragraph.content_end() > 0) EndLine();
      // Tested before the block, since a pause that came without one would otherwise end the loop
      // early.
      if (paragraph.IsPaused()) continue;
      if (!block) break;
      AddBlock(*block);
    }
    // Takes in whatever is still pending, such as floats with no content beside them. After a line
    // that has just ended it adds nothing.
    EndLine();
    result_.maximum = std::max(result_.maximum, percent_room_);
    // The order of these two steps keeps minimum <= normal minimum <= maximum: 50, 30 and 40
    // become 50, 50 and 50.
    result_.normal_minimum = std::max(result_.normal_minimum, result_.minimum);
    result_.maximum = std::max(result_.maximum, result_.normal_minimum);
    return {result_ + 0, GetKind()};
  }

 private:
  void AddAtom(const InlineAtom& atom) {
    const bool is_image = atom.kind == Kind::Atomic && atom.box->IsImageContent();
    if (atom.starts_line && line_ > 0) EndLine();
    // Where images stick, two of 100 side by side need a minimum of 200. A space between them is
    // in hanging_ by then and lets the piece end.
    if (atom.can_break_before && !(images_stick_ && hanging_ == 0 && (is_image || after_image_))) EndPiece();
    if (atom.IsText() || atom.kind == Kind::Atomic) after_image_ = is_image;
    switch (atom.kind) {
      case Kind::Space: hanging_ += WidthOf(atom); return;
      case Kind::Gap: hanging_ += atom.width; return;
      case Kind::Open:
      case Kind::Close:
        // The edges of an inline element widen the piece and the line but are not content: a space
        // before them goes on hanging until something is added.
        piece_.minimum = SaturatePosition(piece_.minimum + atom.width);
        piece_.normal_minimum = SaturatePosition(piece_.normal_minimum + atom.width);
        line_ = SaturatePosition(line_ + atom.width);
        return;
      case Kind::Break: return EndLine();
      case Kind::Float: return AddFloat(*atom.box->AsVerticalBox());
      case Kind::Absolute: return;
      case Kind::Atomic: has_atomic_ = true; return Add(atom.box->AsVerticalBox()->GetMinMaxWidths(context_));
      case Kind::Marker: return Add(MinMaxWidths::Exactly(atom.width));
      default: return AddText(atom);
    }
  }

  int WidthOf(const InlineAtom& atom) const {
    const TextBox& text = *atom.box->AsTextBox();
    // A tab's width depends on where it stands, so spaces that still hang count towards its
    // position.
    if (atom.kind == Kind::Tab) return container_.GetTabSpace(line_ + hanging_);
    FirstLineStyles* styles = on_first_line_ ? container_.first_line_styles() : nullptr;
    if (!styles) return atom.width;
    const LayoutProperties& style = styles->Derive(context_, text.style_ref());
    return atom.kind == Kind::Space
               ? TextBox::MeasureSpace(*context_.device, style)
               : text.MeasureCharacters(*context_.device, style, atom.word, atom.start, atom.length);
  }

  void AddText(const InlineAtom& atom) {
    const int width = WidthOf(atom);
    const LayoutProperties& style = atom.box->style();
    const bool wraps = WrapsLines(style.white_space);
    const TextBox& text = *atom.box->AsTextBox();
    if (IsNumeric(BidiCategoryOf(text.words()[atom.word], text.GetText())))
      numeric_ = SaturatePosition(numeric_ + width);
    if (atom.kind == Kind::Blank && wraps) return Add({0, 0, width});
    if (!context_.break_long_words || !wraps) return Add(MinMaxWidths::Exactly(width));
    Add({0, width, width});
    // Sets the minimum directly, as the piece itself asks for 0: a word 90 wide with average
    // characters of 7 needs only 14, while its normal minimum stays 90.
    result_.minimum = std::max(result_.minimum, std::min(width, 2 * style.average_char_width));
  }

  /// A space counts once something follows it: on the line, and in the unbreakable piece if that goes on.
  void Add(const MinMaxWidths& widths) {
    // Read before hanging_ is emptied below. A break drops the space from the piece but not from
    // the line: words of 30 and 40 around a space of 5 give a minimum of 40 and a maximum of 75.
    const int inside = piece_started_ ? hanging_ : 0;
    piece_.minimum = SaturatePosition(piece_.minimum + inside + widths.minimum);
    piece_.normal_minimum = SaturatePosition(piece_.normal_minimum + inside + widths.normal_minimum);
    line_ = SaturatePosition(line_ + std::exchange(hanging_, 0) + widths.maximum);
    piece_started_ = true;
  }

  void EndPiece() {
    result_.Encompass(std::exchange(piece_, {}));
    piece_started_ = false;
  }

  void EndLine() {
    EndPiece();
    // Spaces still hanging at the end of the line are not in line_, and so ask for no room.
    result_.maximum = std::max(result_.maximum, line_ + left_floats_ + right_floats_);
    // Half the width is enough for a numeric line: 50 of 100 counts as numeric, 49 as text. A line
    // without width counts as neither.
    if (line_ > 0) ++(2 * numeric_ < line_ ? text_lines_ : numeric_lines_);
    line_ = hanging_ = numeric_ = left_floats_ = right_floats_ = 0;
    on_first_line_ = false;
  }

  void ClearFloats(Clear clear) {
    // The maximum is taken before any float is dropped, because the floats being cleared did stand
    // beside what came so far.
    result_.maximum = std::max(result_.maximum, line_ + left_floats_ + right_floats_);
    if (clear == Clear::Left || clear == Clear::Both) left_floats_ = 0;
    if (clear == Clear::Right || clear == Clear::Both) right_floats_ = 0;
  }

  void AddFloat(VerticalBox& box) {
    ClearFloats(box.style().clear);
    const MinMaxWidths widths = box.GetMinMaxWidths(context_);
    result_.Encompass(widths);
    AskPercentRoom(box, widths.maximum);
    int& side = box.style().float_side == Float::Left ? left_floats_ : right_floats_;
    side = SaturateWidth(side + widths.maximum);
  }

  void AddBlock(VerticalBox& box) {
    ClearFloats(box.style().clear);
    const MinMaxWidths widths = box.GetMinMaxWidths(context_);
    result_.Encompass(widths);
    AskPercentRoom(box, widths.maximum);
    // A formatting root goes beside the floats, so the widths add up: a float of 100 and a root of
    // 200 ask for 300. Other blocks ask only for their own width.
    if (box.IsFormattingRoot()) {
      result_.maximum = std::max(result_.maximum, widths.maximum + left_floats_ + right_floats_);
    }
    ClearFloats(Clear::Both);

    const Container* inner = box.GetContainer();
    // A child without a container, such as replaced content, counts as a line of text.
    const ContentKind kind = inner ? inner->GetContentKind() : ContentKind::Text;
    holds_table_ |= box.GetTableContent() || kind == ContentKind::HoldsTable;
    numeric_lines_ += kind == ContentKind::Numeric;
    text_lines_ += kind == ContentKind::Text;
  }

  /// A child that takes a share of the width needs a container wide enough for its share to hold what it needs,
  /// and for the rest to hold its margins, and its borders and padding unless the share counts them. A share of
  /// 100 % or more asks nothing.
  void AskPercentRoom(const VerticalBox& box, int needed) {
    const float percent = box.style().width.percent();
    if (percent <= 0 || percent >= 100 || needed <= 0) return;
    int outside = box.GetMargins(0).Horizontal();
    if (box.style().box_sizing == BoxSizing::ContentBox) outside += box.GetBorderAndPadding(0).Horizontal();
    outside = std::clamp(outside, 0, needed);
    // With a share of 25 %, 100 needed and 20 of that outside, the share asks for 80 * 100 / 25 =
    // 320 and the rest for 20 * 100 / 75, rounded up to 27, so the room is 320. The small
    // subtraction keeps a rounding error from adding a pixel to an exact result.
    const double room = std::max(std::ceil((needed - outside) * 100.0 / percent - 1e-6),
                                 std::ceil(outside * 100.0 / (100 - percent) - 1e-6));
    percent_room_ = std::max(percent_room_, SaturateWidth(static_cast<int>(std::min<double>(room, kMaxLengthPixels))));
  }

  ContentKind GetKind() const {
    if (holds_table_) return ContentKind::HoldsTable;
    if (numeric_lines_ > text_lines_) return ContentKind::Numeric;
    const bool is_short = text_lines_ == 1 && !has_atomic_ && result_.maximum < 2 * container_.style().font_size;
    return text_lines_ == 0 || is_short ? ContentKind::Empty : ContentKind::Text;
  }

  LayoutContext& context_;
  Container& container_;
  const bool images_stick_;
  MinMaxWidths result_;
  /// What has come since the last place to break.
  MinMaxWidths piece_;
  int line_ = 0;
  int hanging_ = 0;
  int numeric_ = 0;
  int left_floats_ = 0;
  int right_floats_ = 0;
  /// The most room that a child with a percentage width asks.
  int percent_room_ = 0;
  int numeric_lines_ = 0;
  int text_lines_ = 0;
  bool piece_started_ = false;
  bool on_first_line_ = false;
  bool after_image_ = false;
  bool has_atomic_ = false;
  bool holds_table_ = false;
};

}  // namespace

ContentWidths MeasureContentWidths(LayoutContext& context, Container& container) {
  return WidthMeasurer(context, container).Run();
}

}  // namespace torvi
