/*
 * Gives the atoms of a paragraph their bidi embedding levels. The atoms are cut into pieces after
 * each forced break, and every piece gets its own BidiCalculation, which first replays the
 * embeddings of the nodes still open where the piece begins. Atoms are fed in under their index
 * within the piece, so the resulting runs can be laid back over the same span. The node reached at
 * the end of a piece is carried over to the next.
 */
#include <algorithm>

#include "display/text/word_scanner.h"
#include "layout/content/container.h"
#include "layout/inline/paragraph.h"
#include "layout/text/text_box.h"
#include "style/layout_properties.h"
#include "text/bidi/bidi_calculation.h"

namespace torvi {
namespace {

using Kind = InlineAtom::Kind;

BidiDirection DirectionOf(const LayoutProperties& style) {
  return style.IsRtl() ? BidiDirection::RightToLeft : BidiDirection::LeftToRight;
}

void PushEmbedding(BidiCalculation& bidi, const LayoutProperties& style) {
  if (style.unicode_bidi == UnicodeBidi::Normal) return;
  bidi.PushEmbedding(DirectionOf(style), style.unicode_bidi == UnicodeBidi::BidiOverride);
}

/// None for the atoms that take their level from their neighbours.
BidiCategory CategoryOf(const InlineAtom& atom) {
  if (atom.kind == Kind::Space) return BidiCategory::WS;
  if (atom.IsText()) {
    const TextBox& text = *atom.box->AsTextBox();
    return BidiCategoryOf(text.words()[atom.word], text.GetText());
  }
  return atom.kind == Kind::Atomic ? BidiCategory::ON : BidiCategory::None;
}

// Run starts are indexes into `atoms`. Atoms before the first run share its level: with runs at 2
// (level 1) and 5 (level 0), atoms 0 to 4 get 1 and the rest get 0.
void ApplyRuns(std::span<InlineAtom> atoms, const std::vector<BidiRun>& runs, int base_level) {
  size_t next_run = 0;
  int level = runs.empty() ? base_level : runs.front().level;
  for (size_t index = 0; index < atoms.size(); ++index) {
    while (next_run < runs.size() && runs[next_run].start <= static_cast<int>(index)) level = runs[next_run++].level;
    const bool is_at_base = atoms[index].kind == Kind::Break || atoms[index].kind == Kind::Marker;
    atoms[index].bidi_level = static_cast<uint8_t>(is_at_base ? base_level : level);
  }
  // The start of an element goes with what follows it, unless the element is empty.
  for (size_t index = atoms.size(); index-- > 1;) {
    if (atoms[index - 1].kind == Kind::Open) atoms[index - 1].bidi_level = atoms[index].bidi_level;
  }
}

}  // namespace

/// Each forced break ends a paragraph in the sense of UAX #9.
void Paragraph::ResolveBidiLevels(int node) {
  const LayoutProperties& style = container_.style();
  for (std::span<InlineAtom> rest = atoms_; !rest.empty();) {
    const auto found = std::ranges::find(rest, Kind::Break, &InlineAtom::kind);
    // The break belongs to the piece it ends, so a piece is never empty and the loop always
    // advances.
    const std::span<InlineAtom> atoms(rest.begin(), found == rest.end() ? found : found + 1);
    rest = rest.subspan(atoms.size());

    BidiCalculation bidi(DirectionOf(style), style.unicode_bidi == UnicodeBidi::BidiOverride);
    std::vector<int> open;
    // The walk goes from the inside out, so each node is put in front to have the outermost
    // embedding pushed first.
    for (int outer = node; outer > 0; outer = nodes_[outer].parent) open.insert(open.begin(), outer);
    for (const int outer : open) PushEmbedding(bidi, nodes_[outer].box->style());
    for (size_t index = 0; index < atoms.size(); ++index) {
      const InlineAtom& atom = atoms[index];
      node = atom.kind == Kind::Close ? nodes_[atom.node].parent : atom.node;
      if (atom.kind == Kind::Open) PushEmbedding(bidi, atom.box->style());
      // Must mirror the test in PushEmbedding, which pushes nothing for Normal; otherwise pushes
      // and pops would no longer pair up.
      if (atom.kind == Kind::Close && atom.box->style().unicode_bidi != UnicodeBidi::Normal) bidi.PopEmbedding();
      const BidiCategory category = CategoryOf(atom);
      if (category != BidiCategory::None) bidi.BidiResolve(category, 1, nullptr, static_cast<int>(index));
    }
    bidi.FlushPending();
    ApplyRuns(atoms, bidi.Runs(), style.IsRtl() ? 1 : 0);
  }
}

}  // namespace torvi
