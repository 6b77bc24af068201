#pragma once

#include <vector>

#include "document/layout_mode.h"

namespace torvi {

class DocumentProfile;
class DocumentRendering;
class DocumentParts;
class LayoutWorkplace;
class PaintDevice;
class Pagination;
class VerticalBox;
enum class FontScript;

/// Where a page that layout chose to end must end when the document is laid out again: before a line of a
/// container, or before a block box.
struct PageBreakPoint {
  /// Stands for the box itself.
  static constexpr int kBeforeBox = -1;

  const VerticalBox* box = nullptr;
  int line = kBeforeBox;

  bool operator==(const PageBreakPoint&) const = default;
};

/// How a narrow-screen mode treats a table that is too wide: whether it puts every cell on a line of its own.
enum class TableTransformation { AlwaysLinearize = 0, DecidePerTable = 1, NeverLinearize = 2 };

/// How far a narrow-screen mode lets replaced content shrink to fit its line.
enum class ImageFit { Natural = 0, Shrink = 1, WithinLimit = 2 };

/// What every box needs during one pass over a document: the document, its device and its layout mode's settings.
struct LayoutContext {
  explicit LayoutContext(LayoutWorkplace& workplace);

  /// The modes that put everything in one column.
  bool IsSingleColumn() const { return IsSmallScreenMode(layout_mode); }

  LayoutWorkplace* workplace;
  DocumentParts* frames_doc = nullptr;
  /// The same document, as far as layout reads it.
  DocumentRendering* rendering = nullptr;
  /// The document's pages, which forced breaks close.
  Pagination* pages = nullptr;
  PaintDevice* device = nullptr;
  DocumentProfile* profile = nullptr;

  /// Every mode but the desktop layout adapts the page to a narrow screen.
  LayoutMode layout_mode = LayoutMode::Normal;
  bool standards_mode = false;
  /// Quirks and almost-standards documents: a line without text takes no height from its block's font.
  bool line_height_quirk = true;
  /// The medium is paged: pages end where content would cross their bottom, and the page-break properties count.
  /// Cleared for the rest of a pass that chose an earlier place to end a page, since the pass must start again.
  bool paginate = false;
  /// A page was made to end earlier than where content crossed its bottom, at one of `page_breaks`.
  bool page_inserted = false;
  /// The places where the passes over the document so far have chosen to end pages; each pass keeps to them.
  std::vector<PageBreakPoint> page_breaks;

  FontScript font_script{};
  int table_column_mode = 0;
  TableTransformation table_mode = TableTransformation::NeverLinearize;
  bool table_fit_columns = false;
  ImageFit image_fit = ImageFit::Natural;
  bool break_at_nbsp = false;
  bool break_long_words = false;
  /// Lines may also break around the punctuation that long addresses are made of.
  bool break_at_punctuation = false;
  /// -1 when paragraphs are as wide as their blocks.
  int max_paragraph_width = -1;

  /// Set when a box moved or changed size, so that more than the changed boxes must be repainted.
  bool geometry_changed = false;
  /// How many boxes this pass laid out, as opposed to finding them unchanged.
  int boxes_laid_out = 0;
};

}  // namespace torvi
