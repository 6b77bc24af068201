#pragma once

#include <vector>

#include "layout/cascade/style_ref.h"
#include "platform/geometry.h"

namespace torvi {

class HtmlElement;
class LayoutBox;
class LayoutCascadeEntry;
class VerticalBox;
struct LayoutContext;
enum class GeneratedRole : uint8_t;

/// The first step of a pass: brings the boxes of the dirty elements up to date with the tree and its style, makes
/// the generated elements that they need and marks what must be laid out. Clean subtrees are not entered.
class BoxBuilder {
 public:
  explicit BoxBuilder(LayoutContext& context) : context_(context) {}

  void Run(HtmlElement& root);

  /// Whether boxes came or went, or so many changed that everything is best repainted.
  bool changed_widely() const { return changed_widely_; }
  /// Otherwise, the boxes to repaint.
  const std::vector<const LayoutBox*>& changed_boxes() const { return changed_boxes_; }

 private:
  /// What a change further up asks of an element that is not dirty itself.
  enum class Force { None, Restyle, Rebuild };

  /// The parent whose children are being brought up to date.
  struct Level {
    LayoutCascadeEntry& entry;
    LayoutBox* box;
    /// What a text takes; it differs from the box's after a misnested ancestor has ended.
    StyleRef style;
    Force force;
    int depth;
    /// Inside a misnested element, where no subtree can be passed over.
    bool is_misnested;
    /// The last thing in the flow was inline, so that white space counts.
    bool after_inline = false;
    bool child_changed = false;
  };

  void Update(HtmlElement& element, Level& parent);
  void UpdateText(HtmlElement& text, Level& parent);
  void UpdateElement(HtmlElement& element, Level& parent);
  Force UpdateBox(HtmlElement& element, const StyleRef& style, Force force);
  void UpdateForeignObjects(HtmlElement& svg, Level& level);
  void UpdateChildren(HtmlElement& element, Level& level);
  void EndMisnestedAncestors(const HtmlElement& last, Level& level);
  int NumberListItems(const LayoutBox& parent, int number);
  void UpdateRunIns(Level& parent);
  LayoutBox* ReplaceBox(HtmlElement& element, const StyleRef& style, bool runs_in);
  void DropBoxes(HtmlElement& element);
  void NoteChanged(const LayoutBox& box);

  // Generated content.
  void RemoveStaleGeneratedElements(HtmlElement& element, bool all);
  void UpdatePseudoElement(HtmlElement& owner, GeneratedRole role, bool wanted);
  void FillWithContent(HtmlElement& element);
  void ApplyFirstLine(LayoutBox& block);
  void ApplyFirstLetter(LayoutBox& block, Level& level);

  LayoutContext& context_;
  std::vector<const LayoutBox*> changed_boxes_;
  bool changed_widely_ = false;
  /// Counts the misnested elements that have ended, so that each level notices.
  int misnested_ends_ = 0;
};

/// Sets the flags that tell what is below a box from those of its children.
void SummarizeChildren(LayoutBox& box);

}  // namespace torvi
